// View centring and zooming.
#include "render/zoom.h"

#include "core/app_globals.h"
#include "core/fixed.h"
#include "core/input_state.h"
#include "document/document_state.h"
#include "document/drawing_area.h"
#include "document/guides_view.h"
#include "render/bit_cache.h"
#include "render/draw_port.h"
#include "render/interface_services_system.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "render/zoom_refresh.h"
#include "shell/document/actual_size_view.h"
#include "win/gdi.h"
#include "win/user_input.h"
#include "win/user_message.h"
#include "win/user_paint.h"
#include "win/system.h"
#include "win/user_window.h"

namespace {

constexpr int32_t kVarCurrentTool = 6;
constexpr int32_t kVarClickPoint = 195;
constexpr int32_t kVarPresetMagnification = 234;
constexpr int32_t kVarZoomOutWithAlt = 245;
constexpr int32_t kVarZoomOut = 254;

constexpr int16_t kZoomTool = 26;
constexpr int16_t kMarqueeMinimum = 15;
constexpr int kDragSlop = 5;
constexpr DWORD kDragWait = 500;
constexpr uint16_t kIndependentScaleModifier = 0x1000;
constexpr UINT kDragTimer = 0x5A4D;

void DrawingAreaAsDocument(LongRect* out)
{
    RECT area{};
    GetDrawingAreaRect(&area);
    RectToLongRect(&area, out);
}

void GetScales(Fixed* h, Fixed* v)
{
    *h = *v = kFixedOne;
    if (PortProcTable* procs = LivePortProcs())
        procs->getScale(h, v);
}

// The view is redrawn at its new scale, from scratch.
void RefreshView()
{
    RefreshAfterZoom();
    DropViewBackingStore();
}

POINT CursorIn(HWND window)
{
    POINT p{};
    GetCursorPos(&p);
    if (window)
        ScreenToClient(window, &p);
    return p;
}

// Takes the mouse messages that are queued; waits for more when there are none.
void TakeMouseMessages(HWND window)
{
    MSG msg;
    bool any = false;
    while (PeekMessage(&msg, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE | PM_NOYIELD))
        any = true;
    while (PeekMessage(&msg, window, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD))
        any = true;
    if (!any)
        WaitMessage();
}

void InvertOutline(HDC dc, const RECT& r)
{
    if (r.right - r.left < 1 || r.bottom - r.top < 1)
        return;
    int rop = SetROP2(dc, R2_NOT);
    HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    SetROP2(dc, rop);
}

RECT Ordered(int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    RECT r;
    r.left = x0 < x1 ? x0 : x1;
    r.right = x0 < x1 ? x1 : x0;
    r.top = y0 < y1 ? y0 : y1;
    r.bottom = y0 < y1 ? y1 : y0;
    return r;
}

} // namespace

void CenterViewOnPoint(const LongPt* point)
{
    PortProcTable* procs = LivePortProcs();
    if (!point || !procs)
        return;
    LongRect area{};
    DrawingAreaAsDocument(&area);
    LongPt origin;
    origin.h = point->h - ((area.right - area.left) >> 1);
    origin.v = point->v - ((area.bottom - area.top) >> 1);
    if (origin.h < 0)
        origin.h = 0;
    if (origin.v < 0)
        origin.v = 0;
    procs->setOrigin(&origin);
}

void ZoomBetweenRects(const LongRect* a, const LongRect* b)
{
    if (!LivePortProcs())
        return;
    LongRect area{};
    DrawingAreaAsDocument(&area);
    LongRect from = a ? *a : area;
    LongRect to = b ? *b : area;
    Fixed sh, sv;
    GetScales(&sh, &sv);
    sh = FixMul(sh, FixDiv(from.right - from.left, to.right - to.left));
    sv = FixMul(sv, FixDiv(from.bottom - from.top, to.bottom - to.top));
    if (!(GetModifiersAtMessage() & kIndependentScaleModifier)) {
        Fixed smaller = sh < sv ? sh : sv;
        sh = sv = smaller;
    }
    SetViewScale(sh);
    LongPt centre;
    GetLongRectCenter(&centre, &to);
    CenterViewOnPoint(&centre);
}

void ZoomToRect(const LongRect* rect)
{
    if (rect)
        ZoomBetweenRects(nullptr, rect);
}

