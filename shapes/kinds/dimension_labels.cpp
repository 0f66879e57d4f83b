#include "shapes/kinds/dimension_labels.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/measurement.h"
#include "document/guides_view.h"
#include "render/arrowheads_draw.h"
#include "render/draw_port.h"
#include "render/drawing_session.h"
#include "render/port_procs.h"
#include "render/port_text_state.h"
#include "shapes/geometry/wrap.h"
#include "shapes/kinds/arc_geometry.h"
#include "shapes/kinds/line_objects.h"
#include "shell/frame/frame_window.h"
#include "win/gdi_font.h"
#include "win/user_paint.h"

namespace {

// Program variable: nonzero while a selection drag is in progress.
constexpr int32_t kAppGlobalSelectionDrag = 171;

constexpr int16_t kVerbErase = 4;
constexpr int16_t kVerbClipCopy = 0x10;
constexpr int16_t kPenModeCopy = 8;
constexpr int16_t kAlignBaselineCentred = 1;
constexpr unsigned char kDegreeSign = 176;

int32_t PackScale(const int16_t parts[2])
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(parts[0]))
                                | (static_cast<uint32_t>(static_cast<uint16_t>(parts[1])) << 16));
}

// A device context lent to a port that has none, for measuring text.
struct BorrowedDC {
    HWND window = 0;
    HDC dc = 0;
};

// The active view's (else the active document window's, else the frame's)
// context made the port's drawing context. The port's text scale, which that
// resets, is kept and its style selected again with it.
BorrowedDC BorrowMeasuringDC()
{
    BorrowedDC borrowed;
    DrawPort* port = CurrentPort();
    if (!port || port->dc)
        return borrowed;
    HWND window = GetActiveViewWindow();
    if (!window)
        window = FrameWindow();
    HDC dc = window ? GetDC(window) : 0;
    if (!dc)
        return borrowed;
    int16_t numerator[2] = {port->textScaleNumer[0], port->textScaleNumer[1]};
    int16_t denominator[2] = {port->textScaleDenom[0], port->textScaleDenom[1]};
    SetDrawingDC(dc, 1, 0);
    port = CurrentPort();
    for (int i = 0; i < 2; ++i) {
        port->textScaleNumer[i] = numerator[i];
        port->textScaleDenom[i] = denominator[i];
    }
    SetTextStyleScaled(port->textSize, port->textFont, port->textFace, PackScale(numerator),
                       PackScale(denominator));
    borrowed.window = window;
    borrowed.dc = dc;
    return borrowed;
}

void ReturnMeasuringDC(const BorrowedDC& borrowed)
{
    if (!borrowed.dc)
        return;
    FinishDrawing(1);
    ReleaseDC(borrowed.window, borrowed.dc);
}

struct LabelMetrics {
    Fixed ascent = 0;
    Fixed descent = 0;
    Fixed width = 0;
};

// Ascent and descent of the port's font at 1:1, the port's text state kept
// around the selection of that font.
void FontMetricsAtOne(LabelMetrics* out)
{
    DrawPort* port = CurrentPort();
    if (!port->dc)
        return;
    TextState saved;
    HFONT savedFont = 0;
    Handle cache = port->fontCache;
    GetTextState(&saved, &savedFont, cache);
    SetTextStyleScaled(port->textSize, port->textFont, port->textFace, 0x00010001, 0x00010001);
    TEXTMETRIC tm;
    if (GetTextMetrics(CurrentPort()->dc, &tm)) {
        out->ascent = static_cast<Fixed>(tm.tmAscent) << 16;
        out->descent = static_cast<Fixed>(tm.tmDescent) << 16;
    }
    SetTextState(&saved, savedFont, cache);
}

// The text measured in points: the port's drawing scale is 1:1 meanwhile.
LabelMetrics MeasureLabel(const char* text, int16_t count)
{
    LabelMetrics m;
    PortProcTable* procs = LivePortProcs();
    Fixed scaleH = kFixedOne, scaleV = kFixedOne;
    procs->getScale(&scaleH, &scaleV);
    procs->setScale(kFixedOne, kFixedOne);
    BorrowedDC borrowed = BorrowMeasuringDC();
    FontMetricsAtOne(&m);
    m.width = LivePortProcs()->textWidth(count, text);
    ReturnMeasuringDC(borrowed);
    LivePortProcs()->setScale(scaleH, scaleV);
    return m;
}

