// The output stream's state, its three sinks and the hooks it plugs into the
// drawing-hook table while it is open.
#include "print/output_stream.h"

#include <cstring>

#include "core/alerts.h"
#include "core/app_globals.h"
#include "core/file_calls.h"
#include "document/guides_draw.h"
#include "paint/screen_palette.h"
#include "print/print_job.h"
#include "render/document_draw_frames.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/outline_view.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "win/gdi.h"
#include "win/global_memory.h"

namespace {

// The stream buffer and the memory block are both allocated this much larger than asked for.
// WriteOutputBytes itself keeps fill at or below bufferSize.
constexpr int32_t kBufferSlack = 50;
// A PASSTHROUGH block starts with a 16-bit count of the bytes after it, so a printer stream keeps
// its first two buffer bytes free for that count.
constexpr int32_t kCountWordSize = 2;
constexpr UINT kErrorSavingString = 5017;

struct OutputStream {
    DrawPort* savedPort = nullptr; // nonzero exactly while a stream is open
    DrawPort* port = nullptr;
    Handle buffer = 0;
    uint8_t* bytes = nullptr;
    int32_t fill = 0;
    // Kept from one stream to the next: only an open with a size above 0 changes it, and the
    // memory and file opens pass -1.
    int32_t bufferSize = kDefaultStreamBufferSize;

    int16_t file = -1;
    // Once set, it stops all further file writes until the next stream of kind kStreamFile is
    // opened through OpenOutputStream.
    int16_t writeError = 0;
    int16_t errorReported = 0;

    // The memory sink's block, with `used` bytes filled so far. A value of 0 during a memory
    // stream means that allocation failed and flushed bytes are only counted in `lost`.
    Handle memory = 0;
    int32_t used = 0;
    int32_t lost = 0;
    int16_t memoryError = 0;
};

OutputStream gStream;

// Undoes the saves of an open that did not get through.
void UndoOpen(bool portOpened)
{
    // False when the port itself could not be allocated, so there is nothing to close. The hooks
    // and procedures have been saved in either case.
    if (portOpened) {
        CloseDrawPort(gStream.port);
        DisposePtr(gStream.port);
        gStream.port = nullptr;
    }
    SetCurrentPort(gStream.savedPort);
    gStream.savedPort = nullptr;
    RestoreDrawHooks();
    RestorePortProcs();
}

// The flush hook is not set here because it depends on the sink: OpenOutputStream sets it for
// printer and file, OpenMemoryOutputStream for memory.
void InstallStreamHooks(DrawHookTable* hooks)
{
    hooks->beginArea = StreamBeginDrawRect;
    hooks->endArea = StreamEndDrawRect;
    hooks->writeBytes = WriteOutputBytes;
}

int16_t StreamDeviceKind()
{
    // Without a port the answer is 0, which is also the value of kStreamMemoryUnset.
    return gStream.port ? gStream.port->deviceKind : 0;
}

HDC StreamDC()
{
    return gStream.port ? gStream.port->dc : 0;
}

// Pairs with the HLock in FlushMemoryBuffer, which locks the block only while it copies, because a
// later flush may have to resize it.
void UnlockMemory()
{
    GlobalUnlock(static_cast<HGLOBAL>(gStream.memory));
}

} // namespace

