#include "shapes/kinds/composite_paths.h"

#include <cstring>
#include <vector>

#include "core/alerts.h"
#include "core/app_globals.h"
#include "core/cursors.h"
#include "core/tool_messages.h"
#include "core/four_char_code.h"
#include "core/tool_table.h"
#include "document/duplicate.h"
#include "document/groups.h"
#include "document/layer_lists.h"
#include "document/object_attributes.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_disposal.h"
#include "document/object_helpers.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/object_pen.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/selection_lock.h"
#include "document/undo_record.h"
#include "render/document_draw.h"
#include "shapes/pointedit/point_edit_mode.h"
#include "paint/paint_object_kind.h"
#include "shapes/effects/object_frames.h"
#include "shapes/geometry/object_point_lists.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/geometry/point_block.h"
#include "shapes/geometry/shapes_to_curves.h"
#include "shapes/kinds/arc_geometry.h"
#include "shapes/kinds/object_arrows.h"
#include "shapes/kinds/object_styles.h"
#include "shell/app/interface_drawing.h"
#include "shell/palettes/color_model.h"
#include "win/global_memory.h"

int16_t IsCompositePath(int16_t object)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return 0;
    const ObjectRecord* record = GetObjectRecord(object);
    return record->kind == kKindContainer && (record->flags & kObjectCompositePath) != 0 ? 1 : 0;
}

int16_t ForEachPathMember(int16_t composite, PathMemberProc callback, int32_t data)
{
    if (!callback || !IsCompositePath(composite))
        return 0;
    int16_t count = GetChildObject(composite, -1);
    for (int16_t i = 1; i < count; ++i) {
        // The callback may change the tree; read the child again each time.
        if (i >= GetChildObject(composite, -1))
            break;
        int16_t answer = callback(GetChildObject(composite, i), data);
        if (answer != 0)
            return answer;
    }
    return 0;
}

