/*
 * Shows the two values of a drag beside the pointer by inverting pixels, and removes them by
 * inverting the same pixels again. ShowSizeReadout erases the old label, stores the new text,
 * split and boxes in gLabel, and draws both parts from there. Erasing works only while gLabel
 * still holds exactly what was drawn, so nothing may change its text, anchor or boxes between
 * drawing and erasing. An empty box means that part is not on screen.
 */
#include "shell/document/size_readout.h"

#include <algorithm>
#include <cstring>

#include "core/app_globals.h"
#include "document/document_state.h"
#include "document/drawing_area.h"
#include "render/blend_hooks_drag.h"
#include "render/interface_services_text.h"
#include "shell/app/interface_drawing.h"
#include "shell/document/document_window.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

constexpr int32_t kVarReadoutMode = 11;
constexpr int16_t kReadoutActive = 1;
constexpr int16_t kPaintMode = 30;
constexpr DWORD kInvertText = 0x00990066;
constexpr int16_t kSkippedLead = 2;   // "X " or the first two characters
// For "X 12.5   Y 7.25" the kept text is "12.5   Y 7.25". The split is 4 and the second value
// starts at 4 + 5 = 9, the "7".
constexpr int16_t kSecondValueGap = 5; // "   Y " between the two values
constexpr int16_t kArrowLength = 8;
constexpr int16_t kArrowHead = 3;
constexpr int16_t kTextGap = 2;

// Everything needed to repeat the last drawing exactly. The text is stored without its two lead
// characters, and both length and split count from there.
struct SizeLabel {
    char text[kSizeReadoutText + 1];
    int16_t length;
    int16_t split;
    int16_t anchorX; // the pointer's x: the part below stands centred on it
    RECT across;
    RECT below;
};

// Both boxes start with right and bottom at -1, which Empty reports as empty, so the first erase
// draws nothing.
SizeLabel gLabel{{}, 0, 0, 0, {0, 0, -1, -1}, {0, 0, -1, -1}};

bool Empty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

void Forget(RECT* r)
{
    *r = RECT{0, 0, -1, -1};
}

int16_t TextWidth(HDC dc, const char* text, int16_t count)
{
    if (count <= 0)
        return 0;
    // The text is measured in the palette font it is drawn with, since the arrows are placed from
    // this width. The previous font goes back into the DC, and the low word of the extent is the
    // width.
    HGDIOBJ font = SelectObject(dc, GetPaletteFont());
    DWORD extent = GetTextExtent(dc, text, count);
    SelectObject(dc, font);
    return static_cast<int16_t>(LOWORD(extent));
}

// A line with an arrowhead at (x1, y1); lines run across or down only.
void Arrow(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveTo(dc, x0, y0);
    LineTo(dc, x1, y1);
    int dx = x1 > x0 ? 1 : (x1 < x0 ? -1 : 0);
    int dy = y1 > y0 ? 1 : (y1 < y0 ? -1 : 0);
    // The barbs start 3 pixels back from the tip and 3 to each side. For a line from (10, 7) to
    // (0, 7) the step is dx = -1, the base is (3, 7), and the barbs run from (3, 10) and (3, 4) to
    // the tip.
    int bx = x1 - dx * kArrowHead;
    int by = y1 - dy * kArrowHead;
    MoveTo(dc, bx - dy * kArrowHead, by - dx * kArrowHead);
    LineTo(dc, x1, y1);
    MoveTo(dc, bx + dy * kArrowHead, by + dx * kArrowHead);
    LineTo(dc, x1, y1);
}

HDC BeginLabelDrawing(HWND view, const RECT& box, int* savedRop)
{
    HDC dc = GetDC(view);
    if (dc == 0)
        return 0;
    // The saved state covers the clip, drawing mode and pen set below, so EndLabelDrawing can undo
    // them all at once. Clipping to the box keeps long text from inverting pixels outside it.
    SaveDC(dc);
    IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
    *savedRop = SetROP2(dc, R2_NOT);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    return dc;
}

