// How long a printer check through a CUPS target takes: against a live queue of a private cupsd,
// a port where nothing listens, and a server that takes the connection and never answers; and
// the full label sheet (9 columns, 99999 rows) sent as one job to a live raw queue.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <iterator>
#include <memory>
#include <string>

#include "form/label_form.h"
#include "printing/label_printing.h"
#include "support/cups_server.h"
#include "support/scripted_host.h"
#include "support/sheet_model.h"
#include "transport/bios_printer.h"

namespace {

constexpr int Columns = 9;
constexpr int Rows = 99999;

const char* const Lines[5] = {"Stikwell Label Printing Company", "12 High Street", "Cambridge",
                              "CB2 1TN", "United Kingdom"};

std::unique_ptr<CupsServer> Server;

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

BENCHMARK(CheckLiveQueue)->Unit(benchmark::kMillisecond);
BENCHMARK(CheckRefusingServer)->Unit(benchmark::kMillisecond);
BENCHMARK(CheckSilentServer)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(SheetToLiveQueue)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  Server = std::make_unique<CupsServer>();
  if (Server->Running()) Server->AddQueue("bench");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Server.reset();
  return 0;
}