namespace {

constexpr FourCharCode kOutlinesTool = FourCharCodeOf("bztx");
constexpr UINT kTextRefusedString = 7068;
constexpr UINT kMemberRefusedString = 7069;
constexpr UINT kTooManyPointsString = 7077;
constexpr int32_t kWarnPoints = 800;
constexpr int16_t kProblemMemory = 5;
constexpr int32_t kErrorNoMemory = -108;
constexpr int kMaxDepth = 64;

// The attributes every member takes from the first.
struct MemberAttributes {
    uint8_t penBytes[6];  // record bytes 9-14: pen sizes, draw mode, pen pattern
    bool dashed;
    DashRecord dash;
    bool arrows;
    uint8_t arrowRecord[32];
    ColorStruct fore, back;
};

// The container's list as stored: the ids in order (joined path first for a
// composite).
std::vector<int16_t> ListOf(int16_t container)
{
    std::vector<int16_t> ids;
    int16_t count = GetChildObject(container, -1);
    for (int16_t i = 0; i < count; ++i)
        ids.push_back(GetChildObject(container, i));
    return ids;
}

bool WriteList(int16_t container, const std::vector<int16_t>& ids)
{
    std::vector<uint16_t> words;
    words.push_back(static_cast<uint16_t>(ids.size()));
    for (int16_t id : ids)
        words.push_back(static_cast<uint16_t>(id));
    return SetObjectData(container, words.data(), static_cast<int32_t>(2 * words.size())) == 1;
}

bool Live(int16_t id, int16_t container)
{
    return id > kSelectionObject && id != container && IsObjectIdInUse(id);
}

// The members whose points the joined path takes: all children, or for a
// composite those after its joined path.
std::vector<int16_t> PathMembers(int16_t container)
{
    std::vector<int16_t> ids = ListOf(container);
    if (IsCompositePath(container) && !ids.empty())
        ids.erase(ids.begin());
    std::vector<int16_t> live;
    for (int16_t id : ids) {
        if (Live(id, container))
            live.push_back(id);
    }
    return live;
}

int16_t CheckMember(int16_t member, int depth)
{
    if (depth > kMaxDepth || !IsObjectIdInUse(member))
        return 0;
    if (IsMonoPaintObject(member))
        return 1;
    switch (GetObjectRecord(member)->kind) {
    case kKindText: return FindTool(kOutlinesTool) ? 0 : 2;
    case kKindPicture:
    case kKindMetafile:
    case kKindExternal:
    case kKindPaint: return 1;
    case kKindContainer:
        for (int16_t child : ListOf(member)) {
            if (!Live(child, member))
                continue;
            int16_t answer = CheckMember(child, depth + 1);
            if (answer != 0)
                return answer;
        }
        return 0;
    default: return 0;
    }
}

bool IsOpen(const PointBlock* block)
{
    const LongPt* p = BlockPoints(block);
    const int32_t n = BlockCount(block);
    return n > 0 && (p[n].v != p[1].v || p[n].h != p[1].h);
}

// A member's Bezier list closed through the centre of its arc's oval.
bool CloseArcAsPie(int16_t arc, Handle* list)
{
    const ObjectRecord* r = GetObjectRecord(arc);
    LongRect oval;
    GetObjectLongRect(&oval, arc);
    ArcBounds(static_cast<int16_t>(r->param1 % 360), static_cast<int16_t>(r->param2 % 360), &oval, 0);
    LongPt c;
    GetLongRectCenter(&c, &oval);
    const PointBlock* block = LockCheckedPointBlock(*list);
    if (!block || BlockCount(block) < 1)
        return false;
    const int32_t n = BlockCount(block);
    const LongPt first = BlockPoints(block)[1], last = BlockPoints(block)[n];
    if (SetHandleSize(*list, PointBlockSize(n + 8)) != 0)
        return false;
    auto* grown = static_cast<PointBlock*>(HLock(*list));
    LongPt* p = BlockPoints(grown);
    SetLineSegment(last.h, last.v, c.h, c.v, &p[n + 1]);
    SetLineSegment(c.h, c.v, first.h, first.v, &p[n + 5]);
    grown->count = static_cast<uint32_t>(n + 8);
    return true;
}

// Prepares one member and adds its points; false stops the count.
bool CountMemberPoints(int16_t member, int32_t* total)
{
    const uint8_t kind = GetObjectRecord(member)->kind;
    ObjectPointCopy points;
    if ((kind == kKindBezier || kind == kKindPolygon) && points.Load(member)) {
        const int32_t n = BlockCount(points.Block());
        if ((kind == kKindBezier && n <= 3) || (kind == kKindPolygon && n <= 1))
            return true;
        if (kind == kKindBezier) {
            *total += n + (IsOpen(points.Block()) ? 4 : 0);
            return true;
        }
    } else if (kind == kKindBezier) {
        return true;
    }
    if (kind == kKindText) {
        *total -= 8;
        return true;
    }
    Handle list = GetBezierPointList(member);
    if (list == 0) {
        AlertByNumber(kProblemMemory, kErrorNoMemory, -6001);
        return true;
    }
    if (kind == kKindArc && !CloseArcAsPie(member, &list)) {
        DisposeHandle(list);
        AlertByNumber(kProblemMemory, kErrorNoMemory, -6002);
        *total = -1;
        return false;
    }
    const PointBlock* block = LockCheckedPointBlock(list);
    const int32_t n = block ? BlockCount(block) : 0;
    const bool open = block && IsOpen(block);
    int16_t stored = block ? SetObjectData(member, HLock(list), GetHandleSize(list)) : 0;
    DisposeHandle(list);
    if (stored != 1) {
        AlertByNumber(kProblemMemory, kErrorNoMemory, -6002);
        *total = -1;
        return false;
    }
    GetObjectRecord(member)->kind = kKindBezier;
    RecalcBezierBounds(member);
    *total += n + (open ? 4 : 0);
    return true;
}

void WarnPathTooLong()
{
    char text[160] = {};
    LoadProgramString(kTooManyPointsString, text, sizeof text);
    ShowMessageBox(text);
}

// The joined path's points: for every Bezier member of more than three
// points, out from c, the member, a closing segment when it is open, back to c.
std::vector<LongPt> JoinedPoints(int16_t container)
{
    LongRect bounds;
    GetObjectLongRect(&bounds, container);
    LongPt c;
    GetLongRectCenter(&c, &bounds);
    std::vector<LongPt> out;
    for (int16_t member : PathMembers(container)) {
        ObjectPointCopy points;
        if (GetObjectRecord(member)->kind != kKindBezier || !points.Load(member))
            continue;
        const int32_t n = BlockCount(points.Block());
        if (n <= 3)
            continue;
        const LongPt* p = BlockPoints(points.Block());
        LongPt segment[4];
        SetLineSegment(c.h, c.v, p[1].h, p[1].v, segment);
        out.insert(out.end(), segment, segment + 4);
        out.insert(out.end(), p + 1, p + 1 + n);
        if (IsOpen(points.Block())) {
            SetLineSegment(p[n].h, p[n].v, p[1].h, p[1].v, segment);
            out.insert(out.end(), segment, segment + 4);
        }
        SetLineSegment(p[1].h, p[1].v, c.h, c.v, segment);
        out.insert(out.end(), segment, segment + 4);
    }
    return out;
}

bool StoreJoinedPoints(int16_t joined, const std::vector<LongPt>& points)
{
    const int32_t bytes = PointBlockSize(static_cast<int32_t>(points.size()));
    Handle buffer = NewHandle(bytes, GMEM_MOVEABLE);
    if (buffer == 0)
        return false;
    auto* block = static_cast<PointBlock*>(HLock(buffer));
    block->status = 0;
    block->count = static_cast<uint32_t>(points.size());
    std::memcpy(BlockPoints(block) + 1, points.data(), 8 * points.size());
    const bool stored = SetObjectData(joined, block, bytes) == 1;
    DisposeHandle(buffer);
    if (stored)
        RecalcBezierBounds(joined);
    return stored;
}

int16_t CreateJoinedPathObject(int16_t container, MemberAttributes* attributes)
{
    std::vector<int16_t> members = PathMembers(container);
    if (members.empty())
        return 0;
    const int16_t first = members.front();
    int16_t joined = DuplicateObject(first);
    if (joined < 1) {
        AlertByNumber(kProblemMemory, kErrorNoMemory, -6000);
        return 0;
    }
    RemoveObjectFromLayer(joined);
    const ObjectRecord* f = GetObjectRecord(first);
    std::memcpy(attributes->penBytes, &f->penWidth, sizeof attributes->penBytes);
    GetObjectForeColor(first, &attributes->fore);
    GetObjectBackColor(first, &attributes->back);
    attributes->dashed = IsObjectDashed(first) && GetObjectDash(first, &attributes->dash);
    attributes->arrows = HasArrowheads(first) && GetObjectArrows(first, attributes->arrowRecord);
    const uint8_t fill = GetObjectRecord(first)->fillPattern;
    ObjectRecord* j = GetObjectRecord(joined);
    j->penWidth = j->penHeight = 0;
    j->penWidthFrac = j->penHeightFrac = 0;
    j->penPattern = 0;
    j->flags = static_cast<uint16_t>((j->flags & ~kObjectWindingFill) | kObjectCompositePath);
    j->kind = kKindBezier;
    j->fillPattern = fill;
    return joined;
}

void ApplyMemberAttributes(int16_t member, MemberAttributes* a)
{
    RemoveObjectFromLayer(member);
    ObjectRecord* r = GetObjectRecord(member);
    r->fillPattern = 0;
    std::memcpy(&r->penWidth, a->penBytes, sizeof a->penBytes);
    if (a->dashed)
        SetObjectDash(member, &a->dash);
    else
        SetObjectDashByIndex(member, 0);
    if (a->arrows) {
        SetObjectArrows(member, a->arrowRecord);
    } else if (HasArrowheads(member)) {
        uint8_t none[32] = {};
        SetObjectArrows(member, none);
    }
    SetObjectForeBackColors(member, &a->fore, &a->back);
}

int16_t SetMemberFillPattern(int16_t member, int32_t fill)
{
    if (IsObjectIdInUse(member))
        GetObjectRecord(member)->fillPattern = static_cast<uint8_t>(fill);
    return 0;
}

} // namespace

