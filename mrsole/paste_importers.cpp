#include "mrsole/paste_importers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/byte_order.h"
#include "core/fixed.h"
#include "core/four_char_code.h"
#include "document/document_state.h"
#include "document/object_table.h"
#include "mrsole/clipboard_paste.h"
#include "mrsole/clipboard_state.h"
#include "mrsole/ole_core.h"
#include "shell/document/ruler_units.h"
#include "text/text_record.h"
#include "win/gdi_metafile.h"
#include "win/gdi_palette.h"
#include "win/gdi_transfer.h"
#include "win/global_memory.h"
#include "win/user.h"
#include "win/user_clipboard.h"
#include "win/user_dialog.h"

namespace mrsole {

namespace {

constexpr int32_t kVarTextPasting = 20;
constexpr int32_t kVarChangeCounter = 58;
constexpr int32_t kVarRulerRecord = 76;
constexpr int32_t kVarUnitName = 105;
constexpr int32_t kVarRulerIndex = 107;
constexpr int32_t kVarActiveDocWindow = 258;
constexpr int32_t kVarRulerTable = 275;
constexpr int32_t kVarHorizontalGuides = 283;
constexpr int32_t kVarVerticalGuides = 284;

constexpr int16_t kSelection = 1;
constexpr int32_t kRulerRecordBytes = 44;
constexpr int32_t kRulerTableEntries = 6;
constexpr int32_t kUnitNameBytes = 40;
constexpr int32_t kGuideSlots = 32;
constexpr int32_t kPaintHeaderBytes = 12;
constexpr int32_t kPlaceableBytes = 22;
constexpr int32_t kMetaHeaderBytes = 18;
constexpr int32_t kTextWrapWidth = 400;

constexpr UINT kOpenFailed = 9010;
constexpr UINT kNoData = 9011;
constexpr UINT kMemoryError = 9014;
constexpr UINT kNoObjectNumber = 9017;
constexpr UINT kInitFailed = 9018;
constexpr UINT kGetDIBBitsFailed = 9016;
constexpr UINT kPasteRulersFailed = 9002;
constexpr UINT kPasteGuidesFailed = 9004;
constexpr UINT kScaleImpossible = 11000;

constexpr Fixed kScaledLimit = 0x7000L << 16;

HWND MainWindow()
{
    return OleState().mainWindow;
}

void RedrawDocumentWindow(const ServiceCaller& services)
{
    HWND window = static_cast<HWND>(static_cast<uint16_t>(services.GetAppGlobalShort(kVarActiveDocWindow)));
    if (window == 0)
        return;
    services.InvalidateWindowRect(window, nullptr, 1);
    UpdateWindow(window);
}

// A new object of `kind`, or 0 after the message that says why.
int16_t NewObjectOfKind(const ServiceCaller& services, uint8_t kind)
{
    int16_t id = services.NewObjectId();
    if (id < 2) {
        ShowLibraryMessage(kNoObjectNumber, MB_OK);
        return 0;
    }
    if (services.InitObjectRecord(kind, id) != 0) {
        ShowLibraryMessage(kInitFailed, MB_OK);
        return 0;
    }
    return id;
}

void SelectOnly(const ServiceCaller& services, int16_t object)
{
    services.DeselectAll();
    services.AddToSelection(object);
}

Fixed FixedFromLong(long double value)
{
    return static_cast<Fixed>(std::lround(value * 65536.0L));
}

long double FixedToReal(Fixed value)
{
    return value / 65536.0L;
}

// The metafile's own bytes as a block of ours: the clipboard keeps its
// metafile, so a copy gives up its bits.
HGLOBAL MetafileBits(HMETAFILE metafile)
{
    HMETAFILE copy = CopyMetaFile(metafile, nullptr);
    if (copy == 0)
        return 0;
    HGLOBAL bits = GetMetaFileBits(copy);
    // Without memory for the bits the copy is still a metafile of its own.
    if (bits == 0)
        DeleteMetaFile(copy);
    return bits;
}

// The picture's size in points from its mapping mode and extents.
LongRect PictureRect(const ServiceCaller& services, const METAFILEPICT& picture, const uint8_t* bits, uint32_t size)
{
    LongRect rect{};
    if (picture.mm == MM_ISOTROPIC || picture.mm == MM_ANISOTROPIC) {
        if (picture.xExt != 0 || picture.yExt != 0) {
            rect.right = FixedFromLong(std::abs(picture.xExt) * 72.0L / 2540.0L);
            rect.bottom = FixedFromLong(std::abs(picture.yExt) * 72.0L / 2540.0L);
            return rect;
        }
        RECT window{};
        if (MetafileWindowRect(bits, size, &window)) {
            rect.left = static_cast<Fixed>(window.left) << 16;
            rect.top = static_cast<Fixed>(window.top) << 16;
            rect.right = static_cast<Fixed>(window.right) << 16;
            rect.bottom = static_cast<Fixed>(window.bottom) << 16;
        }
        return rect;
    }
    // Other modes: the extents through the mode, in device pixels at 1.0.
    HDC dc = GetDC(0);
    int savedMode = SetMapMode(dc, picture.mm);
    POINT corner{static_cast<int16_t>(std::abs(picture.xExt)), static_cast<int16_t>(std::abs(picture.yExt))};
    LPtoDP(dc, &corner, 1);
    SetMapMode(dc, savedMode);
    ReleaseDC(0, dc);
    int16_t resolution = services.GetDocResolution();
    long double perPixel = resolution > 0 ? 72.0L / resolution : 1.0L;
    rect.right = FixedFromLong(std::abs(corner.x) * perPixel);
    rect.bottom = FixedFromLong(std::abs(corner.y) * perPixel);
    return rect;
}

// A picture larger than the document shrinks uniformly to fit it.
void FitToDocument(const ServiceCaller& services, LongRect* rect)
{
    LongRect document{};
    services.GetDocumentRect(&document);
    Fixed documentWidth = document.right - document.left;
    Fixed documentHeight = document.bottom - document.top;
    if (documentWidth <= 0 || documentHeight <= 0)
        return;
    Fixed ratioW = services.FixDiv(rect->right - rect->left, documentWidth);
    Fixed ratioH = services.FixDiv(rect->bottom - rect->top, documentHeight);
    Fixed ratio = 0;
    if (ratioW >= ratioH && ratioW >= kFixedOne)
        ratio = ratioW;
    else if (ratioH > ratioW && ratioH >= kFixedOne)
        ratio = ratioH;
    if (ratio == 0)
        return;
    rect->right = services.FixDiv(rect->right, ratio);
    rect->bottom = services.FixDiv(rect->bottom, ratio);
}

// The metafile object of a locked METAFILEPICT whose bits are `bits`.
int16_t MakeMetafileObject(const ServiceCaller& services, const METAFILEPICT& picture, const uint8_t* bits,
                           uint32_t size)
{
    int16_t id = NewObjectOfKind(services, kKindMetafile);
    if (id == 0)
        return 0;
    if (services.AllocObjectData(id, static_cast<int32_t>(kPlaceableBytes + size)) != 1) {
        services.DisposeObject(id);
        return 0;
    }
    auto* data = static_cast<uint8_t*>(services.GetObjectDataPtr(id));
    if (data == nullptr) {
        services.DisposeObject(id);
        return 0;
    }
    std::memset(data, 0, kPlaceableBytes);
    WriteLE32(data, 0x9AC6CDD7u);
    WriteLE16(data + 10, static_cast<uint16_t>(picture.xExt));
    WriteLE16(data + 12, static_cast<uint16_t>(picture.yExt));
    WriteLE16(data + 14, 1000);
    std::memcpy(data + kPlaceableBytes, bits, size);
    LongRect rect = PictureRect(services, picture, bits, size);
    FitToDocument(services, &rect);
    services.SetObjectLongRect(&rect, id);
    return id;
}

// The metafile's own length when its header is sound and fits the block.
uint32_t MetafileLength(const uint8_t* bits, uint32_t size)
{
    if (bits == nullptr || size < static_cast<uint32_t>(kMetaHeaderBytes))
        return 0;
    uint32_t words = ReadLE32(bits + 6);
    uint64_t bytes = static_cast<uint64_t>(words) * 2;
    if (ReadLE16(bits + 2) != 9 || bytes < static_cast<uint64_t>(kMetaHeaderBytes) || bytes > size)
        return 0;
    return static_cast<uint32_t>(bytes);
}

// Opens the clipboard for an importer, or says that it cannot.
bool OpenForImport()
{
    if (OpenClipboard(MainWindow()))
        return true;
    ShowLibraryMessage(kOpenFailed, MB_OK);
    return false;
}

// An importer's end: the clipboard closed, the new object selected when
// asked; answers the object.
int16_t CloseAndSelect(const ServiceCaller& services, int16_t id, int16_t select)
{
    CloseClipboard();
    if (id != 0 && select != 0)
        SelectOnly(services, id);
    return id;
}

// The ruler record on the clipboard; false when it is missing or short.
bool ReadClipboardRuler(uint8_t* record)
{
    if (!OpenClipboard(MainWindow()))
        return false;
    HANDLE data = GetClipboardData(ClipboardFormat(kFormatRulers));
    const auto* bytes = data != 0 && GlobalSize(data) >= static_cast<DWORD>(kRulerRecordBytes)
                            ? static_cast<const uint8_t*>(GlobalLock(data))
                            : nullptr;
    if (bytes != nullptr) {
        std::memcpy(record, bytes, kRulerRecordBytes);
        GlobalUnlock(data);
    }
    CloseClipboard();
    return bytes != nullptr;
}

// A paint object with room for a packed DIB of `size` bytes after its
// 12-byte header, sized from the DIB's resolution (the document's when it
// gives none); 0 after the message that says why.
int16_t MakePaintObject(const ServiceCaller& services, const BITMAPINFOHEADER& header, uint16_t colours,
                        uint32_t rowBytes, uint32_t size, int16_t resolution)
{
    int16_t id = NewObjectOfKind(services, kKindPaint);
    if (id == 0)
        return 0;
    if (services.AllocObjectData(id, static_cast<int32_t>(size + kPaintHeaderBytes)) != 1) {
        services.DisposeObject(id);
        ShowLibraryMessage(kMemoryError, MB_OK);
        return 0;
    }
    auto* into = static_cast<uint8_t*>(services.GetObjectDataPtr(id));
    std::memset(into, 0, kPaintHeaderBytes);
    WriteLE32(into, 52u + colours * 4u);
    WriteLE16(into + 4, static_cast<uint16_t>(rowBytes));
    WriteLE16(into + 8, colours);
    long double r = resolution > 0 ? resolution : 72;
    long double rx = header.biXPelsPerMeter > 0 ? header.biXPelsPerMeter / 39.37L : r;
    long double ry = header.biYPelsPerMeter > 0 ? header.biYPelsPerMeter / 39.37L : r;
    LongRect rect{};
    rect.right = static_cast<Fixed>(static_cast<int32_t>(header.biWidth / rx * r)) << 16;
    rect.bottom = static_cast<Fixed>(static_cast<int32_t>(header.biHeight / ry * r)) << 16;
    services.SetObjectLongRect(&rect, id);
    return id;
}

} // namespace

bool MetafileWindowRect(const uint8_t* bits, uint32_t size, RECT* out)
{
    uint32_t length = MetafileLength(bits, size);
    if (length == 0 || out == nullptr)
        return false;
    *out = RECT{};
    bool origin = false;
    bool extent = false;
    uint32_t at = kMetaHeaderBytes;
    while (at + 6 <= length && !(origin && extent)) {
        uint64_t recordBytes = static_cast<uint64_t>(ReadLE32(bits + at)) * 2;
        if (recordBytes < 6 || recordBytes > length - at)
            return false;
        uint16_t function = ReadLE16(bits + at + 4);
        if (function == 0)
            break;
        // The parameters are stored last first: y, then x.
        if (recordBytes >= 10 && (function == META_SETWINDOWORG || function == META_SETWINDOWEXT)) {
            auto y = static_cast<int16_t>(ReadLE16(bits + at + 6));
            auto x = static_cast<int16_t>(ReadLE16(bits + at + 8));
            if (function == META_SETWINDOWORG && !origin) {
                out->left = x;
                out->top = y;
                origin = true;
            } else if (function == META_SETWINDOWEXT && !extent) {
                out->right = x;
                out->bottom = y;
                extent = true;
            }
        }
        at += static_cast<uint32_t>(recordBytes);
    }
    out->right = static_cast<int16_t>(out->left + out->right);
    out->bottom = static_cast<int16_t>(out->top + out->bottom);
    return true;
}

int16_t PasteMetafileObject(int16_t select)
{
    ServiceCaller services = OleServices();
    if (!OpenClipboard(MainWindow()))
        return 0;
    int16_t id = 0;
    HANDLE data = GetClipboardData(CF_METAFILEPICT);
    const auto* picture = data != 0 && GlobalSize(data) >= sizeof(METAFILEPICT)
                              ? static_cast<const METAFILEPICT*>(GlobalLock(data))
                              : nullptr;
    if (picture != nullptr) {
        METAFILEPICT copy = *picture;
        GlobalUnlock(data);
        HGLOBAL bits = MetafileBits(copy.hMF);
        const auto* bytes = bits != 0 ? static_cast<const uint8_t*>(GlobalLock(bits)) : nullptr;
        uint32_t length = bytes != nullptr ? MetafileLength(bytes, GlobalSize(bits)) : 0;
        if (length != 0)
            id = MakeMetafileObject(services, copy, bytes, length);
        if (bits != 0) {
            GlobalUnlock(bits);
            GlobalFree(bits);
        }
    }
    if (id != 0 && select != 0)
        SelectOnly(services, id);
    CloseClipboard();
    return id;
}

uint32_t PackedDIBSize(const BITMAPINFOHEADER& header, uint16_t* colours, uint32_t* rowBytes)
{
    if (header.biSize != sizeof(BITMAPINFOHEADER) || header.biWidth <= 0 || header.biHeight <= 0 ||
        header.biWidth > 32767 || header.biHeight > 32767 || header.biCompression != 0)
        return 0;
    // The DIBs of Windows 3.1, the depths paint objects draw: 16- and 32-bit
    // pixels are refused rather than pasted as an object that shows nothing.
    uint32_t bits = static_cast<uint32_t>(header.biPlanes) * header.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
        return 0;
    uint32_t count = header.biClrUsed != 0 ? header.biClrUsed : (bits <= 8 ? 1u << bits : 0u);
    if (count > 256)
        return 0;
    *colours = static_cast<uint16_t>(count);
    *rowBytes = ((static_cast<uint32_t>(header.biWidth) * bits + 31) / 32) * 4;
    uint64_t size = sizeof(BITMAPINFOHEADER) + count * 4ull + static_cast<uint64_t>(*rowBytes) * header.biHeight;
    return size <= 0x7FFFFFF0ull ? static_cast<uint32_t>(size) : 0;
}

namespace {

bool IsGrey(const uint8_t* quad, uint8_t level)
{
    return quad[0] == level && quad[1] == level && quad[2] == level;
}

// A 1-bit DIB of any two colours as a 4-bit DIB of the same two colours.
std::vector<uint8_t> WidenToFourBits(const uint8_t* dib, BITMAPINFOHEADER* header, uint16_t* colours,
                                     uint32_t* rowBytes)
{
    const uint32_t width = static_cast<uint32_t>(header->biWidth);
    const uint32_t height = static_cast<uint32_t>(header->biHeight);
    const uint32_t wideRow = ((width * 4 + 31) / 32) * 4;
    const uint8_t* narrow = dib + sizeof(BITMAPINFOHEADER) + 8;
    std::vector<uint8_t> wide(sizeof(BITMAPINFOHEADER) + 8 + static_cast<size_t>(wideRow) * height, 0);
    header->biBitCount = 4;
    header->biClrUsed = 2;
    header->biSizeImage = wideRow * height;
    std::memcpy(wide.data(), header, sizeof *header);
    std::memcpy(wide.data() + sizeof *header, dib + sizeof *header, 8);
    uint8_t* pixels = wide.data() + sizeof *header + 8;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            if ((narrow[y * *rowBytes + x / 8] >> (7 - x % 8)) & 1)
                pixels[y * wideRow + x / 2] |= x % 2 ? 0x01 : 0x10;
        }
    }
    *colours = 2;
    *rowBytes = wideRow;
    return wide;
}

