// Drawing the guides and the grid through the current port.
#include "document/guides_draw.h"

#include "core/fixed.h"
#include "document/document_state.h"
#include "document/guides.h"
#include "document/guides_view.h"
#include "render/color_brush.h"
#include "render/draw_port.h"
#include "render/gdi_shape_procs.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shapes/geometry/wrap.h"
#include "win/gdi.h"

namespace {

constexpr int16_t kCopyMode = 8;
constexpr int16_t kMinimumLineGap = 12;
constexpr Fixed kQuarter = kFixedOne / 4;

// Vertical lines first kind and second kind, horizontal lines the same.
constexpr uint8_t kColumnPatterns[2][8] = {{0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF},
                                           {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00}};
constexpr uint8_t kRowPatterns[2][8] = {{0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88},
                                        {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}};

// The lines of one axis: where the first one is, how far apart, how the
// running counter grows and which patterns alternate.
struct GridLines {
    int32_t firstIndex;
    Fixed step;
    int32_t k;
    bool alternate;
};

// floor(a / b) for b > 0.
int32_t FloorToMultiple(int32_t a, int32_t b)
{
    if (b <= 1)
        return a;
    int32_t q = a / b;
    if (a % b != 0 && a < 0)
        --q;
    return q * b;
}

// Line spacing at the view scale; false when the view is too small.
bool ChooseSpacing(Fixed unit, Fixed scale, GridLines* lines)
{
    if (scale >= kFixedOne) {
        lines->step = unit / 2;
        lines->k = 1;
        lines->alternate = true;
        if (DocLengthToWindowH(lines->step) < kMinimumLineGap) {
            lines->step = unit;
            lines->k = 2;
        }
    } else if (scale >= kQuarter) {
        lines->step = unit;
        lines->k = 1;
        lines->alternate = false;
    } else {
        return false;
    }
    while (DocLengthToWindowH(lines->step) < kMinimumLineGap && lines->step < (kFixedMax >> 1)) {
        lines->step *= 2;
        lines->k *= 2;
    }
    return true;
}

void FillStrip(PortProcTable* procs, const uint8_t* pattern, const LongRect& strip)
{
    DrawPort* port = CurrentPort();
    ColorStruct fore = LoadPortField<ColorStruct>(&port->foreColor);
    ColorStruct back = LoadPortField<ColorStruct>(&port->backColor);
    procs->setFillPatternAndColors(pattern, &fore, &back);
    procs->rect(kVerbFill, &strip);
}

// Rows (horizontal strips) or columns across the area, from the first index.
void DrawLines(PortProcTable* procs, bool rows, const LongRect& area, Fixed unit, Fixed origin, GridLines lines)
{
    // Thinned lines start on a multiple of their spacing in units.
    int32_t multiple = lines.alternate ? lines.k / 2 : lines.k;
    int32_t index = lines.firstIndex;
    if (multiple > 1)
        index = FloorToMultiple(index, multiple);
    int64_t at = static_cast<int64_t>(index) * unit + origin;
    Fixed thickness = rows ? WindowLengthToDocV(2) : WindowLengthToDocH(2);
    Fixed start = rows ? area.top : area.left;
    Fixed end = rows ? area.bottom : area.right;
    int32_t counter = 0;
    // A runaway count (damaged settings) stops at the edge of the 16.16 range.
    for (int32_t guard = 0; at <= end && guard < 4096; ++guard, at += lines.step, counter += lines.k) {
        if (at < start)
            continue;
        auto v = static_cast<Fixed>(at);
        const uint8_t* pattern = rows ? kRowPatterns[lines.alternate && (counter & 1) != 0]
                                      : kColumnPatterns[lines.alternate && (counter & 1) != 0];
        LongRect strip = rows ? LongRect{v, area.left, v + thickness, area.right}
                              : LongRect{area.top, v, area.bottom, v + thickness};
        FillStrip(procs, pattern, strip);
    }
}

} // namespace

void DrawGuides()
{
    DocumentState& doc = TheDocumentState();
    DrawPort* port = CurrentPort();
    PortProcTable* procs = LivePortProcs();
    if (doc.guidesOn == 0 || port == nullptr || procs == nullptr)
        return;
    HDC dc = LoadPortField<HDC>(&port->dc);
    if (dc == 0)
        return;
    HPEN pen = CreatePen(PS_INSIDEFRAME, 1, PaletteColorRef(0, 0, 212));
    HPEN old = static_cast<HPEN>(SelectObject(dc, pen));
    int16_t oldMode = LoadPortField<int16_t>(&port->penMode);
    procs->setPenMode(kCopyMode);
    Fixed scale = LoadPortField<Fixed>(&port->viewScaleH);
    Fixed halfPixel = scale > 0 ? FixDiv(kFixedOne / 2, scale) : 0;
    int width = GetDeviceCaps(dc, HORZRES);
    int height = GetDeviceCaps(dc, VERTRES);
    for (int16_t number = 1; number <= kGuideSlots; ++number) {
        Fixed h = GetGuidePosition(false, number);
        if (h != 0) {
            int16_t x = DocToWindowH(WrapSub(h, halfPixel));
            MoveTo(dc, x, 0);
            LineTo(dc, x, height);
        }
        Fixed v = GetGuidePosition(true, number);
        if (v != 0) {
            int16_t y = DocToWindowV(WrapSub(v, halfPixel));
            MoveTo(dc, 0, y);
            LineTo(dc, width, y);
        }
    }
    SelectObject(dc, old != 0 ? old : NullPortPen());
    if (oldMode != 0)
        procs->setPenMode(oldMode);
    DeleteObject(pen);
}

void DrawGrid()
{
    DocumentState& doc = TheDocumentState();
    DrawPort* port = CurrentPort();
    PortProcTable* procs = LivePortProcs();
    if (doc.gridShown == 0 || port == nullptr || procs == nullptr)
        return;
    Fixed unit = doc.resolution;
    if (unit <= 0)
        return;
    RECT window;
    GetDrawingAreaRect(&window);
    LongRect area;
    RectToLongRect(&window, &area);
    Fixed originH = static_cast<Fixed>(doc.gridOriginH * 65536);
    Fixed originV = static_cast<Fixed>(doc.gridOriginV * 65536);
    OffsetLongRect(&area, -originH, -originV);

    DrawPort* current = CurrentPort();
    ColorStruct fore = LoadPortField<ColorStruct>(&current->foreColor);
    ColorStruct back = LoadPortField<ColorStruct>(&current->backColor);
    procs->resetState();
    procs->setPenPatternIndexAndColors(0, &fore, &back);

    GridLines lines{};
    if (!ChooseSpacing(unit, LoadPortField<Fixed>(&port->viewScaleH), &lines))
        return;
    // The strips are drawn in the document's own place again.
    LongRect placed = area;
    OffsetLongRect(&placed, originH, originV);
    GridLines rows = lines;
    rows.firstIndex = FixRound(FixDiv(area.top, unit)) - 1;
    DrawLines(procs, true, placed, unit, originV, rows);
    GridLines columns = lines;
    columns.firstIndex = FixRound(FixDiv(area.left, unit)) - 1;
    DrawLines(procs, false, placed, unit, originH, columns);
}
