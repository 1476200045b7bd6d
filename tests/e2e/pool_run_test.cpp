// Long runs in jobs over a CUPS class of three raw queues of the tests' own cupsd: every record
// reaches exactly one printer, the journal says what the spooler said of each job, and --resume
// sends again exactly the jobs that did not complete, after a failed job and after a kill -9; the
// journal itself survives a kill at every save.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "runs/journal.h"
#include "support/cups_server.h"
#include "support/fsync_gate.h"
#include "support/pty/e2e_support.h"
#include "support/pty/program_run.h"
#include "support/scratch_folder.h"

namespace {

// What one printed job held: its title and its records' numbers, in the order printed.
struct JobRecords {
  std::string Title;
  std::vector<long long> Records;
};

// A text list of count one-line records "R0000001".. and its path.
std::string WriteList(const std::string& folder, long long count) {
  std::string text;
  text.reserve(static_cast<size_t>(count) * 10);
  char line[32];
  for (long long n = 1; n <= count; ++n) {
    std::snprintf(line, sizeof line, "R%07lld\n\n", n);
    text += line;
  }
  std::string path = folder + "/list.txt";
  WriteTextFile(path, text);
  return path;
}

// The record numbers in a job's bytes, in their order.
std::vector<long long> RecordsIn(const std::string& bytes) {
  std::vector<long long> records;
  for (size_t at = bytes.find('R'); at != std::string::npos; at = bytes.find('R', at + 1)) {
    if (at + 8 > bytes.size()) break;
    records.push_back(std::stoll(bytes.substr(at + 1, 7)));
  }
  return records;
}

// The journal at path, read as --resume reads it; fails the test when it is not whole.
Journal ReadBack(const std::string& path) {
  Journal journal;
  long line = 0;
  std::string fault;
  EXPECT_TRUE(ParseJournal(ReadFile(path), journal, line, fault))
      << path << ":" << line << ": " << fault;
  return journal;
}

class PoolRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Server = std::make_unique<CupsServer>(); }
  static void TearDownTestSuite() { Server.reset(); }

  void SetUp() override {
    if (!Server->Running()) GTEST_SKIP() << "no cupsd could be started: " << Server->Problem;
  }

  // Makes the class pool of three new queues POOL-1..POOL-3.
  static std::vector<std::string> MakePool(const std::string& pool) {
    std::vector<std::string> members = {pool + "-1", pool + "-2", pool + "-3"};
    for (const std::string& queue : members) EXPECT_TRUE(Server->AddQueue(queue));
    EXPECT_TRUE(Server->AddClass(pool, members));
    return members;
  }

  // Options of a run with args printing to the class pool.
  static RunOptions ToPool(const std::string& pool, std::vector<std::string> args) {
    RunOptions options;
    options.Args = std::move(args);
    options.Env = {{"STIKWELL_LPT1", "cups:" + pool},
                   {"CUPS_SERVER", Server->Address()},
                   {"XDG_CONFIG_HOME", NoConfigFolder}};
    return options;
  }

  // Every job the members printed, by queue.
  static std::map<std::string, std::vector<JobRecords>> PrintedBy(
      const std::vector<std::string>& members) {
    std::map<std::string, std::vector<JobRecords>> printed;
    for (const std::string& queue : members) {
      for (const PrintedJob& job : Server->Printed(queue))
        printed[queue].push_back({job.Title, RecordsIn(job.Bytes)});
    }
    return printed;
  }

  // Expects each job's records consecutive and every record 1..count printed exactly once.
  static void ExpectEveryRecordOnce(const std::map<std::string, std::vector<JobRecords>>& printed,
                                    long long count) {
    std::vector<int> times(static_cast<size_t>(count) + 1, 0);
    for (const auto& [queue, jobs] : printed) {
      for (const JobRecords& job : jobs) {
        ASSERT_FALSE(job.Records.empty()) << queue << ": " << job.Title;
        for (size_t i = 0; i < job.Records.size(); ++i) {
          const long long record = job.Records[i];
          ASSERT_TRUE(record >= 1 && record <= count) << job.Title;
          if (i > 0) {
            EXPECT_EQ(record, job.Records[i - 1] + 1) << queue << ": " << job.Title;
          }
          ++times[static_cast<size_t>(record)];
        }
        EXPECT_EQ(job.Title, "Stikwell labels, records " + std::to_string(job.Records.front()) +
                                 "-" + std::to_string(job.Records.back()) + " of " +
                                 std::to_string(count));
      }
    }
    for (long long n = 1; n <= count; ++n)
      ASSERT_EQ(times[static_cast<size_t>(n)], 1) << "record " << n;
  }

  static std::unique_ptr<CupsServer> Server;
};

