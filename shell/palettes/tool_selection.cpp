/*
 * Turns a press on a toolbox or palette button into the current tool. ToolPaletteCommonProc builds
 * a button id from the group and the cell hit and sends the palette double-click, commit and press
 * messages; DispatchToolButton then picks a handler by group. On a commit the handler marks the
 * button through HighlightToolButton, then calls MakeToolCurrent, which tells the tool modules and
 * stores the tool's number. Most paths finish in AfterToolChange, which ends work that does not go
 * with the new tool and so must run after the number is stored. The remembered item of each tool
 * group lives in the document state.
 */
#include "shell/palettes/tool_selection.h"

#include "core/app_globals.h"
#include "core/four_char_code.h"
#include "core/tool_interface.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "paint/paint_mode.h"
#include "paint/paint_mode_commands.h"
#include "paint/brush_shapes_palettes.h"
#include "paint/paint_queries.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "shell/floating/default_palette_proc.h"
#include "shell/floating/palette_popup.h"
#include "shell/frame/again_command.h"
#include "shell/palettes/tool_palettes.h"
#include "shell/frame/frame_window.h"
#include "shell/document/document_window.h"
#include "core/input_state.h"
#include "core/tool_menus.h"
#include "core/memory.h"
#include "document/document_state.h"
#include "document/select_all.h"
#include "document/object_fields.h"
#include "document/object_helpers.h"
#include "document/object_table.h"
#include "shapes/kinds/arc_editing.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/pointedit/point_edit_mode.h"
#include "shell/app/interface_drawing.h"
#include "shell/document/selection_tool.h"
#include "shell/frame/menu_numbers.h"
#include "shell/frame/popup_menus.h"
#include "text/text_attributes.h"
#include "text/text_edit.h"
#include "win/system.h"
#include "win/user.h"

namespace {

constexpr int32_t kToolMsgToolChanged = 21;
constexpr uint32_t kCap1ToldWhenCurrent = 0x80;

constexpr int32_t kVarCurrentTool = 6;
constexpr int32_t kVarPreviousTool = 329;

constexpr uint16_t kAlignItem = 15;
// Paint items 1 to 8 are the built-in paint tools.
constexpr int16_t kFirstModulePaintItem = 9;
constexpr int16_t kSelectionTool = 1;
constexpr int16_t kTextTool = 2;
constexpr int16_t kTextAttributesDialog = 101;
constexpr int kToolboxMenus = 2;
constexpr int kFreehandMenu = 1;
constexpr int kPointsMenu = 2;
constexpr int kPaintFormatMenu = 0;
constexpr UINT kPaintDepthCommand = 8449;
constexpr UINT kPaintResolutionCommand = 8453;
// Palettes of tool buttons: grid lines, inverted marks, tool-button behaviour.
constexpr int16_t kToolPaletteFlags = 0x62;

uint16_t ButtonId(uint16_t group, int32_t item)
{
    return static_cast<uint16_t>(group << kButtonGroupShift | (item & kButtonItemMask));
}

bool ToldWhenCurrent(int16_t index)
{
    const ToolRecord* record = ToolRecordAt(index);
    return record && (record->descriptor.capability[1] & kCap1ToldWhenCurrent);
}

// The tool's own floating palettes of tool buttons show the cell the tool
// names current.
void MarkToolPaletteCells(uint32_t code)
{
    for (HWND w = FirstFloatWindow(); w != 0; w = NextFloatWindow(w)) {
        if (static_cast<uint32_t>(GetWindowLong(w, kFloatLongPaletteId)) != code)
            continue;
        HWND content = FloatContentWindow(w);
        PaletteLayout layout{};
        GetPaletteWindowWords(content, &layout);
        if (content == 0 || (layout.flags & kToolPaletteFlags) != kToolPaletteFlags
            || layout.cellWidth != kToolCellWidth || layout.cellHeight != kToolCellHeight)
            continue;
        MarkPaletteCell(content, static_cast<int16_t>(SendMessage(content, kPaletteFirstHighlight, 0, 0)));
    }
}

} // namespace

// Marks the cell and records it in the layout's value, which is how Unmark finds it again. It does
// not take an earlier mark off, so that has to be done first, as HighlightToolButton does.
void MarkPaletteCell(HWND content, int16_t cell)
{
    if (content == 0)
        return;
    SendMessage(content, kPaletteMark, static_cast<WPARAM>(cell), 0);
    PaletteLayout layout{};
    GetPaletteWindowWords(content, &layout);
    layout.value = cell;
    SetPaletteLayout(content, &layout);
}

// Each end is the index after a group's last tool. With ends 4, 10 and 13, index 0 is effect item
// 1 (0x2001), index 4 is object item 1 (0x1801) and index 10 is paint item 9 (0x1009). An index
// outside the three groups gives 0, which is no button.
uint16_t ButtonIdForToolIndex(int16_t index)
{
    if (index < 0 || index >= ToolCount())
        return 0;
    const ToolGroupEnds ends = GetToolGroupEnds();
    if (index < ends.group1)
        return ButtonId(kGroupEffect, index + 1);
    if (index < ends.group2)
        return ButtonId(kGroupObject, index - ends.group1 + 1);
    if (index < ends.group3)
        return ButtonId(kGroupPaint, index - ends.group2 + kFirstModulePaintItem);
    return 0;
}

