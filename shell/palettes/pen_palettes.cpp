// Cells of the pen size and pen mode palettes.
#include "shell/palettes/pen_palettes.h"

#include <cstring>

#include "core/app_globals.h"
#include "shell/app/interface_drawing.h"
#include "win/gdi.h"
#include "win/gdi_font.h"

namespace {

// Maps cells to pen sizes and modes and back, and draws the pen size cells and box. Sizes are
// 16.16 Fixed values, while the document's custom sizes are stored as 8.8 and widened on reading.
// Those are read afresh at each lookup, so a changed custom size takes effect at once. The search
// for a size's cell runs PenSizeOfCell over the cells, which keeps both directions in agreement.
constexpr int32_t kAppGlobalCustomPenSizes = 120;
constexpr int16_t kWholePointCells = 10;
// Index 11, between the two ranges, is the "Custom..." cell and has no size.
constexpr int16_t kFirstCustomIndex = 12;

}  // namespace

void GetCustomPenSizes(int16_t sizes[kCustomPenSizeCount])
{
    // Cleared first, so the sizes are defined even if the read stores nothing.
    for (int i = 0; i < kCustomPenSizeCount; ++i)
        sizes[i] = 0;
    AccessAppGlobal(kAppGlobalCustomPenSizes, sizes, kAppGlobalGet);
}

Fixed PenSizeOfCell(int16_t index)
{
    if (index >= 0 && index <= kWholePointCells)
        return static_cast<Fixed>(index) << 16;
    if (index >= kFirstCustomIndex && index < kPenSizeCells) {
        int16_t sizes[kCustomPenSizeCount];
        GetCustomPenSizes(sizes);
        // Multiplying by 256 turns 8.8 into 16.16: 0x0180, or 1.5 points, becomes 0x00018000.
        return static_cast<Fixed>(sizes[index - kFirstCustomIndex]) * 256;
    }
    return 0;
}

int16_t PenSizeCellOfValue(Fixed size)
{
    // The lowest match wins, so a custom size of 2 points reports cell 3, the fixed 2-point cell,
    // and size 0 reports cell 1. The match must be exact.
    for (int16_t cell = 1; cell <= kPenSizeCells; ++cell) {
        if (cell != kPenSizeCustomCell && PenSizeOfCell(static_cast<int16_t>(cell - 1)) == size)
            return cell;
    }
    return 0;
}

int16_t PenModeOfDrawMode(uint8_t drawMode)
{
    // The upper four bits are ignored; 0x02 and 0x0A both give mode 10.
    int16_t mode = static_cast<int16_t>(drawMode & 0x0F);
    return mode < kPenModeFirst ? static_cast<int16_t>(mode + kPenModeFirst) : mode;
}

int16_t PenModeCellOfValue(int16_t mode)
{
    // Nothing is clamped: mode 8 gives cell 1 and 15 gives 8, but a mode below 8 gives 0 or less.
    return static_cast<int16_t>(mode - (kPenModeFirst - 1));
}

int16_t PenModeOfCell(int16_t cell)
{
    return static_cast<int16_t>(cell + (kPenModeFirst - 1));
}

namespace {

constexpr UINT kNoPenString = 1;
constexpr UINT kCustomString = 2;
constexpr UINT kPointsString = 3;
constexpr int16_t kNoPenBitmap = 50;
constexpr int kMaxBar = 12;
constexpr Fixed kLargestBoxBar = 100 << 16;

// A black bar from x1 to x2, `thickness` high, centred on the rectangle's
// middle.
void DrawBar(HDC dc, const RECT* rect, int x1, int x2, int thickness)
{
    // In a cell from 0 to 18, a bar 4 thick runs from 7 to 11.
    int top = (rect->top + rect->bottom - thickness) / 2;
    RECT bar{static_cast<int16_t>(x1), static_cast<int16_t>(top), static_cast<int16_t>(x2),
             static_cast<int16_t>(top + thickness)};
    // A rectangle too narrow for the bar's insets simply gets no bar.
    if (bar.right > bar.left)
        FillRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

// Text right-aligned `inset` pixels from the right edge, vertically centred.
void DrawRightText(HDC dc, const RECT* rect, const char* text, int inset)
{
    int length = static_cast<int>(strlen(text));
    DWORD extent = GetTextExtent(dc, text, length);
    UINT oldAlign = SetTextAlign(dc, TA_RIGHT | TA_TOP);
    // The high word of the extent is the text height.
    int y = (rect->top + rect->bottom - HIWORD(extent)) / 2;
    TextOut(dc, rect->right - inset, y, text, length);
    SetTextAlign(dc, oldAlign);
}

}  // namespace

int16_t PenBarThickness(Fixed size)
{
    // Adding half a point before the shift rounds to nearest: 1.5 becomes 2, while 0.25 becomes 0
    // and is then raised to 1.
    int pixels = (size + 0x8000) >> 16;
    if (pixels < 1)
        pixels = 1;
    if (pixels > kMaxBar)
        pixels = kMaxBar;
    return static_cast<int16_t>(pixels);
}

void DrawPenSizeCell(HDC dc, const RECT* rect, int16_t index)
{
    if (dc == 0 || rect == nullptr || index < 0 || index >= kPenSizeCells)
        return;
    FillRect(dc, rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The DC belongs to the caller, so the font, mode and colour changed here are restored at the
    // end.
    HGDIOBJ oldFont = SelectObject(dc, GetPaletteFont());
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    if (index == 0 || index == kPenSizeCustomCell - 1) {
        char text[32];
        LoadProgramString(index == 0 ? kNoPenString : kCustomString, text, sizeof text);
        DrawTextCentered(dc, rect, text, static_cast<int16_t>(strlen(text)));
    } else {
        Fixed size = PenSizeOfCell(index);
        int middle = (rect->left + rect->right) / 2;
        // In a cell 100 wide the bar runs from 6 to 42, leaving the right half to the text.
        DrawBar(dc, rect, rect->left + 6, middle - 8, PenBarThickness(size));
        char text[48];
        int16_t length = FixedToText(size, text, 100, 1);
        // The unit is loaded straight after the number, with only the room left in the buffer.
        LoadProgramString(kPointsString, text + length, static_cast<int>(sizeof text) - length);
        DrawRightText(dc, rect, text, 10);
    }
    SetTextColor(dc, oldText);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

void DrawPenSizeBox(HDC dc, const RECT* rect, HBRUSH brush, Fixed size)
{
    if (dc == 0 || rect == nullptr)
        return;
    if (brush != 0)
        FillRect(dc, rect, brush);
    // A zero size must leave here, since PenBarThickness would still give it a one-pixel bar.
    if (size == 0) {
        DrawResourceBitmapCentered(dc, rect, ProgramResourceInstance(), kNoPenBitmap, SRCAND);
        return;
    }
    HGDIOBJ oldFont = SelectObject(dc, GetPaletteFont());
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    if (size < kLargestBoxBar) {
        int middle = (rect->left + rect->right) / 2;
        DrawBar(dc, rect, rect->left + 1, middle - 10, PenBarThickness(size));
    }
    char text[32];
    FixedToText(size, text, 100, 1);
    DrawRightText(dc, rect, text, 0);
    SetTextColor(dc, oldText);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}
