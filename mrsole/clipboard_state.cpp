#include "mrsole/clipboard_state.h"

#include <cstring>
#include <initializer_list>

#include "mrsole/ole_core.h"
#include "mrsole/scrap.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/user_clipboard.h"
#include "win/global_memory.h"
#include "win/user_dialog.h"

namespace mrsole {

namespace {

constexpr const char* kFormatNames[kFormatCount] = {
    "CF_MARDEL",       "CF_MARDEL_GUIDES", "CF_MARDEL_RULERS", "CF_MARDEL_COLORS",
    "ObjectLink",      "Native",           "OwnerLink",        "CF_MARDEL_STYLE",
    "CF_MARDEL_EXTSTYLE", "CF_MARDEL_BEZIER_POINTS", "CF_LASSO",
};

constexpr UINT kFormatNameStrings = 1000;
constexpr UINT kCaptionString = 9030;
constexpr int16_t kGenericOleError = 19;
constexpr int32_t kVarActiveDocWindow = 258;

constexpr int32_t kMsgBeforeExchange = 139;
constexpr int32_t kMsgAfterExchange = 131;
constexpr int16_t kExchangeCapabilityIndex = 1;
constexpr uint32_t kExchangeCapabilityMask = 1u << 21;

HINSTANCE LibraryInstance()
{
    if (OleState().instance != 0)
        return OleState().instance;
    return static_cast<HINSTANCE>(GetModuleHandle("MRSOLE"));
}

} // namespace

ClipboardExchange& Exchange()
{
    static ClipboardExchange exchange;
    return exchange;
}

UINT ClipboardFormat(ClipboardFormatIndex index)
{
    if (index < 0 || index >= kFormatCount)
        return 0;
    UINT& format = Exchange().formats[index];
    if (format == 0)
        format = RegisterClipboardFormat(kFormatNames[index]);
    return format;
}

bool RegisterClipboardFormats()
{
    for (int16_t k = 0; k < kFormatCount; ++k) {
        UINT format = RegisterClipboardFormat(kFormatNames[k]);
        if (format == 0) {
            ReportOLEError(static_cast<int16_t>(kFormatNameStrings + k));
            return false;
        }
        Exchange().formats[k] = format;
    }
    return true;
}

void ForgetClipboardExchange()
{
    ClipboardExchange& exchange = Exchange();
    exchange.native = 0;
    exchange.painting = 0;
    std::memset(exchange.rendered, 0, sizeof exchange.rendered);
    Scrap().lastText = 0;
    Scrap().lastStyle = 0;
    Scrap().lastExtendedStyle = 0;
}

void FreeNativeBlock()
{
    ClipboardExchange& exchange = Exchange();
    if (exchange.native != 0)
        OleServices().DisposeHandle(exchange.native);
    exchange.native = 0;
}

void FreeScrapCopies()
{
    ServiceCaller services = OleServices();
    for (Handle* copy : {&Scrap().lastText, &Scrap().lastStyle, &Scrap().lastExtendedStyle}) {
        if (*copy != 0)
            services.DisposeHandle(*copy);
        *copy = 0;
    }
}

void LibraryString(UINT id, char* out, int size)
{
    if (out == nullptr || size <= 0)
        return;
    out[0] = '\0';
    LoadString(LibraryInstance(), id, out, size);
}

int ShowLibraryMessage(UINT stringId, UINT type)
{
    char text[256];
    char caption[80];
    LibraryString(stringId, text, sizeof text);
    LibraryString(kCaptionString, caption, sizeof caption);
    return MessageBox(OleState().mainWindow, text, caption, type);
}

void ReportOLEError(int16_t stringId)
{
    char text[81];
    if (stringId == kGenericOleError)
        std::strcpy(text, "Generic OLE Error");
    else
        LibraryString(static_cast<UINT>(stringId), text, sizeof text);
    HWND owner = 0;
    ServiceCaller services = OleServices();
    if (services.Entry() != nullptr)
        owner = static_cast<HWND>(static_cast<uint16_t>(services.GetAppGlobalShort(kVarActiveDocWindow)));
    const char* caption = OleState().caption[0] != '\0' ? OleState().caption : "Mardel";
    MessageBox(owner, text, caption, MB_ICONEXCLAMATION);
}

void NotifyBeforeExchange(int16_t* word)
{
    ServiceCaller services = OleServices();
    if (services.Entry() != nullptr)
        services.BroadcastToolMessage(kMsgBeforeExchange, kExchangeCapabilityIndex, kExchangeCapabilityMask, word, 0);
}

void NotifyAfterExchange(int16_t word)
{
    ServiceCaller services = OleServices();
    if (services.Entry() != nullptr)
        services.BroadcastToolMessage(kMsgAfterExchange, kExchangeCapabilityIndex, kExchangeCapabilityMask, nullptr,
                                      word);
}

Handle CopyOfClipboardData(HANDLE data)
{
    DWORD size = data != 0 ? GlobalSize(data) : 0;
    const void* bytes = size != 0 ? GlobalLock(data) : nullptr;
    if (bytes == nullptr)
        return 0;
    ServiceCaller services = OleServices();
    Handle copy = services.NewHandleMoveable(static_cast<int32_t>(size));
    void* into = copy != 0 ? services.HLock(copy) : nullptr;
    if (into != nullptr) {
        std::memcpy(into, bytes, size);
    } else if (copy != 0) {
        services.DisposeHandle(copy);
        copy = 0;
    }
    GlobalUnlock(data);
    return copy;
}

} // namespace mrsole
