// The settings file "MARDEL.INI": record-store set A on disk, read when the
// program starts and written back when it ends.
//
// Layout (little-endian, no signature, no version):
//   0   u32  allocated entries of the index
//   4   u32  live entries (records)
//   8   34   reserved, zero
//   42  u32  length of the heap in bytes
//   46  18   reserved, zero
//   64  64 × allocated   the index entries (cached handles written as 0)
//   then the heap
//
// The file lies in WIN.INI [Mardel] "UserDir" when that names a directory that
// can be made current, else in [Mardel] "AppDir" likewise, else in the
// program's own directory; the choice is written back to "UserDir".
//
// A file that is there but cannot be read (short, inconsistent, or too large
// for the memory at hand) is never overwritten: the program runs with an empty
// set A, its defaults, and the save at the end leaves that file alone.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "win/types.h"

// ReadRecordStoreFile results.
constexpr int16_t kStoreFileRead = 1;
constexpr int16_t kStoreFileNoPath = -1;
constexpr int16_t kStoreFileCannotOpen = -2;
constexpr int16_t kStoreFileShortHeader = -3;
constexpr int16_t kStoreFileNoMemory = -4;
constexpr int16_t kStoreFileShortIndex = -5;
constexpr int16_t kStoreFileShortHeap = -6;
// The counts, offsets, lengths, names or chains do not form a sound store.
constexpr int16_t kStoreFileDamaged = -7;

constexpr int kSettingsFileHeaderSize = 64;

// Reads a store in the file form. Every output is set to 0 first and again on
// any failure, when the blocks made are disposed. The header's counts are
// checked against the file's length before anything is allocated, and the
// store read against RecordStoreIsSound. A header of no entries gives an empty
// store (all outputs 0) and 1.
int16_t ReadRecordStoreFile(LPCSTR path, Handle* index, Handle* heap, uint32_t* allocated,
                            uint32_t* live);

// Writes a store in the file form: 1 written, else 0. An empty path, a zero
// among the four values, or a store that is not sound writes nothing and
// leaves any existing file as it was. The bytes go to a temporary file in the
// same directory (the name with the extension "$$$"), which replaces the file
// only when it was written completely: a failed write keeps the old file.
int16_t WriteRecordStoreFile(LPCSTR path, Handle index, Handle heap, uint32_t allocated, uint32_t live);

// 1 when the directory can be made current; the current directory is restored.
int16_t DirectoryExists(LPCSTR path);

// Chooses the settings directory (see above) into directory (size bytes) and its
// drive number (0 = A) into *drive. 1 when a directory was chosen.
int16_t FindSettingsDir(int16_t* drive, char* directory, int size);

// Reads set A from the settings file: 1 loaded, 0 skipped (the directory could
// not be found or made current), or the negative ReadRecordStoreFile code.
int16_t LoadAppSettingsFile();

// Writes set A to the settings file (after flushing its cached handles): 1
// written, else 0. Frees set A in every case. A file the load could not read is
// left alone (0).
int16_t SaveAppSettingsFile();

// TRUE once after a load that found a damaged settings file, FALSE afterwards:
// the start-up alert asks this so that the damage is reported once.
BOOL TakeSettingsFileDamageNotice();
