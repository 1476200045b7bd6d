#pragma once
// The BIOS keyboard buffer: key words (AH scan code, AL character) in arrival order.

#include <cstdint>

// Appends a key word; a full buffer drops the key, but a Ctrl-C takes the place of the newest key,
// so that a break is always seen. Outside printing the host reads the terminal only while
// KeyQueueRoom leaves space for what it reads, so nothing typed is dropped there.
void QueueKey(uint16_t keyWord);

// Whether a key was dropped since the last call, for the bell of a full buffer.
bool TakeKeyDropped();

// How many more key words the buffer takes.
int KeyQueueRoom();

// Whether the buffer holds keyWord anywhere.
bool KeyIsQueued(uint16_t keyWord);

// Takes the oldest key word; false when the buffer is empty.
bool TakeKey(uint16_t& keyWord);

// Number of key words waiting.
int KeysQueued();
