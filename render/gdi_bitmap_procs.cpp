// Paint images drawn into the current port: the visible part of an image is
// cut out in whole source pixels, and the transfer mode picks a raster
// operation. Image blocks come from documents and the clipboard, so their
// header is checked against the memory block that holds them before a byte of
// the rows is read.
#include "render/gdi_bitmap_procs.h"

#include <cstring>
#include <vector>

#include "basalt/offscreen_pixmap.h"
#include "core/app_globals.h"
#include "paint/dithered_brush.h"
#include "paint/pixel_stretch.h"
#include "paint/screen_palette.h"
#include "render/draw_port.h"
#include "render/gdi_shape_frame.h"
#include "render/gdi_shape_procs.h"
#include "render/gdi_text_procs.h"
#include "render/state_procs.h"
#include "render/view_mapping.h"
#include "shell/app/startup.h"
#include "shell/palettes/color_model.h"
#include "win/gdi.h"
#include "win/gdi_transfer.h"
#include "win/global_memory.h"
#include "win/system.h"

namespace {

constexpr uint32_t kImageHeaderSize = 52;
constexpr uint32_t kInfoOffset = 12;
// Program variable 293: the display preference bits (dithered colours).
constexpr int32_t kAppGlobalDisplayPreferences = 293;

template <typename T>
T ReadField(const uint8_t* bytes, uint32_t offset)
{
    T value;
    memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// Bytes from p to the end of the global block holding it; 0 when none does.
uint32_t BytesAvailable(const void* p)
{
    HGLOBAL block = LOWORD(GlobalHandle(p));
    if (!block)
        return 0;
    auto* base = static_cast<const uint8_t*>(GlobalLock(block));
    if (!base)
        return 0;
    GlobalUnlock(block);
    auto* at = static_cast<const uint8_t*>(p);
    uint32_t size = GlobalSize(block);
    if (at < base || static_cast<uint32_t>(at - base) >= size)
        return 0;
    return size - static_cast<uint32_t>(at - base);
}

RGBQUAD QuadOf(const ColorStruct& color)
{
    uint32_t pixel = RGBColorToPixel24(&color);
    return RGBQUAD{static_cast<BYTE>(pixel), static_cast<BYTE>(pixel >> 8), static_cast<BYTE>(pixel >> 16), 0};
}

// BITMAPINFO with room for a 256-entry table.
struct ImageInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

}  // namespace

BitmapTransfer BitmapTransferForMode(int16_t mode)
{
    static const DWORD kTable[4] = {SRCCOPY, 0x00990066UL, NOTSRCCOPY, SRCINVERT};
    if (mode == 256)
        return BitmapTransfer{SRCCOPY, 256};
    if (mode < 0 || mode > 256)
        return BitmapTransfer{static_cast<DWORD>(static_cast<uint16_t>(mode)), 0};
    int16_t flag = static_cast<int16_t>(mode & 7);
    if (mode & 1)
        return BitmapTransfer{SRCCOPY, flag};
    return BitmapTransfer{kTable[(mode & 7) >> 1], flag};
}

uint32_t PaintImageBytesAvailable(const void* p)
{
    return BytesAvailable(p);
}

bool ReadPaintImageInfo(const PaintObjectData* image, PaintImageInfo* out)
{
    if (!image || !out)
        return false;
    auto* bytes = reinterpret_cast<const uint8_t*>(image);
    uint32_t available = BytesAvailable(bytes);
    if (available < kImageHeaderSize)
        return false;
    uint32_t bitsOffset = ReadField<uint32_t>(bytes, 0);
    uint16_t colors = ReadField<uint16_t>(bytes, 8);
    uint32_t infoSize = ReadField<uint32_t>(bytes, kInfoOffset);
    int32_t width = ReadField<int32_t>(bytes, kInfoOffset + 4);
    int32_t height = ReadField<int32_t>(bytes, kInfoOffset + 8);
    uint16_t depth = ReadField<uint16_t>(bytes, kInfoOffset + 14);
    if (infoSize != 40 || width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF)
        return false;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24)
        return false;
    if ((depth == 24 && colors != 0) || (depth < 24 && (colors == 0 || colors > (1u << depth))))
        return false;
    uint64_t rowBytes = ((static_cast<uint64_t>(width) * depth + 31) / 32) * 4;
    if (bitsOffset < kImageHeaderSize + 4u * colors
        || static_cast<uint64_t>(bitsOffset) + rowBytes * static_cast<uint64_t>(height) > available)
        return false;
    *out = PaintImageInfo{width, height, static_cast<int16_t>(depth), static_cast<int16_t>(colors), bitsOffset};
    return true;
}