// A pasted DIB in the form paint objects keep. A 1-bit paint object holds its
// ink as set bits and draws them in the port's colours, its table white, black:
// a black, white table has its bits inverted to that form, and a 1-bit DIB of
// other colours becomes a 4-bit one that keeps its colours. Other DIBs are kept
// as they are.
std::vector<uint8_t> PaintFormOfDIB(const uint8_t* dib, uint32_t size, BITMAPINFOHEADER* header,
                                    uint16_t* colours, uint32_t* rowBytes)
{
    std::vector<uint8_t> out(dib, dib + size);
    if (header->biPlanes != 1 || header->biBitCount != 1 || *colours != 2)
        return out;
    const uint8_t* table = dib + sizeof(BITMAPINFOHEADER);
    if (IsGrey(table, 0xFF) && IsGrey(table + 4, 0))
        return out;
    if (!IsGrey(table, 0) || !IsGrey(table + 4, 0xFF))
        return WidenToFourBits(dib, header, colours, rowBytes);
    uint8_t* quads = out.data() + sizeof(BITMAPINFOHEADER);
    const uint8_t kWhiteBlack[8] = {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0};
    std::memcpy(quads, kWhiteBlack, sizeof kWhiteBlack);
    for (size_t i = sizeof(BITMAPINFOHEADER) + 8; i < out.size(); ++i)
        out[i] = static_cast<uint8_t>(~out[i]);
    return out;
}

} // namespace

