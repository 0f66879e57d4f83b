/*
 * Runs the floating palettes of tool buttons and draws their cells. ToolPaletteProc serves the
 * five group palettes, each entry point handing it a constant with the group, title and palette
 * id, while ToolModulePaletteProc serves palettes owned by one tool module. Mouse presses go to
 * ToolPaletteCommonProc, which sends them back as double-click, commit and press messages; a group
 * palette turns these into button ids for DispatchToolButton. gWindows keeps the open palettes and
 * their last places, and the document state holds the chosen variants and remembered items.
 */
#include "shell/palettes/tool_palettes.h"

#include "core/app_globals.h"
#include "core/four_char_code.h"
#include "core/tool_interface.h"
#include "core/tool_table.h"
#include "document/document_state.h"
#include "document/object_table.h"
#include "shell/app/interface_drawing.h"
#include "shell/document/document_window.h"
#include "shell/floating/default_palette_proc.h"
#include "shell/floating/float_geometry.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "shell/palettes/tool_selection.h"
#include "shell/palettes/toolbox.h"
#include "core/tool_messages.h"
#include "document/selection.h"
#include "paint/paint_mode_commands.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// A line from (x1, y1) to (x2, y2), the end point left out as GDI does.
void Stroke(HDC dc, int x1, int y1, int x2, int y2)
{
    MoveTo(dc, x1, y1);
    LineTo(dc, x2, y2);
}

// What choosing an object-type cell does to a record: the kind it takes, and the flag bits to turn
// on or off. Cells that share a kind, such as the polygon cells 7 and 8, differ only in these
// flags.
struct TypeCell {
    uint8_t kind;
    uint16_t setFlags;
    uint16_t clearFlags;
};

// Index = cell - 1.
constexpr TypeCell kTypeCells[kObjectTypeCells] = {
    {kKindText, 0, 0},
    {kKindLine, 0, 0},
    {kKindRectangle, 0, 0},
    {kKindRoundRect, 0, 0},
    {kKindOval, 0, 0},
    {kKindArc, 0, 0},
    {kKindPolygon, kObjectSmoothed, 0},
    {kKindPolygon, 0, kObjectSmoothed},
    {kKindBezier, 0, 0},
    {kKindMetafile, 0, 0},
    {kKindPaint, 0, 0},
    {kKindExternal, 0, 0},
    {kKindContainer, 0, kObjectCompositePath},
    {kKindContainer, kObjectCompositePath, 0},
};

// The reverse of kTypeCells, except that pictures share cell 10 with metafiles, so writing that
// cell back turns a picture into a metafile. A kind without a case of its own lands in cell 12.
// Keep the numbers in step with the table's order.
int16_t TypeCellOf(const ObjectRecord& record)
{
    switch (record.kind) {
    case kKindText: return 1;
    case kKindLine: return 2;
    case kKindRectangle: return 3;
    case kKindRoundRect: return 4;
    case kKindOval: return 5;
    case kKindArc: return 6;
    case kKindPolygon: return (record.flags & kObjectSmoothed) ? 7 : 8;
    case kKindBezier: return 9;
    case kKindPicture:
    case kKindMetafile: return 10;
    case kKindPaint: return 11;
    case kKindContainer: return (record.flags & kObjectCompositePath) ? 14 : 13;
    default: return 12;
    }
}

// Window flags of every tool palette's floating window: shown, a caption,
// refitting by the corners, the program's palette.
constexpr uint16_t kToolPaletteWindowFlags = 1109;
// 118 (0x76) and 122 (0x7A) both contain 0x62, the combination by which MarkToolPaletteCells
// recognises a palette of tool buttons.
constexpr int16_t kToolGridFlags = 118;
constexpr int16_t kVariantGridFlags = 122;
constexpr int16_t kFirstModulePaintItem = 9;
constexpr int16_t kBuiltinPaintItems = 8;
constexpr uint32_t kCap0GroupTool = 0x01000000;
constexpr uint32_t kCap0Editor = 0x400;

constexpr WPARAM kFirstPaintFormatCommand = 8449;
constexpr WPARAM kLastPaintFormatCommand = 8456;

// Indexed by variant less 1. The first entries, 17 and 18, are what item + 16 would give for paint
// cells 1 and 2; the further variants come after 24, the bitmap of cell 8.
constexpr int16_t kLassoBitmaps[3] = {17, 25, 26};
constexpr int16_t kMarqueeBitmaps[3] = {18, 27, 28};

