// File calls with Macintosh-style results over the platform's DOS file handles:
// every reader and writer of files in the program, and tool modules through the
// services, goes through these.
//
// Results: 0 for success, eofErr when a read ended early, dskFulErr when a write
// was short, and 1 when the system call itself failed. Transfers move at most
// 32,768 bytes per system call; a longer count continues in the same buffer.
// Counts are in/out: on return they hold the bytes actually moved (0 after a
// failed call).
#pragma once

#include <cstdint>

#include "win/types.h"

constexpr int16_t dskFulErr = -34; // a write moved fewer bytes than asked
constexpr int16_t eofErr = -39;    // a read ended at the end of the file

// The largest piece one system call moves.
constexpr int32_t kFilePieceSize = 32768;

// Creates an empty file (closed again at once). The four words (type and
// creator in the Macintosh form) are ignored. 0 ok, 1 failed.
int16_t FSCreate(LPCSTR path, int16_t, int16_t, int16_t, int16_t);

// Opens an existing file for reading and writing, or for reading only, into
// *file. 0 ok, 1 failed (*file is -1 then).
int16_t FSOpen(LPCSTR path, int16_t ignored, int16_t* file);
int16_t FSOpenReadOnly(LPCSTR path, int16_t ignored, int16_t* file);

// Reads *count bytes into buffer: 0, eofErr (end of file came first) or 1.
int16_t FSRead(int16_t file, int32_t* count, void* buffer);

// Writes *count bytes from buffer: 0, dskFulErr (short write) or 1. A count of
// 0 is passed to the system as one empty write, which on DOS ends the file at
// the current position.
int16_t FSWrite(int16_t file, int32_t* count, const void* buffer);

// Position from the start of the file. 0 ok, 1 failed.
int16_t GetFPos(int16_t file, int32_t* position);

// Seek modes of SetFPos.
constexpr int16_t fsAtMark = 0;    // stay (a move by 0 from the current position)
constexpr int16_t fsFromStart = 1;
constexpr int16_t fsFromLEOF = 2;  // from the end of the file
constexpr int16_t fsFromMark = 3;  // from the current position

// Moves the file position. 0 ok, 1 failed or an unknown mode (nothing moves).
int16_t SetFPos(int16_t file, int16_t mode, int32_t offset);

// Length of the file; the position is left where it was. 0 ok, 1 failed.
int16_t GetEOF(int16_t file, int32_t* length);

// Closes the file: 0, or -1 when the handle was not open.
int16_t FSClose(int16_t file);

// Deletes a file. 0 ok, 1 failed.
int16_t FSDelete(LPCSTR path);
