// COffscrnPixMap: the document rectangle a map covers and its pixel size.
#include <cstdlib>
#include <cstring>

#include "basalt/basalt.h"
#include "basalt/offscreen_pixmap.h"
#include "basalt/pixmap_record.h"
#include "win/global_memory.h"
#include "win/gdi.h"

namespace {

constexpr int32_t kLargestRowBytes = 0xFFFF;

bool SameRect(const LongRect& a, const LongRect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

bool IsZeroSizeRect(const LongRect& r)
{
    return r.right == r.left || r.bottom == r.top;
}

Fixed WholeFixed(int32_t n)
{
    return static_cast<Fixed>(static_cast<uint32_t>(n) << 16);
}

// The new pixel count for a side that goes from oldSide to newSide document
// units: FixRound of the scaled count (StrechBound, ExpandBound).
int32_t RoundedScaledCount(Fixed newSide, Fixed oldSide, int32_t pixels)
{
    const ServiceCaller& services = BasaltServices();
    Fixed ratio = services.FixDiv(newSide, oldSide);
    return services.FixRound(services.FixMul(ratio, WholeFixed(pixels)));
}

// The same, truncated after adding one half (ResetBounds); below 1 is 1.
int32_t TruncatedScaledCount(Fixed newSide, Fixed oldSide, int32_t pixels)
{
    const ServiceCaller& services = BasaltServices();
    Fixed ratio = services.FixDiv(newSide, oldSide);
    Fixed scaled = services.FixMul(ratio, WholeFixed(pixels));
    int32_t count = static_cast<int32_t>((static_cast<int64_t>(scaled) + 0x8000) >> 16);
    return count < 1 ? 1 : count;
}

// Paints the whole of dc's bitmap white.
void PaintWhite(HDC dc, int width, int height)
{
    int oldRop = SetROP2(dc, R2_COPYPEN);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(WHITE_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Rectangle(dc, 0, 0, width, height);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    SetROP2(dc, oldRop);
}

void SetPixel(const PixelImage& image, int32_t x, int32_t y, int32_t value)
{
    uint8_t* row = image.bits + static_cast<size_t>(image.height - 1 - y) * image.rowBytes;
    switch (image.depth) {
    case 1: {
        uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
        row[x / 8] = static_cast<uint8_t>(value != 0 ? row[x / 8] | bit : row[x / 8] & ~bit);
        break;
    }
    case 4:
        row[x / 2] = static_cast<uint8_t>(x % 2 == 0 ? (row[x / 2] & 0x0F) | value << 4
                                                     : (row[x / 2] & 0xF0) | (value & 0x0F));
        break;
    case 8:
        row[x] = static_cast<uint8_t>(value);
        break;
    default:
        row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = 0xFF;
        break;
    }
}

PixMapRecord RowsRecord(uint8_t* rows, int32_t rowBytes, RECT area, int depth)
{
    PixMapRecord record = {};
    record.rows = rows;
    record.rowBytes = static_cast<uint16_t>(rowBytes);
    record.bounds = area;
    record.bitsPerPixel = static_cast<int16_t>(depth == 24 ? 32 : depth);
    return record;
}

} // namespace

void COffscrnPixMap::SetBound(LongRect* r)
{
    POINT size = GetPixelCount();
    LongRect next;
    if (r == nullptr) {
        next = {0, 0, WholeFixed(size.y), WholeFixed(size.x)};
    } else {
        next = *r;
        if (IsZeroSizeRect(next)) {
            next.bottom = next.top + WholeFixed(size.y);
            next.right = next.left + WholeFixed(size.x);
        }
    }
    if (SameRect(next, bounds))
        return;
    bounds = next;
    if (objectId != 0)
        BasaltServices().SetObjectLongRect(&bounds, objectId);
    SetPortView();
}

void COffscrnPixMap::GetBound(LongRect* out)
{
    if (out != nullptr)
        *out = bounds;
}

RECT* COffscrnPixMap::SetFRect(RECT* r)
{
    if (r == nullptr) {
        SetBound(nullptr);
        return r;
    }
    LongRect area = {};
    BasaltServices().RectToLongRect(r, &area);
    SetBound(&area);
    return r;
}

RECT* COffscrnPixMap::GetFactoredBounds(RECT* out)
{
    if (out != nullptr)
        BasaltServices().LongRectToRect(&bounds, out);
    return out;
}

void COffscrnPixMap::OffsetFactoredBounds(int16_t dh, int16_t dv)
{
    const ServiceCaller& services = BasaltServices();
    Fixed dx = services.WindowLengthToDocH(dh);
    Fixed dy = services.WindowLengthToDocV(dv);
    services.OffsetLongRect(&bounds, dx, dy);
}

int16_t COffscrnPixMap::ResetFactoredBounds(RECT* r, signed char clear)
{
    if (r == nullptr)
        return -1;
    LongRect area = {};
    BasaltServices().RectToLongRect(r, &area);
    return ResetBounds(&area, clear);
}

int16_t COffscrnPixMap::ResizePixMap(int16_t width, int16_t height, LongRect* r)
{
    PixelImage image;
    if (!Image(&image) || width < 1 || height < 1)
        return -1;
    if (width == image.width && height == image.height) {
        if (r != nullptr) {
            bounds = *r;
            if (objectId != 0)
                BasaltServices().SetObjectLongRect(&bounds, objectId);
        }
        return 0;
    }
    int32_t rowBytes = RowBytesFor(width, image.depth);
    if (rowBytes > kLargestRowBytes)
        return -1;
    bool wasOffscreen = offscreenState == 1;
    if (wasOffscreen)
        EndOffscreen();
    int32_t size = PaintDataSize(image.colorCount, rowBytes, height);
    DeleteOffDC();
    int16_t result = 0;
    if (ResizeStorage(size) != 0) {
        result = -1;
    } else {
        PaintObjectData* data = static_cast<PaintObjectData*>(DereferenceStorage());
        data->rowBytes = static_cast<uint16_t>(rowBytes);
        data->info.biWidth = width;
        data->info.biHeight = height;
        if (r != nullptr) {
            bounds = *r;
            if (objectId != 0)
                BasaltServices().SetObjectLongRect(&bounds, objectId);
        }
    }
    if (wasOffscreen && BeginOffscreen() != 0 && result == 0)
        result = -2;
    return result;
}

int16_t COffscrnPixMap::StrechBound(LongRect* r)
{
    if (r == nullptr)
        return -1;
    COffscrnPixMap* clone = Clone();
    if (clone == nullptr)
        return -1;
    POINT size = GetPixelCount();
    Fixed boundsWidth = bounds.right - bounds.left;
    Fixed boundsHeight = bounds.bottom - bounds.top;
    int32_t width = std::abs(RoundedScaledCount(r->right - r->left, boundsWidth, size.x));
    int32_t height = std::abs(RoundedScaledCount(r->bottom - r->top, boundsHeight, size.y));
    if (width == 0)
        width = 1;
    if (height == 0)
        height = 1;
    if (width > INT16_MAX || height > INT16_MAX
        || ResizePixMap(static_cast<int16_t>(width), static_cast<int16_t>(height), nullptr) != 0) {
        clone->Dispose();
        return -1;
    }
    ClearImage();
    if (BeginOffscreen() != 0) {
        // The image is not lost: the clone's bytes are the map's again.
        CStorageObject* kept = StealDataAndDispose(clone);
        if (kept != nullptr)
            kept->Dispose();
        return -1;
    }
    clone->copyMode = 0;
    clone->DrawAll(1);
    EndOffscreen();
    SetBound(r);
    clone->Dispose();
    return 0;
}

int16_t COffscrnPixMap::ResetBounds(LongRect* r, signed char clear)
{
    if (r == nullptr)
        return -1;
    BeginBitModify();
    int16_t result = 0;
    bool sameSize = r->right - r->left == bounds.right - bounds.left
                 && r->bottom - r->top == bounds.bottom - bounds.top;
    if (bitmap != 0) {
        BITMAP info;
        if ((offDC == 0 && MakeOffDC() != 0) || GetObject(bitmap, sizeof info, &info) == 0) {
            EndBitModify();
            return -1;
        }
        HBITMAP old = bitmap;
        bool grows = r->right - r->left > bounds.right - bounds.left
                  || r->bottom - r->top > bounds.bottom - bounds.top;
        int width = info.bmWidth;
        int height = info.bmHeight;
        if (!sameSize) {
            width = TruncatedScaledCount(r->right - r->left, bounds.right - bounds.left, info.bmWidth);
            height = TruncatedScaledCount(r->bottom - r->top, bounds.bottom - bounds.top, info.bmHeight);
            HBITMAP fresh = CreateCompatibleBitmap(offDC, width, height);
            if (fresh == 0) {
                EndBitModify();
                return -1;
            }
            SelectObject(offDC, fresh);
            bitmap = fresh;
            if (clear != 0) {
                DeleteObject(old);
                old = 0;
            }
        }
        bounds = *r;
        if (clear != 0 || grows)
            PaintWhite(offDC, width, height);
        if (clear == 0 && old != bitmap) {
            HDC from = CreateCompatibleDC(offDC);
            if (from == 0) {
                result = -1;
            } else {
                HGDIOBJ previous = SelectObject(from, old);
                int w = width < info.bmWidth ? width : info.bmWidth;
                int h = height < info.bmHeight ? height : info.bmHeight;
                BitBlt(offDC, 0, 0, w, h, from, 0, 0, SRCCOPY);
                SelectObject(from, previous);
                DeleteDC(from);
            }
            DeleteObject(old);
        }
        EndBitModify();
        return result;
    }
    if (sameSize || clear == 0) {
        bounds = *r;
        EndBitModify();
        return 0;
    }
    PixelImage image;
    int32_t colors = 0;
    int depth = 0;
    POINT size = {};
    if (Image(&image)) {
        colors = image.colorCount;
        depth = image.depth;
        size = {static_cast<int16_t>(image.width), static_cast<int16_t>(image.height)};
    } else {
        EndBitModify();
        return -1;
    }
    int32_t width = TruncatedScaledCount(r->right - r->left, bounds.right - bounds.left, size.x);
    int32_t height = TruncatedScaledCount(r->bottom - r->top, bounds.bottom - bounds.top, size.y);
    int32_t rowBytes = RowBytesFor(width, depth);
    if (width > INT16_MAX || height > INT16_MAX || rowBytes > kLargestRowBytes) {
        EndBitModify();
        return -1;
    }
    result = ResizeStorage(PaintDataSize(colors, rowBytes, height));
    if (result == 0) {
        PaintObjectData* data = static_cast<PaintObjectData*>(DereferenceStorage());
        data->rowBytes = static_cast<uint16_t>(rowBytes);
        data->info.biWidth = width;
        data->info.biHeight = height;
        bounds = *r;
        ClearImage();
    }
    EndBitModify();
    return result;
}

int16_t COffscrnPixMap::ExpandBound(LongRect* r)
{
    const ServiceCaller& services = BasaltServices();
    PixelImage image;
    if (r == nullptr || !Image(&image))
        return -1;
    int32_t oldWidth = image.width;
    int32_t oldHeight = image.height;
    int32_t oldRowBytes = image.rowBytes;
    LongRect oldBounds = bounds;
    int32_t width = RoundedScaledCount(r->right - r->left, bounds.right - bounds.left, oldWidth);
    int32_t height = RoundedScaledCount(r->bottom - r->top, bounds.bottom - bounds.top, oldHeight);
    if (width < 1)
        width = 1;
    if (height < 1)
        height = 1;
    RECT place = {};
    int32_t rowBytes = RowBytesFor(width, image.depth);
    if (width > INT16_MAX || height > INT16_MAX || rowBytes > kLargestRowBytes
        || RectFromMardelSpace(&place, r) != 0)
        return -1;
    int32_t needed = PaintDataSize(image.colorCount, rowBytes, height);
    bool grewFirst = GetStorageSize() <= needed;
    if (grewFirst && ResizePixMap(static_cast<int16_t>(width), static_cast<int16_t>(height), r) != 0)
        return -1;
    if (!Image(&image))
        return -1;
    RECT oldArea = {0, 0, static_cast<int16_t>(oldWidth), static_cast<int16_t>(oldHeight)};
    RECT newArea = {place.left, place.top, static_cast<int16_t>(place.left + width),
                    static_cast<int16_t>(place.top + height)};
    PixMapRecord from = RowsRecord(image.bits, oldRowBytes, oldArea, image.depth);
    PixMapRecord to = RowsRecord(image.bits, rowBytes, newArea, image.depth);
    RECT sourceRect = oldArea;
    RECT targetRect = oldArea;
    if (services.StretchPixMapRect(&from, &to, &sourceRect, &targetRect, 0, 0, 0) != 0) {
        int32_t oldRows = oldRowBytes * oldHeight;
        Handle copy = services.NewHandle(oldRows, GMEM_MOVEABLE);
        uint8_t* held = copy != 0 ? static_cast<uint8_t*>(services.HLock(copy)) : nullptr;
        if (held == nullptr) {
            if (copy != 0)
                services.DisposeHandle(copy);
            if (grewFirst)
                ResizePixMap(static_cast<int16_t>(oldWidth), static_cast<int16_t>(oldHeight),
                             &oldBounds);
            return -1;
        }
        services.BlockMove(image.bits, held, oldRows);
        from.rows = held;
        services.StretchPixMapRect(&from, &to, &sourceRect, &targetRect, 0, 0, 0);
        services.DisposeHandle(copy);
    }
    if (!grewFirst) {
        ResizePixMap(static_cast<int16_t>(width), static_cast<int16_t>(height), r);
        if (!Image(&image))
            return -1;
    }
    int32_t background = image.depth == 24 ? 0 : GetNearestColor(&fillColor);
    int32_t oldLeft = -place.left;
    int32_t oldTop = -place.top;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            bool inside = x >= oldLeft && x < oldLeft + oldWidth && y >= oldTop
                       && y < oldTop + oldHeight;
            if (!inside)
                SetPixel(image, x, y, background);
        }
    return 0;
}