struct ToolPaletteKind {
    uint16_t group;
    UINT title;
    int32_t paletteId;
};

constexpr ToolPaletteKind kPaint{kGroupPaint, 281, 257};
constexpr ToolPaletteKind kObject{kGroupObject, 282, 258};
constexpr ToolPaletteKind kEffect{kGroupEffect, 283, 259};
constexpr ToolPaletteKind kLasso{kGroupLasso, 284, 269};
constexpr ToolPaletteKind kMarquee{kGroupMarquee, 286, 270};

struct ToolPaletteWindows {
    HWND content[7] = {};
    RECT lastPlace[7] = {};
};

ToolPaletteWindows gWindows;

bool DocumentActive()
{
    return GetActiveDocWindow() != 0;
}

// The bitmap is loaded anew for each draw, so it must be deleted here or repainting would use up
// GDI handles.
void DrawBitmapId(HDC dc, int16_t id, int16_t x, int16_t y)
{
    HBITMAP bitmap = LoadBitmap(ProgramResourceInstance(), MAKEINTRESOURCE(id));
    if (bitmap == 0)
        return;
    BlitBitmapAt(dc, x, y, bitmap, SRCCOPY);
    DeleteObject(bitmap);
}

int16_t CellCount(uint16_t group)
{
    switch (group) {
    case kGroupPaint: return CountPaintTools();
    case kGroupObject: return CountObjectTools();
    case kGroupEffect: return CountEffectTools();
    default: return 3;
    }
}

// The default procedure fills the record first and the three fields written afterwards replace its
// choices. In the other order the defaults could overwrite them.
void FillRecord(const ToolPaletteKind& kind, LPARAM lParam)
{
    DefPaletteProc(0, kPaletteFillRecord, 0, lParam);
    FloatWindowRecord* record = reinterpret_cast<FloatWindowRecord*>(lParam);
    if (record == nullptr)
        return;
    record->flags = kToolPaletteWindowFlags;
    record->title = MAKEINTRESOURCE(kind.title);
    record->paletteId = kind.paletteId;
}

void Describe(const ToolPaletteKind& kind, LPARAM lParam)
{
    PaletteLayout* layout = reinterpret_cast<PaletteLayout*>(lParam);
    if (layout == nullptr)
        return;
    bool variants = kind.group == kGroupLasso || kind.group == kGroupMarquee;
    layout->flags = variants ? kVariantGridFlags : kToolGridFlags;
    layout->count = CellCount(kind.group);
    if (variants) {
        layout->columns = 3;
        layout->rows = 1;
        layout->value = kind.group == kGroupLasso ? GetLassoVariant() : GetMarqueeVariant();
    } else {
        ChoosePaletteGrid(layout->count, &layout->columns, &layout->rows);
        layout->value = 1;
    }
    layout->cellWidth = kToolCellWidth;
    layout->cellHeight = kToolCellHeight;
}

// Keeps the content window while it sits in a floating window, and the
// place of a closed Paint, Object or Effect Tools palette.
void Bookkeeping(uint16_t group, HWND content, bool created)
{
    HWND floating = GetParent(content);
    if (!IsFloatWindow(floating))
        return;
    if (created) {
        gWindows.content[group] = content;
        return;
    }
    // Only the window on record clears the slot: if another palette of the group was created
    // meanwhile, destroying the older one must not lose the newer.
    if (gWindows.content[group] == content)
        gWindows.content[group] = 0;
    if (group > kGroupEffect)
        return;
    RECT rect;
    GetWindowRect(floating, &rect);
    // The scroll bar's width is taken off the height: a window that ends at 300 with a bar of 16
    // is remembered as ending at 284.
    rect.bottom = static_cast<int16_t>(rect.bottom - GetFloatScrollBarWidth(floating));
    gWindows.lastPlace[group] = rect;
}

