// The painting tools' own procedures: spray, brush, pencil, eraser, the
// bucket's table entry and the hand-over of a drag to a tool module.
#include <algorithm>
#include <cstring>

#include "basalt/offscreen_pixmap.h"
#include "core/app_globals.h"
#include "core/memory.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/document_state.h"
#include "paint/brush_shapes.h"
#include "paint/brush_tools.h"
#include "paint/brush_tools_internal.h"
#include "paint/bucket_fill.h"
#include "paint/mask_combine.h"
#include "paint/paint_drawing.h"
#include "paint/paint_track.h"
#include "paint/pattern_fill.h"
#include "render/draw_port.h"
#include "render/gdi_shape_procs.h"
#include "render/port_procs.h"
#include "win/gdi.h"
#include "win/gdi_transfer.h"

namespace {

constexpr int32_t kSprayDensityVariable = 199;
constexpr int32_t kToolModuleCodeVariable = 252;
constexpr int16_t kBrushMargin = 9;
constexpr int16_t kBrushBoxMargin = 8;

uint32_t gSprayS1 = 0x41C64E6D;
uint32_t gSprayS2 = 0x000C7261;

// The spray's shape for the drag and the buffer its dots are drawn in.
Handle gSprayShape = 0;
uint8_t* gSprayBuffer = nullptr;

HPEN gPencilPen = 0;
ColorStruct gPencilColor = {};
HBRUSH gEraserBrush = 0;
int16_t gEraserSize = 16;

RECT RectOfPoints(int16_t ax, int16_t ay, int16_t bx, int16_t by, int16_t grow)
{
    return {static_cast<int16_t>(std::min(ax, bx) - grow), static_cast<int16_t>(std::min(ay, by) - grow),
            static_cast<int16_t>(std::max(ax, bx) + grow), static_cast<int16_t>(std::max(ay, by) + grow)};
}

HDC TargetDC(PaintToolRecord* rec)
{
    COffscrnPixMap* target = rec->maskMap != nullptr ? rec->maskMap : rec->map;
    DrawPort* port = CurrentPort();
    if (port != nullptr && port->dc != 0)
        return port->dc;
    return target != nullptr ? target->offDC : 0;
}

Fixed FixedPixels(int32_t n)
{
    return static_cast<Fixed>(n) * kFixedOne;
}

// Lays the pattern map onto the edited map through the mask over the pixel
// box, clipped to the map.
void CombineBox(PaintToolRecord* rec, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    POINT size = rec->map->GetPixelCount();
    left = std::max<int32_t>(left, 0);
    top = std::max<int32_t>(top, 0);
    right = std::min<int32_t>(right, size.x);
    bottom = std::min<int32_t>(bottom, size.y);
    if (right <= left || bottom <= top)
        return;
    LongRect box = {FixedPixels(top), FixedPixels(left), FixedPixels(bottom), FixedPixels(right)};
    CombineThroughMask(rec->patternMap, rec->maskMap, rec->map, &box, &box, &box, CurrentPenMode());
}

// A spray shape record: width, height, row bytes and rows, checked against
// its handle.
struct SprayShape {
    int16_t width;
    int16_t height;
    int16_t rowBytes;
    const uint8_t* rows;
};

bool ReadSprayShape(Handle shape, SprayShape* out)
{
    int32_t size = GetHandleSize(shape);
    if (shape == 0 || size < kSprayShapeHeaderBytes)
        return false;
    const uint8_t* data = static_cast<const uint8_t*>(HLock(shape));
    int16_t header[3];
    std::memcpy(header, data, sizeof header);
    if (header[0] <= 0 || header[1] <= 0 || header[2] <= 0 || header[2] % 2 != 0 ||
        header[2] * 8 < header[0] || size - kSprayShapeHeaderBytes < header[1] * header[2])
        return false;
    *out = {header[0], header[1], header[2], data + kSprayShapeHeaderBytes};
    return true;
}

Handle CurrentSprayShape()
{
    int16_t index = static_cast<int16_t>(TheDocumentState().sprayShapeIndex - 1);
    if (index < 0 || index >= kSprayShapeCount)
        return 0;
    return TheDocumentState().sprayShapes[index];
}

void DisposeAuxiliaryMaps(PaintToolRecord* rec)
{
    if (rec->patternMap != nullptr)
        rec->patternMap->Dispose();
    if (rec->maskMap != nullptr)
        rec->maskMap->Dispose();
    rec->patternMap = nullptr;
    rec->maskMap = nullptr;
}

} // namespace

