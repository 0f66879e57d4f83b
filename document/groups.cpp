// Container bookkeeping, dissolving groups, and Group and Ungroup.
#include "document/groups.h"

#include <cstring>
#include <vector>

#include "core/app_globals.h"
#include "core/cursors.h"
#include "core/memory.h"
#include "core/tool_objects.h"
#include "core/tool_table.h"
#include "document/layer_lists.h"
#include "document/object_attributes.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_disposal.h"
#include "document/object_helpers.h"
#include "document/object_pen.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/selection_lock.h"
#include "document/undo_record.h"
#include "render/document_draw.h"
#include "shapes/kinds/arc_geometry.h"
#include "shapes/pointedit/point_edit_mode.h"

namespace {

constexpr int32_t kVarUndoCopyObject = 75;
constexpr int32_t kVarUndoNewGroup = 166;
constexpr int32_t kVarEditFlags = 230;
constexpr uint8_t kEditFlagPointEditMode = 0x08;
// Recursion ends past this depth, so containers that hold each other cannot recurse without end.
constexpr int32_t kMaxTreeDepth = 512;
constexpr uint32_t kCap2AttachedOutsideBounds = 0x400;

bool IsContainer(int16_t id)
{
    return IsObjectIdInUse(id) && GetObjectRecord(id)->kind == kKindContainer;
}

bool IsCompositePath(int16_t id)
{
    return IsContainer(id) && (GetObjectRecord(id)->flags & kObjectCompositePath) != 0;
}

// The container's child ids, read once (the list moves as the store changes).
std::vector<int16_t> ChildIds(int16_t container)
{
    std::vector<int16_t> ids;
    int16_t count = GetChildObject(container, -1);
    for (int16_t i = 0; i < count; ++i)
        ids.push_back(GetChildObject(container, i));
    return ids;
}

// The arc's bounds grown to its full oval and shrunk back, so that they are
// exactly what its angles give.
void NormaliseArcBounds(int16_t object)
{
    // An arc whose kind has kKindHiddenOffset added is treated like a plain one.
    uint8_t kind = GetObjectRecord(object)->kind;
    if (kind != kKindArc && kind != kKindArc + kKindHiddenOffset)
        return;
    LongRect r;
    GetObjectLongRect(&r, object);
    int16_t start = GetObjectRecord(object)->param1;
    int16_t extent = GetObjectRecord(object)->param2;
    ArcBounds(start, extent, &r, 0);
    ArcBounds(start, extent, &r, 1);
    SetObjectLongRect(&r, object);
}

// Objects of a tool that asks for it (capability long 2, bit 0x400) do not
// count in a group's bounds when they are attached.
bool AttachedOutsideBounds(int16_t object)
{
    uint32_t code = GetObjectRecord(object)->toolCode;
    if (code == 0)
        return false;
    int16_t index = FindToolIndex(code);
    const ToolRecord* tool = index >= 0 ? ToolRecordAt(index) : nullptr;
    return tool != nullptr && (tool->descriptor.capability[2] & kCap2AttachedOutsideBounds) != 0;
}

// Adds the objects attached behind a child to the container's bounds. One whose tool asks to be
// left out is passed over, but the chain after it is still followed.
void AddAttachedChain(int16_t container, int16_t object)
{
    // No sound chain is longer than the number of objects, so this limit ends one that loops.
    int16_t steps = ObjectCount();
    for (int16_t next = GetObjectRecord(object)->nextAttached; next != 0 && steps-- > 0;
         next = GetObjectRecord(next)->nextAttached) {
        if (!IsObjectIdInUse(next) || next == container)
            break;
        if (!AttachedOutsideBounds(next))
            UnionObjectBounds(container, next);
    }
}

// Works from the bottom up: a child container is recomputed before its rectangle is used. The
// first usable child sets bounds and pen size, and the others widen them, so children spanning 10
// to 20 and 30 to 40 give 10 to 40.
void RecalcBounds(int16_t object, int32_t depth)
{
    if (!IsContainer(object) || depth > kMaxTreeDepth)
        return;
    std::vector<int16_t> children = ChildIds(object);
    ObjectRecord* r = GetObjectRecord(object);
    if (children.empty()) {
        // Without this an emptied container would keep the bounds of its former children.
        std::memset(r->bounds, 0, sizeof r->bounds);
        std::memset(r->boundsFrac, 0, sizeof r->boundsFrac);
        return;
    }
    // The selection and the undo copy only refer to their children. Writing their ids into parent
    // would cut selected objects off from the group they belong to, so the parent is set for other
    // containers only.
    bool adopts = object != kSelectionObject && object != GetAppGlobalShort(kVarUndoCopyObject);
    bool first = true;
    for (int16_t child : children) {
        if (!IsObjectIdInUse(child) || child == object)
            continue;
        if (adopts)
            GetObjectRecord(child)->parent = object;
        RecalcBounds(child, depth + 1);
        NormaliseArcBounds(child);
        // A flag instead of index 0, since unused ids at the front of the list are skipped.
        if (first) {
            LongRect bounds;
            GetObjectLongRect(&bounds, child);
            SetObjectLongRect(&bounds, object);
            // Both records are looked up here, after the recursion and the arc adjustment, instead
            // of using the pointer taken at the top.
            ObjectRecord* c = GetObjectRecord(object);
            const ObjectRecord* o = GetObjectRecord(child);
            c->penWidth = o->penWidth;
            c->penHeight = o->penHeight;
            c->penWidthFrac = o->penWidthFrac;
            c->penHeightFrac = o->penHeightFrac;
            first = false;
        } else {
            UnionPenSize(object, child);
            UnionObjectBounds(object, child);
        }
        AddAttachedChain(object, child);
    }
}

// A nested container counts as one in addition to what it holds, while the container asked about
// is not counted. A group of a rectangle and a group of two gives 1 + 2 + 1 = 4.
void CountBelow(int16_t object, int16_t* count, int16_t limit, int32_t depth)
{
    if (depth > kMaxTreeDepth)
        return;
    if (!IsContainer(object)) {
        ++*count;
        return;
    }
    for (int16_t child : ChildIds(object)) {
        // Counting stops once the limit is exceeded, so an answer above the limit means only "more
        // than that", not the true total. A limit of -1 counts everything.
        if (limit != -1 && limit < *count)
            return;
        if (!IsObjectIdInUse(child) || child == object)
            continue;
        if (IsContainer(child))
            CountBelow(child, count, limit, depth + 1);
        ++*count;
    }
}

// Looks at the low two bits of the object's own mode first, then at its children, and stops at the
// first hit.
bool HasDrawMode2(int16_t object, int32_t depth)
{
    if (!IsObjectIdInUse(object) || depth > kMaxTreeDepth)
        return false;
    if ((GetObjectRecord(object)->drawMode & 3) == 2)
        return true;
    if (!IsContainer(object))
        return false;
    for (int16_t child : ChildIds(object)) {
        if (child != object && HasDrawMode2(child, depth + 1))
            return true;
    }
    return false;
}

// The members a dissolve hands on: all of them, or for a composite path those
// after the fill holder.
std::vector<int16_t> DissolvedMembers(int16_t group)
{
    std::vector<int16_t> members = ChildIds(group);
    if (IsCompositePath(group) && !members.empty())
        members.erase(members.begin());
    return members;
}

// Replaces `group` in the container's list by `members`; the data must have
// room for them.
void ReplaceInList(int16_t container, int16_t group, const std::vector<int16_t>& members)
{
    auto* list = static_cast<uint8_t*>(GetObjectDataPtr(container));
    uint32_t size = GetObjectRecord(container)->dataSize;
    if (!list || size < 2)
        return;
    // Word 0 of the list is the count and the ids follow from word 1, which is why slots are
    // offset by one below.
    int32_t count = static_cast<uint16_t>(ReadListWord(list, 0));
    int32_t slot = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (ReadListWord(list, 1 + i) == group) {
            slot = i;
            break;
        }
    }
    int32_t m = static_cast<int32_t>(members.size());
    // The new list needs a count word, the count - 1 ids that stay and the m new ones, together
    // count + m words.
    if (slot < 0 || uint32_t(2 * (count + m)) > size)
        return;
    // Moves the ids behind the group to their new place before the members are written. Replacing
    // G in a, G, b by x and y first moves b from word 3 to word 4, then fills words 2 and 3. With
    // no members the list closes up by one.
    std::memmove(list + 2 * (1 + slot + m), list + 2 * (1 + slot + 1), static_cast<size_t>(count - slot - 1) * 2);
    for (int32_t i = 0; i < m; ++i)
        WriteListWord(list, 1 + slot + i, members[static_cast<size_t>(i)]);
    WriteListWord(list, 0, static_cast<int16_t>(count + m - 1));
}

