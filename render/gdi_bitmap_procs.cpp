// Paint images drawn into the current port: the visible part of an image is
// cut out in whole source pixels, and the transfer mode picks a raster
// operation. Image blocks come from documents and the clipboard, so their
// header is checked against the memory block that holds them before a byte of
// the rows is read.
#include "render/gdi_bitmap_procs.h"

#include <cstring>

#include "core/app_globals.h"
#include "render/draw_port.h"
#include "render/gdi_shape_frame.h"
#include "render/gdi_shape_procs.h"
#include "render/state_procs.h"
#include "render/view_mapping.h"
#include "shell/palettes/color_model.h"
#include "win/gdi.h"
#include "win/gdi_transfer.h"
#include "win/global_memory.h"
#include "win/system.h"

namespace {

constexpr uint32_t kImageHeaderSize = 52;
constexpr uint32_t kInfoOffset = 12;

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
    auto* bytes = reinterpret_cast<const uint8_t*>(image);
    // The table is used from a copy: a one-bit image takes the port's colours
    // without its own table changing.
    ImageInfo info;
    memcpy(&info.header, bytes + kInfoOffset, sizeof info.header);
    info.header.biClrUsed = static_cast<DWORD>(facts.colors);
    memcpy(info.colors, bytes + kImageHeaderSize, 4u * static_cast<uint32_t>(facts.colors));
    const void* bits = bytes + facts.bitsOffset;
    HDC dc = port->dc;
    const RECT& d = *dest;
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
    StretchDIBits(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, s.left, facts.height - s.bottom,
                  s.right - s.left, s.bottom - s.top, bits, reinterpret_cast<const BITMAPINFO*>(&info),
                  DIB_RGB_COLORS, transfer.rop);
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
