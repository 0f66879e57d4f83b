#include "shapes/geometry/object_conversion.h"

#include <vector>

#include "core/tool_messages.h"
#include "render/document_draw.h"
#include "render/draw_hooks.h"
#include "render/drawing_recorder.h"
#include "render/port_procs.h"
#include "document/duplicate.h"
#include "document/groups.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_disposal.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "shapes/geometry/object_point_lists.h"

namespace {

// Capability long 1 of a tool's descriptor.
constexpr uint32_t kCapConvertsItsObjects = 0x200;
constexpr uint32_t kCapNoRecordedDrawing = 0x40000;
constexpr int32_t kToolMsgConvertToObjects = 65;
constexpr int16_t kLayerEnd = 32000;

#pragma pack(push, 1)
struct ObjectsRequest {
    uint16_t object;
    uint16_t result;
};
#pragma pack(pop)
static_assert(sizeof(ObjectsRequest) == 4, "tool conversion request is 4 bytes");

int16_t ChildCount(int16_t container)
{
    return GetChildObject(container, -1);
}

bool IsContainerKind(int16_t object)
{
    return IsObjectIdInUse(object) && GetObjectRecord(object)->kind == kKindContainer;
}

// An external object converted by its tool, or -1.
int16_t ConvertToolObject(int16_t object)
{
    uint32_t capability;
    int16_t tool = ExternalObjectTool(object, &capability);
    if (tool < 0)
        return -1;
    if (capability & kCapConvertsItsObjects) {
        ObjectsRequest request = {static_cast<uint16_t>(object), 0};
        if (SendToolMessage(tool, &request, kToolMsgConvertToObjects, 0) == 0) {
            int16_t made = static_cast<int16_t>(request.result);
            if (made > kSelectionObject && IsObjectIdInUse(made)) {
                RenumberChildren(made);
                return made;
            }
        }
    }
    if (capability & kCapNoRecordedDrawing)
        return -1;
    return RecordObjectDrawing(object);
}

int16_t ConvertChain(int16_t object, int16_t container, std::vector<bool>& seen)
{
    if (object <= kSelectionObject || !IsObjectIdInUse(object) || seen[static_cast<size_t>(object)])
        return -1;
    seen[static_cast<size_t>(object)] = true;
    int16_t result;
    if (GetObjectRecord(object)->kind == kKindExternal) {
        result = ConvertToolObject(object);
    } else {
        // The copy is of the object alone: its attached objects follow below.
        int16_t link = GetObjectRecord(object)->nextAttached;
        GetObjectRecord(object)->nextAttached = 0;
        result = DuplicateObject(object);
        GetObjectRecord(object)->nextAttached = link;
    }
    if (result > kSelectionObject && container > 0) {
        InsertObject(container, result, kInsertByZIndex);
        result = container;
    }
    int16_t next = GetObjectRecord(object)->nextAttached;
    if (next != 0) {
        int16_t attached = ConvertChain(next, container, seen);
        if (attached != -1)
            result = attached;
        else if (container > 0 && ChildCount(container) > 0)
            result = container;
    }
    return result > 0 ? result : -1;
}

int32_t ClearFillOf(int16_t child, intptr_t, intptr_t)
{
    ClearFillIndex(child);
    return 0;
}

}  // namespace

int16_t RecordObjectDrawing(int16_t object)
{
    if (object <= kSelectionObject || !IsObjectIdInUse(object) || !LivePortProcs())
        return -1;
    const int16_t link = GetObjectRecord(object)->nextAttached;
    GetObjectRecord(object)->nextAttached = 0;
    PortProcTable* outer = LivePortProcs();
    outer->pushState();
    outer->setScale(kFixedOne, kFixedOne);
    const LongPt origin = {0, 0};
    outer->setOrigin(&origin);
    int16_t result = -1;
    if (BeginDrawingRecorder(1) != nullptr) {
        ToggleDrawingRecorder();
        HookBeginSession();
        BeginRecordedObjectList();
        DrawObject(object);
        const int16_t made = EndRecordedObjectList(1);
        HookEndSession();
        ToggleDrawingRecorder();
        EndDrawingRecorder();
        if (made > kSelectionObject && IsObjectIdInUse(made)) {
            if (IsContainerKind(made))
                RenumberChildren(made);
            result = made;
        }
    }
    LivePortProcs()->popState();
    if (IsObjectIdInUse(object))
        GetObjectRecord(object)->nextAttached = link;
    return result;
}

int16_t ClearFillIndex(int16_t object)
{
    if (IsObjectIdInUse(object))
        GetObjectRecord(object)->fillPattern = 0;
    return 0;
}

void RenumberChildren(int16_t container)
{
    int16_t n = ChildCount(container);
    for (int16_t i = 0; i < n; ++i) {
        int16_t child = GetChildObject(container, i);
        if (IsObjectIdInUse(child))
            GetObjectRecord(child)->zIndex = static_cast<int16_t>(i + 1);
    }
}

int16_t ConvertToPlainObjects(int16_t object, int16_t container)
{
    // The attached chain comes from document data: a loop ends it.
    std::vector<bool> seen(static_cast<size_t>(kObjectTableLimit) + 1);
    return ConvertChain(object, container, seen);
}

int16_t ConvertObjectToObjects(int16_t object, int16_t disposeSource)
{
    if (object <= kSelectionObject || !IsObjectIdInUse(object))
        return -1;
    bool hadChain = GetObjectRecord(object)->nextAttached != 0;
    int16_t container = NewObjectId();
    if (container <= kSelectionObject)
        return -1;
    if (InitObjectRecord(kKindContainer, container) != 0) {
        DisposeObject(container);
        return -1;
    }
    int16_t result = ConvertToPlainObjects(object, container);
    if (result < 2) {
        DisposeObject(container);
        return -1;
    }
    if (IsContainerKind(result) && ChildCount(result) == 1) {
        int16_t child = GetChildObject(result, 0);
        RemoveFromContainer(child, result);
        GetObjectRecord(child)->parent = 0;
        InsertObjectInLayer(child, static_cast<int16_t>(CurrentLayerLiveEntries() + 1));
        DisposeObject(result);
        result = child;
    }
    if (result != container && IsContainerKind(container) && ChildCount(container) == 0)
        DisposeObject(container);

    if (disposeSource) {
        DisposeObject(object);
    } else if (hadChain && IsContainerKind(result) && ChildCount(result) > 1) {
        // The copy of the source itself goes to the top, unfilled.
        int16_t first = GetChildObject(result, 0);
        RemoveFromContainer(first, result);
        InsertObject(result, first, kInsertAppend);
        if (IsContainerKind(first))
            ForEachLeafOrCompositeUntil(first, ClearFillOf, 0, 0);
        else
            ClearFillIndex(first);
    }
    return result;
}

void MergeGroupInto(int16_t group, int16_t container)
{
    if (!IsObjectIdInUse(group) || !IsContainerKind(container) || group == container)
        return;
    int16_t n = IsContainerKind(group) ? ChildCount(group) : 0;
    if (n <= 0) {
        AddObjectToContainer(container, group);
        return;
    }
    for (int16_t i = static_cast<int16_t>(n - 1); i >= 0; --i) {
        int16_t child = GetChildObject(group, i);
        if (!IsObjectIdInUse(child))
            continue;
        InsertObjectInLayer(child, kLayerEnd);
        AddObjectToContainer(container, child);
    }
    // As a rectangle the emptied group is disposed without its members.
    GetObjectRecord(group)->kind = kKindRectangle;
    DisposeObject(group);
}