int16_t CheckCompositeMember(int16_t member)
{
    if (!CurrentObjectTableBase())
        return 0;
    return CheckMember(member, 0);
}

void ShowCompositeRefusal(int16_t answer)
{
    if (answer == 0)
        return;
    char text[160] = {};
    LoadProgramString(answer == 2 ? kTextRefusedString : kMemberRefusedString, text, sizeof text);
    ShowMessageBox(text);
}

void FlattenNestedContainers(int16_t container)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(container))
        return;
    // Each pass dissolves one member container; a damaged tree cannot make
    // this run longer than there are objects.
    for (int32_t guard = ObjectCount(); guard > 0; --guard) {
        int16_t nested = 0;
        for (int16_t child : ListOf(container)) {
            if (Live(child, container) && GetObjectRecord(child)->kind == kKindContainer) {
                nested = child;
                break;
            }
        }
        if (nested == 0)
            return;
        ReleaseCompositePath(nested);
        RemoveFromContainer(nested, container);
        if (DissolveIntoContainer(nested, container, container == kSelectionObject ? 1 : 0) != 0)
            return;
    }
}

int32_t CountCompositePoints(int16_t container)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(container)
        || GetObjectRecord(container)->kind != kKindContainer)
        return -1;
    int32_t total = 0;
    for (int16_t member : PathMembers(container)) {
        if (!CountMemberPoints(member, &total))
            break;
    }
    return total;
}

