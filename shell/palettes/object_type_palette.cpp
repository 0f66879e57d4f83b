/*
 * Runs a popup palette of bitmap cells from which a dialog's box takes an object type. When the
 * palette is laid out it asks the dialog, through the box's parent, which cells are disabled, and
 * keeps the answer in a shared mask tied to that one window. Drawing, hit testing and highlighting
 * then consult the mask, so a disabled cell is grayed and can't be picked. Other messages fall
 * through to the default palette procedure.
 */
#include "shell/palettes/object_type_palette.h"

#include "shell/app/grayed_bitmap.h"
#include "shell/app/interface_drawing.h"
#include "shell/dialogs/popup_box.h"
#include "shell/floating/default_palette_proc.h"
#include "shell/floating/palette_protocol.h"
#include "shell/palettes/tool_palettes.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

constexpr uint16_t kWindowFlags = 149;
constexpr int16_t kLayoutFlags = 21;
constexpr int16_t kColumns = 2;
constexpr int16_t kRows = 7;
constexpr int16_t kCellWidth = 29;
constexpr int16_t kCellHeight = 21;
// Cell numbers start at 1, so the first cell's bitmap is 771.
constexpr int16_t kBitmapBase = 770;

constexpr UINT kDisabledCellsMessage = 1534;

char gTitle[2];

// The cells the dialog disables (bit c - 1 for cell c), asked on layout; the
// palette only pops up from its box, so one is open at a time.
HWND gMaskedContent = 0;
uint16_t gDisabledCells = 0;

// Must run before the cells are drawn or hit, which the describe message sees to. Without a box or
// a dialog the mask is 0 and every cell is enabled.
void AskDisabledCells(HWND content)
{
    HWND box = PaletteValueBox(content);
    HWND dialog = box != 0 ? GetParent(box) : 0;
    gMaskedContent = content;
    gDisabledCells = dialog != 0 ? static_cast<uint16_t>(SendMessage(dialog, kDisabledCellsMessage, 0, 0)) : 0;
}

// A mask of 5 disables cells 1 and 3. The range test comes before the shift, so cell 0 never
// shifts by a negative amount, and a window other than the one last asked about has no disabled
// cells.
bool CellDisabled(HWND content, int16_t cell)
{
    return content == gMaskedContent && cell >= 1 && cell <= kObjectTypeCells &&
           (gDisabledCells & (1u << (cell - 1))) != 0;
}

int16_t CellBitmap(int16_t cell)
{
    return static_cast<int16_t>(kBitmapBase + cell);
}

// The cell the palette's box holds; 0 when there is none or it is out of range.
int16_t BoxCell(HWND window)
{
    HWND box = PaletteValueBox(window);
    const auto* cell = box ? static_cast<const int16_t*>(GetPopupBoxData(box)) : nullptr;
    if (!cell || *cell < 1 || *cell > kObjectTypeCells)
        return 0;
    return *cell;
}

void DrawCell(HWND window, int16_t cell, const RECT* rect)
{
    if (!rect || cell < 1 || cell > kObjectTypeCells)
        return;
    HDC dc = GetDC(window);
    if (!dc)
        return;
    FillRect(dc, rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    POINT size = ResourceBitmapSize(0, CellBitmap(cell));
    // Centers the bitmap with whole-number halves: 16 pixels wide in a cell 29 wide, it starts at
    // 14 - 8 = 6.
    POINT at{static_cast<int16_t>(rect->left + (rect->right - rect->left) / 2 - size.x / 2),
             static_cast<int16_t>(rect->top + (rect->bottom - rect->top) / 2 - size.y / 2)};
    DrawGrayedBitmap(dc, at, 0, CellBitmap(cell), CellDisabled(window, cell));
    ReleaseDC(window, dc);
}

void DrawBoxFace(HWND box, HDC dc, const RECT* rect)
{
    if (!dc || !rect)
        return;
    if (HBRUSH brush = GetPopupBoxBrush(box))
        FillRect(dc, rect, brush);
    int16_t cell = BoxCell(box);
    if (cell == 0)
        return;
    COLORREF oldBack = SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    // The box face is never grayed, even when the dialog disables the type it holds.
    DrawGrayedBitmap(dc, POINT{rect->left, static_cast<int16_t>(rect->top + 2)}, 0, CellBitmap(cell), FALSE);
    SetBkColor(dc, oldBack);
}

} // namespace

LRESULT ObjectTypePaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kPaletteFillRecord:
        // No title: the palette only ever pops up from its box.
        FillPaletteRecord(window, lParam, kWindowFlags, 0, gTitle, sizeof gTitle, 0);
        return 0;
    case kPaletteDescribe:
        AskDisabledCells(window);
        if (auto* layout = reinterpret_cast<PaletteLayout*>(lParam))
            *layout = PaletteLayout{kLayoutFlags, kObjectTypeCells, kColumns, kRows, kCellWidth, kCellHeight,
                                    BoxCell(window)};
        return 0;
    case kPaletteDrawCell:
        DrawCell(window, static_cast<int16_t>(wParam), reinterpret_cast<const RECT*>(lParam));
        return 0;
    case kPaletteHitTest: {
        LRESULT cell = DefPaletteProc(window, message, wParam, lParam);
        // A disabled cell is reported as 0, no cell.
        return CellDisabled(window, static_cast<int16_t>(cell)) ? 0 : cell;
    }
    case kPaletteHighlight:
    case kPaletteUnhighlight:
    case kPaletteMark:
    case kPaletteUnmark:
        // Swallowed here, so the default procedure never draws a highlight or mark on a disabled
        // cell.
        if (CellDisabled(window, static_cast<int16_t>(wParam)))
            return 0;
        return DefPaletteProc(window, message, wParam, lParam);
    case WM_DESTROY:
        // Windows can reuse a handle value, so the old mask must not stay tied to a window that is
        // gone.
        if (window == gMaskedContent)
            gMaskedContent = 0;
        return DefPaletteProc(window, message, wParam, lParam);
    case kPaletteDrawBoxValue:
        DrawBoxFace(window, static_cast<HDC>(wParam), reinterpret_cast<const RECT*>(lParam));
        return DefPaletteProc(window, message, wParam, lParam);
    default:
        return DefPaletteProc(window, message, wParam, lParam);
    }
}

HWND ReplaceWithObjectTypePopup(HWND dialog, int16_t id, int16_t focusSibling, void* value)
{
    return ReplaceWithPopupBox(ObjectTypePaletteProc, dialog, id, focusSibling, value);
}
