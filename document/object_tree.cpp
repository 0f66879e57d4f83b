// Container child lists, the walkers over them, and moving an object with
// everything it carries.
#include "document/object_tree.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "core/alerts.h"
#include "core/app_globals.h"
#include "core/memory.h"
#include "core/tool_messages.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_helpers.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "shapes/pointedit/point_edit_mode.h"

namespace {

constexpr int32_t kVarUndoCopyObject = 75;
constexpr int32_t kVarEditFlags = 230;
constexpr uint8_t kPointEditModeBit = 0x08;
// "No memory to group object!"
constexpr int32_t kAlertNoGroupMemory = 11;
constexpr int32_t kInsertObjectLocation = -6001;
// Tool message 32: (object, chain root) for an external object on a chain.
constexpr int32_t kToolMsgMovedWithChain = 32;
constexpr int32_t kVarHiddenContainer = 97;
constexpr int32_t kVarLinkedMovedByCaller = 178;

// Deeper nesting than this is damage; the move stops there rather than
// exhaust the stack.
constexpr int32_t kMaxMoveDepth = 512;

ObjectId gChainRoot = 0;
int32_t gMoveDepth = 0;

// Each object moves once per move, however the links of damaged records lead
// back to it: a stamp per id marks the objects this move has reached.
uint32_t gMoveStamps[kObjectTableLimit];
uint32_t gMoveGeneration = 0;

bool FirstVisit(int16_t object)
{
    if (object < 0 || object >= kObjectTableLimit || gMoveStamps[object] == gMoveGeneration)
        return false;
    gMoveStamps[object] = gMoveGeneration;
    return true;
}

void BeginMove()
{
    if (++gMoveGeneration == 0) {
        std::fill(std::begin(gMoveStamps), std::end(gMoveStamps), 0u);
        gMoveGeneration = 1;
    }
}

bool IsContainer(int16_t id)
{
    return IsObjectIdInUse(id) && GetObjectRecord(id)->kind == kKindContainer
           && GetObjectRecord(id)->dataSize >= 2;
}

// The child list of a container: its count and the ids behind it, bounded by
// what the data holds.
uint8_t* ChildList(int16_t container, int32_t* count)
{
    *count = 0;
    auto* data = static_cast<uint8_t*>(GetObjectDataPtr(container));
    if (!data)
        return nullptr;
    int32_t room = static_cast<int32_t>(GetObjectRecord(container)->dataSize / 2) - 1;
    int32_t stored = static_cast<uint16_t>(ReadListWord(data, 0));
    *count = stored < room ? stored : room;
    return data;
}

// Whether any of the `count` words at `words` is `id`. Re-selecting a whole
// drawing asks this once per object of a list as long as the drawing, so the
// words are read in runs the compiler can compare side by side.
bool ListHoldsId(const uint8_t* words, int32_t count, int16_t id)
{
    constexpr int32_t kRun = 32;
    // The id as the list stores it, so that words compare as they lie.
    uint8_t stored[2];
    WriteLE16(stored, static_cast<uint16_t>(id));
    uint16_t wanted;
    std::memcpy(&wanted, stored, sizeof wanted);
    int32_t i = 0;
    for (; i + kRun <= count; i += kRun) {
        uint16_t run[kRun];
        std::memcpy(run, words + 2 * i, sizeof run);
        bool hit = false;
        for (uint16_t word : run)
            hit |= word == wanted;
        if (hit)
            return true;
    }
    for (; i < count; ++i) {
        uint16_t word;
        std::memcpy(&word, words + 2 * i, sizeof word);
        if (word == wanted)
            return true;
    }
    return false;
}

// The selection's members while a SelectionBatch lives: valid while the
// list holds `count` children, all of them marked.
struct SelectionMembers {
    int32_t depth = 0;
    bool valid = false;
    int32_t count = 0;
    std::vector<uint8_t> marked;
};

SelectionMembers gMembers;

void ReadSelectionMembers()
{
    gMembers.valid = false;
    if (!IsContainer(kSelectionObject))
        return;
    int32_t children = 0;
    const uint8_t* list = ChildList(kSelectionObject, &children);
    if (!list)
        return;
    gMembers.marked.assign(static_cast<size_t>(kObjectTableLimit), 0);
    for (int32_t i = 0; i < children; ++i) {
        auto id = static_cast<uint16_t>(ReadListWord(list, 1 + i));
        if (id < kObjectTableLimit)
            gMembers.marked[id] = 1;
    }
    gMembers.count = children;
    gMembers.valid = true;
}

// The batch's answer for `top`: 1 or 0, or -1 when the table no longer
// matches the list.
int16_t BatchAnswer(int16_t top)
{
    if (gMembers.depth == 0 || !gMembers.valid || top < 0 || !IsContainer(kSelectionObject))
        return -1;
    int32_t children = 0;
    ChildList(kSelectionObject, &children);
    if (children != gMembers.count) {
        ReadSelectionMembers();
        if (!gMembers.valid)
            return -1;
    }
    return gMembers.marked[static_cast<size_t>(top)];
}

void NoteSelectionMember(int16_t object)
{
    if (gMembers.depth == 0 || !gMembers.valid)
        return;
    gMembers.marked[static_cast<size_t>(object)] = 1;
    ++gMembers.count;
}

int32_t ChildCount(int16_t container)
{
    int32_t count = 0;
    ChildList(container, &count);
    return count;
}

bool IsLocked(int16_t id)
{
    return (GetObjectRecord(id)->flags & kObjectLocked) != 0;
}

// Adds `object`'s bounds to the container's.
void UnionBoundsOf(int16_t container, int16_t object)
{
    if (!IsObjectIdInUse(object))
        return;
    LongRect a;
    LongRect b;
    GetObjectLongRect(&a, container);
    GetObjectLongRect(&b, object);
    if (b.top < a.top)
        a.top = b.top;
    if (b.left < a.left)
        a.left = b.left;
    if (b.bottom > a.bottom)
        a.bottom = b.bottom;
    if (b.right > a.right)
        a.right = b.right;
    SetObjectLongRect(&a, container);
}

void PlaceChild(int16_t container, int16_t object, int16_t mode)
{
    int32_t count = 0;
    uint8_t* list = ChildList(container, &count);
    if (!list)
        return;
    // Word 0 is the count: child i is word 1 + i.
    if (count == 0) {
        WriteListWord(list, 1, object);
    } else if (mode != kInsertByZIndex) {
        int16_t last = ReadListWord(list, count);
        if (IsObjectIdInUse(last))
            GetObjectRecord(object)->zIndex = static_cast<int16_t>(GetObjectRecord(last)->zIndex + 1);
        WriteListWord(list, count + 1, object);
    } else {
        int16_t key = GetObjectRecord(object)->zIndex;
        int32_t slot = count;
        while (slot > 0) {
            int16_t child = ReadListWord(list, slot);
            if (!IsObjectIdInUse(child) || GetObjectRecord(child)->zIndex <= key)
                break;
            WriteListWord(list, slot + 1, child);
            --slot;
        }
        WriteListWord(list, slot + 1, object);
    }
    WriteListWord(list, 0, static_cast<int16_t>(count + 1));
}

void TakeBoundsAndPen(int16_t container, int16_t object)
{
    ObjectRecord* c = GetObjectRecord(container);
    const ObjectRecord* o = GetObjectRecord(object);
    std::memcpy(c->bounds, o->bounds, sizeof c->bounds);
    std::memcpy(c->boundsFrac, o->boundsFrac, sizeof c->boundsFrac);
    c->penWidth = o->penWidth;
    c->penHeight = o->penHeight;
    c->penWidthFrac = o->penWidthFrac;
    c->penHeightFrac = o->penHeightFrac;
}

// The last live slot of the current layer holds `object`.
bool IsLastInCurrentLayer(int16_t object)
{
    LayerRecord* layer = GetLayerRecord(CurrentLayer());
    uint16_t live = CurrentLayerLiveEntries();
    if (!layer || !layer->objectList || live < 2 || GetHandleSize(layer->objectList) < live * 2)
        return false;
    const auto* slots = static_cast<const uint16_t*>(LockDocumentHandle(layer->objectList));
    return slots && static_cast<int16_t>(slots[live - 1]) == object;
}

void UpdateLayerLists(int16_t container, int16_t object, int16_t mode)
{
    int32_t count = ChildCount(container);
    if (count == 1 && GetObjectRecord(container)->parent == 0
        && container != GetAppGlobalShort(kVarHiddenContainer)) {
        int16_t slot = RemoveObjectFromLayer(object);
        RemoveObjectFromLayer(container);
        InsertObjectInLayer(container, slot);
    } else if (mode == kInsertAppend && IsLastInCurrentLayer(object)) {
        // A new object just appended by NewObjectId leaves the list by giving
        // up the last slot.
        SetCurrentLayerLiveEntries(static_cast<uint16_t>(CurrentLayerLiveEntries() - 1));
    } else {
        RemoveObjectFromLayer(object);
    }
}

// A depth-first walk without recursion. Frames hold (container, next index,
// child count) in a memory handle that grows by 10 frames.
struct WalkFrame {
    int16_t container;
    int16_t next;
    int16_t count;
};
static_assert(sizeof(WalkFrame) == 6, "walk frames are 6 bytes");

constexpr int32_t kWalkFrameStep = 10;

template <typename Visit>
int32_t WalkLeaves(int16_t root, bool compositeIsLeaf, Visit visit)
{
    auto isLeaf = [compositeIsLeaf](int16_t id) {
        if (!IsContainer(id))
            return true;
        return compositeIsLeaf && (GetObjectRecord(id)->flags & kObjectCompositePath) != 0;
    };
    if (!IsObjectIdInUse(root))
        return 0;
    if (isLeaf(root))
        return visit(root);
    int32_t capacity = kWalkFrameStep;
    Handle stack = NewHandle(capacity * static_cast<int32_t>(sizeof(WalkFrame)), GMEM_MOVEABLE);
    auto* frames = static_cast<WalkFrame*>(LockDocumentHandle(stack));
    if (!frames) {
        if (stack)
            DisposeHandle(stack);
        return 0;
    }
    int32_t depth = 0;
    frames[0] = WalkFrame{root, 0, static_cast<int16_t>(ChildCount(root))};
    int32_t result = 0;
    while (depth >= 0) {
        WalkFrame& top = frames[depth];
        if (top.next >= top.count) {
            --depth;
            continue;
        }
        int16_t child = GetChildObject(top.container, top.next);
        ++top.next;
        if (!IsObjectIdInUse(child))
            continue;
        if (isLeaf(child)) {
            result = visit(child);
            if (result != 0)
                break;
            continue;
        }
        if (depth + 1 >= capacity - 1) {
            capacity += kWalkFrameStep;
            if (SetHandleSize(&stack, capacity * static_cast<int32_t>(sizeof(WalkFrame))) != 0) {
                result = 0;
                break;
            }
            frames = static_cast<WalkFrame*>(LockDocumentHandle(stack));
        }
        ++depth;
        frames[depth] = WalkFrame{child, 0, static_cast<int16_t>(ChildCount(child))};
    }
    DisposeHandle(stack);
    return result;
}

void OffsetEdges(int16_t object, int32_t dh, int32_t dv)
{
    LongRect r;
    GetObjectLongRect(&r, object);
    r.top += dv;
    r.bottom += dv;
    r.left += dh;
    r.right += dh;
    SetObjectLongRect(&r, object);
}

// A split rectangle in data: four integer words, then four fraction words, in
// the order left, top, right, bottom.
void OffsetSplitRect(uint8_t* at, int32_t dh, int32_t dv)
{
    RECT whole;
    RECT fraction;
    std::memcpy(&whole, at, 8);
    std::memcpy(&fraction, at + 8, 8);
    LongRect r;
    MakeLongRect(&r, &whole, &fraction);
    OffsetLongRect(&r, dh, dv);
    SplitLongRect(&r, &whole, &fraction);
    std::memcpy(at, &whole, 8);
    std::memcpy(at + 8, &fraction, 8);
}

void OffsetKindData(int16_t object, int32_t dh, int32_t dv)
{
    const ObjectRecord* r = GetObjectRecord(object);
    uint32_t size = r->dataSize;
    uint8_t kind = r->kind;
    auto* data = size ? static_cast<uint8_t*>(GetObjectDataPtr(object)) : nullptr;
    if (!data)
        return;
    if (kind == kKindPolygon || kind == kKindBezier) {
        if (size < 8)
            return;
        uint32_t count;
        std::memcpy(&count, data + 4, 4);
        uint32_t held = size / 8 - 1;
        if (count > held)
            count = held;
        for (uint32_t i = 1; i <= count; ++i) {
            int32_t point[2];
            std::memcpy(point, data + 8 * i, 8);
            point[0] += dv;
            point[1] += dh;
            std::memcpy(data + 8 * i, point, 8);
        }
    } else if (kind == kKindLine && size >= 16) {
        OffsetSplitRect(data, dh, dv);
    } else if (kind == kKindArc && size >= 48) {
        OffsetSplitRect(data + 32, dh, dv);
    }
}

int16_t MoveObject(int16_t object, int32_t dh, int32_t dv);

void MoveChildren(int16_t container, int32_t dh, int32_t dv)
{
    ObjectId root = gChainRoot;
    gChainRoot = 0;
    int32_t count = ChildCount(container);
    for (int32_t i = 0; i < count; ++i)
        MoveObject(GetChildObject(container, static_cast<int16_t>(i)), dh, dv);
    gChainRoot = root;
}

int16_t MoveObject(int16_t object, int32_t dh, int32_t dv)
{
    if (!IsObjectIdInUse(object))
        return 0;
    if (IsLocked(object))
        return -1;
    if (dh == 0 && dv == 0)
        return 0;
    if (gMoveDepth >= kMaxMoveDepth || !FirstVisit(object))
        return 0;
    ++gMoveDepth;
    RaiseChangeCounter();
    OffsetEdges(object, dh, dv);
    if (IsContainer(object))
        MoveChildren(object, dh, dv);
    const ObjectRecord* r = GetObjectRecord(object);
    int16_t linked = r->linked;
    int16_t companion = r->companion;
    if (linked && GetAppGlobalShort(kVarLinkedMovedByCaller) == 0)
        MoveObject(linked, dh, dv);
    if (companion)
        MoveObject(companion, dh, dv);
    OffsetKindData(object, dh, dv);
    int16_t next = GetObjectRecord(object)->nextAttached;
    if (next) {
        bool marks = gChainRoot == 0;
        if (marks)
            gChainRoot = object;
        MoveObject(next, dh, dv);
        if (marks)
            gChainRoot = 0;
    }
    // An external object moved along a chain tells its tool who moved it.
    if (gChainRoot != 0 && IsObjectIdInUse(object) && GetObjectRecord(object)->kind == kKindExternal) {
        intptr_t pair = static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(object))
                                              | static_cast<uint32_t>(static_cast<uint16_t>(gChainRoot)) << 16);
        SendToolMessage(ToolIndexOfObject(object), nullptr, kToolMsgMovedWithChain, pair);
    }
    --gMoveDepth;
    return 0;
}

} // namespace