// The inverse of ButtonIdForToolIndex, with -1 for a button that no module stands behind. Built-in
// paint items 1 to 8 and the toolbox's cells give -1 too, apart from the align cell, which looks
// its module up by code.
int16_t ToolIndexForButton(uint16_t id)
{
    const uint16_t group = id >> kButtonGroupShift;
    const int32_t item = id & kButtonItemMask;
    const ToolGroupEnds ends = GetToolGroupEnds();
    switch (group) {
    case kGroupToolbox:
        return item == kAlignItem ? FindToolIndex(FourCharCodeOf("Alin")) : static_cast<int16_t>(-1);
    case kGroupObject:
        if (item >= 1 && item <= ends.group2 - ends.group1)
            return static_cast<int16_t>(ends.group1 + item - 1);
        return -1;
    case kGroupEffect:
        if (item >= 1 && item <= ends.group1)
            return static_cast<int16_t>(item - 1);
        return -1;
    case kGroupPaint:
        if (item >= kFirstModulePaintItem && item <= ends.group3 - ends.group2 + 8)
            return static_cast<int16_t>(ends.group2 + item - kFirstModulePaintItem);
        return -1;
    default:
        return -1;
    }
}

// Tells the modules first and stores the new number last, so a module that reads the current tool
// number during the message still gets the old one. Code 0 is passed for a built-in tool and
// leaves the stored code alone, so that code can name a module that is no longer current.
void MakeToolCurrent(int16_t number, uint32_t code)
{
    if (code != 0)
        MarkToolPaletteCells(code);
    const int16_t old = GetAppGlobalShort(kVarCurrentTool);
    // The new number is in the low word and the old one in the high word: going from tool 1 to
    // tool 9 sends 0x00010009. The casts to 16 bits keep a negative number from spreading into the
    // other half.
    const intptr_t change = static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(number))
                                                  | static_cast<uint32_t>(static_cast<uint16_t>(old)) << 16);
    void* data = reinterpret_cast<void*>(static_cast<uintptr_t>(code));
    if (code != 0) {
        const uint32_t previous = static_cast<uint32_t>(GetAppGlobalLong(kAppGlobalCurrentToolCode));
        int16_t tool = FindToolIndex(code);
        if (ToldWhenCurrent(tool))
            SendToolMessage(tool, data, kToolMsgToolChanged, change);
        int16_t before = previous != 0 ? FindToolIndex(previous) : static_cast<int16_t>(-1);
        if (ToldWhenCurrent(before))
            SendToolMessage(before, data, kToolMsgToolChanged, change);
    }
    BroadcastToolMessage(kToolMsgToolChanged, 0, kCap0ToolChanged, data, change);
    // The arrow is not stored as the previous tool, so this variable keeps the last other tool
    // through any number of returns to the arrow.
    if (old != kSelectionTool)
        SetAppGlobalShort(kVarPreviousTool, old);
    SetAppGlobalShort(kVarCurrentTool, number);
    if (code != 0)
        SetAppGlobalLong(kAppGlobalCurrentToolCode, static_cast<intptr_t>(code));
}

int32_t CommitModuleToolButton(uint16_t id)
{
    const int16_t index = ToolIndexForButton(id);
    const ToolRecord* record = ToolRecordAt(index);
    if (!record)
        return 0;
    const uint32_t code = record->descriptor.code;
    HighlightToolButton(id);
    // ActivateToolModule already records the new code; the change is told to
    // the module tool that was current until now, so its code is kept for
    // MakeToolCurrent.
    const intptr_t previous = GetAppGlobalLong(kAppGlobalCurrentToolCode);
    int16_t mode = ActivateToolModule(index);
    SetAppGlobalLong(kAppGlobalCurrentToolCode, previous);
    if (mode == 0)
        mode = kModuleToolNumber;
    MakeToolCurrent(mode, code);
    const uint16_t group = id >> kButtonGroupShift;
    if (group == kGroupPaint || group == kGroupObject)
        DeselectAll();
    return 1;
}

void SelectToolByCode(uint32_t code)
{
    const uint16_t id = ButtonIdForToolIndex(FindToolIndex(code));
    if (id != 0)
        DispatchToolButton(kPaletteCommit, id, nullptr, nullptr);
}

