// The marker lines in the rulers that follow the pointer during drags: XOR
// bars of a 50% checker, so that drawing one twice removes it and the rulers
// need no redraw.
#include "shell/document/rulers.h"

#include "document/document_state.h"
#include "document/guides_view.h"
#include "document/snapping.h"
#include "shell/document/document_window.h"
#include "shell/document/drag_readout.h"
#include "win/gdi.h"
#include "win/user_message.h"
#include "win/user_dialog.h"
#include "win/user_paint.h"
#include "win/user_window.h"

namespace {

constexpr int16_t kCorner = 16;
constexpr int16_t kMarkerWidth = 2;
constexpr int16_t kNoMoveView = -99;  // ReadoutMoveView while no move is under way
constexpr uint16_t kChecker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

// Ruler coordinates of the markers: the view point plus 16.
POINT gMarkers{kNoRulerMarker, kNoRulerMarker};

// A marker lies past the corner and inside the drawing area.
bool Visible(int16_t at, bool horizontal)
{
    if (at <= kCorner)
        return false;
    RECT area;
    GetDrawingAreaRect(&area);
    return at < (horizontal ? area.right : area.bottom) + kCorner;
}

void InvertMarker(bool horizontal, int16_t at)
{
    if (at == kNoRulerMarker || !Visible(at, horizontal))
        return;
    HWND document = GetActiveDocWindow();
    HWND ruler = document ? GetDlgItem(document, horizontal ? kHorizontalRulerId : kVerticalRulerId) : 0;
    if (!ruler)
        return;
    HDC dc = GetDC(ruler);
    if (!dc)
        return;
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, kChecker);
    HBRUSH brush = CreatePatternBrush(pattern);
    HGDIOBJ old = SelectObject(dc, brush);
    if (horizontal)
        PatBlt(dc, at, 0, kMarkerWidth, kCorner, PATINVERT);
    else
        PatBlt(dc, 0, at, kCorner, kMarkerWidth, PATINVERT);
    SelectObject(dc, old);
    DeleteObject(brush);
    DeleteObject(pattern);
    ReleaseDC(ruler, dc);
}

} // namespace

void UpdateRulerMarkers(POINT point)
{
    POINT moveView = ReadoutMoveView();
    if (moveView.x != kNoMoveView || moveView.y != kNoMoveView)
        point = moveView;
    POINT next{static_cast<int16_t>(point.x + kCorner), static_cast<int16_t>(point.y + kCorner)};
    if (next.x != gMarkers.x) {
        InvertMarker(true, static_cast<int16_t>(gMarkers.x));
        InvertMarker(true, static_cast<int16_t>(next.x));
    }
    if (next.y != gMarkers.y) {
        InvertMarker(false, static_cast<int16_t>(gMarkers.y));
        InvertMarker(false, static_cast<int16_t>(next.y));
    }
    gMarkers = next;
}

void RefreshRulerMarkers()
{
    if (!TheDocumentState().rulersShown)
        return;
    POINT pointer{0, 0};
    GetSnappedPointer(&pointer, 0);
    UpdateRulerMarkers(pointer);
}

void DrawRulerMarkers()
{
    InvertMarker(true, static_cast<int16_t>(gMarkers.x));
    InvertMarker(false, static_cast<int16_t>(gMarkers.y));
}

void HideRulerMarkers()
{
    DrawRulerMarkers();
    ForgetRulerMarkers();
}

void ForgetRulerMarkers()
{
    gMarkers = POINT{kNoRulerMarker, kNoRulerMarker};
}

POINT RulerMarkerPositions()
{
    return gMarkers;
}
