// The point-edit list: per document, which paths in point editing have
// selected points and which point indexes (1-based, ascending) are selected.
// Each record owns its set; an object has a record only while at least one of
// its points is selected. For a Bezier curve the set holds anchor indexes.
#pragma once

#include <cstdint>
#include <vector>

#include "core/long_geometry.h"

class DCluster;
class ObjectIdSet;

// One record: the object id and its selected point set, packed (the native
// pointer does not fit the 6 bytes of the original's far pointer record).
#pragma pack(push, 1)
struct PointEditRecord {
    int16_t object;
    ObjectIdSet* set;
};
#pragma pack(pop)
constexpr int16_t kPointEditRecordBytes = static_cast<int16_t>(sizeof(PointEditRecord));

// The active document's list (null before the document state made it).
DCluster* ThePointEditList();

void CreatePointEditList();
// DeselectAllPoints, then the list itself goes.
void DisposePointEditList();
// Every record's set disposed and the list emptied; draws nothing.
void ClearPointEditList();
// The marks of the current point selection removed, then the list emptied.
void DeselectAllPoints();

void AddPointEditRecord(int16_t object);
// 1-based position of the object's record, 0 when none.
int16_t FindPointEditIndex(int16_t object);
ObjectIdSet* GetSelectedPointSet(int16_t object);
int16_t AnyPointEdit();
int16_t IsPointSelected(int16_t object, int16_t index);
// 1 when already selected, else the insert's result (0 when no set could be
// made or grown).
int16_t SelectPoint(int16_t object, int16_t index);
int16_t SelectOnlyPoint(int16_t object, int16_t index);
void DeselectPoint(int16_t object, int16_t index);
void RemovePointEditRecord(int16_t object);
// Every selected index i becomes count + 1 - i (after the points were
// reversed), in ascending order again.
void RenumberSelectedPointsReversed(int16_t object, int16_t count);

typedef void (*SelectedPointProc)(int16_t object, int16_t index, LongPt point, intptr_t data);
// callback for each selected index that names a point, ascending.
void ForEachSelectedPoint(int16_t object, SelectedPointProc callback, intptr_t data);

// Polygons: every point; curves: every anchor; only the points the on-screen
// walker visits. Then the control lines of the selected anchors are drawn.
void SelectAllAnchorsOf(int16_t object);
// Unless Shift is held the other points are deselected first.
void SelectPathPointsOf(int16_t object);

// The first selected object in point editing with a point or handle under the
// window point; 0 when none.
int16_t HitObjectInPointEdit(POINT point);
int16_t AnySelectedInPointEdit();
// 1 for an empty selection.
int16_t AllSelectedInPointEdit();
// Only polygons and curves are looked at.
int16_t AllPathsInPointEdit();

// A deep copy (each record with its own set); null when it cannot be made.
DCluster* CopyPointEditList();
// With a saved list: the marks are removed, the saved list becomes the
// document's and the replaced one is answered. With null: a copy of the list
// is answered and every point deselected.
DCluster* SwapPointEditList(DCluster* saved);
// Every record's set and the list itself; nothing for null.
void DisposeSavedPointSets(DCluster* list);

// The object's points copied out of its data (index 0 unused, so that point i
// is points[i]); empty for an object without a whole point block.
std::vector<LongPt> ReadPathPoints(int16_t object);
// The objects of the point-edit list that are paths, in list order.
std::vector<int16_t> PointEditObjects();

// The points written back over the object's block; false when the block does
// not hold them.
bool WritePathPoints(int16_t object, const std::vector<LongPt>& points);
// 1 for a polygon (kind 9) or a Bezier curve (kind 10).
bool IsPointEditPath(int16_t object);