int16_t PasteDIB(int16_t select)
{
    ServiceCaller services = OleServices();
    int16_t resolution = services.GetDocResolution();
    if (!OpenForImport())
        return 0;
    HANDLE data = GetClipboardData(CF_DIB);
    DWORD held = data != 0 ? GlobalSize(data) : 0;
    const auto* dib = held >= sizeof(BITMAPINFOHEADER) ? static_cast<const uint8_t*>(GlobalLock(data)) : nullptr;
    BITMAPINFOHEADER header{};
    uint16_t colours = 0;
    uint32_t rowBytes = 0;
    uint32_t size = 0;
    if (dib != nullptr) {
        std::memcpy(&header, dib, sizeof header);
        size = PackedDIBSize(header, &colours, &rowBytes);
        if (size == 0 || size > held) {
            GlobalUnlock(data);
            dib = nullptr;
        }
    }
    if (dib == nullptr) {
        CloseClipboard();
        ShowLibraryMessage(kNoData, MB_OK);
        return 0;
    }
    std::vector<uint8_t> image = PaintFormOfDIB(dib, size, &header, &colours, &rowBytes);
    GlobalUnlock(data);
    int16_t id = MakePaintObject(services, header, colours, rowBytes, static_cast<uint32_t>(image.size()), resolution);
    if (id != 0)
        std::memcpy(static_cast<uint8_t*>(services.GetObjectDataPtr(id)) + kPaintHeaderBytes, image.data(),
                    image.size());
    return CloseAndSelect(services, id, select);
}

