#include "shell/editing/view_keys.h"

#include "core/app_globals.h"
#include "core/input_state.h"
#include "core/tool_messages.h"
#include "document/document_state.h"
#include "document/object_disposal.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/undo_record.h"
#include "paint/float_selection.h"
#include "paint/paint_effects.h"
#include "paint/paint_mode_commands.h"
#include "document/selection_nudge.h"
#include "render/zoom_refresh.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/pointedit/point_edit_mode.h"
#include "shell/editing/clear_command.h"
#include "shell/document/shape_creation.h"
#include "shell/palettes/tool_selection.h"
#include "text/text_edit.h"
#include "text/text_layout.h"
#include "text/text_selection.h"
#include "text/text_typing.h"
#include "win/user_rect.h"

namespace {

constexpr int32_t kVarCurrentTool = 6;
constexpr int32_t kVarMode = 29;
constexpr int32_t kVarSelectionState = 43;
constexpr int32_t kVarTextEdited = 46;
constexpr int32_t kVarCtrlNudge = 133;
constexpr int32_t kVarAltNudge = 134;
constexpr int32_t kVarSelectionOptions = 230;
constexpr int16_t kModePaintEditing = 30;
constexpr int16_t kSelectionReshape = 97;
constexpr uint8_t kOptionEscapeDeselects = 0x08;
constexpr int16_t kSelectionToolNumber = 1;
constexpr int16_t kTextToolNumber = 2;
constexpr int32_t kVarChangeCounter = 58;
constexpr int32_t kVarToolEventFlags = 216;
constexpr int16_t kToolsHearKeys = 0x40;
constexpr int16_t kToolEventKey = 7;
constexpr int16_t kFirstTypedKey = 33;   // '!'
constexpr int16_t kLastTypedKey = 122;   // 'z'
constexpr int32_t kWholeText = 32000;
constexpr Fixed kSmallestTypedWidth = 30 << 16;


// The nudge step: 1, or the Alt or Ctrl distance at the view's scale.
int16_t NudgeStep(uint16_t modifiers)
{
    int32_t variable = 0;
    if (modifiers & kModifierAlt)
        variable = kVarAltNudge;
    else if (modifiers & kModifierControl)
        variable = kVarCtrlNudge;
    if (variable == 0)
        return 1;
    int32_t step = (static_cast<int32_t>(GetAppGlobalShort(variable)) * GetViewScale()) >> 16;
    return static_cast<int16_t>(step);
}

// Editing begins on the text of the first selected object, all of it
// selected so that the key typed replaces it; an object without text gets a
// new text over it. False when no edit began.
bool TypeIntoSelection()
{
    ClearUndo();
    int16_t first = GetSelectedObject(0);
    if (first < 2 || !IsObjectIdInUse(first))
        return false;
    int16_t selected = CountSelected();
    if (GetObjectRecord(first)->kind == kKindText) {
        SetCurrentTool(kTextToolNumber);
        DeselectAll();
        if (BeginTextEdit(first) == -1)
            return false;
    } else if (EditAttachedText(first, 1)) {
        SetCurrentTool(kTextToolNumber);
        DeselectAll();
    } else {
        int16_t text = NewObjectId();
        if (text < 2)
            return false;
        if (InitObjectRecord(kKindText, text) != 0) {
            DisposeObject(text);
            return false;
        }
        SetCurrentTool(kTextToolNumber);
        LongRect bounds{};
        GetObjectLongRect(&bounds, kSelectionObject);
        if (selected == 1) {
            const ObjectRecord* shape = GetObjectRecord(first);
            Fixed insetH = static_cast<Fixed>(shape->penWidth) << 16;
            Fixed insetV = static_cast<Fixed>(shape->penHeight) << 16;
            bounds = LongRect{bounds.top + insetV, bounds.left + insetH, bounds.bottom - insetV, bounds.right - insetH};
        }
        if (bounds.right - bounds.left < kSmallestTypedWidth)
            bounds.right = bounds.left + kSmallestTypedWidth;
        if (bounds.bottom < bounds.top)
            bounds.bottom = bounds.top;
        SetObjectLongRect(&bounds, text);
        DeselectAll();
        return BeginTypedText(text);
    }
    Handle record = TEGlobalRecord();
    TESetSelection(0, kWholeText, &record);
    return true;
}

// A key for the text being edited: typing starts its undo step unless the
// step is already the typing into this text (so a run of keys is undone as
// one), and tools that asked hear of the key.
void KeyIntoEditedText(int16_t key, uint16_t modifiers)
{
    DocumentState& doc = TheDocumentState();
    if (doc.undoKind != kUndoTyping || doc.undoTargetObject != TEEditedObject())
        BeginUndo(kUndoTyping);
    if (!(key == kKeyTab && (modifiers & kModifierControl))) {
        SetAppGlobalShort(kVarChangeCounter, static_cast<int16_t>(GetAppGlobalShort(kVarChangeCounter) + 2));
        Handle record = TEGlobalRecord();
        TEKeyBuffered(key, &record);
    }
    if (GetAppGlobalShort(kVarToolEventFlags) & kToolsHearKeys)
        NotifyToolsOfEvent(nullptr, kToolEventKey);
}

// The toolbox goes back to the arrow as a click on its button does, so that
// the change of tool ends a text edit too.
void ReturnToSelectionTool()
{
    CommitToolButton(kSelectionToolNumber, nullptr);
}

void LeaveEditingMode()
{
    if (GetAppGlobalShort(kVarMode) == kModePaintEditing) {
        if (GetAppGlobalShort(kVarTextEdited) != -1 && GetAppGlobalShort(kVarCurrentTool) == kTextToolNumber) {
            EndTextEdit();
            return;
        }
        // One Esc puts floating pixels down (or ends a running effect on
        // them); the next one leaves the painting through the arrow tool.
        FloatingSelection* selection = FloatingPaintSelection();
        if (selection != nullptr && !IsRectEmpty(&selection->pixelBounds)) {
            if (TheDocumentState().var333 > 0) {
                DisposeSelectionEffect();
            } else {
                BeginUndo(kUndoPaint);
                DropPaintSelection();
            }
            return;
        }
        ReturnToSelectionTool();
        return;
    }
    if (GetAppGlobalShort(kVarSelectionState) == kSelectionReshape)
        DeselectAllPoints();
    if (AnySelectedInPointEdit() == 0) {
        ReturnToSelectionTool();
        ReturnToObjectSelection();
        return;
    }
    if (GetAppGlobalByte(kVarSelectionOptions) & kOptionEscapeDeselects) {
        ClearSelection();
        ReturnToSelectionTool();
        return;
    }
    LeavePointEditAll();
}

} // namespace

int16_t HandleViewKey(int16_t key, uint16_t modifiers)
{
    if (key >= kKeyLeft && key <= kKeyDown)
        NudgeSelection(key, NudgeStep(modifiers));
    bool editingText = GetAppGlobalShort(kVarTextEdited) != -1;
    if (!editingText && !(modifiers & kModifierAlt) && GetAppGlobalShort(kVarSelectionState) == kSelectionObjects
        && key >= kFirstTypedKey && key <= kLastTypedKey && GetAppGlobalShort(kVarMode) != kModePaintEditing)
        editingText = TypeIntoSelection();
    if ((key == kKeyBackspace || key == kKeyDelete) && (!editingText || (modifiers & kModifierAlt))) {
        ClearCommand();
        return 0;
    }
    if (editingText && key != kKeyEscape) {
        KeyIntoEditedText(key, modifiers);
        return 0;
    }
    if (key == kKeyEscape)
        LeaveEditingMode();
    return 0;
}
