// Presentations: metafile pictures played into the bounds, bitmaps and DIBs
// stretched into them. Bitmaps are kept as packed DIBs, so that what crosses
// to another process or into a stream is the same whatever the depth of the
// display that made them; a bitmap is made again for whoever asks for one.
#include "platform/ole/ole_presentation.h"

#include <cstring>

#include "platform/gdi/dib.h"
#include "platform/ole/ole_link.h"
#include "platform/user/clipboard.h"
#include "win/gdi.h"
#include "win/gdi_metafile.h"
#include "win/gdi_transfer.h"
#include "win/global_memory.h"
#include "win/user.h"
#include "win/user_clipboard.h"

namespace {

constexpr int kMaxExtent = 32767;  // the largest HIMETRIC extent an object may have
constexpr long kHimetricPerMetre = 100000;
constexpr long kHimetricPerInch = 2540;
constexpr long kTenthsOfMmPerMetre = 10000;

// Offsets of the BITMAPINFOHEADER's pixels-per-metre fields.
constexpr size_t kXPelsPerMeter = 24;
constexpr size_t kYPelsPerMeter = 28;

HANDLE MetafileToData(const OlePicture& picture)
{
    HGLOBAL bits = OleBlockOf(picture.bits);
    HMETAFILE metafile = bits ? SetMetaFileBits(bits) : 0;
    if (!metafile) {
        if (bits)
            GlobalFree(bits);
        return 0;
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(METAFILEPICT));
    auto* pict = block ? static_cast<METAFILEPICT*>(GlobalLock(block)) : nullptr;
    if (!pict) {
        if (block)
            GlobalFree(block);
        DeleteMetaFile(metafile);
        return 0;
    }
    pict->mm = picture.mm;
    pict->xExt = picture.xExt;
    pict->yExt = picture.yExt;
    pict->hMF = metafile;
    GlobalUnlock(block);
    return block;
}

bool MetafileFromData(HANDLE block, OlePicture* picture)
{
    if (!block || GlobalSize(block) < sizeof(METAFILEPICT))
        return false;
    const auto* pict = static_cast<const METAFILEPICT*>(GlobalLock(block));
    if (!pict)
        return false;
    METAFILEPICT copy = *pict;
    GlobalUnlock(block);
    HMETAFILE duplicate = copy.hMF ? CopyMetaFile(copy.hMF, nullptr) : 0;
    HGLOBAL bits = duplicate ? GetMetaFileBits(duplicate) : 0;
    DWORD size = bits ? GlobalSize(bits) : 0;
    const uint8_t* p = size ? static_cast<const uint8_t*>(GlobalLock(bits)) : nullptr;
    if (!p) {
        if (bits)
            GlobalFree(bits);
        return false;
    }
    OlePicture taken;
    taken.format = kOlePictureMetafile;
    taken.mm = copy.mm;
    taken.xExt = copy.xExt;
    taken.yExt = copy.yExt;
    taken.bits.assign(p, p + size);
    GlobalUnlock(bits);
    GlobalFree(bits);
    if (!OlePictureValid(taken))
        return false;
    *picture = std::move(taken);
    return true;
}

// The layout of a kept DIB; the bytes were checked when they were taken.
bool LayoutOf(const OlePicture& picture, DibLayout* layout)
{
    return DibReadLayout(picture.bits.data(), picture.bits.size(), kDibRgbColours, layout) &&
           layout->PackedSize() == picture.bits.size();
}

const BITMAPINFO* InfoOf(const OlePicture& picture)
{
    return reinterpret_cast<const BITMAPINFO*>(picture.bits.data());
}

// A DIB block from another program: its header is checked before anything
// behind it is read, and only the bytes it describes are kept.
bool DibFromData(UINT format, HANDLE block, OlePicture* picture)
{
    DWORD size = block ? GlobalSize(block) : 0;
    const uint8_t* p = size ? static_cast<const uint8_t*>(GlobalLock(block)) : nullptr;
    if (!p)
        return false;
    DibLayout layout;
    bool fits = DibReadLayout(p, size, kDibRgbColours, &layout) && layout.PackedSize() <= size &&
                layout.PackedSize() <= kOleMaxData;
    if (fits) {
        picture->format = static_cast<uint16_t>(format);
        picture->mm = picture->xExt = picture->yExt = 0;
        picture->bits.assign(p, p + layout.PackedSize());
    }
    GlobalUnlock(block);
    return fits;
}

uint16_t DibDepthOf(const BITMAP& info)
{
    int bits = info.bmPlanes * info.bmBitsPixel;
    return (bits == 1 || bits == 4 || bits == 8) ? static_cast<uint16_t>(bits) : 24;
}

// The bitmap's size in tenths of a millimetre, when it was given one, as the
// DIB's pixels per metre.
void PutResolution(HBITMAP bitmap, const BITMAP& info, uint8_t* header)
{
    DWORD dimension = GetBitmapDimension(bitmap);
    long width = LOWORD(dimension);
    long height = HIWORD(dimension);
    if (width <= 0 || height <= 0)
        return;
    uint32_t x = static_cast<uint32_t>(info.bmWidth * kTenthsOfMmPerMetre / width);
    uint32_t y = static_cast<uint32_t>(info.bmHeight * kTenthsOfMmPerMetre / height);
    memcpy(header + kXPelsPerMeter, &x, 4);
    memcpy(header + kYPelsPerMeter, &y, 4);
}

bool BitmapFromData(HANDLE data, OlePicture* picture)
{
    BITMAP info{};
    if (!data || GetObject(data, sizeof(info), &info) != sizeof(info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return false;
    uint16_t depth = DibDepthOf(info);
    uint32_t table = depth <= 8 ? (1u << depth) * 4 : 0;
    uint64_t image = static_cast<uint64_t>(DibStride(info.bmWidth, depth)) * static_cast<uint64_t>(info.bmHeight);
    if (kDibHeaderSize + table + image > kOleMaxData)
        return false;
    std::vector<uint8_t> bits(kDibHeaderSize + table + image);
    DibWriteHeader(bits.data(), info.bmWidth, info.bmHeight, depth, 0);
    HDC screen = GetDC(0);
    int rows = GetDIBits(screen, static_cast<HBITMAP>(data), 0, static_cast<UINT>(info.bmHeight),
                         bits.data() + kDibHeaderSize + table, reinterpret_cast<BITMAPINFO*>(bits.data()),
                         DIB_RGB_COLORS);
    ReleaseDC(0, screen);
    if (rows != info.bmHeight)
        return false;
    PutResolution(static_cast<HBITMAP>(data), info, bits.data());
    picture->format = kOlePictureBitmap;
    picture->mm = picture->xExt = picture->yExt = 0;
    picture->bits = std::move(bits);
    return true;
}

uint32_t HeaderField(const OlePicture& picture, size_t offset)
{
    return DibField32(picture.bits.data(), offset);
}

HANDLE BitmapToData(const OlePicture& picture)
{
    DibLayout layout;
    if (!LayoutOf(picture, &layout))
        return 0;
    HDC screen = GetDC(0);
    HBITMAP bitmap = CreateDIBitmap(screen, &InfoOf(picture)->bmiHeader, CBM_INIT,
                                    picture.bits.data() + layout.BitsOffset(), InfoOf(picture), DIB_RGB_COLORS);
    ReleaseDC(0, screen);
    uint32_t x = HeaderField(picture, kXPelsPerMeter);
    uint32_t y = HeaderField(picture, kYPelsPerMeter);
    if (bitmap && x && y)
        SetBitmapDimension(bitmap, static_cast<int>(layout.width * kTenthsOfMmPerMetre / x),
                           static_cast<int>(layout.height * kTenthsOfMmPerMetre / y));
    return bitmap;
}

// One extent of a DIB: by its own resolution when it has one, else as the
// display shows it.
int DibExtent(int32_t pixels, uint32_t pelsPerMetre, int pixelsPerInch)
{
    long long extent = pelsPerMetre ? (pixels * static_cast<long long>(kHimetricPerMetre) + pelsPerMetre / 2) /
                                          pelsPerMetre
                                    : pixels * static_cast<long long>(kHimetricPerInch) / pixelsPerInch;
    return extent < 1 ? 1 : extent > kMaxExtent ? kMaxExtent : static_cast<int>(extent);
}

OLESTATUS DrawMetafile(const OlePicture& picture, HMETAFILE* played, HDC dc, const RECT* bounds)
{
    if (!*played) {
        HGLOBAL bits = OleBlockOf(picture.bits);
        *played = bits ? SetMetaFileBits(bits) : 0;
        if (!*played) {
            if (bits)
                GlobalFree(bits);
            return OLE_ERROR_METAFILE;
        }
    }
    int saved = SaveDC(dc);
    if (!saved)
        return OLE_ERROR_HANDLE;
    // The picture's own records set its window; the viewport fits that window
    // into the bounds, on a screen or printer and inside a metafile being
    // recorded alike.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrg(dc, 0, 0);
    SetWindowExt(dc, picture.xExt ? picture.xExt : 1, picture.yExt ? picture.yExt : 1);
    SetViewportOrg(dc, bounds->left, bounds->top);
    SetViewportExt(dc, bounds->right - bounds->left, bounds->bottom - bounds->top);
    BOOL drawn = PlayMetaFile(dc, *played);
    RestoreDC(dc, saved);
    return drawn ? OLE_OK : OLE_ERROR_DRAW;
}

OLESTATUS DrawDib(const OlePicture& picture, HDC dc, const RECT* bounds)
{
    DibLayout layout;
    if (!LayoutOf(picture, &layout))
        return OLE_ERROR_DRAW;
    int saved = SaveDC(dc);
    if (!saved)
        return OLE_ERROR_HANDLE;
    // Colour pictures keep their colours when shrunk.
    SetStretchBltMode(dc, COLORONCOLOR);
    int rows = StretchDIBits(dc, bounds->left, bounds->top, bounds->right - bounds->left,
                             bounds->bottom - bounds->top, 0, 0, layout.width, layout.height,
                             picture.bits.data() + layout.BitsOffset(), InfoOf(picture), DIB_RGB_COLORS, SRCCOPY);
    RestoreDC(dc, saved);
    return rows ? OLE_OK : OLE_ERROR_DRAW;
}

} // namespace

bool OleIsPictureFormat(UINT format)
{
    return format == CF_METAFILEPICT || format == CF_BITMAP || format == CF_DIB;
}

HANDLE OlePictureToData(const OlePicture& picture)
{
    if (picture.bits.empty())
        return 0;
    switch (picture.format) {
    case kOlePictureMetafile:
        return MetafileToData(picture);
    case kOlePictureBitmap:
        return BitmapToData(picture);
    case kOlePictureDib:
        return OleBlockOf(picture.bits);
    default:
        return 0;
    }
}

bool OlePictureFromData(UINT format, HANDLE data, OlePicture* picture)
{
    switch (format) {
    case CF_METAFILEPICT:
        return MetafileFromData(data, picture);
    case CF_BITMAP:
        return BitmapFromData(data, picture);
    case CF_DIB:
        return DibFromData(format, data, picture);
    default:
        return false;
    }
}

bool OlePictureOfObject(LPOLEOBJECT object, OlePicture* picture)
{
    if (!object || !object->lpvtbl || !object->lpvtbl->GetData)
        return false;
    for (UINT format : {CF_METAFILEPICT, CF_DIB, CF_BITMAP}) {
        HANDLE data = 0;
        if (object->lpvtbl->GetData(object, static_cast<OLECLIPFORMAT>(format), &data) != OLE_OK || !data)
            continue;
        bool taken = OlePictureFromData(format, data, picture);
        ClipboardFreeData(format, data);
        if (taken)
            return true;
    }
    return false;
}

OLESTATUS OlePictureDraw(const OlePicture& picture, HMETAFILE* played, HDC dc, const RECT* bounds)
{
    if (picture.bits.empty())
        return OLE_ERROR_BLANK;
    if (picture.format == kOlePictureMetafile)
        return DrawMetafile(picture, played, dc, bounds);
    return DrawDib(picture, dc, bounds);
}

bool OlePictureExtents(const OlePicture& picture, RECT* bounds)
{
    if (picture.bits.empty())
        return false;
    bounds->left = 0;
    bounds->top = 0;
    if (picture.format == kOlePictureMetafile) {
        bounds->right = picture.xExt;
        bounds->bottom = picture.yExt;
        return true;
    }
    DibLayout layout;
    if (!LayoutOf(picture, &layout))
        return false;
    HDC screen = GetDC(0);
    int x = GetDeviceCaps(screen, LOGPIXELSX);
    int y = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(0, screen);
    bounds->right = DibExtent(layout.width, HeaderField(picture, kXPelsPerMeter), x > 0 ? x : 96);
    bounds->bottom = DibExtent(layout.height, HeaderField(picture, kYPelsPerMeter), y > 0 ? y : 96);
    return true;
}
