// Geometry of floating windows: frame thickness, the side the caption runs
// along, the layout of caption, scroll bar and content, size snapping through
// the content, the resize zones and the resize drag, the test that keeps a
// caption reachable, and the frame's painting. Also the grow box of document
// windows ("GrowBoxClass").
#pragma once

#include <cstdint>

#include "win/types.h"

constexpr int kFloatCaptionSize = 10;
constexpr int kFloatScrollBarSize = 11;

// Resize zone codes; corners are sums.
enum : int16_t {
    kZoneTop = 1,
    kZoneRight = 2,
    kZoneBottom = 4,
    kZoneLeft = 8,
};

// Thickness of the top and bottom / left and right frame (SM_CYFRAME /
// SM_CXFRAME for no window).
int16_t FloatFrameHeight(HWND floating);
int16_t FloatFrameWidth(HWND floating);
// Corner zone length of fully resizable windows.
int16_t FloatCornerSize();
// Minimum and maximum outer size of the window.
void GetFloatSizeLimits(HWND floating, POINT* minimum, POINT* maximum);
// 11 when the window has a floating scroll bar whose range is not empty, else 0.
int16_t GetFloatScrollBarWidth(HWND floating);

// 1 when the caption lies along the top, 0 along the left side.
int16_t FloatCaptionOnTop(HWND floating);
int16_t FloatCaptionOnTopForSize(HWND floating, int16_t width, int16_t height, BOOL outer);

// Places caption, scroll bar and content in a client area of width x height.
void LayoutFloatWindow(HWND floating, int16_t width, int16_t height);
// Service 990: snaps an outer size so that the content holds whole cells.
void AdjustFloatWindowSize(HWND floating, int16_t* width, int16_t* height);
// Service 589: snaps the current size, then invalidates the window.
void SnapFloatWindowSize(HWND floating);
// MoveWindow with repainting, invalidating only the frame bands when the
// caption keeps its side.
void ResizeFloatWindow(HWND floating, int16_t x, int16_t y, int16_t width, int16_t height);

// 1 when the caption strip beside the close box of a window at `rect` meets the
// desktop; windows without a caption always pass.
int16_t FloatCaptionOnScreen(HWND floating, const RECT* rect);
// 1 when a window placed at this screen point would be reachable.
int16_t IsPlaceOnScreen(POINT point);

// The resize zone under a client point; 0 for windows that are not resizable.
int16_t FloatResizeZone(HWND floating, int16_t x, int16_t y);
// The system cursor of a zone for the window's kind of resizing; 0 for none.
LPCSTR FloatResizeCursorName(HWND floating, int16_t zone);
// The resize drag that starts with a press at a client point.
void TrackFloatResize(HWND floating, int16_t x, int16_t y);
// Paints the frame of a floating window.
void DrawFloatFrame(HDC dc, HWND floating);
// Keeps the content in place when the system frame width changes.
void AdjustFloatFrameWidth(HWND floating);

LRESULT GROWBOXWINDOWPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
