// Memory handles over the platform's global heap: the size trailer, the tile
// rule for the request, the three allocation attempts and the memory result.
#include "core/memory.h"

#include <cstring>

#include "win/global_memory.h"

namespace {

constexpr uint64_t kTile = 65536;
constexpr DWORD kTrailerBytes = 4;
constexpr uint32_t kMaxPiece = 65535;
constexpr int kMaxFlushProcs = 8;

int16_t memoryResult = 0;
MemoryFlushProc flushProcs[kMaxFlushProcs] = {}; // in the order registered
int flushProcCount = 0;
bool flushing = false;

uint64_t EvenSize(int32_t size)
{
    return (static_cast<uint64_t>(size) + 1) & ~static_cast<uint64_t>(1);
}

bool OverCeiling(int32_t size)
{
    return size > 0 && EvenSize(size) > static_cast<uint64_t>(kHandleSizeCeiling);
}

// The byte count asked of the heap for a logical size (not negative): even
// rounding plus the trailer, raised so that it never ends in the first 4 bytes
// of a tile. Sizes this large are refused by the heap itself.
DWORD RequestSize(int32_t size)
{
    uint64_t total = EvenSize(size) + kTrailerBytes;
    uint64_t intoTile = total % kTile;
    if (intoTile < kTrailerBytes)
        total += kTrailerBytes - intoTile;
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(total);
}

// A value with a nonzero high word is no handle of this manager.
HGLOBAL PlatformHandle(Handle handle)
{
    return (handle >> 16) == 0 ? static_cast<HGLOBAL>(handle) : 0;
}

// The trailer's offset in a block whose real size is realSize (at least 4).
DWORD TrailerOffset(DWORD realSize)
{
    return (realSize - kTrailerBytes) & ~static_cast<DWORD>(1);
}

void StoreTrailer(BYTE* trailer, int32_t size)
{
    uint32_t value = static_cast<uint32_t>(size);
    for (int i = 0; i < 4; ++i)
        trailer[i] = static_cast<BYTE>(value >> (8 * i));
}

int32_t LoadTrailer(const BYTE* trailer)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(trailer[i]) << (8 * i);
    return static_cast<int32_t>(value);
}

// Writes the logical size into the block's trailer; false when the block
// cannot hold one.
bool WriteTrailer(HGLOBAL block, int32_t size)
{
    DWORD realSize = GlobalSize(block);
    if (realSize < kTrailerBytes)
        return false;
    BYTE* data = static_cast<BYTE*>(GlobalLock(block));
    if (!data)
        return false;
    StoreTrailer(data + TrailerOffset(realSize), size);
    GlobalUnlock(block);
    return true;
}

void FlushCaches()
{
    if (flushing)
        return; // a flush procedure that allocates does not flush again
    flushing = true;
    // A copy, so that a procedure may unregister itself while the list runs.
    MemoryFlushProc procs[kMaxFlushProcs];
    int count = flushProcCount;
    std::memcpy(procs, flushProcs, sizeof procs);
    for (int i = 0; i < count; ++i)
        procs[i]();
    flushing = false;
}

HGLOBAL AllocateWithRetries(DWORD request, UINT flags)
{
    HGLOBAL block = GlobalAlloc(flags, request);
    if (block)
        return block;
    GlobalCompact(request);
    block = GlobalAlloc(flags, request);
    if (block)
        return block;
    FlushCaches();
    GlobalCompact(request);
    return GlobalAlloc(flags, request);
}

void MovePiece(const BYTE* source, BYTE* destination, uint32_t count)
{
    std::memmove(destination, source, count);
}

} // namespace

Handle NewHandle(int32_t size, UINT flags)
{
    if (OverCeiling(size)) {
        memoryResult = memFullErr;
        return 0;
    }
    return NewHandleCore(size, flags);
}

Handle NewHandleCore(int32_t size, UINT flags)
{
    // A negative size is refused before any allocation. It is reported as out
    // of memory so that the failure never reads as success in MemError.
    if (size < 0) {
        memoryResult = memFullErr;
        return 0;
    }
    memoryResult = 0;
    HGLOBAL block = AllocateWithRetries(RequestSize(size), flags);
    if (!block) {
        memoryResult = memFullErr;
        return 0;
    }
    if (!WriteTrailer(block, size)) {
        GlobalFree(block);
        memoryResult = memFullErr;
        return 0;
    }
    memoryResult = 0; // a flush procedure may have set it
    return block;
}

