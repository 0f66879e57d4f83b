// The masked drawing procedures of 24-bit pixel maps. Each shape is drawn by
// the underlying procedure into the map's 1-bit mask (the mask's own port is
// current meanwhile), the marked pixels of the 24-bit image get the port's
// colour, and the mask is cleared for the next pass. A fore pass draws in copy
// mode, so pen strokes and the set bits of patterns mark the mask; a back pass
// draws under R2_NOTCOPYPEN, so the clear bits of patterns do.
#include "paint/masked_draw_procs.h"

#include <algorithm>
#include <cstring>

#include "basalt/offscreen_pixmap.h"
#include "basalt/paint_object_data.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "render/state_procs.h"
#include "win/gdi.h"

namespace {

constexpr int16_t kVerbClipIntersect = 0x80;
constexpr int16_t kCopyPenMode = 8;

// The private table of the outermost masked call in progress. Slot calls that
// an underlying procedure makes while it draws into the mask find no mask on
// the mask's port and go to the table this one links.
PortProcTable* gRemembered = nullptr;

struct MaskTarget {
    DrawPort* port;          // the image's port, current at the call
    COffscrnPixMap* image;
    COffscrnPixMap* mask;
    PortProcTable* privateTable;
    PortProcTable* underlying; // the table that was live before the private one
};

// The map the current port draws into, with its mask and private table;
// false when the port draws into no such map.
bool FindTarget(MaskTarget* target)
{
    DrawPort* port = CurrentPort();
    if (port == nullptr)
        return false;
    COffscrnPixMap* map = PixMapOfPortOwner(port->ownerPixMap);
    if (map == nullptr || map->maskMap == nullptr || map->maskProcs == nullptr)
        return false;
    auto* table = static_cast<PortProcTable*>(map->maskProcs);
    if (table->link == nullptr || table->link == table)
        return false;
    *target = {port, map, map->maskMap, table, table->link};
    return true;
}

void MaskedRect(int16_t verb, const LongRect* rect);

// The table a nested or foreign call goes to: the one the remembered table
// links. Outside a masked call, a port that draws into no masked map while a
// private table is live (another port made current meanwhile) is drawn
// through the table that private one links, so it is drawn as usual.
const PortProcTable* ForwardTable()
{
    const PortProcTable* table = gRemembered;
    if (table == nullptr) {
        table = LivePortProcs();
        if (table == nullptr || table->rect != MaskedRect)
            return nullptr;
    }
    if (table->link == nullptr || table->link == table)
        return nullptr;
    return table->link;
}

// The image port's drawing state, taken before a masked call and given to the
// mask's port before each pass.
struct SavedDrawingState {
    Fixed penWidth;
    Fixed penHeight;
    uint8_t penBits[8];
    uint8_t fillBits[8];
    uint8_t dashOn;
    DashRecord dash;
    uint8_t arrowsOn;
    ArcArrowSetting arcArrows;
};

SavedDrawingState CaptureState(const DrawPort* port)
{
    SavedDrawingState s = {};
    s.penWidth = port->penWidth;
    s.penHeight = port->penHeight;
    std::memcpy(s.penBits, port->penPattern.bits, sizeof s.penBits);
    std::memcpy(s.fillBits, port->fillPattern.bits, sizeof s.fillBits);
    s.dashOn = port->dashOn;
    if (s.dashOn)
        s.dash = LoadPortField<DashRecord>(&port->dash);
    s.arrowsOn = port->arrowsOn;
    if (s.arrowsOn) {
        s.arcArrows.arrows = LoadPortField<ArrowRecord>(&port->arrows);
        s.arcArrows.ends = port->arrowEnds;
    }
    return s;
}

void ApplyState(const PortProcTable& t, const SavedDrawingState& s)
{
    t.setPenSize(s.penWidth, s.penHeight);
    t.setPenPatternBits(s.penBits);
    t.setFillPatternBits(s.fillBits);
    PreparePenAndFill();
    t.setDashOn(s.dashOn);
    if (s.dashOn)
        t.setDashRecord(&s.dash);
    t.setArrowsOn(s.arrowsOn);
    if (s.arrowsOn)
        t.setArcArrows(&s.arcArrows);
}

RGBColor PortColour(const DrawPort* port, bool fore)
{
    return LoadPortField<ColorStruct>(fore ? &port->foreColor : &port->backColor).rgb;
}

// Pattern kinds as the pass rules see them: solid, empty or mixed.
bool IsSolid(const PortPattern& p)
{
    return p.kind == kPatternSolidFore;
}

bool IsEmpty(const PortPattern& p)
{
    return p.kind == kPatternSolidBack;
}

// One pass: the shape into the mask, the colour into the image's marked
// pixels, the mask cleared.
template <typename Draw>
void RunPass(const MaskTarget& target, const SavedDrawingState& state, bool fore, Draw draw)
{
    if (target.mask->BeginOffscreen() != 0)
        return;
    DrawPort* maskPort = CurrentPort();
    const PortProcTable& t = *target.underlying;
    ApplyState(t, state);
    if (fore) {
        t.setPenMode(kCopyPenMode);
        PreparePenAndFill();
    } else if (maskPort != nullptr && maskPort->dc != 0) {
        SetROP2(maskPort->dc, R2_NOTCOPYPEN);
    }
    draw(t);
    target.mask->EndOffscreen();
    RGBColor colour = PortColour(target.port, fore);
    ApplyMaskToRGB(target.image, target.mask, target.port->penMode, &colour);
    target.mask->ClearImage();
}

// The common frame of the shape procedures. `slot` picks the same procedure
// from a table; `backFirst` orders the passes; the two tests say which run.
template <typename Slot, typename... Args>
void MaskedShape(Slot slot, bool clipVerb, bool backFirst, bool (*runFore)(const DrawPort*),
                 bool (*runBack)(const DrawPort*), Args... args)
{
    MaskTarget target;
    if (!FindTarget(&target)) {
        if (const PortProcTable* t = ForwardTable())
            (t->*slot)(args...);
        return;
    }
    if (clipVerb) {
        (target.underlying->*slot)(args...);
        return;
    }
    bool outermost = gRemembered == nullptr;
    if (outermost)
        gRemembered = target.privateTable;
    SavedDrawingState state = CaptureState(target.port);
    auto draw = [&](const PortProcTable& t) { (t.*slot)(args...); };
    bool fore = runFore(target.port);
    bool back = runBack(target.port);
    if (backFirst && back)
        RunPass(target, state, false, draw);
    if (fore)
        RunPass(target, state, true, draw);
    if (!backFirst && back)
        RunPass(target, state, false, draw);
    if (outermost)
        gRemembered = nullptr;
}

bool Always(const DrawPort*)
{
    return true;
}

bool PenNotEmpty(const DrawPort* p)
{
    return !IsEmpty(p->penPattern);
}

bool PenNotSolid(const DrawPort* p)
{
    return !IsSolid(p->penPattern);
}

bool NotBothEmpty(const DrawPort* p)
{
    return !(IsEmpty(p->penPattern) && IsEmpty(p->fillPattern));
}

bool NotBothSolid(const DrawPort* p)
{
    return !(IsSolid(p->penPattern) && IsSolid(p->fillPattern));
}

void MaskedRect(int16_t verb, const LongRect* rect)
{
    MaskedShape(&PortProcTable::rect, verb == kVerbClipIntersect, false, NotBothEmpty, NotBothSolid, verb, rect);
}

void MaskedRoundRect(int16_t verb, const LongRect* rect, Fixed ovalWidth, Fixed ovalHeight)
{
    MaskedShape(&PortProcTable::roundRect, verb == kVerbClipIntersect, true, NotBothEmpty, NotBothSolid, verb,
                rect, ovalWidth, ovalHeight);
}

void MaskedOval(int16_t verb, const LongRect* rect)
{
    MaskedShape(&PortProcTable::oval, verb == kVerbClipIntersect, true, NotBothEmpty, NotBothSolid, verb, rect);
}

void MaskedArc(int16_t verb, const LongRect* rect, Fixed start, Fixed extent)
{
    MaskedShape(&PortProcTable::arc, verb == kVerbClipIntersect, true, NotBothEmpty, NotBothSolid, verb, rect,
                start, extent);
}

void MaskedWedge(int16_t verb, const LongRect* rect, Fixed start, Fixed extent)
{
    MaskedShape(&PortProcTable::wedge, verb == kVerbClipIntersect, true, NotBothEmpty, NotBothSolid, verb, rect,
                start, extent);
}

void MaskedPolygonPoints(int16_t verb, const POINT* points, int16_t count)
{
    MaskedShape(&PortProcTable::polygonPoints, verb == kVerbClipIntersect, true, Always, Always, verb, points,
                count);
}

void MaskedGdiLine(const POINT* a, const POINT* b)
{
    MaskedShape(&PortProcTable::gdiLine, false, false, PenNotEmpty, PenNotSolid, a, b);
}

void MaskedTextOut(HDC dc, int16_t x, int16_t y, const char* text, int16_t count)
{
    MaskTarget target;
    if (!FindTarget(&target)) {
        const PortProcTable* t = ForwardTable();
        DrawPort* port = CurrentPort();
        if (t != nullptr)
            t->textOut(port != nullptr && port->dc != 0 ? port->dc : dc, x, y, text, count);
        return;
    }
    HDC imageDC = target.port->dc;
    if (imageDC == 0)
        return;
    bool outermost = gRemembered == nullptr;
    if (outermost)
        gRemembered = target.privateTable;
    SavedDrawingState state = CaptureState(target.port);
    // The port's font leaves the image DC for the mask's while the text is drawn.
    HGDIOBJ font = SelectObject(imageDC, GetStockObject(ANSI_VAR_FONT));
    POINT position = {};
    MoveToEx(imageDC, 0, 0, &position);
    MoveToEx(imageDC, position.x, position.y, nullptr);
    UINT align = GetTextAlign(imageDC);
    LongPt pen = LoadPortField<LongPt>(&target.port->penLocation);
    if (target.mask->BeginOffscreen() == 0) {
        DrawPort* maskPort = CurrentPort();
        HDC maskDC = maskPort->dc;
        const PortProcTable& t = *target.underlying;
        ApplyState(t, state);
        StorePortField(&maskPort->penLocation, pen);
        HGDIOBJ maskFont = SelectObject(maskDC, font);
        t.setPenMode(kCopyPenMode);
        SetBkMode(maskDC, TRANSPARENT);
        MoveToEx(maskDC, position.x, position.y, nullptr);
        SetTextColor(maskDC, RGB(255, 255, 255));
        SetTextAlign(maskDC, align);
        t.textOut(maskDC, x, y, text, count);
        MoveToEx(maskDC, 0, 0, &position);
        pen = LoadPortField<LongPt>(&maskPort->penLocation);
        SelectObject(maskDC, maskFont);
        target.mask->EndOffscreen();
    }
    MoveToEx(imageDC, position.x, position.y, nullptr);
    StorePortField(&target.port->penLocation, pen);
    SelectObject(imageDC, font);
    RGBColor colour = PortColour(target.port, true);
    ApplyMaskToRGB(target.image, target.mask, target.port->penMode, &colour);
    target.mask->ClearImage();
    if (outermost)
        gRemembered = nullptr;
}

void MaskedResetState()
{
    MaskTarget target;
    if (!FindTarget(&target)) {
        if (const PortProcTable* t = ForwardTable())
            t->resetState();
        return;
    }
    bool outermost = gRemembered == nullptr;
    if (outermost)
        gRemembered = target.privateTable;
    if (target.mask->BeginOffscreen() == 0) {
        target.underlying->resetState();
        target.mask->EndOffscreen();
    }
    target.underlying->resetState();
    if (outermost)
        gRemembered = nullptr;
}

void MaskedApplyClip()
{
    DrawPort* port = CurrentPort();
    if (port == nullptr)
        return;
    MaskTarget target;
    if (!FindTarget(&target)) {
        if (port->dc != 0)
            SelectClipRgn(port->dc, port->clipRegion);
        return;
    }
    // The image changes only through the mask, so only the mask is clipped.
    HRGN region = port->clipRegion;
    if (region == 0 || target.mask->BeginOffscreen() != 0)
        return;
    DrawPort* maskPort = CurrentPort();
    if (maskPort->dc != 0)
        SelectClipRgn(maskPort->dc, region);
    target.mask->EndOffscreen();
}

bool DibImage(COffscrnPixMap* map, int depth, PixelImage* image)
{
    if (map == nullptr || map->bitmap != 0)
        return false;
    return PixelImageOf(map->DereferenceStorage(), map->GetStorageSize(), image) && image->depth == depth;
}

} // namespace

