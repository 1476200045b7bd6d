#pragma once
// Temporary files named after the run that makes them: PREFIX, the run's pid, '-' and a random
// part, each locked by its run from the moment it is made. A run that was killed (kill -9, a
// signal without a handler, a file size limit) leaves its temporary files behind; the next run
// that writes in the folder finds them by their prefix and removes those whose run is gone.
// Heap-free, so that the platform's printer device may use them.

#include <climits>

// Makes a new temporary file in folder (a descriptor of the folder), mode rw-------, locked;
// its name goes into name. Its descriptor, or -1 with errno set when none can be made.
int MakeRunTemporary(int folder, const char* prefix, char (&name)[NAME_MAX + 1]);

// Removes from folder the temporary files named with prefix whose run is gone: no process has
// its pid, and no process holds its lock.
void RemoveDeadRunTemporaries(int folder, const char* prefix);
