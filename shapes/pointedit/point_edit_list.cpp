// The point-edit list of the active document and the queries over it.
#include "shapes/pointedit/point_edit_list.h"

#include <cstring>

#include "basalt/dcluster.h"
#include "core/active_document.h"
#include "core/basalt_services.h"
#include "core/input_state.h"
#include "document/object_attributes.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "render/view_mapping.h"
#include "shapes/geometry/point_block.h"
#include "shapes/kinds/object_id_set.h"
#include "shapes/pointedit/point_marks.h"

namespace {

// Keeps, for the active document, a cluster of records that pair an object with the set of its
// selected point numbers. Selecting a point finds or creates the object's record, and deselecting
// its last point removes that record. The list holds the sets by pointer, so they need disposing
// along with their records. Handles are redrawn while the old selection is still in place. Whole
// lists can be copied out and swapped back in, and path points move between object data and
// vectors whose first point is at index 1.
DCluster* List()
{
    return static_cast<DCluster*>(ActiveDocument().pointEditList);
}

bool ReadRecord(DCluster* list, int32_t index, PointEditRecord* out)
{
    return list != nullptr && list->GetObject(index, reinterpret_cast<signed char*>(out)) == 0;
}

int8_t HasObject(signed char* element, intptr_t object)
{
    int16_t id;
    std::memcpy(&id, element, sizeof id);
    return id == object ? 1 : 0;
}

void DisposeSet(ObjectIdSet* set)
{
    if (set != nullptr)
        set->Dispose();
}

void DisposeAllSets(DCluster* list)
{
    if (list == nullptr)
        return;
    int32_t count = list->GetNumItems();
    for (int32_t i = 1; i <= count; ++i) {
        PointEditRecord record;
        if (ReadRecord(list, i, &record))
            DisposeSet(record.set);
    }
}

// All or nothing: when one id cannot be added the partial copy is disposed, so a caller never gets
// a set with points missing.
ObjectIdSet* CopySet(ObjectIdSet* source)
{
    if (source == nullptr)
        return nullptr;
    ObjectIdSet* copy = NewObjectIdSet();
    if (copy == nullptr)
        return nullptr;
    int32_t count = source->GetNumItems();
    for (int32_t i = 1; i <= count; ++i) {
        if (copy->AddId(source->IdAt(i)) == 0) {
            copy->Dispose();
            return nullptr;
        }
    }
    return copy;
}

// Selects each visited point (the walker's callback).
void SelectVisited(int16_t index, POINT, intptr_t object)
{
    SelectPoint(static_cast<int16_t>(object), index);
}

} // namespace

DCluster* ThePointEditList()
{
    return List();
}

void CreatePointEditList()
{
    if (List() == nullptr)
        ActiveDocument().pointEditList = NewCluster(kPointEditRecordBytes, 1);
}

void DisposePointEditList()
{
    if (List() == nullptr)
        return;
    // This has to come before ClusterDispose: it needs the list both to redraw the handles and to
    // reach the sets it disposes.
    DeselectAllPoints();
    ClusterDispose(List());
    ActiveDocument().pointEditList = nullptr;
}

void ClearPointEditList()
{
    DCluster* list = List();
    if (list == nullptr)
        return;
    DisposeAllSets(list);
    list->ClearCluster();
}

void DeselectAllPoints()
{
    // The redraw must precede the clearing, because the records are what tells which points were
    // selected.
    RedrawAllPointHandles();
    ClearPointEditList();
}

// Does not look for an existing record, so the caller checks first, as SelectPoint does; otherwise
// the object would end up with two.
void AddPointEditRecord(int16_t object)
{
    DCluster* list = List();
    if (list == nullptr)
        return;
    ObjectIdSet* set = NewObjectIdSet();
    if (set == nullptr)
        return;
    PointEditRecord record{object, set};
    int32_t before = list->GetNumItems();
    list->Add(reinterpret_cast<signed char*>(&record));
    // An unchanged count means the list did not take the record, so the set has no owner and is
    // disposed here.
    if (list->GetNumItems() == before)
        set->Dispose();
}

int16_t FindPointEditIndex(int16_t object)
{
    DCluster* list = List();
    if (list == nullptr)
        return 0;
    return static_cast<int16_t>(list->FindItem1(&HasObject, object));
}

ObjectIdSet* GetSelectedPointSet(int16_t object)
{
    PointEditRecord record;
    int16_t index = FindPointEditIndex(object);
    if (index == 0 || !ReadRecord(List(), index, &record))
        return nullptr;
    return record.set;
}

