// The conversions the native reader applies to Macintosh-order documents:
// records, the one object data block spread into the block table, old views,
// spray shapes, dash records, registries, object data by kind and the fix-ups
// of old versions. Every conversion works in place on memory the reader has
// already checked against the file, and checks each length it reads.
#pragma once

#include <cstdint>

#include "core/memory.h"

// Converts the object records 0 .. count - 1 of the current table.
void ConvertMacObjectRecords(int32_t count);
// Spreads the file's single data block (length bytes) into blocks of the
// block table: objects of 64 KB or more get blocks of their own, the others
// share blocks of at most 65,535 bytes, largest file offsets first. Data
// beyond the block are cut (alert 7041). 0, or -1 when memory failed.
int16_t SpreadMacObjectData(const uint8_t* block, uint32_t length);
// Rebuilds the view table's 26-byte records as 52-byte views; 0, or -1 when
// memory failed (the table is then empty).
int16_t ConvertOldViews();
// Rewrites a spray shape with the Windows header and bits; 0 (the handle in
// *shape replaced), or 1 when the shape is unusable (the handle untouched).
int16_t ConvertMacSprayShape(Handle* shape);
// The 350-byte dash table: its word and six dash records.
void ConvertMacDashTable(uint8_t* table);
// The optional blocks by number (handles and sizes of 10).
void ConvertMacOptionalBlocks(const Handle* blocks, const uint32_t* sizes);
// The data of every object by kind; tool objects are parked. 0, or -1 when
// an object could not be parked.
int16_t ConvertMacObjectData();
// The fix-ups of versions 100 to 103. 0, or -1.
int16_t ApplyMacVersionFixes(uint8_t version);