int16_t BuildJoinedPath(int16_t container)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(container)
        || GetObjectRecord(container)->kind != kKindContainer)
        return 0;
    MemberAttributes attributes = {};
    int16_t joined = CreateJoinedPathObject(container, &attributes);
    if (joined == 0)
        return 0;
    const int32_t total = CountCompositePoints(container);
    if (total <= 0) {
        DisposeObject(joined);
        return 0;
    }
    if (total > kWarnPoints)
        WarnPathTooLong();
    if (!StoreJoinedPoints(joined, JoinedPoints(container))) {
        AlertByNumber(kProblemMemory, kErrorNoMemory, -6003);
        DisposeObject(joined);
        return 0;
    }
    for (int16_t member : PathMembers(container))
        ApplyMemberAttributes(member, &attributes);
    if (container != kSelectionObject)
        GetObjectRecord(joined)->parent = container;
    return joined;
}

int16_t MakeCompositePath(int16_t container)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(container)
        || GetObjectRecord(container)->kind != kKindContainer)
        return 0;
    int16_t refusal = CheckCompositeMember(container);
    if (refusal != 0) {
        ShowCompositeRefusal(refusal);
        return 0;
    }
    if (IsCompositePath(container))
        return 0;
    FlattenNestedContainers(container);
    int16_t joined = BuildJoinedPath(container);
    std::vector<int16_t> ids = ListOf(container);
    ids.insert(ids.begin(), joined);
    if (joined == 0 || !WriteList(container, ids)) {
        if (joined != 0)
            DisposeObject(joined);
        AlertByNumber(kProblemMemory, kErrorNoMemory, -6005);
        return 0;
    }
    ObjectRecord* r = GetObjectRecord(container);
    r->flags = static_cast<uint16_t>(r->flags | kObjectCompositePath);
    int16_t z = r->zIndex;
    for (int16_t id : ids) {
        if (!Live(id, container))
            continue;
        GetObjectRecord(id)->zIndex = z++;
        GetObjectRecord(id)->parent = container;
    }
    return 1;
}