// Saves the port procedures, the draw hooks and the current port in that order, then builds the
// stream's own port and buffer. Each failure undoes just the steps already taken, so the caller's
// drawing state is as it was.
int16_t OpenOutputStream(HDC dc, int16_t kind, int32_t bufferSize)
{
    if (gStream.savedPort)
        return 0;
    // Keeps the allocation size further down from overflowing. Nothing has been saved yet, so
    // there is nothing to undo.
    if (bufferSize > INT32_MAX - kBufferSlack)
        return -1;
    if (!SavePortProcs())
        return -1;
    DrawHookTable* hooks = SaveDrawHooks();
    if (!hooks) {
        RestorePortProcs();
        return -1;
    }
    gStream.savedPort = CurrentPort();
    if (!gStream.savedPort) {
        // The stream's open state is told by its saved port; without a port
        // to come back to there is nothing to draw through.
        RestoreDrawHooks();
        RestorePortProcs();
        return -1;
    }
    gStream.port = static_cast<DrawPort*>(NewPtr(kDrawPortSize));
    if (!gStream.port) {
        UndoOpen(false);
        return -1;
    }
    OpenDrawPort(gStream.port, dc);
    // The new port must be current before the kind is set: setDeviceKind is given no port, and
    // StreamDeviceKind later reads the kind from this one.
    SetCurrentPort(gStream.port);
    LivePortProcs()->setDeviceKind(kind);
    if (dc)
        LivePortProcs()->setDC(dc);
    else
        gStream.port->dcBorrowed = 0;
    InstallStreamHooks(hooks);

    if (bufferSize > 0)
        gStream.bufferSize = bufferSize;
    gStream.buffer = NewHandleCore(gStream.bufferSize + kBufferSlack, GMEM_MOVEABLE);
    // The buffer stays locked for the life of the stream, so `bytes` is valid until the handle is
    // disposed of. The writers and flush procedures take a null `bytes` as no stream.
    gStream.bytes = gStream.buffer ? static_cast<uint8_t*>(HLock(gStream.buffer)) : nullptr;
    if (!gStream.bytes) {
        if (gStream.buffer)
            DisposeHandle(gStream.buffer);
        gStream.buffer = 0;
        UndoOpen(true);
        return -1;
    }
    gStream.fill = 0;
    // Any other kind gets no flush procedure here; OpenMemoryOutputStream relies on that and
    // installs its own after this call.
    if (kind == kStreamPrinter) {
        gStream.fill = kCountWordSize;
        hooks->flush = FlushPrinterBuffer;
    } else if (kind == kStreamFile) {
        gStream.writeError = 0;
        gStream.errorReported = 0;
        hooks->flush = FlushFileBuffer;
    }
    return 0;
}

void CloseOutputStream()
{
    if (!gStream.savedPort)
        return;
    // The last flush needs the stream's hook table, buffer and port, so it comes before any of
    // them is given up. After RestoreDrawHooks the live table would no longer lead to this
    // stream's sink.
    FlushOutput();
    RestoreDrawHooks();
    DisposeHandle(gStream.buffer);
    gStream.buffer = 0;
    gStream.bytes = nullptr;
    RestorePortProcs();
    CloseDrawPort(gStream.port);
    DisposePtr(gStream.port);
    gStream.port = nullptr;
    SetCurrentPort(gStream.savedPort);
    // Clearing this marks the stream closed, and a new open is accepted from here on.
    gStream.savedPort = nullptr;
    gStream.fill = 0;
}

// Opens as kStreamMemoryUnset so that neither the printer nor the file sink is installed, then
// switches the kind and plugs in the memory sink.
int16_t OpenMemoryOutputStream()
{
    if (gStream.savedPort)
        return 0;
    if (OpenOutputStream(0, kStreamMemoryUnset, -1) != 0)
        return -1;
    LivePortProcs()->setDeviceKind(kStreamFile);
    LiveDrawHooks()->flush = FlushMemoryBuffer;
    gStream.memory = NewHandleCore(gStream.bufferSize + kBufferSlack, GMEM_MOVEABLE);
    gStream.used = 0;
    gStream.file = -1;
    gStream.lost = 0;
    // A failed allocation does not fail the open. The stream runs, its bytes are counted as lost,
    // and CloseMemoryOutputStream returns 0.
    gStream.memoryError = gStream.memory ? 0 : MemError();
    return 0;
}

Handle CloseMemoryOutputStream()
{
    // Closing comes first because its flush appends the remaining bytes to the block and may
    // resize or dispose of it.
    CloseOutputStream();
    Handle block = gStream.memory;
    gStream.memory = 0;
    // Trims the spare room so that the handle's size tells the caller how many bytes there are. If
    // that fails, the block is disposed of and 0 returned.
    if (block && SetHandleSizeByRef(&block, gStream.used) != 0) {
        DisposeHandle(block);
        block = 0;
    }
    gStream.used = 0;
    return block;
}

int16_t OpenFileOutputStream(int16_t file)
{
    if (gStream.savedPort)
        return 0;
    if (OpenOutputStream(0, kStreamFile, -1) != 0)
        return -1;
    gStream.file = file;
    return 0;
}

