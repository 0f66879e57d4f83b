// The Pen Size and Pen Mode palette procedures and the values of their
// boxes: a dialog box's own value, the one selected object's pen, or the
// document's current pen.
#include <cstring>

#include "text/attribute_changes.h"
#include "core/app_globals.h"
#include "core/four_char_code.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "shell/palettes/palette_editor_tool.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "render/interface_services_system.h"
#include "shell/app/interface_drawing.h"
#include "shell/dialogs/popup_box.h"
#include "shell/floating/default_palette_proc.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "shell/floating/palette_protocol.h"
#include "shell/palettes/pen_palettes.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// Answers the palette messages for pen size and pen mode, both for the cell grid and for the boxes
// that open it. Grid messages name a 1-based cell in wParam and act on the box linked to the
// palette, while box messages arrive with the box itself as the window. Both kinds end in the same
// get and set functions, which choose between a box's own storage, the selected objects and the
// current pen. Selected objects are changed by making the new value current for a moment, applying
// it, and putting the old one back.
constexpr int32_t kVarPenMode = 3;
constexpr int32_t kVarPenHeight = 36;
constexpr int32_t kVarPenWidth = 37;
constexpr int32_t kVarPenWidthFraction = 121;
constexpr int32_t kVarPenHeightFraction = 122;
constexpr uint16_t kPenPaletteWindowFlags = 1173;
constexpr UINT kPenSizeTitle = 130;
constexpr UINT kPenModeTitle = 129;
constexpr int32_t kPenSizePaletteId = 262;
constexpr int32_t kPenModePaletteId = 266;
// The cell number is added to this, so cells 1 to 8 use bitmaps 430 to 437.
constexpr int16_t kPenModeBitmapBase = 429;
// The mode, not the cell, is added here, so modes 8 to 15 use bitmaps 450 to 457.
constexpr int16_t kPenModeBoxBitmapBase = 442;
constexpr FourCharCode kPenSizeEditor = FourCharCodeOf("PnSz");
constexpr int32_t kPenSizeEditorMessage = 143;

char gPenSizeTitle[32];
char gPenModeTitle[32];

// The one selected object, 0 unless exactly one is selected.
int16_t SingleSelectedObject()
{
    // Callers take 0 to mean that no single object can supply a value.
    if (GetAppGlobalShort(kAppGlobalSelectionState) == -1 || CountSelected() != 1)
        return 0;
    return GetSelectedObject(0);
}


Fixed CurrentPenSize()
{
    // Whole points and 256ths are stored apart, a byte each. Width 1 with fraction 128 gives
    // 0x00018000, which is 1.5 points. The height is not read, because SetCurrentPenSize stores
    // the same size in both.
    uint8_t whole = static_cast<uint8_t>(GetAppGlobalShort(kVarPenWidth));
    uint8_t fraction = static_cast<uint8_t>(GetAppGlobalShort(kVarPenWidthFraction));
    return (static_cast<Fixed>(whole) << 16) | (static_cast<Fixed>(fraction) << 8);
}

void SetCurrentPenSize(Fixed size)
{
    // Only the middle 16 bits of the Fixed are kept: 2.25 points, 0x00024000, is stored as 2 and
    // 64. Anything finer than a 256th of a point is dropped, so such a size does not read back
    // exactly.
    int16_t whole = static_cast<int16_t>((size >> 16) & 0xFF);
    int16_t fraction = static_cast<int16_t>((size >> 8) & 0xFF);
    SetAppGlobalShort(kVarPenWidth, whole);
    SetAppGlobalShort(kVarPenHeight, whole);
    SetAppGlobalShort(kVarPenWidthFraction, fraction);
    SetAppGlobalShort(kVarPenHeightFraction, fraction);
}


void Describe(LPARAM lParam, int16_t flags, int16_t count, int16_t columns, int16_t rows, int16_t width,
              int16_t height, int16_t value)
{
    auto* layout = reinterpret_cast<PaletteLayout*>(lParam);
    // The value is the cell to mark at first, and may be 0 when no cell matches.
    if (layout != nullptr)
        *layout = PaletteLayout{flags, count, columns, rows, width, height, value};
}