// Source-or of a one-bit image: where bits are set the fore colour replaces
// the destination, elsewhere the destination stays. An AND with the bits as
// a mask clears the opaque pixels, an OR puts the colour in.
static void DrawTransparentOneBit(HDC dc, const RECT& d, const RECT& s, int32_t height, const void* bits,
                                  ImageInfo* info, RGBQUAD fore)
{
    int sx = s.left, sy = height - s.bottom, sw = s.right - s.left, sh = s.bottom - s.top;
    info->colors[0] = RGBQUAD{255, 255, 255, 0};
    info->colors[1] = RGBQUAD{0, 0, 0, 0};
    StretchDIBits(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, sx, sy, sw, sh, bits,
                  reinterpret_cast<const BITMAPINFO*>(info), DIB_RGB_COLORS, SRCAND);
    info->colors[0] = RGBQUAD{0, 0, 0, 0};
    info->colors[1] = fore;
    StretchDIBits(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, sx, sy, sw, sh, bits,
                  reinterpret_cast<const BITMAPINFO*>(info), DIB_RGB_COLORS, SRCPAINT);
}

namespace {

// The 1-bit table of the image block itself takes the port's colours for an
// engine transfer, which reads the block's own table; put back afterwards.
class OneBitColours {
public:
    OneBitColours(const PaintObjectData* image, const PaintImageInfo& facts, const DrawPort* port)
    {
        if (facts.depth != 1 || facts.colors < 2)
            return;
        table_ = reinterpret_cast<RGBQUAD*>(reinterpret_cast<uint8_t*>(const_cast<PaintObjectData*>(image))
                                            + kImageHeaderSize);
        ColorStruct fore = port->foreColor, back = port->backColor;
        table_[0] = QuadOf(back);
        table_[1] = QuadOf(fore);
    }
    ~OneBitColours()
    {
        if (table_ == nullptr)
            return;
        table_[0] = RGBQUAD{255, 255, 255, 0};
        table_[1] = RGBQUAD{0, 0, 0, 0};
    }
    OneBitColours(const OneBitColours&) = delete;
    OneBitColours& operator=(const OneBitColours&) = delete;

private:
    RGBQUAD* table_ = nullptr;
};

// The transfer mode the stretch engine takes: the table's flag, with error
// diffusion when the document asks for dithered colours.
int16_t EngineMode(int16_t flag)
{
    if (GetAppGlobalByte(kAppGlobalDisplayPreferences) & kDitherColorsPreference)
        flag = static_cast<int16_t>(flag | kStretchDither);
    return flag;
}

// Through the shared offscreen map: the source stretched into it (over the
// pixels already under the destination when white is transparent), then the
// whole map to the destination. False when the map cannot take the image.
bool DrawThroughSharedMap(const DrawPort* port, const PaintObjectData* image, const PaintImageInfo& facts,
                          RECT s, const RECT& d, BitmapTransfer transfer)
{
    COffscrnPixMap* shared = SharedOffscreenMap();
    int32_t w = d.right - d.left, h = d.bottom - d.top;
    if (shared == nullptr || w <= 0 || h <= 0 || w > 0x7FFF || h > 0x7FFF)
        return false;
    LongRect area = {0, 0, h << 16, w << 16};
    if (shared->ResizePixMap(static_cast<int16_t>(w), static_cast<int16_t>(h), &area) != 0)
        return false;
    RECT target = d;
    bool grab = (transfer.flag & 1) != 0;
    if (grab && shared->GetBitsFromScreen(port->dc, &target) != 0)
        return false;
    auto* data = static_cast<PaintObjectData*>(shared->DereferenceStorage());
    if (data == nullptr)
        return false;
    OneBitColours colours(image, facts, port);
    RECT whole = {0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h)};
    // The screen's inverse table serves while the map holds the screen's colours.
    uint8_t* inverse = grab ? nullptr : ScreenInverseTable();
    StretchPixMap(const_cast<PaintObjectData*>(image), data, &s, &whole, EngineMode(transfer.flag), inverse);
    const uint8_t* bits = reinterpret_cast<const uint8_t*>(data) + data->bitsOffset;
    auto* indexed = static_cast<uint8_t*>(SharedOffscreenIndexBuffer());
    if (indexed != nullptr && port->portType == 0 && GetAppGlobalShort(kAppGlobalCopyDC) == 0) {
        memcpy(indexed, &data->info, sizeof(BITMAPINFOHEADER));
        StretchDIBits(port->dc, d.left, d.top, w, h, 0, 0, w, h, bits, reinterpret_cast<const BITMAPINFO*>(indexed),
                      DIB_PAL_COLORS, transfer.rop);
    } else {
        StretchDIBits(port->dc, d.left, d.top, w, h, 0, 0, w, h, bits,
                      reinterpret_cast<const BITMAPINFO*>(&data->info), DIB_RGB_COLORS, transfer.rop);
    }
    return true;
}

