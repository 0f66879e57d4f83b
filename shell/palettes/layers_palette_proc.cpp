// The Layers palette and the layer box of each document window: one
// procedure for both. The palette lists the layers top first; the box shows
// the current layer between two arrows that step through the layers.
#include <cstring>

#include "core/four_char_code.h"
#include "core/memory.h"
#include "core/tool_table.h"
#include "document/document_state.h"
#include "document/layer_lists.h"
#include "shell/app/interface_drawing.h"
#include "shell/dialogs/popup_box.h"
#include "shell/document/document_window.h"
#include "shell/floating/default_palette_proc.h"
#include "shell/floating/float_geometry.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "shell/floating/palette_popup.h"
#include "shell/floating/palette_protocol.h"
#include "shell/palettes/layer_commands.h"
#include "shell/palettes/layers_palette.h"
#include "shell/palettes/tool_selection.h"
#include "shell/palettes/toolbox.h"
#include "core/events.h"
#include "win/gdi.h"
#include "win/system.h"
#include "win/user.h"

namespace {

// The flags word that FillPaletteRecord gets for this palette; the layout's flags are separate, in
// kLayersLayoutFlags.
constexpr uint16_t kLayersWindowFlags = 1173;
constexpr UINT kLayersTitle = 126;
constexpr UINT kLayerSpecsText = 135;
constexpr int32_t kLayersPaletteId = 268;
constexpr int16_t kLayersLayoutFlags = 537;
constexpr int16_t kCellWidth = 94;
constexpr int16_t kCellHeight = 17;
// Only the visible rows are capped; the cell count in the layout still covers every layer.
constexpr int16_t kMaxRows = 20;
// Both the arrow rectangles and the click test in OnBoxClick use this width, so what is drawn and
// what reacts stay the same.
constexpr int16_t kArrowWidth = 13;
constexpr DWORD kArrowStepTime = 400;
constexpr FourCharCode kLayerTool = FourCharCodeOf("Layr");
// Longest layer name in characters. The record stores a length byte first, and the text starts at
// the byte after it.
constexpr int kNameLength = 19;

char gTitle[32];
// Made by ItalicPaletteFont on first use and kept for later drawing, so callers must not delete
// the font they are given.
HFONT gItalicFont = 0;

bool LayerToolLoaded()
{
    return FindToolIndex(kLayerTool) >= 0;
}

// The "Layer Specs..." cell comes first when the palette pops up in a menu
// frame and the layer tool is there.
int16_t ExtraCells(HWND window)
{
    // Only the direct parent's class is tested, so the same palette in a floating frame has no
    // extra cell and its layers start at cell 1.
    if (window == 0 || !HasWindowClass(GetParent(window), "PopupMenuClass"))
        return 0;
    return LayerToolLoaded() ? 1 : 0;
}

// The document a window shows the layers of: a box's own document window,
// else the active one.
const DocumentState* DocumentOf(HWND window)
{
    // Having a palette procedure of its own is what tells a box from a palette here. A box must
    // follow its own document window even when another document is active.
    if (window != 0 && PopupBoxPaletteProc(window) != nullptr)
        return GetDocumentStatePtr(GetParent(window), 0);
    return &TheDocumentState();
}

// A layer's record in a document's table (null outside it).
bool ReadLayer(const DocumentState* doc, int16_t layer, LayerRecord* out)
{
    // The layer number, the table handle and the block's real size are all checked before the
    // copy. The size must reach the end of the wanted record: layer 2 needs three whole records.
    // On false, `out` is left untouched.
    if (doc == nullptr || layer < 0 || layer >= doc->layerCount || doc->layerTable == 0)
        return false;
    Handle table = static_cast<Handle>(doc->layerTable);
    int32_t need = (layer + 1) * static_cast<int32_t>(sizeof(LayerRecord));
    const auto* bytes = static_cast<const uint8_t*>(HLock(table));
    if (bytes == nullptr || GetHandleSize(table) < need)
        return false;
    // The caller gets a copy, so it keeps no pointer into the table's memory block.
    std::memcpy(out, bytes + layer * sizeof(LayerRecord), sizeof *out);
    return true;
}

// Derives the italic font from the palette font. When that fails the upright font is returned and
// nothing is cached, so the next call tries again; a caller always gets what GetPaletteFont gives
// at the least.
HFONT ItalicPaletteFont()
{
    if (gItalicFont != 0)
        return gItalicFont;
    LOGFONT font{};
    if (GetObject(GetPaletteFont(), sizeof font, &font) == 0)
        return GetPaletteFont();
    font.lfItalic = 1;
    gItalicFont = CreateFontIndirect(&font);
    return gItalicFont != 0 ? gItalicFont : GetPaletteFont();
}

// Cells count from 1 with the top layer first, while layers count from 0 at the bottom. With 5
// layers, layer 4 is cell 1 and layer 0 is cell 5; the "Layer Specs..." cell moves them to 2 and
// 6. The way back is count - (cell - extra), used in DrawCell and in kPaletteSetValue.
int16_t CellOfLayer(HWND window, int16_t count, int16_t layer)
{
    return static_cast<int16_t>(count - layer + ExtraCells(window));
}

RECT ClientOrGiven(HWND window, const RECT* rect)
{
    RECT area{};
    if (rect != nullptr)
        area = *rect;
    else
        GetClientRect(window, &area);
    return area;
}

// Box parts.
constexpr int16_t kBoxLeftArrow = 0x01;
constexpr int16_t kBoxName = 0x02;
constexpr int16_t kBoxRightArrow = 0x04;
constexpr int16_t kBoxLeftPressed = 0x08;
constexpr int16_t kBoxRightPressed = 0x10;
// The three parts together make 7; with the left arrow pressed the value is 15, with the right one
// 23. The pressed bits have no effect unless their arrow's own bit is set too.
constexpr int16_t kBoxWhole = kBoxLeftArrow | kBoxName | kBoxRightArrow;

RECT LeftArrowRect(const RECT& box)
{
    return RECT{box.left, box.top, static_cast<int16_t>(box.left + kArrowWidth), box.bottom};
}

RECT RightArrowRect(const RECT& box)
{
    return RECT{static_cast<int16_t>(box.right - kArrowWidth), box.top, box.right, box.bottom};
}

// What the two arrows leave over. A box 26 or fewer pixels wide leaves nothing, which DrawLayerBox
// checks before it fills the name.
RECT NameRect(const RECT& box)
{
    return RECT{static_cast<int16_t>(box.left + kArrowWidth), box.top, static_cast<int16_t>(box.right - kArrowWidth),
                box.bottom};
}

// Draws straight to the window without waiting for a paint message, so the box follows the pointer
// while TrackLayerArrow is still in its loop.
void DrawBoxNow(HWND box, int16_t parts, int16_t layer)
{
    HDC dc = GetDC(box);
    if (dc == 0)
        return;
    DrawLayerBox(box, dc, nullptr, parts, layer, 1);
    ReleaseDC(box, dc);
}

// Finds the next layer in the direction of `step`, wrapping at both ends. Without `any`, hidden
// layers are passed over. The given layer comes back when there are no layers or no visible one is
// found.
int16_t StepLayer(const DocumentState* doc, int16_t layer, int16_t step, bool any)
{
    int16_t count = doc->layerCount;
    if (count <= 0)
        return layer;
    int16_t next = layer;
    // The last of the `count` tries lands on the starting layer again, so the search ends even
    // when every layer is hidden.
    for (int16_t tries = 0; tries < count; ++tries) {
        // Adding the count keeps the remainder from going negative: from layer 0 of 4, a step of
        // -1 gives (0 - 1 + 4) % 4 = 3, the top layer.
        next = static_cast<int16_t>((next + step + count) % count);
        LayerRecord record{};
        if (any || (ReadLayer(doc, next, &record) && record.active != 0))
            return next;
    }
    return layer;
}

bool SecondaryOrShiftDown()
{
    // GetKeyState reports a key that is down in its high bit; the low bit is the toggle state and
    // must be masked off.
    return (GetKeyState(VK_SHIFT) & 0x8000) != 0 || (GetKeyState(VK_RBUTTON) & 0x8000) != 0;
}

bool CtrlDown()
{
    return (GetKeyState(VK_CONTROL) & 0x8000) != 0;
}

// Holding an arrow: the shown layer steps every 400 ms while the pointer is
// over the arrow; the switch happens on release over it.
void TrackLayerArrow(HWND box, int16_t step)
{
    const DocumentState* doc = DocumentOf(box);
    // The modifiers are read once, when the press starts, so letting go of Shift or Ctrl during
    // the hold changes neither which layers are stepped through nor what the release does.
    bool any = SecondaryOrShiftDown() || CtrlDown();
    bool ctrl = CtrlDown();
    RECT client{};
    GetClientRect(box, &client);
    RECT arrow = step < 0 ? LeftArrowRect(client) : RightArrowRect(client);
    int16_t pressed = step < 0 ? kBoxLeftPressed : kBoxRightPressed;
    int16_t current = doc->currentLayer;
    int16_t shown = current;
    bool first = true;
    bool over = false;
    DWORD last = 0;
    // With the capture, the box keeps getting the mouse messages when the pointer leaves it. The
    // window that held it before gets it back after the loop.
    HWND previous = SetCapture(box);
    for (;;) {
        int16_t pump = PumpMessagesUntilClick();
        POINT cursor{};
        GetCursorPos(&cursor);
        ScreenToClient(box, &cursor);
        over = PtInRect(&arrow, cursor) != 0;
        if (over) {
            DWORD now = GetTickCount();
            // The first step comes at once, later ones after 400 ms. The unsigned difference stays
            // right when the tick count wraps to zero.
            if (first || now - last >= kArrowStepTime) {
                shown = StepLayer(doc, shown, step, any);
                last = now;
                first = false;
            }
            DrawBoxNow(box, static_cast<int16_t>(kBoxWhole | pressed), shown);
        } else {
            // Off the arrow the box shows the real current layer, but `shown` is kept, so coming
            // back continues from the layer reached before.
            DrawBoxNow(box, kBoxWhole, current);
        }
        // The test comes after the drawing, so `over` holds the pointer's place at the moment the
        // loop ends.
        if (pump == 0)
            break;
    }
    ReleaseCapture();
    if (previous != 0)
        SetCapture(previous);
    // Stepping all the way round to the starting layer counts as no change. Nothing in the
    // document changes before this point; the loop only drew names.
    if (over && shown != current)
        SwitchLayerFromBox(shown, 0, ctrl ? 1 : 0);
    // The current layer is read afresh, because the switch may have been refused or not asked for;
    // the pressed look goes away in either case.
    DrawBoxNow(box, kBoxWhole, DocumentOf(box)->currentLayer);
}

// The box's name area was pressed: the palette pops up above the box.
void PopUpAboveBox(HWND box)
{
    RECT screen{};
    GetWindowRect(box, &screen);
    // The tool's cell is added directly here instead of through ExtraCells, which looks for a
    // popup frame as the parent and would find none for the box.
    int16_t n = static_cast<int16_t>(DocumentOf(box)->layerCount + (LayerToolLoaded() ? 1 : 0));
    if (n > kMaxRows)
        n = kMaxRows;
    // Taken from the window rectangle, so the name area is in screen coordinates, as is the
    // popup's corner. With 5 layers and the tool loaded, the popup starts 6 * 17 + 3 = 105 pixels
    // above the box.
    RECT name = NameRect(screen);
    TrackPopupBoxPalette(box, static_cast<int16_t>(screen.left + 11),
                         static_cast<int16_t>(screen.top - (n * kCellHeight + 3)), &name);
}

LRESULT OnBoxClick(HWND box, LPARAM lParam)
{
    RECT client{};
    GetClientRect(box, &client);
    // The halves of lParam are narrowed to signed 16 bits so that a coordinate left of or above
    // the client area stays negative.
    POINT at{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    // A key (no point) pops the palette up as a press on the name does.
    if (lParam != 0 && at.x < client.left + kArrowWidth)
        TrackLayerArrow(box, -1);
    else if (lParam != 0 && at.x >= client.right - kArrowWidth)
        TrackLayerArrow(box, 1);
    else
        PopUpAboveBox(box);
    return 0;
}

// Fills the layout from the document as it is now. 25 layers and the extra cell give 26 cells in
// 20 rows; a document without layers gives value 0, which marks no cell.
void Describe(HWND window, LPARAM lParam)
{
    auto* layout = reinterpret_cast<PaletteLayout*>(lParam);
    if (layout == nullptr)
        return;
    const DocumentState* doc = DocumentOf(window);
    int16_t count = doc->layerCount > 0 ? doc->layerCount : 0;
    int16_t cells = static_cast<int16_t>(count + ExtraCells(window));
    int16_t rows = cells < kMaxRows ? cells : kMaxRows;
    int16_t value = count > 0 ? CellOfLayer(window, count, doc->currentLayer) : 0;
    *layout = PaletteLayout{kLayersLayoutFlags, cells, 1, rows, kCellWidth, kCellHeight, value};
}

// Takes the number of cells, the rows and the marked cell from a fresh description and keeps the
// other words of the window's layout, such as its flags and cell size.
LRESULT OnRefresh(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    PaletteLayout layout{};
    GetPaletteWindowWords(window, &layout);
    PaletteLayout fresh{};
    Describe(window, reinterpret_cast<LPARAM>(&fresh));
    layout.count = fresh.count;
    layout.rows = fresh.rows;
    layout.columns = 1;
    layout.value = fresh.value;
    SetPaletteLayout(window, &layout);
    // The frame is fitted only when this window is the content of a float, and only after the new
    // layout is stored. Under another kind of parent the size is left alone.
    if (HWND floating = GetParent(window); floating != 0 && FloatContentWindow(floating) == window)
        SnapFloatWindowSize(floating);
    return DefPaletteProc(window, message, wParam, lParam);
}

// Paints one cell's inside on white. A cell that matches no layer stays blank, since DrawLayerName
// draws nothing when the record can't be read.
void DrawCell(HWND window, int16_t cell, const RECT* inner)
{
    if (inner == nullptr)
        return;
    HDC dc = GetDC(window);
    if (dc == 0)
        return;
    FillRect(dc, inner, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    int16_t extra = ExtraCells(window);
    if (extra != 0 && cell == 1) {
        char text[32] = {};
        LoadProgramString(kLayerSpecsText, text, sizeof text);
        HGDIOBJ old = SelectObject(dc, GetPaletteFont());
        SetBkMode(dc, TRANSPARENT);
        RECT area = *inner;
        area.left = static_cast<int16_t>(area.left + 3);
        DrawTextEllipsis(dc, &area, text, static_cast<int16_t>(std::strlen(text)), kTextAlignLeft);
        SelectObject(dc, old);
    } else {
        int16_t count = DocumentOf(window)->layerCount;
        DrawLayerName(dc, inner, static_cast<int16_t>(count - (cell - extra)), 1, GetActiveDocWindow());
    }
    ReleaseDC(window, dc);
}

} // namespace

// Draws nothing when the window has no document state or the layer is out of range, so callers
// need not check either. The font and background mode are put back before it returns, since the DC
// is the caller's.
void DrawLayerName(HDC dc, const RECT* rect, int16_t layer, int16_t italicWhenHidden, HWND document)
{
    if (dc == 0 || rect == nullptr)
        return;
    LayerRecord record{};
    if (!ReadLayer(GetDocumentStatePtr(document, 0), layer, &record))
        return;
    char name[kNameLength + 1] = {};
    // The length byte is clipped to 19 so that a damaged record can't run past the buffer, whose
    // last byte remains zero as the terminator.
    int length = record.layerName[0] > kNameLength ? kNameLength : record.layerName[0];
    std::memcpy(name, record.layerName + 1, static_cast<size_t>(length));
    HFONT font = italicWhenHidden && record.active == 0 ? ItalicPaletteFont() : GetPaletteFont();
    HGDIOBJ old = SelectObject(dc, font);
    int mode = SetBkMode(dc, TRANSPARENT);
    RECT area = *rect;
    area.left = static_cast<int16_t>(area.left + 3);
    DrawTextEllipsis(dc, &area, name, static_cast<int16_t>(length), kTextAlignLeft);
    SetBkMode(dc, mode);
    SelectObject(dc, old);
}

// Draws just the chosen parts, so an arrow can be redrawn without touching the name. The name
// comes from the document window that is the box's parent, whichever document is active.
void DrawLayerBox(HWND box, HDC dc, const RECT* rect, int16_t parts, int16_t layer, int16_t italic)
{
    if (dc == 0)
        return;
    RECT area = ClientOrGiven(box, rect);
    if (parts & kBoxLeftArrow) {
        RECT arrow = LeftArrowRect(area);
        DrawArrowButton(dc, &arrow, 2, static_cast<int16_t>(1 | ((parts & kBoxLeftPressed) ? kArrowButtonPressed : 0)));
    }
    if (parts & kBoxRightArrow) {
        RECT arrow = RightArrowRect(area);
        DrawArrowButton(dc, &arrow, 3, static_cast<int16_t>(1 | ((parts & kBoxRightPressed) ? kArrowButtonPressed : 0)));
    }
    if (!(parts & kBoxName))
        return;
    RECT name = NameRect(area);
    if (name.right <= name.left)
        return;
    FillRect(dc, &name, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    // The shadow line along the bottom of the name.
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveTo(dc, name.left, name.bottom - 1);
    LineTo(dc, name.right, name.bottom - 1);
    SelectObject(dc, old);
    RECT text = name;
    // Keeps the text off the shadow line: in a box 17 pixels high the line lies at 16 and the text
    // area ends there.
    text.bottom = static_cast<int16_t>(text.bottom - 1);
    DrawLayerName(dc, &text, layer, italic, GetParent(box));
}

// Answers the palette protocol for both kinds of window. What differs between them goes through
// DocumentOf, ExtraCells and PopupBoxPaletteProc, so a new case should use these too. Messages it
// doesn't know go to DefPaletteProc.
LRESULT LayersPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Meaningful only for messages that pass a cell in wParam; the box drawing messages pass a DC
    // there and read wParam itself.
    int16_t cell = static_cast<int16_t>(wParam);
    switch (message) {
    case kPaletteFillRecord:
        FillPaletteRecord(window, lParam, kLayersWindowFlags, kLayersTitle, gTitle, sizeof gTitle, kLayersPaletteId);
        return 0;
    case kPaletteDescribe:
        Describe(window, lParam);
        return 0;
    case kPaletteRefresh:
        return OnRefresh(window, message, wParam, lParam);
    case kPaletteToolItemText:
        return lParam != 0 && LayerToolLoaded() ? GetHookedMenuItemText(kLayerTool, reinterpret_cast<char*>(lParam))
                                                : 0;
    case kPaletteOpenTool:
        return RunToolMenuCommand(kLayerTool);
    case kPaletteDrawCell:
        DrawCell(window, cell, reinterpret_cast<const RECT*>(lParam));
        return 0;
    case kPaletteGetValue: {
        const DocumentState* doc = DocumentOf(window);
        return doc->layerCount > 0 ? CellOfLayer(window, doc->layerCount, doc->currentLayer) : 0;
    }
    case kPaletteSetValue: {
        // The extra cell must be dealt with before any layer arithmetic. Choosing it runs the tool
        // and leaves the mark alone. After it, cell 2 of a 4-layer document is layer 4 - (2 - 1) =
        // 3, the top one.
        int16_t extra = ExtraCells(window);
        if (extra != 0 && cell == 1)
            return RunToolMenuCommand(kLayerTool);
        const DocumentState* doc = DocumentOf(window);
        if (cell > extra)
            SwitchLayerFromBox(static_cast<int16_t>(doc->layerCount - (cell - extra)), SecondaryOrShiftDown() ? 1 : 0,
                               CtrlDown() ? 1 : 0);
        // The mark stays on the current layer, which a toggle leaves as it was.
        return DefPaletteProc(window, message, static_cast<WPARAM>(CellOfLayer(window, doc->layerCount, doc->currentLayer)),
                              lParam);
    }
    case kPaletteMark:
    case kPaletteUnmark: {
        RECT inner{};
        // The cell is repainted first and the default handling follows, so the old mark is wiped
        // before the new state is drawn.
        if (SendMessage(window, kPaletteInnerCellRect, wParam, reinterpret_cast<LPARAM>(&inner)))
            DrawCell(window, cell, &inner);
        return DefPaletteProc(window, message, wParam, lParam);
    }
    case kPaletteDrawBoxValue:
    case kPaletteDrawBoxEmpty: {
        // Only a box is drawn so; a palette's choice sends this with no DC.
        if (PopupBoxPaletteProc(window) == nullptr || lParam == 0)
            return 0;
        const DocumentState* doc = DocumentOf(window);
        DrawLayerBox(window, static_cast<HDC>(wParam), reinterpret_cast<const RECT*>(lParam), kBoxWhole,
                     doc->currentLayer, 1);
        return 0;
    }
    // The variable is the layer number itself, counted from 0 at the bottom, not a cell number.
    case kPaletteReadVariable: {
        auto* out = reinterpret_cast<int16_t*>(lParam);
        if (out != nullptr)
            *out = DocumentOf(window)->currentLayer;
        return 1;
    }
    case kPaletteWriteVariable: {
        const auto* in = reinterpret_cast<const int16_t*>(lParam);
        if (in != nullptr)
            SwitchLayerFromBox(*in, SecondaryOrShiftDown() ? 1 : 0, CtrlDown() ? 1 : 0);
        // A box is repainted at once, even when the switch did nothing, so it shows the layer that
        // is really current.
        if (PopupBoxPaletteProc(window) != nullptr) {
            InvalidateRect(window, nullptr, FALSE);
            UpdateWindow(window);
        }
        return 1;
    }
    // This and the case below use the same subtraction, which undoes itself: with 5 layers, layer
    // 4 gives cell 1 and cell 1 gives layer 4.
    case kPaletteVariableToCell: {
        const auto* in = reinterpret_cast<const int16_t*>(lParam);
        return in != nullptr ? DocumentOf(window)->layerCount - *in : 0;
    }
    case kPaletteCellToVariable: {
        auto* out = reinterpret_cast<int16_t*>(lParam);
        // Cell 0 stands for no cell, so it is refused and the variable is left as it was.
        if (cell <= 0 || out == nullptr)
            return 0;
        *out = static_cast<int16_t>(DocumentOf(window)->layerCount - cell);
        return 1;
    }
    case kPaletteBoxClick:
        return OnBoxClick(window, lParam);
    case kPaletteGetBoxPalette:
        return static_cast<LRESULT>(FindFloatWindowById(kLayersPaletteId));
    // The link is looked up on each request and not stored: it is the box of whichever document
    // window is active, or 0 without one. That is why the messages that would set a link do
    // nothing.
    case kPaletteGetLinkedBox: {
        HWND document = GetActiveDocWindow();
        return document != 0 ? static_cast<LRESULT>(GetDlgItem(document, kLayerBoxId)) : 0;
    }
    case kPaletteDrawBoxFrame:
    case kPaletteSetBoxPalette:
    case kPaletteSetLinkedBox:
        return 0;
    default:
        return DefPaletteProc(window, message, wParam, lParam);
    }
}