int16_t GetChildObject(int16_t container, int16_t index)
{
    if (!IsContainer(container))
        return 0;
    int32_t count = 0;
    const uint8_t* list = ChildList(container, &count);
    if (!list)
        return 0;
    if (index == -1)
        return static_cast<int16_t>(count);
    // Indexes beyond the list read as no child rather than past the data.
    if (index < 0 || index >= static_cast<int32_t>(GetObjectRecord(container)->dataSize / 2) - 1)
        return 0;
    return ReadListWord(list, 1 + index);
}

int16_t IsDescendantOf(int16_t container, int16_t object)
{
    if (!IsObjectIdInUse(container) || !IsObjectIdInUse(object))
        return 0;
    int16_t count = ObjectCount();
    if (container == kSelectionObject) {
        int16_t top = object;
        for (int32_t steps = 0; steps < count; ++steps) {
            int16_t parent = GetObjectRecord(top)->parent;
            if (parent <= 0 || parent >= count || parent == kSelectionObject)
                break;
            top = parent;
        }
        int16_t known = BatchAnswer(top);
        if (known >= 0)
            return known;
        int32_t children = 0;
        const uint8_t* list = ChildList(kSelectionObject, &children);
        // A selection record that is no container reads every child as 0.
        if (!IsContainer(kSelectionObject))
            return children > 0 && top == 0 ? 1 : 0;
        return list && ListHoldsId(list + 2, children, top) ? 1 : 0;
    }
    int16_t at = object;
    for (int32_t steps = 0; steps < count; ++steps) {
        int16_t parent = GetObjectRecord(at)->parent;
        if (parent <= 0 || parent >= count)
            return 0;
        if (parent == container)
            return 1;
        at = parent;
    }
    return 0;
}

