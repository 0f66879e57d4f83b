// The brush and spray tools' cursors: the current shape inverting the screen,
// and a checkered variant of it.
#include <cstring>
#include <vector>

#include "core/app_globals.h"
#include "document/document_state.h"
#include "paint/brush_shapes.h"
#include "win/module.h"
#include "win/user_input.h"
#include "win/user_paint.h"

namespace {

constexpr int32_t kFirstBrushCursorVariable = 343;

HCURSOR gSecondBrushCursor = 0;
HCURSOR gSprayCursors[2] = {0, 0};

int32_t PlaneRowBytes(int32_t width)
{
    return ((width + 15) / 16) * 2;
}

void DestroyCursorIn(HCURSOR* cursor)
{
    if (*cursor != 0)
        DestroyCursor(*cursor);
    *cursor = 0;
}

void DestroyBrushCursors()
{
    HCURSOR first = static_cast<HCURSOR>(GetAppGlobalShort(kFirstBrushCursorVariable));
    DestroyCursorIn(&first);
    SetAppGlobalShort(kFirstBrushCursorVariable, 0);
    DestroyCursorIn(&gSecondBrushCursor);
}

void DestroySprayCursors()
{
    DestroyCursorIn(&gSprayCursors[0]);
    DestroyCursorIn(&gSprayCursors[1]);
}

// Makes the plain and checkered cursors of a shape; both 0 when the planes
// cannot be made or the platform refuses.
void MakeShapeCursors(const uint8_t* bits, int32_t rowBytes, int32_t shapeWidth, int32_t shapeHeight,
                      int32_t hotX, int32_t hotY, HCURSOR* plain, HCURSOR* checkered)
{
    *plain = 0;
    *checkered = 0;
    int32_t width = GetSystemMetrics(SM_CXCURSOR);
    int32_t height = GetSystemMetrics(SM_CYCURSOR);
    if (width <= 0 || height <= 0)
        return;
    int32_t planeBytes = PlaneRowBytes(width) * height;
    std::vector<uint8_t> andPlane(static_cast<size_t>(planeBytes));
    std::vector<uint8_t> xorPlane(static_cast<size_t>(planeBytes));
    HINSTANCE module = GetModuleHandle(nullptr);
    if (!MakeShapeCursorPlanes(bits, rowBytes, shapeWidth, shapeHeight, width, height, false,
                               andPlane.data(), xorPlane.data(), planeBytes))
        return;
    *plain = CreateCursor(module, hotX, hotY, width, height, andPlane.data(), xorPlane.data());
    MakeShapeCursorPlanes(bits, rowBytes, shapeWidth, shapeHeight, width, height, true,
                          andPlane.data(), xorPlane.data(), planeBytes);
    *checkered = CreateCursor(module, hotX, hotY, width, height, andPlane.data(), xorPlane.data());
}

} // namespace

bool MakeShapeCursorPlanes(const uint8_t* bits, int32_t bitsRowBytes, int32_t shapeWidth,
                           int32_t shapeHeight, int32_t width, int32_t height, bool checkered,
                           uint8_t* andPlane, uint8_t* xorPlane, int32_t planeBytes)
{
    if (bits == nullptr || andPlane == nullptr || xorPlane == nullptr || shapeWidth <= 0 ||
        shapeHeight <= 0 || width <= 0 || height <= 0 || bitsRowBytes * 8 < shapeWidth)
        return false;
    int32_t rowBytes = PlaneRowBytes(width);
    if (planeBytes < rowBytes * height)
        return false;
    std::memset(andPlane, 0xFF, static_cast<size_t>(rowBytes * height));
    std::memset(xorPlane, 0, static_cast<size_t>(rowBytes * height));
    int32_t copiedWidth = shapeWidth < width ? shapeWidth : width;
    int32_t copiedHeight = shapeHeight < height ? shapeHeight : height;
    for (int32_t y = 0; y < copiedHeight; ++y) {
        const uint8_t* row = bits + y * bitsRowBytes;
        for (int32_t x = 0; x < copiedWidth; ++x)
            if ((row[x / 8] & (0x80 >> (x % 8))) == 0)
                xorPlane[y * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    if (!checkered)
        return true;
    for (int32_t i = 0; i < rowBytes * height; ++i)
        xorPlane[i] &= (i / rowBytes) % 2 == 0 ? 0x55 : 0xAA;
    return true;
}

void BuildBrushCursors()
{
    Handle shape = GetBrushShape(static_cast<int16_t>(TheDocumentState().brushShapeIndex - 1));
    if (shape == 0)
        return;
    DestroyBrushCursors();
    if (GetHandleSize(shape) < kBrushShapeBitsBytes)
        return;
    const uint8_t* bits = static_cast<const uint8_t*>(HLock(shape));
    HCURSOR first = 0;
    MakeShapeCursors(bits, 2, kBrushShapeSide, kBrushShapeSide, 8, 8, &first, &gSecondBrushCursor);
    SetAppGlobalShort(kFirstBrushCursorVariable, static_cast<int16_t>(first));
}

void BuildSprayCursors()
{
    int16_t index = static_cast<int16_t>(TheDocumentState().sprayShapeIndex - 1);
    if (index < 0 || index >= kSprayShapeCount)
        return;
    Handle shape = TheDocumentState().sprayShapes[index];
    if (shape == 0)
        return;
    DestroySprayCursors();
    int32_t size = GetHandleSize(shape);
    if (size < kSprayShapeHeaderBytes)
        return;
    const uint8_t* data = static_cast<const uint8_t*>(HLock(shape));
    int16_t header[3];
    std::memcpy(header, data, sizeof header);
    int32_t shapeWidth = header[0], shapeHeight = header[1], rowBytes = header[2];
    if (shapeWidth <= 0 || shapeHeight <= 0 || rowBytes <= 0 ||
        size - kSprayShapeHeaderBytes < shapeHeight * rowBytes)
        return;
    int32_t width = GetSystemMetrics(SM_CXCURSOR);
    int32_t height = GetSystemMetrics(SM_CYCURSOR);
    int32_t hotX = (shapeWidth < width ? shapeWidth : width) / 2;
    int32_t hotY = (shapeHeight < height ? shapeHeight : height) / 2;
    MakeShapeCursors(data + kSprayShapeHeaderBytes, rowBytes, shapeWidth, shapeHeight, hotX, hotY,
                     &gSprayCursors[0], &gSprayCursors[1]);
}

void DestroyBrushSprayCursors()
{
    DestroyBrushCursors();
    DestroySprayCursors();
}

HCURSOR BrushCursor(int16_t which)
{
    if (which == 0)
        return static_cast<HCURSOR>(GetAppGlobalShort(kFirstBrushCursorVariable));
    return which == 1 ? gSecondBrushCursor : 0;
}

HCURSOR SprayCursor(int16_t which)
{
    return which == 0 || which == 1 ? gSprayCursors[which] : 0;
}