namespace {

// The range covers groups 1 to 6: 1 << 11 is 0x0800, and 6 << 11 with all item bits set is 0x37FF.
constexpr uint16_t kFirstButtonId = 0x0800;
constexpr uint16_t kLastMarkedButtonId = 0x37FF;
// Contains all bits of kCtrlOrMiddle and kShiftOrSecondary. MK_LBUTTON (1) is not among them, so a
// plain left click does not count as held.
constexpr uint16_t kHeldModifiers = 0x0B3E;
constexpr uint16_t kCtrlOrMiddle = 0x0818;
constexpr uint16_t kCtrlModifier = 0x0008;
constexpr uint16_t kShiftOrSecondary = 0x0206;
constexpr int32_t kToolMsgPress = 101;
constexpr int32_t kToolMsgAlignClick = 62;
constexpr int32_t kToolMsgPrepareItem = 18;
constexpr int32_t kToolMsgExecuteItem = 19;
constexpr uint32_t kCap0Editor = 0x400;
constexpr uint32_t kCap1OwnPress = 0x80000;
constexpr int16_t kModuleContentFlag = 0x100;
constexpr int16_t kToolboxCells = 16;

// Points at the event on ToolPaletteCommonProc's stack while kPalettePress is being sent, and is
// null at other times. Do not keep the pointer past the message.
const EventRecord* gPressEvent = nullptr;

struct BuiltinTool {
    int16_t number;
    uint16_t button;
};

// Tool numbers and toolbox items part from number 8 on, because toolbox cells 8 and 9 stand for
// groups: number 8 is cell 10. Numbers 11 to 18 are paint items 1 to 8, ten apart, which
// PaintButton relies on when it adds 10.
constexpr BuiltinTool kBuiltinTools[] = {
    {1, 0x0801}, {2, 0x0802}, {3, 0x0803}, {4, 0x0804}, {5, 0x0805}, {6, 0x0806}, {7, 0x0807},
    {8, 0x080A}, {9, 0x080B}, {10, 0x080C}, {11, 0x1001}, {12, 0x1002}, {13, 0x1003}, {14, 0x1004},
    {15, 0x1005}, {16, 0x1006}, {17, 0x1007}, {18, 0x1008}, {19, 0x080F}, {25, 0x080D}, {26, 0x080E},
};

HWND ToolboxContent()
{
    return ToolboxWindow();
}

HWND GroupContent(uint16_t group)
{
    return group == kGroupToolbox ? ToolboxContent() : ToolPaletteContent(group);
}

int16_t CurrentTool()
{
    return GetAppGlobalShort(kVarCurrentTool);
}

uint32_t CurrentToolCode()
{
    return static_cast<uint32_t>(GetAppGlobalLong(kAppGlobalCurrentToolCode));
}

// Clears the value as well as the mark, since a value left behind would make the next call unmark
// a cell that is no longer marked.
void Unmark(HWND content)
{
    if (content == 0)
        return;
    PaletteLayout layout{};
    GetPaletteWindowWords(content, &layout);
    if (layout.value != 0)
        SendMessage(content, kPaletteUnmark, static_cast<WPARAM>(layout.value), 0);
    layout.value = 0;
    SetPaletteLayout(content, &layout);
}

void RedrawCell(HWND content, int16_t cell)
{
    if (content == 0)
        return;
    RECT inner;
    if (SendMessage(content, kPaletteInnerCellRect, static_cast<WPARAM>(cell), reinterpret_cast<LPARAM>(&inner)))
        SendMessage(content, kPaletteDrawCell, static_cast<WPARAM>(cell), reinterpret_cast<LPARAM>(&inner));
}

// The order matters: the redraw paints the cell's picture and would wipe out a mark made before
// it.
void RedrawAndMark(HWND content, int16_t cell)
{
    RedrawCell(content, cell);
    MarkPaletteCell(content, cell);
}

// Gives a reference into the document state, so assigning through it changes the item
// DrawGroupCell shows. Any group other than paint or object is taken as effect.
int16_t& GroupItem(uint16_t group)
{
    DocumentState& doc = TheDocumentState();
    return group == kGroupPaint ? doc.paintGroupItem : group == kGroupObject ? doc.objectGroupItem : doc.effectGroupItem;
}

int16_t GroupCell(uint16_t group)
{
    return group == kGroupPaint ? 9 : group == kGroupObject ? 8 : 16;
}

// Used when a button is set off without an event. The modifiers are cleared so that a key held by
// chance does not count as a Ctrl or Shift click.
EventRecord PresentState()
{
    EventRecord event;
    GetCurrentEventState(&event);
    event.modifiers = 0;
    return event;
}

int32_t AfterChange(int32_t answer)
{
    AfterToolChange();
    return answer;
}

void MakeBuiltinCurrent(uint16_t id, int16_t tool)
{
    HighlightToolButton(id);
    MakeToolCurrent(tool, 0);
}

// The polygon and Bezier tools keep a single object in point editing of
// their own kind; every other selection goes.
void KeepOrDeselectForPointTool(int16_t tool)
{
    if (AnySelectedInPointEdit() && CountSelected() == 1) {
        int16_t id = GetSelectedObject(0);
        const ObjectRecord* record = IsObjectIdInUse(id) ? GetObjectRecord(id) : nullptr;
        // The tool number is compared straight with the object kind, so tools 9 and 10 have to
        // equal the polygon and Bezier kinds. A smoothed polygon is not kept for the polygon tool,
        // although its kind matches.
        bool sameKind = record != nullptr && record->kind == tool;
        bool smoothed = record != nullptr && (record->flags & kObjectSmoothed);
        if (sameKind && !(tool == kKindPolygon && smoothed))
            return;
    }
    DeselectAll();
}

// Sorts the click by waiting: a drag delay sends the align module a press with a track record, a
// double click runs its menu command, and a single click sends a click message. Align does not
// stay chosen: the arrow becomes the current tool in each case, also when the module is not found.
int32_t AlignButton(uint16_t id, const EventRecord& event, PaletteTrackRecord* track)
{
    HighlightToolButton(id);
    int16_t align = FindToolIndex(FourCharCodeOf("Alin"));
    if (align >= 0) {
        if (WaitForDragDelay(&event)) {
            PaletteTrackRecord record{};
            if (track != nullptr)
                record = *track;
            else
                InitPaletteTrack(ToolboxContent(), kAlignItem, &record);
            SendToolMessage(align, &record, kToolMsgPress, 0);
        } else if (WaitForDoubleClick(&event, nullptr)) {
            RunToolMenuCommand(FourCharCodeOf("Alin"));
        } else if (event.clickKind == kClickSingle) {
            SendToolMessage(align, nullptr, kToolMsgAlignClick, 0);
        }
    }
    SetCurrentTool(kSelectionTool);
    return 1;
}

// A commit or double click goes on to the group's remembered item with the same message. A press
// opens the group's palette as a menu, but with Ctrl or the middle button the remembered item gets
// the press first, and the menu opens only if that answers 0. The cell chosen in the menu is then
// committed.
int32_t GroupButton(UINT message, uint16_t group, const EventRecord& event, PaletteTrackRecord* track)
{
    int16_t item = GroupItem(group);
    uint16_t itemId = static_cast<uint16_t>(group << kButtonGroupShift | (item & kButtonItemMask));
    if (message != kPalettePress)
        return DispatchToolButton(message, itemId, &event, track);
    int16_t count = group == kGroupPaint ? CountPaintTools() : group == kGroupObject ? CountObjectTools()
                                                                                      : CountEffectTools();
    if (count == 0)
        return 0;
    if ((event.modifiers & kCtrlOrMiddle) && DispatchToolButton(kPalettePress, itemId, &event, track))
        return 1;
    POINT at{};
    if (track != nullptr)
        at = track->openAt;
    uint32_t answer = TrackPaletteMenu(ToolGroupPaletteProc(group), at, item, track);
    int16_t chosen = static_cast<int16_t>(answer & kTrackCellMask);
    if (chosen != 0)
        DispatchToolButton(kPaletteCommit, static_cast<uint16_t>(group << kButtonGroupShift | chosen), &event, nullptr);
    return 1;
}

// The 1-based position chosen in a menu popped up from the pressed button,
// 0 when the menu was left.
int16_t TrackButtonMenu(HMENU menu, const EventRecord& event, PaletteTrackRecord* track)
{
    if (menu == 0 || track == nullptr)
        return 0;
    EventRecord tracked = event;
    uint16_t answer = TrackMenuPopup(menu, &tracked, track);
    return (answer & kPopupEnded) ? static_cast<int16_t>(answer & 0xFF) : 0;
}

// One of the Text menu's submenus, brought up to date as the frame would
// before showing it; the frame carries out the chosen command.
void PressTextButton(const EventRecord& event, PaletteTrackRecord* track)
{
    int16_t number = kMenuStyle;
    // Ctrl wins if both are held: Ctrl or the middle button gives the font menu, Shift or the
    // second button the size menu, anything else the style menu.
    if (event.modifiers & kCtrlOrMiddle)
        number = kMenuFont;
    else if (event.modifiers & kShiftOrSecondary)
        number = kMenuSize;
    HMENU menu = CachedMenuHandle(number);
    HWND frame = FrameWindow();
    if (menu == 0 || frame == 0)
        return;
    SendMessage(frame, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(frame)), 0);
    SendMessage(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    int16_t position = TrackButtonMenu(menu, event, track);
    if (position == 0)
        return;
    // GetMenuItemID counts from 0, and gives 0 for a separator and -1 for an item that opens a
    // submenu; neither is a command to send.
    UINT command = GetMenuItemID(menu, position - 1);
    if (command != 0 && command != static_cast<UINT>(-1))
        SendMessage(frame, WM_COMMAND, command, 0);
}

// The toolbox's own pop-ups (menu resource 2): what freehand strokes make,
// and the point-edit mode of the polygon and Bezier tools.
void PressToolboxButton(int16_t item, const EventRecord& event, PaletteTrackRecord* track)
{
    if (item == 2) {
        PressTextButton(event, track);
        return;
    }
    if (item != 10 && item != 11 && item != 12)
        return;
    HMENU menus = LoadMenu(ProgramResourceInstance(), MAKEINTRESOURCE(kToolboxMenus));
    if (menus == 0)
        return;
    DocumentState& doc = TheDocumentState();
    if (item == 10) {
        HMENU menu = GetSubMenu(menus, kFreehandMenu);
        for (int16_t k = 1; k <= 3; ++k)
            CheckMenuItem(menu, k - 1, MF_BYPOSITION | (k == doc.freehandResult ? MF_CHECKED : MF_UNCHECKED));
        int16_t chosen = TrackButtonMenu(menu, event, track);
        if (chosen != 0)
            doc.freehandResult = chosen;
    } else {
        HMENU menu = GetSubMenu(menus, kPointsMenu);
        for (int16_t k = 1; k <= 3; ++k)
            CheckMenuItem(menu, k - 1, MF_BYPOSITION | (k == PathEditMode() ? MF_CHECKED : MF_UNCHECKED));
        int16_t chosen = TrackButtonMenu(menu, event, track);
        // Leaving the menu without a choice sets mode 1. A choice also runs the reshape command
        // and puts the arrow in place of the pressed tool.
        SetPathEditMode(chosen != 0 ? chosen : 1);
        if (chosen != 0) {
            ReshapeCommand(1);
            SetCurrentTool(kSelectionTool);
        }
    }
    DestroyMenu(menus);
}

// The group cells 8, 9 and 16 and the align cell 15 have handlers of their own for all messages.
// For the other cells a double click or press does its extra work and answers 0, which in
// ToolPaletteCommonProc lets the commit follow a double click.
int32_t ToolboxButton(UINT message, uint16_t id, const EventRecord& event, PaletteTrackRecord* track)
{
    int16_t item = static_cast<int16_t>(id & kButtonItemMask);
    if (item < 1 || item > kToolboxCells)
        return 0;
    switch (item) {
    case 8: return GroupButton(message, kGroupObject, event, track);
    case 9: return GroupButton(message, kGroupPaint, event, track);
    case 16: return GroupButton(message, kGroupEffect, event, track);
    case kAlignItem: return AfterChange(AlignButton(id, event, track));
    default: break;
    }
    DocumentState& doc = TheDocumentState();
    if (message == kPaletteDoubleClick) {
        if (item == 1 && (event.modifiers & kShiftOrSecondary))
            SelectAll();
        if (item == 2)
            TextAttributeCommand(kTextAttributesDialog, 0);
        return AfterChange(0);
    }
    if (message == kPalettePress) {
        PressToolboxButton(item, event, track);
        return AfterChange(0);
    }
    switch (item) {
    case 1:
        HighlightToolButton(id);
        // While a paint object is being edited, the arrow ends that mode. Otherwise it deselects,
        // except when coming from tools 9 and 10, the polygon and Bezier tools, where the
        // selection stays. The test must come before MakeToolCurrent, which overwrites the number.
        if (TheDocumentState().mode == kPaintEditingMode) {
            ExitPaintMode();
        } else if (CurrentTool() != 9 && CurrentTool() != 10) {
            DeselectAll();
            SetWideOpenClip();
        }
        MakeToolCurrent(kSelectionTool, 0);
        break;
    case 2:
        MakeBuiltinCurrent(id, 2);
        break;
    case 3:
        MakeBuiltinCurrent(id, 3);
        // With line continuation on, the selection is kept. AfterToolChange turns continuation off
        // once another tool is chosen.
        if (doc.lineContinuation == 0)
            DeselectAll();
        break;
    case 4:
    case 5:
    case 6:
        MakeBuiltinCurrent(id, item);
        DeselectAll();
        break;
    case 7:
        MakeBuiltinCurrent(id, 7);
        if (event.modifiers & kCtrlModifier)
            TrackOvalToArc();
        break;
    case 10:
        if (doc.freehandResult < 1 || doc.freehandResult > 3)
            doc.freehandResult = 3;
        MakeBuiltinCurrent(id, 8);
        DeselectAll();
        break;
    case 11:
    case 12:
        MakeBuiltinCurrent(id, static_cast<int16_t>(item - 2));
        KeepOrDeselectForPointTool(static_cast<int16_t>(item - 2));
        break;
    case 13:
        MakeBuiltinCurrent(id, 25);
        break;
    case 14:
        MakeBuiltinCurrent(id, 26);
        break;
    default:
        break;
    }
    return AfterChange(1);
}

// Only a commit with variant 1 to 3 acts; a press or double click answers 0. throughPaint says
// whether AfterToolChange runs here: PaintButton passes false for a variant chosen in its pop-up,
// because it runs AfterToolChange itself and would otherwise do so twice.
int32_t VariantButton(UINT message, uint16_t id, bool throughPaint)
{
    uint16_t group = id >> kButtonGroupShift;
    int16_t variant = static_cast<int16_t>(id & kButtonItemMask);
    int32_t answer = 0;
    if (message == kPaletteCommit && variant >= 1 && variant <= 3) {
        if (group == kGroupLasso)
            SetLassoVariant(variant);
        else
            SetMarqueeVariant(variant);
        HighlightToolButton(id);
        MakeToolCurrent(group == kGroupLasso ? 11 : 12, 0);
    }
    // (The marquee answers a double click with 1 while a paint object is
    // edited, once paint editing is built.)
    return throughPaint ? AfterChange(answer) : answer;
}

// A press reaches only tools that declare kCap1OwnPress. Its answer keeps bits 14 and 15 of the
// tool's answer and sets bit 0, so it is never zero and GroupButton opens no menu after it. A
// double click on a tool without an editor answers 0, which lets a commit follow.
int32_t ModuleButton(UINT message, uint16_t id, PaletteTrackRecord* track)
{
    int16_t index = ToolIndexForButton(id);
    const ToolRecord* record = ToolRecordAt(index);
    if (record == nullptr)
        return 0;
    if (message == kPalettePress) {
        if (!(record->descriptor.capability[1] & kCap1OwnPress))
            return 0;
        int32_t answer = SendToolMessage(index, track, kToolMsgPress, 0);
        return (answer & 0xC000) | 1;
    }
    if (message == kPaletteDoubleClick) {
        if (!(record->descriptor.capability[0] & kCap0Editor))
            return 0;
        RunToolEditor(index);
        return 1;
    }
    return CommitModuleToolButton(id);
}

// The depth (high nibble, codes 1-4: 1, 4, 8, 24 bits) and resolution (low
// nibble, codes 1-4: 72, 144, 300, 600 per inch) of new paint objects, from
// the menu's commands 8449-8452 and 8453-8456; the other nibble stays.
void ChoosePaintFormat(UINT command)
{
    DocumentState& doc = TheDocumentState();
    uint8_t format = doc.paintObjectFormat;
    // With format 0x12, command 8451 gives depth code 3 and so 0x02 | 3 << 4 = 0x32, while command
    // 8456 gives resolution code 4 and so 0x14.
    if (command >= kPaintDepthCommand && command < kPaintDepthCommand + 4)
        format = static_cast<uint8_t>((format & 0x0F) | (command - kPaintDepthCommand + 1) << 4);
    else if (command >= kPaintResolutionCommand && command < kPaintResolutionCommand + 4)
        format = static_cast<uint8_t>((format & 0xF0) | (command - kPaintResolutionCommand + 1));
    else
        return;
    doc.paintObjectFormat = format;
    // The layer record has a copy of its own, so a change goes to both the document and the
    // current layer.
    if (LayerRecord* layer = GetLayerRecord(CurrentLayer()))
        layer->paintSettings = format;
}

// The paint object button's press: the depth and resolution menu, the
// present choice checked (a code of 0 shows the first item of its column).
void PressPaintFormatButton(const EventRecord& event, PaletteTrackRecord* track)
{
    HMENU menus = LoadMenu(ProgramResourceInstance(), MAKEINTRESOURCE(kToolboxMenus));
    if (menus == 0)
        return;
    HMENU menu = GetSubMenu(menus, kPaintFormatMenu);
    uint8_t format = TheDocumentState().paintObjectFormat;
    int depth = format >> 4;
    int resolution = format & 0x0F;
    // The menu is loaded from the resource on each press, so only the present choices need a check
    // mark. Without the test for 0, an unset code would name the command just below its range.
    CheckMenuItem(menu, static_cast<UINT>(kPaintDepthCommand + (depth != 0 ? depth - 1 : 0)), MF_CHECKED);
    CheckMenuItem(menu, static_cast<UINT>(kPaintResolutionCommand + (resolution != 0 ? resolution - 1 : 0)),
                  MF_CHECKED);
    int16_t chosen = TrackButtonMenu(menu, event, track);
    if (chosen != 0)
        ChoosePaintFormat(GetMenuItemID(menu, chosen - 1));
    DestroyMenu(menus);
}

// Items 1 and 2 stand for the lasso and marquee palettes and are translated to the variant in use:
// marquee variant 3 becomes 6 << 11 | 3 = 0x3003. Items 3 to 8 are built-in tools, and from 9 on
// the module behind the item takes the message.
int32_t PaintButton(UINT message, uint16_t id, const EventRecord& event, PaletteTrackRecord* track)
{
    int16_t item = static_cast<int16_t>(id & kButtonItemMask);
    DocumentState& doc = TheDocumentState();
    if (item == 1 || item == 2) {
        uint16_t group = item == 1 ? kGroupLasso : kGroupMarquee;
        int16_t variant = item == 1 ? GetLassoVariant() : GetMarqueeVariant();
        uint16_t variantId = static_cast<uint16_t>(group << kButtonGroupShift | variant);
        if (message != kPalettePress)
            return VariantButton(message, variantId, true);
        if ((event.modifiers & kCtrlOrMiddle) && VariantButton(kPalettePress, variantId, false))
            return AfterChange(1);
        POINT at{};
        if (track != nullptr)
            at = track->openAt;
        uint32_t answer = TrackPaletteMenu(ToolGroupPaletteProc(group), at, variant, track);
        int16_t chosen = static_cast<int16_t>(answer & kTrackCellMask);
        if (chosen != 0)
            VariantButton(kPaletteCommit, static_cast<uint16_t>(group << kButtonGroupShift | chosen), false);
        return AfterChange(static_cast<int32_t>(answer & 0xC000) | 1);
    }
    if (item >= 3 && item <= 8) {
        if (message == kPaletteCommit) {
            // The eraser notes the tool it takes over from, which has to be read before
            // MakeBuiltinCurrent replaces the number.
            if (item == 7)
                doc.toolBeforeEraser = CurrentTool();
            MakeBuiltinCurrent(id, static_cast<int16_t>(item + 10));
            return AfterChange(1);
        }
        if (message == kPaletteDoubleClick && item == 7 && IsPaintMapOpen() != 0) {
            // The eraser's double click clears the edited image.
            DropPaintSelection();
            // A negative answer means that the undo state was not set, and the image is then left
            // as it is.
            if (SetUndoStateById(1, 17) >= 0)
                ClearPaintImage(0);
            return AfterChange(1);
        }
        if (message == kPaletteDoubleClick && item >= 3 && item <= 5) {
            static constexpr FourCharCode kEditors[] = {FourCharCodeOf("SprM"), FourCharCodeOf("BshM"),
                                                        FourCharCodeOf("PEdt")};
            DeselectAll();
            int16_t editor = FindToolIndex(kEditors[item - 3]);
            if (editor >= 0)
                RunToolEditor(editor);
            return AfterChange(1);
        }
        if (message == kPalettePress && (item == 3 || item == 4)) {
            POINT at{};
            if (track != nullptr)
                at = track->openAt;
            // Opened with no cell highlighted, the palette takes the chosen
            // shape itself.
            uint32_t answer = TrackPaletteMenu(item == 3 ? SprayShapePalette : BrushShapePalette, at, -1, track);
            return AfterChange(static_cast<int32_t>(answer & 0xC000) | 1);
        }
        if (message == kPalettePress && item == 8) {
            PressPaintFormatButton(event, track);
            return AfterChange(1);
        }
        return AfterChange(0);
    }
    return AfterChange(ModuleButton(message, id, track));
}

} // namespace