int16_t AnyPointEdit()
{
    DCluster* list = List();
    return list != nullptr && list->GetNumItems() > 0 ? 1 : 0;
}

int16_t IsPointSelected(int16_t object, int16_t index)
{
    ObjectIdSet* set = GetSelectedPointSet(object);
    return set != nullptr && set->FindId(index) != 0 ? 1 : 0;
}

// Returns 1 for a point already selected, so a repeat adds no duplicate. The set is fetched again
// after AddPointEditRecord because that can fail without a result; the answer is then 0.
int16_t SelectPoint(int16_t object, int16_t index)
{
    if (IsPointSelected(object, index))
        return 1;
    if (GetSelectedPointSet(object) == nullptr)
        AddPointEditRecord(object);
    ObjectIdSet* set = GetSelectedPointSet(object);
    if (set == nullptr)
        return 0;
    return static_cast<int16_t>(set->AddId(index));
}

int16_t SelectOnlyPoint(int16_t object, int16_t index)
{
    DeselectAllPoints();
    return SelectPoint(object, index);
}

void DeselectPoint(int16_t object, int16_t index)
{
    ObjectIdSet* set = GetSelectedPointSet(object);
    if (set == nullptr)
        return;
    set->RemoveId(index);
    // An object with no selected points left gives up its record, so AnyPointEdit can answer from
    // the record count alone.
    if (set->GetNumItems() == 0)
        RemovePointEditRecord(object);
}

void RemovePointEditRecord(int16_t object)
{
    int16_t index = FindPointEditIndex(object);
    PointEditRecord record;
    if (index == 0 || !ReadRecord(List(), index, &record))
        return;
    // The set pointer was read into the local record beforehand, since Remove takes away the
    // list's own copy of it.
    List()->Remove(index);
    DisposeSet(record.set);
}

void RenumberSelectedPointsReversed(int16_t object, int16_t count)
{
    ObjectIdSet* set = GetSelectedPointSet(object);
    if (set == nullptr)
        return;
    int32_t items = set->GetNumItems();
    for (int32_t i = 1; i <= items; ++i) {
        // With a count of 5, points 1 and 2 become 5 and 4. Ascending numbers come out descending,
        // hence SortIds after the loop. Numbers stay within 1 to count only if they started there.
        int16_t v = static_cast<int16_t>(count + 1 - set->IdAt(i));
        set->SetObject(i, reinterpret_cast<signed char*>(&v));
    }
    set->SortIds();
}

void ForEachSelectedPoint(int16_t object, SelectedPointProc callback, intptr_t data)
{
    ObjectIdSet* set = GetSelectedPointSet(object);
    if (set == nullptr || callback == nullptr)
        return;
    // Positions are copied before the first call, so a callback that moves points in the object
    // still receives the old positions for the rest.
    std::vector<LongPt> points = ReadPathPoints(object);
    int32_t items = set->GetNumItems();
    for (int32_t i = 1; i <= items; ++i) {
        int16_t index = set->IdAt(i);
        if (index >= 1 && static_cast<size_t>(index) < points.size())
            callback(object, index, points[static_cast<size_t>(index)], data);
    }
}

void SelectAllAnchorsOf(int16_t object)
{
    if (!IsPointEditPath(object))
        return;
    ForEachObjectPathPoint(object, &SelectVisited, object);
    DrawSelectedAnchorHandles(object, 0);
}

void SelectPathPointsOf(int16_t object)
{
    if (!ConstrainKeyDown())
        DeselectAllPoints();
    SelectAllAnchorsOf(object);
}

int16_t HitObjectInPointEdit(POINT point)
{
    int16_t count = CountSelected();
    for (int16_t i = 0; i < count; ++i) {
        int16_t object = GetSelectedObject(i);
        if (IsObjectInPointEdit(object) && HitTestObjectPoint(object, point) >= 0)
            return object;
    }
    return 0;
}

int16_t AnySelectedInPointEdit()
{
    int16_t count = CountSelected();
    for (int16_t i = 0; i < count; ++i) {
        if (IsObjectInPointEdit(GetSelectedObject(i)))
            return 1;
    }
    return 0;
}

// An empty selection answers 1 here but 0 in AnySelectedInPointEdit.
int16_t AllSelectedInPointEdit()
{
    int16_t count = CountSelected();
    for (int16_t i = 0; i < count; ++i) {
        if (!IsObjectInPointEdit(GetSelectedObject(i)))
            return 0;
    }
    return 1;
}

