// The fast-load tool list "fastload.mri" in the user directory: the tool table,
// icons, menu hooks and the data tools keep, written at shut-down and read
// back (then deleted) at the next start so that no module need be loaded.
#pragma once

#include <cstdint>

#include "core/memory.h"

constexpr const char* kFastLoadFileName = "fastload.mri";
constexpr int32_t kFastLoadBufferSize = 9216;
// What a rejected or damaged list answers.
constexpr int16_t kFastLoadRejected = -11164;

// Writes the list (a failed write leaves no file).
void SaveFastLoadList();
// 0 when the list was read and accepted; otherwise nonzero and the table is
// left empty (the caller scans).
int16_t LoadFastLoadList();
// 0 when every module file matches the table by name, date and time; 1 when
// the set of files changed.
int16_t CheckToolFilesUnchanged();

// The pieces, for the writer and reader above. A block is a u32 length and
// that many bytes.
int16_t WriteFastLoadBlock(int16_t file, Handle handle);
void BeginFastLoadRead(int16_t file);
void EndFastLoadRead();
int16_t ReadFastLoadBytes(int32_t count, void* destination);
int16_t ReadFastLoadBlock(Handle* out);

// The third value the list keeps across runs (it is only kept here).
uint32_t FastLoadKeptValue();
void SetFastLoadKeptValue(uint32_t value);