std::unique_ptr<CupsServer> PoolRunTest::Server;

TEST_F(PoolRunTest, HundredThousandRecordsInJobsOfAThousandSpreadOverTheClassEachOnce) {
  const ScratchFolder scratch;
  const std::vector<std::string> members = MakePool("pool");
  const std::string list = WriteList(scratch.Path, 100000);
  const std::string journal = scratch.Path + "/run.journal";
  RunResult run = RunToEnd(
      ToPool("pool", {"--print", "--list", list, "--job-size", "1000", "--journal", journal}),
      5 * GuardMs);
  ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
  EXPECT_EQ(run.Stderr, "");

  const auto printed = PrintedBy(members);
  ExpectEveryRecordOnce(printed, 100000);
  size_t jobs = 0;
  for (const std::string& queue : members) {
    EXPECT_FALSE(printed.count(queue) == 0) << queue << " took no job";
    if (printed.count(queue) != 0) jobs += printed.at(queue).size();
  }
  EXPECT_EQ(jobs, 100U);

  const Journal kept = ReadBack(journal);
  ASSERT_EQ(kept.Jobs.size(), 100U);
  EXPECT_EQ(kept.Total, 100000);
  for (const JournalJob& job : kept.Jobs) {
    EXPECT_EQ(job.State, JobState::Completed) << job.Range.First;
    EXPECT_NE(job.Id, 0);
    EXPECT_EQ(job.Target, "cups:pool");
    EXPECT_EQ(job.Range.Last - job.Range.First + 1, 1000);
  }
}

TEST_F(PoolRunTest, AMemberThatFailsOrStopsLeavesItsJobToTheOtherMembers) {
  const ScratchFolder scratch;
  const std::vector<std::string> members = MakePool("jam");
  Server->SetBackendFault("jam-2", "abort", "3");
  Server->SetBackendFault("jam-3", "stop", "2");
  const std::string list = WriteList(scratch.Path, 12000);
  const std::string journal = scratch.Path + "/run.journal";
  RunResult run = RunToEnd(
      ToPool("jam", {"--print", "--list", list, "--job-size", "1000", "--journal", journal}),
      2 * GuardMs);
  ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
  ExpectEveryRecordOnce(PrintedBy(members), 12000);
  for (const JournalJob& job : ReadBack(journal).Jobs) EXPECT_EQ(job.State, JobState::Completed);
  std::string state;
  Server->Run("lpstat -p jam-3", &state);
  EXPECT_NE(state.find("disabled"), std::string::npos) << state;
}

// A job that its printer ends without printing it: cancelled at a class's member, or aborted on a
// queue of its own under the abort-job error policy.
struct EndedJobCase {
  const char* Pool;      // the class, or the queue alone
  bool Class;            // Pool is a class of three queues
  const char* Mode;      // how the backend fails its third job
  JobState State;        // what the spooler makes of it
  const char* Reported;  // how stderr names the state
};