int16_t PasteBitmap(int16_t select)
{
    ServiceCaller services = OleServices();
    int16_t resolution = services.GetDocResolution();
    if (!OpenForImport())
        return 0;
    auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    BITMAP description{};
    if (bitmap == 0 || GetObject(bitmap, sizeof description, &description) != sizeof description ||
        description.bmWidth <= 0 || description.bmHeight <= 0) {
        CloseClipboard();
        ShowLibraryMessage(kNoData, MB_OK);
        return 0;
    }
    // The bits the device bitmap has, as a DIB can hold them.
    int bits = description.bmPlanes * description.bmBitsPixel;
    bits = bits <= 1 ? 1 : bits <= 4 ? 4 : bits <= 8 ? 8 : 24;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = description.bmWidth;
    header.biHeight = description.bmHeight;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bits);
    uint16_t colours = 0;
    uint32_t rowBytes = 0;
    uint32_t size = PackedDIBSize(header, &colours, &rowBytes);
    int16_t id = size != 0 ? MakePaintObject(services, header, colours, rowBytes, size, resolution) : 0;
    if (id != 0) {
        // The colours of the clipboard's palette when it has one, else the
        // program's.
        HDC screen = GetDC(0);
        HDC dc = CreateCompatibleDC(screen);
        ReleaseDC(0, screen);
        HPALETTE previous = 0;
        auto palette = static_cast<HPALETTE>(GetClipboardData(CF_PALETTE));
        if (palette != 0) {
            previous = SelectPalette(dc, palette, FALSE);
            RealizePalette(dc);
        } else {
            services.RealizeAppPalette(dc);
        }
        auto* data = static_cast<uint8_t*>(services.GetObjectDataPtr(id)) + kPaintHeaderBytes;
        std::vector<uint8_t> info(sizeof header + 256 * 4, 0);
        std::memcpy(info.data(), &header, sizeof header);
        uint8_t* pixels = data + sizeof header + colours * 4u;
        int rows = GetDIBits(dc, bitmap, 0, static_cast<UINT>(header.biHeight), pixels,
                             reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
        std::memcpy(data, info.data(), sizeof header + colours * 4u);
        // 1-bit paint objects keep their ink as set bits with the table white,
        // black; GetDIBits answers the other way round.
        if (bits == 1 && rows == header.biHeight) {
            for (uint32_t i = 0; i < rowBytes * static_cast<uint32_t>(header.biHeight); ++i)
                pixels[i] = static_cast<uint8_t>(~pixels[i]);
            uint8_t first[4];
            std::memcpy(first, data + sizeof header, 4);
            std::memcpy(data + sizeof header, data + sizeof header + 4, 4);
            std::memcpy(data + sizeof header + 4, first, 4);
        }
        if (previous != 0)
            SelectPalette(dc, previous, FALSE);
        DeleteDC(dc);
        if (rows != header.biHeight) {
            services.DisposeObject(id);
            id = 0;
            ShowLibraryMessage(kGetDIBBitsFailed, MB_OK);
        }
    }
    return CloseAndSelect(services, id, select);
}