uint16_t NextSprayRandom()
{
    uint32_t p = gSprayS1 * 16807u;
    uint32_t x = gSprayS2 * 16807u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(p >> 16)));
    gSprayS1 = ((x << 16) | (x >> 16)) & 0x7FFFFFFFu;
    gSprayS2 = (gSprayS1 + p) & 0x7FFFFFFFu;
    return static_cast<uint16_t>(gSprayS2 & 0xFFFF);
}

void SetSprayGenerator(uint32_t s1, uint32_t s2)
{
    gSprayS1 = s1;
    gSprayS2 = s2;
}

// The spray buffer holds rows of whole 16-bit words, as DrawMonoBits takes them.
int16_t SprayBufferRowBytes(int16_t width)
{
    return static_cast<int16_t>(((width + 15) >> 4) * 2);
}

int16_t SprayBegin(PaintToolRecord* rec)
{
    if (rec == nullptr)
        return memFullErr;
    SprayShape shape;
    gSprayShape = CurrentSprayShape();
    if (!ReadSprayShape(gSprayShape, &shape))
        return memFullErr;
    gSprayBuffer = static_cast<uint8_t*>(NewPtrClear(shape.height * SprayBufferRowBytes(shape.width)));
    if (gSprayBuffer == nullptr)
        return memFullErr;
    rec->stepAlways = 1;
    rec->growMargin = static_cast<int16_t>(std::max(shape.width, shape.height) / 2);
    PreparePaintColors();
    int16_t error = MakePaintMaskMap(rec);
    if (error == 0)
        error = MakePaintPatternMap(rec);
    return error;
}

int16_t SwitchSprayShape(PaintToolRecord* rec, int16_t number)
{
    if (rec == nullptr || number < 1 || number > kSprayShapeCount)
        return memFullErr;
    Handle next = TheDocumentState().sprayShapes[number - 1];
    SprayShape shape;
    if (!ReadSprayShape(next, &shape))
        return memFullErr;
    uint8_t* buffer = static_cast<uint8_t*>(NewPtrClear(shape.height * SprayBufferRowBytes(shape.width)));
    if (buffer == nullptr)
        return memFullErr;
    if (gSprayBuffer != nullptr)
        DisposePtr(gSprayBuffer);
    gSprayBuffer = buffer;
    gSprayShape = next;
    TheDocumentState().sprayShapeIndex = number;
    rec->growMargin = static_cast<int16_t>(std::max(shape.width, shape.height) / 2);
    return 0;
}

int16_t SprayStep(PaintToolRecord* rec)
{
    SprayShape shape;
    if (rec == nullptr || rec->maskMap == nullptr || gSprayBuffer == nullptr ||
        !ReadSprayShape(gSprayShape, &shape))
        return memFullErr;
    int16_t n = static_cast<int16_t>(10 - GetAppGlobalShort(kSprayDensityVariable));
    n = std::clamp<int16_t>(n, 0, 10);
    int16_t bufferRowBytes = SprayBufferRowBytes(shape.width);
    int16_t copied = std::min(bufferRowBytes, shape.rowBytes);
    for (int16_t r = 0; r < shape.height; ++r) {
        const uint8_t* in = shape.rows + static_cast<size_t>(r) * shape.rowBytes;
        uint8_t* out = gSprayBuffer + static_cast<size_t>(r) * bufferRowBytes;
        for (int16_t i = 0; i < copied; i += 2) {
            uint16_t word;
            std::memcpy(&word, in + i, 2);
            word = static_cast<uint16_t>(~word);
            for (int16_t k = 0; k < n; ++k)
                word = static_cast<uint16_t>(word & NextSprayRandom());
            std::memcpy(out + i, &word, 2);
        }
    }
    rec->maskMap->ClearImage();
    int16_t left = static_cast<int16_t>(rec->x - shape.width / 2);
    int16_t top = static_cast<int16_t>(rec->y - shape.height / 2);
    int16_t result = DrawMonoBits(gSprayBuffer, left, top, shape.width, shape.height, SRCPAINT, TargetDC(rec));
    int16_t mode = CurrentPenMode();
    PortProcTable* procs = LivePortProcs();
    if ((mode == 9 || mode == 11 || mode == 13 || mode == 15) && procs != nullptr) {
        SetPaintPortColors(&PaintForeColor(), &PaintBackColor(), PaintPattern());
        procs->setPenMode(9);
        LongRect bounds;
        rec->maskMap->GetBound(&bounds);
        procs->rect(kVerbFill, &bounds);
    }
    POINT size = rec->map->GetPixelCount();
    int32_t right = left + shape.width;
    int32_t bottom = top + shape.height;
    if (rec->patternMap != nullptr && bottom >= 0 && right >= 0 && top <= size.y && left <= size.x)
        CombineBox(rec, left, top, right, bottom);
    rec->changed = {left, top, static_cast<int16_t>(right), static_cast<int16_t>(bottom)};
    return result;
}

