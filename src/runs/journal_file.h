#pragma once
// The journal's file: saved whole after every change (a new file beside it, fsync, renamed over
// it, the folder synced, its links followed and its mode kept, the ending signals held), so that
// a kill at any moment leaves the last journal or the new one; read back whole or refused.

#include <string>

#include "outcome/outcome.h"
#include "runs/journal.h"

// Saves journal to path; a failure (73) names the file and the system's words.
Outcome SaveJournal(const std::string& path, const Journal& journal);

// Reads the journal at path: 66 when it cannot be read, 65 naming its line when it is damaged,
// cut short or not a journal.
Outcome ReadJournal(const std::string& path, Journal& journal);
