/*
 * Turns a command id into work. DoMenuCommand splits the id into menu and item, resolves
 * "More...", offers the pair to the tool modules, then looks up the menu's handler in a table, and
 * finally records the command and refreshes the information bar. Most handlers rebuild the full id
 * with MenuCommandId and switch on it, so the case values are (menu << 8) | item. Settings are
 * shared through numbered program globals, and a handler that changes one also triggers the redraw
 * that shows it. Edit, Object, Arrange and Curves commands pass a memory check first, except Undo.
 */
#include "shell/frame/menu_dispatch.h"

#include <cstdio>
#include <cstring>

#include "core/app_globals.h"
#include "core/four_char_code.h"
#include "document/document_state.h"
#include "document/duplicate.h"
#include "document/groups.h"
#include "document/object_helpers.h"
#include "document/select_all.h"
#include "document/undo_perform.h"
#include "paint/paint_mode.h"
#include "paint/paint_mode_commands.h"
#include "render/bit_cache.h"
#include "render/outline_view.h"
#include "render/zoom_refresh.h"
#include "shell/document/document_window.h"
#include "shell/document/info_bar.h"
#include "shell/document/named_views.h"
#include "shell/document/rulers.h"
#include "shell/document/size_readout.h"
#include "shell/editing/clear_command.h"
#include "shell/editing/lock_command.h"
#include "shapes/pointedit/point_commands.h"
#include "document/selection.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/file_commands.h"
#include "document/file_commands_ole.h"
#include "document/place_command.h"
#include "document/save_layer_as.h"
#include "print/print_job.h"
#include "print/print_layers.h"
#include "print/printer_setup.h"
#include "shell/app/about_panel.h"
#include "shell/app/help.h"
#include "shell/app/interface_drawing.h"
#include "shell/frame/again_command.h"
#include "shell/frame/clipboard_commands.h"
#include "shell/frame/clipboard_viewer.h"
#include "shell/frame/convert_to_command.h"
#include "shell/frame/window_palettes.h"
#include "shell/document/actual_size_view.h"
#include "shell/document/selection_tool.h"
#include "shell/palettes/tool_palettes.h"
#include "shell/palettes/tool_selection.h"
#include "document/guides_draw.h"
#include "render/document_draw.h"
#include "shell/frame/effects_menu.h"
#include "shell/frame/image_effects_menu.h"
#include "shapes/kinds/composite_paths.h"
#include "shell/frame/frame_window.h"
#include "shell/frame/layer_menu_commands.h"
#include "shell/frame/long_menus.h"
#include "core/tool_menus.h"
#include "shell/frame/menu_numbers.h"
#include "text/text_attributes_menus.h"
#include "win/resource.h"
#include "win/user.h"

