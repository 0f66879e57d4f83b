// Brush and spray shapes: slots, rectangle lists, loading from resources.
#include "paint/brush_shapes.h"

#include <cstring>

#include "core/alerts.h"
#include "document/document_state.h"
#include "win/gdi.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/user_images.h"

namespace {

bool BrushPixelBlack(const uint8_t* bits, int32_t column, int32_t row)
{
    uint8_t byte = bits[2 * row + column / 8];
    return (byte & (0x80 >> (column % 8))) == 0;
}

void CoverBrushPixel(uint8_t* bits, int32_t column, int32_t row)
{
    bits[2 * row + column / 8] |= static_cast<uint8_t>(0x80 >> (column % 8));
}

// Black pixels in `column` from `row` downwards, minus 1.
int32_t BlackRunBelow(const uint8_t* bits, int32_t column, int32_t row)
{
    int32_t run = 0;
    while (row + run < kBrushShapeSide && BrushPixelBlack(bits, column, row + run))
        ++run;
    return run - 1;
}

// The rectangle found from the black pixel (column, row) of the shape's own
// bits: it widens to the right while the columns below stay at least as deep,
// and gives up depth for width only when that gains area.
BrushRect FindBrushRect(const uint8_t* bits, int32_t column, int32_t row)
{
    int32_t bestDepth = 0;
    int32_t bestArea = 1;
    int32_t k = column;
    for (; k < kBrushShapeSide && BrushPixelBlack(bits, k, row); ++k) {
        int32_t depth = BlackRunBelow(bits, k, row);
        if (k == column) {
            bestDepth = depth;
            continue;
        }
        if (depth >= bestDepth)
            continue;
        int32_t area = (depth + 1) * (k - column + 1);
        if (area <= bestArea)
            break;
        bestDepth = depth;
        bestArea = area;
    }
    BrushRect rect;
    rect.width = static_cast<int8_t>(k - column);
    rect.height = static_cast<int8_t>(bestDepth + 1);
    rect.x = static_cast<int8_t>(column - 8);
    rect.y = static_cast<int8_t>(row - 8);
    return rect;
}

Handle SpraySlot(int16_t index)
{
    if (index < 0 || index >= kSprayShapeCount)
        return 0;
    return TheDocumentState().sprayShapes[index];
}

void SetSpraySlot(int16_t index, Handle shape)
{
    if (index < 0 || index >= kSprayShapeCount)
        return;
    TheDocumentState().sprayShapes[index] = shape;
}

HINSTANCE ResourceModule()
{
    return GetModuleHandle(nullptr);
}

// Resizes *handle to `size` bytes, or makes a zeroed moveable handle of that
// size when there is none. False when memory runs out.
bool SizeShapeHandle(Handle* handle, int32_t size)
{
    if (*handle == 0) {
        *handle = NewHandle(size, GMEM_MOVEABLE | GMEM_ZEROINIT);
        return *handle != 0;
    }
    return SetHandleSize(handle, size) == 0 && GetHandleSize(*handle) == size;
}

// Copies the first 32 bytes of a 16 × 16 one-bit bitmap into `bits`; false
// (and `bits` untouched) when the resource is missing or of another shape.
bool ReadBrushBitmap(int resource, uint8_t* bits)
{
    HBITMAP bitmap = LoadBitmap(ResourceModule(), MAKEINTRESOURCE(resource));
    if (bitmap == 0)
        return false;
    BITMAP info = {};
    bool usable = GetObject(bitmap, sizeof info, &info) == sizeof info && info.bmPlanes == 1 &&
                  info.bmBitsPixel == 1 && info.bmWidth >= kBrushShapeSide &&
                  info.bmHeight >= kBrushShapeSide && info.bmWidthBytes == 2;
    uint8_t read[kBrushShapeBitsBytes];
    if (usable)
        usable = GetBitmapBits(bitmap, kBrushShapeBitsBytes, read) == kBrushShapeBitsBytes;
    DeleteObject(bitmap);
    if (usable)
        std::memcpy(bits, read, kBrushShapeBitsBytes);
    return usable;
}

void WriteShort(uint8_t* at, int16_t value)
{
    std::memcpy(at, &value, 2);
}

} // namespace

Handle GetBrushShape(int16_t index)
{
    if (index < 0 || index >= kBrushShapeCount)
        return 0;
    return TheDocumentState().brushShapes[index];
}

void SetBrushShape(int16_t index, Handle shape)
{
    if (index < 0 || index >= kBrushShapeCount)
        return;
    TheDocumentState().brushShapes[index] = shape;
}

int16_t InsertBytesAtStart(Handle* handle, const void* bytes, int32_t count)
{
    if (handle == nullptr || *handle == 0 || count < 0 || (count > 0 && bytes == nullptr))
        return nilHandleErr;
    if (count == 0)
        return 0;
    if (InsertHandleBytes(handle, 0, count) != 0)
        return MemError() != 0 ? MemError() : memFullErr;
    std::memcpy(HLock(*handle), bytes, static_cast<size_t>(count));
    return 0;
}

