/*
 * Supplies the data for clipboard formats that a copy only announced. Everything comes from the
 * native block in Exchange(): the native format is a copy of it, and a picture is drawn from
 * objects rebuilt out of it, so later edits to the drawing do not change what is pasted. One
 * rendered flag for each format keeps it from being made twice. _RenderAllFormats fills in what is
 * still outstanding and then frees the block.
 */
#include "mrsole/clipboard_render.h"

#include <cstring>

#include "mrsole/clipboard_state.h"
#include "mrsole/ole_core.h"
#include "mrsole/owner_display.h"
#include "mrsole/presentation.h"
#include "win/gdi.h"
#include "win/gdi_metafile.h"
#include "win/global_memory.h"
#include "win/user.h"
#include "win/user_clipboard.h"
#include "win/user_dialog.h"

namespace mrsole {

namespace {

constexpr int32_t kVarTextDrawingMode = 227;
constexpr int16_t kBitmapTextMode = 2;
constexpr UINT kRenderFailed = 9007;
constexpr UINT kSaveClipboardQuestion = 13000;

// A copy of the native block for the clipboard, which frees its own copy.
bool RenderNative(const ServiceCaller& services)
{
    Handle native = Exchange().native;
    int32_t size = services.GetHandleSize(native);
    // The native data of a large selection is over 64 KB.
    Handle copy = services.NewHandleCore(size, GMEM_DDESHARE | GMEM_ZEROINIT);
    void* into = copy != 0 ? services.HLock(copy) : nullptr;
    const void* from = services.HLock(native);
    // An empty block has nothing to copy, so a null source is an error only when the size is above
    // zero.
    if (into == nullptr || (size > 0 && from == nullptr)) {
        if (copy != 0)
            services.DisposeHandle(copy);
        return false;
    }
    if (size > 0)
        std::memcpy(into, from, static_cast<size_t>(size));
    GlobalUnlock(static_cast<HGLOBAL>(copy & 0xFFFF));
    if (SetClipboardData(ClipboardFormat(kFormatNative), static_cast<HANDLE>(copy & 0xFFFF)) == 0) {
        services.DisposeHandle(copy);
        return false;
    }
    return true;
}

// The picture of `format` from the container; 0 when it cannot be made.
HANDLE MakePicture(UINT format, int16_t container)
{
    if (format == CF_METAFILEPICT) {
        Presentation().presentationRequest = 1;
        return _GetMF(RECT{}, container, nullptr);
    }
    if (format == CF_DIB)
        return _GetDIB(container, 0);
    return _GetBitmap(container, 0);
}

// Each format is freed in its own way: a bitmap is a GDI object, a DIB is one global block, and a
// metafile picture is a global block that holds the handle of a separate metafile.
void FreePicture(UINT format, HANDLE picture)
{
    if (format == CF_BITMAP) {
        DeleteObject(picture);
        return;
    }
    if (format == CF_METAFILEPICT) {
        // The inner metafile goes first, because its handle can be read only while the block still
        // exists.
        const auto* locked = static_cast<const METAFILEPICT*>(GlobalLock(picture));
        if (locked != nullptr && locked->hMF != 0)
            DeleteMetaFile(locked->hMF);
        GlobalUnlock(picture);
    }
    GlobalFree(picture);
}

// The copied objects read back from the native block and drawn as a picture
// for the clipboard.
bool RenderPicture(const ServiceCaller& services, UINT format)
{
    int16_t container = ReadClipboardGroup(services, Exchange().native);
    if (container == 0)
        return false;
    HANDLE picture = MakePicture(format, container);
    bool put = picture != 0 && SetClipboardData(format, picture) != 0;
    // An accepted picture belongs to the clipboard; a refused one is still ours to free.
    if (!put && picture != 0)
        FreePicture(format, picture);
    DisposeClipboardGroup(services, container);
    return put;
}

// The rendered flag of a delayed format; null for a format not delayed here.
int16_t* RenderedFlag(UINT format)
{
    ClipboardExchange& exchange = Exchange();
    if (format == ClipboardFormat(kFormatNative))
        return &exchange.rendered[kRenderedNative];
    if (format == CF_METAFILEPICT)
        return &exchange.rendered[kRenderedMetafile];
    if (format == CF_BITMAP)
        return &exchange.rendered[kRenderedBitmap];
    if (format == CF_DIB)
        return &exchange.rendered[kRenderedDIB];
    return nullptr;
}

} // namespace

int16_t _RenderClipboardFormat(int16_t format)
{
    ServiceCaller services = OleServices();
    ClipboardExchange& exchange = Exchange();
    if (services.Entry() == nullptr)
        return 0;
    UINT asked = static_cast<uint16_t>(format);
    int16_t* rendered = RenderedFlag(asked);
    // A format not delayed here, one already made, or the absence of a native block all count as
    // success with nothing to do.
    if (rendered == nullptr || *rendered != 0 || exchange.native == 0)
        return 1;
    int16_t savedMode = services.GetAppGlobalShort(kVarTextDrawingMode);
    services.SetAppGlobalShort(kVarTextDrawingMode, kBitmapTextMode);
    bool made = asked == ClipboardFormat(kFormatNative) ? RenderNative(services) : RenderPicture(services, asked);
    // The mode is restored before the result is tested, so a failed rendering does not leave the
    // program in the bitmap mode.
    services.SetAppGlobalShort(kVarTextDrawingMode, savedMode);
    if (!made) {
        ShowLibraryMessage(kRenderFailed, MB_OK);
        return 0;
    }
    *rendered = 1;
    return 1;
}

void _RenderAllFormats()
{
    ClipboardExchange& exchange = Exchange();
    if (exchange.native == 0)
        return;
    HWND main = OleState().mainWindow;
    if (ShowLibraryMessage(kSaveClipboardQuestion, MB_YESNO) == IDNO) {
        if (!OpenClipboard(main))
            return;
        // Emptying the clipboard withdraws the announced formats, which could no longer be made
        // once the native block is freed.
        EmptyClipboard();
        CloseClipboard();
        FreeNativeBlock();
        return;
    }
    if (!OpenClipboard(main))
        return;
    // Each format listed here must have a flag in RenderedFlag, since the loop uses the pointer
    // without a null test.
    const UINT delayed[] = {ClipboardFormat(kFormatNative), CF_METAFILEPICT, CF_BITMAP, CF_DIB};
    for (UINT format : delayed) {
        // SendMessage returns only after the message has been handled, so the rendering is over
        // before the clipboard is closed and the block is freed.
        if (*RenderedFlag(format) == 0)
            SendMessage(main, WM_RENDERFORMAT, format, 0);
    }
    CloseClipboard();
    FreeNativeBlock();
}

} // namespace mrsole