TEST_F(PoolRunTest, AJobItsPrinterEndedIsSentAgainByResumeAndOnlyIt) {
  // clang-format off
  const EndedJobCase cases[] = {
    // pool    class  mode      state                 reported
    { "cnl",   true,  "cancel", JobState::Canceled,   "canceled" },
    { "solo",  false, "abort",  JobState::Aborted,    "aborted" },
  };
  // clang-format on
  for (const EndedJobCase& row : cases) {
    SCOPED_TRACE(row.Pool);
    const ScratchFolder scratch;
    std::vector<std::string> members = {row.Pool};
    if (row.Class) {
      members = MakePool(row.Pool);
    } else {
      ASSERT_TRUE(Server->AddQueue(row.Pool));
    }
    Server->SetBackendFault(members.size() > 1 ? members[1] : members[0], row.Mode, "3");
    const std::string list = WriteList(scratch.Path, 12000);
    const std::string journal = scratch.Path + "/run.journal";
    RunResult run = RunToEnd(
        ToPool(row.Pool, {"--print", "--list", list, "--job-size", "1000", "--journal", journal}),
        2 * GuardMs);
    ASSERT_EQ(run.ExitCode, 75) << run.Stderr;
    std::vector<JournalJob> ended;
    for (const JournalJob& job : ReadBack(journal).Jobs) {
      if (job.State != JobState::Completed) ended.push_back(job);
    }
    ASSERT_EQ(ended.size(), 1U) << run.Stderr;
    EXPECT_EQ(ended[0].State, row.State);
    const std::string range =
        std::to_string(ended[0].Range.First) + "-" + std::to_string(ended[0].Range.Last);
    EXPECT_NE(run.Stderr.find("stikwell: records " + range + ": " + row.Reported + " on "),
              std::string::npos)
        << run.Stderr;
    std::printf("[ spooler  ] %s", run.Stderr.c_str());

    size_t jobsBefore = 0, jobsAfter = 0;
    for (const auto& [queue, jobs] : PrintedBy(members)) jobsBefore += jobs.size();
    RunResult resumed = RunToEnd(ToPool(row.Pool, {"--resume", journal}), 2 * GuardMs);
    ASSERT_EQ(resumed.ExitCode, 0) << resumed.Stderr;
    const auto after = PrintedBy(members);
    for (const auto& [queue, jobs] : after) jobsAfter += jobs.size();
    EXPECT_EQ(jobsAfter, jobsBefore + 1);
    ExpectEveryRecordOnce(after, 12000);
    for (const JournalJob& job : ReadBack(journal).Jobs) EXPECT_EQ(job.State, JobState::Completed);

    RunResult again = RunToEnd(ToPool(row.Pool, {"--resume", journal}), GuardMs);
    EXPECT_EQ(again.ExitCode, 0);
    EXPECT_NE(again.Stderr.find("every job completed; nothing to print"), std::string::npos)
        << again.Stderr;
  }
}

TEST_F(PoolRunTest, TheFormsRowsGoAsJobsOfWholeRowsNamedByTheirRows) {
  const ScratchFolder scratch;
  const std::vector<std::string> members = MakePool("rows");
  RunResult run =
      RunToEnd(ToPool("rows", {"--print", "--line1", "R0000001", "--columns", "3", "--amount", "10",
                               "--job-size", "8", "--journal", scratch.Path + "/rows.journal"}),
               GuardMs);
  ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
  std::set<std::string> titles;
  size_t labels = 0;
  for (const auto& [queue, jobs] : PrintedBy(members)) {
    for (const JobRecords& job : jobs) {
      titles.insert(job.Title);
      labels += job.Records.size();
    }
  }
  // Eight labels a job at three across: two rows a job.
  EXPECT_EQ(titles, (std::set<std::string>{
                        "Stikwell labels, rows 1-2 of 10", "Stikwell labels, rows 3-4 of 10",
                        "Stikwell labels, rows 5-6 of 10", "Stikwell labels, rows 7-8 of 10",
                        "Stikwell labels, rows 9-10 of 10"}));
  EXPECT_EQ(labels, 30U);
}

