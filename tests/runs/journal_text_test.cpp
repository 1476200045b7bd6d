// The journal's text: a journal written is read back the same, and a damaged, cut or edited one
// is refused at the line where it goes wrong, never half read.

#include <gtest/gtest.h>

#include <string>

#include "runs/job_plan.h"
#include "runs/journal.h"

namespace {

// A journal of two jobs over the class pool, one completed, one aborted; fields with a tab, a
// percent sign and a line end in them.
Journal TwoJobs() {
  Journal journal;
  journal.Folder = "/home/ship/runs";
  journal.Args = {"--print", "--list", "addresses\t100%.csv", "--job-size", "1000"};
  journal.List = {"addresses\t100%.csv", 123456, std::string(64, 'a')};
  journal.ListRun = true;
  journal.Total = 1500;
  JournalJob first;
  first.Range = {1, 1000, 1, 1000};
  first.Target = "cups:pool";
  first.Id = 41;
  first.State = JobState::Completed;
  first.Printer = "zebra1";
  first.Reasons = "job-completed-successfully";
  JournalJob second = first;
  second.Range = {1001, 1500, 1001, 1500};
  second.Id = 42;
  second.State = JobState::Aborted;
  second.Reasons = "aborted-by-system\nsecond line";
  journal.Jobs = {first, second};
  return journal;
}

// The text of TwoJobs with the line that starts with prefix replaced by line (or removed when
// line is empty).
std::string Edited(const std::string& prefix, const std::string& line) {
  std::string text = FormatJournal(TwoJobs());
  const size_t at = text.find("\n" + prefix) + 1;
  const size_t end = text.find('\n', at) + 1;
  return text.substr(0, at) + (line.empty() ? "" : line + "\n") + text.substr(end);
}

TEST(JournalText, AJournalReadsBackAsItWasWritten) {
  const Journal written = TwoJobs();
  Journal read;
  long line = 0;
  std::string fault;
  ASSERT_TRUE(ParseJournal(FormatJournal(written), read, line, fault)) << line << ": " << fault;
  EXPECT_EQ(read.Folder, written.Folder);
  EXPECT_EQ(read.Args, written.Args);
  EXPECT_EQ(read.List.Path, written.List.Path);
  EXPECT_EQ(read.List.Size, written.List.Size);
  EXPECT_TRUE(read.Form.Path.empty());
  EXPECT_EQ(read.Total, 1500);
  ASSERT_EQ(read.Jobs.size(), 2U);
  EXPECT_EQ(read.Jobs[1].Range.FirstRow, 1001);
  EXPECT_EQ(read.Jobs[1].Id, 42);
  EXPECT_EQ(read.Jobs[1].State, JobState::Aborted);
  EXPECT_EQ(read.Jobs[1].Reasons, "aborted-by-system\nsecond line");
  // One line per job: the escapes keep tabs and line ends inside their fields.
  EXPECT_NE(FormatJournal(written).find("addresses%09100%25.csv"), std::string::npos);
}

TEST(JournalText, ADamagedJournalIsRefusedAtItsLine) {
  struct Case {
    std::string Text;
    long Line;
    std::string Fault;  // the start of what is said
  };
  const std::string whole = FormatJournal(TwoJobs());
  // Lines: 1 signature, 2 legend, 3 folder, 4-8 args, 9 list, 10 total, 11-12 jobs, 13 end.
  const Case cases[] = {
      // Not a journal at all, or nothing.
      {"", 1, "the journal is empty"},
      {"name = \"form\"\n", 1, "not a Stikwell journal"},
      {"stikwell-journal\t2\n", 1, "not a Stikwell journal"},
      // Cut short: within a line, and at a line's end (the end line missing).
      {whole.substr(0, whole.size() - 3), 13, "the line has no end"},
      {whole.substr(0, whole.find("job\t2")), 12, "the journal ends before its end line"},
      // Lines edited by hand.
      {Edited("job\t2", "job\t2\t1001-1500\t1001-1500\tcups:pool\t42\tprinted\t\t"), 12,
       "a job line must be"},
      {Edited("job\t2", "job\t3\t1001-1500\t1001-1500\tcups:pool\t42\taborted\t\t"), 12,
       "job 3 out of order"},
      {Edited("job\t2", "job\t2\t1002-1500\t1001-1500\tcups:pool\t42\taborted\t\t"), 12,
       "job 2 does not start at row 1001"},
      {Edited("job\t2", "job\t2\t1001-1500\t1001-1600\tcups:pool\t42\taborted\t\t"), 12,
       "job 2 goes past the total"},
      {Edited("job\t2", "job\t2\t1001-1500\t1500-1001\tcups:pool\t42\taborted\t\t"), 12,
       "a job line must be"},
      {Edited("job\t2", "job\t2\t1001-1500\t1001-1500\tcups:pool\t0\tpending\t\t"), 12,
       "job 2 is pending without a spooler id"},
      {Edited("job\t2", "job\t2\t1001-1500\t1001-1500\tcups:pool\t-4\taborted\t\t"), 12,
       "a job line must be"},
      {Edited("job\t2", "job\t2\t1001-1500\t1001-1500\tcups:pool\t99999999999\taborted\t\t"), 12,
       "a job line must be"},
      {Edited("job\t2", "job\t2\t1001-1500\t1001-1500\tcups%:pool\t42\taborted\t\t"), 12,
       "a job line must be"},
      {Edited("job\t2", "job\t2\t1001-1500\t1001-1500\tcups\x1b:pool\t42\taborted\t\t"), 12,
       "a job line must be"},
      {Edited("end", "end\t3"), 13, "the end line says 3 jobs, the journal has 2"},
      {whole + "job\t3\t1501-1501\t1501-1501\t-\t0\tunsent\t\t\n", 14, "a line after the end line"},
      {Edited("list", "list\tx.csv\t12\tnot-a-digest"), 9, "a list line must be"},
      {Edited("total", "total\tlabels\t1500"), 10, "a total line must be"},
      {Edited("folder", "folder\trelative/path"), 3, "a folder line must be"},
      {Edited("folder", ""), 13, "the journal has no folder line"},
      {Edited("arg\t--job-size", "colour\tblue"), 7, "not a line of a journal"},
  };
  for (const Case& c : cases) {
    Journal read = TwoJobs();
    read.Jobs.clear();
    long line = 0;
    std::string fault;
    EXPECT_FALSE(ParseJournal(c.Text, read, line, fault)) << c.Fault;
    EXPECT_EQ(line, c.Line) << c.Fault << " / " << fault;
    EXPECT_EQ(fault.rfind(c.Fault, 0), 0U) << fault;
    EXPECT_TRUE(read.Jobs.empty()) << "a faulty journal was half read: " << c.Fault;
  }
}

TEST(JobPlan, RunsAreCutAtRowEndsIntoJobsOfAtMostTheSize) {
  struct Case {
    RunShape Shape;
    long long JobSize;
    std::vector<PlannedJob> Jobs;
  };
  const Case cases[] = {
      // One job unless a size is given.
      {{true, 4, 3, 10, 1, 1}, 0, {{1, 4, 1, 10}}},
      // Three across, seven labels a job: two rows (six labels) a job, the last row short.
      {{true, 4, 3, 10, 1, 1}, 7, {{1, 2, 1, 6}, {3, 4, 7, 10}}},
      // A size below a row still sends whole rows.
      {{true, 2, 3, 5, 1, 1}, 1, {{1, 1, 1, 3}, {2, 2, 4, 5}}},
      // Copies: a record's labels may go on into the next job, which names it too.
      {{true, 3, 2, 3, 1, 2}, 3, {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}}},
      {{true, 2, 3, 3, 1, 2}, 3, {{1, 1, 1, 2}, {2, 2, 2, 3}}},
      // --records 501-: the records keep their numbers in the list.
      {{true, 3, 1, 3, 501, 1}, 2, {{1, 2, 501, 502}, {3, 3, 503, 503}}},
      // The form: rows.
      {{false, 5, 2, 0, 1, 1}, 4, {{1, 2, 1, 2}, {3, 4, 3, 4}, {5, 5, 5, 5}}},
  };
  for (const Case& c : cases) {
    const std::vector<PlannedJob> jobs = PlanJobs(c.Shape, c.JobSize);
    ASSERT_EQ(jobs.size(), c.Jobs.size()) << c.JobSize;
    for (size_t i = 0; i < jobs.size(); ++i) {
      EXPECT_EQ(jobs[i].FirstRow, c.Jobs[i].FirstRow) << i;
      EXPECT_EQ(jobs[i].LastRow, c.Jobs[i].LastRow) << i;
      EXPECT_EQ(jobs[i].First, c.Jobs[i].First) << i;
      EXPECT_EQ(jobs[i].Last, c.Jobs[i].Last) << i;
    }
  }
  const RunShape list = {true, 100000, 1, 100000, 1, 1};
  EXPECT_EQ(JobTitle(true, PlanJobs(list, 1000)[1], PlanTotal(list)),
            "Stikwell labels, records 1001-2000 of 100000");
  const RunShape form = {false, 12, 3, 0, 1, 1};
  EXPECT_EQ(JobTitle(false, PlanJobs(form, 30)[1], PlanTotal(form)),
            "Stikwell labels, rows 11-12 of 12");
}

}  // namespace