namespace {

// These are slot numbers of program globals, not values. Each slot must keep the accessor width
// used here: the undo time is a long, the show/hide switches are bytes, and the grid step and
// spacing go through AccessAppGlobal as long double.
constexpr int32_t kVarChangeCounter = 58;
constexpr int32_t kVarUndoTime = 100;
constexpr int32_t kVarDisplayPostScript = 53;
constexpr int32_t kVarViewFlags = 242;
constexpr uint8_t kViewFlagErase = 0x01;
constexpr int32_t kVarHitTestStamp = 244;
constexpr int32_t kVarRulersShown = 104;
constexpr int32_t kVarGridStep = 140;
constexpr int32_t kVarGridSubdivisions = 141;
constexpr int32_t kVarLayoutSpacing = 143;
constexpr int32_t kVarGridShown = 148;
constexpr int32_t kVarPageBreaks = 237;
constexpr int32_t kVarInfoBar = 238;
constexpr int32_t kVarActiveDocWindow = 258;
constexpr int32_t kVarEmbedded = 270;

constexpr int kMenuTextLength = 50;
constexpr int32_t kToolMessageMenuCommand = 19;

typedef void (*CommandHandler)(int16_t item, const EventRecord* state);

struct CommandEntry {
    int16_t menu;
    CommandHandler handler;
};

// One row per menu number; the order does not matter because the lookup compares numbers. A menu
// left out, such as 26 or 32, falls through to the frame's default procedure.
constexpr CommandEntry kCommandHandlers[] = {
    {kMenuFile, DoFileCommand},
    {kMenuPrintSpecial, DoPrintSpecialCommand},
    {kMenuEdit, DoEditCommand},
    {kMenuEditSpecial, DoEditSpecialCommand},
    {kMenuManagers, DoManagersCommand},
    {kMenuText, DoTextCommand},
    {kMenuFont, DoFontCommand},
    {kMenuSize, DoSizeCommand},
    {kMenuStyle, DoStyleCommand},
    {kMenuJustification, DoJustifyCommand},
    {kMenuLeading, DoLeadingCommand},
    {kMenuKerning, DoKerningCommand},
    {kMenuObject, DoObjectCommand},
    {kMenuArrange, DoArrangeCommand},
    {kMenuSendToLayer, DoSendToLayerCommand},
    {kMenuCopyToLayer, DoCopyToLayerCommand},
    {kMenuCurves, DoCurvesCommand},
    {kMenuConvertTo, DoConvertToCommand},
    {kMenuLayout, DoLayoutCommand},
    {kMenuShowHide, DoShowHideCommand},
    {kMenuDisplay, DoDisplayCommand},
    {kMenuViews, DoViewsCommand},
    {kMenuLayers, DoLayersCommand},
    {kMenuWindow, DoWindowCommand},
    {kMenuHelp, DoHelpCommand},
    {kMenuEffects, DoEffectsCommand},
    {kMenuRotateRight, DoRotateRightCommand},
    {kMenuRotateLeft, DoRotateLeftCommand},
    {kMenuSpecialEffects, DoSpecialEffectsCommand},
    {kMenuImageEffects, DoImageEffectsCommand},
    {kMenuLasso, DoLassoCommand},
};

CommandHandler FindCommandHandler(int16_t menu)
{
    for (const CommandEntry& entry : kCommandHandlers) {
        if (entry.menu == menu)
            return entry.handler;
    }
    return nullptr;
}

void AddToChangeCounter(int16_t amount)
{
    SetAppGlobalShort(kVarChangeCounter, static_cast<int16_t>(GetAppGlobalShort(kVarChangeCounter) + amount));
}

// Any nonzero value counts as on and becomes 0, so after a toggle the byte is exactly 0 or 1.
void ToggleByte(int32_t variable)
{
    SetAppGlobalByte(variable, GetAppGlobalByte(variable) != 0 ? 0 : 1);
}

// Snap To Grid: off keeps a zero step; on takes the remembered spacing.
void ToggleSnapToGrid()
{
    // Counted before the branch, so switching off is a change as much as switching on.
    AddToChangeCounter(2);
    long double step = 0;
    AccessAppGlobal(kVarGridStep, &step, kAppGlobalGet);
    // The step itself is the on/off state: nonzero means snapping is on. Switching off loses
    // nothing, since the spacing is remembered in its own slot.
    if (step != 0) {
        step = 0;
        AccessAppGlobal(kVarGridStep, &step, kAppGlobalSet);
        return;
    }
    long double spacing = 0;
    AccessAppGlobal(kVarLayoutSpacing, &spacing, kAppGlobalGet);
    // The step becomes a copy of the spacing. A spacing of 0 would leave the step at 0, which
    // reads as off.
    AccessAppGlobal(kVarGridStep, &spacing, kAppGlobalSet);
    // Only a missing subdivision count gets the default of 3; one already set survives toggling.
    if (GetAppGlobalShort(kVarGridSubdivisions) == 0)
        SetAppGlobalShort(kVarGridSubdivisions, 3);
}

// Guides on are drawn over the drawing; off, the drawing is drawn again
// without them.
void ToggleGuidesShown()
{
    DocumentState& document = TheDocumentState();
    document.guidesOn = document.guidesOn != 0 ? 0 : 1;
    if (document.guidesOn != 0)
        DrawGuides();
    else
        RedrawPendingArea();
}

// The text up to its tab: an item keeps its accelerator text when a variant
// without one is written, so only the part before the tab names the variant.
void CutAtTab(char* text)
{
    char* tab = strchr(text, '\t');
    if (tab != nullptr)
        *tab = '\0';
}

// Compares the Edit item's text with prefix + each candidate in turn.
int16_t VariantFromMenuText(UINT command, UINT prefixId, const UINT* candidates, int count)
{
    // The menu text is the only record of the variant used here, so whatever rewrites the item
    // must build it from the same prefix and candidate strings.
    HMENU edit = CachedMenuHandle(kMenuEdit);
    if (edit == 0)
        return 0;
    char text[kMenuTextLength + 1];
    if (GetMenuString(edit, command, text, sizeof text, MF_BYCOMMAND) <= 0)
        return 0;
    CutAtTab(text);
    HINSTANCE resources = ProgramResourceInstance();
    char prefix[kMenuTextLength];
    LoadString(resources, prefixId, prefix, sizeof prefix);
    for (int i = 0; i < count; ++i) {
        char candidate[kMenuTextLength];
        // Holds both parts without truncation: LoadString leaves at most 49 characters in each
        // 50-byte buffer, and 49 + 49 plus the terminator is 99.
        char joined[kMenuTextLength * 2];
        LoadString(resources, candidates[i], candidate, sizeof candidate);
        snprintf(joined, sizeof joined, "%s%s", prefix, candidate);
        // The joined string is cut as well, because a resource string may carry its own
        // accelerator text after a tab.
        CutAtTab(joined);
        if (strcmp(joined, text) == 0)
            return static_cast<int16_t>(i);
    }
    // No match answers the same 0 as the first candidate, so callers fall back to the plain
    // variant and cannot tell the two apart.
    return 0;
}

// Most commands first make sure some memory is left; the check reports a
// shortage itself and the command then does nothing.
bool MemoryGuardPasses()
{
    // The reset happens before the check, so it takes effect even when the command is then
    // refused.
    SetAppGlobalLong(kVarUndoTime, 0);
    return CheckFreeMemory() == 0;
}

} // namespace