void InsertObject(int16_t container, int16_t object, int16_t mode)
{
    int16_t count = ObjectCount();
    if (container < 1 || container >= count || object < 2 || object >= count || container == object)
        return;
    if (!IsContainer(container) || IsDescendantOf(container, object))
        return;
    int32_t children = ChildCount(container);
    int32_t needed = 2 * (children + 1) + 10;
    int16_t result = 1;
    if (mode == kInsertAppend) {
        if (GetObjectRecord(container)->dataSize < static_cast<uint32_t>(needed))
            result = ResizeObjectData(container, needed);
    } else {
        result = ShrinkObjectData(container, needed);
    }
    if (result != 1) {
        AlertByNumber(kAlertNoGroupMemory, memFullErr, kInsertObjectLocation);
        return;
    }
    if (GetObjectRecord(container)->dataSize < static_cast<uint32_t>(needed))
        return;
    // The resize may have moved the list: PlaceChild fetches it again.
    PlaceChild(container, object, mode);
    if (children == 0) {
        TakeBoundsAndPen(container, object);
    } else {
        UnionPenSize(container, object);
        UnionObjectBounds(container, object);
    }
    int16_t attached = GetObjectRecord(object)->nextAttached;
    if (attached)
        UnionBoundsOf(container, attached);
    RaiseChangeCounter();
    if (container == kSelectionObject) {
        NoteSelectionMember(object);
        // A newly selected object follows the document's point-edit mode.
        if (mode != kInsertAppend) {
            if (GetAppGlobalByte(kVarEditFlags) & kPointEditModeBit)
                EnterPointEdit(object);
            else
                LeavePointEdit(object);
        }
        return;
    }
    if (container == GetAppGlobalShort(kVarUndoCopyObject))
        return;
    UpdateLayerLists(container, object, mode);
    GetObjectRecord(object)->parent = container;
}

