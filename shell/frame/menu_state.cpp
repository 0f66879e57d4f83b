/*
 * Decides which items of a pop-up menu are live, ticked or renamed, from the open document, the
 * selection, the editing mode and the clipboard. UpdateMenuState turns the pop-up handle into a
 * menu number, looks up a handler in kHandlers, greys the whole pop-up and lets the handler switch
 * on what applies, so an early return in a handler leaves the remaining items grey. The pass over
 * tool-registered items comes last and adds to the handler's result. State is read afresh from the
 * program variables at each call; the one thing kept between calls is the list of pop-ups already
 * seen.
 */
#include "shell/frame/clipboard_viewer.h"
#include "shell/frame/menu_state.h"
#include "shell/frame/window_palettes.h"
#include "shell/document/size_readout.h"
#include "shell/document/actual_size_view.h"
#include "shell/editing/lock_command.h"
#include "shell/palettes/tool_palettes.h"
#include "shapes/geometry/object_point_lists.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/four_char_code.h"
#include "core/memory.h"
#include "document/file_commands_ole.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_fields.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "render/zoom_refresh.h"
#include "shell/frame/again_command.h"
#include "shell/frame/frame_window.h"
#include "core/tool_menus.h"
#include "shell/frame/menu_numbers.h"
#include "shell/app/interface_drawing.h"
#include "shapes/pointedit/point_commands.h"
#include "document/object_attributes.h"
#include "text/font_menu.h"
#include "text/text_edit.h"
#include "text/text_layout.h"
#include "text/text_record.h"
#include "win/resource.h"
#include "win/user.h"

