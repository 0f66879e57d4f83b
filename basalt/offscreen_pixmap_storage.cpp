// COffscrnPixMap: construction, conversion into a paint object, disposal and
// copying.
#include <cstring>
#include <new>

#include "basalt/basalt.h"
#include "basalt/display_caps.h"
#include "basalt/offscreen_pixmap.h"
#include "win/gdi.h"

namespace {

constexpr int16_t kPaintObjectKind = 55;
constexpr size_t kRecordKind = 8;
constexpr size_t kRecordDrawMode = 13;
constexpr size_t kRecordForeColor = 46;
constexpr size_t kRecordBackColor = 52;
constexpr int16_t kDrawModeOfNewPaintObject = 8;
constexpr int32_t kLargestRowBytes = 0xFFFF;

// The rule the pixel maps use for a rectangle with no extent: one of its sides
// has zero length. (EmptyLongRect, where only a reversed side is empty, is the
// geometry's rule; a map needs a nonzero size in both directions.)
bool IsZeroSizeRect(const LongRect& r)
{
    return r.right == r.left || r.bottom == r.top;
}

uint8_t* RecordOf(int16_t objectId)
{
    return reinterpret_cast<uint8_t*>(BasaltServices().GetObjectRecord(objectId));
}

RGBQUAD QuadOfRecordColor(const uint8_t* record, size_t offset)
{
    RGBColor color;
    std::memcpy(&color, record + offset, sizeof color);
    return QuadOf(color);
}

// A bitmap in the screen's format: the format of a 1 x 1 bitmap of the
// screen's planes and bits per pixel selected into a memory DC.
HBITMAP CreateScreenCompatibleBitmap(int width, int height)
{
    HDC memory = CreateCompatibleDC(0);
    if (memory == 0)
        return 0;
    HBITMAP probe = CreateBitmap(1, 1, GetDisplayCaps(PLANES), GetDisplayCaps(BITSPIXEL), nullptr);
    HBITMAP result = 0;
    if (probe != 0) {
        HGDIOBJ old = SelectObject(memory, probe);
        result = CreateCompatibleBitmap(memory, width, height);
        SelectObject(memory, old);
        DeleteObject(probe);
    }
    DeleteDC(memory);
    return result;
}

// A copy of a device bitmap of the same size and format.
HBITMAP CopyDeviceBitmap(HBITMAP source, HDC sourceDC)
{
    BITMAP info;
    if (GetObject(source, sizeof info, &info) == 0)
        return 0;
    HDC target = CreateCompatibleDC(sourceDC);
    if (target == 0)
        return 0;
    HBITMAP copy = CreateBitmap(info.bmWidth, info.bmHeight, info.bmPlanes, info.bmBitsPixel, nullptr);
    if (copy == 0) {
        DeleteDC(target);
        return 0;
    }
    HGDIOBJ oldTarget = SelectObject(target, copy);
    HDC from = sourceDC;
    HDC temporary = 0;
    HGDIOBJ oldSource = 0;
    if (from == 0) {
        temporary = CreateCompatibleDC(0);
        if (temporary != 0)
            oldSource = SelectObject(temporary, source);
        from = temporary;
    }
    if (from != 0)
        BitBlt(target, 0, 0, info.bmWidth, info.bmHeight, from, 0, 0, SRCCOPY);
    if (temporary != 0) {
        SelectObject(temporary, oldSource);
        DeleteDC(temporary);
    }
    SelectObject(target, oldTarget);
    DeleteDC(target);
    if (from == 0) {
        DeleteObject(copy);
        return 0;
    }
    return copy;
}

} // namespace

COffscrnPixMap* MakeOffscrnPixMap()
{
    void* block = BasaltServices().NewPtrClear(sizeof(COffscrnPixMap));
    if (block == nullptr)
        return nullptr;
    return new (block) COffscrnPixMap();
}

bool COffscrnPixMap::Image(PixelImage* image)
{
    if (bitmap != 0 || storage == 0)
        return false;
    void* block = DereferenceStorage();
    return PixelImageOf(block, GetStorageSize(), image);
}