void InstallMaskedDrawProcs(PortProcTable* table)
{
    if (table == nullptr)
        return;
    table->resetState = MaskedResetState;
    table->rect = MaskedRect;
    table->roundRect = MaskedRoundRect;
    table->oval = MaskedOval;
    table->arc = MaskedArc;
    table->applyClip = MaskedApplyClip;
    table->polygonPoints = MaskedPolygonPoints;
    table->textOut = MaskedTextOut;
    table->wedge = MaskedWedge;
    table->gdiLine = MaskedGdiLine;
}

void ApplyMaskToRGB(COffscrnPixMap* image, COffscrnPixMap* mask, int16_t penMode, const RGBColor* colour)
{
    PixelImage pixels;
    PixelImage marks;
    if (colour == nullptr || !DibImage(image, 24, &pixels) || !DibImage(mask, 1, &marks))
        return;
    enum { kCopy, kNotXor, kOr } operation = kOr;
    if (penMode == 0 || penMode == 8)
        operation = kCopy;
    else if (penMode == 2 || penMode == 10)
        operation = kNotXor;
    uint8_t bgr[3] = {static_cast<uint8_t>(colour->blue >> 8), static_cast<uint8_t>(colour->green >> 8),
                      static_cast<uint8_t>(colour->red >> 8)};
    if (penMode & 4)
        for (uint8_t& b : bgr)
            b = static_cast<uint8_t>(~b);
    int32_t rows = std::min(pixels.height, marks.height);
    int32_t width = std::min(pixels.width, marks.width);
    int32_t maskBytes = (width + 7) / 8;
    for (int32_t row = 0; row < rows; ++row) {
        const uint8_t* m = marks.bits + static_cast<size_t>(row) * marks.rowBytes;
        uint8_t* p = pixels.bits + static_cast<size_t>(row) * pixels.rowBytes;
        for (int32_t j = 0; j < maskBytes; ++j) {
            if (m[j] == 0)
                continue;
            for (int bit = 0; bit < 8; ++bit) {
                int32_t x = 8 * j + bit;
                if (x >= width || (m[j] & (0x80 >> bit)) == 0)
                    continue;
                uint8_t* px = p + 3 * x;
                for (int c = 0; c < 3; ++c) {
                    if (operation == kCopy)
                        px[c] = bgr[c];
                    else if (operation == kOr)
                        px[c] = static_cast<uint8_t>(bgr[c] | px[c]);
                    else
                        px[c] = static_cast<uint8_t>(bgr[c] ^ static_cast<uint8_t>(~px[c]));
                }
            }
        }
    }
}