const EventRecord* ToolPressEvent()
{
    return gPressEvent;
}

// The built-in table is searched first. Any other number falls to the module with the given code,
// and with code 0 there is no button.
uint16_t ButtonIdForTool(int16_t number, uint32_t code)
{
    for (const BuiltinTool& tool : kBuiltinTools)
        if (tool.number == number)
            return tool.button;
    return code != 0 ? ButtonIdForToolIndex(FindToolIndex(code)) : static_cast<uint16_t>(0);
}

// Message 0 counts as a commit, and a null event is replaced by the present state without
// modifiers. A nonzero answer means that the button took the message; an id outside the six groups
// answers 0. track may be null, as it is when SelectToolByCode or CommitToolButton calls.
int32_t DispatchToolButton(UINT message, uint16_t id, const EventRecord* event, PaletteTrackRecord* track)
{
    if (message == 0)
        message = kPaletteCommit;
    EventRecord state = event != nullptr ? *event : PresentState();
    switch (id >> kButtonGroupShift) {
    case kGroupToolbox: return ToolboxButton(message, id, state, track);
    case kGroupPaint: return PaintButton(message, id, state, track);
    case kGroupObject:
    case kGroupEffect: return AfterChange(ModuleButton(message, id, track));
    case kGroupLasso:
    case kGroupMarquee: return VariantButton(message, id, false);
    default: return 0;
    }
}