COffscrnPixMap* COffscrnPixMap::Clone()
{
    COffscrnPixMap* clone = MakeOffscrnPixMap();
    if (clone == nullptr)
        return nullptr;
    // Field by field: the clone is a plain map whatever class this one is.
    clone->storage = storage;
    clone->state = state;
    clone->inHandle = inHandle;
    clone->objectId = objectId;
    clone->zeroFill = zeroFill;
    clone->bounds = bounds;
    clone->copyMode = copyMode;
    clone->fillColor = fillColor;
    clone->offDC = offDC;
    clone->bitmap = bitmap;
    clone->reserved = reserved;
    clone->port = port;
    clone->maskProcs = maskProcs;
    clone->maskMap = maskMap;
    clone->offscreenState = offscreenState;
    clone->foreQuad = foreQuad;
    clone->backQuad = backQuad;
    clone->savedBitmap = savedBitmap;
    if (clone->Copy(this) == 0)
        return nullptr;
    return clone;
}

int16_t COffscrnPixMap::IOffPixMap(LongRect* boundsArg, int16_t depth, int16_t width,
                                   int16_t height, RGBColor* fill, int32_t flags)
{
    const ServiceCaller& services = BasaltServices();
    copyMode = 0;
    offDC = 0;
    bitmap = 0;
    reserved = 0;
    port = nullptr;
    maskProcs = nullptr;
    maskMap = nullptr;
    offscreenState = 0;
    storage = 0;
    objectId = 0;
    foreQuad = kBlackQuad;
    backQuad = kWhiteQuad;
    savedBitmap = 0;

    LongRect area = {};
    if (boundsArg != nullptr)
        area = *boundsArg;
    if (boundsArg == nullptr && width != 0 && height != 0) {
        RECT window = {0, 0, width, height};
        services.RectToLongRect(&window, &area);
    }
    if (width == 0 || height == 0) {
        if (boundsArg == nullptr || IsZeroSizeRect(area))
            return -1;
        RECT pixels = {};
        services.LongRectToRect(&area, &pixels);
        width = static_cast<int16_t>(pixels.right - pixels.left);
        height = static_cast<int16_t>(pixels.bottom - pixels.top);
    }
    if (width < 1 || height < 1)
        return -1;

    uint32_t bits = static_cast<uint32_t>(flags);
    if ((bits & kPixMapDeviceFlag) != 0) {
        if (depth == 1)
            bitmap = CreateBitmap(width, height, 1, 1, nullptr);
        else
            bitmap = CreateScreenCompatibleBitmap(width, height);
        if (bitmap == 0)
            return -1;
        SetBound(&area);
    } else {
        if (depth == 0)
            depth = GetDisplayDepth();
        if (!IsPixelDepth(depth))
            return -1;
        int32_t rowBytes = RowBytesFor(width, depth);
        if (rowBytes > kLargestRowBytes)
            return -1;
        int32_t colors = ColorCountForDepth(depth);
        int16_t error = IStorageObject(PaintDataSize(colors, rowBytes, height), 1, 0);
        if (error != 0)
            return error;
        PaintObjectData* data = static_cast<PaintObjectData*>(DereferenceStorage());
        if (data == nullptr)
            return -1;
        WritePaintHeader(data, width, height, depth, colors, static_cast<uint16_t>(area.left),
                         static_cast<uint16_t>(area.top));
        // Entries that the request leaves alone must still compare the same
        // every time (their reserved bytes take part in colour lookups).
        std::memset(reinterpret_cast<uint8_t*>(data) + kPaintHeaderSize, 0,
                    static_cast<size_t>(4 * colors));
        IPixMapCTable(flags, 0);
        SetBound(&area);
        SetFillColor(fill);
    }
    if ((bits & kPixMapNoClearFlag) == 0)
        ClearImage();
    return 0;
}

int16_t COffscrnPixMap::IOffscrnPixMap(RECT* rect, int16_t depth, int16_t, RGBColor* fill, int16_t,
                                       signed char)
{
    RECT window = {0, 0, 1, 1};
    if (rect != nullptr)
        window = *rect;
    LongRect area = {};
    BasaltServices().RectToLongRect(&window, &area);
    int kind = 3;
    if (depth == 0 || depth == GetDisplayDepth())
        kind = 2;
    else if (depth == 1)
        kind = 1;
    uint32_t request = static_cast<uint32_t>(ColorTableRequest(kind, 0));
    int32_t flags = static_cast<int32_t>(kPixMapDeviceFlag | request);
    return IOffPixMap(&area, depth, static_cast<int16_t>(window.right - window.left),
                      static_cast<int16_t>(window.bottom - window.top), fill, flags);
}