// Hands the group's members to the container and disposes of the emptied group. Answers 0 on
// success, and also when group or container is unsuitable; otherwise the lock code or the failed
// resize's result.
int16_t DissolveInto(int16_t group, int16_t container, bool intoLayer)
{
    int16_t lock = CheckObjectLocked(group);
    if (lock != 0)
        return lock;
    if (!IsContainer(group) || !IsObjectIdInUse(container))
        return 0;
    int16_t members = GetChildObject(group, -1);
    // The group joins the container first, so that its entry marks the place where ReplaceInList
    // puts the members.
    AddObjectToContainer(container, group);
    // Out of memory (the alert said so): the members stay in the group.
    if (!IsDescendantOf(container, group))
        return memFullErr;
    int32_t grown = static_cast<int32_t>(GetObjectRecord(container)->dataSize) + 2 * members;
    // Room is made before the layer or the list changes, so a failure here leaves the members in
    // the group. ResizeObjectData answers 1 for success, unlike the 0 of this function.
    int16_t result = ResizeObjectData(container, grown);
    if (result != 1)
        return result;
    if (intoLayer) {
        int16_t slot = RemoveObjectFromLayer(group);
        // A group that was not in the layer's list has no slot to pass on; its members then go on
        // at the end.
        if (slot < 0)
            slot = static_cast<int16_t>(CurrentLayerLiveEntries());
        SpliceChildrenIntoLayer(group, slot);
    }
    ReplaceInList(container, group, DissolvedMembers(group));
    // Not a container any more, the group no longer owns its members.
    GetObjectRecord(group)->kind = kKindRectangle;
    DisposeObject(group);
    return 0;
}

} // namespace

