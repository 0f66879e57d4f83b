#include "shell/editing/clear_command.h"

#include "paint/paint_mode_commands.h"
#include "shapes/pointedit/point_commands.h"

#include <vector>

#include "core/app_globals.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/document_state.h"
#include "document/groups.h"
#include "document/object_disposal.h"
#include "document/object_pen.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/selection_lock.h"
#include "document/undo_record.h"
#include "render/document_draw.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/pointedit/point_edit_mode.h"
#include "shell/app/interface_drawing.h"
#include "shell/frame/again_command.h"
#include "text/text_insert.h"
#include "text/text_layout.h"
#include "win/resource.h"

namespace {

constexpr int16_t kUndoPointEdit = 12;

constexpr int32_t kVarMode = 29;
constexpr int32_t kVarSelectionState = 43;
constexpr int32_t kVarTextEdited = 46;
constexpr int32_t kVarHitTestStamp = 244;
constexpr int16_t kModePaintEditing = 30;
constexpr int32_t kToolMessageMayDelete = 112;
constexpr uint32_t kCapabilityDeletionNotice = 0x08;
constexpr UINT kDeleteString = 213;  // "Delete"
constexpr int kDepthLimit = 512;

// A tool's answer to message 112: nonzero refuses the deletion.
bool ToolRefuses(uint32_t code, int16_t object)
{
    int16_t index = FindToolIndex(code);
    if (index < 0)
        return false;
    return SendToolMessage(index, nullptr, kToolMessageMayDelete, object) != 0;
}

// Objects that carry a tool code without being tool objects are asked only
// when some tool and that object's own tool take deletion notices.
bool AsksAboutDeletion(uint32_t code)
{
    if ((ToolCapabilityMaskLong(0) & kCapabilityDeletionNotice) == 0)
        return false;
    return (ToolCapabilityLong(FindToolIndex(code), 0) & kCapabilityDeletionNotice) != 0;
}

int16_t NotifyMembers(int16_t container, int depth)
{
    if (depth > kDepthLimit)
        return 0;
    int16_t count = GetChildObject(container, -1);
    for (int16_t i = 0; i < count; ++i) {
        int16_t member = GetChildObject(container, i);
        if (!IsObjectIdInUse(member))
            continue;
        const ObjectRecord* record = GetObjectRecord(member);
        uint8_t kind = record->kind;
        uint32_t code = record->toolCode;
        if (code != 0 && (kind == kKindExternal || AsksAboutDeletion(code)) && ToolRefuses(code, member))
            return 1;
        if (kind == kKindContainer && NotifyMembers(member, depth + 1) != 0)
            return 1;
    }
    return 0;
}

} // namespace

int16_t NotifyToolsOfDeletion(int16_t container)
{
    return NotifyMembers(container, 0);
}

void DeleteSelectionObjects()
{
    if (TheDocumentState().undoKind == kUndoDelete) {
        // The undo step holds the objects now.
        ClearSelection();
        SetAppGlobalShort(kVarHitTestStamp, -1);
        return;
    }
    std::vector<int16_t> members;
    int16_t count = GetChildObject(kSelectionObject, -1);
    for (int16_t i = 0; i < count; ++i)
        members.push_back(GetChildObject(kSelectionObject, i));
    ClearSelection();
    SetAppGlobalShort(kVarHitTestStamp, -1);
    for (int16_t member : members) {
        if (IsObjectIdInUse(member))
            DisposeObject(member);
    }
}

void ClearCommand()
{
    ReturnToObjectSelection();
    if (GetAppGlobalShort(kVarTextEdited) != -1) {
        BeginUndo(kUndoTyping);
        Handle record = TEGlobalRecord();
        TEDeleteSelection(&record);
        return;
    }
    if (GetAppGlobalShort(kVarMode) == kModePaintEditing) {
        DeleteSelectedPixels();
        return;
    }
    if (GetAppGlobalShort(kVarSelectionState) != kSelectionObjects || CountSelected() == 0)
        return;
    if (CheckSelectionLocked(false) == kLockRefused)
        return;
    if (NotifyToolsOfDeletion(kSelectionObject) != 0)
        return;
    RecalcGroupBounds(kSelectionObject);
    InvalidateObject(kSelectionObject);
    if (AllSelectedInPointEdit() && PathEditMode()) {
        BeginUndo(kUndoPointEdit);
        DeleteSelectedPoints();
        return;
    }
    RedrawSelectionHandles();
    char word[64];
    LoadProgramString(kDeleteString, word, sizeof word);
    SetUndoState(kUndoDelete, word);
    DeleteSelectionObjects();
    RedrawObject(kSelectionObject);
}