// Looks the pair up in the hook table and, on a match, sends the owning tool a message. Managers
// is left out because DoManagersCommand searches the table itself and opens the tool's editor
// instead.
int16_t DispatchMenuHook(int16_t menu, int16_t item, const EventRecord* state)
{
    (void)state;
    if (menu == kMenuManagers)
        return 0;
    int32_t index = FindMenuHookEntry(menu, item);
    MenuHookEntry entry;
    if (index < 0 || !GetMenuHookEntry(static_cast<int16_t>(index), &entry))
        return 0;
    Handle table = MenuHookTable();
    // The last argument packs the item into the high 16 bits and the table index into the low 16:
    // item 3 at index 2 gives (3 << 16) | 2 = 196610.
    SendToolMessage(FindToolIndex(entry.code), reinterpret_cast<void*>(static_cast<uintptr_t>(table)),
                    kToolMessageMenuCommand, (static_cast<intptr_t>(item) << 16) | index);
    // The tool's answer to the message is not looked at; finding an entry is enough to keep the
    // built-in handler from running.
    return -1;
}

void DoMenuCommand(uint16_t command, const EventRecord* state)
{
    // The high byte is the menu and the low byte the item: 773 is 0x0305, menu 3 item 5.
    int16_t menu = static_cast<int16_t>(command >> 8);
    int16_t item = static_cast<int16_t>(command & 0xFF);
    // "More..." of a long menu names its real item through the More dialog.
    if (item == kMoreItem) {
        int32_t chosen = ChooseFromMoreList(command);
        // Cancelling leaves before anything is dispatched, so the last remembered command stays as
        // it was.
        if (chosen == 0)
            return;
        // The dialog's answer has 16 bits for each half, so an entry numbered above 255 keeps its
        // number, which the low byte of a command id could not hold.
        menu = static_cast<int16_t>(chosen >> 16);
        item = static_cast<int16_t>(chosen & 0xFFFF);
    }
    if (DispatchMenuHook(menu, item, state) == 0) {
        CommandHandler handler = FindCommandHandler(menu);
        if (handler != nullptr) {
            // Handlers answer nothing, so the steps below run whether the command did its work,
            // was refused for lack of memory or did not know the item.
            handler(item, state);
        } else if (HWND frame = FrameWindow(); frame != 0) {
            DefFrameProc(frame, MdiClientWindow(), WM_COMMAND, command, 0);
        }
    }
    // Managers items remember themselves.
    if (menu != kMenuManagers)
        RememberLastCommand(menu, item, state);
    // The information bar tells what the command left selected (a conversion
    // changes its kind, Group its count) without waiting for the pointer: its
    // repaint, when the program is next idle, ends with the readout.
    if (HWND document = GetActiveDocWindow())
        if (HWND bar = GetDlgItem(document, kInfoBarId))
            InvalidateRect(bar, nullptr, TRUE);
}