// Takes the marks off the toolbox, the group palettes and the floating module palettes before
// setting new ones, so two tools do not show as chosen at once. An id outside the six groups, such
// as 0, only removes marks. A module's own palettes get their mark back from MakeToolCurrent, so
// call that afterwards.
void HighlightToolButton(uint16_t id)
{
    for (uint16_t group = kGroupToolbox; group <= kGroupMarquee; ++group)
        Unmark(GroupContent(group));
    for (HWND w = FirstFloatWindow(); w != 0; w = NextFloatWindow(w)) {
        HWND content = FloatContentWindow(w);
        PaletteLayout layout{};
        GetPaletteWindowWords(content, &layout);
        if (content != 0 && (layout.flags & kModuleContentFlag))
            Unmark(content);
    }
    if (id < kFirstButtonId || id > kLastMarkedButtonId)
        return;
    uint16_t group = id >> kButtonGroupShift;
    int16_t item = static_cast<int16_t>(id & kButtonItemMask);
    DocumentState& doc = TheDocumentState();
    switch (group) {
    case kGroupPaint:
    case kGroupObject:
    case kGroupEffect:
        // The item is stored before the toolbox cell is redrawn, because DrawGroupCell takes its
        // picture from the remembered item.
        GroupItem(group) = item;
        RedrawAndMark(ToolboxContent(), GroupCell(group));
        MarkPaletteCell(ToolPaletteContent(group), item);
        break;
    case kGroupLasso:
    case kGroupMarquee:
        // The remembered paint item and the variant are both stored first, as the cells redrawn
        // below take their pictures from these values.
        doc.paintGroupItem = group == kGroupLasso ? 1 : 2;
        if (group == kGroupLasso)
            SetLassoVariant(item);
        else
            SetMarqueeVariant(item);
        RedrawAndMark(ToolPaletteContent(kGroupPaint), doc.paintGroupItem);
        RedrawAndMark(ToolboxContent(), 9);
        MarkPaletteCell(ToolPaletteContent(group), item);
        break;
    case kGroupToolbox:
        MarkPaletteCell(ToolboxContent(), item);
        if (item == 8 || item == 9 || item == 16) {
            uint16_t member = item == 8 ? kGroupObject : item == 9 ? kGroupPaint : kGroupEffect;
            MarkPaletteCell(ToolPaletteContent(member), GroupItem(member));
        }
        break;
    default:
        break;
    }
}