TEST_F(PoolRunTest, KilledMidwayThenResumedLosesNoRecordAndSendsNoCompletedJobAgain) {
  // A kill that nothing can catch, and a Ctrl-C, which cancels the job being sent.
  for (const int signal : {SIGKILL, SIGINT}) {
    SCOPED_TRACE(signal);
    const ScratchFolder scratch;
    const std::string pool = signal == SIGKILL ? "cut" : "brk";
    const std::vector<std::string> members = MakePool(pool);
    const long long count = 20000;
    const std::string list = WriteList(scratch.Path, count);
    const std::string journal = scratch.Path + "/run.journal";
    ProgramRun run(
        ToPool(pool, {"--print", "--list", list, "--job-size", "500", "--journal", journal}));
    // Midway: the journal has the tenth job on its way.
    ASSERT_TRUE(WaitFor([&] {
      Journal now;
      long line = 0;
      std::string fault;
      return ParseJournal(ReadFile(journal), now, line, fault) && now.Jobs.size() >= 10 &&
             now.Jobs[9].State != JobState::Unsent;
    }));
    kill(run.Pid(), signal);
    RunResult killed = run.Finish(GuardMs);
    if (signal == SIGKILL) {
      EXPECT_EQ(killed.Signal, SIGKILL);
    } else {
      EXPECT_EQ(killed.ExitCode, 128 + signal);
    }
    const Journal atKill = ReadBack(journal);

    RunResult resumed = RunToEnd(ToPool(pool, {"--resume", journal}), 2 * GuardMs);
    ASSERT_EQ(resumed.ExitCode, 0) << resumed.Stderr;
    const auto printed = PrintedBy(members);
    ExpectEveryRecordOnce(printed, count);
    // The jobs the spooler had completed at the kill kept their numbers: none was sent again.
    const Journal done = ReadBack(journal);
    for (size_t i = 0; i < atKill.Jobs.size(); ++i) {
      if (atKill.Jobs[i].State == JobState::Completed) {
        EXPECT_EQ(done.Jobs[i].Id, atKill.Jobs[i].Id) << "job " << i + 1;
      }
      EXPECT_EQ(done.Jobs[i].State, JobState::Completed);
    }
  }
}

// The journal of a run to a file, killed at each of its saves in turn: every kill leaves the
// journal before that save or after it, whole, and the completed jobs it names are in the file;
// --resume then ends the run.
TEST(JournalSaveTest, SurvivesAKillAtEverySave) {
  const ScratchFolder scratch;
  const std::string list = WriteList(scratch.Path, 5);
  for (int held = 1;; ++held) {
    SCOPED_TRACE("killed at fsync " + std::to_string(held));
    const std::string output = scratch.Path + "/labels-" + std::to_string(held) + ".txt";
    const std::string journal = scratch.Path + "/run-" + std::to_string(held) + ".journal";
    FsyncGate gate(scratch.Path, STIKWELL_FSYNC_GATE_LIBRARY);
    RunOptions options =
        PrintingTo(output, {"--print", "--list", list, "--job-size", "1", "--journal", journal});
    gate.Arm(options);
    ProgramRun run(options);
    bool reached = true;
    for (int passed = 1; passed < held && reached; ++passed) {
      reached = gate.WaitUntilHeld(run.Pid());
      gate.Release();
    }
    reached = reached && gate.WaitUntilHeld(run.Pid());
    if (!reached) {
      // Every save has been met: the run ended by itself.
      EXPECT_EQ(run.Finish(GuardMs).ExitCode, 0);
      EXPECT_GT(held, 5);
      break;
    }
    kill(run.Pid(), SIGKILL);
    EXPECT_EQ(run.Finish(GuardMs).Signal, SIGKILL);
    gate.Release();
    if (access(journal.c_str(), F_OK) != 0) continue;  // killed in the first save
    const Journal atKill = ReadBack(journal);
    ASSERT_EQ(atKill.Jobs.size(), 5U);
    const std::vector<long long> printed = RecordsIn(ReadFile(output));
    for (const JournalJob& job : atKill.Jobs) {
      if (job.State != JobState::Completed) continue;
      EXPECT_NE(std::find(printed.begin(), printed.end(), job.Range.First), printed.end())
          << "record " << job.Range.First << " completed but not printed";
    }
    RunResult resumed = RunToEnd(PrintingTo(output, {"--resume", journal}), GuardMs);
    ASSERT_EQ(resumed.ExitCode, 0) << resumed.Stderr;
    for (const JournalJob& job : ReadBack(journal).Jobs) EXPECT_EQ(job.State, JobState::Completed);
    std::set<long long> all(printed.begin(), printed.end());
    for (long long record : RecordsIn(ReadFile(output))) all.insert(record);
    EXPECT_EQ(all.size(), 5U);
  }
}

