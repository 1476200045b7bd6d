// The status question of a printer on a link that answers, sent and read within its wait.

#include "transport/core/status_query.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "base/clock.h"
#include "transport/bios_printer.h"

namespace {

// Longest answer read; a ZPL ~HS answer is about 90 bytes.
constexpr int AnswerSize = 256;

constexpr uint8_t ReadyStatus = PrinterNotBusy | PrinterSelected;

// Whether descriptor took the whole question.
bool SendQuestion(int descriptor, const PrinterStatusQuery& query) {
  ssize_t written = -1;
  while ((written = write(descriptor, query.Question, static_cast<size_t>(query.QuestionLength))) <
             0 &&
         errno == EINTR) {
  }
  return written == query.QuestionLength;
}

}  // namespace

uint8_t AskPrinterStatus(int descriptor, const PrinterStatusQuery& query, const char** words) {
  if (words != nullptr) *words = nullptr;
  if (!SendQuestion(descriptor, query)) return ReadyStatus;
  char answer[AnswerSize];
  int length = 0;
  const long long deadline = NowMilliseconds() + query.WaitMs;
  while (length < AnswerSize) {
    long long left = deadline - NowMilliseconds();
    if (left <= 0) break;
    pollfd watch = {descriptor, POLLIN, 0};
    int ready = poll(&watch, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    ssize_t count = read(descriptor, answer + length, static_cast<size_t>(AnswerSize - length));
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) break;
    length += static_cast<int>(count);
    bool complete = false;
    uint8_t status = query.ReadAnswer(answer, length, complete);
    if (!complete) continue;
    if (words != nullptr && query.Explain != nullptr && status != ReadyStatus)
      *words = query.Explain(answer, length);
    return status;
  }
  return ReadyStatus;
}
