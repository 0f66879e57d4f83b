// Memory handles: the program's dynamic blocks, each a moveable global block
// that also remembers its logical size.
//
// A Handle is a 32-bit value whose low word is a global-memory handle of the
// platform and whose high word is 0; 0 is "no handle". A handle keeps its value
// when its block is resized, but the block's data may move: callers lock again
// (HLock) after a resize.
//
// Block layout: the caller's bytes, then padding (one byte when the logical
// size is odd, then whatever the heap rounds up), then a 4-byte trailer holding
// the logical size, signed and little-endian, at the block's real size − 4
// rounded down to even. The request to the heap is the logical size rounded up
// to even plus 4; a total that would end within the first 4 bytes of a 64 KB
// tile is raised to end exactly 4 bytes into it (65,536 becomes 65,540), so the
// trailer never straddles a tile.
//
// Sizes and counts are signed 32-bit. Results given as 0 ok / 1 failed are
// 16-bit. Every call that sets the memory result (MemError) sets it to 0 first.
#pragma once

#include <cstdint>

#include "win/types.h"

typedef uint32_t Handle;

// Memory results.
constexpr int16_t memFullErr = -108;   // out of memory
constexpr int16_t nilHandleErr = -109; // nil or unusable handle

// The largest logical size NewHandle and SetHandleSize accept (after rounding
// up to even); NewHandleCore and SetHandleSizeByRef have no such ceiling.
constexpr int32_t kHandleSizeCeiling = 65532;

// A new handle of `size` bytes with the given platform flags (GMEM_MOVEABLE,
// optionally GMEM_ZEROINIT or GMEM_DDESHARE), or 0. Sizes above the ceiling
// fail with memFullErr without touching the heap.
Handle NewHandle(int32_t size, UINT flags);

// As NewHandle without the ceiling. A failed allocation is retried after
// compacting the heap, then again after flushing the program's caches (the
// registered flush procedures) and compacting; a third failure is memFullErr.
Handle NewHandleCore(int32_t size, UINT flags);

// NewHandleCore with GMEM_MOVEABLE: the way to get blocks above 64 KB.
Handle NewHandleMoveable(int32_t size);

// A new moveable handle holding a copy of the logical contents of `handle`, or
// 0. Both blocks are left locked.
Handle CopyHandle(Handle handle);

// The address of the handle's data; the lock count rises by one. Leaves the
// memory result alone. NULL for a wrong handle.
void* HLock(Handle handle);

// The logical size; 0 with nilHandleErr for handle 0 or a wrong handle. A
// negative trailer is rewritten as 0.
int32_t GetHandleSize(Handle handle);

// Resizes to `newSize` bytes (ceiling as NewHandle). `handleOrVariable` is
// pointer-sized: a value whose high bits (above the low 16) are nonzero is the
// address of the caller's Handle variable, which receives the resized handle;
// otherwise it is a bare handle.
int16_t SetHandleSize(uintptr_t handleOrVariable, int32_t newSize);

inline int16_t SetHandleSize(Handle* variable, int32_t newSize)
{
    return SetHandleSize(reinterpret_cast<uintptr_t>(variable), newSize);
}

// Resizes the handle held in *variable to `newSize` bytes, without ceiling; a
// failed resize is retried once after compacting and leaves the old block and
// its contents as they were. Bytes gained by growing are unspecified.
int16_t SetHandleSizeByRef(Handle* variable, int32_t newSize);

// Releases every lock and frees the block; 1 with nilHandleErr for handle 0 or
// a handle the heap refuses to free.
int16_t DisposeHandle(Handle handle);

// The locked data of a new moveable handle from NewHandle, or NULL.
void* NewPtr(int32_t size);

// As NewPtr, cleared.
void* NewPtrClear(int32_t size);

// Frees the handle whose block holds `address`; answers the memory result
// (nilHandleErr when no block holds it or the free is refused).
int16_t DisposePtr(void* address);

// GetHandleSize of the handle whose block holds `address`; 0 with
// nilHandleErr when there is none.
int32_t GetPtrSize(const void* address);

// The handle whose block holds `address` (anywhere inside it), 0 when none.
// Leaves the memory result alone.
Handle RecoverHandle(const void* address);

// Copies `count` bytes from source to destination, overlap-safe, in pieces of
// at most 65,535 bytes. A count of 0 or less moves nothing.
void BlockMove(const void* source, void* destination, int32_t count);

// Clears `count` bytes from `address` and answers `address`; NULL does nothing.
void* ZeroHugeBlock(void* address, int32_t count);

// The memory result of the last call that set it.
int16_t MemError();

// Opens a gap of `count` bytes at `offset` (clamped to the logical size) in the
// handle held in *variable, moving the tail up; the gap's bytes are unspecified.
// The resize goes through SetHandleSize, ceiling included.
int16_t InsertHandleBytes(Handle* variable, int32_t offset, int32_t count);

// Removes `count` bytes at `offset` (both clamped to the logical size), moving
// the tail down, and shrinks the handle.
int16_t DeleteHandleBytes(Handle* variable, int32_t offset, int32_t count);

// Cache flushing on low memory: subsystems that keep caches register a
// procedure that empties them; NewHandleCore calls each, in the order they were
// registered, before its last attempt. FALSE when the list is full.
typedef void (*MemoryFlushProc)();
BOOL RegisterMemoryFlushProc(MemoryFlushProc proc);
void UnregisterMemoryFlushProc(MemoryFlushProc proc);
