// The Patterns palette's header: where it goes and how it is drawn.
#include "shell/palettes/patterns_palette_header.h"

#include "shell/app/interface_drawing.h"
#include "shell/app/three_d_objects.h"
#include "shell/dialogs/popup_box.h"
#include "shell/floating/palette_frame.h"
#include "shell/floating/palette_protocol.h"
#include "shell/frame/frame_window.h"
#include "shell/palettes/patterns_palette.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// Lays out, draws and hit-tests the header from state kept in the content window's own margin
// words. PlacePatternsHeader must have written those words first, because the later calls read the
// header's side and depth back from them. GetPatternsSwatchRects is the one source of swatch
// geometry for drawing, for refreshing the fills and for finding the swatch under a point. The
// boxes behind the swatches are looked up anew at each call, and their patterns come from
// GetPatternPopupValue.
constexpr int16_t kHeaderSize = 28;
constexpr int16_t kPopupHeaderSize = 23;
constexpr int kLabelSize = 17;
constexpr int16_t kPenLabelBitmap = 755;
constexpr int16_t kFillLabelBitmap = 756;

RECT Rect(int left, int top, int right, int bottom)
{
    return RECT{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                static_cast<int16_t>(bottom)};
}

int16_t Word(HWND content, int offset)
{
    return static_cast<int16_t>(GetWindowWord(content, offset));
}

bool IsPopup(HWND content)
{
    return IsPopupMenuWindow(GetParent(content)) != 0;
}

bool OnLeft(HWND content)
{
    // Enough to tell the side, since PlacePatternsHeader zeroes the margin that is not used.
    return Word(content, kContentWordLeftMargin) > 0;
}

bool IsToolboxPatternBox(HWND box)
{
    // Control ids are unique only within one parent, so a dialog's control 3 or 4 must be ruled
    // out by its parent before the id is looked at.
    if (box == 0 || GetParent(box) != ToolboxWindow())
        return false;
    WORD id = GetWindowWord(box, GWW_ID);
    return id == kPenPatternBox || id == kFillPatternBox;
}

HBRUSH InterfaceBrush(bool dark)
{
    HBRUSH brush = dark ? DarkBrush() : LightBrush();
    // A stock grey stands in when the interface brush does not exist.
    return brush != 0 ? brush : static_cast<HBRUSH>(GetStockObject(dark ? GRAY_BRUSH : LTGRAY_BRUSH));
}

// The label part of a swatch: its left 17 pixels in a header across the top,
// its top 17 pixels down the left.
RECT LabelArea(const RECT& swatch, bool left)
{
    if (left)
        return Rect(swatch.left + 1, swatch.top + 1, swatch.right - 1, swatch.top + 1 + kLabelSize);
    return Rect(swatch.left + 1, swatch.top + 1, swatch.left + 1 + kLabelSize, swatch.bottom - 1);
}

// Begins exactly where the label ends, so the two parts neither overlap nor leave a gap inside the
// one-pixel frame. With the header across the top, a swatch of 2,2,49,26 has its label at
// 3,3,20,25 and its pattern at 20,3,48,25.
RECT PatternArea(const RECT& swatch, bool left)
{
    if (left)
        return Rect(swatch.left + 1, swatch.top + 1 + kLabelSize, swatch.right - 1, swatch.bottom - 1);
    return Rect(swatch.left + 1 + kLabelSize, swatch.top + 1, swatch.right - 1, swatch.bottom - 1);
}

bool IsPenBox(HWND box)
{
    // No box counts as a fill box, so the label falls back to the fill bitmap.
    return box != 0 && GetWindowWord(box, GWW_ID) == static_cast<WORD>(kPenPatternBox);
}

void DrawLabel(HDC dc, const RECT& area, HWND box, bool linked)
{
    FillRect(dc, &area, InterfaceBrush(linked));
    // A monochrome bitmap takes its two colours from the text and background colours of the DC, so
    // both are set before the draw and put back after it. The linked swatch is white on dark grey,
    // the other black on light grey.
    COLORREF oldText = SetTextColor(dc, linked ? RGB(255, 255, 255) : RGB(0, 0, 0));
    COLORREF oldBack = SetBkColor(dc, GetNearestColor(dc, linked ? RGB(128, 128, 128) : RGB(192, 192, 192)));
    DrawResourceBitmapCentered(dc, &area, ProgramResourceInstance(), IsPenBox(box) ? kPenLabelBitmap : kFillLabelBitmap,
                               SRCCOPY);
    SetBkColor(dc, oldBack);
    SetTextColor(dc, oldText);
}

void FillSwatch(HDC dc, const RECT& swatch, HWND box, bool left, const int16_t* preview)
{
    if (IsRectEmpty(&swatch))
        return;
    int16_t value = 0;
    // A preview bypasses the box altogether. Without one, a box that has no single value to give
    // leaves the area as it was.
    if (preview != nullptr)
        value = *preview;
    else if (!GetPatternPopupValue(box, 1, &value))
        return;
    RECT area = PatternArea(swatch, left);
    // The last argument is false even for the pen box, so its pattern fills the whole area and not
    // just a band.
    DrawPatternBoxFace(dc, &area, value, false);
}

void DrawSwatch(HDC dc, const RECT& swatch, HWND box, bool linked, bool left)
{
    if (IsRectEmpty(&swatch))
        return;
    FrameRect(dc, &swatch, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DrawLabel(dc, LabelArea(swatch, left), box, linked);
}

void Line(HDC dc, int x1, int y1, int x2, int y2)
{
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveTo(dc, x1, y1);
    // LineTo leaves out the end point, so callers can pass the exclusive right or bottom edge of a
    // rectangle.
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
}

}  // namespace