namespace {

// RemoveFromContainer without its recomputing of the container's bounds.
// False when nothing was taken out.
bool TakeFromContainer(int16_t object, int16_t container)
{
    if (!IsDescendantOf(container, object) || !IsContainer(container))
        return false;
    // An object leaving the selection must also leave point editing, and does so before the list
    // is read.
    if (container == kSelectionObject)
        LeavePointEdit(object);
    auto* list = static_cast<uint8_t*>(GetObjectDataPtr(container));
    uint32_t size = GetObjectRecord(container)->dataSize;
    if (!list || size < 2)
        return false;
    int32_t count = static_cast<uint16_t>(ReadListWord(list, 0));
    // A count word larger than the data can hold is cut to the words that follow it, which keeps
    // the search and the move inside the data.
    int32_t room = static_cast<int32_t>(size / 2) - 1;
    if (count > room)
        count = room;
    int32_t slot = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (ReadListWord(list, 1 + i) == object) {
            slot = i;
            break;
        }
    }
    if (slot < 0)
        return false;
    std::memmove(list + 2 * (1 + slot), list + 2 * (2 + slot), static_cast<size_t>(count - slot - 1) * 2);
    WriteListWord(list, 0, static_cast<int16_t>(count - 1));
    // The list now needs 2 * count bytes, count being the number before the removal; the other 12
    // leave room for six more ids.
    ResizeObjectData(container, 2 * count + 12);
    // The parent is cleared only when it names this container. Taking a group's member out of the
    // selection therefore leaves it in its group.
    if (GetObjectRecord(object)->parent == container)
        GetObjectRecord(object)->parent = 0;
    return true;
}

} // namespace