// The text as a counted string, cut to 255 bytes.
void ToCounted(const char* text, unsigned char out[256])
{
    size_t n = std::strlen(text);
    if (n > 255)
        n = 255;
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text, n);
}

}  // namespace

void MeasurementText(Fixed value, char out[256])
{
    if (!out)
        return;
    unsigned char measured[256];
    FormatMeasurement(value, measured);
    std::memcpy(out, measured + 1, measured[0]);
    out[measured[0]] = 0;
}

void PlaceDimensionLabel(const char* text, LongPt* anchor, LongRect* box)
{
    DrawPort* port = CurrentPort();
    if (!text || !anchor || !box || !port || !LivePortProcs())
        return;
    unsigned char counted[256];
    ToCounted(text, counted);
    LabelMetrics m = MeasureLabel(text, counted[0]);
    PlaceLabelBox(counted, m.ascent, m.descent, m.width, CurrentPort()->textAlign, anchor, box);
}

void DrawDimensionLabel(Fixed value, const LongPt* at, LongRect* bounds)
{
    DrawPort* port = CurrentPort();
    PortProcTable* procs = LivePortProcs();
    if (!at || !port || !procs)
        return;
    char text[256];
    MeasurementText(value, text);
    ArrowRecord style = LoadPortField<ArrowRecord>(&port->arrows);
    procs->setTextFace(style.labelFace);
    procs->setTextSize(style.labelSize);
    procs->setTextFont(style.labelFont);
    procs->setTextAlign(kAlignBaselineCentred);
    LongPt anchor = *at;
    LongRect box;
    PlaceDimensionLabel(text, &anchor, &box);
    LongPt a, b;
    LastArrowShaft(&a, &b);
    if (!LabelFitsShaft(&a, &b, &box))
        return;
    procs = LivePortProcs();
    HRGN clip = procs->saveClip();
    procs->rect(kVerbClipCopy, &box);
    procs->applyClip();
    if (GetAppGlobalShort(kAppGlobalSelectionDrag) != 0)
        procs->line(&a, &b);  // in XOR drawing this takes the shaft out of the box
    else if (CurrentPort()->penMode == kPenModeCopy)
        procs->rect(kVerbErase, &box);
    procs->drawText(0, &anchor, &anchor, static_cast<int16_t>(std::strlen(text)), text);
    LivePortProcs()->setClipRgn(clip);
    if (bounds)
        UnionLongRect(bounds, &box, bounds);
}

void DrawArcAngleLabel(const LongRect* oval, Fixed start, Fixed extent, LongRect* bounds)
{
    DrawPort* port = CurrentPort();
    if (!oval || !port || !LivePortProcs())
        return;
    char text[16];
    int16_t degrees = RadiansToDegrees(extent);
    int n = 0;
    {
        unsigned char digits[8];
        int32_t v = degrees < 0 ? -degrees : degrees;
        int count = 0;
        do {
            digits[count++] = static_cast<unsigned char>('0' + v % 10);
            v /= 10;
        } while (v > 0);
        if (degrees < 0)
            text[n++] = '-';
        while (count > 0)
            text[n++] = static_cast<char>(digits[--count]);
    }
    text[n++] = static_cast<char>(kDegreeSign);
    text[n] = 0;

    LongPt centre, radii, anchor;
    GetLongRectCenter(&centre, oval);
    ArcRadii(oval, &radii);
    ArcMidPoint(&anchor, &centre, &radii, start, extent);
    LivePortProcs()->setTextAlign(kAlignBaselineCentred);
    LabelMetrics m = MeasureLabel(text, static_cast<int16_t>(n));

    Fixed baseline = WrapAdd(anchor.v, m.ascent / 2);
    LongRect box;
    box.top = WrapSub(WrapSub(baseline, m.ascent), kFixedOne);
    box.left = WrapSub(WrapSub(anchor.h, m.width / 2), kFixedOne);
    box.bottom = WrapAdd(WrapAdd(baseline, m.descent / 2), kFixedOne);
    box.right = WrapAdd(WrapAdd(anchor.h, m.width / 2), kFixedOne);
    PortProcTable* procs = LivePortProcs();
    if (CurrentPort()->penMode == kPenModeCopy)
        procs->rect(kVerbErase, &box);
    LongPt at = {baseline, anchor.h};
    procs->drawText(0, &at, &at, static_cast<int16_t>(n), text);
    if (bounds) {
        LongRect grown = box;
        InsetLongRect(&grown, -2 * kFixedOne, -2 * kFixedOne);
        UnionLongRect(bounds, &grown, bounds);
    }
}
