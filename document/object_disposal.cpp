// DisposeObject and what it takes with it.
#include "document/object_disposal.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/cursors.h"
#include "core/memory.h"
#include "core/services.h"
#include "core/tool_messages.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/object_tree.h"

namespace {

constexpr int32_t kVarEditedText = 46;
constexpr int32_t kCopyListAbove = 20;
// Deeper nesting than this is damage: disposal stops there and leaves the
// rest in the table rather than exhaust the stack.
constexpr int32_t kMaxDisposeDepth = 512;

int32_t gDisposeDepth = 0;
int32_t gSelectionDisposals = 0;

// A disposed object leaves the selection's list, so that the list never names
// a free record (or, once the id is reused, another object). While the
// selection's own members are disposed the list is left for the caller.
void DropFromSelectionList(int16_t object)
{
    if (gSelectionDisposals > 0)
        return;
    auto* list = static_cast<uint8_t*>(GetObjectDataPtr(kSelectionObject));
    uint32_t size = GetObjectRecord(kSelectionObject)->dataSize;
    if (!list || size < 2)
        return;
    int32_t room = static_cast<int32_t>(size / 2) - 1;
    int32_t stored = static_cast<uint16_t>(ReadListWord(list, 0));
    int32_t count = stored < room ? stored : room;
    for (int32_t i = 0; i < count; ++i) {
        if (ReadListWord(list, 1 + i) != object)
            continue;
        std::memmove(list + 2 * (1 + i), list + 2 * (2 + i), static_cast<size_t>(count - i - 1) * 2);
        WriteListWord(list, 0, static_cast<int16_t>(count - 1));
        return;
    }
}

// The id at index i of a container's list read straight from its data (the
// container's kind is changed while its children go), 0 beyond the list.
int16_t ListedChild(int16_t container, int32_t i)
{
    uint32_t size = GetObjectRecord(container)->dataSize;
    const void* list = GetObjectDataPtr(container);
    if (!list || size < 2)
        return 0;
    int32_t count = static_cast<uint16_t>(ReadListWord(list, 0));
    if (i >= count || uint32_t(2 * (i + 2)) > size)
        return 0;
    return ReadListWord(list, 1 + i);
}

int32_t ListedCount(int16_t container)
{
    uint32_t size = GetObjectRecord(container)->dataSize;
    const void* list = GetObjectDataPtr(container);
    if (!list || size < 2)
        return 0;
    int32_t room = static_cast<int32_t>(size / 2) - 1;
    int32_t stored = static_cast<uint16_t>(ReadListWord(list, 0));
    return stored < room ? stored : room;
}

void DisposeChildren(int16_t container)
{
    int32_t count = ListedCount(container);
    Handle copy = 0;
    if (count > kCopyListAbove) {
        copy = NewHandle(count * 2, GMEM_MOVEABLE);
        if (copy) {
            const auto* list = static_cast<const uint8_t*>(GetObjectDataPtr(container));
            std::memcpy(HLock(copy), list + 2, static_cast<size_t>(count) * 2);
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        int16_t child = copy ? static_cast<int16_t>(static_cast<const uint16_t*>(HLock(copy))[i])
                             : ListedChild(container, i);
        if (child != container)
            DisposeObject(child);
        SpinBusyCursor();
    }
    if (copy)
        DisposeHandle(copy);
}

void DisposeOne(int16_t object)
{
    RaiseChangeCounter();
    PreOperationHook();
    NotifyToolObjectDisposed(object);
    if (GetAppGlobalShort(kVarEditedText) == object)
        SetAppGlobalShort(kVarEditedText, -1);
    if (GetObjectRecord(object)->kind == kKindContainer) {
        BeginDataBatch();
        GetObjectRecord(object)->kind = kKindRectangle;
        if (object == kSelectionObject)
            ++gSelectionDisposals;
        DisposeChildren(object);
        if (object == kSelectionObject)
            --gSelectionDisposals;
        EndDataBatch();
        // A damaged child that led back here has disposed this object already.
        if (GetObjectRecord(object)->kind != kKindRectangle) {
            PostOperationHook();
            return;
        }
    }
    if (object == kSelectionObject) {
        GetObjectRecord(object)->kind = kKindContainer;
        PostOperationHook();
        return;
    }
    ObjectRecord* r = GetObjectRecord(object);
    int16_t owned[4] = {r->companion, r->linked, r->effectData, r->nextAttached};
    r->kind = kKindFree;
    SetFreeObjectCount(static_cast<int16_t>(FreeObjectCount() + 1));
    ReleaseObjectId(object);
    for (int16_t id : owned) {
        if (id != 0 && id != object)
            DisposeObject(id);
    }
    if (GetObjectRecord(object)->dataSize != 0)
        ReleaseObjectData(object);
    r = GetObjectRecord(object);
    r->kind = kKindFree;
    std::memset(r->bounds, 0, sizeof r->bounds);
    RemoveObjectFromLayer(object);
    DropFromSelectionList(object);
    PostOperationHook();
}

} // namespace

void DisposeObject(int16_t object)
{
    if (object < 1 || !IsObjectIdInUse(object))
        return;
    if (GetObjectRecord(object)->kind == kKindFree)
        return;
    if (gDisposeDepth >= kMaxDisposeDepth)
        return;
    ++gDisposeDepth;
    DisposeOne(object);
    --gDisposeDepth;
}
