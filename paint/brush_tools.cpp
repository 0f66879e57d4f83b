// What the painting tools share: the paint colours, pattern and brush of a
// drag, the port set-up for a stroke, the auxiliary maps, and the hexagon
// sweep that brush and eraser paint with.
#include "paint/brush_tools.h"

#include <algorithm>
#include <cstring>

#include "basalt/offscreen_pixmap.h"
#include "core/app_globals.h"
#include "core/basalt_services.h"
#include "document/document_state.h"
#include "paint/brush_shapes.h"
#include "paint/brush_tools_internal.h"
#include "paint/paint_drawing.h"
#include "paint/paint_track.h"
#include "paint/pattern_fill.h"
#include "render/draw_port.h"
#include "render/gdi_shape_procs.h"
#include "render/port_procs.h"
#include "render/state_procs.h"
#include "shell/palettes/pattern_brushes.h"
#include "win/gdi.h"
#include "win/user_window.h"

namespace {

constexpr int32_t kPenModeVariable = 3;
constexpr int32_t kActiveWindowVariable = 258;
constexpr uint32_t kMaskCopyMode = 0x00B8074A;

// These four values are shared by a whole drag: PreparePaintColors sets them together,
// SetPaintColors can replace the two colours alone, and FillPaintPatternMap paints from the
// colours and pattern. PreparePaintColors must therefore run before a pattern map is filled.
ColorStruct gPaintFore = {};
ColorStruct gPaintBack = {};
uint8_t gPaintPattern[8] = {};
HBRUSH gPaintBrush = 0;

ColorStruct ColorFrom(uint16_t red, uint16_t green, uint16_t blue)
{
    RGBColor rgb = {red, green, blue};
    ColorStruct c;
    ColorSpecFromRGB(&rgb, &c);
    return c;
}

ColorStruct ColorFromQuad(const RGBQUAD& q)
{
    // Each byte becomes the high byte of a 16-bit channel with a zero low byte, so 255 gives
    // 65280, not the 65535 that WhiteColor uses. Compare high bytes when matching the two.
    return ColorFrom(static_cast<uint16_t>(q.rgbRed << 8), static_cast<uint16_t>(q.rgbGreen << 8),
                     static_cast<uint16_t>(q.rgbBlue << 8));
}

} // namespace

