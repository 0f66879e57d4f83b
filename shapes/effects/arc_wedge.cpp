// The wedge and stroke of a filled arc under an effect.
#include "shapes/effects/arc_wedge.h"

#include <cstring>
#include <vector>

#include "document/groups.h"
#include "document/layer_lists.h"
#include "document/object_data.h"
#include "document/object_disposal.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "shapes/effects/object_frames.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/geometry/point_block.h"
#include "shapes/kinds/arc_geometry.h"
#include "shapes/kinds/conversion_records.h"
#include "shapes/kinds/object_arrows.h"

namespace {
constexpr size_t kArrowEndsAt = 30;
constexpr uint16_t kArrowAtEnd = 1;
constexpr uint16_t kArrowAtStart = 2;
constexpr int kCentreRepeats = 5;

// The curve's points run the other way round from the arc's angles.
void ExchangeArrowEnds(int16_t object, int16_t arc)
{
    uint8_t arrows[32];
    if (!HasArrowheads(arc) || !GetObjectArrows(arc, arrows))
        return;
    uint16_t ends;
    std::memcpy(&ends, arrows + kArrowEndsAt, 2);
    const uint16_t swapped = static_cast<uint16_t>((ends & ~(kArrowAtEnd | kArrowAtStart))
                                                   | ((ends & kArrowAtEnd) ? kArrowAtStart : 0)
                                                   | ((ends & kArrowAtStart) ? kArrowAtEnd : 0));
    std::memcpy(arrows + kArrowEndsAt, &swapped, 2);
    SetObjectArrows(object, arrows);
}

// The arc's points, closed through the centre of its full oval by two
// straight segments.
std::vector<LongPt> WedgePoints(const std::vector<LongPt>& arc, const LongPt& centre)
{
    std::vector<LongPt> wedge = arc;
    wedge.push_back(arc.back());
    for (int i = 0; i < kCentreRepeats; ++i)
        wedge.push_back(centre);
    wedge.push_back(arc.front());
    wedge.push_back(arc.front());
    return wedge;
}

bool StorePoints(int16_t object, const std::vector<LongPt>& points)
{
    std::vector<uint8_t> block(PointBlockSize(static_cast<int32_t>(points.size())));
    PointBlock head{0, static_cast<uint32_t>(points.size())};
    std::memcpy(block.data(), &head, sizeof head);
    std::memcpy(block.data() + sizeof head, points.data(), points.size() * sizeof(LongPt));
    return SetObjectData(object, block.data(), static_cast<int32_t>(block.size())) == 1;
}

} // namespace

bool SplitFilledArc(int16_t object)
{
    if (!IsObjectIdInUse(object) || !HasSourceCopy(object))
        return true;
    const int16_t arc = GetObjectRecord(object)->linked;
    if (GetObjectRecord(arc)->kind != kKindArc)
        return true;
    ExchangeArrowEnds(object, arc);
    if (GetObjectRecord(arc)->fillPattern == 0)
        return true;
    ObjectPointCopy copy;
    if (!copy.Load(object) || BlockCount(copy.Block()) < 4)
        return false;
    const PointBlock* block = copy.Block();
    std::vector<LongPt> points(BlockPoints(block) + 1, BlockPoints(block) + 1 + BlockCount(block));
    LongRect oval;
    GetObjectLongRect(&oval, arc);
    const ObjectRecord* a = GetObjectRecord(arc);
    ArcBounds(a->param1, a->param2, &oval, 0);
    LongPt centre;
    GetLongRectCenter(&centre, &oval);

    const int16_t group = NewObjectId();
    if (group < 2)
        return false;
    InitObjectRecord(kKindContainer, group);
    // The source's slot becomes the wedge: the fill without an outline.
    if (!StorePoints(arc, WedgePoints(points, centre))) {
        RemoveObjectFromLayer(group);
        DisposeObject(group);
        return false;
    }
    // A source's colour words hold its placement: the wedge takes the
    // object's colours and the curve's other words.
    const ObjectRecord* curve = GetObjectRecord(object);
    ObjectRecord* wedge = GetObjectRecord(arc);
    wedge->kind = kKindBezier;
    wedge->penPattern = 0;
    wedge->linked = 0;
    wedge->param1 = curve->param1;
    wedge->param2 = curve->param2;
    wedge->param3 = curve->param3;
    std::memcpy(wedge->foreColor, curve->foreColor, sizeof wedge->foreColor);
    std::memcpy(wedge->backColor, curve->backColor, sizeof wedge->backColor);
    wedge->colorPair = curve->colorPair;
    RecalcBezierBounds(arc);
    // The object's id holds the group in its place; the stroke moves to the
    // new id, out of the layer, unfilled.
    GetObjectRecord(object)->linked = 0;
    SwapObjectRecords(object, group);
    RemoveObjectFromLayer(group);
    ObjectRecord* stroke = GetObjectRecord(group);
    stroke->drawMode = GetObjectRecord(arc)->drawMode;
    stroke->fillPattern = 0;
    // A group in a layer takes the place of its first member there: the
    // wedge stands in the object's place for that moment.
    if (GetObjectRecord(object)->parent == 0)
        InsertObjectInLayer(arc, RemoveObjectFromLayer(object));
    AddObjectToContainer(object, arc);
    AddObjectToContainer(object, group);
    RecalcGroupBounds(object);

    return true;
}
