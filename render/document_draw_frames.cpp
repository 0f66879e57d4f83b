#include "render/document_draw_frames.h"

#include "core/app_globals.h"
#include "core/fixed.h"
#include "document/guides_draw.h"
#include "print/page_grid.h"
#include "render/document_draw_pages.h"
#include "render/draw_port.h"
#include "render/gdi_clip_procs.h"
#include "render/gdi_shape_procs.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shapes/geometry/point_block.h"
#include "shell/palettes/color_model.h"

namespace {

constexpr int32_t kAppGlobalOverlapH = 109;
constexpr int32_t kAppGlobalOverlapV = 110;
constexpr int32_t kAppGlobalGridShown = 148;
constexpr int32_t kAppGlobalOneObjectRedrawn = 218;
constexpr int32_t kAppGlobalPageBreaksShown = 237;
constexpr uint16_t kFrameGrey = 0xC0C0;

PortProcTable& Procs()
{
    return *LivePortProcs();
}

bool PageBreaksShown()
{
    return GetAppGlobalByte(kAppGlobalPageBreaksShown) != 0;
}

bool GridShown()
{
    return GetAppGlobalByte(kAppGlobalGridShown) != 0;
}

// Frames and fills both come out in the colour: it is fore and back colour
// of the port's current pen pattern.
void SetFramesColour(uint16_t channel)
{
    Procs().resetState();
    RGBColor rgb = {channel, channel, channel};
    ColorStruct colour;
    ColorSpecFromRGB(&rgb, &colour);
    DrawPort* port = CurrentPort();
    PortPattern pen = LoadPortField<PortPattern>(&port->penPattern);
    Procs().setPenPatternAndColors(pen.bits, &colour, &colour);
}

void SetFramesGrey()
{
    SetFramesColour(kFrameGrey);
}

void SetFramesBlack()
{
    SetFramesColour(0);
}

// The view grid inside r, clipped to it.
void DrawGridInside(const LongRect& r)
{
    HRGN saved = SaveAndClipToRect(&r);
    Procs().applyClip();
    DrawGrid();
    Procs().setClipRgn(saved);
}

void DrawSheet(const LongRect& s, bool withGrid)
{
    Fixed px = WindowLengthToDocH(2) / 2, py = WindowLengthToDocV(2) / 2;
    LongRect f = s;
    InsetLongRect(&f, -px, -py);

    // The shadow: a one-pixel line two pixels off the right and bottom edges.
    LongRect q = s;
    OffsetLongRect(&q, 2 * px, 2 * py);
    struct {
        PointBlock header;
        LongPt points[3];
    } shadow = {{0, 3}, {{q.top + 2 * py, q.right}, {q.bottom, q.right}, {q.bottom, q.left + 2 * px}}};
    Procs().resetState();
    Procs().setPenSize(WindowLengthToDocH(1), WindowLengthToDocV(1));
    Procs().polygon(kVerbFrame, &shadow.header);

    // The thinnest pen, which the port widens to one pixel: a white sheet in
    // a black frame.
    Procs().setPenSize(1, 1);
    Procs().rect(kVerbFrame | kVerbFill, &f);

    if (withGrid && GridShown()) {
        LongRect inside = s;
        InsetLongRect(&inside, px, py);
        DrawGridInside(inside);
    }
}

// The tile's printable area outlined in grey, with the edges of the
// neighbouring tiles where they overlap it.
void DrawScreenTileFrame(const LongRect& t, bool hasRight, bool hasBelow)
{
    Fixed hx = WindowLengthToDocH(1) / 2, hy = WindowLengthToDocV(1) / 2;
    Fixed a = static_cast<Fixed>(GetAppGlobalShort(kAppGlobalOverlapH)) * kFixedOne;
    Fixed b = static_cast<Fixed>(GetAppGlobalShort(kAppGlobalOverlapV)) * kFixedOne;
    LongRect g = t;
    InsetLongRect(&g, -hx, -hy);
    SetFramesGrey();
    Procs().rect(kVerbFrame, &g);
    if (a != 0 && hasRight) {
        LongPt from = {g.top, g.right - a};
        LongPt to = {(b != 0 && hasBelow) ? g.bottom - (b - hy) : g.bottom, g.right - a};
        Procs().line(&from, &to);
    }
    if (b != 0 && hasBelow) {
        LongPt from = {g.bottom - b, g.left};
        LongPt to = {g.bottom - b, (a != 0 && hasRight) ? g.right - (a - hx) : g.right};
        Procs().line(&from, &to);
    }
    if (GridShown())
        DrawGridInside(t);
}

bool Meets(const LongRect& a, const LongRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Every sheet that meets the area (the sheet pitch is not the tile pitch, so
// each sheet is tested, its shadow included).
void DrawScreenPages(const LongRect* area)
{
    Fixed margin = WindowLengthToDocH(4);
    for (int16_t column = 0; column < PageColumns(); ++column) {
        for (int16_t row = 0; row < PageRows(); ++row) {
            LongRect sheet;
            GetScreenPageFrame(&sheet, column, row);
            LongRect reach = sheet;
            InsetLongRect(&reach, -margin, -margin);
            if (area && !Meets(reach, *area))
                continue;
            DrawSheet(sheet, !PageBreaksShown());
            if (PageBreaksShown()) {
                LongRect tile;
                GetScreenTileRect(&tile, column, row);
                DrawScreenTileFrame(tile, column < PageColumns() - 1, row < PageRows() - 1);
            }
        }
    }
}

// Page grid off: two-pixel grey lines where the pages of the document meet.
void DrawPageBreaks()
{
    if (!PageBreaksShown())
        return;
    DrawPort* port = CurrentPort();
    PageGeometry page = ActivePageGeometry();
    LongRect imageable, d;
    GetImageableRect(&page, &imageable);
    Fixed w = imageable.right - imageable.left, h = imageable.bottom - imageable.top;
    Fixed a = static_cast<Fixed>(GetAppGlobalShort(kAppGlobalOverlapH)) * kFixedOne;
    Fixed b = static_cast<Fixed>(GetAppGlobalShort(kAppGlobalOverlapV)) * kFixedOne;
    SetFramesGrey();
    Procs().setPenSize(FixDiv(2 * kFixedOne, LoadPortField<Fixed>(&port->viewScaleH)),
                       FixDiv(2 * kFixedOne, LoadPortField<Fixed>(&port->viewScaleV)));
    GetDocumentRect(&d);
    for (int16_t i = 0; i < PageColumns(); ++i) {
        Fixed x = i == 0 ? 0 : w + (i - 1) * (w - a);
        LongPt from = {d.top, x}, to = {d.bottom, x};
        Procs().line(&from, &to);
    }
    for (int16_t j = 0; j < PageRows(); ++j) {
        Fixed y = j == 0 ? 0 : h + (j - 1) * (h - b);
        LongPt from = {y, d.left}, to = {y, d.right};
        Procs().line(&from, &to);
    }
    SetFramesBlack();
}

} // namespace

int16_t DrawPageFrames(const LongRect* area)
{
    if (!CurrentPort() || !LivePortProcs())
        return 0;
    LongRect r;
    if (area)
        r = *area;
    else
        GetScreenDocumentExtent(&r);
    r.right += kFixedOne;
    r.bottom += kFixedOne;
    SetFramesGrey();
    if (PageGridOn()) {
        if (GetAppGlobalShort(kAppGlobalOneObjectRedrawn) == 0)
            Procs().rect(kVerbPaint, &r); // the desk
        DrawScreenPages(area);
        return 0;
    }
    // The desk around the document only.
    LongRect d;
    GetDocumentRect(&d);
    HRGN saved = Procs().saveClip();
    Procs().setPenSize(0, 0);
    Procs().rect(kVerbClipDiff, &d);
    Procs().applyClip();
    Procs().rect(kVerbPaint, &r);
    Procs().setClipRgn(saved);
    DrawSheet(d, true);
    DrawPageBreaks();
    return 0;
}