int16_t ReleaseCompositePath(int16_t object)
{
    if (!IsCompositePath(object))
        return 1;
    std::vector<int16_t> ids = ListOf(object);
    if (ids.empty()) {
        ObjectRecord* r = GetObjectRecord(object);
        r->flags = static_cast<uint16_t>(r->flags & ~kObjectCompositePath);
        return 1;
    }
    const int16_t joined = ids.front();
    const uint8_t fill = Live(joined, object) ? GetObjectRecord(joined)->fillPattern : 0;
    ForEachPathMember(object, SetMemberFillPattern, fill);
    ObjectRecord* r = GetObjectRecord(object);
    r->flags = static_cast<uint16_t>(r->flags & ~kObjectCompositePath);
    // The remaining ids move one place forward; the block keeps its size.
    auto* words = static_cast<uint8_t*>(GetObjectDataPtr(object));
    if (words) {
        uint16_t count = static_cast<uint16_t>(ids.size() - 1);
        std::memcpy(words, &count, 2);
        std::memmove(words + 2, words + 4, 2 * count);
    }
    if (Live(joined, object))
        DisposeObject(joined);
    return 1;
}

int16_t JoinCompositeMembers(int16_t composite)
{
    if (!IsCompositePath(composite))
        return 0;
    const int32_t total = CountCompositePoints(composite);
    if (total > kWarnPoints)
        WarnPathTooLong();
    std::vector<int16_t> ids = ListOf(composite);
    const int16_t joined = ids.empty() ? 0 : ids.front();
    if (!Live(joined, composite) || !StoreJoinedPoints(joined, JoinedPoints(composite))) {
        AlertByNumber(kProblemMemory, kErrorNoMemory, -6005);
        return 0;
    }
    RecalcGroupBounds(composite);
    return 1;
}

namespace {

constexpr int32_t kToolMsgToOutlines = 144;
constexpr int32_t kToolMsgMakingComposite = 184;
constexpr uint32_t kCap2CompositeNotice = 0x1000;
constexpr int32_t kVarUndoTarget = 166;
constexpr int32_t kVarMultiLayerSelection = 174;
constexpr int32_t kVarDrawingOptions = 230;
constexpr uint8_t kOptionPathsEnterPointEdit = 0x08;

bool gRebuildPending = false;
uint8_t gSavedJoinedFill = 0;

// The record of the outlines tool's message.
#pragma pack(push, 2)
struct OutlinesRequest {
    int16_t object;
    int16_t result;
    int16_t mode;
};
#pragma pack(pop)

std::vector<int16_t> SelectedIds()
{
    std::vector<int16_t> ids;
    for (int16_t i = 0; i < CountSelected(); ++i)
        ids.push_back(GetSelectedObject(i));
    return ids;
}

bool HasTextSource(int16_t object)
{
    const int16_t source = GetObjectRecord(object)->linked;
    return source > kSelectionObject && source != object && IsObjectIdInUse(source)
           && GetObjectRecord(source)->kind == kKindText;
}

// Selected texts (and objects showing one) become the outlines tool's
// curves, in the selection and in the layer; false when one cannot.
bool ConvertSelectedTexts()
{
    for (int16_t object : SelectedIds()) {
        if (!IsObjectIdInUse(object))
            continue;
        if (GetObjectRecord(object)->kind != kKindText && !HasTextSource(object))
            continue;
        const int16_t tool = FindToolIndex(kOutlinesTool);
        if (tool < 0)
            return false;
        OutlinesRequest request = {object, -1, 2};
        SendToolMessage(tool, &request, kToolMsgToOutlines, 0);
        if (request.result < 2 || !IsObjectIdInUse(request.result))
            return false;
        const int16_t slot = RemoveObjectFromLayer(object);
        RemoveObjectFromLayer(request.result);
        if (slot > 0)
            InsertObjectInLayer(request.result, slot);
        DeselectObject(object);
        AddToSelection(request.result);
    }
    return true;
}

// Members back in the layer at `slot`, in order.
void PutBackInLayer(const std::vector<int16_t>& members, int16_t slot)
{
    for (size_t i = 0; i < members.size(); ++i) {
        if (!IsObjectIdInUse(members[i]))
            continue;
        GetObjectRecord(members[i])->parent = 0;
        InsertObjectInLayer(members[i], static_cast<int16_t>(slot + i));
    }
}

} // namespace