SelectionBatch::SelectionBatch()
{
    if (gMembers.depth++ == 0)
        ReadSelectionMembers();
}

SelectionBatch::~SelectionBatch()
{
    if (--gMembers.depth == 0) {
        gMembers.valid = false;
        gMembers.marked.clear();
        gMembers.marked.shrink_to_fit();
    }
}

void AddObjectToContainer(int16_t container, int16_t object)
{
    InsertObject(container, object, kInsertByZIndex);
}

int8_t ForEachChildObjectUntil(int16_t container, ChildUntilProc proc, int32_t data, int16_t noLock)
{
    if (!proc || !IsContainer(container))
        return 0;
    bool locked = noLock == 0 && LockObjectData(container) == 1;
    int8_t answer = 0;
    for (int32_t i = 0; i < ChildCount(container); ++i) {
        answer = proc(GetChildObject(container, static_cast<int16_t>(i)), data);
        if (answer != 0)
            break;
    }
    if (locked)
        UnlockObjectData(container);
    return answer;
}

int32_t ForEachChildObjectResult(int16_t container, ChildProc proc, intptr_t a, intptr_t b)
{
    if (!proc || !IsContainer(container))
        return 0;
    int32_t result = 0;
    for (int32_t i = 0; i < ChildCount(container); ++i)
        result = proc(GetChildObject(container, static_cast<int16_t>(i)), a, b);
    return result;
}

