// The global heap: blocks named by 16-bit handles from one table per process.
//
// A handle keeps its value for the whole life of its block, across every
// resize. The address of a block's data may change when the block is resized
// (there are no selectors to keep a far pointer valid), so a caller locks again
// after a resize. Block sizes are rounded up to 32 bytes, as the enhanced-mode
// heap rounds them, and GlobalSize answers the rounded size.
#pragma once

#include "win/types.h"

// Allocation flags (GlobalAlloc, GlobalReAlloc).
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_LOWER GMEM_NOT_BANKED
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_NOTIFY 0x4000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// GlobalFlags: the lock count in the low byte, these bits above it.
#define GMEM_DISCARDED 0x4000
#define GMEM_LOCKCOUNT 0x00FF

// The largest block the heap hands out: 16 MB less 64 KB.
#define GLOBAL_MAX_BLOCK_SIZE 0x00FF0000UL

// A new block of at least `bytes` bytes, or 0. A moveable request for 0 bytes
// gives a handle whose block is already discarded (GlobalReAlloc revives it).
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);

// Resizes a block, keeping its handle and the first min(old, new) bytes; with
// GMEM_ZEROINIT the bytes beyond the old block are cleared. With GMEM_MODIFY
// only the GMEM_DISCARDABLE and GMEM_MOVEABLE attributes change. A size of 0
// with GMEM_MOVEABLE discards an unlocked discardable block. Answers the handle,
// or 0 with the block and its contents unchanged.
HGLOBAL GlobalReAlloc(HGLOBAL handle, DWORD bytes, UINT flags);

// The address of the block's data (lock count + 1 for moveable blocks), or
// NULL for a discarded block or a wrong handle.
void* GlobalLock(HGLOBAL handle);

// Lock count − 1; answers nonzero while the block stays locked.
BOOL GlobalUnlock(HGLOBAL handle);

// NULL when freed; the handle itself when it is wrong or the block is locked.
HGLOBAL GlobalFree(HGLOBAL handle);

// The real size of the block (rounded up), 0 when discarded or wrong.
DWORD GlobalSize(HGLOBAL handle);

// The lock count (low byte) with GMEM_DISCARDABLE, GMEM_DISCARDED and
// GMEM_DDESHARE; 0 for a wrong handle.
UINT GlobalFlags(HGLOBAL handle);

// The largest block that could be allocated now. Nothing ever needs moving on
// this heap; a nonzero request discards every unlocked discardable block first.
DWORD GlobalCompact(DWORD minFree);

// The handle of the block holding `address` (anywhere inside it) in the low
// word and the block's selector in the high word; a block's selector is its
// handle. 0 when no block holds the address.
DWORD GlobalHandle(LPCVOID address);

// Free memory in the global heap, in bytes.
DWORD GetFreeSpace(UINT flags);

#define GlobalDiscard(handle) GlobalReAlloc((handle), 0L, GMEM_MOVEABLE)