void EndLabelDrawing(HWND view, HDC dc)
{
    // Must be paired with a successful BeginLabelDrawing; -1 restores the latest saved state
    // before the DC is released.
    RestoreDC(dc, -1);
    ReleaseDC(view, dc);
}

void DrawAcross(HWND view, const RECT& box, const char* text, int16_t count)
{
    int rop = 0;
    HDC dc = BeginLabelDrawing(view, box, &rop);
    if (dc == 0)
        return;
    int width = TextWidth(dc, text, count);
    int middle = (box.top + box.bottom) / 2;
    // With box.left at 100 and text 30 wide, the left arrow runs from 108 to 100, the text starts
    // at 110, and the right arrow runs from 142 to 150.
    int textLeft = box.left + kArrowLength + kTextGap;
    Arrow(dc, textLeft - kTextGap, middle, box.left, middle);
    BlitTextOutPaletteFont(dc, static_cast<int16_t>(textLeft), static_cast<int16_t>(box.top + 1), text, count,
                           kInvertText);
    int after = textLeft + width + kTextGap;
    Arrow(dc, after, middle, after + kArrowLength, middle);
    EndLabelDrawing(view, dc);
}

void DrawBelow(HWND view, const RECT& box, int x, const char* text, int16_t count)
{
    int rop = 0;
    HDC dc = BeginLabelDrawing(view, box, &rop);
    if (dc == 0)
        return;
    int width = TextWidth(dc, text, count);
    // In a full box with top 50 and bottom 78, the up arrow runs from 58 to 50, the text starts at
    // 59, and the down arrow runs from 70 to 77. Text and arrows are centred on x, not on the box.
    Arrow(dc, x, box.top + kArrowLength, x, box.top);
    int textTop = box.top + kArrowLength + 1;
    BlitTextOutPaletteFont(dc, static_cast<int16_t>(x - width / 2), static_cast<int16_t>(textTop), text, count,
                           kInvertText);
    Arrow(dc, x, box.bottom - kArrowLength, x, box.bottom - 1);
    EndLabelDrawing(view, dc);
}

int16_t BelowStart()
{
    return static_cast<int16_t>(gLabel.split + kSecondValueGap);
}

// The previous label drawn once more, which takes it away.
void EraseLabel()
{
    if (!Empty(gLabel.across))
        DrawSizeReadoutH(gLabel.split);
    if (!Empty(gLabel.below))
        DrawSizeReadoutV(BelowStart());
    // Emptying the boxes records that nothing is shown. Without it the next erase would invert the
    // old label back onto the screen.
    Forget(&gLabel.across);
    Forget(&gLabel.below);
}

} // namespace

// The Size switch is kept in the settings block's spare byte at +32, beside
// the other display switches, so that documents carry it both ways: older
// files hold 0 there (Size off) and older readers pass over it.
bool SizeReadoutShown()
{
    return TheDocumentState().reserved32 != 0;
}

void SetSizeReadoutShown(bool shown)
{
    TheDocumentState().reserved32 = shown ? 1 : 0;
}

int16_t SizeReadoutSplit(const unsigned char* text)
{
    // The text is a Pascal string with its length in the first byte. Two characters or fewer leave
    // no value after the lead.
    if (text == nullptr || text[0] <= kSkippedLead)
        return -1;
    const char* kept = reinterpret_cast<const char*>(text + 1 + kSkippedLead);
    int length = text[0] - kSkippedLead;
    int i = 0;
    // Leading blanks belong to the first value, so padding is not taken for the separator. "X  5
    // Y 7" keeps " 5   Y 7" and splits at 2.
    while (i < length && kept[i] == ' ')
        ++i;
    while (i < length && kept[i] != ' ')
        ++i;
    // Reaching the end without a blank means a single value; ShowSizeReadout draws nothing for
    // this -1.
    return i < length ? static_cast<int16_t>(i) : static_cast<int16_t>(-1);
}