const uint8_t kEmptyPattern[8] = {0, 0, 0, 0, 0, 0, 0, 0};
const uint8_t kSolidPattern[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

int16_t CurrentPenMode()
{
    return GetAppGlobalShort(kPenModeVariable);
}

ColorStruct WhiteColor()
{
    return ColorFrom(65535, 65535, 65535);
}

ColorStruct BlackColor()
{
    return ColorFrom(0, 0, 0);
}

const ColorStruct& PaintForeColor()
{
    return gPaintFore;
}

const ColorStruct& PaintBackColor()
{
    return gPaintBack;
}

void SetPaintColors(const ColorStruct& fore, const ColorStruct& back)
{
    gPaintFore = fore;
    gPaintBack = back;
}

const uint8_t* PaintPattern()
{
    return gPaintPattern;
}

HBRUSH PaintBrush()
{
    return gPaintBrush;
}

// With no edited map the depth is 0, which takes the same path as a colour map. Each call deletes
// the brush of the call before, so a handle kept from PaintBrush is dead afterwards.
HBRUSH PreparePaintColors()
{
    COffscrnPixMap* map = EditedPaintMap();
    int16_t depth = map != nullptr ? map->GetPixelDepth() : 0;
    SetCachedPaintDepth(depth);
    int16_t mode = CurrentPenMode();
    // Modes 11 to 14 exchange the roles of fore and back here, once, so later steps use the pair
    // as it stands and must not swap it again.
    bool inverted = mode >= 11 && mode <= 14;
    if (depth == 1) {
        gPaintFore = inverted ? WhiteColor() : BlackColor();
        gPaintBack = inverted ? BlackColor() : WhiteColor();
        // The map cannot be null here, because a depth of 1 only comes from a map. In mode 12 the
        // paint fore colour becomes the paper and the back colour the ink.
        if (mode == 8 || mode == 12) {
            // The map's own colours: its ink (the 1-bit fore colour) and its
            // paper. Its fill colour is the colour of new pixels, the paper.
            ColorStruct ink = ColorFromQuad(map->foreQuad);
            ColorStruct paper = ColorFromQuad(map->backQuad);
            gPaintFore = mode == 8 ? ink : paper;
            gPaintBack = mode == 8 ? paper : ink;
        }
    } else {
        ColorStruct fore, back;
        GetCurrentColorSpec(1, &fore);
        GetCurrentColorSpec(0, &back);
        gPaintFore = inverted ? back : fore;
        gPaintBack = inverted ? fore : back;
    }
    int16_t pattern = TheDocumentState().penPatternIndex;
    // A nonzero answer from MakeGreyPatternBits hands the same index to GetPatternBits, which
    // writes into the same eight bytes.
    if (MakeGreyPatternBits(gPaintPattern, pattern, 1) != 0)
        GetPatternBits(gPaintPattern, pattern);
    DeletePaintBrush();
    gPaintBrush = MakePatternBrush(gPaintPattern);
    return gPaintBrush;
}

void DeletePaintBrush()
{
    if (gPaintBrush != 0)
        DeleteObject(gPaintBrush);
    gPaintBrush = 0;
}

void AlignBrushOrigin()
{
    DrawPort* port = CurrentPort();
    if (port == nullptr || port->dc == 0)
        return;
    POINT origin = {port->brushOriginX, port->brushOriginY};
    HWND window = static_cast<HWND>(GetAppGlobalShort(kActiveWindowVariable));
    if (window != 0)
        ClientToScreen(window, &origin);
    // GDI applies a brush origin when a brush is selected, so the current brush is swapped for a
    // stock one, unrealized, and selected again once the origin is set. Left selected throughout,
    // it would keep its old alignment.
    HGDIOBJ previous = SelectObject(port->dc, GetStockObject(WHITE_BRUSH));
    if (previous != 0)
        UnrealizeObject(previous);
    // The remainder in C++ keeps the sign of the dividend, so a window partly off the screen could
    // give a negative origin. For -3: -3 % 8 is -3, adding 8 gives 5, and 5 % 8 stays 5; 13 also
    // gives 5.
    SetBrushOrg(port->dc, ((origin.x % 8) + 8) % 8, ((origin.y % 8) + 8) % 8);
    if (previous != 0)
        SelectObject(port->dc, previous);
}

// The fore and back arguments count only in modes 8 and 12. Other modes still require them to be
// non-null but draw in black and white.
void SetPaintPortColors(const ColorStruct* fore, const ColorStruct* back, const uint8_t* pattern)
{
    PortProcTable* procs = LivePortProcs();
    if (procs == nullptr || fore == nullptr || back == nullptr || pattern == nullptr)
        return;
    // Every mode but the two copies draws into the stroke's mask, whose port
    // shows set bits as black: the pattern's fore pixels mark the mask for
    // modes 9-11 and 14, its back pixels for 13 and 15.
    int16_t mode = CurrentPenMode();
    ColorStruct portFore = BlackColor();
    ColorStruct portBack = WhiteColor();
    if (mode == 8 || mode == 12) {
        portFore = *fore;
        portBack = *back;
    } else if (mode == 13 || mode == 15) {
        portFore = WhiteColor();
        portBack = BlackColor();
    }
    procs->setColors(&portFore, &portBack);
    procs->setFillPatternBits(pattern);
    procs->setPenPatternBits(kEmptyPattern);
    PreparePenAndFill();
    // This comes last because it realigns whichever brush the DC holds at that moment.
    AlignBrushOrigin();
}

// A how of 0 builds no brush for a solid pattern, while any other value builds one regardless;
// only 1 also realigns the origin. The result describes the pattern alone, not whether a brush was
// made.
int16_t SetFillPatternBrush(int16_t patternIndex, int16_t how)
{
    DrawPort* port = CurrentPort();
    PortProcTable* procs = LivePortProcs();
    if (port == nullptr || procs == nullptr)
        return 0;
    ColorStruct fore, back;
    GetCurrentColorSpec(1, &fore);
    GetCurrentColorSpec(0, &back);
    if (port->dc != 0) {
        SetTextColor(port->dc, RGB(fore.rgb.red >> 8, fore.rgb.green >> 8, fore.rgb.blue >> 8));
        SetBkColor(port->dc, RGB(back.rgb.red >> 8, back.rgb.green >> 8, back.rgb.blue >> 8));
    }
    procs->setFillPatternIndex(patternIndex);
    uint8_t inverted[8];
    bool anySet = false;
    for (int i = 0; i < 8; ++i) {
        // A monochrome pattern brush paints its 0 bits in the text colour and its 1 bits in the
        // background colour. Inverting makes the pattern's set bits come out in the fore colour:
        // 0xF0 becomes 0x0F, whose four leading zeros paint fore. All eight results are zero only
        // for a solid pattern.
        inverted[i] = static_cast<uint8_t>(~port->fillPattern.bits[i]);
        anySet = anySet || inverted[i] != 0;
    }
    if ((anySet || how != 0) && port->dc != 0) {
        // Rows of a 1-bit bitmap are whole 16-bit words.
        uint8_t rows[16] = {};
        for (int i = 0; i < 8; ++i)
            rows[2 * i] = inverted[i];
        HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, rows);
        HBRUSH brush = bitmap != 0 ? CreatePatternBrush(bitmap) : 0;
        if (brush != 0) {
            // The new brush is selected before the old one is deleted, since GDI objects should
            // not be deleted while a DC holds them. The port then keeps the new handle, and the
            // next call deletes it.
            SelectObject(port->dc, brush);
            uint16_t previous = port->fillPattern.gdiObject;
            if (previous > 1 && previous != brush)
                DeleteObject(previous);
            port->fillPattern.gdiObject = brush;
            if (how == 1 && EditedPaintMap() != nullptr)
                AlignBrushOrigin();
        }
        // CreatePatternBrush keeps its own copy of the bits, so the bitmap can go at once.
        if (bitmap != 0)
            DeleteObject(bitmap);
    }
    return anySet ? 0 : 1;
}

