// The selection list (object 1), its state and the walkers over it.
#include "document/selection.h"

#include "shapes/kinds/composite_paths.h"

#include <cstddef>
#include <cstring>

#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/document_state.h"
#include "document/groups.h"
#include "document/object_attributes.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection_handles.h"
#include "shapes/pointedit/point_edit_list.h"

namespace {

constexpr int32_t kVarSelectionState = 43;
constexpr int32_t kVarEditedTool = 175;
constexpr int32_t kToolMsgSelectionChanged = 91;
constexpr int32_t kToolMsgEditEnded = 79;
constexpr int32_t kToolMsgLeftPointEdit = 165;
constexpr uint32_t kCap1FollowsSelection = 0x10000;

bool gInteractiveEffect = false;

uint8_t* StateField(size_t offset)
{
    return ActiveDocumentState() + offset;
}

// The walkers visit the list in the states that have one.
bool SelectionWalkable()
{
    int16_t state = GetAppGlobalShort(kVarSelectionState);
    return state == kSelectionObjects || state == kSelectionEffectHandles;
}

} // namespace

int16_t GetSelectionState()
{
    return GetAppGlobalShort(kVarSelectionState);
}

void SetSelectionState(int16_t state)
{
    SetAppGlobalShort(kVarSelectionState, state);
}

bool InteractiveEffectActive()
{
    return gInteractiveEffect;
}

void SetInteractiveEffectActive(bool on)
{
    gInteractiveEffect = on;
}

int16_t RememberedDuplicate()
{
    int16_t id;
    std::memcpy(&id, StateField(offsetof(DocumentState, duplicateState)), sizeof id);
    return id;
}

void SetRememberedDuplicate(int16_t object)
{
    std::memcpy(StateField(offsetof(DocumentState, duplicateState)), &object, sizeof object);
}

void RememberedDuplicateSource(LongRect* out)
{
    if (out)
        std::memcpy(out, StateField(offsetof(DocumentState, duplicateSource)), sizeof *out);
}

void SetRememberedDuplicateSource(const LongRect* source)
{
    if (source)
        std::memcpy(StateField(offsetof(DocumentState, duplicateSource)), source, sizeof *source);
}

void LeavePointEdit(int16_t object)
{
    if (!IsObjectInPointEdit(object))
        return;
    ObjectRecord* r = GetObjectRecord(object);
    r->flags = static_cast<uint16_t>(r->flags & ~kObjectPointEdit);
    // Its selected points go with it, so that no record names a path that
    // is not in point editing.
    RemovePointEditRecord(object);
    SendObjectToolMessage(object, kToolMsgLeftPointEdit, nullptr);
}

int32_t TellToolsSelectionChanged()
{
    return BroadcastToolMessage(kToolMsgSelectionChanged, 1, kCap1FollowsSelection, nullptr, 0);
}

void AddToSelection(int16_t object)
{
    if (object < 2 || !IsObjectIdInUse(object))
        return;
    AddObjectToContainer(kSelectionObject, object);
    SetSelectionState(kSelectionObjects);
    TellToolsSelectionChanged();
}

bool IsObjectSelected(int16_t object)
{
    if (GetSelectionState() == kSelectionNone)
        return false;
    int16_t count = CountSelected();
    for (int16_t i = 0; i < count; ++i) {
        if (GetSelectedObject(i) == object)
            return true;
    }
    return false;
}

void DeselectObject(int16_t object)
{
    RemoveFromContainer(object, kSelectionObject);
    TellToolsSelectionChanged();
}

void DeselectAll()
{
    if (GetSelectionState() == kSelectionNone)
        return;
    RedrawSelectionHandles();
    ClearSelection();
}

void ClearSelection()
{
    SetInteractiveEffectActive(false);
    SetMultiLayerSelection(false);
    // The tool editing the selection is told which objects it had: the count
    // and the first three ids.
    uint32_t editedTool = static_cast<uint32_t>(GetAppGlobalLong(kVarEditedTool));
    uint8_t firstIds[8] = {};
    if (editedTool != 0) {
        const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(kSelectionObject));
        uint32_t size = GetObjectRecord(kSelectionObject)->dataSize;
        if (data)
            std::memcpy(firstIds, data, size < sizeof firstIds ? size : sizeof firstIds);
    }
    // Ending state 97 applies and closes the special-effect edit here once the
    // effect editor exists.
    if (GetSelectionState() != kSelectionNone) {
        int16_t count = CountSelected();
        for (int16_t i = 0; i < count; ++i)
            LeavePointEdit(GetSelectedObject(i));
        // The members of an opened composite become one again.
        RebuildCompositePath();
        SetSelectionState(kSelectionNone);
    }
    void* list = GetObjectDataPtr(kSelectionObject);
    if (list && GetObjectRecord(kSelectionObject)->dataSize >= 2)
        WriteListWord(list, 0, 0);
    SetRememberedDuplicate(0);
    if (editedTool != 0) {
        SendToolMessage(FindToolIndex(editedTool), nullptr, kToolMsgEditEnded, reinterpret_cast<intptr_t>(firstIds));
        SetAppGlobalLong(kVarEditedTool, 0);
    }
    TellToolsSelectionChanged();
}

int16_t CountSelected()
{
    int16_t count = GetChildObject(kSelectionObject, -1);
    return count > 0 ? count : 0;
}

int16_t GetSelectedObject(int16_t index)
{
    if (index < 0 || index >= CountSelected())
        return 0;
    return GetChildObject(kSelectionObject, index);
}

int16_t IsSelectedObjectKind(int16_t index, int16_t kind)
{
    int16_t object = GetSelectedObject(index);
    if (object < 2 || !IsObjectIdInUse(object))
        return 0;
    return GetObjectRecord(object)->kind == kind ? 1 : 0;
}

int32_t ForEachSelected(ChildProc proc, intptr_t data)
{
    if (!SelectionWalkable())
        return 0;
    return ForEachChildObjectResult(kSelectionObject, proc, data, 0);
}

int8_t ForEachSelectedUntil(ChildUntilProc proc, int32_t data, int16_t noLock)
{
    if (!SelectionWalkable())
        return 0;
    return ForEachChildObjectUntil(kSelectionObject, proc, data, noLock);
}