int16_t PasteTextObject(int16_t select)
{
    ServiceCaller services = OleServices();
    auto* state = reinterpret_cast<DocumentState*>(OleState().documentState);
    if (state == nullptr)
        return 0;
    services.DeselectAll();
    int16_t id = services.NewObjectId();
    if (id < 2 || services.InitObjectRecord(kKindText, id) != 0)
        return 0;
    LongRect start{-1030L << 16, -1030L << 16, 1000L << 16, 1000L << 16};
    services.SetObjectLongRect(&start, id);
    services.GetObjectRecord(id)->param2 = 1;
    services.SetAppGlobalByte(kVarTextPasting, 1);
    services.BeginTextEdit(id);
    Handle record = state->textEditRecord;
    auto* edit = record != 0 ? static_cast<TextEditRecord*>(services.HLock(record)) : nullptr;
    if (edit != nullptr) {
        services.ApplyTextDefaults(record);
        LongRect bounds{};
        services.GetObjectLongRect(&bounds, id);
        POINT at{services.DocToWindowH(bounds.left + (2L << 16)), services.DocToWindowV(bounds.top + (2L << 16))};
        services.TEClick(at, 0, &record);
        services.TEPaste(&record);
        edit = static_cast<TextEditRecord*>(services.HLock(record));
        int32_t width = edit->destination.right - edit->destination.left;
        if (width > kTextWrapWidth || width < 2) {
            edit->destination.right = static_cast<int16_t>(edit->destination.left + kTextWrapWidth);
            edit->noWrap = 0;
            services.GetObjectRecord(id)->param2 = 0;
            services.TECalText(&record);
        }
    }
    services.SetAppGlobalByte(kVarTextPasting, 1);
    services.EndTextEdit();
    services.SetAppGlobalByte(kVarTextPasting, 0);
    LongRect bounds{};
    services.GetObjectLongRect(&bounds, id);
    services.OffsetObject(id, -bounds.left, -bounds.top);
    if (select != 0)
        SelectOnly(services, id);
    return id;
}