// Straight into the bits of the DIB pixel map the port draws into.
void DrawIntoMapBits(COffscrnPixMap* map, const DrawPort* port, const PaintObjectData* image,
                     const PaintImageInfo& facts, RECT s, RECT d, int16_t flag)
{
    auto* data = static_cast<PaintObjectData*>(map->DereferenceStorage());
    if (data == nullptr)
        return;
    OneBitColours colours(image, facts, port);
    StretchPixMap(const_cast<PaintObjectData*>(image), data, &s, &d, EngineMode(flag), nullptr);
}

// Source-or of a 24-bit image: a 1-bit mask of its opaque (not white) pixels
// clears them in the destination, then its colours, white turned black, are
// ORed in.
void DrawTransparentTrueColour(HDC dc, const RECT& d, const RECT& s, const uint8_t* bits,
                               const PaintImageInfo& facts)
{
    int32_t w = s.right - s.left, h = s.bottom - s.top;
    uint32_t sourceRow = PaintRowBytes(facts.width, 24);
    uint32_t colourRow = PaintRowBytes(w, 24), maskRow = PaintRowBytes(w, 1);
    std::vector<uint8_t> colours(static_cast<size_t>(colourRow) * h);
    std::vector<uint8_t> mask(static_cast<size_t>(maskRow) * h, 0);
    for (int32_t row = 0; row < h; ++row) {
        const uint8_t* from = bits + static_cast<size_t>(facts.height - 1 - (s.top + row)) * sourceRow + 3 * s.left;
        uint8_t* to = colours.data() + static_cast<size_t>(h - 1 - row) * colourRow;
        uint8_t* marks = mask.data() + static_cast<size_t>(h - 1 - row) * maskRow;
        for (int32_t x = 0; x < w; ++x, from += 3, to += 3) {
            bool white = from[0] == 255 && from[1] == 255 && from[2] == 255;
            to[0] = white ? 0 : from[0];
            to[1] = white ? 0 : from[1];
            to[2] = white ? 0 : from[2];
            if (!white)
                marks[x / 8] = static_cast<uint8_t>(marks[x / 8] | (0x80 >> (x % 8)));
        }
    }
    ImageInfo maskInfo = {};
    maskInfo.header = {sizeof(BITMAPINFOHEADER), w, h, 1, 1, BI_RGB, 0, 0, 0, 2, 0};
    maskInfo.colors[0] = RGBQUAD{255, 255, 255, 0};
    maskInfo.colors[1] = RGBQUAD{0, 0, 0, 0};
    StretchDIBits(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, 0, 0, w, h, mask.data(),
                  reinterpret_cast<const BITMAPINFO*>(&maskInfo), DIB_RGB_COLORS, SRCAND);
    BITMAPINFOHEADER colourInfo = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    StretchDIBits(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, 0, 0, w, h, colours.data(),
                  reinterpret_cast<const BITMAPINFO*>(&colourInfo), DIB_RGB_COLORS, SRCPAINT);
}