// Moves the marks and the current number without the button's other effects: nothing is deselected
// here and AfterToolChange is not run. Numbers above 51 pass the stored module code on, lower ones
// pass 0. CommitToolButton, by contrast, acts like a click.
void SetCurrentTool(int16_t number)
{
    uint32_t code = CurrentToolCode();
    HighlightToolButton(ButtonIdForTool(number, code));
    MakeToolCurrent(number, number > 51 ? code : 0);
}

void CommitToolButton(int16_t number, const EventRecord* event)
{
    DispatchToolButton(kPaletteCommit, ButtonIdForTool(number, CurrentToolCode()), event, nullptr);
}

void UpdateToolKindFlags()
{
    DocumentState& doc = TheDocumentState();
    doc.objectGroupItem = CountObjectTools() > 0 ? 1 : 0;
    doc.effectGroupItem = CountEffectTools() > 0 ? 1 : 0;
}

void SetToolboxDefaults()
{
    DocumentState& doc = TheDocumentState();
    doc.freehandResult = 1;
    doc.paintGroupItem = 1;
    UpdateToolKindFlags();
}

// Carries out a tool's menu command without the menu being opened. It greys the item, lets the
// tool enable it in answer to the prepare message, and executes it only if the tool did. The first
// hook entry with the code is used, and 0 is the answer if there is none.
int32_t RunToolMenuCommand(uint32_t code)
{
    EnsureToolLoaded(code);
    int16_t tool = FindToolIndex(code);
    Handle table = MenuHookTable();
    int16_t count = MenuHookCount();
    MenuHookEntry* entries = table != 0 ? static_cast<MenuHookEntry*>(HLock(table)) : nullptr;
    if (tool < 0 || entries == nullptr || GetHandleSize(table) < static_cast<int32_t>(count * sizeof(MenuHookEntry)))
        return 0;
    for (int16_t i = 0; i < count; ++i) {
        if (entries[i].code != code)
            continue;
        // A value above kReplacedItemOffset is an item number with that offset added. The table
        // holds the plain number while the tool runs, and the saved value is put back afterwards.
        int16_t saved = entries[i].item;
        int16_t item = saved > kReplacedItemOffset ? static_cast<int16_t>(saved - kReplacedItemOffset) : saved;
        entries[i].item = item;
        HMENU menu = static_cast<HMENU>(entries[i].menu);
        // The menu number goes above the low byte and the item into it: menu 3, item 5 is command
        // 0x0305.
        UINT command = static_cast<UINT>((entries[i].numberFlags & kMenuNumberMask) << 8 | (item & 0xFF));
        EnableMenuItem(menu, command, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
        SendToolMessage(tool, reinterpret_cast<void*>(static_cast<uintptr_t>(table)), kToolMsgPrepareItem, i);
        UINT state = GetMenuState(menu, command, MF_BYCOMMAND);
        int32_t answer = 0;
        if (state != static_cast<UINT>(-1) && !(state & (MF_DISABLED | MF_GRAYED)))
            answer = SendToolMessage(tool, nullptr, kToolMsgExecuteItem,
                                     static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(i))
                                                           | static_cast<uint32_t>(static_cast<uint16_t>(item)) << 16));
        // The table may have moved while the tool ran.
        MenuHookEntry* after = static_cast<MenuHookEntry*>(HLock(table));
        if (after != nullptr && i < MenuHookCount())
            after[i].item = saved;
        return answer;
    }
    return 0;
}

