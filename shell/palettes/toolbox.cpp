/*
 * Runs the toolbox palette: its window procedure supplies the layout and frame, draws the cells
 * and turns cell messages into button ids for DispatchToolButton, while mouse input and other
 * messages fall through to ToolPaletteCommonProc. CreateToolbox installs the built-in palette
 * procedures, creates the window and publishes its handle, which InvalidateToolbox later reads
 * back. A separate lookup finds the menu text of a hooked command in the shared menu hook table.
 */
#include "shell/palettes/toolbox.h"

#include "core/app_globals.h"
#include "core/memory.h"
#include "core/tool_menus.h"
#include "paint/brush_shapes_palettes.h"
#include "shell/app/interface_drawing.h"
#include "shell/controls/palette_background.h"
#include "shell/floating/default_palette_proc.h"
#include "shell/floating/float_places.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "shell/frame/frame_window.h"
#include "shell/palettes/attribute_boxes.h"
#include "shell/palettes/tool_palettes.h"
#include "shell/palettes/tool_selection.h"
#include "shell/palettes/zoom_palette.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

constexpr int kItemTextLength = 256;
constexpr uint16_t kToolboxWindowFlags = 1109;
constexpr UINT kToolboxTitle = 280;
constexpr int32_t kToolboxPaletteId = 256;
// Grid lines, column painting, refitting, inverted marks, tool buttons.
constexpr int16_t kToolboxLayoutFlags = 0x7A;

// The cell number doubles as the bitmap's resource id. Cells 8, 9 and 16 are group buttons whose
// picture can change, so DrawGroupCell draws them instead. When a bitmap can't be loaded, nothing
// is drawn over the cell.
void DrawToolboxCell(HWND window, int16_t cell, const RECT* rect)
{
    if (rect == nullptr)
        return;
    HDC dc = GetDC(window);
    if (cell == 8 || cell == 9 || cell == 16) {
        DrawGroupCell(dc, cell, rect);
    } else if (HBITMAP bitmap = LoadBitmap(ProgramResourceInstance(), MAKEINTRESOURCE(cell))) {
        BlitBitmapAt(dc, rect->left, rect->top, bitmap, SRCCOPY);
        // LoadBitmap hands over ownership, so each draw must delete its bitmap or leak a GDI
        // object.
        DeleteObject(bitmap);
    }
    ReleaseDC(window, dc);
}

void PaintToolbox(HWND window)
{
    // The default painting has to come first, or it could cover the edge line drawn below.
    DefPaletteProc(window, WM_PAINT, 0, 0);
    RECT client;
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveTo(dc, client.right - 1, client.top);
    // LineTo leaves out its end point, so ending at client.bottom still colours the last visible
    // row, bottom - 1.
    LineTo(dc, client.right - 1, client.bottom);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
}

// Packs group and cell into one id: with group 1 and cell 8 it would be 1 << 11 | 8 = 2056. The
// mask keeps a large cell value from spilling into the group bits.
uint16_t ToolboxButtonId(WPARAM cell)
{
    return static_cast<uint16_t>(kGroupToolbox << kButtonGroupShift | (cell & kButtonItemMask));
}

} // namespace