void CloseFileOutputStream()
{
    // The closing flush still writes to the file, so the number is cleared only afterwards.
    CloseOutputStream();
    gStream.file = -1;
}

int16_t GetOutputFileHandle()
{
    return gStream.file;
}

int16_t OutputStreamIsOpen()
{
    return gStream.savedPort ? 1 : 0;
}

int32_t OutputStreamBufferSize()
{
    return gStream.bufferSize;
}

void FlushOutput()
{
    // Going through the live table lets one call serve every sink; with an empty slot nothing
    // happens.
    if (DrawHookTable* hooks = LiveDrawHooks(); hooks && hooks->flush)
        hooks->flush();
}

void WriteOutputBytes(const void* bytes, int32_t count)
{
    if (!gStream.bytes || !bytes)
        return;
    const uint8_t* from = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        int32_t chunk = count;
        // Flushes even when the bytes would fit exactly. With an empty 8192-byte file buffer, a
        // write of 10000 bytes stores 8192, flushes them on the next pass and leaves 1808 waiting.
        // A printer flush may keep an unfinished line, so the room is worked out again from fill
        // after it.
        if (gStream.fill + count >= gStream.bufferSize) {
            FlushOutput();
            chunk = gStream.bufferSize - gStream.fill;
            if (chunk > count)
                chunk = count;
            // A stream whose flush empties nothing (a memory stream without
            // its sink) drops what does not fit rather than overrun.
            if (chunk <= 0)
                return;
        }
        BlockMove(from, gStream.bytes + gStream.fill, chunk);
        gStream.fill += chunk;
        from += chunk;
        count -= chunk;
    }
}

// Sends the buffer up to its last line end, so that a PASSTHROUGH block does not break a line, and
// moves the remainder to the front for the next flush.
void FlushPrinterBuffer()
{
    if (!gStream.bytes)
        return;
    // After a failure the buffer is still emptied, so that drawing can run to its end with the
    // output discarded.
    if (PrintJobFailed()) {
        gStream.fill = kCountWordSize;
        return;
    }
    int32_t n = gStream.fill - kCountWordSize;
    if (n <= 0)
        return;
    int32_t k = gStream.fill;
    while (k > kCountWordSize && gStream.bytes[k - 1] != '\r' && gStream.bytes[k - 1] != '\n')
        --k;
    // No line end anywhere: the whole buffer goes out, since holding it back would leave no room
    // for more.
    if (k <= kCountWordSize)
        k = gStream.fill;
    // The count word is 16 bits; the buffer size keeps it in range only when
    // the caller chose it so, and a longer block is cut at 65,535 bytes.
    int32_t sent = k - kCountWordSize;
    if (sent > 0xFFFF) {
        sent = 0xFFFF;
        k = sent + kCountWordSize;
    }
    uint16_t word = static_cast<uint16_t>(sent);
    std::memcpy(gStream.bytes, &word, sizeof word);
    int answer = Escape(StreamDC(), PASSTHROUGH, 0, reinterpret_cast<LPCSTR>(gStream.bytes), nullptr);
    // A result of 0 or below marks the whole job failed, and later flushes then discard their
    // bytes.
    if (answer > 0)
        Escape(StreamDC(), FLUSHOUTPUT, 0, nullptr, nullptr);
    else
        SetPrintJobFailed();
    // With "abc", CR, LF, "de" after the count word, fill is 9 and k stops at 7: 5 bytes are sent,
    // 2 move to the front and fill becomes 4. The ranges can overlap, hence memmove.
    int32_t rest = gStream.fill - k;
    if (rest > 0)
        std::memmove(gStream.bytes + kCountWordSize, gStream.bytes + k, static_cast<size_t>(rest));
    gStream.fill = rest + kCountWordSize;
}

void FlushFileBuffer()
{
    if (!gStream.bytes)
        return;
    if (gStream.writeError == 0 && gStream.fill > 0) {
        int32_t count = gStream.fill;
        gStream.writeError = FSWrite(gStream.file, &count, gStream.bytes);
    }
    // The message appears once per stream, however many flushes follow the failure.
    if (gStream.writeError != 0 && !gStream.errorReported) {
        gStream.errorReported = 1;
        ShowMessageString(static_cast<int16_t>(kErrorSavingString), 0);
    }
    // Emptied after a failure too, so that WriteOutputBytes keeps finding room and the drawing can
    // finish.
    gStream.fill = 0;
}