// Object and Effect cells go through a button id to a tool index; a cell past the group's tools
// gives -1 and draws nothing. Paint cells keep their item number, because cells 1 to 8 are built
// in and have no tool index.
void DrawCell(uint16_t group, HWND window, int16_t cell, const RECT* rect)
{
    if (rect == nullptr)
        return;
    HDC dc = GetDC(window);
    switch (group) {
    case kGroupPaint:
        DrawPaintToolCell(dc, cell, rect);
        break;
    case kGroupObject:
    case kGroupEffect: {
        uint16_t id = static_cast<uint16_t>(group << kButtonGroupShift | (cell & kButtonItemMask));
        int16_t index = ToolIndexForButton(id);
        if (index >= 0)
            DrawModuleToolCell(dc, index, rect);
        break;
    }
    case kGroupLasso:
        DrawLassoVariant(dc, cell, rect);
        break;
    case kGroupMarquee:
        DrawMarqueeVariant(dc, cell, rect);
        break;
    default:
        break;
    }
    ReleaseDC(window, dc);
}

LRESULT ToolPaletteProc(const ToolPaletteKind& kind, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    uint16_t group = kind.group;
    switch (message) {
    case WM_CREATE:
    case WM_DESTROY:
        Bookkeeping(group, window, message == WM_CREATE);
        return DefPaletteProc(window, message, wParam, lParam);
    case kPaletteFillRecord:
        FillRecord(kind, lParam);
        return 0;
    case kPaletteRefresh: {
        // Only these palettes vary in size, since their count follows the tool table; a variant
        // palette has three cells at all times. The new count is stored before the floating window
        // is snapped to fit.
        if (group <= kGroupEffect) {
            PaletteLayout layout{};
            GetPaletteWindowWords(window, &layout);
            layout.count = CellCount(group);
            SetPaletteLayout(window, &layout);
            SnapFloatWindowSize(GetParent(window));
        }
        return DefFloatChildProc(window, message, wParam, lParam);
    }
    case kPaletteDescribe:
        Describe(kind, lParam);
        return 0;
    case WM_COMMAND:
        // The depth and resolution menu of the paint object cell.
        if (group == kGroupPaint && wParam >= kFirstPaintFormatCommand && wParam <= kLastPaintFormatCommand) {
            ChoosePaintFormat(static_cast<UINT>(wParam));
            return 0;
        }
        return ToolPaletteCommonProc(window, message, wParam, lParam, group);
    case kPaletteDrawCell:
        DrawCell(group, window, static_cast<int16_t>(wParam), reinterpret_cast<const RECT*>(lParam));
        return 0;
    case kPalettePress:
    case kPaletteDoubleClick:
    case kPaletteCommit: {
        // A double click on the first lasso or marquee cell first drops the
        // floating paint selection.
        if (message == kPaletteDoubleClick && (group == kGroupLasso || group == kGroupMarquee)
            && (wParam & kButtonItemMask) == 1)
            DropPaintSelection();
        // wParam may be a full button id or a bare cell, since only its item bits are used and the
        // group is put back here. Cell 3 of the Object palette becomes 3 << 11 | 3 = 0x1803.
        uint16_t id = static_cast<uint16_t>(group << kButtonGroupShift | (wParam & kButtonItemMask));
        // A press carries the track record in lParam, so its event has to come from
        // ToolPressEvent, which is set just while ToolPaletteCommonProc sends the message. A
        // double click or commit carries the event itself.
        if (message == kPalettePress)
            return DispatchToolButton(message, id, ToolPressEvent(), reinterpret_cast<PaletteTrackRecord*>(lParam));
        return DispatchToolButton(message, id, reinterpret_cast<const EventRecord*>(lParam), nullptr);
    }
    default:
        return ToolPaletteCommonProc(window, message, wParam, lParam, group);
    }
}

// kToolGridFlags plus 0x100 (118 + 256 = 374), the bit by which HighlightToolButton finds module
// palettes to unmark.
constexpr int16_t kModulePaletteFlags = 374;

// The tool that owns a module palette: its floating window's palette id.
int16_t OwningTool(HWND content)
{
    HWND parent = GetParent(content);
    if (parent == 0)
        return -1;
    return FindToolIndex(static_cast<uint32_t>(GetWindowLong(parent, kFloatLongPaletteId)));
}

bool HasEditor(int16_t tool)
{
    return (ToolCapabilityLong(tool, 0) & kCap0Editor) != 0;
}

// Asks the palette window for the picture, so its own procedure can supply it. The caller takes
// over the bitmap: DrawModulePaletteCell deletes it after drawing, and CommitModulePaletteCell
// keeps it as the tool's icon. The answer must therefore be a new bitmap each time.
HBITMAP CellBitmap(HWND content, int16_t cell)
{
    return static_cast<HBITMAP>(SendMessage(content, kPaletteToolBitmap, static_cast<WPARAM>(cell), 0));
}

