// The global heap: one table of 16-bit handles per process (this library is
// shared by the program, both libraries and every tool module), each naming a
// block allocated from the C heap, plus an ordered map from block start to
// handle so that any address inside a block leads back to its handle.
//
// Handles are handed out next-fit, cycling through 1..65535, so that a handle
// just freed is not at once given to someone else: a stale handle then answers
// "wrong handle" instead of silently reaching a stranger's block.
#include "win/global_memory.h"
#include "win/testing/memory.h"

#include "platform/kernel/global_heap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <unistd.h>
#include <vector>

namespace {

// Blocks are multiples of 32 bytes, as in the enhanced-mode heap.
constexpr DWORD kGranularity = 32;
constexpr DWORD kLastHandle = 0xFFFF;
constexpr DWORD kFreeSpaceCeiling = 0x7FFFFFFF;

// The attributes a block remembers.
constexpr UINT kKeptFlags = GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_DDESHARE;

struct GlobalBlock {
    BYTE* data = nullptr; // nullptr while discarded
    DWORD size = 0;       // real size in bytes, 0 while discarded
    UINT flags = 0;       // kKeptFlags only
    DWORD lockCount = 0;
    bool inUse = false;
};

struct FailureInjection {
    DWORD nth = 0; // 0: nothing pending
    DWORD count = 0;
    DWORD attempts = 0; // allocations and resizes since the injection was set
};

struct GlobalHeap {
    std::vector<GlobalBlock> blocks{1}; // indexed by handle; entry 0 is never used
    std::map<uintptr_t, HGLOBAL> byAddress;
    DWORD nextHandle = 1;
    FailureInjection injection;
    WinplatMemoryCounters counters{};
    bool freeSpaceOverridden = false;
    DWORD freeSpace = 0;
    // Kept as blocks come and go, so a census costs nothing whatever the
    // number of handles (the program asks before creating every object).
    GlobalHeapCensus census{};
};

// Created on first use and never destroyed, so that static constructors and
// destructors of any module may still allocate and free.
GlobalHeap& Heap()
{
    static GlobalHeap* heap = new GlobalHeap;
    return *heap;
}

GlobalBlock* FindBlock(HGLOBAL handle)
{
    GlobalHeap& heap = Heap();
    if (handle == 0 || handle >= heap.blocks.size())
        return nullptr;
    GlobalBlock& block = heap.blocks[handle];
    return block.inUse ? &block : nullptr;
}

bool IsMoveable(const GlobalBlock& block)
{
    return (block.flags & GMEM_MOVEABLE) != 0;
}

bool IsDiscardable(const GlobalBlock& block)
{
    return (block.flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE)) == (GMEM_MOVEABLE | GMEM_DISCARDABLE);
}

UINT KeptFlags(UINT flags)
{
    UINT kept = flags & kKeptFlags;
    if (!(kept & GMEM_MOVEABLE))
        kept &= ~GMEM_DISCARDABLE; // only moveable blocks can be discarded
    return kept;
}

DWORD RealSize(DWORD bytes)
{
    uint64_t rounded = (static_cast<uint64_t>(bytes) + kGranularity - 1) / kGranularity * kGranularity;
    return static_cast<DWORD>(rounded);
}

// Counts one allocation or resize against a pending injection; true when this
// one is to fail.
bool InjectedFailure()
{
    FailureInjection& injection = Heap().injection;
    if (injection.nth == 0)
        return false;
    ++injection.attempts;
    if (injection.attempts < injection.nth)
        return false;
    uint64_t end = static_cast<uint64_t>(injection.nth) + injection.count;
    if (injection.count != WINPLAT_FAIL_ALWAYS && injection.attempts >= end)
        return false;
    ++Heap().counters.injectedFailures;
    return true;
}

// A block of `size` bytes for a request of `bytes`. The rounding past the
// request is zeroed, so a reader of the block's whole size (GlobalSize) sees
// the same bytes whatever the C library's allocator left there.
BYTE* AllocateData(DWORD size, DWORD bytes, bool zero)
{
    void* data = zero ? std::calloc(size, 1) : std::malloc(size);
    if (data && !zero && bytes < size)
        std::memset(static_cast<BYTE*>(data) + bytes, 0, size - bytes);
    return static_cast<BYTE*>(data);
}

void MapBlock(HGLOBAL handle, const GlobalBlock& block)
{
    if (block.data)
        Heap().byAddress[reinterpret_cast<uintptr_t>(block.data)] = handle;
}