// The caller owns the map returned and must Dispose it. A map whose set-up fails is disposed here.
COffscrnPixMap* MakePaintWorkMap(COffscrnPixMap* map, int16_t depth)
{
    if (map == nullptr)
        return nullptr;
    COffscrnPixMap* made = NewOffscrnPixMap();
    if (made == nullptr)
        return nullptr;
    LongRect bounds;
    map->GetBound(&bounds);
    POINT size = map->GetPixelCount();
    int32_t request = ColorTableRequest(depth == 1 ? 1 : 3, 0);
    // A 1-bit map's port draws its fill colour as set bits and its back
    // colour (white) as clear ones: black is the ink of a stroke's mask.
    RGBColor black = {0, 0, 0};
    if (made->IOffPixMap(&bounds, depth, static_cast<int16_t>(size.x), static_cast<int16_t>(size.y),
                         depth == 1 ? &black : nullptr, request) != 0) {
        made->Dispose();
        return nullptr;
    }
    // Cleared outside a drawing bracket, the fill colour set every bit.
    PixelImage image;
    // Writing zeros to the storage directly clears every row, padding included, and leaves a mask
    // with no ink.
    if (MapPixelImage(made, &image))
        std::memset(image.bits, 0, static_cast<size_t>(image.rowBytes) * image.height);
    return made;
}


int16_t MakePaintMaskMap(PaintToolRecord* rec)
{
    if (rec == nullptr || rec->map == nullptr)
        return memFullErr;
    // Cleared first so that a failure leaves null rather than a stale pointer. An earlier mask is
    // not disposed here, so it must be released before the call.
    rec->maskMap = nullptr;
    COffscrnPixMap* mask = MakePaintWorkMap(rec->map, 1);
    if (mask == nullptr)
        return memFullErr;
    mask->SetCopyMode(static_cast<int32_t>(kMaskCopyMode));
    rec->maskMap = mask;
    return 0;
}

int16_t FillPaintPatternMap(COffscrnPixMap* map)
{
    if (map == nullptr || map->BeginOffscreen() != 0)
        return memFullErr;
    // A 24-bit map draws through its own table while it is the target.
    PortProcTable* procs = LivePortProcs();
    if (procs == nullptr) {
        map->EndOffscreen();
        return memFullErr;
    }
    DrawPort* port = CurrentPort();
    int16_t mode = port != nullptr ? port->penMode : 8;
    procs->setPenMode(8);
    // The pattern map takes the paint colours themselves, whatever the mode.
    int16_t savedMode = GetAppGlobalShort(kPenModeVariable);
    // SetPaintPortColors reads the mode from this variable, not from the port, so both are set to
    // 8 and both restored. In mode 9, for example, the map would otherwise be filled in black and
    // white.
    SetAppGlobalShort(kPenModeVariable, 8);
    SetPaintPortColors(&gPaintFore, &gPaintBack, gPaintPattern);
    SetAppGlobalShort(kPenModeVariable, savedMode);
    LongRect bounds;
    map->GetBound(&bounds);
    procs->rect(kVerbFill, &bounds);
    procs->setPenMode(mode);
    map->EndOffscreen();
    return 0;
}