void DrawModulePaletteCell(HWND content, int16_t cell, const RECT* rect)
{
    if (rect == nullptr)
        return;
    HDC dc = GetDC(content);
    if (HBITMAP bitmap = CellBitmap(content, cell)) {
        BlitBitmapAt(dc, rect->left, rect->top, bitmap, SRCCOPY);
        DeleteObject(bitmap);
    }
    if (HasEditor(OwningTool(content)))
        DrawToolEditorMarker(dc, rect->top, rect->left);
    ReleaseDC(content, dc);
}

// Redraws a tool's button cell in whichever tool palette or toolbox group
// cell shows it.
void RedrawToolButton(uint16_t id)
{
    uint16_t group = id >> kButtonGroupShift;
    int16_t item = static_cast<int16_t>(id & kButtonItemMask);
    HWND content = ToolPaletteContent(group);
    RECT inner;
    if (content != 0
        && SendMessage(content, kPaletteInnerCellRect, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&inner)))
        SendMessage(content, kPaletteDrawCell, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&inner));
    // The toolbox's group cell may show the tool too.
    InvalidateToolbox();
}

// Makes one cell of a module palette the tool's present form: the tool prepares the cell, the
// cell's bitmap becomes the tool's icon, and the tool becomes current. Cell 0, or a window whose
// tool has no record, answers 0 and changes nothing.
LRESULT CommitModulePaletteCell(HWND content, int16_t cell)
{
    int16_t tool = OwningTool(content);
    ToolRecord* record = ToolRecordAt(tool);
    if (cell == 0 || record == nullptr)
        return 0;
    SendMessage(content, kPalettePrepareTool, static_cast<WPARAM>(cell), 0);
    if (HBITMAP bitmap = CellBitmap(content, cell)) {
        HBITMAP old = static_cast<HBITMAP>(LOWORD(record->icon));
        record->icon = static_cast<uint16_t>(bitmap);
        if (old != 0)
            DeleteObject(old);
    }
    uint16_t id = ButtonIdForToolIndex(tool);
    // Marks come off before the button is redrawn, because the new picture would paint over a mark
    // that the layout still records. HighlightToolButton also unmarks module palettes, so this
    // palette's own cell can only be marked after the second call.
    HighlightToolButton(0);
    RedrawToolButton(id);
    HighlightToolButton(id);
    MarkPaletteCell(content, cell);
    int16_t mode = ActivateToolModule(tool);
    MakeToolCurrent(mode != 0 ? mode : kModuleToolNumber, record->descriptor.code);
    DeselectAll();
    return 1;
}

} // namespace

LRESULT ToolModulePaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kPaletteFillRecord: {
        DefPaletteProc(window, message, wParam, lParam);
        FloatWindowRecord* record = reinterpret_cast<FloatWindowRecord*>(lParam);
        if (record != nullptr)
            record->flags = kToolPaletteWindowFlags;
        return 0;
    }
    case kPaletteDescribe: {
        PaletteLayout* layout = reinterpret_cast<PaletteLayout*>(lParam);
        if (layout != nullptr)
            *layout = PaletteLayout{kModulePaletteFlags, 0, 0, 0, kToolCellWidth, kToolCellHeight, 1};
        return 0;
    }
    case kPaletteToolItemText: {
        int16_t tool = OwningTool(window);
        const ToolRecord* record = ToolRecordAt(tool);
        if (record == nullptr || !HasEditor(tool))
            return 0;
        return GetHookedMenuItemText(record->descriptor.code, reinterpret_cast<char*>(lParam));
    }
    case kPaletteOpenTool: {
        int16_t tool = OwningTool(window);
        if (!HasEditor(tool))
            return 0;
        RunToolEditor(tool);
        return 1;
    }
    case kPaletteDrawCell:
    case kPaletteDrawToolCell:
        DrawModulePaletteCell(window, static_cast<int16_t>(wParam), reinterpret_cast<const RECT*>(lParam));
        return 0;
    case kPaletteCommit:
        return CommitModulePaletteCell(window, static_cast<int16_t>(wParam & kButtonItemMask));
    default:
        // Group 0 makes the button ids built by the common procedure equal to the bare cell
        // number.
        return ToolPaletteCommonProc(window, message, wParam, lParam, 0);
    }
}

LRESULT PaintToolsPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ToolPaletteProc(kPaint, window, message, wParam, lParam);
}