void PlacePatternsHeader(HWND content, int16_t width, int16_t height)
{
    int16_t size = IsPopup(content) ? kPopupHeaderSize : kHeaderSize;
    // A square palette counts as wide and gets its header on the left.
    bool left = width >= height;
    // Just one of the two margins is non-zero; OnLeft and the drawing code tell the header's side
    // by that.
    SetWindowWord(content, kContentWordTopMargin, static_cast<WORD>(left ? 0 : size));
    SetWindowWord(content, kContentWordLeftMargin, static_cast<WORD>(left ? size : 0));
    SetWindowWord(content, kContentWordBottomMargin, static_cast<WORD>(kPatternsSliderStrip));
}

void GetPatternsSwatchRects(HWND content, RECT* first, RECT* second)
{
    if (first == nullptr || second == nullptr)
        return;
    *first = RECT{};
    *second = RECT{};
    RECT client;
    GetClientRect(content, &client);
    const int L = client.left;
    const int T = client.top;
    const int R = client.right;
    const int B = client.bottom - kPatternsSliderStrip;
    const bool left = OnLeft(content);
    // With neither margin set there is no header, and both rectangles stay empty as cleared above.
    if (!left && Word(content, kContentWordTopMargin) <= 0)
        return;
    // A pop-up has a single swatch that takes the full length of the header, so the second
    // rectangle stays empty.
    if (IsPopup(content)) {
        *first = left ? Rect(L + 1, T + 1, L + kPopupHeaderSize - 1, B - 1)
                      : Rect(L + 1, T + 1, R - 1, T + kPopupHeaderSize - 1);
        return;
    }
    if (left) {
        const int middle = (T + B) / 2;
        *first = Rect(L + 2, T + 2, L + kHeaderSize - 2, middle - 1);
        *second = Rect(L + 2, middle + 1, L + kHeaderSize - 2, B - 2);
        return;
    }
    // The swatches keep two pixels between them. In a client area 100 wide the middle is 50, so
    // the first spans 2 to 49 and the second 51 to 98, both from 2 to 26 down.
    const int middle = (L + R) / 2;
    *first = Rect(L + 2, T + 2, middle - 1, T + kHeaderSize - 2);
    *second = Rect(middle + 1, T + 2, R - 2, T + kHeaderSize - 2);
}

HWND OtherToolboxPatternBox(HWND box)
{
    // A dialog's box has no partner, so a palette linked to one shows no second pattern.
    if (!IsToolboxPatternBox(box))
        return 0;
    return GetDlgItem(ToolboxWindow(), IsPenBox(box) ? kFillPatternBox : kPenPatternBox);
}

HWND PatternsFirstBox(HWND content)
{
    HWND box = PaletteValueBox(content);
    if (box != 0)
        return box;
    HWND toolbox = ToolboxWindow();
    return toolbox != 0 ? GetDlgItem(toolbox, kFillPatternBox) : 0;
}

HWND PatternsSecondBox(HWND content)
{
    return OtherToolboxPatternBox(PatternsFirstBox(content));
}

void DrawPatternsHeader(HWND content, HDC dc)
{
    if (dc == 0)
        return;
    RECT client;
    GetClientRect(content, &client);
    const int B = client.bottom - kPatternsSliderStrip;
    const bool left = OnLeft(content);
    const int16_t size = left ? Word(content, kContentWordLeftMargin) : Word(content, kContentWordTopMargin);
    // The slider strip is painted before the size check, so it appears even when no header is
    // placed.
    RECT strip = Rect(client.left, B, client.right, client.bottom);
    FillRect(dc, &strip, InterfaceBrush(false));
    Line(dc, client.left, B, client.right, B);
    if (size <= 0)
        return;
    RECT band = left ? Rect(client.left, client.top, client.left + size, B)
                     : Rect(client.left, client.top, client.right, client.top + size);
    FillRect(dc, &band, InterfaceBrush(false));
    // The line takes the last pixel row or column inside the margin: 27 for a 28-pixel header,
    // just beyond the swatches, which end at 26.
    if (left)
        Line(dc, client.left + size - 1, client.top, client.left + size - 1, B);
    else
        Line(dc, client.left, client.top + size - 1, client.right, client.top + size - 1);
    RECT first;
    RECT second;
    GetPatternsSwatchRects(content, &first, &second);
    HWND firstBox = PatternsFirstBox(content);
    HWND secondBox = PatternsSecondBox(content);
    // The frame and label go down first and the pattern then fills the rest; the first swatch is
    // the one drawn as linked.
    DrawSwatch(dc, first, firstBox, true, left);
    FillSwatch(dc, first, firstBox, left, nullptr);
    if (secondBox != 0) {
        DrawSwatch(dc, second, secondBox, false, left);
        FillSwatch(dc, second, secondBox, left, nullptr);
    }
}

void RedrawPatternsSwatchFills(HWND content, const int16_t* preview)
{
    if (content == 0)
        return;
    RECT first;
    RECT second;
    GetPatternsSwatchRects(content, &first, &second);
    HDC dc = GetDC(content);
    if (dc == 0)
        return;
    bool left = OnLeft(content);
    // Frames and labels are not touched, which keeps a running preview cheap. The preview goes to
    // the first swatch alone; the second still shows the value of its own box.
    FillSwatch(dc, first, PatternsFirstBox(content), left, preview);
    if (HWND secondBox = PatternsSecondBox(content))
        FillSwatch(dc, second, secondBox, left, nullptr);
    ReleaseDC(content, dc);
}

int16_t PatternsSwatchAt(HWND content, POINT point)
{
    RECT first;
    RECT second;
    GetPatternsSwatchRects(content, &first, &second);
    // An empty rectangle contains no point, so a pop-up never answers 2.
    if (PtInRect(&first, point))
        return 1;
    return PtInRect(&second, point) ? 2 : 0;
}