void UnmapBlock(const GlobalBlock& block)
{
    if (block.data)
        Heap().byAddress.erase(reinterpret_cast<uintptr_t>(block.data));
}

void DiscardBlock(GlobalBlock& block)
{
    UnmapBlock(block);
    std::free(block.data);
    block.data = nullptr;
    block.size = 0;
    block.lockCount = 0;
}

// A free handle, next-fit from the last one given; 0 when all 65,535 are taken.
HGLOBAL TakeHandle()
{
    GlobalHeap& heap = Heap();
    DWORD handle = heap.nextHandle;
    for (DWORD tried = 0; tried < kLastHandle; ++tried) {
        if (handle >= heap.blocks.size())
            heap.blocks.resize(handle + 1);
        if (!heap.blocks[handle].inUse) {
            heap.nextHandle = handle == kLastHandle ? 1 : handle + 1;
            heap.blocks[handle].inUse = true;
            return static_cast<HGLOBAL>(handle);
        }
        handle = handle == kLastHandle ? 1 : handle + 1;
    }
    return 0;
}

DWORD SystemFreeSpace()
{
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    uint64_t bytes = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
    return bytes > kFreeSpaceCeiling ? kFreeSpaceCeiling : static_cast<DWORD>(bytes);
}

DWORD LargestFreeBlock()
{
    DWORD free = GetFreeSpace(0);
    return free < GLOBAL_MAX_BLOCK_SIZE ? free : GLOBAL_MAX_BLOCK_SIZE;
}

// The block joins or leaves the census.
void Count(const GlobalBlock& block, int step)
{
    GlobalHeapCensus& census = Heap().census;
    census.items = static_cast<WORD>(census.items + step);
    if (IsDiscardable(block))
        census.discardable = static_cast<WORD>(census.discardable + step);
}

HGLOBAL ModifyFlags(HGLOBAL handle, GlobalBlock& block, UINT flags)
{
    Count(block, -1);
    if (flags & GMEM_MOVEABLE)
        block.flags |= GMEM_MOVEABLE;
    if ((flags & GMEM_DISCARDABLE) && IsMoveable(block))
        block.flags |= GMEM_DISCARDABLE;
    else
        block.flags &= ~GMEM_DISCARDABLE;
    Count(block, 1);
    return handle;
}

// A fixed block never moves: it may only change size within what it holds.
HGLOBAL ResizeFixed(HGLOBAL handle, GlobalBlock& block, DWORD newSize)
{
    if (newSize > block.size)
        return 0;
    block.size = newSize;
    return handle;
}

HGLOBAL ResizeMoveable(HGLOBAL handle, GlobalBlock& block, DWORD newSize, DWORD bytes, UINT flags)
{
    bool zero = (flags & GMEM_ZEROINIT) != 0;
    BYTE* data = AllocateData(newSize, bytes, zero);
    if (!data)
        return 0;
    DWORD kept = block.size < newSize ? block.size : newSize;
    if (kept)
        std::memcpy(data, block.data, kept);
    UnmapBlock(block);
    std::free(block.data);
    block.data = data;
    block.size = newSize;
    MapBlock(handle, block);
    return handle;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes)
{
    GlobalHeap& heap = Heap();
    ++heap.counters.allocations;
    heap.counters.lastRequest = bytes;
    if (InjectedFailure() || bytes > GLOBAL_MAX_BLOCK_SIZE)
        return 0;
    if (bytes == 0 && !(flags & GMEM_MOVEABLE))
        return 0;

    BYTE* data = nullptr;
    DWORD size = RealSize(bytes);
    if (size) {
        data = AllocateData(size, bytes, (flags & GMEM_ZEROINIT) != 0);
        if (!data)
            return 0;
    }
    HGLOBAL handle = TakeHandle();
    if (!handle) {
        std::free(data);
        return 0;
    }
    GlobalBlock& block = heap.blocks[handle];
    block.data = data;
    block.size = size;
    block.flags = KeptFlags(flags);
    block.lockCount = 0;
    MapBlock(handle, block);
    Count(block, 1);
    return handle;
}

