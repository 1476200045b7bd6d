// How long a printer check through a CUPS target takes: against a live queue of a private cupsd,
// a port where nothing listens, and a server that takes the connection and never answers; the
// full label sheet (9 columns, 99999 rows) sent as one job to a live raw queue; and a print action
// (its check, then the test label's job) with every exchange on the connection the check made,
// side by side with the same action on a connection of its own for each status question (asked
// twice) and for the job, counted in connects and timed, as ratios.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "form/label_form.h"
#include "printing/label_printing.h"
#include "printing/printer_checks.h"
#include "support/cups_server.h"
#include "support/scripted_host.h"
#include "support/sheet_model.h"
#include "transport/bios_printer.h"
#include "transport/core/cups_job.h"
#include "transport/printer_media.h"
#include "transport/printer_port_setup.h"

// Every connect of this process, counted: the CUPS files are linked into the benchmark, so the
// library's connects and the program's own come here first.
std::atomic<int> Connects{0};

extern "C" int connect(int descriptor, const sockaddr* address, socklen_t length) {
  using Connect = int (*)(int, const sockaddr*, socklen_t);
  static const Connect real = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "connect"));
  ++Connects;
  return real(descriptor, address, length);
}

namespace {

constexpr int Columns = 9;
constexpr int Rows = 99999;

const char* const Lines[5] = {"Stikwell Label Printing Company", "12 High Street", "Cambridge",
                              "CB2 1TN", "United Kingdom"};

std::unique_ptr<CupsServer> Server;

// Whether the server has the DYMO LabelWriter 450 driver queue "dymo".
bool DriverQueue = false;

// The bytes of the sheet, from the sheet model.
long long SheetBytes() {
  const Record label(std::begin(Lines), std::end(Lines));
  return static_cast<long long>(ModelFormSheet(label, Columns, 1, 1).size()) * Rows;
}

// A listening socket on 127.0.0.1 that never accepts; its port.
int SilentPort() {
  static int port = 0;
  if (port != 0) return port;
  int silent = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(silent, 64);
  getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return port;
}

// Times the BIOS status query of LPT1 going to target; expected is the byte it must give.
void CheckStatus(benchmark::State& state, const std::string& target, uint8_t expected) {
  setenv("STIKWELL_LPT1", target.c_str(), 1);
  for (auto _ : state) {
    if (BiosPrinterStatus(0) != expected) state.SkipWithError("unexpected status byte");
  }
}

void CheckLiveQueue(benchmark::State& state) {
  if (!Server->Running()) return state.SkipWithError(Server->Problem.c_str());
  CheckStatus(state, "ipp://" + Server->Address() + "/printers/bench", 0x90);
}

void CheckRefusingServer(benchmark::State& state) {
  CheckStatus(state, "ipp://127.0.0.1:1/printers/bench", 0x08);
}

void CheckSilentServer(benchmark::State& state) {
  CheckStatus(state, "ipp://127.0.0.1:" + std::to_string(SilentPort()) + "/printers/bench", 0x08);
}

void SheetToLiveQueue(benchmark::State& state) {
  if (!Server->Running()) return state.SkipWithError(Server->Problem.c_str());
  for (auto _ : state) {
    state.PauseTiming();
    setenv("STIKWELL_LPT1", ("ipp://" + Server->Address() + "/printers/bench").c_str(), 1);
    StartScriptedConsole();
    for (int n = 0; n < 5; ++n) AssignText(LabelForm.MessageLine[n], Lines[n]);
    LabelForm.ColumnCount = Columns;
    LabelForm.StartColumn = 1;
    LabelForm.RowCount = Rows;
    state.ResumeTiming();
    PrintLabels();
  }
  state.SetBytesProcessed(state.iterations() * SheetBytes());
}

// The live queue's target on LPT1 and a console with the form's lines.
void StartTestLabelAction() {
  setenv("STIKWELL_LPT1", ("ipp://" + Server->Address() + "/printers/bench").c_str(), 1);
  StartScriptedConsole();
  for (int n = 0; n < 5; ++n) AssignText(LabelForm.MessageLine[n], Lines[n]);
}

// The test label's print action as the program makes it: one check, then the job, which takes
// the connection the check kept; its connects.
int PrintOnOneConnection() {
  const int before = Connects;
  if (CheckPrinter(TestLabelOutOfPaper).Result != PrinterCheckResult::Passed) return -1;
  PrintTestLabel();
  return Connects - before;
}

// The same action with each exchange on a connection of its own: the status asked twice (ready,
// then paper), each connection dropped after its answer, then the job's own.
int PrintOnConnectionsApart() {
  const int before = Connects;
  for (int ask = 0; ask < 2; ++ask) {
    if (BiosPrinterStatus(0) != 0x90) return -1;
    CloseKeptServerConnection();
  }
  PrintTestLabel();
  return Connects - before;
}

void TestLabelOnOneConnection(benchmark::State& state) {
  if (!Server->Running()) return state.SkipWithError(Server->Problem.c_str());
  StartTestLabelAction();
  int connects = 0;
  try {
    for (auto _ : state) connects = PrintOnOneConnection();
  } catch (const ProgramEnded&) {
    return state.SkipWithError((LastReportLine() + " " + CupsJob.Reason).c_str());
  }
  state.counters["connects"] = connects;
}

void TestLabelOnConnectionsApart(benchmark::State& state) {
  if (!Server->Running()) return state.SkipWithError(Server->Problem.c_str());
  StartTestLabelAction();
  int connects = 0;
  try {
    for (auto _ : state) connects = PrintOnConnectionsApart();
  } catch (const ProgramEnded&) {
    return state.SkipWithError((LastReportLine() + " " + CupsJob.Reason).c_str());
  }
  state.counters["connects"] = connects;
}

// One print action timed: its milliseconds and its connects.
struct ActionFigures {
  double Ms = 0;
  int Connects = 0;
};

ActionFigures TimeAction(int (*print)()) {
  ActionFigures figures;
  const auto start = std::chrono::steady_clock::now();
  figures.Connects = print();
  figures.Ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return figures;
}

// The median of times.
double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The two shapes of the print action side by side, one of each in turn so that the server's load
// meets both alike, as ratios of apart to one: connects, and the median time of an action.
void CompareConnectionShapes() {
  if (!Server->Running()) return;
  constexpr int Turns = 100;
  StartTestLabelAction();
  std::vector<double> one;
  std::vector<double> apart;
  ActionFigures oneFigures;
  ActionFigures apartFigures;
  for (int turn = 0; turn < Turns; ++turn) {
    oneFigures = TimeAction(PrintOnOneConnection);
    apartFigures = TimeAction(PrintOnConnectionsApart);
    one.push_back(oneFigures.Ms);
    apart.push_back(apartFigures.Ms);
  }
  std::printf("print action on a CUPS queue   connects  median ms\n");
  std::printf("  one connection               %8d  %9.2f\n", oneFigures.Connects, Median(one));
  std::printf("  connections apart            %8d  %9.2f\n", apartFigures.Connects, Median(apart));
  std::printf("  ratio apart / one            %8.2f  %9.2f\n",
              static_cast<double>(apartFigures.Connects) / oneFigures.Connects,
              Median(apart) / Median(one));
}

// Requests the server has answered so far, as its debug log tells: one line each.
int RequestsAnswered() {
  const std::string log = Server->ErrorLog();
  int count = 0;
  for (size_t at = log.find("Returning IPP"); at != std::string::npos;
       at = log.find("Returning IPP", at + 1))
    ++count;
  return count;
}

// The requests of one check of LPT1, once the server's log has told them all.
int RequestsOfCheck() {
  const int before = RequestsAnswered();
  if (BiosPrinterStatus(0) != 0x90) return -1;
  int after = RequestsAnswered();
  for (int look = 0; look < 20; ++look) {
    usleep(10000);
    const int now = RequestsAnswered();
    if (now == after && look > 2) break;
    after = now;
  }
  return after - before;
}

// The check of a DYMO LabelWriter driver queue for a port whose jobs name no media, side by side
// with one that asks the queue for its 89 x 28 mm media: requests of a check and the median time,
// as ratios.
void CompareMediaQuestion() {
  if (!Server->Running() || !DriverQueue) return;
  constexpr int Turns = 50;
  unsetenv("STIKWELL_LPT1");
  ConfigurePrinterPort(1, ("ipp://" + Server->Address() + "/printers/dymo").c_str(), nullptr);
  std::vector<double> plain;
  std::vector<double> asking;
  for (int turn = 0; turn < Turns; ++turn) {
    for (const bool media : {false, true}) {
      SetPortMediaSize(1, media ? 89 : 0, media ? 28 : 0);
      const auto start = std::chrono::steady_clock::now();
      BiosPrinterStatus(0);
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
      (media ? asking : plain).push_back(ms);
    }
  }
  SetPortMediaSize(1, 0, 0);
  const int plainRequests = RequestsOfCheck();
  SetPortMediaSize(1, 89, 28);
  const int askingRequests = RequestsOfCheck();
  std::printf("check of a DYMO driver queue    requests  median ms\n");
  std::printf("  no media asked                %8d  %9.2f\n", plainRequests, Median(plain));
  std::printf("  its 89 x 28 mm media asked    %8d  %9.2f\n", askingRequests, Median(asking));
  std::printf("  ratio asked / not             %8.2f  %9.2f\n",
              static_cast<double>(askingRequests) / plainRequests, Median(asking) / Median(plain));
  CloseKeptServerConnection();
}

BENCHMARK(CheckLiveQueue)->Unit(benchmark::kMillisecond);
BENCHMARK(CheckRefusingServer)->Unit(benchmark::kMillisecond);
BENCHMARK(CheckSilentServer)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(SheetToLiveQueue)->Unit(benchmark::kMillisecond)->Iterations(1);
// A few jobs each: the private cupsd keeps at most 500.
BENCHMARK(TestLabelOnOneConnection)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(TestLabelOnConnectionsApart)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
  Server = std::make_unique<CupsServer>();
  if (Server->Running()) Server->AddQueue("bench");
  if (Server->Running() && access("/usr/lib/cups/driver/dymo", X_OK) == 0)
    DriverQueue = Server->AddModelQueue("dymo", "dymo:0/cups/model/lw450.ppd");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  try {
    CompareConnectionShapes();
    CompareMediaQuestion();
  } catch (const ProgramEnded& ended) {
    std::printf("the print action failed: %s\n", LastReportLine().c_str());
  }
  Server.reset();
  return 0;
}
