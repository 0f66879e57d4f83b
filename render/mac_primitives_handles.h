// Copying bytes into and between memory handles. The results are those of the
// memory manager: 0, memFullErr or nilHandleErr for the first three, the 0 / 1
// of SetHandleSize for the last two. A failed call leaves the destination as
// it was. No call keeps a block locked.
#pragma once

#include <cstdint>

#include "core/memory.h"

// *out = a new moveable handle (no 64 KB ceiling) holding n bytes of source,
// or 0.
int16_t PtrToHand(const void* source, Handle* out, int32_t n);
// Replaces *variable by a new moveable copy (64 KB ceiling) of its contents;
// the variable keeps the old handle when the copy fails. The old handle is the
// caller's still.
int16_t HandToHand(Handle* variable);
// Appends the contents of source to the handle in *destination.
int16_t HandAndHand(Handle source, Handle* destination);
// Appends n bytes of source to the handle in *destination.
int16_t PtrAndHand(const void* source, Handle* destination, int32_t n);
// Resizes the handle in *destination to n bytes and copies n bytes into it.
int16_t CopyPtrIntoHandle(const void* source, Handle* destination, int32_t n);
