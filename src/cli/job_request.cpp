// The journal's header for a new run, and a journal read back for --resume.

#include "cli/job_request.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runs/file_stamp.h"
#include "runs/journal_file.h"

namespace {

// The current folder, or empty with errno set.
std::string CurrentFolder() {
  char folder[PATH_MAX];
  return getcwd(folder, sizeof folder) != nullptr ? folder : "";
}

// path made absolute against the current folder.
std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  return CurrentFolder() + "/" + path;
}

// Stamps the file at path into stamp; 66 naming it when it cannot be read.
Outcome StampOrFail(const std::string& path, FileStamp& stamp) {
  std::string error;
  if (!StampFile(path, stamp, error)) return Failure(ExitNoInput, path + ": " + error);
  return {};
}

// The refusal of a file that is not what the journal at journal recorded, or nothing.
Outcome CheckStamp(const FileStamp& then, const char* what, const std::string& journal) {
  if (then.Path.empty()) return {};
  FileStamp now;
  Outcome read = StampOrFail(then.Path, now);
  if (read.Failed()) return read;
  const std::string difference = StampDifference(then, now);
  if (difference.empty()) return {};
  return Failure(ExitDataError, then.Path + ": the " + what + " changed since the journal " +
                                    journal + " was written: " + difference);
}

}  // namespace

bool WantsJobs(const CommandLine& line) { return line.JobSize || line.JournalPath; }

Outcome MakeJobRequest(const CommandLine& line, int argc, char** argv, JobRunRequest& request) {
  request = JobRunRequest{};
  request.JobSize = line.JobSize.value_or(0);
  if (!line.JournalPath) return {};
  request.JournalPath = *line.JournalPath;
  request.JournalName = *line.JournalPath;
  Journal& journal = request.Log;
  journal.Folder = CurrentFolder();
  if (journal.Folder.empty())
    return Failure(ExitNoInput, std::string(".: ") + std::strerror(errno));
  for (int i = 1; i < argc; ++i) journal.Args.emplace_back(argv[i]);
  if (line.List.Path) {
    Outcome stamped = StampOrFail(*line.List.Path, journal.List);
    if (stamped.Failed()) return stamped;
  }
  if (line.FormPath) return StampOrFail(*line.FormPath, journal.Form);
  return {};
}

Outcome ResumeJobRequest(const std::string& path, CommandLine& line, JobRunRequest& request) {
  request = JobRunRequest{};
  request.JournalPath = AbsolutePath(path);
  request.JournalName = path;
  Outcome read = ReadJournal(request.JournalPath, request.Log);
  if (read.Failed())
    return Failure(read.Status, path + read.Reasons.front().substr(request.JournalPath.size()));
  request.Resume = true;
  const Journal& journal = request.Log;
  if (chdir(journal.Folder.c_str()) != 0)
    return Failure(ExitNoInput, journal.Folder + ": " + std::strerror(errno));
  std::vector<std::string> args = {"stikwell"};
  args.insert(args.end(), journal.Args.begin(), journal.Args.end());
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  ParsedCommandLine parsed = ParseCommandLine(static_cast<int>(args.size()), argv.data());
  if (parsed.Error.Failed() || !parsed.Line.JournalPath || parsed.Line.ResumePath)
    return Failure(ExitDataError, path + ": its run's arguments are not a run with --journal" +
                                      (parsed.Error.Failed() ? ": " + parsed.Error.Reasons.front()
                                                             : std::string()));
  line = parsed.Line;
  request.JobSize = line.JobSize.value_or(0);
  Outcome list = CheckStamp(journal.List, "list", path);
  if (list.Failed()) return list;
  if (line.List.Path && journal.List.Path != *line.List.Path)
    return Failure(ExitDataError, path + ": its list line does not name the run's list");
  return CheckStamp(journal.Form, "form file", path);
}