void GetSizeReadoutBoxes(RECT* across, RECT* below)
{
    if (across != nullptr)
        *across = gLabel.across;
    if (below != nullptr)
        *below = gLabel.below;
}

void DrawSizeReadoutH(int16_t count)
{
    HWND view = GetActiveView();
    if (view == 0 || Empty(gLabel.across))
        return;
    // A count beyond the stored text is cut to its length, and a negative one becomes 0, leaving
    // only the arrows.
    count = std::clamp<int16_t>(count, 0, gLabel.length);
    DrawAcross(view, gLabel.across, gLabel.text, count);
}

void DrawSizeReadoutV(int16_t start)
{
    HWND view = GetActiveView();
    // A start at or past the end means there is no second value, so the lower arrows are not drawn
    // either.
    if (view == 0 || Empty(gLabel.below) || start >= gLabel.length || start < 0)
        return;
    DrawBelow(view, gLabel.below, gLabel.anchorX, gLabel.text + start, static_cast<int16_t>(gLabel.length - start));
}

void ShowSizeReadout(int16_t length, int16_t split, const char* text, POINT pointer)
{
    SuspendBlendHooks(0);
    // Erasing comes before the tests, so a label still on screen disappears when the readout is
    // switched off or its mode ends. Each way out calls SuspendBlendHooks(1) to match the call
    // above.
    EraseLabel();
    bool active = GetAppGlobalShort(kVarReadoutMode) == kReadoutActive;
    HWND view = GetActiveView();
    if (!active || !SizeReadoutShown() || TheDocumentState().mode == kPaintMode || view == 0 || text == nullptr
        || split < 0 || length <= kSkippedLead) {
        SuspendBlendHooks(1);
        return;
    }
    // The length is capped at 250, which leaves room for the terminator in the 251-byte buffer.
    // The split is capped to match.
    gLabel.length = static_cast<int16_t>(std::min<int>(length - kSkippedLead, kSizeReadoutText));
    std::memcpy(gLabel.text, text + kSkippedLead, gLabel.length);
    gLabel.text[gLabel.length] = '\0';
    gLabel.split = std::min(split, gLabel.length);
    RECT area{};
    GetDrawingAreaRect(&area);
    // The box starts 12 pixels right of the pointer and is centred on its height: a pointer at
    // (200, 100) gives (212, 93) to (326, 107). Only the part inside the drawing area is kept, so
    // erasing uses the same clip.
    RECT across{static_cast<int16_t>(pointer.x + 12), static_cast<int16_t>(pointer.y - 7),
                static_cast<int16_t>(pointer.x + 12 + kSizeBoxWidth),
                static_cast<int16_t>(pointer.y - 7 + kSizeBoxHeight)};
    if (!IntersectRect(&gLabel.across, &across, &area))
        Forget(&gLabel.across);
    DrawSizeReadoutH(gLabel.split);
    int16_t start = BelowStart();
    int16_t half = 0;
    // Half the text width is needed to place the lower box before it is drawn. If no DC is
    // available it stays 0 and the box starts at the pointer.
    if (HDC dc = GetDC(view)) {
        if (start < gLabel.length)
            half = static_cast<int16_t>(TextWidth(dc, gLabel.text + start,
                                                  static_cast<int16_t>(gLabel.length - start)) / 2);
        ReleaseDC(view, dc);
    }
    // With half at 20 and the pointer at (200, 100) the box is (180, 112) to (294, 140). DrawBelow
    // starts its text at the anchor minus half the width, which is again 180.
    RECT below{static_cast<int16_t>(pointer.x - half), static_cast<int16_t>(pointer.y + 12),
               static_cast<int16_t>(pointer.x - half + kSizeBoxWidth),
               static_cast<int16_t>(pointer.y + 12 + kSizeTallBoxHeight)};
    gLabel.anchorX = pointer.x;
    if (!IntersectRect(&gLabel.below, &below, &area))
        Forget(&gLabel.below);
    DrawSizeReadoutV(start);
    SuspendBlendHooks(1);
}