void ForEachChildObject(int16_t container, ChildProc proc, intptr_t a, intptr_t b)
{
    if (!proc || !IsContainer(container))
        return;
    for (int32_t i = 0; i < ChildCount(container); ++i)
        proc(GetChildObject(container, static_cast<int16_t>(i)), a, b);
}

int32_t ForEachLeafOrCompositeUntil(int16_t object, ChildProc proc, intptr_t a, intptr_t b)
{
    if (!proc)
        return 0;
    return WalkLeaves(object, true, [&](int16_t leaf) { return proc(leaf, a, b); });
}

int32_t SearchObjectTree(int16_t object, int32_t data, LeafProc proc)
{
    if (!proc)
        return 0;
    return WalkLeaves(object, false, [&](int16_t leaf) { return proc(leaf, data); });
}

int16_t HasAttachedTextEffect(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    const ObjectRecord* r = GetObjectRecord(object);
    uint8_t kind = r->kind;
    if (kind != kKindPaint && kind != kKindPicture && kind != kKindExternal && kind != kKindContainer)
        return 0;
    if (kind != kKindExternal && r->attachFlag != 0)
        return 0;
    int16_t linked = r->linked;
    return IsObjectIdInUse(linked) && linked != 0 && GetObjectRecord(linked)->kind == kKindText;
}