int16_t AddBrushShapeRects(Handle* shape)
{
    if (shape == nullptr || GetHandleSize(*shape) < kBrushShapeBitsBytes)
        return nilHandleErr;
    uint8_t bits[kBrushShapeBitsBytes];
    std::memcpy(bits, HLock(*shape), sizeof bits);
    uint8_t work[kBrushShapeBitsBytes];
    std::memcpy(work, bits, sizeof work);

    Handle list = NewHandle(0, GMEM_MOVEABLE);
    if (list == 0)
        return memFullErr;
    uint16_t count = 0;
    for (int32_t row = 0; row < kBrushShapeSide; ++row) {
        for (int32_t column = 0; column < kBrushShapeSide; ++column) {
            if (!BrushPixelBlack(work, column, row))
                continue;
            BrushRect rect = FindBrushRect(bits, column, row);
            if (InsertBytesAtStart(&list, &rect, kBrushRectBytes) != 0) {
                DisposeHandle(list);
                return memFullErr;
            }
            ++count;
            for (int32_t y = row; y < row + rect.height; ++y)
                for (int32_t x = column; x < column + rect.width; ++x)
                    CoverBrushPixel(work, x, y);
        }
    }
    if (InsertBytesAtStart(&list, &count, 2) != 0) {
        DisposeHandle(list);
        return memFullErr;
    }
    int32_t listBytes = GetHandleSize(list);
    if (SetHandleSize(shape, kBrushShapeBitsBytes + listBytes) != 0 ||
        GetHandleSize(*shape) != kBrushShapeBitsBytes + listBytes) {
        DisposeHandle(list);
        return memFullErr;
    }
    std::memcpy(static_cast<uint8_t*>(HLock(*shape)) + kBrushShapeBitsBytes, HLock(list),
                static_cast<size_t>(listBytes));
    DisposeHandle(list);
    return 0;
}

int16_t BrushShapeRects(Handle shape, BrushRect* rects, int16_t limit)
{
    int32_t size = GetHandleSize(shape);
    if (size < kBrushShapeBitsBytes + 2)
        return 0;
    const uint8_t* data = static_cast<const uint8_t*>(HLock(shape));
    uint16_t count;
    std::memcpy(&count, data + kBrushShapeBitsBytes, 2);
    int32_t room = (size - kBrushShapeBitsBytes - 2) / kBrushRectBytes;
    if (count > room)
        count = static_cast<uint16_t>(room);
    if (rects != nullptr) {
        int32_t copied = count < limit ? count : (limit > 0 ? limit : 0);
        std::memcpy(rects, data + kBrushShapeBitsBytes + 2, static_cast<size_t>(copied) * kBrushRectBytes);
    }
    return static_cast<int16_t>(count);
}

void LoadBrushShapes()
{
    for (int16_t i = 0; i < kBrushShapeCount; ++i) {
        Handle shape = GetBrushShape(i);
        if (!SizeShapeHandle(&shape, kBrushShapeLoadBytes))
            continue;
        ReadBrushBitmap(kBrushShapeResourceBase + i, static_cast<uint8_t*>(HLock(shape)));
        AddBrushShapeRects(&shape);
        SetBrushShape(i, shape);
    }
    TheDocumentState().brushShapeIndex = kDefaultBrushShapeNumber;
    BuildBrushCursors();
}

void LoadSprayShape(int16_t index)
{
    if (index < 0 || index >= kSprayShapeCount)
        return;
    HBITMAP bitmap = LoadBitmap(ResourceModule(), MAKEINTRESOURCE(kSprayShapeResourceBase + index));
    if (bitmap == 0) {
        AlertOutOfMemory();
        return;
    }
    BITMAP info = {};
    int32_t bytes = 0;
    if (GetObject(bitmap, sizeof info, &info) == sizeof info && info.bmPlanes == 1 &&
        info.bmBitsPixel == 1 && info.bmWidth > 0 && info.bmHeight > 0 &&
        info.bmWidthBytes > 0 && info.bmWidthBytes % 2 == 0 && info.bmWidth <= 8 * info.bmWidthBytes)
        bytes = info.bmHeight * info.bmWidthBytes;
    Handle shape = SpraySlot(index);
    Handle kept = shape;
    if (bytes == 0 || bytes + 9 > kHandleSizeCeiling || !SizeShapeHandle(&shape, bytes + 9)) {
        DeleteObject(bitmap);
        if (shape != kept)
            DisposeHandle(shape);
        AlertOutOfMemory();
        return;
    }
    uint8_t* data = static_cast<uint8_t*>(HLock(shape));
    if (GetBitmapBits(bitmap, bytes, data + kSprayShapeHeaderBytes) != bytes)
        std::memset(data + kSprayShapeHeaderBytes, 0xFF, static_cast<size_t>(bytes));
    WriteShort(data, info.bmWidth);
    WriteShort(data + 2, info.bmHeight);
    WriteShort(data + 4, info.bmWidthBytes);
    WriteShort(data + 6, 0);
    DeleteObject(bitmap);
    SetSpraySlot(index, shape);
}

void LoadSprayShapes()
{
    for (int16_t i = 0; i < kSprayShapeCount; ++i)
        LoadSprayShape(i);
    TheDocumentState().sprayShapeIndex = kDefaultSprayShapeNumber;
    BuildSprayCursors();
}

void LoadMissingSprayShapes()
{
    for (int16_t i = 0; i < kSprayShapeCount; ++i)
        if (SpraySlot(i) == 0)
            LoadSprayShape(i);
}