POINT WaitDragStart(HWND window, int16_t x, int16_t y)
{
    POINT p{x, y};
    DWORD start = GetTickCount();
    UINT timer = window ? SetTimer(window, kDragTimer, kDragWait, nullptr) : 0;
    while (PrimaryButtonDown()) {
        p = CursorIn(window);
        int dx = p.x - x;
        int dy = p.y - y;
        if (dx > kDragSlop || dx < -kDragSlop || dy > kDragSlop || dy < -kDragSlop)
            break;
        if (GetTickCount() - start >= kDragWait)
            break;
        TakeMouseMessages(window);
    }
    if (timer)
        KillTimer(window, kDragTimer);
    return p;
}

void DragRubberBandRect(int16_t x, int16_t y, RECT* out)
{
    HWND view = GetActiveViewWindow();
    if (view == 0) {
        if (out != nullptr)
            *out = RECT{x, y, x, y};
        return;
    }
    DragRubberBandRect(view, x, y, out);
}

void DragRubberBandRect(HWND window, int16_t x, int16_t y, RECT* out)
{
    if (!out)
        return;
    *out = RECT{x, y, x, y};
    HDC dc = window ? GetDC(window) : 0;
    RECT shown{0, 0, 0, 0};
    while (PrimaryButtonDown()) {
        POINT p = CursorIn(window);
        RECT now = Ordered(x, y, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
        if (dc && (now.left != shown.left || now.top != shown.top || now.right != shown.right
                   || now.bottom != shown.bottom)) {
            InvertOutline(dc, shown);
            InvertOutline(dc, now);
            shown = now;
        }
        *out = now;
        TakeMouseMessages(window);
    }
    POINT last = CursorIn(window);
    *out = Ordered(x, y, static_cast<int16_t>(last.x), static_cast<int16_t>(last.y));
    if (dc) {
        InvertOutline(dc, shown);
        ReleaseDC(window, dc);
    }
}

void ZoomToolTrack(int16_t x, int16_t y)
{
    PortProcTable* procs = LivePortProcs();
    if (!procs)
        return;
    HWND window = GetActiveViewWindow();
    WaitDragStart(window, x, y);
    RECT marquee{0, 0, 0, 0};
    bool isMarquee = false;
    if (MouseButtonDown()) {
        DragRubberBandRect(window, x, y, &marquee);
        isMarquee = marquee.right - marquee.left >= kMarqueeMinimum
                    && marquee.bottom - marquee.top >= kMarqueeMinimum;
    }

    LongPt click{};
    PointToLongPt(x, y, &click);
    int16_t rounded[2] = {static_cast<int16_t>(FixRound(click.h)), static_cast<int16_t>(FixRound(click.v))};
    AccessAppGlobal(kVarClickPoint, rounded, kAppGlobalSet);
    bool zoomOut = GetAppGlobalByte(kVarZoomOut) != 0;

    if (isMarquee) {
        LongRect area{};
        RectToLongRect(&marquee, &area);
        if (zoomOut)
            ZoomBetweenRects(&area, nullptr);
        else
            ZoomBetweenRects(nullptr, &area);
        RefreshView();
        return;
    }

    Fixed sh, sv;
    GetScales(&sh, &sv);
    Fixed preset = Long2Fix(-static_cast<int32_t>(GetAppGlobalShort(kVarPresetMagnification)));
    bool stepping = GetAppGlobalShort(kVarCurrentTool) == kZoomTool || (GetModifiers() & kModifierTab);
    bool altZoomOut = GetAppGlobalByte(kVarZoomOutWithAlt) && zoomOut && AltKeyDown();
    if (stepping && !altZoomOut) {
        if (zoomOut && sh >= 0x400) {
            sh >>= 1;
            sv >>= 1;
        } else if (!zoomOut && sh <= 0x800000) {
            sh <<= 1;
            sv <<= 1;
        }
    } else if (sh >= kFixedOne && sh < preset && sv >= kFixedOne && sv < preset) {
        sh = sv = preset;
    } else {
        sh = sv = kFixedOne;
    }
    procs->setScale(sh, sv);
    if (TheDocumentState().mode == kEditingModePaint)
        ShowActualSizeView(1);
    CenterViewOnPoint(&click);
    RefreshView();
}