LRESULT ObjectToolsPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ToolPaletteProc(kObject, window, message, wParam, lParam);
}

LRESULT EffectToolsPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ToolPaletteProc(kEffect, window, message, wParam, lParam);
}

LRESULT LassoPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ToolPaletteProc(kLasso, window, message, wParam, lParam);
}

LRESULT MarqueePaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ToolPaletteProc(kMarquee, window, message, wParam, lParam);
}

WNDPROC ToolGroupPaletteProc(uint16_t group)
{
    switch (group) {
    case kGroupPaint: return PaintToolsPaletteProc;
    case kGroupObject: return ObjectToolsPaletteProc;
    case kGroupEffect: return EffectToolsPaletteProc;
    case kGroupLasso: return LassoPaletteProc;
    case kGroupMarquee: return MarqueePaletteProc;
    default: return nullptr;
    }
}

HWND ToolPaletteContent(uint16_t group)
{
    if (group < kGroupPaint || group > kGroupMarquee)
        return 0;
    HWND content = gWindows.content[group];
    return content != 0 && IsWindow(content) ? content : 0;
}

RECT ToolPaletteLastPlace(uint16_t group)
{
    return group >= kGroupPaint && group <= kGroupEffect ? gWindows.lastPlace[group] : RECT{};
}

// The tool table holds effects, then objects, then paint tools, and each end is the index after a
// group's last tool. With ends 4, 10 and 13 there are 4 effect tools, 6 object tools and 13 - 10 +
// 8 = 11 paint cells.
int16_t CountPaintTools()
{
    ToolGroupEnds ends = GetToolGroupEnds();
    return static_cast<int16_t>(ends.group3 - ends.group2 + kBuiltinPaintItems);
}

int16_t CountObjectTools()
{
    ToolGroupEnds ends = GetToolGroupEnds();
    return static_cast<int16_t>(ends.group2 - ends.group1);
}

int16_t CountEffectTools()
{
    return GetToolGroupEnds().group1;
}

// Stored as 0 to 2 and given out as 1 to 3. The remainder keeps any stored byte in range: 5 reads
// as 5 % 3 + 1 = 3.
int16_t GetLassoVariant()
{
    return static_cast<int16_t>(TheDocumentState().lassoVariant % 3 + 1);
}

void SetLassoVariant(int16_t variant)
{
    if (variant >= 1 && variant <= 3)
        TheDocumentState().lassoVariant = static_cast<uint8_t>(variant - 1);
}

int16_t GetMarqueeVariant()
{
    return static_cast<int16_t>(TheDocumentState().marqueeVariant % 3 + 1);
}

void SetMarqueeVariant(int16_t variant)
{
    if (variant >= 1 && variant <= 3)
        TheDocumentState().marqueeVariant = static_cast<uint8_t>(variant - 1);
}

void DrawLassoVariant(HDC dc, int16_t variant, const RECT* rect)
{
    if (dc == 0 || rect == nullptr)
        return;
    int16_t v = DocumentActive() && variant >= 1 && variant <= 3 ? variant : 1;
    DrawBitmapId(dc, kLassoBitmaps[v - 1], rect->left, rect->top);
}

void DrawMarqueeVariant(HDC dc, int16_t variant, const RECT* rect)
{
    if (dc == 0 || rect == nullptr)
        return;
    int16_t v = variant >= 1 && variant <= 3 ? variant : 1;
    DrawBitmapId(dc, kMarqueeBitmaps[v - 1], rect->left, rect->top);
}

// Cells 1 and 2 show the document's present lasso and marquee, with the group marker because each
// opens a palette of variants. Cells 3 to 8 use bitmaps 19 to 24. From 9 on they are module tools:
// with group2 at 10, cell 11 is tool index 10 + 11 - 9 = 12.
void DrawPaintToolCell(HDC dc, int16_t item, const RECT* rect)
{
    if (dc == 0 || rect == nullptr || item < 1)
        return;
    if (item == 1 || item == 2) {
        if (item == 1)
            DrawLassoVariant(dc, GetLassoVariant(), rect);
        else
            DrawMarqueeVariant(dc, GetMarqueeVariant(), rect);
        DrawToolGroupMarker(dc, rect->top, rect->left);
        return;
    }
    if (item <= kBuiltinPaintItems) {
        DrawBitmapId(dc, static_cast<int16_t>(item + 16), rect->left, rect->top);
        return;
    }
    DrawModuleToolCell(dc, static_cast<int16_t>(GetToolGroupEnds().group2 + item - kFirstModulePaintItem), rect);
}