Handle NewHandleMoveable(int32_t size)
{
    return NewHandleCore(size, GMEM_MOVEABLE);
}

Handle CopyHandle(Handle handle)
{
    int32_t size = GetHandleSize(handle);
    if (memoryResult != 0)
        return 0;
    Handle copy = NewHandleCore(size, GMEM_MOVEABLE);
    if (!copy)
        return 0;
    const void* source = HLock(handle);
    void* destination = HLock(copy);
    BlockMove(source, destination, size);
    return copy;
}

void* HLock(Handle handle)
{
    HGLOBAL block = PlatformHandle(handle);
    return block ? GlobalLock(block) : nullptr;
}

int32_t GetHandleSize(Handle handle)
{
    memoryResult = 0;
    HGLOBAL block = PlatformHandle(handle);
    DWORD realSize = block ? GlobalSize(block) : 0;
    BYTE* data = realSize >= kTrailerBytes ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
    if (!data) {
        memoryResult = nilHandleErr;
        return 0;
    }
    BYTE* trailer = data + TrailerOffset(realSize);
    int32_t size = LoadTrailer(trailer);
    if (size < 0) {
        StoreTrailer(trailer, 0);
        size = 0;
    }
    GlobalUnlock(block);
    return size;
}

int16_t SetHandleSize(uintptr_t handleOrVariable, int32_t newSize)
{
    memoryResult = 0;
    if (OverCeiling(newSize)) {
        memoryResult = memFullErr;
        return 1;
    }
    if ((handleOrVariable >> 16) != 0)
        return SetHandleSizeByRef(reinterpret_cast<Handle*>(handleOrVariable), newSize);
    Handle bare = static_cast<Handle>(handleOrVariable);
    return SetHandleSizeByRef(&bare, newSize);
}

int16_t SetHandleSizeByRef(Handle* variable, int32_t newSize)
{
    HGLOBAL block = variable ? PlatformHandle(*variable) : 0;
    if (!block || newSize < 0 || GlobalSize(block) < kTrailerBytes) {
        memoryResult = nilHandleErr;
        return 1;
    }
    memoryResult = 0;
    bool locked = (GlobalFlags(block) & GMEM_LOCKCOUNT) != 0;
    UINT flags = locked ? (GMEM_NOCOMPACT | GMEM_NODISCARD) : GMEM_MOVEABLE;
    DWORD request = RequestSize(newSize);
    HGLOBAL resized = GlobalReAlloc(block, request, flags);
    if (!resized) {
        GlobalCompact(request);
        resized = GlobalReAlloc(block, request, flags);
    }
    if (!resized || !WriteTrailer(resized, newSize)) {
        memoryResult = memFullErr;
        return 1;
    }
    *variable = resized;
    return 0;
}

int16_t DisposeHandle(Handle handle)
{
    HGLOBAL block = PlatformHandle(handle);
    if (!block) {
        memoryResult = nilHandleErr;
        return 1;
    }
    memoryResult = 0;
    while (GlobalUnlock(block)) {
    }
    if (GlobalFree(block) != 0) {
        memoryResult = nilHandleErr;
        return 1;
    }
    return 0;
}

void* NewPtr(int32_t size)
{
    Handle handle = NewHandle(size, GMEM_MOVEABLE);
    return handle ? HLock(handle) : nullptr;
}

void* NewPtrClear(int32_t size)
{
    Handle handle = NewHandle(size, GMEM_MOVEABLE | GMEM_ZEROINIT);
    return handle ? HLock(handle) : nullptr;
}

int16_t DisposePtr(void* address)
{
    Handle handle = RecoverHandle(address);
    memoryResult = handle && DisposeHandle(handle) == 0 ? 0 : nilHandleErr;
    return memoryResult;
}