namespace {

// Any tool but the text tool ends the text edit; the arrow then selects the
// text that was edited.
void EndEditOnToolChange(int16_t tool)
{
    // The id must be read before EndTextEdit and is tested only afterwards, so an object that went
    // away with the edit is not selected.
    int16_t edited = TEEditedObject();
    EndTextEdit();
    if (tool != kSelectionTool || edited < 2 || !IsObjectIdInUse(edited) || GetObjectKind(edited) != kKindText)
        return;
    AddToSelection(edited);
    SetSelectionState(kSelectionObjects);
    RedrawSelectionHandles();
}

} // namespace

void AfterToolChange()
{
    // Tools 11 and 12, the lasso and the marquee, and tool 57 keep a floating paint selection; any
    // other tool drops it. The stored number decides, so this must come after MakeToolCurrent.
    int16_t tool = CurrentTool();
    if (tool != 11 && tool != 12 && tool != 57)
        DropPaintSelection();
    if (tool != kTextTool)
        EndEditOnToolChange(tool);
    if (tool != 3)
        TheDocumentState().lineContinuation = 0;
    // (Alignment feedback is turned on for tools 3 to 7, 9, 10 and 52 and off
    // for the others here, once drag feedback is built.)
}

// Sends a click back to the palette as up to three messages, in the order double click, commit,
// press. A nonzero answer to the double click ends the matter there. The commit makes the button
// current before the press can open a menu. For cell 3 of the Paint group the id is 2 << 11 | 3 =
// 0x1003.
LRESULT ToolPaletteCommonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, uint16_t group)
{
    bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
    bool dbl = message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
    if (message == kPaletteGetValue) {
        PaletteLayout layout{};
        GetPaletteWindowWords(window, &layout);
        return layout.value;
    }
    if (message == kPaletteSetValue) {
        PaletteLayout layout{};
        GetPaletteWindowWords(window, &layout);
        layout.value = static_cast<int16_t>(wParam);
        SetPaletteLayout(window, &layout);
        return 0;
    }
    if (!down && !dbl)
        return DefPaletteProc(window, message, wParam, lParam);
    DefFloatChildProc(window, message, wParam, lParam);
    if (GetActiveDocWindow() == 0)
        return 0;
    struct {
        EventRecord event;
        PaletteTrackRecord track;
    } press{};
    press.event.time = GetTickCount();
    // The signed 16-bit casts keep coordinates left of or above the client area negative: 0xFFFF
    // becomes -1, not 65535.
    POINT screen{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    ClientToScreen(window, &screen);
    press.event.x = screen.x;
    press.event.y = screen.y;
    uint16_t modifiers = static_cast<uint16_t>(wParam);
    if (AltKeyDown())
        modifiers |= kModifierAlt;
    if (CapsLockOn())
        modifiers |= kModifierCapsLock;
    if (TabKeyDown())
        modifiers |= kModifierTab;
    press.event.modifiers = modifiers;
    ClassifyClick(&press.event);
    int16_t cell = static_cast<int16_t>(SendMessage(window, kPaletteHitTest, 0, lParam));
    uint16_t id = static_cast<uint16_t>(group << kButtonGroupShift | (cell & kButtonItemMask));
    if (dbl && SendMessage(window, kPaletteDoubleClick, id, reinterpret_cast<LPARAM>(&press.event)))
        return 0;
    PaletteLayout layout{};
    GetPaletteWindowWords(window, &layout);
    // A palette shown as a pop-up menu stops here, since the chosen cell comes back through
    // TrackPaletteMenu and is committed by its caller.
    if (!(layout.flags & kLayoutToolButtons) || IsPopupMenuWindow(GetParent(window)) || cell == 0)
        return 0;
    SendMessage(window, kPaletteCommit, id, reinterpret_cast<LPARAM>(&press.event));
    InitPaletteTrack(window, cell, &press.track);
    // The press follows only for a held modifier, another mouse button or a drag; a plain click
    // ends with the commit.
    if ((press.event.modifiers & kHeldModifiers) || press.event.clickKind == kClickDrag) {
        gPressEvent = &press.event;
        SendMessage(window, kPalettePress, id, reinterpret_cast<LPARAM>(&press.track));
        gPressEvent = nullptr;
    }
    return 0;
}
