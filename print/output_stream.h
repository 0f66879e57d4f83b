// The output stream: everything the program writes as a byte stream while it
// draws (PostScript, downloaded fonts, raw PostScript text, EPS files) goes
// through one stream with a port and a buffer of its own. While it is open,
// draw hook 9 writes into the buffer and draw hook 13 flushes it into one of
// three sinks: a printer (PASSTHROUGH blocks cut at line ends), a DOS file,
// or a growing memory block. One stream is open at a time.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "win/types.h"

// Stream kinds, as the stream port's device kind (port slot 23) gives them.
constexpr int16_t kStreamMemoryUnset = 0; // memory, before the memory sink is set up
constexpr int16_t kStreamPrinter = 1;
constexpr int16_t kStreamFile = 3;        // file or memory

constexpr int32_t kDefaultStreamBufferSize = 8192;

// Opens the stream on dc (0: none) with a buffer of `bufferSize` bytes (a
// value above 0 replaces the size kept from before, which stays changed).
// 0, also when a stream is open already (then nothing changes); -1 when it
// cannot be opened (everything undone).
int16_t OpenOutputStream(HDC dc, int16_t kind, int32_t bufferSize);
// Flushes, restores the draw hooks, the port procedures and the port that was
// current before; nothing when no stream is open.
void CloseOutputStream();

// A stream into a growing memory block. Close hands the collected bytes to
// the caller (0 when a memory failure lost them).
int16_t OpenMemoryOutputStream();
Handle CloseMemoryOutputStream();

// A stream into an open DOS file, which stays open for its owner.
int16_t OpenFileOutputStream(int16_t file);
void CloseFileOutputStream();
// The file of the open file stream, -1 when none.
int16_t GetOutputFileHandle();

// 1 while a stream is open.
int16_t OutputStreamIsOpen();
// The buffer size the next stream gets when it is not given one.
int32_t OutputStreamBufferSize();

// Draw hook 13 of the current table.
void FlushOutput();
// Draw hook 9 while a stream is open: the bytes go into the buffer, which is
// flushed whenever it fills.
void WriteOutputBytes(const void* bytes, int32_t count);
// Copies the whole file at `path` into the stream through draw hook 9;
// nothing when it cannot be opened.
void CopyFileToOutput(const char* path);

// Draw hooks 1 and 2 while a stream is open.
void StreamBeginDrawRect(RECT* area, int16_t drawFrames, int16_t erase);
void StreamEndDrawRect(RECT* area);

// The flush procedures of the three sinks (draw hook 13 of their streams).
void FlushPrinterBuffer();
void FlushFileBuffer();
void FlushMemoryBuffer();