void DrawDirectly(const DrawPort* port, const PaintObjectData* image, const PaintImageInfo& facts, const RECT& s,
                  const RECT& d, BitmapTransfer transfer)
{
    auto* bytes = reinterpret_cast<const uint8_t*>(image);
    // The table is used from a copy: a one-bit image takes the port's colours
    // without its own table changing.
    ImageInfo info;
    memcpy(&info.header, bytes + kInfoOffset, sizeof info.header);
    info.header.biClrUsed = static_cast<DWORD>(facts.colors);
    memcpy(info.colors, bytes + kImageHeaderSize, 4u * static_cast<uint32_t>(facts.colors));
    const void* bits = bytes + facts.bitsOffset;
    HDC dc = port->dc;
    if (facts.depth == 1) {
        ColorStruct fore = port->foreColor, back = port->backColor;
        RGBQUAD foreQuad = QuadOf(fore), backQuad = QuadOf(back);
        COLORREF oldText = SetTextColor(dc, RGB(255, 255, 255));
        COLORREF oldBack = SetBkColor(dc, RGB(0, 0, 0));
        if (transfer.flag == 1) {
            DrawTransparentOneBit(dc, d, s, facts.height, bits, &info, foreQuad);
        } else {
            info.colors[0] = backQuad;
            info.colors[1] = foreQuad;
            StretchDIBits(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, s.left, facts.height - s.bottom,
                          s.right - s.left, s.bottom - s.top, bits, reinterpret_cast<const BITMAPINFO*>(&info),
                          DIB_RGB_COLORS, transfer.rop);
        }
        SetTextColor(dc, oldText);
        SetBkColor(dc, oldBack);
        return;
    }
    DWORD rop = transfer.rop;
    if (transfer.flag == 1 && facts.depth == 24) {
        DrawTransparentTrueColour(dc, d, s, static_cast<const uint8_t*>(bits), facts);
        return;
    }
    if (transfer.flag == 1 && facts.colors > 0) {
        // White stays transparent: the destination turns white where the
        // image is not, and the image is ANDed in (a copy would paint the
        // white ground over what is there).
        RECT dest = d;
        EraseForSrcOrMode(dc, &dest, static_cast<int16_t>(s.left), static_cast<int16_t>(s.top),
                          static_cast<int16_t>(s.right - s.left), static_cast<int16_t>(s.bottom - s.top),
                          const_cast<PaintObjectData*>(image));
        rop = SRCAND;
    }
    StretchDIBits(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, s.left, facts.height - s.bottom,
                  s.right - s.left, s.bottom - s.top, bits, reinterpret_cast<const BITMAPINFO*>(&info),
                  DIB_RGB_COLORS, rop);
}

} // namespace