int16_t PasteMetafileThroughTool()
{
    ServiceCaller services = OleServices();
    if (!OpenClipboard(MainWindow()))
        return 1;
    HANDLE data = GetClipboardData(CF_METAFILEPICT);
    if (data == 0) {
        CloseClipboard();
        return 1;
    }
    int16_t tool = services.FindToolIndex(FourCharCodeOf("wmft"));
    if (tool >= 0)
        services.SendToolMessage(tool, nullptr, -29, static_cast<intptr_t>(data));
    CloseClipboard();
    return 0;
}

int16_t PasteGuides()
{
    ServiceCaller services = OleServices();
    services.DeselectAll();
    auto* across = reinterpret_cast<Fixed*>(services.GetAppGlobalLong(kVarHorizontalGuides));
    auto* down = reinterpret_cast<Fixed*>(services.GetAppGlobalLong(kVarVerticalGuides));
    bool pasted = false;
    if (across != nullptr && down != nullptr && OpenClipboard(MainWindow())) {
        HANDLE data = GetClipboardData(ClipboardFormat(kFormatGuides));
        const auto* bytes = data != 0 && GlobalSize(data) >= kGuideSlots * 8u
                                ? static_cast<const uint8_t*>(GlobalLock(data))
                                : nullptr;
        if (bytes != nullptr) {
            Fixed* arrays[2] = {across, down};
            for (int a = 0; a < 2; ++a) {
                Fixed* guides = arrays[a];
                // Packed to the front; the slots behind are emptied so that no
                // guide stays twice.
                int32_t kept = 0;
                for (int32_t i = 0; i < kGuideSlots; ++i)
                    if (guides[i] != 0)
                        guides[kept++] = guides[i];
                for (int32_t i = kept; i < kGuideSlots; ++i)
                    guides[i] = 0;
                int32_t slot = kGuideSlots - 1;
                for (int32_t i = 0; i < kGuideSlots && slot >= 0; ++i) {
                    auto guide = static_cast<Fixed>(ReadLE32(bytes + (a * kGuideSlots + i) * 4));
                    if (guide != 0)
                        guides[slot--] = guide;
                }
            }
            GlobalUnlock(data);
            pasted = true;
        }
        CloseClipboard();
    }
    if (!pasted) {
        ShowLibraryMessage(kPasteGuidesFailed, MB_OK);
        return 0;
    }
    RedrawDocumentWindow(services);
    return 1;
}