int16_t MakeCompositeFromSelection()
{
    if (!CurrentObjectTableBase() || CountSelected() == 0)
        return 0;
    const int16_t composite = NewObjectId();
    if (composite <= kSelectionObject) {
        AlertByNumber(kProblemMemory, kErrorNoMemory, -6001);
        return 0;
    }
    if (InitObjectRecord(kKindContainer, composite) != 0) {
        DisposeObject(composite);
        return 0;
    }
    FlattenNestedContainers(kSelectionObject);
    if (!ConvertSelectedTexts()) {
        DisposeObject(composite);
        return 0;
    }
    FlattenNestedContainers(kSelectionObject);
    std::vector<int16_t> members = SelectedIds();
    if (AllocObjectData(composite, static_cast<int32_t>(2 * (members.size() + 2))) != 1) {
        AlertByNumber(kProblemMemory, kErrorNoMemory, -6006);
        DisposeObject(composite);
        return 0;
    }
    SetAppGlobalShort(kVarUndoTarget, composite);
    RecalcGroupBounds(kSelectionObject);
    {
        ObjectRecord* c = GetObjectRecord(composite);
        const ObjectRecord* s = GetObjectRecord(kSelectionObject);
        c->penWidth = s->penWidth;
        c->penHeight = s->penHeight;
        c->penWidthFrac = s->penWidthFrac;
        c->penHeightFrac = s->penHeightFrac;
        LongRect bounds;
        GetObjectLongRect(&bounds, kSelectionObject);
        SetObjectLongRect(&bounds, composite);
    }
    // The composite takes the first selected object's place in the layer.
    RemoveObjectFromLayer(composite);
    int16_t slot = members.empty() ? 0 : RemoveObjectFromLayer(members.front());
    if (slot <= 0)
        slot = static_cast<int16_t>(CurrentLayerLiveEntries());
    InsertObjectInLayer(composite, slot);
    if (GetAppGlobalShort(kVarMultiLayerSelection) == 0) {
        for (size_t i = 1; i < members.size(); ++i) {
            if (i % 10 == 0)
                SpinBusyCursor();
            RemoveObjectFromLayer(members[i]);
        }
    }
    for (int16_t member : members)
        GetObjectRecord(member)->parent = composite;
    const int16_t joined = BuildJoinedPath(kSelectionObject);
    if (joined == 0) {
        // The members go back where the composite stands.
        RemoveObjectFromLayer(composite);
        PutBackInLayer(members, slot);
        GetObjectRecord(composite)->kind = kKindRectangle;
        DisposeObject(composite);
        ClearSelection();
        ClearUndo();
        return 0;
    }
    std::vector<int16_t> ids = members;
    ids.insert(ids.begin(), joined);
    WriteList(composite, ids);
    ObjectRecord* c = GetObjectRecord(composite);
    c->flags = static_cast<uint16_t>(c->flags | kObjectCompositePath);
    int16_t z = c->zIndex;
    for (int16_t id : ids) {
        GetObjectRecord(id)->parent = composite;
        GetObjectRecord(id)->zIndex = z++;
    }
    ClearSelection();
    AddToSelection(composite);
    return 1;
}