// What --resume cannot trust is refused before anything is printed: a journal cut short or
// edited (naming its line), a list changed since, a journal that is not there; and a journal
// that cannot be saved stops a run before its first job.
TEST(JournalSaveTest, WhatCannotBeTrustedOrKeptStopsTheRunBeforeItPrints) {
  const ScratchFolder scratch;
  const std::string list = WriteList(scratch.Path, 6);
  const std::string output = scratch.Path + "/labels.txt";
  const std::string journal = scratch.Path + "/run.journal";
  RunResult run = RunToEnd(
      PrintingTo(output, {"--print", "--list", list, "--job-size", "2", "--journal", journal}),
      GuardMs);
  ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
  const std::string whole = ReadFile(journal);
  struct Case {
    std::string Journal;  // the journal's text, or empty for none
    std::string List;     // the list's text, or empty to keep it
    int Status;
    std::string Message;  // what standard error starts with
  };
  const std::string cut = whole.substr(0, whole.rfind("end\t"));
  const long lines = static_cast<long>(std::count(cut.begin(), cut.end(), '\n'));
  const Case cases[] = {
      {cut, "", 65,
       "stikwell: " + journal + ":" + std::to_string(lines + 1) + ": the journal ends"},
      {whole.substr(0, whole.size() - 1), "", 65, "stikwell: " + journal + ":"},
      {whole, "R0000001\n", 65, "stikwell: " + list + ": the list changed since the journal"},
      {"", "", 66, "stikwell: " + journal + ": No such file or directory"},
  };
  const std::string listText = ReadFile(list);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    unlink(journal.c_str());
    if (!c.Journal.empty()) WriteTextFile(journal, c.Journal);
    WriteTextFile(list, c.List.empty() ? listText : c.List);
    const std::string before = ReadFile(output);
    RunResult resumed = RunToEnd(PrintingTo(output, {"--resume", journal}), GuardMs);
    EXPECT_EQ(resumed.ExitCode, c.Status) << resumed.Stderr;
    EXPECT_EQ(resumed.Stderr.rfind(c.Message, 0), 0U) << resumed.Stderr;
    EXPECT_EQ(ReadFile(output), before);
  }

  const std::string elsewhere = scratch.Path + "/labels-2.txt";
  RunResult unsaved = RunToEnd(PrintingTo(elsewhere, {"--print", "--list", list, "--journal",
                                                      scratch.Path + "/gone/run.journal"}),
                               GuardMs);
  EXPECT_EQ(unsaved.ExitCode, 73);
  EXPECT_NE(unsaved.Stderr.find("cannot save the journal"), std::string::npos) << unsaved.Stderr;
  EXPECT_NE(access(elsewhere.c_str(), F_OK), 0);
}

// A pdf port's file holds one document, written anew by each job: jobs to it would keep only the
// last one, so a run of more than one job is refused before it prints; one job is as before.
TEST(JournalSaveTest, JobsOfAPdfPortToAFileAreRefusedBeforeTheyPrint) {
  const ScratchFolder scratch;
  const std::string list = WriteList(scratch.Path, 4);
  const std::string output = scratch.Path + "/labels.pdf";
  const std::string printers = scratch.Path + "/printers.toml";
  WriteTextFile(printers, "[LPT1]\ntarget = \"" + output +
                              "\"\nlanguage = \"pdf\"\nstock = \"dymo-30252\"\n");
  RunOptions options;
  options.Args = {"--printers", printers, "--print", "--list", list, "--job-size", "2"};
  RunResult run = RunToEnd(options, GuardMs);
  EXPECT_EQ(run.ExitCode, 64);
  EXPECT_NE(run.Stderr.find("holds one document"), std::string::npos) << run.Stderr;
  EXPECT_NE(access(output.c_str(), F_OK), 0);
  options.Args.back() = "4";
  run = RunToEnd(options, GuardMs);
  EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
  EXPECT_EQ(access(output.c_str(), F_OK), 0);
}

}  // namespace