int16_t PasteRulers()
{
    ServiceCaller services = OleServices();
    services.DeselectAll();
    uint8_t record[kRulerRecordBytes] = {};
    bool read = ReadClipboardRuler(record);
    // The unit name is a counted string inside the record's last 20 bytes.
    const uint8_t* name = record + 24;
    int16_t index = services.GetAppGlobalShort(kVarRulerIndex);
    if (!read || name[0] > 19 || index < 0 || index >= kRulerTableEntries) {
        ShowLibraryMessage(kPasteRulersFailed, MB_OK);
        return 0;
    }
    services.SetAppGlobalShort(kVarChangeCounter,
                               static_cast<int16_t>(services.GetAppGlobalShort(kVarChangeCounter) + 2));
    uint8_t table[kRulerRecordBytes * kRulerTableEntries];
    services.AccessAppGlobal(kVarRulerTable, table, 0);
    std::memcpy(table + index * kRulerRecordBytes, record, sizeof record);
    services.AccessAppGlobal(kVarRulerTable, table, 1);
    services.AccessAppGlobal(kVarRulerRecord, record, 1);
    uint8_t unitName[kUnitNameBytes] = {};
    std::memcpy(unitName, name, static_cast<size_t>(name[0]) + 1);
    services.AccessAppGlobal(kVarUnitName, unitName, 1);
    services.SetRulerUnit(reinterpret_cast<const RulerUnitRecord*>(record), 1);
    services.RecalcGridSpacing();
    RedrawDocumentWindow(services);
    return 1;
}

