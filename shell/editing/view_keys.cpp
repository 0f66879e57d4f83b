#include "shell/editing/view_keys.h"

#include "core/app_globals.h"
#include "core/input_state.h"
#include "document/selection.h"
#include "document/selection_nudge.h"
#include "render/zoom_refresh.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/pointedit/point_edit_mode.h"
#include "shell/editing/clear_command.h"
#include "shell/palettes/tool_selection.h"

namespace {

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

constexpr int16_t kKeyBackspace = 8;
constexpr int16_t kKeyEscape = 27;
constexpr int16_t kKeyDelete = 127;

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

void LeaveEditingMode()
{
    // Ending a text edit and dropping a floating paint selection belong to
    // the text engine and paint editing.
    if (GetAppGlobalShort(kVarMode) == kModePaintEditing)
        return;
    if (GetAppGlobalShort(kVarSelectionState) == kSelectionReshape)
        DeselectAllPoints();
    if (AnySelectedInPointEdit() == 0) {
        SetCurrentTool(kSelectionToolNumber);
        ReturnToObjectSelection();
        return;
    }
    if (GetAppGlobalByte(kVarSelectionOptions) & kOptionEscapeDeselects) {
        ClearSelection();
        SetCurrentTool(kSelectionToolNumber);
        return;
    }
    LeavePointEditAll();
}

} // namespace

int16_t HandleViewKey(int16_t key, uint16_t modifiers)
{
    if (key >= kKeyLeft && key <= kKeyDown) {
        NudgeSelection(key, NudgeStep(modifiers));
        return 0;
    }
    bool editingText = GetAppGlobalShort(kVarTextEdited) != -1;
    // Typing into a selected object and the keys of the text being edited
    // go to the text engine.
    if ((key == kKeyBackspace || key == kKeyDelete) && (!editingText || (modifiers & kModifierAlt))) {
        ClearCommand();
        return 0;
    }
    if (key == kKeyEscape)
        LeaveEditingMode();
    return 0;
}