int16_t SprayEnd(PaintToolRecord* rec)
{
    if (rec != nullptr)
        DisposeAuxiliaryMaps(rec);
    if (gSprayBuffer != nullptr)
        DisposePtr(gSprayBuffer);
    gSprayBuffer = nullptr;
    gSprayShape = 0;
    DeletePaintBrush();
    return 0;
}

int16_t BrushBegin(PaintToolRecord* rec)
{
    if (rec == nullptr || rec->map == nullptr)
        return memFullErr;
    rec->growOn = 1;
    rec->patternMap = nullptr;
    if (PreparePaintColors() == 0)
        return memFullErr;
    int16_t mode = CurrentPenMode();
    if (mode != 8 && mode != 12) {
        int16_t error = MakePaintMaskMap(rec);
        if (error == 0)
            error = MakePaintPatternMap(rec);
        if (error != 0)
            return error;
    }
    COffscrnPixMap* target = rec->maskMap != nullptr ? rec->maskMap : rec->map;
    if (target->BeginOffscreen() != 0)
        return memFullErr;
    int16_t result = BrushStep(rec);
    target->EndOffscreen();
    return result;
}

int16_t BrushStep(PaintToolRecord* rec)
{
    if (rec == nullptr)
        return memFullErr;
    Handle shape = GetBrushShape(static_cast<int16_t>(TheDocumentState().brushShapeIndex - 1));
    if (PaintBrush() == 0 || shape == 0)
        return memFullErr;
    BrushRect rects[256];
    int16_t count = BrushShapeRects(shape, rects, 256);
    HDC dc = TargetDC(rec);
    SelectObject(dc, PaintBrush());
    SelectObject(dc, NullPortPen());
    if (rec->maskMap != nullptr)
        rec->maskMap->ClearImage();
    int16_t mode = CurrentPenMode();
    bool exclusive = mode == 10 || mode == 14;
    ColorStruct fore = PaintForeColor();
    ColorStruct back = PaintBackColor();
    SetPaintPortColors(&fore, &back, exclusive ? kSolidPattern : PaintPattern());
    int32_t previous = PackPoint(rec->prevX, rec->prevY);
    int32_t current = PackPoint(rec->x, rec->y);
    DrawBrushSweep(previous, current, rects, count);
    if (exclusive && previous != current) {
        // The dab at the previous point was inverted by the last step: take
        // it out of this step's mask so that it is inverted once.
        ColorStruct white = WhiteColor(), black = BlackColor();
        SetPaintColors(white, black);
        SetAppGlobalShort(3, 8);
        SetPaintPortColors(&white, &black, kSolidPattern);
        DrawBrushSweep(previous, previous, rects, count);
        SetAppGlobalShort(3, mode);
        SetPaintColors(fore, back);
    }
    if (rec->maskMap != nullptr && rec->patternMap != nullptr)
        CombineBox(rec, std::min(rec->x, rec->prevX) - kBrushBoxMargin,
                   std::min(rec->y, rec->prevY) - kBrushBoxMargin,
                   std::max(rec->x, rec->prevX) + kBrushBoxMargin,
                   std::max(rec->y, rec->prevY) + kBrushBoxMargin);
    SelectObject(dc, NullPortBrush());
    SelectObject(dc, NullPortPen());
    rec->changed = RectOfPoints(rec->prevX, rec->prevY, rec->x, rec->y, kBrushMargin);
    rec->growMargin = kBrushMargin;
    return 0;
}

int16_t BrushEnd(PaintToolRecord* rec)
{
    if (rec != nullptr)
        DisposeAuxiliaryMaps(rec);
    DeletePaintBrush();
    return 0;
}