int16_t PasteBezierPoints()
{
    ServiceCaller services = OleServices();
    if (!OpenClipboard(MainWindow()))
        return 0;
    Handle points = CopyOfClipboardData(GetClipboardData(ClipboardFormat(kFormatBezierPoints)));
    CloseClipboard();
    if (points == 0)
        return 0;
    services.DeselectAll();
    services.MakeObjectsFromAnchorRuns(points);
    services.DisposeHandle(points);
    PlaceObjectAt(POINT{}, 1, kSelection);
    return 1;
}

long double RulerScaleFactor(const uint8_t* record)
{
    static constexpr long double kSystemInches[] = {1.0L, 1.0L, 0.39370079L, 0.01388889L, 0.16666667L};
    struct NamedUnit {
        const char* name;
        long double inches;
    };
    static constexpr NamedUnit kNamedUnits[] = {
        {"'", 12.0L},          {"ft", 12.0L},          {"\"", 1.0L},           {"in", 1.0L},
        {"mile", 63357.9725449L}, {"mm", 0.0393700787L}, {"cm", 0.3937007874L}, {"m", 39.37007874L},
        {"km", 39370.07874L},  {"pica", 0.16666667L},  {"pixel", 0.01388889L},
    };
    auto code = static_cast<int16_t>(ReadLE16(record));
    long double system = code >= 1 && code <= 4 ? kSystemInches[code] : 1.0L;
    long double drawing = FixedToReal(static_cast<Fixed>(ReadLE32(record + 16)));
    long double real = FixedToReal(static_cast<Fixed>(ReadLE32(record + 20)));
    const uint8_t* name = record + 24;
    size_t length = name[0] <= 19 ? name[0] : 19;
    long double named = 1.0L;
    for (const NamedUnit& unit : kNamedUnits) {
        if (std::strlen(unit.name) == length && std::memcmp(unit.name, name + 1, length) == 0) {
            named = unit.inches;
            break;
        }
    }
    long double below = real * named;
    return below != 0 ? drawing * system / below : 0;
}

void PasteRulersScaled()
{
    ServiceCaller services = OleServices();
    UINT format = ClipboardFormat(kFormatRulers);
    if (!IsClipboardFormatAvailable(format) || services.GetChildObject(kSelection, -1) <= 0)
        return;
    uint8_t source[kRulerRecordBytes] = {};
    bool read = ReadClipboardRuler(source);
    uint8_t target[kRulerRecordBytes] = {};
    services.AccessAppGlobal(kVarRulerRecord, target, 0);
    long double s = read ? RulerScaleFactor(source) : 0;
    long double d = RulerScaleFactor(target);
    long double ratio = d != 0 ? s / d : 0;
    LongRect rect{};
    services.GetObjectLongRect(&rect, kSelection);
    long double right = FixedToReal(rect.left) + FixedToReal(rect.right - rect.left) * ratio;
    long double bottom = FixedToReal(rect.top) + FixedToReal(rect.bottom - rect.top) * ratio;
    long double limit = FixedToReal(kScaledLimit);
    auto inside = [limit](long double v) { return v >= -limit && v <= limit; };
    if (right > FixedToReal(rect.left) && bottom > FixedToReal(rect.top) && inside(FixedToReal(rect.left)) &&
        inside(FixedToReal(rect.top)) && inside(right) && inside(bottom)) {
        rect.right = FixedFromLong(right);
        rect.bottom = FixedFromLong(bottom);
        services.ScaleObjectToRect(kSelection, &rect, 1);
        return;
    }
    MessageBeep(0);
    ShowLibraryMessage(kScaleImpossible, MB_ICONEXCLAMATION);
}

} // namespace mrsole
