// Random terminal bytes with silences between them to the key decoder, under one of four
// terminfo entries, in a UTF-8 locale or not: it never crashes, never queues more key words than
// bytes fed plus silences, its count of queued keys is true, no Esc key comes from bytes that
// held no Esc, no pasted key comes from bytes that never began a paste, it only ever waits as
// long as it may, and a silence always brings it back to plain keys.
//
// Input layout: one byte that picks the terminal (bits 0-1) and the locale (bit 2), then steps:
// a byte n; when n & 80h is set, first a fragment picked by the next byte (a paste's start or
// end, a string sequence's introducer or terminator, a mouse report, an 8-bit introducer) is
// fed; then the next n & 3Fh bytes in one piece, then a silence when n & 40h is set.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/codec/key_decoder.h"
#include "platform/codec/terminfo.h"
#include "platform/key_queue.h"
#include "platform/key_words.h"
#include "support/scripted_host.h"

namespace {

const char* const Terminals[] = {"xterm-256color", "tmux-256color", "screen", "linux"};

// Pieces that open and close the decoder's longer states, so that random input reaches them.
const char* const Fragments[] = {
    "\x1b[200~", "\x1b[201~", "\x1b]",  "\x1bP", "\x1b_", "\x1b^", "\x1bX",
    "\x1b\\",    "\x07",      "\x1b[M", "\x9b",  "\x8f",  "\x9c",  "\r\n",
};
constexpr size_t FragmentCount = sizeof Fragments / sizeof Fragments[0];

// The waits the decoder may ask for, in milliseconds.
bool AllowedWait(int waitMs) {
  return waitMs == 0 || waitMs == EscSilenceMilliseconds || waitMs == 500 || waitMs == 1000;
}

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

// Takes the queued key words; returns how many there were and counts the Esc keys and the
// pasted keys among them.
int DrainKeys(int& escKeys, int& pastedKeys) {
  int count = 0;
  uint16_t key = 0;
  while (TakeKey(key)) {
    ++count;
    if (key == KeyEsc) ++escKeys;
    if (IsPastedKey(key)) ++pastedKeys;
  }
  return count;
}

// Feeds bytes, counting what the invariants need: the bytes, the Esc bytes, and whether a
// paste's start ("[200~" after ESC, or "200~" after the 8-bit CSI) has been fed.
struct FedBytes {
  long Count = 0;
  long Escs = 0;
  bool PasteBegun = false;
  char Last[5] = {};  // the last five bytes fed
};

int Feed(FedBytes& fed, const uint8_t* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    fed.Escs += bytes[i] == 0x1B ? 1 : 0;
    for (int k = 0; k < 4; ++k) fed.Last[k] = fed.Last[k + 1];
    fed.Last[4] = static_cast<char>(bytes[i]);
    const bool introducer = fed.Last[0] == '[' || fed.Last[0] == '\x9b';
    if (introducer && fed.Last[1] == '2' && fed.Last[2] == '0' && fed.Last[3] == '0' &&
        fed.Last[4] == '~') {
      fed.PasteBegun = true;
    }
  }
  fed.Count += static_cast<long>(length);
  return FeedKeyBytes(bytes, static_cast<int>(length));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  LoadTerminal(data[0] & 3);
  StartKeyDecoder((data[0] & 4) == 0);
  EmptyKeyQueue();
  size_t at = 1;
  FedBytes fed;
  long silences = 0;
  long keys = 0;
  int escKeys = 0;
  int pastedKeys = 0;
  while (at < size) {
    uint8_t step = data[at++];
    int queued = 0;
    if ((step & 0x80) != 0 && at < size) {
      const char* fragment = Fragments[data[at++] % FragmentCount];
      size_t fragmentLength = 0;
      while (fragment[fragmentLength] != '\0') ++fragmentLength;
      queued += Feed(fed, reinterpret_cast<const uint8_t*>(fragment), fragmentLength);
    }
    size_t length = step & 0x3F;
    if (length > size - at) length = size - at;
    queued += Feed(fed, data + at, length);
    at += length;
    if (!AllowedWait(KeyDecoderWaitMilliseconds())) Fail("a wait it may not ask for");
    if ((step & 0x40) != 0) {
      queued += ExpireKeyDecoder();
      ++silences;
      if (KeyDecoderWaitMilliseconds() != 0) Fail("still waiting after a silence");
    }
    int taken = DrainKeys(escKeys, pastedKeys);
    if (taken != queued) Fail("the count of queued keys is wrong");
    keys += taken;
    if (keys > fed.Count + silences) Fail("more keys than bytes and silences");
    if (escKeys > fed.Escs) Fail("an Esc key without an Esc byte");
    if (pastedKeys > 0 && !fed.PasteBegun) Fail("a pasted key without a paste");
  }
  ExpireKeyDecoder();
  DrainKeys(escKeys, pastedKeys);
  const uint8_t plain = 'q';
  uint16_t key = 0;
  if (FeedKeyBytes(&plain, 1) != 1 || !TakeKey(key) || key != 0x1071)
    Fail("a silence did not bring the decoder back to plain keys");
  return 0;
}