// Handles the File items by full command id: item 5 gives (1 << 8) | 5 = 261, which closes the
// active document. No memory check stands in front, so saving and closing stay available when
// memory is short.
void DoFileCommand(int16_t item, const EventRecord* state)
{
    (void)state;
    switch (MenuCommandId(kMenuFile, item)) {
    case 257:
        // An embedded session is ended before the new document is made.
        if (GetAppGlobalShort(kVarEmbedded) != 0)
            OleEndEmbedded();
        NewDocumentFromPrefs();
        break;
    case 258:
        OpenDocumentCommand();
        break;
    case 262:
        // While the document is embedded, this item updates it through OLE instead of saving to a
        // file.
        if (GetAppGlobalShort(kVarEmbedded) != 0)
            UpdateEmbeddedDocument();
        else
            SaveDocumentCommand(0);
        break;
    case 263:
        SaveDocumentCommand(1);
        break;
    case 259:
        PlaceCommand();
        break;
    case 264:
        SaveLayerAsCommand();
        break;
    case 265:
        RevertDocumentCommand();
        break;
    case 269:
        PrintCommand(GetActiveDocWindow());
        break;
    case 271:
        PrinterSetupCommand(FrameWindow());
        break;
    case 261: {
        HWND document = static_cast<HWND>(GetAppGlobalShort(kVarActiveDocWindow));
        // Closing goes through WM_CLOSE rather than destroying the window, so the window procedure
        // handles it as it would a close from the system menu.
        if (document != 0)
            SendMessage(document, WM_CLOSE, 0, 0);
        break;
    }
    case 273:
        if (FrameWindow() != 0)
            SendMessage(FrameWindow(), WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void DoPrintSpecialCommand(int16_t item, const EventRecord*)
{
    switch (MenuCommandId(kMenuPrintSpecial, item)) {
    case 513:
        PrintSelectedLayers();
        break;
    case 514:
        PrintSelectionCommand();
        break;
    default:
        break;
    }
}

void DoEditCommand(int16_t item, const EventRecord* state)
{
    (void)state;
    uint16_t command = MenuCommandId(kMenuEdit, item);
    // Undo runs even when memory is short: it is how the user gets some back.
    if (command == 769) {
        // Returning here also skips the reset of kVarUndoTime that MemoryGuardPasses makes.
        PerformUndo();
        return;
    }
    if (!MemoryGuardPasses())
        return;
    switch (command) {
    case 770:
        DoAgainCommand();
        break;
    case 784:
        if (IsPaintMapOpen() != 0)
            SelectAllPixels(); // "Select Entire Painting"
        else
            SelectAll();
        break;
    case 772:
        CutOrCopyCommand(1, 0);
        break;
    case 773:
        // The variant is taken from the Copy item's text as it stands now, so the command does
        // what the user read in the menu.
        CutOrCopyCommand(0, CopyVariantFromMenuText());
        break;
    case 774:
        PasteCommand(0, PasteVariantFromMenuText());
        break;
    case 775:
        ClearCommand();
        break;
    case 778:
        // Uses the variant shown by the Paste item (774), not by this item's own text.
        PasteSpecialCommand(PasteVariantFromMenuText());
        break;
    case 787:
        DuplicateSelection();
        break;
    case 781:
        OleActivateObject(0);
        break;
    case 782:
        // Only an insertion that reports success counts as a change.
        if (OleInsertObject() != 0)
            AddToChangeCounter(2);
        break;
    case 780:
        OleLinksDialog();
        break;
    default:
        break;
    }
}

// Finds the hook entry for the chosen item and opens that tool's editor; the first match wins. The
// stored item must equal the chosen one exactly, whereas FindMenuHookEntry also accepts offsets
// and wildcards.
void DoManagersCommand(int16_t item, const EventRecord* state)
{
    int16_t count = MenuHookCount();
    for (int16_t index = 0; index < count; ++index) {
        MenuHookEntry entry;
        // An entry that cannot be read is passed over so the ones after it can still match.
        if (!GetMenuHookEntry(index, &entry))
            continue;
        if ((entry.numberFlags & kMenuNumberMask) != kMenuManagers || entry.item != item)
            continue;
        RunToolEditor(FindToolIndex(entry.code));
        break;
    }
    // Runs after the loop, so the choice is recorded even when no entry matched.
    RememberManagerCommand(kMenuManagers, item, state);
}

// Ids are (13 << 8) | item, so Group, 3335, is item 7. An id need not follow a position: 3582 is
// item 254 and is run through the tool found by its four-character code.
void DoObjectCommand(int16_t item, const EventRecord* state)
{
    (void)state;
    if (!MemoryGuardPasses())
        return;
    switch (MenuCommandId(kMenuObject, item)) {
    case 3335:
        GroupCommand();
        break;
    case 3336:
        UngroupCommand();
        break;
    case 3338:
        MakeCompositePathCommand();
        break;
    case 3339:
        BreakCompositePathsCommand();
        break;
    case 3341:
        LockSelection(1);
        break;
    case 3342:
        LockSelection(0);
        break;
    case 3345:
        ReshapeCommand(1);
        break;
    case 3582:
        RunToolMenuCommand(FourCharCodeOf("WARP"));
        break;
    default:
        // Align, Object Specs and Scale belong to tools.
        break;
    }
}

// The four ids, 3585 to 3588, are items 1 to 4 of menu 14. The first two move to an end of the
// stacking order, the others by one step.
void DoArrangeCommand(int16_t item, const EventRecord* state)
{
    (void)state;
    if (!MemoryGuardPasses())
        return;
    switch (MenuCommandId(kMenuArrange, item)) {
    case 3585:
        BringToFront();
        break;
    case 3586:
        SendToBack();
        break;
    case 3587:
        ArrangeSelection(kArrangeStepUp);
        break;
    case 3588:
        ArrangeSelection(kArrangeStepDown);
        break;
    default:
        break;
    }
}

void DoCurvesCommand(int16_t item, const EventRecord* state)
{
    (void)state;
    if (!MemoryGuardPasses())
        return;
    switch (MenuCommandId(kMenuCurves, item)) {
    case 4353:
        SelectAllAnchorsCommand();
        break;
    case 4355:
        // Joining needs exactly two selected objects that CanJoinPaths accepts; any other
        // selection leaves the command without effect or message.
        if (CountSelected() == 2 && CanJoinPaths(GetSelectedObject(0), GetSelectedObject(1)))
            JoinPaths(GetSelectedObject(0), GetSelectedObject(1));
        break;
    case 4357:
        SmoothCommand(1);
        break;
    case 4358:
        SmoothCommand(0);
        break;
    default:
        break;
    }
}

// No memory check precedes these commands. Ids 4861 and 4862 are items 253 and 254 of this menu,
// just below 4865, where the Show/Hide menu's ids begin.
void DoLayoutCommand(int16_t item, const EventRecord* state)
{
    (void)state;
    switch (MenuCommandId(kMenuLayout, item)) {
    case 4623:
        ToggleSnapToGrid();
        break;
    case 4613:
        NewViewCommand();
        break;
    case 4621:
        ToggleGuidesShown();
        break;
    case 4861:
        RunToolMenuCommand(FourCharCodeOf("DSzM"));
        break;
    case 4862:
        RunToolMenuCommand(FourCharCodeOf("Peep"));
        break;
    default:
        break;
    }
}

void DoShowHideCommand(int16_t item, const EventRecord* state)
{
    (void)state;
    // Most items only pick the global to toggle here and share the code after the switch.
    int32_t variable = 0;
    switch (MenuCommandId(kMenuShowHide, item)) {
    case 4865:
        variable = kVarInfoBar;
        break;
    case 4866:
        AddToChangeCounter(2);
        // The size readout keeps its state behind its own functions rather than in a global
        // toggled here, so this item finishes by itself.
        SetSizeReadoutShown(!SizeReadoutShown());
        return;
    case 4867:
        variable = kVarGridShown;
        break;
    case 4868:
        variable = kVarPageBreaks;
        break;
    case 4870:
        variable = kVarRulersShown;
        break;
    default:
        // Unknown items leave before the change counter is touched.
        return;
    }
    AddToChangeCounter(2);
    // Must come before the calls below, which read the global again to learn the new state.
    ToggleByte(variable);
    if (variable == kVarRulersShown)
        ShowRulers(GetActiveDocWindow(), GetAppGlobalByte(kVarRulersShown));
    if (variable == kVarInfoBar) {
        // The window's own state is what its layout reads on every resize.
        HWND window = GetActiveDocWindow();
        // The switch is kept twice, in the program global and in the window's document state; both
        // must agree or the next resize would lay the window out with the old setting.
        if (window)
            GetDocumentStatePtr(window, 1)->displayFlag238 = GetAppGlobalByte(kVarInfoBar);
        ShowInfoBar(window, GetAppGlobalByte(kVarInfoBar));
    }
    // The grid and the page breaks are drawn in the view.
    if (variable == kVarGridShown || variable == kVarPageBreaks)
        InvalidateActiveView();
}

// Redraws the active view from the drawing itself: erased first, hit tests
// and the backing store forgotten.
static void RefreshActiveView()
{
    // The erase flag is raised only around the invalidation, then the saved flags are put back so
    // that later invalidations keep their usual behaviour.
    uint8_t flags = GetAppGlobalByte(kVarViewFlags);
    SetAppGlobalByte(kVarViewFlags, static_cast<uint8_t>(flags | kViewFlagErase));
    InvalidateActiveView();
    SetAppGlobalByte(kVarViewFlags, flags);
    // UpdateWindow paints at once instead of waiting for the message queue, so the view is redrawn
    // before the lines below run.
    if (HWND view = GetActiveView())
        UpdateWindow(view);
    SetAppGlobalShort(kVarHitTestStamp, -1);
    InvalidateBackingStore();
}

void DoDisplayCommand(int16_t item, const EventRecord* state)
{
    (void)state;
    uint16_t command = MenuCommandId(kMenuDisplay, item);
    switch (command) {
    case 5121:
    case 5122:
    case 5123:
        // Three exclusive modes come from two flags: 5121 sets outline only, 5122 sets the
        // PostScript flag only, and 5123 clears both. Both are written each time so that no
        // earlier mode lingers.
        SetOutlineViewFlag(command == 5121);
        SetAppGlobalShort(kVarDisplayPostScript, command == 5122 ? 1 : 0);
        RefreshActiveView();
        break;
    case 5125:
        // Redraws without changing the display mode.
        RefreshActiveView();
        break;
    default:
        break;
    }
}

void DoViewsCommand(int16_t item, const EventRecord* state)
{
    (void)state;
    switch (MenuCommandId(kMenuViews, item)) {
    case 5377:
        HomeView(GetActiveView());
        break;
    case 5379:
    case 5380:
        // Items 3 and 4 share this case: 5379 & 0xFF is 3, so item 3 passes 1 and item 4 passes 0.
        // The view is redrawn about its centre only when ZoomInOut answers nonzero, and the scale
        // is read after that call.
        if (ZoomInOut(item == (5379 & 0xFF) ? 1 : 0) != 0)
            ZoomAboutCenter(GetViewScale());
        break;
    case 5378:
        ReduceToFit();
        break;
    default:
        // Named views have no fixed ids, so items not listed above are passed on by number.
        DoViewsMenuItem(item);
        break;
    }
}

void DoWindowCommand(int16_t item, const EventRecord* state)
{
    (void)state;
    HWND client = MdiClientWindow();
    // The arranging messages need an MDI client, and without one the palette and viewer items do
    // nothing either.
    if (client == 0)
        return;
    switch (MenuCommandId(kMenuWindow, item)) {
    case 7681:
        SendMessage(client, WM_MDICASCADE, 0, 0);
        break;
    case 7682:
        SendMessage(client, WM_MDITILE, 0, 0);
        break;
    case 7683:
        SendMessage(client, WM_MDIICONARRANGE, 0, 0);
        break;
    case 7684:
        // The window's existence is the toggle state; no separate flag is kept.
        if (ActualSizeViewWindow() != 0)
            HideActualSizeView(0);
        else
            ShowActualSizeView(0);
        break;
    case 7685:
        ToggleClipboardViewer();
        break;
    case 7686:
        ToggleToolPaletteWindow(kGroupPaint);
        break;
    case 7687:
        ToggleToolPaletteWindow(kGroupObject);
        break;
    case 7688:
        ToggleToolPaletteWindow(kGroupEffect);
        break;
    default:
        break;
    }
}

void DoHelpCommand(int16_t item, const EventRecord* state)
{
    (void)state;
    // Ids 7938 to 7942 map in order onto help keywords 3539 to 3543: 7940 gives 3539 + 2 = 3541.
    // Id 7943 matches no branch and does nothing.
    uint16_t command = MenuCommandId(kMenuHelp, item);
    if (command == 7944)
        ShowAboutBox();
    else if (command == 7937)
        ShowHelpTopic(1);
    else if (command >= 7938 && command <= 7942)
        ShowHelpKeyword(3539 + (command - 7938));
}

int16_t CopyVariantFromMenuText()
{
    // The answer is the index in this list, not the string id: a match on 259 answers 1.
    // Reordering the list changes what CutOrCopyCommand is told.
    static constexpr UINT kCandidates[] = {253, 259, 258};
    return VariantFromMenuText(773, 252, kCandidates, 3);
}

int16_t PasteVariantFromMenuText()
{
    // As with Copy, the order sets the variant: 255, 260, 261 and 262 answer 0 to 3, and 255 is
    // also the fallback.
    static constexpr UINT kCandidates[] = {255, 260, 261, 262};
    return VariantFromMenuText(774, 254, kCandidates, 4);
}