int16_t OffsetObject(int16_t object, int32_t dh, int32_t dv)
{
    if (gMoveDepth == 0)
        BeginMove();
    return MoveObject(object, dh, dv);
}

int16_t OffsetObjectIntFrac(int16_t object, int16_t dh, int16_t dv, uint16_t dhFrac, uint16_t dvFrac)
{
    return OffsetObject(object, MakeFixed(dh, dhFrac), MakeFixed(dv, dvFrac));
}

void UnionPenSize(int16_t destination, int16_t source)
{
    if (!IsObjectIdInUse(destination) || !IsObjectIdInUse(source))
        return;
    ObjectRecord* d = GetObjectRecord(destination);
    const ObjectRecord* s = GetObjectRecord(source);
    auto raise = [](uint8_t mine, uint8_t theirs) { return mine < theirs ? theirs : mine; };
    d->penWidth = static_cast<int8_t>(raise(static_cast<uint8_t>(d->penWidth), static_cast<uint8_t>(s->penWidth)));
    d->penHeight = static_cast<int8_t>(raise(static_cast<uint8_t>(d->penHeight), static_cast<uint8_t>(s->penHeight)));
    d->penWidthFrac = raise(d->penWidthFrac, s->penWidthFrac);
    d->penHeightFrac = raise(d->penHeightFrac, s->penHeightFrac);
}

void UnionObjectBounds(int16_t container, int16_t object)
{
    if (!IsObjectIdInUse(container))
        return;
    UnionBoundsOf(container, object);
}