HGLOBAL GlobalReAlloc(HGLOBAL handle, DWORD bytes, UINT flags)
{
    GlobalBlock* block = FindBlock(handle);
    if (!block)
        return 0;
    if (flags & GMEM_MODIFY)
        return ModifyFlags(handle, *block, flags);
    if (bytes == 0) {
        if (!(flags & GMEM_MOVEABLE) || !IsDiscardable(*block) || block->lockCount != 0)
            return 0;
        DiscardBlock(*block);
        return handle;
    }

    GlobalHeap& heap = Heap();
    ++heap.counters.resizes;
    heap.counters.lastRequest = bytes;
    if (InjectedFailure() || bytes > GLOBAL_MAX_BLOCK_SIZE)
        return 0;
    DWORD newSize = RealSize(bytes);
    if (block->data && newSize == block->size)
        return handle;
    if (!IsMoveable(*block) && !(flags & GMEM_MOVEABLE))
        return ResizeFixed(handle, *block, newSize);
    return ResizeMoveable(handle, *block, newSize, bytes, flags);
}

void* GlobalLock(HGLOBAL handle)
{
    GlobalBlock* block = FindBlock(handle);
    if (!block || !block->data)
        return nullptr;
    if (IsMoveable(*block))
        ++block->lockCount;
    return block->data;
}

BOOL GlobalUnlock(HGLOBAL handle)
{
    GlobalBlock* block = FindBlock(handle);
    if (!block || block->lockCount == 0)
        return FALSE;
    --block->lockCount;
    return block->lockCount != 0;
}

HGLOBAL GlobalFree(HGLOBAL handle)
{
    GlobalBlock* block = FindBlock(handle);
    if (!block || block->lockCount != 0)
        return handle;
    Count(*block, -1);
    DiscardBlock(*block);
    *block = GlobalBlock{};
    return 0;
}

DWORD GlobalSize(HGLOBAL handle)
{
    GlobalBlock* block = FindBlock(handle);
    return block ? block->size : 0;
}

UINT GlobalFlags(HGLOBAL handle)
{
    GlobalBlock* block = FindBlock(handle);
    if (!block)
        return 0;
    UINT flags = block->lockCount < GMEM_LOCKCOUNT ? static_cast<UINT>(block->lockCount) : GMEM_LOCKCOUNT;
    if (IsDiscardable(*block))
        flags |= GMEM_DISCARDABLE;
    if (!block->data)
        flags |= GMEM_DISCARDED;
    if (block->flags & GMEM_DDESHARE)
        flags |= GMEM_DDESHARE;
    return flags;
}

DWORD GlobalCompact(DWORD minFree)
{
    GlobalHeap& heap = Heap();
    ++heap.counters.compactions;
    DWORD largest = LargestFreeBlock();
    if (minFree <= largest)
        return largest;
    for (size_t handle = 1; handle < heap.blocks.size(); ++handle) {
        GlobalBlock& block = heap.blocks[handle];
        if (block.inUse && block.data && IsDiscardable(block) && block.lockCount == 0)
            DiscardBlock(block);
    }
    return LargestFreeBlock();
}

DWORD GlobalHandle(LPCVOID address)
{
    if (!address)
        return 0;
    GlobalHeap& heap = Heap();
    uintptr_t where = reinterpret_cast<uintptr_t>(address);
    auto after = heap.byAddress.upper_bound(where);
    if (after == heap.byAddress.begin())
        return 0;
    auto holder = std::prev(after);
    HGLOBAL handle = holder->second;
    const GlobalBlock& block = heap.blocks[handle];
    if (where - holder->first >= block.size)
        return 0;
    return MAKELONG(handle, handle);
}

DWORD GetFreeSpace(UINT flags)
{
    (void)flags; // GMEM_NOT_BANKED asks about memory below the bank line; there is none
    GlobalHeap& heap = Heap();
    return heap.freeSpaceOverridden ? heap.freeSpace : SystemFreeSpace();
}

GlobalHeapCensus GlobalHeapTakeCensus()
{
    return Heap().census;
}

void WinplatFailAllocation(DWORD nth, DWORD count)
{
    FailureInjection& injection = Heap().injection;
    injection.nth = count == 0 ? 0 : nth;
    injection.count = count;
    injection.attempts = 0;
}

void WinplatResetMemoryTesting()
{
    GlobalHeap& heap = Heap();
    heap.injection = FailureInjection{};
    heap.counters = WinplatMemoryCounters{};
    heap.freeSpaceOverridden = false;
    heap.freeSpace = 0;
}

WinplatMemoryCounters WinplatGetMemoryCounters()
{
    return Heap().counters;
}

void WinplatSetFreeSpace(DWORD bytes)
{
    GlobalHeap& heap = Heap();
    heap.freeSpaceOverridden = true;
    heap.freeSpace = bytes;
}
