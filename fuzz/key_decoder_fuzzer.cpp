// Random terminal bytes with silences between them to the key decoder, under one of four
// terminfo entries, in a UTF-8 locale or not: it never crashes, never queues more key words than
// bytes fed plus silences, its count of queued keys is true, and no Esc key comes from bytes that
// held no Esc.
//
// Input layout: one byte that picks the terminal (bits 0-1) and the locale (bit 2), then steps:
// a byte n, the next n & 3Fh bytes fed in one piece, then a silence when n & 40h is set.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/codec/key_decoder.h"
#include "platform/codec/terminfo.h"
#include "platform/key_queue.h"
#include "platform/key_words.h"

namespace {

const char* const Terminals[] = {"xterm-256color", "tmux-256color", "screen", "linux"};

// The entry loaded last, so that a run does not reload it for every input.
int LoadedTerminal = -1;

void Fail(const char* what) {
  std::fprintf(stderr, "key decoder: %s\n", what);
  std::abort();
}

void LoadTerminal(int which) {
  if (which == LoadedTerminal) return;
  int fd = open("/dev/null", O_RDWR);
  if (!LoadTerminfo(Terminals[which], fd)) Fail("terminfo entry missing");
  close(fd);
  LoadedTerminal = which;
}

// Takes the queued key words; returns how many there were and counts the Esc keys among them.
int DrainKeys(int& escKeys) {
  int count = 0;
  uint16_t key = 0;
  while (TakeKey(key)) {
    ++count;
    if (key == KeyEsc) ++escKeys;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  LoadTerminal(data[0] & 3);
  StartKeyDecoder((data[0] & 4) == 0);
  ClearKeyQueue();
  size_t at = 1;
  long bytesFed = 0;
  long silences = 0;
  long escBytes = 0;
  long keys = 0;
  int escKeys = 0;
  while (at < size) {
    uint8_t step = data[at++];
    size_t length = step & 0x3F;
    if (length > size - at) length = size - at;
    for (size_t i = 0; i < length; ++i) escBytes += data[at + i] == 0x1B ? 1 : 0;
    int queued = FeedKeyBytes(data + at, static_cast<int>(length));
    at += length;
    bytesFed += static_cast<long>(length);
    if ((step & 0x40) != 0) {
      queued += ExpireKeyDecoder();
      ++silences;
    }
    int taken = DrainKeys(escKeys);
    if (taken != queued) Fail("the count of queued keys is wrong");
    keys += taken;
    if (keys > bytesFed + silences) Fail("more keys than bytes and silences");
    if (escKeys > escBytes) Fail("an Esc key without an Esc byte");
  }
  return 0;
}
