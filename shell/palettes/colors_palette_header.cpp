// The Colors palette's header: geometry, drawing and hit testing.
#include "shell/palettes/colors_palette_header.h"

#include <cstring>

#include "shell/app/interface_drawing.h"
#include "shell/app/three_d_objects.h"
#include "shell/dialogs/popup_box.h"
#include "shell/floating/palette_frame.h"
#include "shell/floating/palette_protocol.h"
#include "shell/frame/frame_window.h"
#include "shell/palettes/attribute_boxes.h"
#include "shell/palettes/colors_palette.h"
#include "render/color_brush.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// Lays out, draws and hit-tests the strip above the colour grid. GetColorsHeaderRects turns the
// client rectangle, the stored height and the pop-up state into four rectangles, and both drawing
// and hit testing use it, so what is seen and what is clicked agree. The boxes behind the swatches
// are worked out from the palette's link on each call. The height lives in the content's window
// words; the state kept here is the pressed button and the content it belongs to.
constexpr int16_t kNarrowHeader = 28;
constexpr int16_t kMiddleHeader = 53;
constexpr int16_t kTallHeader = 87;
constexpr UINT kFindString = 8;
constexpr UINT kCustomString = 2;
constexpr UINT kForeString = 9;
constexpr UINT kBackString = 10;
constexpr int kLabelLeft = 3;
constexpr int kLabelRight = 38;

// One pair serves every Colors palette, since a single click is tracked at a time. Both go back to
// zero on release.
HWND gPressedContent = 0;
int16_t gPressedButton = kNoHeaderButton;

// Edges are computed as int and narrowed to 16 bits here, so callers can add offsets without
// casts.
RECT Rect(int left, int top, int right, int bottom)
{
    return RECT{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                static_cast<int16_t>(bottom)};
}

// The parent is tested before the id because control ids are unique only within one parent: a
// dialog's control may carry the same number.
bool IsToolboxColorBox(HWND box)
{
    if (box == 0 || GetParent(box) != ToolboxWindow())
        return false;
    WORD id = GetWindowWord(box, GWW_ID);
    return id == kForeColorBoxId || id == kBackColorBoxId;
}

// The linked box, or the toolbox's foreground box for a palette of its own.
HWND LinkedOrForeground(HWND content)
{
    HWND box = PaletteValueBox(content);
    if (box != 0)
        return box;
    HWND toolbox = ToolboxWindow();
    return toolbox != 0 ? GetDlgItem(toolbox, kForeColorBoxId) : 0;
}

// LineTo leaves out its end point, so the pixel at x2, y2 is not drawn. The former pen goes back
// into the DC before returning.
void LineBetween(HDC dc, int x1, int y1, int x2, int y2, HPEN pen)
{
    HGDIOBJ old = SelectObject(dc, pen);
    MoveTo(dc, x1, y1);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
}

// White upper-left and grey lower-right lines (raised), or black and dark
// (sunken), just inside the rectangle.
void DrawBevel(HDC dc, const RECT& r, bool sunken)
{
    HPEN upper = static_cast<HPEN>(GetStockObject(sunken ? BLACK_PEN : WHITE_PEN));
    // Black stands in while there is no dark pen.
    HPEN lower = DarkPen() ? DarkPen() : static_cast<HPEN>(GetStockObject(BLACK_PEN));
    LineBetween(dc, r.left, r.bottom - 1, r.left, r.top, upper);
    LineBetween(dc, r.left, r.top, r.right, r.top, upper);
    // Starts one pixel below the top. For a rectangle from 0 to 10 the upper lines take column 0
    // and row 0, and the lower ones take column 9 and row 9 without their first pixel, so the top
    // right and bottom left corners keep the upper colour.
    LineBetween(dc, r.right - 1, r.top + 1, r.right - 1, r.bottom - 1, lower);
    LineBetween(dc, r.left + 1, r.bottom - 1, r.right, r.bottom - 1, lower);
}

// Falls back to a stock brush when the interface brush does not exist. Callers fill or select with
// the result and do not delete it.
HBRUSH InterfaceBrush(bool dark)
{
    HBRUSH brush = dark ? DarkBrush() : LightBrush();
    return brush != 0 ? brush : static_cast<HBRUSH>(GetStockObject(dark ? GRAY_BRUSH : LTGRAY_BRUSH));
}

