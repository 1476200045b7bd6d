#pragma once
// A private CUPS server for the tests: Debian's cupsd with its own configuration, spool and logs
// in a scratch folder, listening on a free port of 127.0.0.1 only, and raw queues whose backend
// (a small script) writes each job's bytes to a file. Stopped by its process id.

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/scratch_folder.h"

// A job the backend printed.
struct PrintedJob {
  int Id = 0;
  std::string Bytes;
  std::string User;    // the job's owner
  std::string Title;   // its name
  std::string Format;  // its document's MIME type, as the backend was told
};

class CupsServer {
 public:
  // Starts cupsd and waits until it answers; Running() tells whether it did, Problem why not.
  CupsServer();
  // Stops cupsd by its process id and waits for it.
  ~CupsServer();
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  bool Running() const { return Pid > 0; }

  // "127.0.0.1:PORT", the value of CUPS_SERVER for this server.
  std::string Address() const;

  // Adds an enabled raw queue, its printed jobs listed by Printed(queue).
  bool AddQueue(const std::string& queue);

  // Adds an enabled queue with the driver of the PPD file ppd and the same capturing backend: a
  // job goes through the driver's filters (which run as the lp user) and the backend keeps what
  // the last of them made.
  bool AddDriverQueue(const std::string& queue, const std::string& ppd);

  // Adds an enabled queue as a user makes one, "lpadmin -p QUEUE -E -v URI -m MODEL" with a
  // model of the installed drivers (lpinfo -m): the model's own PPD file, nothing set on it, and
  // the same capturing backend.
  bool AddModelQueue(const std::string& queue, const std::string& model);

  // The server's error log so far (at LogLevel debug: each job's options and filters).
  std::string ErrorLog() const;

  // Runs a CUPS command (lpadmin, cupsdisable, lp, lpstat, ...) against this server through
  // /bin/sh; true when it exits with 0. Its output and errors go to output when given.
  bool Run(const std::string& command, std::string* output = nullptr) const;

  // The jobs printed on queue so far, in the order of their ids.
  std::vector<PrintedJob> Printed(const std::string& queue) const;

  // Adds a class called name of the queues members, enabled and accepting jobs.
  bool AddClass(const std::string& name, const std::vector<std::string>& members);

  // Makes the backend of queue fail a job: job "N" its Nth job counted from its first, "@TITLE"
  // every job of that title; mode "abort" (exit 1: the job aborted on a queue of its own, tried
  // on another member in a class), "stop" (exit 4: the queue stopped, the job left pending) or
  // "cancel" (exit 5: the job cancelled at the printer).
  void SetBackendFault(const std::string& queue, const std::string& mode,
                       const std::string& job) const;

  // Makes the backend of queue take as long as a printer of bytesPerSecond for each job.
  void SetBackendRate(const std::string& queue, long long bytesPerSecond) const;

  // How many jobs queue has printed whole so far, without reading them.
  size_t PrintedCount(const std::string& queue) const;

  // How many jobs the backend of queue was given, printed or failed.
  long long JobsGiven(const std::string& queue) const;

  // Makes the backend of queue report that the printer has no paper instead of printing, or not.
  void SetMediaEmpty(const std::string& queue, bool empty) const;

  // Ids of the jobs the server lists in state (lpstat -W state: "completed" also lists the
  // cancelled ones, "not-completed"), for queue.
  std::string JobsListed(const std::string& queue, const std::string& state) const;

  // Bytes of the largest request body that cupsd is receiving now (a document on its way in).
  long long BytesBeingReceived() const;

  // Stops cupsd (SIGSTOP), so that it takes nothing more, and lets it go on (SIGCONT).
  void Pause() const;
  void Resume() const;

  // Kills cupsd at once (SIGKILL), as a crash or a power cut would end it, and reaps it.
  void Kill();

  // What went wrong at start, with the end of cupsd's error log.
  std::string Problem;
  int Port = 0;

 private:
  bool Start();
  bool WaitUntilAnswering();
  std::string LogTail() const;

  ScratchFolder Scratch;
  pid_t Pid = -1;
};