LRESULT ToolboxPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kPaletteFillRecord: {
        // The default fills the record first; the toolbox then replaces just the three fields it
        // needs to differ.
        DefPaletteProc(window, message, wParam, lParam);
        FloatWindowRecord* record = reinterpret_cast<FloatWindowRecord*>(lParam);
        if (record != nullptr) {
            record->flags = kToolboxWindowFlags;
            record->title = MAKEINTRESOURCE(kToolboxTitle);
            record->paletteId = kToolboxPaletteId;
        }
        return 0;
    }
    case kPaletteDescribe: {
        PaletteLayout* layout = reinterpret_cast<PaletteLayout*>(lParam);
        // Sixteen cells fill a grid of 2 by 8, each 26 x 18 pixels.
        if (layout != nullptr)
            *layout = PaletteLayout{kToolboxLayoutFlags, 16, 2, 8, kToolCellWidth, kToolCellHeight, 1};
        return 0;
    }
    case kPaletteDrawCell:
        DrawToolboxCell(window, static_cast<int16_t>(wParam), reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_ERASEBKGND:
        FillPaletteBackground(window, static_cast<HDC>(wParam), nullptr);
        // Nonzero tells Windows that the background is already erased.
        return 1;
    case WM_PAINT:
        PaintToolbox(window);
        return 0;
    case kPalettePress:
        // For a press, lParam holds the track record, so the click's event comes from
        // ToolPressEvent, which is null when no click made the press.
        return DispatchToolButton(message, ToolboxButtonId(wParam), ToolPressEvent(),
                                  reinterpret_cast<PaletteTrackRecord*>(lParam));
    case kPaletteDoubleClick:
    case kPaletteCommit:
        // Here lParam is the event itself, or 0, and there is no track record to pass.
        return DispatchToolButton(message, ToolboxButtonId(wParam), reinterpret_cast<const EventRecord*>(lParam),
                                  nullptr);
    default:
        return ToolPaletteCommonProc(window, message, wParam, lParam, kGroupToolbox);
    }
}

HWND CreateToolbox(HWND frame)
{
    // The procedures are registered by palette index before the toolbox window is created.
    SetBuiltinPaletteProc(0, ToolboxPaletteProc);
    SetBuiltinPaletteProc(1, PaintToolsPaletteProc);
    SetBuiltinPaletteProc(2, ObjectToolsPaletteProc);
    SetBuiltinPaletteProc(3, EffectToolsPaletteProc);
    SetBuiltinPaletteProc(11, ZoomBoxPaletteProc);
    SetBuiltinPaletteProc(13, LassoPaletteProc);
    SetBuiltinPaletteProc(14, MarqueePaletteProc);
    SetBuiltinPaletteProc(15, SprayShapePalette);
    SetBuiltinPaletteProc(16, BrushShapePalette);
    HWND toolbox = CreatePaletteChild(ToolboxPaletteProc, 0, 0, frame, kToolboxId);
    // The handle is stored before the attribute boxes are created as the toolbox's children or
    // dependents, so code reached from there can already find the toolbox.
    SetToolboxWindow(toolbox);
    SetAppGlobalShort(kAppGlobalToolboxWindow, static_cast<int16_t>(toolbox));
    CreateAttributeBoxes(toolbox);
    return toolbox;
}

// Asks for a repaint without erasing the background; does nothing while there is no toolbox
// window.
void InvalidateToolbox()
{
    if (HWND toolbox = ToolboxWindow())
        InvalidateRect(toolbox, nullptr, FALSE);
}

// Copies the menu text of the first hook entry with this code and returns 1, or 0 when no entry
// matches or its text is empty. The buffer must hold kItemTextLength (256) characters. It is
// emptied up front, so an early return leaves a valid empty string.
int16_t GetHookedMenuItemText(uint32_t code, char* text)
{
    if (text == nullptr)
        return 0;
    text[0] = '\0';
    Handle table = MenuHookTable();
    int16_t count = MenuHookCount();
    MenuHookEntry* entries = table != 0 ? static_cast<MenuHookEntry*>(HLock(table)) : nullptr;
    // The handle must be large enough for the stated count, otherwise the loop would read past the
    // table.
    if (entries == nullptr || GetHandleSize(table) < static_cast<int32_t>(count * sizeof(MenuHookEntry)))
        return 0;
    for (int16_t i = 0; i < count; ++i) {
        MenuHookEntry& entry = entries[i];
        if (entry.code != code)
            continue;
        // A replaced item's number is kept as the item itself from now on.
        if (entry.item > kReplacedItemOffset)
            entry.item = static_cast<int16_t>(entry.item - kReplacedItemOffset);
        // The command id has the menu number above the low byte and the item in it: number 3, item
        // 5 gives 0x0305. This needs the plain item number, hence the offset is removed first.
        UINT command = static_cast<UINT>((entry.numberFlags & kMenuNumberMask) << 8 | (entry.item & 0xFF));
        HMENU menu = static_cast<HMENU>(entry.menu);
        return GetMenuString(menu, command, text, kItemTextLength, MF_BYCOMMAND) > 0 ? 1 : 0;
    }
    return 0;
}
