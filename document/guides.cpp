// Guide search and snapping of points, rectangles and objects onto guides and
// the grid, in document coordinates and in window pixels; the guide undo.
#include "document/guides.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/extended.h"
#include "core/input_state.h"
#include "document/document_state.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/undo_record.h"
#include "render/draw_port.h"
#include "render/view_mapping.h"
#include "shapes/kinds/line_objects.h"
#include "document/guides_view.h"

namespace {

int16_t gGuideTolerance = kGuideTolerance;
int16_t gNewGuideFlag = 0;

DocumentState& State() { return TheDocumentState(); }

// The record is packed: its fields are reached by byte offset.
uint8_t* StateBytes(size_t offset)
{
    return reinterpret_cast<uint8_t*>(&TheDocumentState()) + offset;
}

uint8_t* GuideSlots(bool horizontal)
{
    return StateBytes(horizontal ? offsetof(DocumentState, horizontalGuides) : offsetof(DocumentState, verticalGuides));
}

long double GridSpacing()
{
    return LoadExtended80(State().gridSpacing.bytes);
}

int64_t Distance(Fixed a, Fixed b)
{
    int64_t d = static_cast<int64_t>(a) - static_cast<int64_t>(b);
    return d < 0 ? -d : d;
}

// The slot (0-31) nearest to `at` strictly within `reach`, -1 when none.
int32_t NearestSlot(const uint8_t* slots, Fixed at, int64_t reach)
{
    int32_t best = -1;
    int64_t bestDistance = 0;
    for (int32_t i = 0; i < kGuideSlots; ++i) {
        Fixed position;
        std::memcpy(&position, slots + i * 4, sizeof position);
        if (position == 0)
            continue;
        int64_t d = Distance(at, position);
        if (d >= reach)
            continue;
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// The grid values of both coordinates, kept only on an enabled axis that no
// guide caught.
void ApplyGridAxes(Fixed* h, Fixed* v, Fixed gridH, Fixed gridV, GuideRef caught)
{
    int16_t axes = State().gridSnapAxes;
    if ((axes & 1) != 0 && GuideRefVertical(caught) == 0)
        *h = gridH;
    if ((axes & 2) != 0 && GuideRefHorizontal(caught) == 0)
        *v = gridV;
}

// n = floor(value / step + 0.5) as the 16-bit count the grid arithmetic uses.
long double GridCount(long double value)
{
    long double n = std::floor(value);
    if (n > 32767.0L)
        return 32767.0L;
    if (n < -32768.0L)
        return -32768.0L;
    return n;
}

// The document line's two end points as its data stores them.
bool LineEnds(int16_t object, LongRect* out)
{
    const ObjectRecord* r = GetObjectRecord(object);
    LineData line;
    if (ReadLineData(static_cast<const uint8_t*>(GetObjectDataPtr(object)), static_cast<int32_t>(r->dataSize),
                     &line)
        != 1)
        return false;
    LongPt first;
    LongPt second;
    LineDataPoints(&line, &first, &second);
    out->top = first.v;
    out->left = first.h;
    out->bottom = second.v;
    out->right = second.h;
    return true;
}

} // namespace

int16_t GuideTolerancePixels() { return gGuideTolerance; }
void SetGuideTolerancePixels(int16_t pixels) { gGuideTolerance = pixels; }
int16_t NewGuideFlag() { return gNewGuideFlag; }
void SetNewGuideFlag(int16_t flag) { gNewGuideFlag = flag; }

Fixed GetGuidePosition(bool horizontal, int16_t number)
{
    if (number < 1 || number > kGuideSlots)
        return 0;
    Fixed position;
    std::memcpy(&position, GuideSlots(horizontal) + (number - 1) * 4, sizeof position);
    return position;
}

void SetGuidePosition(bool horizontal, int16_t number, Fixed position)
{
    if (number < 1 || number > kGuideSlots)
        return;
    std::memcpy(GuideSlots(horizontal) + (number - 1) * 4, &position, sizeof position);
}

GuideRef FindNearestGuides(const LongPt* point)
{
    if (point == nullptr || State().guidesOn == 0)
        return 0;
    int64_t reach = WindowLengthToDocH(gGuideTolerance);
    long double spacing = GridSpacing();
    // With a grid the guides catch points from a whole grid step away, except
    // in the hit tests.
    if (spacing != 0.0L && gGuideTolerance != kGuideHitTolerance)
        reach = X2Fix(spacing);
    int32_t vertical = NearestSlot(GuideSlots(false), point->h, reach);
    int32_t horizontal = NearestSlot(GuideSlots(true), point->v, reach);
    return MakeGuideRef(static_cast<int16_t>(horizontal + 1), static_cast<int16_t>(vertical + 1));
}

int16_t IsSnapActive()
{
    if (GridSpacing() != 0.0L)
        return 1;
    if (State().guidesOn == 0)
        return 0;
    for (int16_t number = 1; number <= kGuideSlots; ++number) {
        if (GetGuidePosition(false, number) != 0 || GetGuidePosition(true, number) != 0)
            return 1;
    }
    return 0;
}

Fixed SnapCoordinateToGrid(Fixed x, int16_t origin, long double spacing)
{
    if (spacing == 0.0L)
        return x;
    long double relative = Fix2X(x) - static_cast<long double>(origin);
    long double n = GridCount(relative / spacing + 0.5L);
    return X2Fix(n * spacing + static_cast<long double>(origin));
}

GuideRef SnapToGuides(LongPt* point)
{
    if (point == nullptr || TabKeyDown())
        return 0;
    GuideRef caught = FindNearestGuides(point);
    if (GuideRefHorizontal(caught) != 0)
        point->v = GetGuidePosition(true, GuideRefHorizontal(caught));
    if (GuideRefVertical(caught) != 0)
        point->h = GetGuidePosition(false, GuideRefVertical(caught));
    return caught;
}

void SnapToGuidesAndGrid(LongPt* point)
{
    if (point == nullptr || TabKeyDown())
        return;
    GuideRef caught = SnapToGuides(point);
    long double spacing = GridSpacing();
    if (spacing == 0.0L)
        return;
    Fixed gridH = SnapCoordinateToGrid(point->h, State().gridOriginH, spacing);
    Fixed gridV = SnapCoordinateToGrid(point->v, State().gridOriginV, spacing);
    ApplyGridAxes(&point->h, &point->v, gridH, gridV, caught);
}

void SnapRectToGuidesAndGrid(LongRect* rect)
{
    if (rect == nullptr)
        return;
    LongPt a{rect->top, rect->left};
    LongPt b{rect->bottom, rect->right};
    GuideRef ga = FindNearestGuides(&a);
    GuideRef gb = FindNearestGuides(&b);
    if (gb != 0 && ga == 0) {
        LongPt snapped = b;
        SnapToGuidesAndGrid(&snapped);
        OffsetLongRect(rect, snapped.h - b.h, snapped.v - b.v);
        return;
    }
    LongPt snappedA = a;
    SnapToGuidesAndGrid(&snappedA);
    Fixed dh = snappedA.h - rect->left;
    Fixed dv = snappedA.v - rect->top;
    if (ga != 0 && gb != 0) {
        LongPt snappedB = b;
        if (GuideRefHorizontal(gb) != 0 && GuideRefHorizontal(ga) == 0) {
            SnapToGuidesAndGrid(&snappedB);
            dv = snappedB.v - rect->bottom;
        } else if (GuideRefVertical(gb) != 0 && GuideRefVertical(ga) == 0) {
            SnapToGuidesAndGrid(&snappedB);
            dh = snappedB.h - rect->right;
        }
    }
    OffsetLongRect(rect, dh, dv);
}

void SnapObjectToGuides(int16_t object)
{
    if (TabKeyDown() || !IsObjectIdInUse(object) || object < kSelectionObject
        || GetObjectRecord(object)->kind == kKindFree)
        return;
    LongRect bounds;
    GetObjectLongRect(&bounds, object);
    if (GetObjectRecord(object)->kind == kKindLine && !LineEnds(object, &bounds))
        return;
    LongRect snapped = bounds;
    SnapRectToGuidesAndGrid(&snapped);
    OffsetObject(object, snapped.left - bounds.left, snapped.top - bounds.top);
}

void SnapViewPointToGuidesAndGrid(POINT* point)
{
    if (point == nullptr || TabKeyDown())
        return;
    GuideRef caught = 0;
    if (State().guidesOn != 0) {
        LongPt at;
        PointToLongPt(point->x, point->y, &at);
        caught = FindNearestGuides(&at);
        if (GuideRefHorizontal(caught) != 0)
            point->y = DocToWindowV(GetGuidePosition(true, GuideRefHorizontal(caught)));
        if (GuideRefVertical(caught) != 0)
            point->x = DocToWindowH(GetGuidePosition(false, GuideRefVertical(caught)));
    }
    long double spacing = GridSpacing();
    DrawPort* port = CurrentPort();
    if (spacing == 0.0L || port == nullptr)
        return;
    LongPt origin = LoadPortField<LongPt>(&port->origin);
    Fixed scale = LoadPortField<Fixed>(&port->viewScaleH);
    int16_t oh = DocLengthToWindowH(static_cast<Fixed>(State().gridOriginH * 65536) - origin.h);
    int16_t ov = DocLengthToWindowV(static_cast<Fixed>(State().gridOriginV * 65536) - origin.v);
    long double step = spacing * Fix2X(scale);
    if (step == 0.0L)
        return;
    auto snap = [step](int16_t x, int16_t offset) {
        long double n = GridCount((static_cast<long double>(x - offset) + 0.5L + step / 2.0L) / step);
        return static_cast<int16_t>(FixRound(X2Fix(n * step)) + offset);
    };
    Fixed gridX = snap(point->x, oh);
    Fixed gridY = snap(point->y, ov);
    Fixed x = point->x;
    Fixed y = point->y;
    ApplyGridAxes(&x, &y, gridX, gridY, caught);
    point->x = static_cast<int16_t>(x);
    point->y = static_cast<int16_t>(y);
}

void MoveObjectsOnGuide(Fixed position, bool horizontal, Fixed delta)
{
    if (delta == 0)
        return;
    Handle list = GetLayerRecord(CurrentLayer()) != nullptr ? GetLayerRecord(CurrentLayer())->objectList : 0;
    if (list == 0)
        return;
    int32_t held = GetHandleSize(list) / 2;
    int32_t entries = CurrentLayerLiveEntries() < held ? CurrentLayerLiveEntries() : held;
    for (int32_t slot = 1; slot < entries; ++slot) {
        // Moving may grow nothing, but the list is fetched afresh each time.
        auto id = static_cast<int16_t>(static_cast<const uint16_t*>(HLock(list))[slot]);
        if (id <= kSelectionObject || !IsObjectIdInUse(id) || GetObjectRecord(id)->kind == kKindFree)
            continue;
        LongRect r;
        GetObjectLongRect(&r, id);
        bool on = horizontal ? (r.top == position || r.bottom == position)
                             : (r.left == position || r.right == position);
        if (on)
            OffsetObject(id, horizontal ? 0 : delta, horizontal ? delta : 0);
    }
}

GuideUndoRecord GetGuideUndoRecord()
{
    GuideUndoRecord record;
    std::memcpy(&record, StateBytes(offsetof(DocumentState, undoRect)), sizeof record);
    return record;
}

void SetGuideUndoRecord(const GuideUndoRecord& record)
{
    std::memcpy(StateBytes(offsetof(DocumentState, undoRect)), &record, sizeof record);
}

void PerformGuideUndo(int16_t kind)
{
    GuideUndoRecord record = GetGuideUndoRecord();
    bool horizontal = record.horizontalNumber != 0;
    auto number = static_cast<int16_t>(horizontal ? record.horizontalNumber : record.verticalNumber);
    if (number < 1 || number > kGuideSlots)
        return;
    Fixed former = GetGuidePosition(horizontal, number);
    SetGuidePosition(horizontal, number, record.position);
    record.position = former;
    SetGuideUndoRecord(record);
    if (kind == kUndoGuideWithObjects && former != 0 && GetGuidePosition(horizontal, number) != 0) {
        MoveObjectsOnGuide(former, horizontal, GetGuidePosition(horizontal, number) - former);
        ClearUndo();
        State().undoKind = kUndoGuideWithObjects;
        SetGuideUndoRecord(record);
    }
    InvalidateDrawingArea();
}