void DrawModuleToolCell(HDC dc, int16_t index, const RECT* rect)
{
    const ToolRecord* record = ToolRecordAt(index);
    if (dc == 0 || rect == nullptr || record == nullptr)
        return;
    HBITMAP icon = static_cast<HBITMAP>(LOWORD(record->icon));
    if (icon != 0)
        BlitBitmapAt(dc, rect->left, rect->top, icon, SRCCOPY);
    else
        MessageBeep(0);
    uint32_t capability = record->descriptor.capability[0];
    if (capability & kCap0GroupTool)
        DrawToolGroupMarker(dc, rect->top, rect->left);
    if (capability & kCap0Editor)
        DrawToolEditorMarker(dc, rect->top, rect->left);
}

// Without an active document the remembered items are not used and item 1 is shown. An Object or
// Effect item of 0, which UpdateToolKindFlags stores for an empty group, maps to index -1 and
// leaves the cell undrawn.
void DrawGroupCell(HDC dc, int16_t toolboxCell, const RECT* rect)
{
    if (dc == 0 || rect == nullptr)
        return;
    DocumentState& doc = TheDocumentState();
    bool active = DocumentActive();
    if (toolboxCell == 9) {
        DrawPaintToolCell(dc, active ? doc.paintGroupItem : static_cast<int16_t>(1), rect);
        DrawToolGroupMarker(dc, rect->top, rect->left);
        return;
    }
    uint16_t group = toolboxCell == 8 ? kGroupObject : kGroupEffect;
    int16_t item = active ? (group == kGroupObject ? doc.objectGroupItem : doc.effectGroupItem) : 1;
    int16_t index = ToolIndexForButton(static_cast<uint16_t>(group << kButtonGroupShift | (item & kButtonItemMask)));
    if (index < 0)
        return;
    DrawModuleToolCell(dc, index, rect);
    DrawToolGroupMarker(dc, rect->top, rect->left);
}

// y comes before x in the parameters. Three vertical strokes at x + 20, 21 and 22 are 5, 3 and 1
// pixels long, since Stroke leaves out the end point: the first runs from y + 1 to y + 5, the last
// is the single pixel at y + 3.
void DrawToolGroupMarker(HDC dc, int16_t y, int16_t x)
{
    if (dc == 0)
        return;
    for (int i = 0; i < 3; ++i)
        Stroke(dc, x + 20 + i, y + 1 + i, x + 20 + i, y + 6 - i);
}

// Each step is a row of three pixels with one pixel centred below it, at y + 10 and again at y +
// 13. Here too y comes before x.
void DrawToolEditorMarker(HDC dc, int16_t y, int16_t x)
{
    if (dc == 0)
        return;
    Stroke(dc, x + 20, y + 10, x + 23, y + 10);
    Stroke(dc, x + 21, y + 11, x + 22, y + 11);
    Stroke(dc, x + 20, y + 13, x + 23, y + 13);
    Stroke(dc, x + 21, y + 14, x + 22, y + 14);
}

int16_t ObjectKindToTypeCell(int16_t object)
{
    // GetObjectRecord does not check the id against the table.
    const ObjectRecord* record = IsObjectIdInUse(object) ? GetObjectRecord(object) : nullptr;
    if (record == nullptr)
        return -2;
    // The result is two below the cell number: text gives -1, a smoothed polygon 5, and -2 stays
    // free for "no record". Add 2 before passing it to SetObjectKindFromTypeCell, which takes the
    // cell number itself.
    return static_cast<int16_t>(TypeCellOf(*record) - 2);
}

int16_t SetObjectKindFromTypeCell(int16_t object, int16_t cell)
{
    if (cell < 1 || cell > kObjectTypeCells)
        return 0;
    ObjectRecord* record = IsObjectIdInUse(object) ? GetObjectRecord(object) : nullptr;
    if (record == nullptr)
        return 0;
    const TypeCell& type = kTypeCells[cell - 1];
    record->kind = type.kind;
    // Flags that the cell does not name survive: cell 8 clears kObjectSmoothed, while cell 3
    // leaves it as it was.
    record->flags = static_cast<uint16_t>((record->flags | type.setFlags) & ~type.clearFlags);
    return type.kind;
}