void PortDrawBitmap(const PaintObjectData* image, const RECT* source, const RECT* dest, int16_t mode)
{
    DrawPort* port = CurrentPort();
    if (!port || !port->dc || !source || !dest)
        return;
    PaintImageInfo facts;
    if (!ReadPaintImageInfo(image, &facts))
        return;
    RECT s = *source;
    if (s.left < 0 || s.top < 0 || s.right > facts.width || s.bottom > facts.height || s.right <= s.left
        || s.bottom <= s.top)
        return;
    BitmapTransfer transfer = BitmapTransferForMode(mode);
    const RECT& d = *dest;
    bool shared = port->portType == 0 && port->deviceKind == 0;
    if (port->portType == 1 || port->portType == 2) {
        COffscrnPixMap* owner = PixMapOfPortOwner(port->ownerPixMap);
        if (owner != nullptr && owner->bitmap != 0) {
            shared = facts.depth == 24 || (transfer.flag & 1) != 0;
        } else if (owner != nullptr && mode >= 0 && mode <= 256) {
            DrawIntoMapBits(owner, port, image, facts, s, d, transfer.flag);
            return;
        } else {
            shared = owner != nullptr;
        }
    }
    // A 1-bit image with source-or keeps its clear bits transparent whatever
    // the back colour, which the direct path does exactly.
    if (facts.depth == 1 && transfer.flag == 1)
        shared = false;
    if (shared && DrawThroughSharedMap(port, image, facts, s, d, transfer))
        return;
    DrawDirectly(port, image, facts, s, d, transfer);
}

// floor and ceiling of n * a / b for b > 0, in 64 bits.
static int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

static int64_t CeilDiv(int64_t a, int64_t b)
{
    return -FloorDiv(-a, b);
}

static bool VisibleArea(const DrawPort* port, const LongRect* r, LongRect* out)
{
    RECT box;
    DWORD v = GetVersion();
    int16_t version = static_cast<int16_t>(((v & 0xFF) << 8) | ((v >> 8) & 0xFF));
    if (version >= 0x030A && GetClipBox(port->dc, &box) != ERROR) {
        LongRect visible;
        RectToLongRect(&box, &visible);
        return SectLongRect(&visible, r, out) != 0;
    }
    *out = *r;
    return !EmptyLongRect(out);
}

void PortDrawPixMap(int16_t verb, const LongRect* rect, const PaintObjectData* image)
{
    DrawPort* port = CurrentPort();
    if (!port || !rect)
        return;
    PreparePenAndFill();
    PortProcTable* procs = LivePortProcs();
    if (verb & kVerbFrame) {
        static const uint8_t kAllSet[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        ColorStruct fore = port->foreColor, back = port->backColor;
        procs->setPenPatternAndColors(kAllSet, &fore, &back);
        procs->setPenSize(1, 1);
        procs->rect(kVerbFrame, rect);
        port = CurrentPort();
    }
    if (!(verb & kVerbFill) || !port->dc)
        return;
    PaintImageInfo facts;
    if (!ReadPaintImageInfo(image, &facts))
        return;
    LongRect visible;
    if (!VisibleArea(port, rect, &visible))
        return;
    int64_t rw = static_cast<int64_t>(rect->right) - rect->left;
    int64_t rh = static_cast<int64_t>(rect->bottom) - rect->top;
    if (rw <= 0 || rh <= 0)
        return;
    RECT source;
    source.left = static_cast<int16_t>(FloorDiv(facts.width * (static_cast<int64_t>(visible.left) - rect->left), rw));
    source.right = static_cast<int16_t>(CeilDiv(facts.width * (static_cast<int64_t>(visible.right) - rect->left), rw));
    source.top = static_cast<int16_t>(FloorDiv(facts.height * (static_cast<int64_t>(visible.top) - rect->top), rh));
    source.bottom = static_cast<int16_t>(CeilDiv(facts.height * (static_cast<int64_t>(visible.bottom) - rect->top), rh));
    // The document rectangle of exactly those pixels.
    LongRect part;
    part.left = static_cast<Fixed>(rect->left + rw * source.left / facts.width);
    part.right = static_cast<Fixed>(rect->left + rw * source.right / facts.width);
    part.top = static_cast<Fixed>(rect->top + rh * source.top / facts.height);
    part.bottom = static_cast<Fixed>(rect->top + rh * source.bottom / facts.height);
    RECT dest;
    LongRectToRect(&part, &dest);
    int16_t mode = port->penMode;
    if (GetAppGlobalShort(kAppGlobalPostScriptDisplay) != 0 && facts.depth > 1)
        mode = 8;
    PortDrawBits(image, &source, &dest, mode);
}