void RemoveFromContainer(int16_t object, int16_t container)
{
    if (TakeFromContainer(object, container))
        RecalcGroupBounds(container);
}

void RemoveEachFromContainer(const std::vector<int16_t>& objects, int16_t container)
{
    // The first removal's recomputing reaches every child that any later one
    // would; the rest only change the list, and the bounds are computed once
    // from what is left, as the last removal would have computed them.
    bool recomputed = false;
    bool taken = false;
    for (int16_t object : objects) {
        if (recomputed) {
            // The call stands to the left of the ||, so each object is taken out even when taken
            // is already true.
            taken = TakeFromContainer(object, container) || taken;
        } else if (TakeFromContainer(object, container)) {
            RecalcGroupBounds(container);
            recomputed = true;
        }
    }
    if (taken)
        RecalcGroupBounds(container);
}

void RecalcGroupBounds(int16_t object)
{
    RecalcBounds(object, 0);
}

// Adds to *count instead of starting from 0, so the caller sets the first value and can sum over
// several objects.
int16_t CountNestedObjects(int16_t object, int16_t* count, int16_t limit)
{
    if (!count)
        return 0;
    if (IsObjectIdInUse(object) && (limit == -1 || limit >= *count))
        CountBelow(object, count, limit, 0);
    return *count;
}

int16_t TreeHasDrawMode2(int16_t object)
{
    return HasDrawMode2(object, 0) ? 1 : 0;
}

// Puts the group's members into the current layer's list at position and renumbers what follows.
// With 5 live entries, position 2 and two members, slots 2 to 4 move to 4 to 6, the members take 2
// and 3, and 7 entries are live.
void SpliceChildrenIntoLayer(int16_t group, int16_t position)
{
    LayerRecord* layer = GetLayerRecord(CurrentLayer());
    if (!IsContainer(group) || !layer || !layer->objectList)
        return;
    bool composite = IsCompositePath(group);
    std::vector<int16_t> children = ChildIds(group);
    std::vector<int16_t> members = DissolvedMembers(group);
    int32_t m = static_cast<int32_t>(members.size());
    // The live count includes slot 0, which holds no member: objects start at slot 1, and a list
    // without objects counts 1.
    int32_t live = CurrentLayerLiveEntries();
    if (live < 1)
        live = 1;
    if (position > live)
        position = static_cast<int16_t>(live);
    if (position < 1)
        position = 1;
    Handle list = layer->objectList;
    // Grows by 20 bytes more than needed, which saves a resize for the next ten entries.
    if (GetHandleSize(list) < (live + m) * 2 && SetHandleSizeByRef(&list, (live + m) * 2 + 20) != 0)
        return;
    auto* slots = static_cast<uint16_t*>(LockDocumentHandle(list));
    if (!slots)
        return;
    std::memmove(slots + position + m, slots + position, static_cast<size_t>(live - position) * 2);
    for (int32_t i = 0; i < m; ++i)
        slots[position + i] = static_cast<uint16_t>(members[static_cast<size_t>(i)]);
    if (composite && !children.empty()) {
        int16_t holder = children.front();
        // The fill has to be read before the holder is disposed of; the members receive it
        // afterwards.
        uint8_t fill = IsObjectIdInUse(holder) ? GetObjectRecord(holder)->fillPattern : 0;
        DisposeObject(holder);
        for (int16_t member : members) {
            if (IsObjectIdInUse(member))
                GetObjectRecord(member)->fillPattern = fill;
        }
        // Locked again because the pointer is not relied on across DisposeObject.
        slots = static_cast<uint16_t*>(LockDocumentHandle(list));
    }
    live += m;
    SetCurrentLayerLiveEntries(static_cast<uint16_t>(live));
    // Starts at position because the objects above the insertion moved too; the zIndex of each
    // must equal its slot.
    for (int32_t slot = position; slot < live; ++slot) {
        int16_t id = static_cast<int16_t>(slots[slot]);
        if (!IsObjectIdInUse(id))
            continue;
        ObjectRecord* r = GetObjectRecord(id);
        r->zIndex = static_cast<int16_t>(slot);
        // What lies directly in a layer has no parent. Its linked object is released as well, or
        // it would still name the dissolved group.
        r->parent = 0;
        int16_t linked = r->linked;
        if (linked > 0 && IsObjectIdInUse(linked))
            GetObjectRecord(linked)->parent = 0;
        if ((slot - position) % 10 == 9)
            SpinBusyCursor();
    }
}