namespace {

COLORREF RefOf(const RGBColor& c)
{
    return RGB(c.red >> 8, c.green >> 8, c.blue >> 8);
}

} // namespace

int16_t PencilBegin(PaintToolRecord* rec)
{
    if (rec == nullptr || rec->map == nullptr)
        return memFullErr;
    COffscrnPixMap* target = rec->maskMap != nullptr ? rec->maskMap : rec->map;
    RGBColor under = {};
    target->GetPixelColor(POINT{rec->x, rec->y}, &under);
    ColorStruct fore, back;
    GetCurrentColorSpec(1, &fore);
    GetCurrentColorSpec(0, &back);
    SetPaintColors(fore, back);
    if (target->GetPixelDepth() == 1) {
        // A 1-bit map's DC sets a bit (ink) where white is drawn and clears
        // it (paper) where black is, as the eraser's black brush does: the
        // pencil lays paper on ink and ink on paper.
        bool ink = under.red < 256 && under.green < 256 && under.blue < 256;
        gPencilColor = ink ? BlackColor() : WhiteColor();
    } else {
        bool onFore = (under.red >> 8) == (fore.rgb.red >> 8) && (under.green >> 8) == (fore.rgb.green >> 8)
            && (under.blue >> 8) == (fore.rgb.blue >> 8);
        gPencilColor = onFore ? back : fore;
    }
    if (target->BeginOffscreen() != 0)
        return memFullErr;
    PortProcTable* procs = LivePortProcs();
    if (procs == nullptr) {
        target->EndOffscreen();
        return memFullErr;
    }
    procs->resetState();
    procs->setColors(&gPencilColor, &back);
    procs->setFillPatternBits(kEmptyPattern);
    procs->setPenPatternBits(kSolidPattern);
    target->EndOffscreen();
    gPencilPen = CreatePen(PS_SOLID, 1, RefOf(gPencilColor.rgb));
    if (gPencilPen == 0)
        return memFullErr;
    if (target->BeginOffscreen() != 0)
        return memFullErr;
    HDC dc = TargetDC(rec);
    HGDIOBJ old = SelectObject(dc, gPencilPen);
    POINT a = {rec->x, rec->y};
    POINT b = {static_cast<int16_t>(rec->x + 1), rec->y};
    LivePortProcs()->gdiLine(&a, &b);
    SelectObject(dc, old);
    target->EndOffscreen();
    rec->changed = {rec->x, rec->y, static_cast<int16_t>(rec->x + 1), static_cast<int16_t>(rec->y + 1)};
    return 0;
}

int16_t PencilStep(PaintToolRecord* rec)
{
    PortProcTable* procs = LivePortProcs();
    if (rec == nullptr || procs == nullptr || gPencilPen == 0)
        return memFullErr;
    HDC dc = TargetDC(rec);
    HGDIOBJ old = SelectObject(dc, gPencilPen);
    procs->resetState();
    procs->setForeColor(&gPencilColor);
    // From the point back to the previous one, which the last step painted:
    // a line leaves out its end point.
    SelectObject(dc, gPencilPen);
    POINT a = {rec->x, rec->y};
    POINT b = {rec->prevX, rec->prevY};
    procs->gdiLine(&a, &b);
    SelectObject(dc, old);
    rec->changed = RectOfPoints(rec->prevX, rec->prevY, rec->x, rec->y, 0);
    return 0;
}

int16_t PencilEnd(PaintToolRecord*)
{
    if (gPencilPen != 0)
        DeleteObject(gPencilPen);
    gPencilPen = 0;
    DeletePaintBrush();
    return 0;
}