void FlushMemoryBuffer()
{
    if (!gStream.bytes)
        return;
    if (gStream.fill <= 0)
        return;
    if (!gStream.memory) {
        gStream.lost += gStream.fill;
        gStream.fill = 0;
        return;
    }
    // Summed in 64 bits so that a very large total is caught by the limit below instead of
    // overflowing.
    int64_t wanted = static_cast<int64_t>(gStream.used) + gStream.fill;
    // The default block holds 8242 bytes. After a first flush of 8192, a second one of 1808 wants
    // 10000, so the block grows to 10050, slack included.
    if (wanted > INT32_MAX - kBufferSlack || GetHandleSize(gStream.memory) < wanted) {
        if (wanted > INT32_MAX - kBufferSlack
            || SetHandleSizeByRef(&gStream.memory, static_cast<int32_t>(wanted) + kBufferSlack) != 0) {
            // A nonzero code is recorded even when MemError gives 0.
            gStream.memoryError = MemError() != 0 ? MemError() : static_cast<int16_t>(-108);
            // What was collected is given up as a whole, so the caller gets no block instead of a
            // truncated one.
            DisposeHandle(gStream.memory);
            gStream.memory = 0;
            gStream.lost += gStream.used + gStream.fill;
            gStream.used = 0;
            gStream.fill = 0;
            return;
        }
    }
    auto* block = static_cast<uint8_t*>(HLock(gStream.memory));
    if (block) {
        BlockMove(gStream.bytes, block + gStream.used, gStream.fill);
        UnlockMemory();
        gStream.used += gStream.fill;
    } else {
        gStream.lost += gStream.fill;
    }
    gStream.fill = 0;
}

void CopyFileToOutput(const char* path)
{
    if (!path)
        return;
    int16_t file = -1;
    if (FSOpenReadOnly(path, 0, &file) != 0)
        return;
    int32_t length = 0;
    if (GetEOF(file, &length) != 0 || length <= 0) {
        FSClose(file);
        return;
    }
    int32_t size = length;
    void* block = NewPtr(size);
    // Halves the request until it succeeds: a 100000-byte file is tried at 100000, then 50000,
    // then 25000. The loop stops once size is 10 or less, and without a block nothing is copied.
    while (!block && size > 10) {
        size /= 2;
        block = NewPtr(size);
    }
    if (block) {
        int32_t left = length;
        while (left > 0) {
            int32_t count = left < size ? left : size;
            FSRead(file, &count, block);
            // FSRead returns the number of bytes read in count, so a read that gives nothing ends
            // the loop instead of repeating it forever.
            if (count <= 0)
                break;
            LiveDrawHooks()->writeBytes(block, count);
            left -= count;
        }
        DisposePtr(block);
    }
    FSClose(file);
}

void StreamBeginDrawRect(RECT* area, int16_t drawFrames, int16_t erase)
{
    // Begun before the area is tested, because StreamEndDrawRect ends the session whatever its
    // area.
    LiveDrawHooks()->beginSession();
    if (!area)
        return;
    LongRect r;
    RectToLongRect(area, &r);
    if (HDC dc = StreamDC())
        RealizeAppPalette(dc);
    // Printer, file and set-up memory streams stop here. Erasing, page frames and the outline view
    // are only for kind 0.
    if (StreamDeviceKind() != kStreamMemoryUnset)
        return;
    if (erase) {
        LivePortProcs()->resetState();
        LivePortProcs()->rect(4, &r);
    }
    if (drawFrames)
        DrawPageFrames(&r);
    if (GetAppGlobalShort(kAppGlobalWireFrame))
        BeginOutlineView();
}

void StreamEndDrawRect(RECT*)
{
    // Outline view is ended before the guides are drawn, so they are drawn outside it. The session
    // closes last, matching its place as the first step of StreamBeginDrawRect.
    if (StreamDeviceKind() == kStreamMemoryUnset) {
        if (GetAppGlobalShort(kAppGlobalWireFrame))
            EndOutlineView();
        DrawGuides();
    }
    LiveDrawHooks()->endSession();
}
