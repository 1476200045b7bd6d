#pragma once
// The gather buffer of the open printer device: the small pieces the program hands over are held
// here and written out in chunks, so that a target takes a sheet in few large writes; a piece of
// at least half a chunk is written straight from the caller's bytes, after what is held. A
// failed write is kept: nothing more is written after it, so what reached the target is an exact
// prefix.

// Largest chunk written to a target in one piece.
inline constexpr int PrinterChunkSize = 65536;

// Writes count bytes to the target whole; 0 or the DOS error number of the failure.
using PrinterChunkWriter = int (*)(const unsigned char* bytes, int count);

// Holds count bytes, writing out each chunk that fills up through writer. 0 or the failure's DOS
// error number, which every later call returns again.
int GatherPrinterBytes(const unsigned char* bytes, int count, PrinterChunkWriter writer);

// Writes out all that is held through writer; 0 or the (kept) DOS error number.
int FlushPrinterBuffer(PrinterChunkWriter writer);

// Forgets what is held and a kept failure, for the next job.
void ResetPrinterBuffer();
