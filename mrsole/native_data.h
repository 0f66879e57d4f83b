// The native block: the flattened object records, their data and the fonts
// they use, framed as one handle. It is the library's own clipboard format,
// the OLE server's native data, and what Place and Save Layer As move.
//
//   +0  u32 len1          byte length of the records part
//   +4  u32 len2          byte length of the data part
//   +8  records (len1)    86-byte slots written by FlattenObjects
//   ... data (len2)       the object data beside them
//   ... font table        s32 count, s32 byte size, then the 132-byte entries
#pragma once

#include <cstdint>

namespace mrsole {

constexpr int32_t kNativeHeaderBytes = 8;
constexpr uint16_t kNativeFailed = 0xFFFF;

// The native block of the object tree of `object` (selectionOnly 1) or of
// every object on the visible layers (selectionOnly 0); 0xFFFF on failure.
uint16_t _GetNative(int16_t selectionOnly, int16_t object);

// Rebuilds the block's objects inside `container` (1: the selection, which
// they become): 1, or 0 when the block is missing, damaged or memory fails.
// The block itself stays with its owner.
int32_t _PutNative(int32_t handle, int16_t ignored, int16_t container);

} // namespace mrsole
