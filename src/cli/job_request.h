#pragma once
// The run in jobs as the command line asks for it: a new run's journal header (the folder, the
// arguments, the list and form files by size and SHA-256), or a journal read back for --resume
// with the run it records, checked against the files as they are now.

#include <string>

#include "cli/command_line.h"
#include "outcome/outcome.h"
#include "runs/job_run.h"

// True when line asks for a run in jobs (--job-size or --journal).
bool WantsJobs(const CommandLine& line);

// Fills request for a new run of line, from argv; the error stops the run before anything is
// printed (a list or form that cannot be read: 66).
Outcome MakeJobRequest(const CommandLine& line, int argc, char** argv, JobRunRequest& request);

// Reads the journal at path into request and the run it records into line, in the run's own
// folder (the process moves there). Refused: a damaged journal (65, naming its line), its list or
// form changed since (65, naming the file and what changed), a file that cannot be read (66).
// path must not be held by line, which is written over.
Outcome ResumeJobRequest(const std::string& path, CommandLine& line, JobRunRequest& request);
