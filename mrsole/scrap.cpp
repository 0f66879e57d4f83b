/*
 * Moves typed scrap items to and from the clipboard. Both directions map the type to a clipboard
 * format, open the clipboard unless the shared state says it is already held, and close it under
 * the same condition. Putting builds a shareable block and also refreshes the private copy for
 * that type; getting reads the clipboard alone and never those copies. Text is converted between
 * CR and CR LF, while style data travels behind a four-byte length.
 */
#include "mrsole/scrap.h"

#include <cstring>

#include "mrsole/ole_core.h"
#include "win/global_memory.h"
#include "win/user_clipboard.h"

namespace mrsole {

namespace {

constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;
constexpr UINT kTextFormat = 1; // CF_TEXT

UINT StyleFormat()
{
    // Registering the same name again answers the same format number, so nothing needs to be
    // stored.
    return RegisterClipboardFormat("CF_MARDEL_STYLE");
}

UINT ExtendedStyleFormat()
{
    return RegisterClipboardFormat("CF_MARDEL_EXTSTYLE");
}

UINT FormatOf(FourCharCode type)
{
    if (type == kScrapText)
        return kTextFormat;
    if (type == kScrapStyle)
        return StyleFormat();
    if (type == kScrapExtendedStyle)
        return ExtendedStyleFormat();
    // 0 marks a type without a clipboard format; both put and get test for it before going
    // further.
    return 0;
}

Handle* PrivateCopyOf(FourCharCode type)
{
    if (type == kScrapText)
        return &Scrap().lastText;
    if (type == kScrapStyle)
        return &Scrap().lastStyle;
    if (type == kScrapExtendedStyle)
        return &Scrap().lastExtendedStyle;
    return nullptr;
}

// Opens the clipboard unless the library already holds it open.
bool OpenForScrap()
{
    // The held flag must not change between this call and CloseForScrap, or the open and the close
    // would no longer pair up.
    return Scrap().clipboardHeld != 0 || OpenClipboard(OleState().mainWindow) != 0;
}

void CloseForScrap()
{
    if (Scrap().clipboardHeld == 0)
        CloseClipboard();
}

int32_t CountCRs(const uint8_t* bytes, int32_t length)
{
    int32_t n = 0;
    for (int32_t i = 0; i < length; ++i)
        n += bytes[i] == kCR ? 1 : 0;
    return n;
}

// The private copy of `type` becomes a new handle holding the bytes; the
// previous copy is freed.
void ReplacePrivateCopy(const ServiceCaller& services, FourCharCode type, const uint8_t* bytes, int32_t length)
{
    // The pointer is used untested, so the type must be one of the three with a format. The old
    // copy goes before the new one is allocated; if that fails, the slot holds 0 rather than a
    // freed handle.
    Handle* copy = PrivateCopyOf(type);
    if (*copy != 0)
        services.DisposeHandle(*copy);
    *copy = services.NewHandle(length, GMEM_MOVEABLE);
    if (*copy != 0 && length > 0)
        std::memcpy(services.HLock(*copy), bytes, static_cast<size_t>(length));
}

// The block's bytes: the text with an LF after every CR and a NUL, or the
// length and the bytes.
void FillBlock(uint8_t* block, FourCharCode type, const uint8_t* bytes, int32_t length)
{
    // The block must already have the size worked out in _PutScrap. The three bytes A CR B become
    // A CR LF B NUL, five in all: 3 + 1 CR + 1.
    if (type == kScrapText) {
        for (int32_t i = 0; i < length; ++i) {
            *block++ = bytes[i];
            if (bytes[i] == kCR)
                *block++ = kLF;
        }
        *block = 0;
        return;
    }
    uint32_t count = static_cast<uint32_t>(length);
    std::memcpy(block, &count, sizeof count);
    if (length > 0)
        std::memcpy(block + sizeof count, bytes, static_cast<size_t>(length));
}

// The characters of a CF_TEXT block up to its NUL (or its end), LFs left out.
int32_t CopyClipboardText(const ServiceCaller& services, Handle* destination, const uint8_t* data, DWORD size)
{
    // A first pass counts what will be kept, so the destination is resized once. The scan is
    // bounded by the block size as well, in case there is no NUL.
    int32_t n = 0;
    DWORD end = 0;
    for (; end < size && data[end] != 0; ++end)
        n += data[end] == kLF ? 0 : 1;
    if (services.SetHandleSize(reinterpret_cast<uintptr_t>(destination), n) != 0)
        return -1;
    // Locked only after the resize, which may move the data. A null pointer is accepted when there
    // is nothing to copy.
    auto* out = static_cast<uint8_t*>(services.HLock(*destination));
    if (n > 0 && out == nullptr)
        return -1;
    for (DWORD i = 0; i < end; ++i)
        if (data[i] != kLF)
            *out++ = data[i];
    return n;
}

// The bytes of a style block after its length, when the length fits the block.
int32_t CopyClipboardStyle(const ServiceCaller& services, Handle* destination, const uint8_t* data, DWORD size)
{
    uint32_t count = 0;
    if (size < sizeof count)
        return -1;
    std::memcpy(&count, data, sizeof count);
    // The size test above keeps this subtraction from wrapping. A 20-byte block can hold a count
    // of at most 16; the second limit keeps the count within int32_t.
    if (count > size - sizeof count || count > 0x7FFFFFFFu)
        return -1;
    int32_t n = static_cast<int32_t>(count);
    if (services.SetHandleSize(reinterpret_cast<uintptr_t>(destination), n) != 0)
        return -1;
    auto* out = static_cast<uint8_t*>(services.HLock(*destination));
    if (n > 0 && out == nullptr)
        return -1;
    if (n > 0)
        std::memcpy(out, data + sizeof count, static_cast<size_t>(n));
    return n;
}

} // namespace

ScrapState& Scrap()
{
    static ScrapState state;
    return state;
}

int32_t _PutScrap(int32_t length, FourCharCode type, const void* data)
{
    if (length < 0 || (length > 0 && data == nullptr))
        return 1;
    if (!OpenForScrap())
        return 1;
    ServiceCaller services = OleServices();
    const auto* bytes = static_cast<const uint8_t*>(data);
    UINT format = FormatOf(type);
    // Computed in 64 bits so that a length near the int32_t limit cannot overflow before it is
    // compared with the ceiling.
    int64_t blockSize = type == kScrapText ? int64_t{length} + CountCRs(bytes, length) + 1 : int64_t{length} + 4;
    Handle block = blockSize <= kHandleSizeCeiling
                       ? services.NewHandle(static_cast<int32_t>(blockSize), GMEM_MOVEABLE | GMEM_DDESHARE)
                       : 0;
    if (block != 0) {
        if (format != 0) {
            ReplacePrivateCopy(services, type, bytes, length);
            FillBlock(static_cast<uint8_t*>(services.HLock(block)), type, bytes, length);
            // The block is unlocked before it is handed over. Once SetClipboardData accepts it,
            // the system owns it, so it is not disposed of on this path.
            GlobalUnlock(static_cast<HGLOBAL>(block & 0xFFFF));
            SetClipboardData(format, static_cast<HANDLE>(block & 0xFFFF));
        } else {
            services.DisposeHandle(block);
        }
    }
    CloseForScrap();
    return block != 0 ? 0 : 1;
}

int32_t _GetScrap(Handle* destination, FourCharCode type)
{
    if (!OpenForScrap())
        return -1;
    ServiceCaller services = OleServices();
    UINT format = FormatOf(type);
    // Stays -1 through every failure, so an answer of 0 means an item that was present but empty.
    int32_t answer = -1;
    if (destination != nullptr && format != 0 && IsClipboardFormatAvailable(format)) {
        // The handle still belongs to the clipboard: it is locked, read and unlocked here, but not
        // freed.
        HANDLE data = GetClipboardData(format);
        const auto* bytes = data != 0 ? static_cast<const uint8_t*>(GlobalLock(data)) : nullptr;
        if (bytes != nullptr) {
            DWORD size = GlobalSize(data);
            answer = format == kTextFormat ? CopyClipboardText(services, destination, bytes, size)
                                           : CopyClipboardStyle(services, destination, bytes, size);
            GlobalUnlock(data);
        }
    }
    CloseForScrap();
    return answer;
}

} // namespace mrsole