namespace {

// Program variables read here.
constexpr int32_t kVarToolsMenuFlag = 2;
constexpr int32_t kVarCurrentLayer = 5;
constexpr int32_t kVarCurrentTool = 6;
constexpr int32_t kVarRecordsInUse = 7;
constexpr int32_t kVarPaintSelection = 19;
constexpr int32_t kVarLayerCount = 26;
constexpr int32_t kVarOpenDocuments = 28;
constexpr int32_t kVarMode = 29;
constexpr int32_t kVarSelectionState = 43;
constexpr int32_t kVarDisplayPostScript = 53;
constexpr int32_t kVarWireFrame = 51;
constexpr int32_t kVarChangeCounter = 58;
constexpr int32_t kVarRulersShown = 104;
// Read as a long double through AccessAppGlobal, unlike its neighbours, which are fetched as
// shorts or bytes.
constexpr int32_t kVarGridStep = 140;
constexpr int32_t kVarGridShown = 148;
constexpr int32_t kVarPageBreaks = 237;
constexpr int32_t kVarInfoBar = 238;
constexpr int32_t kVarEffectHandles = 333;

constexpr int16_t kModePaintEditing = 30;
constexpr int16_t kSelectionNone = -1;
constexpr int16_t kSelectionObjects = 1;
constexpr int16_t kSelectionEffectFrame = 97;
constexpr uint8_t kKindPaint = 55;
constexpr uint8_t kKindText = 2;
constexpr uint8_t kKindPolygon = 9;
constexpr uint8_t kKindBezier = 10;
constexpr uint8_t kKindContainer = 99;
constexpr int16_t kSelectionContainer = 1;
// Several bits stand for one key. The handlers test for a non-zero AND, so one set bit out of the
// mask is enough.
constexpr uint16_t kModifierShiftBits = 0x0204;
constexpr uint16_t kModifierCtrlBits = 0x0818;

// Buffer size with the terminating zero, so a text part holds at most 127 characters and longer
// ones are cut.
constexpr int kTextLength = 128;

// The seen list is a packed array of these in one memory block. Entries are copied in and out with
// memcpy, so the layout here fixes the stride.
struct SeenEntry {
    uint16_t popup;
    uint16_t second;
};

// Zero until the first pop-up is noted. The number of entries is not stored: it is the block size
// divided by sizeof(SeenEntry), so the block must be grown by exactly one entry at a time.
Handle gSeenList = 0;

// The guard used by the handlers. Layer, selection and document queries below it count on an open
// document.
bool HaveDocuments()
{
    return GetAppGlobalShort(kVarOpenDocuments) > 0;
}

int16_t SelectionState()
{
    return GetAppGlobalShort(kVarSelectionState);
}

bool PaintEditing()
{
    return GetAppGlobalShort(kVarMode) == kModePaintEditing;
}

// Paint editing has a floating selection and no effect handles show.
bool PaintSelectionShown()
{
    return GetAppGlobalShort(kVarPaintSelection) != 0 && PaintEditing() &&
           GetAppGlobalShort(kVarEffectHandles) == 0;
}

// The text engine answers -1 when no object is being edited; object 0 would count as edited.
bool TextEdited()
{
    return TEEditedObject() != -1;
}

// Asks for an edited object before touching the record. The ends are compared for inequality, so a
// selection counts whichever end is larger, and a bare caret does not.
bool TextSelectionNotEmpty()
{
    if (!TextEdited())
        return false;
    const TextEditRecord* record = TERecordPtr(TEGlobalRecord());
    return record != nullptr && record->selEnd != record->selStart;
}

bool ClipboardHoldsAnyFormat()
{
    return CountClipboardFormats() > 0;
}

// Works by command ID, which Windows also looks for in sub-menus. An ID that is not there changes
// nothing, so callers need not test for the item first.
void EnableItem(HMENU popup, UINT id, bool on)
{
    EnableMenuItem(popup, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

// Positions are 1-based here and 0-based in Windows: position 14 becomes index 13. Used for items
// that open a pop-up, since these have no command ID to name them by.
void EnablePosition(HMENU popup, int position, bool on)
{
    EnableMenuItem(popup, static_cast<UINT>(position - 1), MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
}

void CheckItem(HMENU popup, UINT id, bool on)
{
    CheckMenuItem(popup, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void CheckPosition(HMENU popup, int position, bool on)
{
    CheckMenuItem(popup, static_cast<UINT>(position - 1), MF_BYPOSITION | (on ? MF_CHECKED : MF_UNCHECKED));
}

// GetMenuItemCount answers -1 for a bad handle, and the loop then does not run.
void DisableAllItems(HMENU popup)
{
    for (int position = GetMenuItemCount(popup); position >= 1; --position)
        EnablePosition(popup, position, false);
}

void EnableAllItems(HMENU popup)
{
    for (int position = GetMenuItemCount(popup); position >= 1; --position)
        EnablePosition(popup, position, true);
}

// The item's text becomes `text`; when `text` has no tab the accelerator text
// after the item's own tab is kept.
void SetMenuItemText(HMENU popup, UINT id, const char* text)
{
    char current[kTextLength];
    // Twice the part size, because a full new text and the old accelerator tail may have to fit
    // together.
    char joined[kTextLength * 2];
    snprintf(joined, sizeof joined, "%s", text);
    // A caller that supplies its own tab wins. Otherwise "&Edit Curve" over an item reading
    // "&Old\tCtrl+E" becomes "&Edit Curve\tCtrl+E".
    if (strchr(text, '\t') == nullptr && GetMenuString(popup, id, current, sizeof current, MF_BYCOMMAND) > 0) {
        const char* tab = strchr(current, '\t');
        if (tab != nullptr)
            snprintf(joined, sizeof joined, "%s%s", text, tab);
    }
    // The state is -1 when the pop-up has no such item; leaving here keeps ModifyMenu from being
    // called for it.
    UINT state = GetMenuState(popup, id, MF_BYCOMMAND);
    if (state == static_cast<UINT>(-1))
        return;
    // ModifyMenu replaces the item's flags along with its text, so the grey and check bits are
    // carried over by hand. Renaming is therefore independent of enabling, and the two may come in
    // either order.
    UINT keep = state & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    ModifyMenu(popup, id, MF_BYCOMMAND | MF_STRING | keep, id, joined);
}

int LoadText(UINT id, char* buffer, int size)
{
    // Cleared first, so ID 0 or a string that fails to load leaves a valid empty text that callers
    // can join without testing the result.
    buffer[0] = '\0';
    if (id == 0)
        return 0;
    return LoadString(ProgramResourceInstance(), id, buffer, size);
}

// --- one handler per pop-up ---

void UpdateFileMenu(HMENU popup, const EventRecord*)
{
    // These three stay available with no document open, so they come before the guard.
    EnableItem(popup, 257, true);
    EnableItem(popup, 258, true);
    EnableItem(popup, 273, true);
    if (!HaveDocuments())
        return;
    for (UINT id : {259u, 261u, 263u, 264u, 269u, 271u})
        EnableItem(popup, id, true);
    EnablePosition(popup, 14, true);  // Print Special
    int16_t counter = GetAppGlobalShort(kVarChangeCounter);
    // Both items need the counter above 1, and 265 also needs it odd and a stored path. With a
    // path, counter 2 enables 262 alone, 3 enables both, and 1 enables neither.
    EnableItem(popup, 262, counter > 1);
    const uint8_t* path = AppGlobalAddress(77);
    // A path that starts with the zero byte counts as absent, just as a null address does.
    bool hasPath = path != nullptr && path[0] != '\0';
    EnableItem(popup, 265, counter > 1 && (counter & 1) && hasPath);
}

void UpdatePrintSpecialMenu(HMENU popup, const EventRecord*)
{
    if (!HaveDocuments())
        return;
    EnableItem(popup, 513, GetAppGlobalShort(kVarLayerCount) > 1);
    EnableItem(popup, 514, SelectionState() == kSelectionObjects);
}

// The texts follow the modifier keys held when the pop-up opens. In the calls for 773 and 774 a
// modifier variant fills the middle part and drops the suffix string, while the plain variant does
// the reverse.
void UpdateEditTexts(HMENU popup, uint16_t modifiers)
{
    SetItemTextFromStrings(popup, 772, 250, 0, 251);
    // Shift is tested before Ctrl here and after it for item 774. With both held, 773 takes string
    // 258 and 774 takes string 261.
    if (modifiers & kModifierShiftBits)
        SetItemTextFromStrings(popup, 773, 252, 258, 0);
    else if (modifiers & kModifierCtrlBits)
        SetItemTextFromStrings(popup, 773, 252, 259, 0);
    else
        SetItemTextFromStrings(popup, 773, 252, 0, 253);
    // Paint editing rules out both variants, so there item 774 keeps its plain text whatever keys
    // are held.
    if (!PaintEditing() && (modifiers & kModifierCtrlBits))
        SetItemTextFromStrings(popup, 774, 254, 261, 0);
    else if (!PaintEditing() && (modifiers & kModifierShiftBits))
        SetItemTextFromStrings(popup, 774, 254, 262, 0);
    else
        SetItemTextFromStrings(popup, 774, 254, 0, 255);
}

// Select All names what the current tool selects.
void UpdateSelectAllText(HMENU popup)
{
    char text[kTextLength];
    int16_t tool = GetAppGlobalShort(kVarCurrentTool);
    // Carried in the text itself: the tab in it tells SetMenuItemText not to append the item's old
    // accelerator.
    const char* accelerator = "\tCtrl+A";
    // Text editing takes precedence over paint editing, so this branch applies only while no text
    // object is being edited.
    if (PaintEditing() && !TextEdited()) {
        snprintf(text, sizeof text, "Select Entire P&ainting%s", accelerator);
    } else if (TextEdited() || tool == 2) {
        snprintf(text, sizeof text, "Select &All Text%s", accelerator);
    } else if ((tool >= 3 && tool <= 7) || tool == 9 || tool == 10 || tool == 18) {
        char kind[kTextLength];
        // The kind name is string 3000 plus the tool number, so tool 4 loads string 3004. The
        // format then adds an "s" for the plural.
        LoadText(static_cast<UINT>(3000 + tool), kind, sizeof kind);
        snprintf(text, sizeof text, "Select &All %ss%s", kind, accelerator);
    } else {
        snprintf(text, sizeof text, "Select &All %s", accelerator);
    }
    SetMenuItemText(popup, 784, text);
}

// Insert Object always; Links with linked objects in the drawing; Object,
// named after it, for a single selected OLE object.
void UpdateOleItems(HMENU popup)
{
    EnableItem(popup, 782, true);
    OleEnableVerbMenuItem(popup);
    EnableItem(popup, 780, OleLinkObjectsInDoc() != 0);
    // Item 781 acts on one object, so with none or several it keeps the grey state it came in
    // with.
    if (SelectedObjectCount() != 1)
        return;
    // With a count of exactly 1 the selected object is child 0 of the selection container.
    int16_t object = GetChildObject(kSelectionContainer, 0);
    const ObjectRecord* record = GetObjectRecord(object);
    // The kind alone is not enough: the tool code must also be MOLE for the object to be asked for
    // its OLE class name.
    if (record == nullptr || record->kind != kKindExternal || record->toolCode != FourCharCodeOf("MOLE"))
        return;
    char text[320];
    OleClassName(text, object);
    if (text[0] == '\0')
        return;
    // Written directly rather than through SetMenuItemText, so the new text replaces the whole
    // item and no old accelerator tail is kept.
    ModifyMenu(popup, 781, MF_BYCOMMAND | MF_STRING, 781, text);
    EnableItem(popup, 781, true);
}

void UpdateEditMenu(HMENU popup, const EventRecord* state)
{
    if (!HaveDocuments())
        return;
    // The event record may be null; that counts as no modifier keys held.
    uint16_t modifiers = state != nullptr ? state->modifiers : 0;
    UpdateOleItems(popup);
    UpdateUndoItem(popup);
    UpdateAgainItem(popup);
    UpdateEditTexts(popup, modifiers);
    // With Shift held, item 773 is live even when nothing is selected, so this stands apart from
    // the selection tests below.
    if (modifiers & kModifierShiftBits)
        EnableItem(popup, 773, true);
    // Selected objects are looked at before a paint or text selection. Item 787 belongs to the
    // object case alone.
    if (SelectedObjectCount() > 0) {
        for (UINT id : {772u, 773u, 775u, 787u})
            EnableItem(popup, id, true);
    } else if (PaintSelectionShown() || TextSelectionNotEmpty()) {
        for (UINT id : {772u, 773u, 775u})
            EnableItem(popup, id, true);
    }
    // The test is for any format at all, not one this program can read.
    if (ClipboardHoldsAnyFormat()) {
        EnableItem(popup, 774, true);
        EnableItem(popup, 778, true);
    }
    EnablePosition(popup, 9, true);  // Edit Special
    UpdateSelectAllText(popup);
    // Two records is the threshold IsDocumentEmpty also uses: below it there is taken to be
    // nothing to select.
    EnableItem(popup, 784, GetAppGlobalShort(kVarRecordsInUse) >= 2);
}

void UpdateEditSpecialMenu(HMENU popup, const EventRecord*)
{
    if (!HaveDocuments())
        return;
    bool clipboard = ClipboardHoldsAnyFormat();
    for (UINT id : {1025u, 1026u, 1027u})
        EnableItem(popup, id, clipboard);
    // The clipboard group and the selection group are set independently, so one can be live while
    // the other is grey.
    bool selected = SelectedObjectCount() > 0;
    for (UINT id : {1029u, 1030u, 1031u})
        EnableItem(popup, id, selected);
    EnableItem(popup, 1033, true);
    EnableItem(popup, 1035, true);
}

void UpdateManagersMenu(HMENU popup, const EventRecord*)
{
    if (HaveDocuments())
        EnableAllItems(popup);
}

// The range is clamped to the items present, so a shorter pop-up does no harm.
void UpdateTextMenu(HMENU popup, const EventRecord*)
{
    if (HaveDocuments())
        EnableItemRange(popup, 1, 6);
}

// The text sub-menus: their check marks follow the current text attributes,
// which the text engine keeps.
void UpdateRangeMenu(HMENU popup, int last)
{
    if (HaveDocuments())
        EnableItemRange(popup, 1, last);
}

void UpdateFontMenuState(HMENU popup, const EventRecord*)
{
    if (HaveDocuments())
        UpdateFontMenu(popup);
}

void UpdateSizeMenu(HMENU popup, const EventRecord*)
{
    UpdateRangeMenu(popup, 14);
}

void UpdateStyleMenu(HMENU popup, const EventRecord*)
{
    UpdateRangeMenu(popup, 11);
}

void UpdateJustificationMenu(HMENU popup, const EventRecord*)
{
    UpdateRangeMenu(popup, 4);
}

void UpdateLeadingMenu(HMENU popup, const EventRecord*)
{
    UpdateRangeMenu(popup, 6);
}

void UpdateKerningMenu(HMENU popup, const EventRecord*)
{
    UpdateRangeMenu(popup, 8);
}

void UpdateArrangeMenu(HMENU popup, const EventRecord*)
{
    // With nothing selected the whole pop-up stays grey, the layer items included.
    if (!HaveDocuments() || SelectedObjectCount() == 0)
        return;
    EnableItemRange(popup, 1, 4);
    // Moving between layers needs a second layer to move to.
    bool layers = GetAppGlobalShort(kVarLayerCount) > 1;
    EnablePosition(popup, 6, layers);
    EnablePosition(popup, 7, layers);
}

void UpdateLayoutMenu(HMENU popup, const EventRecord*)
{
    if (!HaveDocuments())
        return;
    for (int position : {1, 2, 4, 5, 7})
        EnablePosition(popup, position, true);
    EnableItem(popup, 4621, true);
    EnableItem(popup, 4623, true);
    const DocumentState* document = reinterpret_cast<const DocumentState*>(ActiveDocumentState());
    int16_t guidesOn;
    // Copied out as two raw bytes, so the read does not depend on how the field is aligned within
    // the document state.
    memcpy(&guidesOn, reinterpret_cast<const uint8_t*>(document) + offsetof(DocumentState, guidesOn), 2);
    CheckItem(popup, 4621, guidesOn != 0);
    // Set to zero beforehand. A zero step means no grid, and item 4623 then shows no check mark.
    long double step = 0;
    AccessAppGlobal(kVarGridStep, &step, kAppGlobalGet);
    CheckItem(popup, 4623, step != 0);
}

void UpdateShowHideMenu(HMENU popup, const EventRecord*)
{
    if (!HaveDocuments())
        return;
    // The five items can always be toggled while a document is open; only their check marks depend
    // on state. CheckPosition is called for on and off alike, because old marks survive from the
    // last time the pop-up opened.
    EnableItemRange(popup, 1, 5);
    CheckPosition(popup, 1, GetAppGlobalByte(kVarInfoBar) != 0);
    CheckPosition(popup, 2, SizeReadoutShown());
    CheckPosition(popup, 3, GetAppGlobalByte(kVarGridShown) != 0);
    CheckPosition(popup, 4, GetAppGlobalByte(kVarPageBreaks) != 0);
    CheckPosition(popup, 5, GetAppGlobalByte(kVarRulersShown) != 0);
}

void UpdateDisplayMenu(HMENU popup, const EventRecord*)
{
    if (!HaveDocuments())
        return;
    EnableItemRange(popup, 1, 5);
    bool wireFrame = GetAppGlobalShort(kVarWireFrame) != 0;
    bool postScript = GetAppGlobalShort(kVarDisplayPostScript) != 0;
    CheckItem(popup, 5121, wireFrame);
    CheckItem(popup, 5122, postScript);
    // Checked when neither special display is on. Both flags are read separately, so 5121 and 5122
    // can carry marks at the same time.
    CheckItem(popup, 5123, !wireFrame && !postScript);
}

void UpdateViewsMenu(HMENU popup, const EventRecord*)
{
    if (!HaveDocuments())
        return;
    // Switches everything on and then takes back the zoom direction that has reached its limit, so
    // order matters here.
    EnableAllItems(popup);
    // The scale is compared as a base-2 logarithm, which makes the two limits symmetrical around
    // actual size: scale 1 gives 0, scale 2 gives 1 and scale 1/2 gives -1. The result is
    // fixed-point, hence the limit times kFixedOne.
    Fixed log2 = Log2OfScale(GetViewScale());
    if (log2 >= kZoomStepLimit * kFixedOne)
        EnableItem(popup, 5379, false);
    if (log2 <= -kZoomStepLimit * kFixedOne)
        EnableItem(popup, 5380, false);
}

void UpdateLayersMenu(HMENU popup, const EventRecord*)
{
    if (!HaveDocuments())
        return;
    EnableAllItems(popup);
    int16_t count = GetAppGlobalShort(kVarLayerCount);
    int16_t current = GetAppGlobalShort(kVarCurrentLayer);
    int visible = 0;
    int otherVisible = 0;
    // With three layers, layer 2 is at position 7 and layer 0 at position 9. A layer without a
    // record is passed over: its check mark is left alone and it is not counted as visible.
    for (int16_t layer = 0; layer < count; ++layer) {
        const LayerRecord* record = GetLayerRecord(layer);
        if (record == nullptr)
            continue;
        bool shown = record->active != 0;
        // The comparisons count as 0 or 1, so these lines are tallies of visible layers with and
        // without the current one.
        visible += shown;
        otherVisible += shown && layer != current;
        // Layers are listed from position 7, the top layer first.
        CheckPosition(popup, 7 + (count - 1 - layer), layer == current);
    }
    // With three layers and only the current one visible, the tallies are 1 and 0: item 5634 is
    // live and the other three are grey. With all three visible it is the reverse.
    EnableItem(popup, 5633, otherVisible > 0);
    EnableItem(popup, 5634, visible < count);
    EnableItem(popup, 5636, visible > 1);
    EnableItem(popup, 5637, visible > 1);
}

// Send To Layer and Copy To Layer: every layer but the current one, which
// is a target too while the selection spans layers.
void UpdateLayerTargetMenu(HMENU popup, const EventRecord*)
{
    if (!HaveDocuments())
        return;
    EnableAllItems(popup);
    int16_t count = GetAppGlobalShort(kVarLayerCount);
    int16_t current = GetAppGlobalShort(kVarCurrentLayer);
    // The list runs from the top layer down, starting at position 1. With three layers, current
    // layer 2 greys position 1 and current layer 0 greys position 3.
    if (!MultiLayerSelection())
        EnablePosition(popup, count - current, false);
}

void UpdateRotateMenu(HMENU popup, const EventRecord*)
{
    if (HaveDocuments() && (SelectedObjectCount() > 0 || PaintSelectionShown()))
        EnableItemRange(popup, 1, 7);
}

void UpdateSpecialEffectsMenu(HMENU popup, const EventRecord*)
{
    if (!HaveDocuments())
        return;
    // A floating paint selection is settled first and ends the handler, so the single-object rules
    // below do not affect it.
    if (PaintSelectionShown()) {
        EnableItemRange(popup, 1, 5);
        return;
    }
    if (SelectedObjectCount() != 1)
        return;
    bool text = GetObjectKind(GetChildObject(kSelectionContainer, 0)) == kKindText;
    for (UINT id : {6913u, 6915u, 6916u, 6917u})
        EnableItem(popup, id, true);
    // Text objects get the other four effects but not this one.
    EnableItem(popup, 6914, !text);
}

void UpdateImageEffectsMenu(HMENU popup, const EventRecord*)
{
    int16_t selected = SelectedObjectCount();
    bool paintSelection = PaintSelectionShown();
    // Either kind of selection is enough to go on. With a paint selection and no objects, the loop
    // below runs zero times.
    if (!HaveDocuments() || (selected == 0 && !paintSelection))
        return;
    // Needs the paint selection variable to be exactly 12; another non-zero value counts as a
    // selection for 7169 and 7170 but not for this item.
    EnableItem(popup, 7172, GetAppGlobalShort(kVarPaintSelection) == 12);
    EnableItem(popup, 7169, paintSelection);
    EnableItem(popup, 7170, paintSelection);
    int paintObjects = 0;
    // Counts the paint objects in the selection. One picks string 166 and several pick 167; with
    // none the item keeps its old text and stays grey.
    for (int16_t i = 0; i < selected; ++i)
        paintObjects += GetObjectKind(GetChildObject(kSelectionContainer, i)) == kKindPaint;
    if (paintObjects > 0) {
        SetItemTextFromString(popup, 7171, paintObjects == 1 ? 166 : 167);
        EnableItem(popup, 7171, true);
    }
}

void UpdateLassoMenu(HMENU popup, const EventRecord*)
{
    if (!HaveDocuments())
        return;
    // A running effect on the selection does not grey them: the command
    // ends the effect first.
    if (PaintEditing() && GetAppGlobalShort(kVarPaintSelection) != 0) {
        for (UINT id : {7425u, 7426u, 7428u, 7429u, 7430u})
            EnableItem(popup, id, true);
        return;
    }
    // Outside paint editing the pop-up offers a single operation on exactly two objects, of which
    // at least one must be a paint object.
    if (SelectionState() != kSelectionObjects || SelectedObjectCount() != 2)
        return;
    bool paint = GetObjectKind(GetChildObject(kSelectionContainer, 0)) == kKindPaint ||
                 GetObjectKind(GetChildObject(kSelectionContainer, 1)) == kKindPaint;
    EnableItem(popup, 7427, paint);
}

// The text of an item that opens a pop-up, which has no command of its own.
void SetPopupItemText(HMENU popup, int position, const char* text)
{
    // The sub-menu handle is fetched because ModifyMenu takes it in place of a command ID. Handing
    // the same one back keeps the item opening the same pop-up.
    HMENU sub = GetSubMenu(popup, position - 1);
    if (sub == 0)
        return;
    // For an item with a sub-menu, GetMenuState puts that menu's item count in the high byte. The
    // mask drops the count, which would otherwise be passed on as item flags.
    UINT keep = GetMenuState(popup, static_cast<UINT>(position - 1), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED);
    ModifyMenu(popup, static_cast<UINT>(position - 1), MF_BYPOSITION | MF_POPUP | MF_STRING | keep, sub, text);
}

void UpdateEffectsMenu(HMENU popup, const EventRecord* state)
{
    if (!HaveDocuments())
        return;
    int16_t selected = SelectedObjectCount();
    bool paintSelection = PaintSelectionShown();
    // With nothing selected, paint editing still gets positions 11 to 13, and outside it the whole
    // pop-up stays grey.
    if (selected == 0 && !paintSelection) {
        if (PaintEditing())
            EnableItemRange(popup, 11, 13);
        return;
    }
    EnableItemRange(popup, 11, 13);
    EnableItemRange(popup, 5, 7);
    // Ctrl switches three texts to their other variant: strings 163, 164 and 165 in place of 160,
    // 161 and 162. The choice is made once, when the pop-up opens.
    bool copy = state != nullptr && (state->modifiers & kModifierCtrlBits) != 0;
    char text[kTextLength];
    LoadText(copy ? 163 : 160, text, sizeof text);
    SetPopupItemText(popup, 1, text);
    LoadText(copy ? 164 : 161, text, sizeof text);
    SetPopupItemText(popup, 2, text);
    SetItemTextFromString(popup, 5891, copy ? 165 : 162);
    EnablePosition(popup, 1, true);
    EnablePosition(popup, 2, true);
    // A paint selection can reach this point with no objects selected; the item then stays grey.
    EnableItem(popup, 5891, selected == 1);
}

// Object: what the selected objects allow.
void UpdateObjectMenu(HMENU popup, const EventRecord*)
{
    int16_t selected = SelectedObjectCount();
    if (!HaveDocuments() || selected == 0)
        return;
    EnablePosition(popup, 1, true);  // Arrange
    EnablePosition(popup, 19, SelectionState() == kSelectionObjects);  // Convert To
    // Items are switched on as the objects are visited, so a mixed selection offers the sum of
    // what its members allow, apart from the composite case at the end of the loop.
    for (int16_t i = 0; i < selected; ++i) {
        int16_t object = GetChildObject(kSelectionContainer, i);
        uint8_t kind = GetObjectKind(object);
        if (kind == kKindPolygon || kind == kKindBezier)
            EnablePosition(popup, 16, true);  // Curves
        uint16_t flags = GetObjectFlags(object);
        // A selection holding both a locked and an unlocked object gets both items.
        EnableItem(popup, (flags & kObjectLocked) ? 3342 : 3341, true);
        // A container with the composite flag behaves as a curve, one without it as a group. The
        // tests below rely on this split.
        bool composite = kind == kKindContainer && (flags & kObjectCompositePath) != 0;
        if (kind == kKindContainer && !composite)
            EnableItem(popup, 3336, true);
        if (composite) {
            SetMenuItemText(popup, 3345, "&Edit Curve");
            EnableItem(popup, 3345, true);
            EnableItem(popup, 3339, true);
        }
        // Composites were dealt with above; here a plain polygon or curve gets the same item, but
        // only when it is alone.
        if (selected == 1 && (kind == kKindPolygon || kind == kKindBezier)) {
            SetMenuItemText(popup, 3345, kind == kKindPolygon ? "&Edit Polygon" : "&Edit Curve");
            EnableItem(popup, 3345, true);
        }
        if (selected == 1 && (kind == kKindText || (kind == kKindContainer && !composite)))
            EnableItem(popup, 3338, true);
        // Takes back what the composite branch has just switched on. In a multiple selection no
        // other branch enables 3345, so it ends up grey whatever the order of the objects.
        if (selected > 1 && composite)
            EnableItem(popup, 3345, false);
    }
    // The loop looks at one object at a time, and joining depends on the pair, so this is asked
    // separately.
    if (selected == 2
        && CanJoinPaths(GetChildObject(kSelectionContainer, 0), GetChildObject(kSelectionContainer, 1)))
        EnablePosition(popup, 16, true);  // Curves
    if (selected > 1) {
        EnableItem(popup, 3335, true);
        EnableItem(popup, 3338, true);
    }
}

// Curves: Smooth or Unsmooth by each selected polygon's smoothing, Select All
// Anchors with an object in point editing, Join for two joinable paths.
void UpdateCurvesMenu(HMENU popup, const EventRecord*)
{
    int16_t selected = SelectedObjectCount();
    if (!HaveDocuments() || selected == 0)
        return;
    for (int16_t i = 0; i < selected; ++i) {
        int16_t object = GetChildObject(kSelectionContainer, i);
        // Bit 1 of the flags marks a smoothed polygon and selects 4358; a clear bit selects 4357.
        // With polygons of both sorts selected, both items are live.
        if (GetObjectKind(object) == kKindPolygon)
            EnableItem(popup, (GetObjectFlags(object) & 1) ? 4358 : 4357, true);
        if (IsObjectInPointEdit(object))
            EnableItem(popup, 4353, true);
    }
    // The pair test is made for exactly two objects; with another count the join item stays grey.
    if (selected == 2)
        EnableItem(popup, 4355, CanJoinPaths(GetChildObject(kSelectionContainer, 0),
                                             GetChildObject(kSelectionContainer, 1)) != 0);
}

// Convert To: what every selected object can become.
void UpdateConvertToMenu(HMENU popup, const EventRecord*)
{
    int16_t selected = SelectedObjectCount();
    if (!HaveDocuments() || SelectionState() != kSelectionObjects || selected == 0)
        return;
    // Starts from everything allowed and strikes out what an object rules out, so one unsuitable
    // object is enough to grey an item.
    bool bezier = true, polygon = true, group = true;
    for (int16_t i = 0; i < selected; ++i) {
        int16_t object = GetChildObject(kSelectionContainer, i);
        // One locked object or guide rules out all three conversions, so the remaining objects
        // need not be looked at.
        if (IsLockedOrGuide(object)) {
            bezier = polygon = group = false;
            break;
        }
        if (!IsConvertibleToolObject(object))
            group = false;
        // An object that cannot become a Bezier is also refused as a polygon. The reverse does not
        // hold: if one object fails only the polygon test, 9473 stays live and 9474 goes grey.
        if (!CanConvertToBezier(object))
            bezier = polygon = false;
        if (!CanConvertToPolygon(object))
            polygon = false;
    }
    EnableItem(popup, 9473, bezier);
    EnableItem(popup, 9474, polygon);
    EnableItem(popup, 9476, group);
}

// Filled by CountDocumentWindow through the LPARAM of the enumeration, so it must outlive that
// call. Both tallies start at zero.
struct DocumentWindowCounts {
    int windows = 0;
    int minimised = 0;
};

BOOL CountDocumentWindow(HWND window, LPARAM data)
{
    DocumentWindowCounts* counts = reinterpret_cast<DocumentWindowCounts*>(data);
    // EnumChildWindows visits descendants at every depth, so only direct children of the MDI
    // client count. Owned windows are left out too, as the title windows of minimised documents
    // would be counted as documents.
    if (GetParent(window) != MdiClientWindow() || GetWindow(window, GW_OWNER) != 0)
        return TRUE;
    ++counts->windows;
    counts->minimised += IsIconic(window) != 0;
    // TRUE keeps the enumeration going; FALSE would end it with the counts incomplete.
    return TRUE;
}

void UpdateWindowMenu(HMENU popup, const EventRecord*)
{
    // The clipboard viewer does not depend on a document, so its item is set before the guard.
    EnableItem(popup, 7685, true);
    CheckMenuItem(popup, 7685, MF_BYCOMMAND | (ClipboardViewerWindow() != 0 ? MF_CHECKED : MF_UNCHECKED));
    if (!HaveDocuments())
        return;
    DocumentWindowCounts counts;
    // A null parent would make EnumChildWindows walk the top-level windows of the desktop, so it
    // is not called without an MDI client.
    if (MdiClientWindow() != 0)
        EnumChildWindows(MdiClientWindow(), CountDocumentWindow, reinterpret_cast<LPARAM>(&counts));
    // With three documents all minimised, 7681 and 7682 are grey and 7683 is live; with one of
    // three minimised all are live. Zero windows do not count as all minimised.
    bool allMinimised = counts.windows > 0 && counts.minimised == counts.windows;
    EnableItem(popup, 7681, !allMinimised);
    EnableItem(popup, 7682, !allMinimised);
    EnableItem(popup, 7683, counts.minimised > 0);
    // This item may be absent from the menu, which shows as a state of -1.
    if (GetMenuState(popup, kActualSizeViewCommand, MF_BYCOMMAND) != static_cast<UINT>(-1)) {
        EnableItem(popup, kActualSizeViewCommand, true);
        CheckItem(popup, kActualSizeViewCommand, ActualSizeViewWindow() != 0);
    }
    static constexpr uint16_t kGroups[] = {kGroupPaint, kGroupObject, kGroupEffect};
    // The array order matches the command IDs 7686 to 7688, so reordering one means reordering the
    // other.
    for (int i = 0; i < 3; ++i) {
        UINT id = static_cast<UINT>(7686 + i);
        EnableItem(popup, id, ToolGroupHasTools(kGroups[i]) != 0);
        CheckItem(popup, id, ToolPaletteContent(kGroups[i]) != 0);
    }
    // The document entries the MDI client lists below the items.
    int count = GetMenuItemCount(popup);
    // These entries were greyed with the rest before the handler ran, so they have to be switched
    // on again or no document could be picked from the list.
    for (int position = 1; position <= count; ++position) {
        if (GetMenuItemID(popup, position - 1) >= kFirstDocumentCommand)
            EnablePosition(popup, position, true);
    }
}

// The common signature of the handlers. The pop-up arrives with its items greyed, and the event
// record may be null.
typedef void (*StateHandler)(HMENU popup, const EventRecord* state);

struct HandlerEntry {
    int16_t menu;
    StateHandler handler;
};

// The first match wins, so a menu number should appear once. Several numbers may share a handler,
// as the two layer target menus and the two rotate menus do.
constexpr HandlerEntry kHandlers[] = {
    {kMenuFile, UpdateFileMenu},
    {kMenuPrintSpecial, UpdatePrintSpecialMenu},
    {kMenuEdit, UpdateEditMenu},
    {kMenuEditSpecial, UpdateEditSpecialMenu},
    {kMenuManagers, UpdateManagersMenu},
    {kMenuText, UpdateTextMenu},
    {kMenuFont, UpdateFontMenuState},
    {kMenuSize, UpdateSizeMenu},
    {kMenuStyle, UpdateStyleMenu},
    {kMenuJustification, UpdateJustificationMenu},
    {kMenuLeading, UpdateLeadingMenu},
    {kMenuKerning, UpdateKerningMenu},
    {kMenuObject, UpdateObjectMenu},
    {kMenuArrange, UpdateArrangeMenu},
    {kMenuCurves, UpdateCurvesMenu},
    {kMenuConvertTo, UpdateConvertToMenu},
    {kMenuLayout, UpdateLayoutMenu},
    {kMenuShowHide, UpdateShowHideMenu},
    {kMenuDisplay, UpdateDisplayMenu},
    {kMenuViews, UpdateViewsMenu},
    {kMenuLayers, UpdateLayersMenu},
    {kMenuSendToLayer, UpdateLayerTargetMenu},
    {kMenuCopyToLayer, UpdateLayerTargetMenu},
    {kMenuEffects, UpdateEffectsMenu},
    {kMenuRotateRight, UpdateRotateMenu},
    {kMenuRotateLeft, UpdateRotateMenu},
    {kMenuSpecialEffects, UpdateSpecialEffectsMenu},
    {kMenuImageEffects, UpdateImageEffectsMenu},
    {kMenuLasso, UpdateLassoMenu},
    {kMenuWindow, UpdateWindowMenu},
};

// A null answer means the menu has no handler here, and UpdateMenuState then leaves its items in
// the state they had.
StateHandler FindHandler(int16_t menu)
{
    for (const HandlerEntry& entry : kHandlers) {
        if (entry.menu == menu)
            return entry.handler;
    }
    return nullptr;
}

// Whether one condition of a tool's entry holds (bits 0x400 and above of its
// flag word).
bool ToolConditionHolds(uint16_t flags)
{
    // The bits are alternatives, tested in turn: flags 0x2400 hold in paint editing or with an
    // object selected. With none of the bits set the answer is false.
    if ((flags & 0x0400) && PaintEditing())
        return true;
    // This bit asks for nothing further: the entry holds as soon as the caller has found an open
    // document.
    if (flags & 0x0800)
        return true;
    if ((flags & 0x1000) && GetAppGlobalShort(kVarToolsMenuFlag) != 0)
        return true;
    if ((flags & 0x2000) && SelectedObjectCount() > 0)
        return true;
    if ((flags & 0x4000) && PaintSelectionShown())
        return true;
    if ((flags & 0x8000) && SelectedObjectCount() == 1 &&
        GetObjectKind(GetChildObject(kSelectionContainer, 0)) == kKindPaint)
        return true;
    return false;
}

} // namespace

// The selection state is checked first, because with no selection or an effect frame the
// container's contents do not count. Index -1 asks GetChildObject for the number of children
// rather than for one of them, and a negative answer is turned into 0.
int16_t SelectedObjectCount()
{
    int16_t state = SelectionState();
    if (state == kSelectionNone || state == kSelectionEffectFrame)
        return 0;
    int16_t count = GetChildObject(kSelectionContainer, -1);
    return count > 0 ? count : 0;
}

BOOL IsSingleOrNoSelection()
{
    return SelectedObjectCount() <= 1;
}

// No open document counts as empty. Otherwise both the record count and the entries of each layer
// must be low; a layer with a single entry still counts as empty, and a layer without a record is
// ignored.
BOOL IsDocumentEmpty()
{
    if (!HaveDocuments())
        return TRUE;
    if (GetAppGlobalShort(kVarRecordsInUse) >= 2)
        return FALSE;
    int16_t count = GetAppGlobalShort(kVarLayerCount);
    for (int16_t layer = 0; layer < count; ++layer) {
        const LayerRecord* record = GetLayerRecord(layer);
        if (record != nullptr && record->entries > 1)
            return FALSE;
    }
    return TRUE;
}

// Positions past the end are skipped, so callers may name a range longer than the pop-up. A start
// below 1 is refused, since it would turn into a negative index.
void EnableItemRange(HMENU popup, int first, int last)
{
    if (popup == 0 || first < 1)
        return;
    int count = GetMenuItemCount(popup);
    for (int position = first; position <= last && position <= count; ++position)
        EnablePosition(popup, position, true);
}

void SetItemTextFromString(HMENU popup, UINT item, UINT stringId)
{
    SetItemTextFromStrings(popup, item, stringId, 0, 0);
}

// ID 0 stands for an empty part. The middle string is loaded here and passed on as text, so both
// routes join their parts in SetItemTextFromParts.
void SetItemTextFromStrings(HMENU popup, UINT item, UINT prefixId, UINT middleId, UINT suffixId)
{
    char middle[kTextLength];
    LoadText(middleId, middle, sizeof middle);
    SetItemTextFromParts(popup, item, prefixId, middle, suffixId);
}

// The middle part comes from the caller and may be null, which joins as nothing. The grey state,
// check mark and old accelerator are looked after by SetMenuItemText.
void SetItemTextFromParts(HMENU popup, UINT item, UINT prefixId, LPCSTR middle, UINT suffixId)
{
    if (popup == 0)
        return;
    char prefix[kTextLength];
    char suffix[kTextLength];
    LoadText(prefixId, prefix, sizeof prefix);
    LoadText(suffixId, suffix, sizeof suffix);
    char text[kTextLength * 3];
    snprintf(text, sizeof text, "%s%s%s", prefix, middle != nullptr ? middle : "", suffix);
    SetMenuItemText(popup, item, text);
}

BOOL NotePopupSeen(HMENU popup, WORD second)
{
    int32_t size = gSeenList != 0 ? GetHandleSize(gSeenList) : 0;
    // Taken before the block grows, so after the search it is also the index at which the new
    // entry goes.
    int32_t count = size / static_cast<int32_t>(sizeof(SeenEntry));
    const uint8_t* bytes = gSeenList != 0 ? static_cast<const uint8_t*>(HLock(gSeenList)) : nullptr;
    for (int32_t i = 0; bytes != nullptr && i < count; ++i) {
        SeenEntry entry;
        memcpy(&entry, bytes + i * sizeof(SeenEntry), sizeof entry);
        if (entry.popup == popup && entry.second == second)
            return TRUE;
    }
    // The first entry creates the block at the size of one entry; later ones extend it. On failure
    // the pair is not recorded, and FALSE lets the caller update the pop-up again next time.
    if (gSeenList == 0) {
        gSeenList = NewHandle(sizeof(SeenEntry), 0);
        if (gSeenList == 0)
            return FALSE;
    } else if (SetHandleSize(&gSeenList, size + static_cast<int32_t>(sizeof(SeenEntry))) != 0) {
        return FALSE;
    }
    SeenEntry entry{static_cast<uint16_t>(popup), second};
    // The block is locked anew, because growing it may have moved it and the earlier pointer
    // cannot be relied on.
    memcpy(static_cast<uint8_t*>(HLock(gSeenList)) + count * sizeof(SeenEntry), &entry, sizeof entry);
    return FALSE;
}

// Zeroing the handle makes the next NotePopupSeen start a fresh list. It can be called with no
// list present.
void FreeSeenPopupList()
{
    if (gSeenList != 0)
        DisposeHandle(gSeenList);
    gSeenList = 0;
}

void UpdateToolMenuItems(HMENU popup, WORD second)
{
    (void)second;
    // The Managers pop-up is governed by its handler alone.
    if (popup == 0 || popup == CachedMenuHandle(kMenuManagers))
        return;
    int32_t count = MenuHookCount();
    for (int32_t index = 0; index < count; ++index) {
        MenuHookEntry entry;
        // The menu field carries more than the handle, so only its low 16 bits are compared with
        // the pop-up.
        if (!GetMenuHookEntry(static_cast<int16_t>(index), &entry) || static_cast<HMENU>(entry.menu & 0xFFFF) != popup)
            continue;
        // Without condition bits an entry has no say here, and its item keeps the state the
        // handler gave it.
        if (entry.numberFlags < 0x0400)
            continue;
        // Item numbers above 1000 carry an offset: 1003 means position 3. After this, -1 stands
        // for the whole pop-up and -2 for an entry that is not enabled here.
        int16_t item = entry.item > 1000 ? static_cast<int16_t>(entry.item - 1000) : entry.item;
        // Greys the whole pop-up before the document and condition tests, so if one of them fails
        // everything stays grey. This also undoes what the handler or earlier entries switched on.
        if (item == -1)
            DisableAllItems(popup);
        // A failed condition only skips the entry. It does not grey the item, so a handler or
        // another entry that enabled it still counts.
        if (!HaveDocuments() || item == -2 || !ToolConditionHolds(entry.numberFlags))
            continue;
        if (item == -1)
            EnableAllItems(popup);
        else
            EnablePosition(popup, item, true);
    }
}

// The handler pass and the tool pass must keep this order: greying after the tool pass would wipe
// out the items it enabled.
void UpdateMenuState(HMENU popup, WORD second, const EventRecord* state)
{
    if (popup == 0 || !IsMenu(popup))
        return;
    // Comes ahead of both passes, which work from the item count and the hook table as they stand
    // at that moment.
    LoadToolsForMenu(popup, 0);
    int16_t menu = CachedMenuNumber(popup);
    StateHandler handler = FindHandler(menu);
    // Greying is tied to having a handler. Without one nothing would switch the items on again.
    if (handler != nullptr) {
        DisableAllItems(popup);
        handler(popup, state);
    }
    UpdateToolMenuItems(popup, second);
}