int16_t DissolveGroup(int16_t group)
{
    int16_t result = DissolveInto(group, kSelectionObject, true);
    // The selection now holds the former members, so an active point edit mode is entered anew for
    // them. After a failure nothing is changed.
    if (result == 0 && (GetAppGlobalByte(kVarEditFlags) & kEditFlagPointEditMode)) {
        SetSelectionState(kSelectionObjects);
        EnterPointEditAll();
    }
    return result;
}

int16_t DissolveIntoContainer(int16_t group, int16_t container, int16_t removeFromLayer)
{
    return DissolveInto(group, container, removeFromLayer != 0);
}

namespace {

// Takes the selected objects other than `first` out of the current layer's
// list in one pass, keeping the order of the rest and renumbering them, and
// makes them members of `group`. True when they lay directly above `first`.
bool CompactSelectedOut(const std::vector<int16_t>& selected, int16_t group, int16_t firstSlot)
{
    LayerRecord* layer = GetLayerRecord(CurrentLayer());
    int32_t live = CurrentLayerLiveEntries();
    if (!layer || !layer->objectList || GetHandleSize(layer->objectList) < live * 2)
        return false;
    auto* slots = static_cast<uint16_t*>(LockDocumentHandle(layer->objectList));
    if (!slots)
        return false;
    // Marks the chosen ids in a table, so each slot is tested directly instead of searching the
    // selection for it.
    std::vector<bool> chosen(static_cast<size_t>(ObjectCount()), false);
    // Starts at 1 because the first selected object has already left the list and the group stands
    // in its slot.
    for (size_t i = 1; i < selected.size(); ++i) {
        if (selected[i] > 1 && selected[i] < ObjectCount())
            chosen[static_cast<size_t>(selected[i])] = true;
    }
    bool adjacent = true;
    int32_t taken = 0;
    int32_t out = 1;
    for (int32_t slot = 1; slot < live; ++slot) {
        int16_t id = static_cast<int16_t>(slots[slot]);
        if (id > 1 && id < ObjectCount() && chosen[static_cast<size_t>(id)]) {
            // The objects taken out must follow the group without a gap. With the group in slot 3,
            // slots 4 and 5 pass; for 4 and 6, the second should be at 3 + 1 + 1 = 5, so they are
            // not adjacent.
            if (slot != firstSlot + 1 + taken)
                adjacent = false;
            ++taken;
            GetObjectRecord(id)->parent = group;
            continue;
        }
        // out never runs ahead of slot, so an entry is not overwritten before it has been read.
        slots[out] = static_cast<uint16_t>(id);
        if (IsObjectIdInUse(id))
            GetObjectRecord(id)->zIndex = static_cast<int16_t>(out);
        ++out;
        if (slot % 10 == 0)
            SpinBusyCursor();
    }
    SetCurrentLayerLiveEntries(static_cast<uint16_t>(out));
    // Also false when a selected object was not found in this list.
    return adjacent && taken == static_cast<int32_t>(selected.size()) - 1;
}

} // namespace