int16_t MakePaintPatternMap(PaintToolRecord* rec)
{
    if (rec == nullptr || rec->map == nullptr)
        return memFullErr;
    int16_t depth = rec->map->GetPixelDepth();
    COffscrnPixMap* pattern = MakePaintWorkMap(rec->map, depth);
    if (pattern == nullptr)
        return memFullErr;
    // The edited map's colour table is copied before the fill, so that the pattern's pixels are
    // indexes into the same colours: 16 entries at 4 bits, 256 at 8.
    if (depth == 4 || depth == 8) {
        uint16_t count = depth == 4 ? 16 : 256;
        RGBQUAD entries[256];
        rec->map->GetCTableEntries(entries, 0, count, 0);
        pattern->SetCTableEntries(entries, 0, count, 0);
    }
    if (FillPaintPatternMap(pattern) != 0) {
        pattern->Dispose();
        return memFullErr;
    }
    // The record is changed only on success; a map that could not be filled has already been
    // disposed.
    rec->patternMap = pattern;
    return 0;
}

// Here y grows downwards. From (0, 0) to (3, -5), dy is negative and 5 >= 3, giving octant 1 and
// class 0, right and up. To (-4, 2), 2 < 4 gives octant 4 and class 2, left and down. No movement
// falls through to 6, class 3.
int16_t PaintDirection(int16_t ax, int16_t ay, int16_t bx, int16_t by)
{
    int32_t dx = bx - ax;
    int32_t dy = by - ay;
    if (dx < 0 && dy < 0)
        return -dy < -dx ? 3 : 2;
    if (dx < 0)
        return dy < -dx ? 4 : 5;
    if (dy < 0)
        return -dy >= dx ? 1 : 0;
    return dy < dx ? 7 : 6;
}

namespace {

// Edge numbers: 0 aL, 1 aR, 2 bL, 3 bR, 4 aT, 5 aB, 6 bT, 7 bB; each row is
// the hexagon covering a rectangle moved from a to b in one direction class.
constexpr int8_t kSweepTable[4][12] = {
    {0, 4, 2, 6, 3, 6, 3, 7, 1, 5, 0, 5}, // right and up
    {1, 4, 1, 5, 0, 5, 2, 7, 2, 6, 3, 6}, // left and up
    {0, 4, 1, 4, 1, 5, 3, 7, 2, 7, 2, 6}, // left and down
    {0, 4, 1, 4, 3, 6, 3, 7, 2, 7, 0, 5}, // right and down, and no movement
};

} // namespace

void FillSweep(const int16_t edges[8], int16_t directionClass)
{
    PortProcTable* procs = LivePortProcs();
    if (procs == nullptr || directionClass < 0 || directionClass > 3)
        return;
    POINT points[6];
    const int8_t* row = kSweepTable[directionClass];
    for (int i = 0; i < 6; ++i)
        points[i] = {edges[row[2 * i]], edges[row[2 * i + 1]]};
    procs->polygonPoints(kVerbFill, points, 6);
}

void DrawBrushSweep(int32_t a, int32_t b, const BrushRect* entries, int16_t count)
{
    if (entries == nullptr || count <= 0)
        return;
    // x is the low word and y the high one, both signed: 0xFFFE0005 unpacks to x 5, y -2.
    int16_t ax = static_cast<int16_t>(a & 0xFFFF), ay = static_cast<int16_t>(a >> 16);
    int16_t bx = static_cast<int16_t>(b & 0xFFFF), by = static_cast<int16_t>(b >> 16);
    // One class serves all the rectangles because they all make the same move.
    int16_t directionClass = static_cast<int16_t>(PaintDirection(ax, ay, bx, by) / 2);
    for (int16_t i = 0; i < count; ++i) {
        const BrushRect& e = entries[i];
        // A negative width or height extends left of or above the entry's offset. With x 10 and
        // width -3, low is -3 and high 0, so the edges lie at 7 and 10 from the point and left
        // never exceeds right.
        int16_t low = std::min<int16_t>(e.width, 0), high = std::max<int16_t>(e.width, 0);
        int16_t top = std::min<int16_t>(e.height, 0), bottom = std::max<int16_t>(e.height, 0);
        int16_t edges[8] = {
            static_cast<int16_t>(ax + low + e.x), static_cast<int16_t>(ax + high + e.x),
            static_cast<int16_t>(bx + low + e.x), static_cast<int16_t>(bx + high + e.x),
            static_cast<int16_t>(ay + top + e.y), static_cast<int16_t>(ay + bottom + e.y),
            static_cast<int16_t>(by + top + e.y), static_cast<int16_t>(by + bottom + e.y)};
        FillSweep(edges, directionClass);
    }
}