// "Custom...": the size goes to the pen-size editor tool, which may answer
// another one.
void RunCustomPenSize(HWND box)
{
    int16_t tool = FindToolIndex(kPenSizeEditor);
    // The editor needs a box to take the size from and hand it back to, so a palette without one
    // only beeps.
    if (tool < 0 || box == 0) {
        MessageBeep(0);
        return;
    }
    Fixed size = 0;
    // When the selection has no single size, the editor starts from 1 point.
    if (!GetPenSizePopupValue(box, 1, &size))
        size = 1 << 16;
    // The tool gets the address of the size and changes it in place; a zero answer leaves the box
    // as it was.
    if (SendToolMessage(tool, &size, kPenSizeEditorMessage, 0) != 0)
        SetPenSizePopupValue(box, 0, size);
}

void DrawBitmapCell(HWND window, const RECT* rect, int16_t bitmap, bool framed)
{
    HDC dc = GetDC(window);
    if (dc == 0)
        return;
    FillRect(dc, rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (framed)
        FrameRect(dc, rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawResourceBitmapCentered(dc, rect, ProgramResourceInstance(), bitmap, SRCCOPY);
    ReleaseDC(window, dc);
}

}  // namespace

int16_t GetPenSizePopupValue(HWND box, int16_t fromSelection, Fixed* out)
{
    if (out == nullptr)
        return 0;
    // A box with its own storage ignores the selection, whatever `fromSelection` says.
    if (const Fixed* own = static_cast<const Fixed*>(GetPopupBoxData(box))) {
        *out = *own;
        return 1;
    }
    if (fromSelection && AnyObjectSelected()) {
        const ObjectRecord* record = GetObjectRecord(SingleSelectedObject());
        // Object 0 means none or several are selected, so the record is used only after both tests
        // pass. The size is set to 0 as well, which lets a caller that ignores the answer still
        // draw something definite.
        if (SingleSelectedObject() == 0 || record == nullptr) {
            *out = 0;
            return 0;
        }
        *out = (static_cast<Fixed>(static_cast<uint8_t>(record->penWidth)) << 16) |
               (static_cast<Fixed>(record->penWidthFrac) << 8);
        return 1;
    }
    *out = CurrentPenSize();
    return 1;
}

void SetPenSizePopupValue(HWND box, int16_t, Fixed size)
{
    if (Fixed* own = static_cast<Fixed*>(GetPopupBoxData(box))) {
        *own = size;
        NotifyPopupBoxChanged(box);
        return;
    }
    if (AnyObjectSelected()) {
        // ApplyToSelection is not handed the size, so it has to be the current pen while that call
        // runs. The previous size is saved first and restored afterwards, so changing objects does
        // not change the current pen.
        Fixed current = CurrentPenSize();
        SetCurrentPenSize(size);
        ApplyToSelection(2);
        SetCurrentPenSize(current);
    } else {
        SetCurrentPenSize(size);
    }
    // The box has no copy of the value, so it must repaint to fetch the new one.
    if (box != 0)
        InvalidateRect(box, nullptr, FALSE);
}

int16_t GetPenModePopupValue(HWND box, int16_t fromSelection, int16_t* out)
{
    if (out == nullptr)
        return 0;
    // The selection comes before the box's own value here, the reverse of the order for pen size.
    if (fromSelection && AnyObjectSelected()) {
        const ObjectRecord* record = GetObjectRecord(SingleSelectedObject());
        // Unlike the size getter, this leaves `out` untouched on failure, so callers must check
        // the answer.
        if (SingleSelectedObject() == 0 || record == nullptr)
            return 0;
        *out = PenModeOfDrawMode(record->drawMode);
        return 1;
    }
    if (const int16_t* own = static_cast<const int16_t*>(GetPopupBoxData(box))) {
        *out = *own;
        return 1;
    }
    *out = GetAppGlobalShort(kVarPenMode);
    return 1;
}

void SetPenModePopupValue(HWND box, int16_t, int16_t mode)
{
    if (int16_t* own = static_cast<int16_t*>(GetPopupBoxData(box))) {
        *own = mode;
        NotifyPopupBoxChanged(box);
        return;
    }
    if (AnyObjectSelected()) {
        int16_t current = GetAppGlobalShort(kVarPenMode);
        // The mode is made current only for the length of ApplyToSelection, as with the pen size.
        SetAppGlobalShort(kVarPenMode, mode);
        ApplyToSelection(4);
        // An edited text's draw-mode byte is left alone: no object is ever
        // selected while a text is being edited, so none reaches here.
        SetAppGlobalShort(kVarPenMode, current);
        return;
    }
    SetAppGlobalShort(kVarPenMode, mode);
    if (box != 0)
        InvalidateRect(box, nullptr, FALSE);
}

LRESULT PenSizePaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Cells count from 1 in messages, while the pen size functions take an index from 0, hence the
    // `cell - 1` below.
    int16_t cell = static_cast<int16_t>(wParam);
    switch (message) {
    case kPaletteFillRecord:
        FillPaletteRecord(window, lParam, kPenPaletteWindowFlags, kPenSizeTitle, gPenSizeTitle, sizeof gPenSizeTitle,
                          kPenSizePaletteId);
        return 0;
    case kPaletteDescribe:
        // Two columns by 11 rows make the 22 cells, each 100 by 18 pixels.
        Describe(lParam, 25, kPenSizeCells, 2, 11, 100, 18, PenSizeCellOfValue(CurrentPenSize()));
        return 0;
    case kPaletteDrawCell: {
        HDC dc = GetDC(window);
        DrawPenSizeCell(dc, reinterpret_cast<const RECT*>(lParam), static_cast<int16_t>(cell - 1));
        ReleaseDC(window, dc);
        return 0;
    }
    case kPaletteGetValue: {
        Fixed size = 0;
        // Several selected objects have no common size to report, so the answer is 0, no cell.
        if (!GetPenSizePopupValue(PaletteValueBox(window), 1, &size))
            return 0;
        return PenSizeCellOfValue(size);
    }
    case kPaletteSetValue:
        // The editor decides the size, so the mark is not moved to the "Custom..." cell itself.
        if (cell == kPenSizeCustomCell) {
            RunCustomPenSize(PaletteValueBox(window));
            return 0;
        }
        if (cell >= 1 && cell <= kPenSizeCells) {
            // The mark leaves the cell of the size the box had before.
            const auto before = static_cast<uint16_t>(PaletteGetValue(window));
            // The old cell has to be read before this call, after which the palette would already
            // report the new size.
            SetPenSizePopupValue(PaletteValueBox(window), 0, PenSizeOfCell(static_cast<int16_t>(cell - 1)));
            // The low word carries the old cell and the high word a 1; the calls without an old
            // cell pass 0 for the whole value.
            return DefPaletteProc(window, kPaletteMoveMark, wParam, 0x10000 | before);
        }
        return DefPaletteProc(window, kPaletteMoveMark, wParam, 0);
    case kPaletteDoubleClick:
        RunCustomPenSize(PaletteValueBox(window));
        return 1;
    case kPaletteToolItemText:
        return EditorToolItemText(kPenSizeEditor, lParam);
    case kPaletteOpenTool:
        return OpenEditorTool(kPenSizeEditor);
    case kPaletteDrawBoxValue: {
        Fixed size = 0;
        // The answer can be ignored because the size is 0 on failure: with several objects
        // selected the box shows the no-pen bitmap.
        GetPenSizePopupValue(window, 1, &size);
        DrawPenSizeBox(static_cast<HDC>(wParam), reinterpret_cast<const RECT*>(lParam), GetPopupBoxBrush(window),
                       size);
        return DefPaletteProc(window, message, wParam, lParam);
    }
    case kPaletteReadVariable: {
        auto* out = reinterpret_cast<Fixed*>(lParam);
        return out != nullptr ? GetPenSizePopupValue(window, 1, out) : 0;
    }
    case kPaletteWriteVariable: {
        const auto* in = reinterpret_cast<const Fixed*>(lParam);
        // A null pointer changes nothing, yet the message still counts as handled.
        if (in != nullptr)
            SetPenSizePopupValue(window, 0, *in);
        return 1;
    }
    case kPaletteVariableToCell: {
        const auto* in = reinterpret_cast<const Fixed*>(lParam);
        return in != nullptr ? PenSizeCellOfValue(*in) : 0;
    }
    case kPaletteCellToVariable:
        // The size itself is the result here, not a success flag, and lParam is not used.
        if (cell < 1 || cell > kPenSizeCells || cell == kPenSizeCustomCell)
            return 0;
        return PenSizeOfCell(static_cast<int16_t>(cell - 1));
    default:
        return DefPaletteProc(window, message, wParam, lParam);
    }
}

