// Drawing the rulers: ticks adapted to the scale, numbers, the corner box,
// and the ruler windows' procedure.
#include "shell/document/rulers.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/app_globals.h"
#include "core/cursors.h"
#include "core/extended.h"
#include "core/input_state.h"
#include "core/memory.h"
#include "document/document_state.h"
#include "document/document_windows.h"
#include "document/guides_view.h"
#include "render/draw_port.h"
#include "render/drawing_session.h"
#include "shell/app/interface_drawing.h"
#include "shell/controls/palette_background.h"
#include "shell/document/document_window.h"
#include "shell/document/view_window.h"
#include "win/gdi.h"
#include "win/resource.h"
#include "win/user_input.h"
#include "win/user_message.h"
#include "win/user_dialog.h"
#include "win/user_paint.h"
#include "win/user_window.h"

namespace {

constexpr int32_t kVarScreenScaling = 57;
constexpr int16_t kBand = 14;           // the ruler's drawn band; two edge lines follow
constexpr int16_t kCorner = 16;
// Numbers end just before their tick, so a label whose tick lies past the end can still reach back
// into the strip.
constexpr int16_t kOverrun = 20;        // labels are drawn this far past the strip's end
constexpr int16_t kMinTickGap = 3;
constexpr int16_t kMinLabelGap = 16;
constexpr int16_t kNumberBaseline = 11;
constexpr int16_t kImageInches = 12;
// Bounds the label loop of DrawStrip whatever the scale.
constexpr int kMaxLabels = 4000;
constexpr UINT kCornerCursor = 39;
constexpr UINT kHorizontalCursor = 7;
constexpr UINT kVerticalCursor = 8;

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kLightGrey = RGB(192, 192, 192);
const COLORREF kGrey = RGB(128, 128, 128);
const COLORREF kBlack = RGB(0, 0, 0);

// What a strip is drawn with: where it lies in the DC, the document position
// of its pixel 0 and the pixels per document point.
struct Strip {
    bool horizontal;
    RECT box;               // the strip, band and edge lines included
    long double docAtZero;  // document point at the strip's first pixel (box.left or box.top)
    long double scale;      // pixels per point
    long double zero;       // the zero point, points
};

// Fills nothing when the box is empty or inverted. The brush lives for this one call, so no brush
// stays selected in the DC.
void FillBox(HDC dc, int left, int top, int right, int bottom, COLORREF color)
{
    if (right <= left || bottom <= top)
        return;
    HBRUSH brush = CreateSolidBrush(color);
    RECT r{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
           static_cast<int16_t>(bottom)};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// A one-pixel line of the colour as a filled box, so no pen is involved.
void Line(HDC dc, int left, int top, int right, int bottom, COLORREF color)
{
    FillBox(dc, left, top, right, bottom, color);
}

// Leaves the text alignment changed; DrawStrip saves it before the first number and puts it back
// after the last. The longest 32-bit value, 11 characters with its sign, fits the buffer.
void DrawNumber(HDC dc, int x, int y, int32_t value, UINT align)
{
    char text[16];
    int length = std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    SetTextAlign(dc, align);
    TextOut(dc, x, y, text, length);
}

// A tick of `length` pixels at `at` along the strip, from its far edge
// toward the numbers (or, for a label tick, across the whole band).
void Tick(HDC dc, const Strip& s, int at, int length)
{
    // Ticks end at the band's far edge and never touch the two edge lines: length 7 covers pixels
    // 7 to 13, and length 14 the whole band.
    if (s.horizontal)
        Line(dc, at, s.box.top + kBand - length, at + 1, s.box.top + kBand, kBlack);
    else
        Line(dc, s.box.left + kBand - length, at, s.box.left + kBand, at + 1, kBlack);
}

void DrawBand(HDC dc, const Strip& s)
{
    const RECT& b = s.box;
    if (s.horizontal) {
        FillBox(dc, b.left, b.top, b.right, b.top + kBand, kLightGrey);
        Line(dc, b.left, b.top, b.right, b.top + 1, kWhite);
        Line(dc, b.left, b.top + kBand, b.right, b.top + kBand + 1, kGrey);
        Line(dc, b.left, b.top + kBand + 1, b.right, b.top + kBand + 2, kBlack);
    } else {
        FillBox(dc, b.left, b.top, b.left + kBand, b.bottom, kLightGrey);
        Line(dc, b.left, b.top, b.left + 1, b.bottom, kWhite);
        Line(dc, b.left + kBand, b.top, b.left + kBand + 1, b.bottom, kGrey);
        Line(dc, b.left + kBand + 1, b.top, b.left + kBand + 2, b.bottom, kBlack);
    }
}

// The ticks and numbers of one strip with the document's ruler unit.
void DrawStrip(HDC dc, const Strip& s, const DocumentState& doc)
{
    DrawBand(dc, s);
    long double distance = Fix2X(doc.resolution);  // the label distance, points
    // Without a unit distance or a scale only the empty band shows; going on would divide by zero
    // below.
    if (distance <= 0 || s.scale <= 0)
        return;
    RulerTicks ticks = AdaptRulerTicks(distance * s.scale, doc.rulerWord84, doc.rulerUnit);
    // Adapting may have doubled the label spacing, so the points between labels are worked out
    // back from the pixels.
    long double pointsPerLabel = ticks.labelPixels / s.scale;
    int start = s.horizontal ? s.box.left : s.box.top;
    int end = s.horizontal ? s.box.right : s.box.bottom;
    // Index of the first label, counted from the zero point. Rounding down also holds left of
    // zero: with pixel 0 at -16 points and labels 72 apart, the floor is -1 and the loop starts at
    // -2, so the ticks of the partly visible first interval are drawn too.
    long double first = std::floor((s.docAtZero - s.zero) / pointsPerLabel) - 1;
    HGDIOBJ oldFont = SelectObject(dc, GetPaletteFont());
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(dc, kBlack);
    UINT oldAlign = GetTextAlign(dc);
    for (int n = 0; n < kMaxLabels; ++n) {
        long double index = first + n;
        // Each position comes from its index rather than from the previous label, so rounding
        // errors do not add up along the strip.
        long double at = start + (s.zero + index * pointsPerLabel - s.docAtZero) * s.scale;
        if (at >= end + kOverrun)
            break;
        int x = static_cast<int>(std::floor(at + 0.5L));
        // Labels before the zero point come out negative.
        int32_t label = static_cast<int32_t>(index) * ticks.labelStep;
        Tick(dc, s, x, kBand);
        if (s.horizontal) {
            DrawNumber(dc, x - 1, s.box.top + kNumberBaseline, label, TA_RIGHT | TA_BASELINE);
        } else {
            // On the vertical ruler x is the position down the strip, so the upright number sits
            // two pixels above its tick.
            DrawNumber(dc, s.box.left + kBand - 2, x - 2, label, TA_RIGHT | TA_BASELINE);
        }
        // The gap stays fractional and only the final position is rounded: 18 pixels in 4 parts
        // puts ticks at 5, 9 and 14 from a label at 0.
        long double gap = ticks.labelPixels / ticks.subdivisions;
        for (int16_t j = 1; j < ticks.subdivisions; ++j) {
            int t = static_cast<int>(std::floor(at + j * gap + 0.5L));
            Tick(dc, s, t, RulerTickLength(j, ticks.subdivisions, doc.rulerWord86, doc.rulerWord90));
        }
    }
    // The DC belongs to the caller, so everything changed in it is put back.
    SetTextAlign(dc, oldAlign);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

// The 16 x 16 box where the rulers meet, with the unit's number.
void DrawCorner(HDC dc, const DocumentState& doc)
{
    // Must be drawn after the strip, which starts at pixel 0 and runs underneath this box.
    FillBox(dc, 0, 0, kCorner, kCorner, kLightGrey);
    Line(dc, 0, 0, kCorner - 1, 1, kWhite);
    Line(dc, 0, 0, 1, kCorner - 1, kWhite);
    Line(dc, 1, kCorner - 2, kCorner - 1, kCorner - 1, kGrey);
    Line(dc, kCorner - 2, 1, kCorner - 1, kCorner - 1, kGrey);
    Line(dc, 0, kCorner - 1, kCorner, kCorner, kBlack);
    Line(dc, kCorner - 1, 0, kCorner, kCorner, kBlack);
    char text[8];
    // The stored unit index counts from 0, the number shown from 1.
    int length = std::snprintf(text, sizeof text, "%d", doc.rulerUnitWord + 1);
    HGDIOBJ oldFont = SelectObject(dc, GetPaletteFont());
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(dc, kBlack);
    RECT box{0, 0, kCorner - 1, kCorner - 1};
    DrawTextCentered(dc, &box, text, static_cast<int16_t>(length));
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

// The DC of the current port, or 0 without a port; callers have to test it.
HDC PortDC()
{
    DrawPort* port = CurrentPort();
    return port ? LoadPortField<HDC>(&port->dc) : 0;
}

// The strip of a document ruler: the drawing area's length plus the corner,
// placed by the view's origin and scale.
Strip DocumentStrip(bool horizontal)
{
    RECT area;
    GetDrawingAreaRect(&area);
    Strip s{};
    s.horizontal = horizontal;
    DrawPort* port = CurrentPort();
    LongPt origin = port ? LoadPortField<LongPt>(&port->origin) : LongPt{0, 0};
    // Without a port the scale is 0, which makes DrawStrip stop after the band.
    Fixed scale = port ? LoadPortField<Fixed>(horizontal ? &port->viewScaleH : &port->viewScaleV) : 0;
    const DocumentState& doc = TheDocumentState();
    s.scale = Fix2X(scale);
    if (horizontal) {
        s.box = RECT{0, 0, static_cast<int16_t>(area.right + kCorner), kCorner};
        // The view's origin lies at pixel 16, past the corner, so pixel 0 is 16 pixels earlier in
        // document points: origin 100 at scale 2 gives 100 - 8 = 92.
        s.docAtZero = Fix2X(origin.h) - (s.scale > 0 ? kCorner / s.scale : 0);
        s.zero = doc.gridOriginH;
    } else {
        s.box = RECT{0, 0, kCorner, static_cast<int16_t>(area.bottom + kCorner)};
        s.docAtZero = Fix2X(origin.v) - (s.scale > 0 ? kCorner / s.scale : 0);
        s.zero = doc.gridOriginV;
    }
    return s;
}

// A ruler image strip at 100%: 72 pixels to the inch (75 with screen
// scaling), from the strip's start at 0.
Strip ImageStrip(bool horizontal, const RECT* rect)
{
    // Twelve inches are 864 pixels, or 900 with screen scaling. This length counts only when no
    // rectangle is given.
    int16_t length = static_cast<int16_t>(kImageInches * (GetAppGlobalShort(kVarScreenScaling) ? 75 : 72));
    Strip s{};
    s.horizontal = horizontal;
    if (rect)
        s.box = *rect;
    else if (horizontal)
        s.box = RECT{0, 0, length, kCorner};
    else
        s.box = RECT{0, 0, kCorner, length};
    s.scale = GetAppGlobalShort(kVarScreenScaling) ? 75.0L / 72.0L : 1.0L;
    s.docAtZero = 0;
    s.zero = 0;
    return s;
}

void DrawDocumentRuler(HDC dc, bool horizontal)
{
    if (!dc)
        return;
    const DocumentState& doc = TheDocumentState();
    DrawStrip(dc, DocumentStrip(horizontal), doc);
    DrawCorner(dc, doc);
}

void PaintRuler(HWND hwnd)
{
    PAINTSTRUCT paint;
    // BeginPaint and EndPaint must pair even when nothing is drawn, or Windows keeps sending
    // WM_PAINT.
    HDC dc = BeginPaint(hwnd, &paint);
    RECT client;
    GetClientRect(hwnd, &client);
    HWND document = GetParent(hwnd);
    if (dc && client.right > client.left && client.bottom > client.top && CurrentPort()) {
        Handle saved = 0;
        // The drawing code reads the active document's state. For a ruler of another window that
        // state is set aside and the window's own loaded until the drawing is finished.
        if (document != GetActiveDocWindow()) {
            saved = SwapOutActiveState();
            if (saved)
                LoadDocumentState(document);
        }
        // DrawRuler takes its DC from the port for the single-ruler flags, so the paint DC has to
        // be set there first.
        SetDrawingDC(dc, 0, 0);
        DrawRulersIfShown(IsHorizontalRuler(hwnd) ? kRulerDrawHorizontal : kRulerDrawVertical);
        FinishDrawing(0);
        if (saved) {
            // The active state returns only after FinishDrawing has ended the session; the handle
            // is then disposed of here.
            SwapInActiveState(saved);
            DisposeHandle(saved);
        }
    }
    EndPaint(hwnd, &paint);
}

void SetRulerCursor(HWND hwnd, LPARAM lParam)
{
    // The casts keep the sign, so a point left of or above the window stays negative and does not
    // count as the corner.
    POINT at{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    // The corner is tested first because both ruler windows contain it.
    UINT id = IsRulerCorner(at) ? kCornerCursor : IsHorizontalRuler(hwnd) ? kHorizontalCursor : kVerticalCursor;
    HCURSOR cursor = LoadCursor(ProgramResourceInstance(), MAKEINTRESOURCE(id));
    SetCursorShape(cursor ? cursor : LoadCursor(0, IDC_ARROW));
}

} // namespace

RulerTicks AdaptRulerTicks(long double labelPixels, int16_t subdivisions, int16_t labelStep)
{
    // Subdivisions and step are raised to at least 1, which keeps the divisions below from
    // dividing by zero.
    RulerTicks t{labelPixels, subdivisions < 1 ? int16_t{1} : subdivisions, labelStep < 1 ? int16_t{1} : labelStep};
    const int16_t full = t.subdivisions;
    // Doubling could never bring a zero or negative spacing up to the minimum.
    if (!(labelPixels > 0))
        return t;
    for (int guard = 0; guard < 64; ++guard) {
        long double gap = t.labelPixels / t.subdivisions;
        // A single subdivision has no ticks between labels, so its gap no longer matters.
        if (t.labelPixels >= kMinLabelGap && (gap >= kMinTickGap || t.subdivisions < 2))
            break;
        // Subdivisions are used up before the labels spread, even when it is the labels that lie
        // too close. With 9 pixels, 16 subdivisions and step 1, they fall to 1, the spacing
        // becomes 18 with step 2, and 16 is then halved to 4, a gap of 4.5.
        if (t.subdivisions >= 2) {
            t.subdivisions = static_cast<int16_t>(t.subdivisions / 2);
            continue;
        }
        // Doubling a step above 16383 would overflow 16 bits.
        if (t.labelStep > 16383)
            break;
        t.labelPixels *= 2;
        t.labelStep = static_cast<int16_t>(t.labelStep * 2);
        // The wider spacing starts again from the full count, so it gets as many ticks as fit.
        t.subdivisions = full;
    }
    return t;
}

int16_t RulerTickLength(int16_t index, int16_t subdivisions, int16_t levelOffset, int16_t levels)
{
    bool powerOfTwo = subdivisions > 0 && (subdivisions & (subdivisions - 1)) == 0;
    // Counts such as 10 have no halving levels: tick 5 is 12 pixels long and the others 7. An odd
    // count has no middle tick, so all are 7.
    if (!powerOfTwo || subdivisions == 3) {
        bool middle = subdivisions % 2 == 0 && index == subdivisions / 2;
        return middle ? 12 : 7;
    }
    int16_t level = 0;
    // The level is how often the index can be halved evenly, up to the cap. Of 8 subdivisions with
    // offset 0 and 3 levels, tick 1 is 2 pixels, tick 2 is 5 and tick 4 is 8.
    for (int16_t i = index; i > 0 && (i & 1) == 0 && level < levels; i = static_cast<int16_t>(i >> 1))
        ++level;
    int16_t length = static_cast<int16_t>((levelOffset + level) * 3 + 2);
    // With 3 levels the cap puts ticks 8, 16 and 24 on one level; the extra pixels keep the middle
    // one longest.
    if (subdivisions == 32 && index == 16)
        length = static_cast<int16_t>(length + 2);
    return length;
}

void DrawRuler(const RECT* rect, int16_t flags)
{
    // The mask removes the two draw bits, leaving the image kind.
    int16_t kind = static_cast<int16_t>(flags & 0x0FFF);
    if (kind == kRulerImageHorizontal || kind == kRulerImageVertical) {
        HDC dc = PortDC();
        if (dc)
            DrawStrip(dc, ImageStrip(kind == kRulerImageHorizontal, rect), TheDocumentState());
        // An image is not a window's ruler, so the markers stay remembered.
        return;
    }
    if (flags & (kRulerDrawHorizontal | kRulerDrawVertical)) {
        // The horizontal ruler wins if both bits are set.
        DrawDocumentRuler(PortDC(), (flags & kRulerDrawHorizontal) != 0);
        // The redraw covered the XOR markers; if they were still remembered, the next erase would
        // paint them instead.
        ForgetRulerMarkers();
        return;
    }
    HWND document = GetActiveDocWindow();
    if (!document)
        return;
    for (int16_t id : {kHorizontalRulerId, kVerticalRulerId}) {
        HWND ruler = GetDlgItem(document, id);
        if (!ruler)
            continue;
        // Outside a paint message each ruler window needs its own DC, which is released after
        // drawing.
        HDC dc = GetDC(ruler);
        DrawDocumentRuler(dc, id == kHorizontalRulerId);
        ReleaseDC(ruler, dc);
    }
    ForgetRulerMarkers();
}

void DrawRulersIfShown(int16_t flags)
{
    if (TheDocumentState().rulersShown)
        DrawRuler(nullptr, flags);
}

void ShowRulers(HWND window, int16_t shown)
{
    if (!window)
        return;
    GetDocumentStatePtr(window, 1)->rulersShown = shown ? 1 : 0;
    // The active document is drawn from TheDocumentState, so the flag has to be set there as well
    // as in the window's own state.
    if (window == GetActiveDocWindow())
        TheDocumentState().rulersShown = shown ? 1 : 0;
    RECT client;
    GetClientRect(window, &client);
    // The size is unchanged; the call only makes the layout take account of the new flag.
    LayoutDocumentWindow(window, static_cast<int16_t>(client.right), static_cast<int16_t>(client.bottom));
}

int16_t IsRulerCorner(POINT point)
{
    return point.x >= 0 && point.x <= kCorner - 1 && point.y >= 0 && point.y <= kCorner - 1 ? 1 : 0;
}

int16_t IsHorizontalRuler(HWND ruler)
{
    RECT r{};
    if (!ruler)
        return 0;
    GetClientRect(ruler, &r);
    // A square window counts as vertical, and so does a null one.
    return r.right - r.left > r.bottom - r.top ? 1 : 0;
}

LRESULT RULERWINDOWPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        PaintRuler(hwnd);
        return 0;
    case WM_ERASEBKGND:
        FillPaletteBackground(hwnd, static_cast<HDC>(wParam), nullptr);
        // Nonzero tells Windows that the background is already erased.
        return 1;
    case WM_MOUSEMOVE:
        SetRulerCursor(hwnd, lParam);
        return 0;
    case WM_LBUTTONDOWN:
        RulerMouseDown(static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)), GetModifiers());
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

ATOM RegisterRulerClass(HINSTANCE instance)
{
    WNDCLASS wc{};
    // The zeroed class has no cursor and no background brush, so the window procedure has to set
    // the cursor on mouse moves and fill the background itself.
    wc.lpfnWndProc = RULERWINDOWPROC;
    wc.hInstance = instance;
    wc.lpszClassName = "RulerClass";
    return RegisterClass(&wc);
}
