// The gather buffer of the open printer device: pieces in, chunks of up to 64 KiB out.

#include "transport/core/printer_buffer.h"

#include <cstring>

namespace {

// A piece at least this large is written as it is when nothing is held, what is held going out
// before it: copied, it would fill most of a chunk anyway.
constexpr int LargePiece = PrinterChunkSize / 2;

// What is held for the target, and the failure that stopped writing to it.
struct PrinterBufferState {
  unsigned char Bytes[PrinterChunkSize] = {};  // held bytes, Bytes[0..Held)
  int Held = 0;                                // how many bytes are held
  int Failure = 0;                             // DOS error number of a failed write, or 0
};

PrinterBufferState Buffer;

// Writes out the held bytes once; a failure is kept and the held bytes are dropped with it.
int WriteHeldBytes(PrinterChunkWriter writer) {
  if (Buffer.Failure != 0) return Buffer.Failure;
  if (Buffer.Held == 0) return 0;
  int held = Buffer.Held;
  Buffer.Held = 0;
  Buffer.Failure = writer(Buffer.Bytes, held);
  return Buffer.Failure;
}

}  // namespace

int GatherPrinterBytes(const unsigned char* bytes, int count, PrinterChunkWriter writer) {
  // The common case, a small piece that fits, costs one copy.
  if (count < LargePiece && count <= PrinterChunkSize - Buffer.Held && Buffer.Failure == 0) {
    std::memcpy(Buffer.Bytes + Buffer.Held, bytes, static_cast<size_t>(count));
    Buffer.Held += count;
    return 0;
  }
  while (count > 0 && Buffer.Failure == 0) {
    const int room = PrinterChunkSize - Buffer.Held;
    const bool large = count >= LargePiece;
    // A large piece that does not fit sends what is held out alone, so that it finds nothing held.
    if (large && Buffer.Held > 0 && count > room) {
      WriteHeldBytes(writer);
      continue;
    }
    const int taken = count < room ? count : room;
    // A large piece, or what is left of one, that finds nothing held is written from where it is.
    if (large && Buffer.Held == 0) {
      Buffer.Failure = writer(bytes, taken);
    } else {
      std::memcpy(Buffer.Bytes + Buffer.Held, bytes, static_cast<size_t>(taken));
      Buffer.Held += taken;
      if (Buffer.Held == PrinterChunkSize) WriteHeldBytes(writer);
    }
    bytes += taken;
    count -= taken;
  }
  return Buffer.Failure;
}

int FlushPrinterBuffer(PrinterChunkWriter writer) { return WriteHeldBytes(writer); }

void ResetPrinterBuffer() {
  Buffer.Held = 0;
  Buffer.Failure = 0;
}
