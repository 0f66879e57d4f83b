// The system's scroll arrows as bitmaps: a raised button face with a black
// outline and a triangle, black for the normal arrows and dark grey for the
// greyed (I) ones. Vertical arrows are as large as a vertical bar's arrow
// box, horizontal ones as a horizontal bar's.
#include "platform/user/system_bitmaps.h"

#include <algorithm>

#include "win/gdi.h"
#include "win/user.h"

namespace {

enum Direction { kUp, kDown, kLeft, kRight };

struct ArrowBitmap {
    WORD id;
    Direction direction;
    bool grey;
};

constexpr ArrowBitmap kArrows[] = {
    {OBM_UPARROW, kUp, false},     {OBM_DNARROW, kDown, false},   {OBM_LFARROW, kLeft, false},
    {OBM_RGARROW, kRight, false},  {OBM_UPARROWI, kUp, true},     {OBM_DNARROWI, kDown, true},
    {OBM_LFARROWI, kLeft, true},   {OBM_RGARROWI, kRight, true},
};

void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    RECT r{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
           static_cast<int16_t>(bottom)};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void DrawFace(HDC dc, int width, int height)
{
    Fill(dc, 0, 0, width, height, GetSysColor(COLOR_WINDOWFRAME));
    Fill(dc, 1, 1, width - 1, height - 1, GetSysColor(COLOR_BTNFACE));
    Fill(dc, 1, 1, width - 2, 2, GetSysColor(COLOR_BTNHIGHLIGHT));
    Fill(dc, 1, 1, 2, height - 2, GetSysColor(COLOR_BTNHIGHLIGHT));
    Fill(dc, 1, height - 3, width - 1, height - 1, GetSysColor(COLOR_BTNSHADOW));
    Fill(dc, width - 3, 1, width - 1, height - 1, GetSysColor(COLOR_BTNSHADOW));
}

void DrawTriangle(HDC dc, int width, int height, Direction direction, COLORREF colour)
{
    int size = std::max(2, std::min(width, height) / 4);
    int cx = width / 2;
    int cy = height / 2;
    for (int i = 0; i < size; ++i) {
        switch (direction) {
        case kUp: Fill(dc, cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1, colour); break;
        case kDown: Fill(dc, cx - i, cy + size / 2 - i, cx + i + 1, cy + size / 2 - i + 1, colour); break;
        case kLeft: Fill(dc, cx - size / 2 + i, cy - i, cx - size / 2 + i + 1, cy + i + 1, colour); break;
        case kRight: Fill(dc, cx + size / 2 - i, cy - i, cx + size / 2 - i + 1, cy + i + 1, colour); break;
        }
    }
}

} // namespace

HBITMAP UserLoadSystemBitmap(WORD id)
{
    const ArrowBitmap* arrow = nullptr;
    for (const ArrowBitmap& candidate : kArrows) {
        if (candidate.id == id)
            arrow = &candidate;
    }
    if (!arrow)
        return 0;
    bool vertical = arrow->direction == kUp || arrow->direction == kDown;
    int width = GetSystemMetrics(vertical ? SM_CXVSCROLL : SM_CXHSCROLL);
    int height = GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CYHSCROLL);
    HDC screen = GetDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(0, screen);
    if (!bitmap || !dc) {
        if (dc)
            DeleteDC(dc);
        if (bitmap)
            DeleteObject(bitmap);
        return 0;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    DrawFace(dc, width, height);
    DrawTriangle(dc, width, height, arrow->direction,
                 GetSysColor(arrow->grey ? COLOR_BTNSHADOW : COLOR_BTNTEXT));
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}