// Font, background mode and text colour are put back in reverse order, so the caller's DC comes
// back as it was.
void DrawCentredString(HDC dc, const RECT& r, UINT id, COLORREF colour)
{
    char text[32];
    LoadProgramString(id, text, sizeof text);
    HGDIOBJ oldFont = SelectObject(dc, GetPaletteFont());
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldText = SetTextColor(dc, colour);
    DrawTextCentered(dc, &r, text, static_cast<int16_t>(strlen(text)));
    SetTextColor(dc, oldText);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

// The first swatch's box decides for both swatches: the toolbox's pair needs telling apart, while
// a dialog's box is shown without a label.
bool Labelled(HWND content)
{
    return IsToolboxColorBox(LinkedOrForeground(content));
}

// The part of a swatch the colour fills.
RECT FillArea(const RECT& swatch, bool labelled)
{
    // The left and top insets of 3 clear the frame, the bevel and the inner frame, one pixel each.
    // With a label the fill starts at 38 instead: a swatch at x = 2 is filled from 40, without a
    // label from 5.
    return Rect(swatch.left + (labelled ? kLabelRight : kLabelLeft), swatch.top + 3, swatch.right - 4,
                swatch.bottom - 4);
}

// Draws from the outside in: black frame, bevel, then an inner frame in the interface brush. An
// empty swatch, as the second one is in a pop-up, is skipped. The box is looked at only when
// labelled, so it may be 0 otherwise.
void DrawSwatchFrame(HDC dc, const RECT& swatch, bool sunken, HWND box, bool labelled)
{
    if (IsRectEmpty(&swatch))
        return;
    FrameRect(dc, &swatch, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT edge = Rect(swatch.left + 1, swatch.top + 1, swatch.right - 1, swatch.bottom - 1);
    DrawBevel(dc, edge, sunken);
    RECT inner = Rect(edge.left + 1, edge.top + 1, edge.right - 1, edge.bottom - 1);
    FrameRect(dc, &inner, InterfaceBrush(sunken));
    if (!labelled)
        return;
    RECT label = Rect(swatch.left + kLabelLeft, swatch.top + 3, swatch.left + kLabelRight, swatch.bottom - 4);
    FillRect(dc, &label, InterfaceBrush(sunken));
    bool fore = GetWindowWord(box, GWW_ID) == kForeColorBoxId;
    DrawCentredString(dc, label, fore ? kForeString : kBackString, sunken ? RGB(255, 255, 255) : RGB(0, 0, 0));
}

// A preview takes the place of the box's value and leaves the box itself unchanged. When the box
// has no single colour to report nothing is painted, and the area keeps what was under it: the
// light band after a full header draw.
void FillSwatch(HDC dc, const RECT& swatch, HWND box, bool labelled, const ColorStruct* preview)
{
    if (IsRectEmpty(&swatch))
        return;
    ColorStruct color{};
    if (preview != nullptr)
        color = *preview;
    else if (!GetColorPopupValue(box, 1, &color))
        return;
    RECT area = FillArea(swatch, labelled);
    HBRUSH brush = CreateColorBrush(color.rgb);
    if (brush == 0)
        return;
    FillRect(dc, &area, brush);
    // FillRect does not leave the brush selected, so it can be deleted at once.
    DeleteObject(brush);
}

// The body is painted first and the edges over it. Pressed, the button has a dark upper-left edge
// and no lower-right one, and its label moves one pixel right and down.
void DrawButton(HDC dc, const RECT& r, UINT text, bool pressed)
{
    HGDIOBJ oldBrush = SelectObject(dc, InterfaceBrush(false));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    RoundRect(dc, r.left, r.top, r.right, r.bottom, 2, 2);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    RECT edge = Rect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    if (pressed) {
        HPEN dark = DarkPen() ? DarkPen() : static_cast<HPEN>(GetStockObject(BLACK_PEN));
        LineBetween(dc, edge.left, edge.bottom - 1, edge.left, edge.top, dark);
        LineBetween(dc, edge.left, edge.top, edge.right, edge.top, dark);
    } else {
        DrawBevel(dc, edge, false);
    }
    RECT label = r;
    if (pressed)
        OffsetRect(&label, 1, 1);
    DrawCentredString(dc, label, text, RGB(0, 0, 0));
}

// Size, height and pop-up state are read from the window on each call, so a resized palette needs
// no cached rectangles brought up to date.
void HeaderRects(HWND content, ColorsHeaderRects* out)
{
    RECT client;
    GetClientRect(content, &client);
    GetColorsHeaderRects(&client, ColorsHeaderHeight(content), ColorsHeaderIsPopup(content), out);
}

}  // namespace

// The limits depend on the current height so that a width near one of them does not flip the
// layout back and forth. At width 370 a 28 header stays 28, as it changes only at 365 or less,
// while a 53 header stays 53 until 375. At width 180 an 87 header stays 87 and a 53 header stays
// 53. A current height of 0 uses the same limits as 53.
int16_t ChooseColorsHeaderHeight(int16_t current, int16_t width, bool floating)
{
    if (!floating)
        return kNarrowHeader;
    if (current == kNarrowHeader)
        return width < 178 ? kTallHeader : width > 365 ? kNarrowHeader : kMiddleHeader;
    if (current == kTallHeader)
        return width > 374 ? kNarrowHeader : width < 188 ? kTallHeader : kMiddleHeader;
    return width > 374 ? kNarrowHeader : width < 178 ? kTallHeader : kMiddleHeader;
}

// The output is emptied first, so a height of 0 or less gives four empty rectangles that neither
// draw nor hit. The pop-up layout is chosen before the height is looked at, and a height other
// than 28 or 53 gets the tall layout.
void GetColorsHeaderRects(const RECT* client, int16_t height, bool popup, ColorsHeaderRects* out)
{
    if (client == nullptr || out == nullptr)
        return;
    *out = ColorsHeaderRects{};
    const int L = client->left;
    const int T = client->top;
    const int R = client->right;
    if (height <= 0)
        return;
    if (popup) {
        // The second swatch stays empty. The buttons reach one pixel past the client's top and
        // right edges and share row T + 13, so their borders fall together.
        out->first = Rect(L + 2, T + 2, R - 63, T + 25);
        out->find = Rect(R - 61, T - 1, R + 1, T + 14);
        out->custom = Rect(R - 61, T + 13, R + 1, T + 28);
        return;
    }
    if (height == kNarrowHeader) {
        const int F = R - 126;
        // M is the middle of the space left of the buttons. For a client from 0 to 400, F is 274
        // and M is 137: the swatches take 2 to 136 and 138 to 272, the buttons 274 to 335 and 337
        // to 398.
        const int M = (L + 2 + F - 2) / 2;
        out->first = Rect(L + 2, T + 2, M - 1, T + 25);
        out->second = Rect(M + 1, T + 2, F - 2, T + 25);
        out->find = Rect(F, T + 2, R - 65, T + 25);
        out->custom = Rect(R - 63, T + 2, R - 2, T + 25);
        return;
    }
    if (height == kMiddleHeader) {
        // Swatches are stacked on the left, with 61 pixel buttons beside them. The rows end at 50,
        // which keeps clear of the bottom line DrawColorsHeader puts at 52.
        out->first = Rect(L + 2, T + 2, R - 65, T + 25);
        out->second = Rect(L + 2, T + 27, R - 65, T + 50);
        out->find = Rect(R - 63, T + 2, R - 2, T + 25);
        out->custom = Rect(R - 63, T + 27, R - 2, T + 50);
        return;
    }
    out->first = Rect(L + 2, T + 2, R - 2, T + 25);
    out->second = Rect(L + 2, T + 27, R - 2, T + 50);
    out->find = Rect(L + 2, T + 52, R - 2, T + 67);
    out->custom = Rect(L + 2, T + 69, R - 2, T + 84);
}

int16_t ColorsHeaderHeight(HWND content)
{
    // Window words are unsigned; the cast back to a signed value lets the callers' tests for 0 or
    // less work.
    return static_cast<int16_t>(GetWindowWord(content, kContentWordTopMargin));
}

// Stores the word and nothing else: no layout or redrawing follows from here.
void SetColorsHeaderHeight(HWND content, int16_t height)
{
    SetWindowWord(content, kContentWordTopMargin, static_cast<WORD>(height));
}

bool ColorsHeaderIsPopup(HWND content)
{
    return IsPopupMenuWindow(GetParent(content)) != 0;
}

HWND OtherToolboxColorBox(HWND box)
{
    if (!IsToolboxColorBox(box))
        return 0;
    bool fore = GetWindowWord(box, GWW_ID) == kForeColorBoxId;
    return GetDlgItem(ToolboxWindow(), fore ? kBackColorBoxId : kForeColorBoxId);
}

HWND ColorsFirstBox(HWND content)
{
    return LinkedOrForeground(content);
}

HWND ColorsSecondBox(HWND content)
{
    HWND first = LinkedOrForeground(content);
    HWND other = OtherToolboxColorBox(first);
    return other != 0 ? other : first;
}

// Paints just the insides of the swatches, so the frames must already be on screen from
// DrawColorsHeader.
void DrawColorsSwatchFills(HWND content, HDC dc, const ColorStruct* preview)
{
    ColorsHeaderRects rects;
    HeaderRects(content, &rects);
    bool labelled = Labelled(content);
    FillSwatch(dc, rects.first, ColorsFirstBox(content), labelled, preview);
    FillSwatch(dc, rects.second, ColorsSecondBox(content), labelled, nullptr);
}

void RedrawColorsSwatchFills(HWND content, const ColorStruct* preview)
{
    if (content == 0 || ColorsHeaderHeight(content) <= 0)
        return;
    HDC dc = GetDC(content);
    if (dc == 0)
        return;
    DrawColorsSwatchFills(content, dc, preview);
    ReleaseDC(content, dc);
}

void DrawColorsHeader(HWND content, HDC dc)
{
    int16_t height = ColorsHeaderHeight(content);
    if (dc == 0 || height <= 0)
        return;
    RECT client;
    GetClientRect(content, &client);
    // The band goes down first because the gaps between the parts, and a swatch without a single
    // colour, are not painted by any later step.
    RECT band = Rect(client.left, client.top, client.right, client.top + height);
    FillRect(dc, &band, InterfaceBrush(false));
    ColorsHeaderRects rects;
    HeaderRects(content, &rects);
    bool labelled = Labelled(content);
    // The sunken look marks the box that a chosen colour goes to.
    DrawSwatchFrame(dc, rects.first, true, ColorsFirstBox(content), labelled);
    DrawSwatchFrame(dc, rects.second, false, ColorsSecondBox(content), labelled);
    DrawColorsSwatchFills(content, dc, nullptr);
    int16_t pressed = PressedColorsButton(content);
    DrawButton(dc, rects.find, kFindString, pressed == kFindButton);
    DrawButton(dc, rects.custom, kCustomString, pressed == kCustomButton);
    LineBetween(dc, client.left, client.top + height - 1, client.right, client.top + height - 1,
                static_cast<HPEN>(GetStockObject(BLACK_PEN)));
}

// No height test is needed: with no header the rectangles are empty and PtInRect fails. Points in
// the gaps between the swatches give 0 too.
int16_t ColorsHeaderSwatchAt(HWND content, POINT point)
{
    ColorsHeaderRects rects;
    HeaderRects(content, &rects);
    if (PtInRect(&rects.first, point))
        return 1;
    return PtInRect(&rects.second, point) ? 2 : 0;
}

int16_t ColorsHeaderButtonAt(HWND content, POINT point)
{
    if (ColorsHeaderHeight(content) <= 0)
        return kNoHeaderButton;
    ColorsHeaderRects rects;
    HeaderRects(content, &rects);
    // "Find..." is tested first, so in a pop-up it wins the row at T + 13 that both buttons cover.
    if (PtInRect(&rects.find, point))
        return kFindButton;
    return PtInRect(&rects.custom, point) ? kCustomButton : kNoHeaderButton;
}

int16_t PressedColorsButton(HWND content)
{
    return content == gPressedContent ? gPressedButton : kNoHeaderButton;
}

void ShowColorsButtonPressed(HWND content, int16_t button)
{
    // Nothing is redrawn while the pointer moves about within the same state.
    if (PressedColorsButton(content) == button)
        return;
    // The state is recorded before a DC is asked for, so a later full paint shows the right button
    // even if this drawing cannot be done.
    gPressedContent = button != kNoHeaderButton ? content : 0;
    gPressedButton = button;
    HDC dc = GetDC(content);
    if (dc == 0)
        return;
    ColorsHeaderRects rects;
    HeaderRects(content, &rects);
    // Both buttons are drawn, so the one pressed before is shown released.
    DrawButton(dc, rects.find, kFindString, button == kFindButton);
    DrawButton(dc, rects.custom, kCustomString, button == kCustomButton);
    ReleaseDC(content, dc);
}
