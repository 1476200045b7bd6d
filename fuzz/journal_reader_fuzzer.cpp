// The journal's reader fed any bytes, as --resume reads a journal from outside: no crash, and a
// journal it takes is a whole one: jobs numbered from row 1 on without a gap, each range in order
// and within the total, a spooler id for every job the spooler still holds; written again and
// read back, it is the same.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runs/journal.h"

namespace {

// Stops the run when a journal that was taken breaks a rule of its reader.
void CheckJournal(const Journal& journal) {
  if (journal.Jobs.empty() || journal.Folder.empty() || journal.Folder[0] != '/') std::abort();
  long long nextRow = 1;
  for (const JournalJob& job : journal.Jobs) {
    if (job.Range.FirstRow != nextRow || job.Range.LastRow < job.Range.FirstRow) std::abort();
    if (job.Range.First < 1 || job.Range.Last < job.Range.First) std::abort();
    if (job.Range.Last > journal.Total) std::abort();
    if (job.State >= JobState::Pending && !IsFinalState(job.State) && job.Id == 0) std::abort();
    nextRow = job.Range.LastRow + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Journal journal;
  long line = 0;
  std::string fault;
  if (!ParseJournal(text, journal, line, fault)) {
    if (line < 1 || fault.empty() || !journal.Jobs.empty()) std::abort();
    return 0;
  }
  CheckJournal(journal);
  Journal again;
  if (!ParseJournal(FormatJournal(journal), again, line, fault)) std::abort();
  if (FormatJournal(again) != FormatJournal(journal)) std::abort();
  return 0;
}
