#include "mrsole/clipboard_render.h"

#include <cstring>

#include "mrsole/clipboard_state.h"
#include "mrsole/ole_core.h"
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
    Handle copy = services.NewHandle(size, GMEM_DDESHARE | GMEM_ZEROINIT);
    void* into = copy != 0 ? services.HLock(copy) : nullptr;
    const void* from = services.HLock(native);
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

} // namespace

int16_t _RenderClipboardFormat(int16_t format)
{
    ServiceCaller services = OleServices();
    ClipboardExchange& exchange = Exchange();
    if (services.Entry() == nullptr)
        return 0;
    UINT asked = static_cast<uint16_t>(format);
    if (asked != ClipboardFormat(kFormatNative) || exchange.rendered[kRenderedNative] != 0)
        return 1;
    if (exchange.native == 0)
        return 1;
    int16_t savedMode = services.GetAppGlobalShort(kVarTextDrawingMode);
    services.SetAppGlobalShort(kVarTextDrawingMode, kBitmapTextMode);
    bool rendered = RenderNative(services);
    services.SetAppGlobalShort(kVarTextDrawingMode, savedMode);
    if (!rendered) {
        ShowLibraryMessage(kRenderFailed, MB_OK);
        return 0;
    }
    exchange.rendered[kRenderedNative] = 1;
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
        EmptyClipboard();
        CloseClipboard();
        FreeNativeBlock();
        return;
    }
    if (!OpenClipboard(main))
        return;
    // The picture formats render here too once the presentation renderer
    // exists; only the native data is offered until then.
    if (exchange.rendered[kRenderedNative] == 0)
        SendMessage(main, WM_RENDERFORMAT, ClipboardFormat(kFormatNative), 0);
    CloseClipboard();
    FreeNativeBlock();
}

} // namespace mrsole