LRESULT PenModePaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    int16_t cell = static_cast<int16_t>(wParam);
    switch (message) {
    case kPaletteFillRecord:
        FillPaletteRecord(window, lParam, kPenPaletteWindowFlags, kPenModeTitle, gPenModeTitle, sizeof gPenModeTitle,
                          kPenModePaletteId);
        return 0;
    case kPaletteDescribe:
        // Four columns by two rows make the 8 cells, each 51 pixels square.
        Describe(lParam, 21, kPenModeCells, 4, 2, 51, 51,
                 PenModeCellOfValue(GetAppGlobalShort(kVarPenMode)));
        return 0;
    case kPaletteDrawCell:
        if (cell >= 1 && cell <= kPenModeCells)
            DrawBitmapCell(window, reinterpret_cast<const RECT*>(lParam),
                           static_cast<int16_t>(kPenModeBitmapBase + cell), true);
        return 0;
    case kPaletteSetValue:
        // A palette of its own (no box) sets the current mode.
        if (PaletteValueBox(window) == 0 && cell >= 1 && cell <= kPenModeCells)
            SetPenModePopupValue(0, 0, PenModeOfCell(cell));
        return DefPaletteProc(window, message, wParam, lParam);
    case kPaletteRefresh:
        // The floating window gets its chance to notice a changed value before the default refresh
        // runs.
        if (HWND floating = GetParent(window))
            PaletteNotifyIfChanged(floating);
        return DefPaletteProc(window, message, wParam, lParam);
    case kPaletteDrawBoxValue: {
        int16_t mode = 0;
        auto* rect = reinterpret_cast<const RECT*>(lParam);
        HDC dc = static_cast<HDC>(wParam);
        if (rect != nullptr && dc != 0) {
            HBRUSH brush = GetPopupBoxBrush(window);
            if (brush != 0)
                FillRect(dc, rect, brush);
            // With several objects selected there is no mode to show, and the box stays filled
            // with its brush alone. SRCAND lets that brush show through the white parts of the
            // bitmap.
            if (GetPenModePopupValue(window, 1, &mode))
                DrawResourceBitmapCentered(dc, rect, ProgramResourceInstance(),
                                           static_cast<int16_t>(kPenModeBoxBitmapBase + mode), SRCAND);
        }
        return DefPaletteProc(window, message, wParam, lParam);
    }
    case kPaletteReadVariable: {
        auto* out = reinterpret_cast<int16_t*>(lParam);
        return out != nullptr ? GetPenModePopupValue(window, 1, out) : 0;
    }
    case kPaletteWriteVariable: {
        const auto* in = reinterpret_cast<const int16_t*>(lParam);
        if (in != nullptr)
            SetPenModePopupValue(window, 0, *in);
        return 1;
    }
    case kPaletteVariableToCell: {
        const auto* in = reinterpret_cast<const int16_t*>(lParam);
        return in != nullptr ? PenModeCellOfValue(*in) : 0;
    }
    case kPaletteCellToVariable: {
        auto* out = reinterpret_cast<int16_t*>(lParam);
        // The mode goes out through lParam and the result only tells whether it was written, so
        // both the pointer and the cell are checked first.
        if (out == nullptr || cell < 1 || cell > kPenModeCells)
            return 0;
        *out = PenModeOfCell(cell);
        return 1;
    }
    default:
        return DefPaletteProc(window, message, wParam, lParam);
    }
}

HWND ReplaceWithPenSizePopup(HWND dialog, int16_t id, int16_t focusSibling, Fixed* value)
{
    return ReplaceWithPopupBox(PenSizePaletteProc, dialog, id, focusSibling, value);
}

HWND ReplaceWithPenModePopup(HWND dialog, int16_t id, int16_t focusSibling, int16_t* value)
{
    return ReplaceWithPopupBox(PenModePaletteProc, dialog, id, focusSibling, value);
}
