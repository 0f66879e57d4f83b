// The system bitmaps (LoadBitmap with instance 0), drawn in the system
// colours when asked for:
// - the scroll arrows: a raised button face with a black outline and a
//   triangle, black for the normal arrows and dark grey for the greyed (I)
//   ones, sunk and moved down and right by a pixel for the pressed (D) ones;
//   vertical arrows as large as a vertical bar's arrow box, horizontal ones
//   as a horizontal bar's;
// - OBM_CLOSE: two system-menu boxes side by side, a caption box wide: a
//   window's (the long bar of Alt+Space) at the left and a document
//   window's (the short bar of Alt+-) at the right;
// - the minimise, maximise and restore buttons, a caption box each, with a
//   black separator at their left, raised or (D) pressed.
#include "platform/user/system_bitmaps.h"

#include <algorithm>

#include "win/gdi.h"
#include "win/user.h"

namespace {

enum class Shape { Up, Down, Left, Right, Close, Reduce, Zoom, Restore };
enum class Look { Normal, Grey, Pressed };

struct SystemBitmap {
    WORD id;
    Shape shape;
    Look look;
};

constexpr SystemBitmap kBitmaps[] = {
    {OBM_UPARROW, Shape::Up, Look::Normal},       {OBM_DNARROW, Shape::Down, Look::Normal},
    {OBM_LFARROW, Shape::Left, Look::Normal},     {OBM_RGARROW, Shape::Right, Look::Normal},
    {OBM_UPARROWI, Shape::Up, Look::Grey},        {OBM_DNARROWI, Shape::Down, Look::Grey},
    {OBM_LFARROWI, Shape::Left, Look::Grey},      {OBM_RGARROWI, Shape::Right, Look::Grey},
    {OBM_UPARROWD, Shape::Up, Look::Pressed},     {OBM_DNARROWD, Shape::Down, Look::Pressed},
    {OBM_LFARROWD, Shape::Left, Look::Pressed},   {OBM_RGARROWD, Shape::Right, Look::Pressed},
    {OBM_CLOSE, Shape::Close, Look::Normal},      {OBM_REDUCE, Shape::Reduce, Look::Normal},
    {OBM_ZOOM, Shape::Zoom, Look::Normal},        {OBM_RESTORE, Shape::Restore, Look::Normal},
    {OBM_REDUCED, Shape::Reduce, Look::Pressed},  {OBM_ZOOMD, Shape::Zoom, Look::Pressed},
    {OBM_RESTORED, Shape::Restore, Look::Pressed},
};

void Fill(HDC dc, int left, int top, int right, int bottom, int colourIndex)
{
    HBRUSH brush = CreateSolidBrush(GetSysColor(colourIndex));
    if (!brush)
        return;
    RECT r{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
           static_cast<int16_t>(bottom)};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// A button face in [left, right) x [0, height): raised with its highlight
// at the top-left and a two-pixel shadow at the bottom-right, or pressed
// with a one-pixel shadow at the top-left.
void DrawFace(HDC dc, int left, int right, int height, bool pressed)
{
    Fill(dc, left, 1, right - 1, height - 1, COLOR_BTNFACE);
    if (pressed) {
        Fill(dc, left, 1, right - 1, 2, COLOR_BTNSHADOW);
        Fill(dc, left, 1, left + 1, height - 1, COLOR_BTNSHADOW);
        return;
    }
    Fill(dc, left, 1, right - 2, 2, COLOR_BTNHIGHLIGHT);
    Fill(dc, left, 1, left + 1, height - 2, COLOR_BTNHIGHLIGHT);
    Fill(dc, left, height - 3, right - 1, height - 1, COLOR_BTNSHADOW);
    Fill(dc, right - 3, 1, right - 1, height - 1, COLOR_BTNSHADOW);
}

// A triangle of `size` rows pointing along `shape`, its middle at (cx, cy).
void DrawTriangle(HDC dc, int cx, int cy, int size, Shape shape, int colourIndex)
{
    for (int i = 0; i < size; ++i) {
        switch (shape) {
        case Shape::Up: Fill(dc, cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1, colourIndex); break;
        case Shape::Down: Fill(dc, cx - i, cy + size / 2 - i, cx + i + 1, cy + size / 2 - i + 1, colourIndex); break;
        case Shape::Left: Fill(dc, cx - size / 2 + i, cy - i, cx - size / 2 + i + 1, cy + i + 1, colourIndex); break;
        case Shape::Right: Fill(dc, cx + size / 2 - i, cy - i, cx + size / 2 - i + 1, cy + i + 1, colourIndex); break;
        default: break;
        }
    }
}

void DrawArrow(HDC dc, int width, int height, const SystemBitmap& bitmap)
{
    Fill(dc, 0, 0, width, height, COLOR_WINDOWFRAME);
    DrawFace(dc, 1, width, height, bitmap.look == Look::Pressed);
    int shift = bitmap.look == Look::Pressed ? 1 : 0;
    int size = std::max(2, std::min(width, height) / 4);
    DrawTriangle(dc, width / 2 + shift, height / 2 + shift, size, bitmap.shape,
                 bitmap.look == Look::Grey ? COLOR_BTNSHADOW : COLOR_BTNTEXT);
}

// A system-menu box in [left, left + width): a bar with a shadow under it,
// `barWidth` wide, on the button face, a black line at the box's right.
void DrawMenuBox(HDC dc, int left, int width, int height, int barWidth)
{
    Fill(dc, left, 0, left + width, height, COLOR_BTNFACE);
    Fill(dc, left + width - 1, 0, left + width, height, COLOR_WINDOWFRAME);
    int cx = left + (width - 1) / 2;
    int cy = height / 2;
    int half = barWidth / 2;
    Fill(dc, cx - half + 1, cy, cx + half + 1, cy + 3, COLOR_BTNSHADOW);
    Fill(dc, cx - half, cy - 1, cx + half, cy + 2, COLOR_WINDOWFRAME);
    Fill(dc, cx - half + 1, cy, cx + half - 1, cy + 1, COLOR_BTNHIGHLIGHT);
}

void DrawCaptionButton(HDC dc, int width, int height, const SystemBitmap& bitmap)
{
    bool pressed = bitmap.look == Look::Pressed;
    Fill(dc, 0, 0, 1, height, COLOR_WINDOWFRAME);
    Fill(dc, 1, 0, width, height, COLOR_BTNFACE);
    if (pressed) {
        Fill(dc, 1, 0, width, 1, COLOR_BTNSHADOW);
        Fill(dc, 1, 0, 2, height, COLOR_BTNSHADOW);
    } else {
        Fill(dc, 1, 0, width - 1, 1, COLOR_BTNHIGHLIGHT);
        Fill(dc, 1, 0, 2, height - 1, COLOR_BTNHIGHLIGHT);
        Fill(dc, 1, height - 2, width, height, COLOR_BTNSHADOW);
        Fill(dc, width - 2, 0, width, height, COLOR_BTNSHADOW);
    }
    int shift = pressed ? 1 : 0;
    int cx = width / 2 + shift;
    int cy = height / 2 + shift;
    if (bitmap.shape == Shape::Restore) {
        DrawTriangle(dc, cx, cy - 3, 4, Shape::Up, COLOR_BTNTEXT);
        DrawTriangle(dc, cx, cy + 3, 4, Shape::Down, COLOR_BTNTEXT);
    } else {
        DrawTriangle(dc, cx, cy, 4, bitmap.shape == Shape::Zoom ? Shape::Up : Shape::Down, COLOR_BTNTEXT);
    }
}

// The size of a system bitmap.
void SizeOf(const SystemBitmap& bitmap, int* width, int* height)
{
    switch (bitmap.shape) {
    case Shape::Up:
    case Shape::Down:
        *width = GetSystemMetrics(SM_CXVSCROLL);
        *height = GetSystemMetrics(SM_CYVSCROLL);
        return;
    case Shape::Left:
    case Shape::Right:
        *width = GetSystemMetrics(SM_CXHSCROLL);
        *height = GetSystemMetrics(SM_CYHSCROLL);
        return;
    case Shape::Close:
        *width = 2 * GetSystemMetrics(SM_CXSIZE);
        *height = GetSystemMetrics(SM_CYSIZE);
        return;
    default:
        *width = GetSystemMetrics(SM_CXSIZE);
        *height = GetSystemMetrics(SM_CYSIZE);
        return;
    }
}

void Draw(HDC dc, int width, int height, const SystemBitmap& bitmap)
{
    switch (bitmap.shape) {
    case Shape::Close:
        DrawMenuBox(dc, 0, width / 2, height, 12);
        DrawMenuBox(dc, width / 2, width / 2, height, 8);
        return;
    case Shape::Reduce:
    case Shape::Zoom:
    case Shape::Restore:
        DrawCaptionButton(dc, width, height, bitmap);
        return;
    default:
        DrawArrow(dc, width, height, bitmap);
        return;
    }
}

// A new bitmap of the screen's format, `width` x `height`, drawn by `draw`.
template <typename DrawProc>
HBITMAP MakeBitmap(int width, int height, DrawProc draw)
{
    HDC screen = GetDC(0);
    if (!screen)
        return 0;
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
    draw(dc);
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

} // namespace

HBITMAP UserLoadSystemBitmap(WORD id)
{
    const SystemBitmap* found = nullptr;
    for (const SystemBitmap& candidate : kBitmaps) {
        if (candidate.id == id)
            found = &candidate;
    }
    if (!found)
        return 0;
    int width = 0, height = 0;
    SizeOf(*found, &width, &height);
    return MakeBitmap(width, height, [&](HDC dc) { Draw(dc, width, height, *found); });
}

HBITMAP UserDocumentMenuBoxBitmap()
{
    int width = GetSystemMetrics(SM_CXSIZE);
    int height = GetSystemMetrics(SM_CYSIZE);
    return MakeBitmap(width, height, [&](HDC dc) { DrawMenuBox(dc, 0, width, height, 8); });
}
