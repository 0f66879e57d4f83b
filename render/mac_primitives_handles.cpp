// Copying bytes into and between memory handles.
#include "render/mac_primitives_handles.h"

#include "win/global_memory.h"

namespace {

// The platform block of a handle; 0 when its high word is set.
HGLOBAL BlockOf(Handle handle)
{
    // Platform handles are 16 bits wide; cutting 0x00012345 down to 0x2345 could name an unrelated
    // block, so it becomes 0.
    return (handle >> 16) != 0 ? 0 : static_cast<HGLOBAL>(handle);
}

// Copies n bytes to offset `at` of the handle's data; false when it cannot be
// locked.
bool CopyInto(Handle handle, int32_t at, const void* source, int32_t n)
{
    uint8_t* data = static_cast<uint8_t*>(GlobalLock(BlockOf(handle)));
    if (!data)
        return false;
    BlockMove(source, data + at, n);
    GlobalUnlock(BlockOf(handle));
    return true;
}

// Appends n bytes; the 0 / 1 result of SetHandleSize.
int16_t Append(const void* source, Handle* destination, int32_t n)
{
    int32_t size = GetHandleSize(*destination);
    // GetHandleSize reports failure only through MemError, so this is read before another memory
    // call can change it.
    if (MemError() != 0)
        return 1;
    if (n <= 0)
        return 0;
    // Added in 64 bits so the check itself cannot overflow: 2,147,483,000 + 1,000 is past
    // INT32_MAX and is refused before the handle is touched.
    if (static_cast<int64_t>(size) + n > INT32_MAX)
        return 1;
    if (SetHandleSize(destination, size + n) != 0)
        return 1;
    // *destination is read again because SetHandleSize takes its address and may replace the
    // handle. The old size is the offset: 4 bytes added to 10 land at 10 to 13.
    if (!CopyInto(*destination, size, source, n)) {
        SetHandleSize(destination, size);
        return 1;
    }
    return 0;
}

} // namespace

int16_t PtrToHand(const void* source, Handle* out, int32_t n)
{
    if (!out)
        return nilHandleErr;
    *out = 0;
    if (!source && n > 0)
        return nilHandleErr;
    Handle copy = NewHandleCore(n, GMEM_MOVEABLE);
    if (!copy)
        return MemError();
    if (n > 0 && !CopyInto(copy, 0, source, n)) {
        // The new handle has not reached the caller yet, so it is released here or it would leak.
        DisposeHandle(copy);
        return nilHandleErr;
    }
    *out = copy;
    return 0;
}

int16_t HandToHand(Handle* variable)
{
    if (!variable)
        return nilHandleErr;
    int32_t size = GetHandleSize(*variable);
    if (MemError() != 0)
        return MemError();
    Handle copy = NewHandle(size, GMEM_MOVEABLE);
    if (!copy)
        return memFullErr;
    const void* source = GlobalLock(BlockOf(*variable));
    // The source stays locked while its bytes are copied, which keeps the pointer valid; it is
    // unlocked on success and failure alike.
    bool copied = source && CopyInto(copy, 0, source, size);
    if (source)
        GlobalUnlock(BlockOf(*variable));
    if (!copied) {
        DisposeHandle(copy);
        return nilHandleErr;
    }
    *variable = copy;
    return 0;
}

int16_t HandAndHand(Handle source, Handle* destination)
{
    if (!destination)
        return nilHandleErr;
    int32_t n = GetHandleSize(source);
    if (MemError() != 0)
        return MemError();
    if (source == *destination) {
        // Appending a handle to itself: the bytes to append move when it grows.
        Handle copy = source;
        // HandToHand changes only the local variable, so source still names the original. The
        // second call then sees two different handles and does not come back into this branch.
        int16_t result = HandToHand(&copy);
        if (result != 0)
            return result;
        result = HandAndHand(copy, destination);
        DisposeHandle(copy);
        return result;
    }
    const void* bytes = GlobalLock(BlockOf(source));
    if (!bytes && n > 0)
        return nilHandleErr;
    int16_t failed = Append(bytes, destination, n);
    if (bytes)
        GlobalUnlock(BlockOf(source));
    // Append answers only 0 or 1, so the cause is taken from MemError. A size refused as too large
    // sets no error there, hence the fallback to memFullErr.
    if (failed)
        return MemError() != 0 ? MemError() : memFullErr;
    return 0;
}

int16_t PtrAndHand(const void* source, Handle* destination, int32_t n)
{
    if (!destination || (!source && n > 0))
        return 1;
    return Append(source, destination, n);
}

int16_t CopyPtrIntoHandle(const void* source, Handle* destination, int32_t n)
{
    if (!destination || n < 0 || (!source && n > 0))
        return 1;
    int32_t old = GetHandleSize(*destination);
    if (MemError() != 0)
        return 1;
    // Sized before copying, so the block has room for all n bytes; with n = 0 the handle is only
    // emptied and source may be null.
    if (SetHandleSize(destination, n) != 0)
        return 1;
    if (n > 0 && !CopyInto(*destination, 0, source, n)) {
        SetHandleSize(destination, old);
        return 1;
    }
    return 0;
}