// Builds a container from the selection's id list, puts it in the slot of the first selected
// object, takes the others out of their layers and selects the group instead.
void GroupCommand()
{
    ClearUndo();
    int16_t count = CountSelected();
    if (count < 2)
        return;
    for (int16_t i = 0; i < count; ++i) {
        int16_t lock = CheckObjectLocked(GetSelectedObject(i));
        // A guide lock does not prevent grouping; any other lock ends the command before anything
        // but the undo state has changed.
        if (lock != 0 && lock != kLockGuide)
            return;
    }
    SpinBusyCursor();
    BeginUndo(kUndoGroup);
    int16_t group = NewObjectId();
    if (group < 0) {
        ClearUndo();
        return;
    }
    // Called once here and once more on each way out below, the failure branch included; a new
    // early return must keep that pairing.
    RedrawSelectionHandles();
    bool built = InitObjectRecord(kKindContainer, group) == 0;
    if (built) {
        SetAppGlobalShort(kVarUndoNewGroup, group);
        // The count word and the ids need 2 * count + 2 bytes, which leaves room for four more
        // ids.
        built = AllocObjectData(group, 2 * count + 10) == 1;
    }
    if (!built) {
        ClearUndo();
        DisposeObject(group);
        RedrawSelectionHandles();
        return;
    }
    std::vector<int16_t> selected = ChildIds(kSelectionObject);
    const auto* source = static_cast<const uint8_t*>(GetObjectDataPtr(kSelectionObject));
    // Copies the count word and the ids into a buffer, so the selection's pointer is no longer
    // needed when the group's data is located.
    std::vector<uint8_t> list(source, source + 2 * (1 + count));
    std::memcpy(GetObjectDataPtr(group), list.data(), list.size());
    ObjectRecord* g = GetObjectRecord(group);
    const ObjectRecord* s = GetObjectRecord(kSelectionObject);
    // Pen size and bounds are taken over from the selection object, not recomputed, so they are
    // only as current as the selection's own.
    g->penWidth = s->penWidth;
    g->penHeight = s->penHeight;
    g->penWidthFrac = s->penWidthFrac;
    g->penHeightFrac = s->penHeightFrac;
    LongRect bounds;
    GetObjectLongRect(&bounds, kSelectionObject);
    SetObjectLongRect(&bounds, group);

    int16_t first = selected.front();
    int16_t slot = RemoveObjectFromLayer(first);
    GetObjectRecord(first)->parent = group;
    // Taken out before it is inserted, so the group has a single entry in the list.
    RemoveObjectFromLayer(group);
    if (slot < 0)
        slot = static_cast<int16_t>(CurrentLayerLiveEntries());
    InsertObjectInLayer(group, slot);
    // CompactSelectedOut works on the current layer's list alone, so a selection across layers is
    // taken out object by object.
    if (MultiLayerSelection()) {
        for (size_t i = 1; i < selected.size(); ++i) {
            RemoveObjectFromLayer(selected[i]);
            GetObjectRecord(selected[i])->parent = group;
            if (i % 10 == 0)
                SpinBusyCursor();
        }
    } else if (!CompactSelectedOut(selected, group, slot)) {
        // The members did not lie together: the objects between them now
        // stack differently.
        InvalidateObject(kSelectionObject);
        RedrawObject(kSelectionObject);
    }
    // Must come after the uses of the selection object above; the group then becomes the only
    // thing selected.
    ClearSelection();
    NotifyGroupAttachedTools(group);
    AddToSelection(group);
    RedrawSelectionHandles();
}

// Dissolves one level: groups inside a selected group come out as members and stay groups, since
// the loop runs over the ids selected at the start.
void UngroupCommand()
{
    ClearUndo();
    int16_t count = CountSelected();
    if (count == 0 || GetSelectionState() == kSelectionNone)
        return;
    SpinBusyCursor();
    if (CheckSelectionLocked(true) != 0)
        return;
    if (CheckFreeMemory() != 0)
        return;
    RedrawSelectionHandles();
    // A copy, because DeselectObject and DissolveGroup change the selection's list during the
    // loop.
    std::vector<int16_t> selected = ChildIds(kSelectionObject);
    for (int16_t id : selected) {
        // Composite paths are containers too, but this command leaves them whole and selected.
        if (IsContainer(id) && !IsCompositePath(id)) {
            // DissolveGroup adds the group to the selection again and puts the members in its
            // place, so the old entry has to go first.
            DeselectObject(id);
            DissolveGroup(id);
        }
        SpinBusyCursor();
    }
    InitCursor();
    SaveLayerObjectList(CurrentLayer());
    SetSelectionState(kSelectionObjects);
    RedrawSelectionHandles();
}