int16_t EraserBegin(PaintToolRecord* rec)
{
    if (rec == nullptr || rec->map == nullptr)
        return memFullErr;
    rec->growOn = 0;
    COffscrnPixMap* target = rec->maskMap != nullptr ? rec->maskMap : rec->map;
    int16_t depth = target->GetPixelDepth();
    ColorStruct back, fore;
    GetCurrentColorSpec(0, &back);
    GetCurrentColorSpec(1, &fore);
    gEraserBrush = CreateSolidBrush(depth == 1 ? RGB(0, 0, 0) : RefOf(back.rgb));
    if (gEraserBrush == 0)
        return memFullErr;
    // Sixteen window pixels of the view, in map pixels: the view's pixels
    // per point over the map's pixels per point.
    DrawPort* view = CurrentPort();
    Fixed mapStep = CachedPaintScale().stepH;
    gEraserSize = 16;
    if (view != nullptr && view->viewScaleH > 0 && mapStep > 0)
        gEraserSize = static_cast<int16_t>(std::max<Fixed>((FixMul(view->viewScaleH, mapStep) * 16 + 0x8000) >> 16, 1));
    int16_t s = gEraserSize;
    if (target->BeginOffscreen() != 0)
        return memFullErr;
    HDC dc = TargetDC(rec);
    RECT square = {static_cast<int16_t>(rec->x - s / 2), static_cast<int16_t>(rec->y - s / 2),
                   static_cast<int16_t>(rec->x - s / 2 + s), static_cast<int16_t>(rec->y - s / 2 + s)};
    PortProcTable* procs = LivePortProcs();
    LongRect area;
    if (depth == 24 && procs != nullptr && target->RectToMardelSpace(&square, &area) == 0) {
        procs->setColors(&back, &fore);
        procs->setFillPatternBits(kSolidPattern);
        procs->setPenPatternBits(kSolidPattern);
        SelectObject(dc, gEraserBrush);
        SelectObject(dc, NullPortPen());
        procs->rect(kVerbFill, &area);
    } else {
        FillRect(dc, &square, gEraserBrush);
    }
    target->EndOffscreen();
    rec->changed = square;
    return 0;
}

int16_t EraserStep(PaintToolRecord* rec)
{
    if (rec == nullptr || gEraserBrush == 0)
        return memFullErr;
    int16_t s = gEraserSize;
    int16_t d = static_cast<int16_t>(s / 2), c = static_cast<int16_t>((s + 1) / 2);
    int16_t edges[8] = {
        static_cast<int16_t>(rec->prevX - d), static_cast<int16_t>(rec->prevX + c),
        static_cast<int16_t>(rec->x - d),     static_cast<int16_t>(rec->x + c),
        static_cast<int16_t>(rec->prevY - d), static_cast<int16_t>(rec->prevY + c),
        static_cast<int16_t>(rec->y - d),     static_cast<int16_t>(rec->y + c)};
    HDC dc = TargetDC(rec);
    HGDIOBJ oldBrush = SelectObject(dc, gEraserBrush);
    HGDIOBJ oldPen = SelectObject(dc, NullPortPen());
    FillSweep(edges, static_cast<int16_t>(PaintDirection(rec->prevX, rec->prevY, rec->x, rec->y) / 2));
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    rec->changed = RectOfPoints(rec->prevX, rec->prevY, rec->x, rec->y, static_cast<int16_t>(d + 1));
    return 0;
}

int16_t EraserEnd(PaintToolRecord*)
{
    if (gEraserBrush != 0)
        DeleteObject(gEraserBrush);
    gEraserBrush = 0;
    return 0;
}

namespace {

int16_t SendPaintMessage(PaintToolRecord* rec, int32_t message)
{
    if (rec == nullptr)
        return 0;
    return static_cast<int16_t>(SendToolMessage(rec->toolIndex, nullptr, message, reinterpret_cast<intptr_t>(rec)));
}

} // namespace

int16_t ExternalPaintBegin(PaintToolRecord* rec)
{
    if (rec == nullptr)
        return 0;
    rec->toolIndex = FindToolIndex(static_cast<uint32_t>(GetAppGlobalLong(kToolModuleCodeVariable)));
    return SendPaintMessage(rec, 22);
}

int16_t ExternalPaintStep(PaintToolRecord* rec)
{
    return SendPaintMessage(rec, 23);
}

int16_t ExternalPaintEnd(PaintToolRecord* rec)
{
    return SendPaintMessage(rec, 24);
}

int16_t BucketFillAtPoint(int32_t, const RGBColor* colour, int16_t x, int16_t y)
{
    COffscrnPixMap* map = EditedPaintMap();
    if (map == nullptr || colour == nullptr)
        return 0;
    if (map->GetPixelDepth() == 24) {
        BucketFill24(map, x, y);
        return 0;
    }
    if (map->offDC != 0)
        ExtFloodFill(map->offDC, x, y, RefOf(*colour), FLOODFILLSURFACE);
    return 0;
}