int16_t AllPathsInPointEdit()
{
    int16_t count = CountSelected();
    for (int16_t i = 0; i < count; ++i) {
        int16_t object = GetSelectedObject(i);
        if (IsPointEditPath(object) && !IsObjectInPointEdit(object))
            return 0;
    }
    return 1;
}

DCluster* CopyPointEditList()
{
    DCluster* list = List();
    if (list == nullptr)
        return nullptr;
    DCluster* copy = NewCluster(kPointEditRecordBytes, 1);
    if (copy == nullptr)
        return nullptr;
    int32_t count = list->GetNumItems();
    for (int32_t i = 1; i <= count; ++i) {
        PointEditRecord record;
        if (!ReadRecord(list, i, &record))
            continue;
        // A set that cannot be copied leaves an empty record.
        PointEditRecord copied{record.object, CopySet(record.set)};
        int32_t before = copy->GetNumItems();
        copy->Add(reinterpret_cast<signed char*>(&copied));
        if (copy->GetNumItems() == before) {
            DisposeSet(copied.set);
            // The copied sets are separate from the live ones, so dropping the partial copy leaves
            // the current selection as it was.
            DisposeSavedPointSets(copy);
            return nullptr;
        }
    }
    return copy;
}

DCluster* SwapPointEditList(DCluster* saved)
{
    // With null the caller gets a copy, and the live list is emptied but stays in place. The copy
    // comes first, since DeselectAllPoints disposes the sets.
    if (saved == nullptr) {
        DCluster* copy = CopyPointEditList();
        DeselectAllPoints();
        return copy;
    }
    RedrawAllPointHandles();
    DCluster* replaced = List();
    // Ownership changes hands: the document now keeps the saved list, and the caller holds the
    // returned one until it swaps it back or passes it to DisposeSavedPointSets.
    ActiveDocument().pointEditList = saved;
    return replaced;
}

void DisposeSavedPointSets(DCluster* list)
{
    if (list == nullptr)
        return;
    DisposeAllSets(list);
    list->ClearCluster();
    ClusterDispose(list);
}

std::vector<int16_t> PointEditObjects()
{
    std::vector<int16_t> objects;
    DCluster* list = List();
    int32_t count = list != nullptr ? list->GetNumItems() : 0;
    for (int32_t i = 1; i <= count; ++i) {
        PointEditRecord record;
        if (ReadRecord(list, i, &record) && IsPointEditPath(record.object))
            objects.push_back(record.object);
    }
    return objects;
}

std::vector<LongPt> ReadPathPoints(int16_t object)
{
    std::vector<LongPt> points;
    if (!IsPointEditPath(object))
        return points;
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(object));
    uint32_t size = GetObjectRecord(object)->dataSize;
    // Rejecting data smaller than the header also keeps the unsigned subtraction below from
    // wrapping.
    if (data == nullptr || size < sizeof(PointBlock))
        return points;
    uint32_t count;
    std::memcpy(&count, data + offsetof(PointBlock, count), sizeof count);
    uint32_t room = (size - sizeof(PointBlock)) / sizeof(LongPt);
    // The data size caps the stored count: a count of 5 with room for 3 points reads 3.
    if (count > room)
        count = room;
    // One extra element at the front lets points[i] be point i. A path with no points therefore
    // gives size 1, a failed read size 0.
    points.resize(count + 1);
    if (count > 0)
        std::memcpy(&points[1], data + sizeof(PointBlock), count * sizeof(LongPt));
    return points;
}

// Overwrites positions only and leaves the stored count as it is, so the vector should come from
// ReadPathPoints with its length unchanged. Five elements mean 4 points, and an object with room
// for fewer is refused before anything is written.
bool WritePathPoints(int16_t object, const std::vector<LongPt>& points)
{
    if (!IsPointEditPath(object) || points.size() < 2)
        return false;
    auto* data = static_cast<uint8_t*>(GetObjectDataPtr(object));
    uint32_t size = GetObjectRecord(object)->dataSize;
    uint32_t count = static_cast<uint32_t>(points.size() - 1);
    if (data == nullptr || size < sizeof(PointBlock) + count * sizeof(LongPt))
        return false;
    std::memcpy(data + sizeof(PointBlock), &points[1], count * sizeof(LongPt));
    return true;
}

bool IsPointEditPath(int16_t object)
{
    if (object < 2 || !IsObjectIdInUse(object))
        return false;
    uint8_t kind = GetObjectRecord(object)->kind;
    return kind == kKindPolygon || kind == kKindBezier;
}