int32_t GetPtrSize(const void* address)
{
    Handle handle = RecoverHandle(address);
    if (!handle) {
        memoryResult = nilHandleErr;
        return 0;
    }
    return GetHandleSize(handle);
}

Handle RecoverHandle(const void* address)
{
    return LOWORD(GlobalHandle(address));
}

// Pieces of at most 65,535 bytes, backwards when the destination starts inside
// the source range so that no piece overwrites bytes still to be read. On this
// flat memory a piece never needs splitting at a tile end.
void BlockMove(const void* source, void* destination, int32_t count)
{
    if (count <= 0 || !source || !destination)
        return;
    const BYTE* from = static_cast<const BYTE*>(source);
    BYTE* to = static_cast<BYTE*>(destination);
    uint32_t total = static_cast<uint32_t>(count);
    uintptr_t start = reinterpret_cast<uintptr_t>(from);
    uintptr_t target = reinterpret_cast<uintptr_t>(to);
    bool backwards = target > start && target - start < total;
    if (!backwards) {
        uint32_t done = 0;
        while (total - done > kMaxPiece) {
            MovePiece(from + done, to + done, kMaxPiece);
            done += kMaxPiece;
        }
        MovePiece(from + done, to + done, total - done);
        return;
    }
    uint32_t left = total;
    while (left > kMaxPiece) {
        left -= kMaxPiece;
        MovePiece(from + left, to + left, kMaxPiece);
    }
    MovePiece(from, to, left);
}

void* ZeroHugeBlock(void* address, int32_t count)
{
    if (address && count > 0)
        std::memset(address, 0, static_cast<size_t>(count));
    return address;
}

int16_t MemError()
{
    return memoryResult;
}

int16_t InsertHandleBytes(Handle* variable, int32_t offset, int32_t count)
{
    int32_t size = variable ? GetHandleSize(*variable) : 0;
    if (!variable || memoryResult != 0 || count < 0) {
        memoryResult = nilHandleErr;
        return 1;
    }
    int64_t grown = static_cast<int64_t>(size) + count;
    if (grown > INT32_MAX) {
        memoryResult = memFullErr;
        return 1;
    }
    int32_t at = offset < 0 ? 0 : (offset > size ? size : offset);
    if (SetHandleSize(variable, static_cast<int32_t>(grown)) != 0)
        return 1;
    BYTE* data = static_cast<BYTE*>(GlobalLock(PlatformHandle(*variable)));
    if (!data) {
        memoryResult = nilHandleErr;
        return 1;
    }
    BlockMove(data + at, data + at + count, size - at);
    GlobalUnlock(PlatformHandle(*variable));
    return 0;
}

int16_t DeleteHandleBytes(Handle* variable, int32_t offset, int32_t count)
{
    int32_t size = variable ? GetHandleSize(*variable) : 0;
    if (!variable || memoryResult != 0) {
        memoryResult = nilHandleErr;
        return 1;
    }
    int32_t at = offset < 0 ? 0 : (offset > size ? size : offset);
    int32_t removed = count < 0 ? 0 : (count > size - at ? size - at : count);
    BYTE* data = static_cast<BYTE*>(GlobalLock(PlatformHandle(*variable)));
    if (!data) {
        memoryResult = nilHandleErr;
        return 1;
    }
    BlockMove(data + at + removed, data + at, size - at - removed);
    GlobalUnlock(PlatformHandle(*variable));
    return SetHandleSize(variable, size - removed);
}

BOOL RegisterMemoryFlushProc(MemoryFlushProc proc)
{
    if (!proc)
        return FALSE;
    for (int i = 0; i < flushProcCount; ++i) {
        if (flushProcs[i] == proc)
            return TRUE;
    }
    if (flushProcCount == kMaxFlushProcs)
        return FALSE;
    flushProcs[flushProcCount++] = proc;
    return TRUE;
}

void UnregisterMemoryFlushProc(MemoryFlushProc proc)
{
    int kept = 0;
    for (int i = 0; i < flushProcCount; ++i) {
        if (flushProcs[i] != proc)
            flushProcs[kept++] = flushProcs[i];
    }
    for (int i = kept; i < flushProcCount; ++i)
        flushProcs[i] = nullptr;
    flushProcCount = kept;
}