int16_t COffscrnPixMap::IFromMardelObj(int16_t id)
{
    const ServiceCaller& services = BasaltServices();
    uint8_t* record = RecordOf(id);
    if (record == nullptr)
        return -1;
    LongRect objectBounds = {};
    services.GetObjectLongRect(&objectBounds, id);
    if (record[kRecordKind] != kPaintObjectKind) {
        int16_t error = IOffPixMap(&objectBounds, 0, 0, 0, nullptr, ColorTableRequest(3, 0));
        if (error != 0)
            return error;
        if (BeginOffscreen() == 0) {
            services.DrawObject(id);
            EndOffscreen();
        }
        return 0;
    }
    bounds = objectBounds;
    copyMode = static_cast<int8_t>(record[kRecordDrawMode]);
    CStorageObject::IFromMardelObj(id);
    offDC = 0;
    bitmap = 0;
    reserved = 0;
    port = nullptr;
    maskProcs = nullptr;
    maskMap = nullptr;
    offscreenState = 0;
    foreQuad = QuadOfRecordColor(record, kRecordForeColor);
    backQuad = QuadOfRecordColor(record, kRecordBackColor);
    if (GetPixelDepth() == 1) {
        RGBColor back;
        std::memcpy(&back, record + kRecordBackColor, sizeof back);
        SetFillColor(&back);
    } else {
        SetFillColor(nullptr);
    }
    return 0;
}

int16_t COffscrnPixMap::ConvertToMardelObj()
{
    const ServiceCaller& services = BasaltServices();
    if (objectId != 0)
        return 0;
    if (bitmap != 0 && ConvertDevToDib() != 0)
        return -1;
    int16_t id = services.NewObjectId();
    if (id == -1)
        return -1;
    services.InitObjectRecord(kPaintObjectKind, id);
    services.SetObjectLongRect(&bounds, id);
    services.AdoptHandleAsObjectData(id, storage, 0);
    uint8_t* record = RecordOf(id);
    if (record != nullptr)
        record[kRecordDrawMode] = kDrawModeOfNewPaintObject;
    objectId = id;
    inHandle = 0;
    services.LockObjectData(id);
    return id;
}

void COffscrnPixMap::Dispose()
{
    while (offscreenState > 1) {
        int16_t before = offscreenState;
        EndBitModify();
        if (offscreenState == before)
            break;
    }
    if (offscreenState == 1)
        EndOffscreen();
    // A map still drawn into (its port not current) keeps its image's table.
    SetOneBitDrawingTable(false);
    DeleteOffDC();
    if (bitmap != 0)
        DeleteObject(bitmap);
    offDC = 0;
    bitmap = 0;
    CStorageObject::Dispose();
}

int16_t COffscrnPixMap::Copy(void* sourceAddress)
{
    COffscrnPixMap* source = static_cast<COffscrnPixMap*>(sourceAddress);
    offDC = 0;
    offscreenState = 0;
    bitmap = 0;
    copyMode = 0;
    reserved = 0;
    port = nullptr;
    maskProcs = nullptr;
    maskMap = nullptr;
    storage = 0;
    objectId = 0;
    if (source->bitmap != 0) {
        inHandle = 1;
        bitmap = CopyDeviceBitmap(source->bitmap, source->offDC);
        if (bitmap == 0) {
            Dispose();
            return 0;
        }
        return 1;
    }
    foreQuad = source->foreQuad;
    backQuad = source->backQuad;
    return CStorageObject::Copy(source);
}

int32_t COffscrnPixMap::CalcImageSize()
{
    if (bitmap != 0 || storage == 0)
        return 0;
    const PaintObjectData* data = static_cast<const PaintObjectData*>(DereferenceStorage());
    if (data == nullptr || GetStorageSize() < static_cast<int32_t>(kPaintHeaderSize))
        return 0;
    return PaintDataSize(data->colorCount, data->rowBytes, data->info.biHeight);
}

int16_t COffscrnPixMap::SetPixelCount(POINT, int16_t)
{
    return -1;
}