void MakeCompositePathCommand()
{
    if (!CurrentObjectTableBase())
        return;
    int16_t refusal = CheckCompositeMember(kSelectionObject);
    if (refusal != 0) {
        ShowCompositeRefusal(refusal);
        return;
    }
    if (GetSelectionState() == 1)
        BroadcastToolMessage(kToolMsgMakingComposite, 2, kCap2CompositeNotice, nullptr, 1);
    BeginUndo(kUndoComposite);
    if (CountSelected() > 0) {
        for (int16_t object : SelectedIds()) {
            if (CheckObjectLocked(object) == kLockRefused) {
                // The step holds copies of objects that stay as they are: an
                // Undo would only swap the copies in.
                ClearUndo();
                InitCursor();
                return;
            }
        }
        RedrawSelectionHandles();
        const int16_t made = MakeCompositeFromSelection();
        SetSelectionState(1);
        if (made) {
            InvalidateObject(kSelectionObject);
            RedrawObject(kSelectionObject);
        } else {
            ClearUndo();
        }
        RedrawSelectionHandles();
    }
    InitCursor();
}

void BreakCompositePath(int16_t object)
{
    if (!IsCompositePath(object) || (GetObjectRecord(object)->flags & kObjectLocked))
        return;
    std::vector<int16_t> ids = ListOf(object);
    const int16_t joined = ids.empty() ? 0 : ids.front();
    std::vector<int16_t> members = PathMembers(object);
    DeselectObject(object);
    int16_t slot = RemoveObjectFromLayer(object);
    if (slot <= 0)
        slot = static_cast<int16_t>(CurrentLayerLiveEntries());
    PutBackInLayer(members, slot);
    for (int16_t member : members)
        AddToSelection(member);
    if (Live(joined, object))
        DisposeObject(joined);
    // Not a container any more, the composite no longer owns its members.
    GetObjectRecord(object)->kind = kKindRectangle;
    DisposeObject(object);
    if (GetAppGlobalByte(kVarDrawingOptions) & kOptionPathsEnterPointEdit) {
        SetSelectionState(1);
        EnterPointEditAll();
    }
}

void BreakCompositePathsCommand()
{
    if (!CurrentObjectTableBase())
        return;
    ClearUndo();
    if (GetSelectionState() == -1 || CountSelected() == 0)
        return;
    SpinBusyCursor();
    for (int16_t object : SelectedIds()) {
        if (CheckObjectLocked(object) == kLockRefused)
            return;
    }
    if (CheckFreeMemory() != 0)
        return;
    RedrawSelectionHandles();
    for (int16_t object : SelectedIds()) {
        SpinBusyCursor();
        if (!IsCompositePath(object))
            continue;
        InvalidateObject(object);
        BreakCompositePath(object);
    }
    InitCursor();
    SaveLayerObjectList(CurrentLayer());
    SetSelectionState(1);
    RedrawSelectionHandles();
}

void OpenCompositeForEditing()
{
    if (!CurrentObjectTableBase() || CountSelected() == 0)
        return;
    const int16_t first = GetSelectedObject(0);
    if (!IsCompositePath(first))
        return;
    std::vector<int16_t> ids = ListOf(first);
    gSavedJoinedFill = !ids.empty() && Live(ids.front(), first) ? GetObjectRecord(ids.front())->fillPattern : 0;
    gRebuildPending = true;
    BreakCompositePath(first);
}

void RebuildCompositePath()
{
    if (!gRebuildPending)
        return;
    gRebuildPending = false;
    const bool made = MakeCompositeFromSelection() != 0;
    // The joined path keeps the fill it had when the composite was opened
    // (its members carry none).
    const int16_t first = CountSelected() > 0 ? GetSelectedObject(0) : 0;
    if (IsCompositePath(first)) {
        std::vector<int16_t> ids = ListOf(first);
        if (!ids.empty() && Live(ids.front(), first))
            GetObjectRecord(ids.front())->fillPattern = gSavedJoinedFill;
    }
    if (made) {
        InvalidateObject(kSelectionObject);
        RedrawObject(kSelectionObject);
        return;
    }
    SetSelectionState(1);
    ClearUndo();
}
