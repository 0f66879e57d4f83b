// Flipping objects.
#include "shapes/effects/flip.h"

#include <cstring>

#include "paint/paint_mode.h"
#include "paint/paint_mode_commands.h"
#include "shapes/pointedit/selected_points_transform.h"
#include "basalt/offscreen_pixmap.h"
#include "core/cursors.h"
#include "core/input_state.h"
#include "core/tool_messages.h"
#include "document/document_state.h"
#include "document/groups.h"
#include "document/object_data.h"
#include "document/object_helpers.h"
#include "document/object_pen.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/undo_record.h"
#include "render/default_service_procs.h"
#include "shapes/effects/effect_objects.h"
#include "shapes/effects/effect_state.h"
#include "shapes/effects/object_frames.h"
#include "shapes/effects/rotate90.h"
#include "shapes/effects/rotation.h"
#include "shapes/effects/rotation_state.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/geometry/point_block.h"
#include "shapes/geometry/wrap.h"
#include "shapes/kinds/arc_geometry.h"
#include "shapes/kinds/line_bounds.h"

namespace {

constexpr int16_t kUndoTransform = 12;
// Text data words.
constexpr uint32_t kTextFlipBits = 22;
// Both words must lie inside the data, so a text needs at least 24 + 2 = 26 bytes before either is
// read.
constexpr uint32_t kTextAngle = 24;
// A flip word holding this value is no set of flip bits; FlipTextObject leaves such a text
// unchanged.
constexpr int16_t kTextNeverFlipped = 35;

bool InPointEdit(int16_t object)
{
    return (GetObjectRecord(object)->flags & kObjectPointEdit) != 0;
}

// The offsets of the source's centre mirrored about p (relative to the
// object's frame top-left).
void MirrorSourceOffsets(int16_t object, const LongPt& p, int16_t direction)
{
    // Mirroring x about p gives 2p - x. Because p is half the frame size, 2p is the full width or
    // height: in a frame 40 wide, a source centre 10 from the left ends up 30 from the left.
    ObjectRecord* r = GetObjectRecord(object);
    if (FlipsHorizontally(direction))
        r->linkOffset[1] = WrapSub(WrapShl(p.h, 1), r->linkOffset[1]);
    if (FlipsVertically(direction))
        r->linkOffset[0] = WrapSub(WrapShl(p.v, 1), r->linkOffset[0]);
}

// Keeps an effected object's source copy in step with its flip.
void FlipSourceBookkeeping(int16_t object, int16_t direction, const LongPt& p)
{
    // An object without a live source copy, or with a nonzero attachFlag, has nothing to keep in
    // step.
    if (!HasSourceCopy(object) || GetObjectRecord(object)->attachFlag != 0)
        return;
    int16_t source = GetObjectRecord(object)->linked;
    // The source is flipped through the same entry point as its owner, and the owner's record is
    // looked up again afterwards instead of holding a pointer across the nested call.
    FlipObject(source, direction);
    ObjectRecord* r = GetObjectRecord(object);
    r->rotation = FlipAngle(r->rotation, direction);
    MirrorSourceOffsets(object, p, direction);
    // Direction + 1 gives 1, 2 or 3, so exclusive-or makes equal flips cancel: horizontal then
    // vertical gives 1 ^ 2 = 3, the value of a flip on both axes, and a second horizontal flip
    // leaves 2.
    SetSourceFlipWord(source, static_cast<uint16_t>(SourceFlipWord(source) ^ (direction + 1)));
}

LongPt HalfSize(const LongRect& r)
{
    // The absolute value matters for lines, whose ends come in stored order: a top of 30 and a
    // bottom of 10 still give a half height of 10.
    return LongPt{WrapAbs(WrapSub(r.bottom, r.top) / 2), WrapAbs(WrapSub(r.right, r.left) / 2)};
}

// Swapping a coordinate between the two ends mirrors the line inside its own box without moving
// the box: ends at h 0, v 0 and h 10, v 4 become h 10, v 0 and h 0, v 4 for a horizontal flip.
// Since the size is unchanged, the swapped ends still serve to mirror the source offsets.
void FlipLine(int16_t line, int16_t direction)
{
    LongRect ends;
    if (!GetLineFrame(line, &ends))
        return;
    if (FlipsHorizontally(direction))
        std::swap(ends.left, ends.right);
    if (FlipsVertically(direction))
        std::swap(ends.top, ends.bottom);
    SetLineFrame(line, &ends);
    RecalcLineBounds(line);
    FlipSourceBookkeeping(line, direction, HalfSize(ends));
}

int16_t NonNegativeDegrees(int32_t a)
{
    // The remainder keeps the sign of a, so a negative angle needs one more turn: -90 gives -90,
    // then 270.
    a %= 360;
    if (a < 0)
        a += 360;
    return static_cast<int16_t>(a);
}

// A horizontal flip maps an angle a to 360 - a and a vertical one to 180 - a, and each reverses
// the sweep. Start 30 with sweep 60 becomes 330 and -60 when flipped horizontally. Flipping both
// ways continues to 180 - 330 = -150, stored as 210 with sweep 60, which is the original arc
// turned by 180.
void FlipArc(int16_t arc, int16_t direction)
{
    ObjectRecord* r = GetObjectRecord(arc);
    int32_t start = NonNegativeDegrees(r->param1);
    int32_t sweep = r->param2;
    if (FlipsHorizontally(direction)) {
        start = 360 - start;
        sweep = -sweep;
    }
    if (FlipsVertically(direction)) {
        start = 180 - start;
        sweep = -sweep;
    }
    r->param1 = NonNegativeDegrees(start);
    r->param2 = static_cast<int16_t>(sweep);
    ArcBoundsHook(arc);
}

void FlipToolObject(int16_t object, int16_t direction)
{
    // A negative index means that no tool was found for the object, so there is nobody to do the
    // flip.
    int16_t tool = ToolIndexOfObject(object);
    if (tool < 0)
        return;
    LongRect bounds;
    GetObjectLongRect(&bounds, object);
    // The record carries pointers to these two locals, so they are valid only while
    // SendToolMessage runs; a tool must not keep them.
    long double sine = RotationSine(), cosine = RotationCosine();
    ToolTransformRecord record = {};
    record.object = object;
    // Directions 0, 1 and 2 become operations 6, 7 and 8. The fields used only by effects stay
    // zero from the initialisation above.
    record.operation = static_cast<int16_t>(6 + direction);
    GetLongRectCenter(&record.centre, &bounds);
    record.sine = &sine;
    record.cosine = &cosine;
    SendToolMessage(tool, &record, kToolMsgTransform, 0);
}

// The pixels of a paint object, flipped in place through a pixel map that
// views its data; an object that cannot be loaded keeps its pixels.
void FlipPaintPixels(int16_t object, int16_t direction)
{
    // The kind is tested here because FlipPaint also passes a companion object, which need not be
    // a paint object.
    if (!IsObjectIdInUse(object) || GetObjectRecord(object)->kind != kKindPaint)
        return;
    COffscrnPixMap* map = MakeOffscrnPixMap();
    if (!map)
        return;
    if (map->IFromMardelObj(object) == 0)
        map->FlipPixMap(direction);
    // The map is disposed whether or not the object could be loaded.
    map->Dispose();
}

void FlipPaint(int16_t object, int16_t direction)
{
    ObjectRecord* r = GetObjectRecord(object);
    // Decided before any flip runs, so the steps below all follow the same answer.
    const bool source = HasSourceCopy(object) && r->attachFlag == 0;
    if (source && r->rotation != 0 && direction == 2) {
        // The half turn is a rotation about the anchor.
        LongPt anchor = SourceAnchorOf(object);
        // The frame is a square reaching 10.0 in 16.16 fixed point to each side of the anchor,
        // which makes the anchor its centre. Its size has no relation to the size of the object.
        LongRect frame = {WrapSub(anchor.v, 10 << 16), WrapSub(anchor.h, 10 << 16), WrapAdd(anchor.v, 10 << 16),
                          WrapAdd(anchor.h, 10 << 16)};
        RotateObjectBy(object, 180, &frame);
        return;
    }
    FlipPaintPixels(object, direction);
    int16_t companion = GetObjectRecord(object)->companion;
    // A companion equal to the object is skipped, since flipping the same pixels twice would undo
    // the flip.
    if (companion > kSelectionObject && companion != object)
        FlipPaintPixels(companion, direction);
    if (!source)
        return;
    int16_t src = GetObjectRecord(object)->linked;
    // The code must be set before the source is flipped. It stops FlipTextObject from rotating the
    // source itself when its flips add up to a half turn; the text reports kRefusalHalfTurn
    // instead, and the 180 degrees are added to this object's rotation below.
    SetEffectRefusalCode(kRefusalFlippingSource);
    FlipObject(src, direction);
    r = GetObjectRecord(object);
    if (EffectRefusalCode() == kRefusalHalfTurn)
        r->rotation = static_cast<int16_t>(r->rotation + 180);
    // Left set, the signal would make the next text flip behave as if it were flipping a source.
    SetEffectRefusalCode(0);
    r->rotation = FlipAngle(r->rotation, direction);
    // A text source keeps its flips in its own data words, so this branch returns without touching
    // the flip word or the source offsets.
    if (GetObjectRecord(src)->kind == kKindText) {
        if (direction == 2)
            r->rotation = NonNegativeDegrees(r->rotation + 180);
        int16_t angle = 0, bits = 0;
        // No flips at angle 0, and both flips at angle 180, show the text in the same way: two
        // mirrorings equal a half turn, and two half turns cancel. In either case the words are
        // cleared and the effect is reverted.
        if (ReadTextFlip(src, &bits, &angle) && ((angle == 0 && bits == 0) || (angle == 180 && bits == 3))) {
            WriteTextFlip(src, 0, 0);
            // The anchor is read before the revert and the object is centred on it afterwards, so
            // that the object stays in place although its frame may change.
            LongPt anchor = SourceAnchorOf(object);
            RevertObjectEffectNoReplay(object);
            CenterObjectOnPoint(&anchor, object);
        }
        return;
    }
    // A source of another kind gets the same offsets and flip word update as in
    // FlipSourceBookkeeping.
    LongRect bounds;
    GetObjectLongRect(&bounds, object);
    MirrorSourceOffsets(object, HalfSize(bounds), direction);
    SetSourceFlipWord(src, static_cast<uint16_t>(SourceFlipWord(src) ^ (direction + 1)));
}

LongPt MemberCentre(int16_t member)
{
    LongRect frame;
    GetObjectFrame(&frame, member);
    LongPt c;
    GetLongRectCenter(&c, &frame);
    return c;
}

// Each member is first flipped in place and then shifted so that its centre is mirrored about the
// shared flip centre, which the caller must have set. With the flip centre at 100 and a member
// centred on 70, the shift is 2 * (100 - 70) = 60, and the member lands on 130.
void FlipContainer(int16_t container, int16_t direction)
{
    const LongPt centre = FlipCentre();
    for (int16_t member : ContainerMembers(container)) {
        SpinBusyCursor();
        // The member list was read before the loop, so an id is tested again when its turn comes.
        // Locked members stay as they are.
        if (!IsObjectIdInUse(member) || IsObjectLockedFlag(member))
            continue;
        // A code left by the previous member would keep a text member from turning its half turn
        // into a rotation.
        SetEffectRefusalCode(0);
        FlipObject(member, direction);
        // A nested container has already placed its own members about the same flip centre, so
        // shifting it here would move them twice. An object in point edit had only its selected
        // points flipped and is not shifted either.
        if (GetObjectRecord(member)->kind == kKindContainer || InPointEdit(member))
            continue;
        // Measured after the flip, because the flip itself may have altered the frame.
        LongPt c = MemberCentre(member);
        Fixed dh = FlipsHorizontally(direction) ? WrapShl(WrapSub(centre.h, c.h), 1) : 0;
        Fixed dv = FlipsVertically(direction) ? WrapShl(WrapSub(centre.v, c.v), 1) : 0;
        if (dh != 0 || dv != 0)
            OffsetObject(member, dh, dv);
    }
    InitCursor();
}

} // namespace

// On failure bits and angle are left unset, so callers must test the result before using them.
bool ReadTextFlip(int16_t text, int16_t* bits, int16_t* angle)
{
    if (!IsObjectIdInUse(text) || GetObjectRecord(text)->kind != kKindText
        || GetObjectRecord(text)->dataSize < kTextAngle + 2)
        return false;
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(text));
    if (!data)
        return false;
    std::memcpy(bits, data + kTextFlipBits, 2);
    std::memcpy(angle, data + kTextAngle, 2);
    return true;
}

void WriteTextFlip(int16_t text, int16_t bits, int16_t angle)
{
    int16_t oldBits, oldAngle;
    // The old values are not needed; the read only proves that the object is a text whose data
    // holds both words.
    if (!ReadTextFlip(text, &oldBits, &oldAngle))
        return;
    auto* data = static_cast<uint8_t*>(GetObjectDataPtr(text));
    std::memcpy(data + kTextFlipBits, &bits, 2);
    std::memcpy(data + kTextAngle, &angle, 2);
}

// The stored state never keeps both flip bits after a flip: two flips equal a half turn, so they
// move into the angle. A horizontally flipped text (bits 1, angle 0) flipped vertically gives 1 ^
// 2 = 3, stored as bits 0 and angle 180. Flips of a source report that half turn through the
// refusal code, while other texts are rotated as objects.
void FlipTextObject(int16_t object, int16_t direction)
{
    int16_t bits, angle;
    if (!ReadTextFlip(object, &bits, &angle) || bits == kTextNeverFlipped)
        return;
    // A stored half turn is opened up into two flips so that the exclusive-or can cancel one: a
    // horizontal flip then gives 3 ^ 1 = 2, a plain vertical flip at angle 0.
    if (bits == 0 && angle == 180) {
        bits = 3;
        angle = 0;
    }
    bits = static_cast<int16_t>(bits ^ (direction + 1));
    if (bits == 3) {
        angle = static_cast<int16_t>((angle + 180) % 360);
        if (angle < 0)
            angle = static_cast<int16_t>(angle + 360);
        bits = 0;
        if (EffectRefusalCode() == kRefusalFlippingSource)
            SetEffectRefusalCode(kRefusalHalfTurn);
    }
    WriteTextFlip(object, bits, angle);
    // A nonzero refusal code means that a caller is using it as a signal, so the half turn stays
    // in the text words for that caller to handle.
    if (bits == 0 && angle == 180 && EffectRefusalCode() == 0) {
        // The half turn is made a rotation of the object; when the text
        // cannot be turned it keeps its angle.
        WriteTextFlip(object, 0, 0);
        LongRect bounds;
        GetObjectLongRect(&bounds, object);
        // A nonzero result means that the rotation was not done, so the half turn goes back into
        // the words cleared above, provided the object still exists.
        if (RotateObjectBy(object, 180, &bounds) != 0 && IsObjectIdInUse(object))
            WriteTextFlip(object, 0, 180);
        // Whatever the rotation left in the code must not be taken for a signal by the next flip.
        SetEffectRefusalCode(0);
    }
}

void FlipPathObject(int16_t object, int16_t direction)
{
    if (!IsObjectIdInUse(object))
        return;
    ObjectRecord* r = GetObjectRecord(object);
    if (r->kind != kKindPolygon && r->kind != kKindBezier)
        return;
    // The points are changed in an aligned copy and written back at the end; if the copy cannot be
    // loaded the object stays unchanged.
    ObjectPointCopy points;
    if (!points.Load(object))
        return;
    PointBlock* block = points.Block();
    LongRect b;
    GetObjectLongRect(&b, object);
    // Mirroring about the centre is left + right - h, which avoids halving the sum and losing a
    // bit. With bounds from 10 to 50, a point at 20 goes to 60 - 20 = 40. The points stay within
    // the same bounds.
    const Fixed sumH = WrapAdd(b.left, b.right), sumV = WrapAdd(b.top, b.bottom);
    LongPt* p = BlockPoints(block);
    // Points are numbered from 1, so the entry at index 0 is left alone.
    for (int32_t i = 1; i <= BlockCount(block); ++i) {
        if (FlipsHorizontally(direction))
            p[i].h = WrapSub(sumH, p[i].h);
        if (FlipsVertically(direction))
            p[i].v = WrapSub(sumV, p[i].v);
    }
    points.Store(object);
    FlipSourceBookkeeping(object, direction, HalfSize(b));
}

// Containers depend on SetFlipCentre having been called, while the other kinds handled here mirror
// about their own geometry. Kinds without a case are left unchanged, and the result is 0 on every
// path.
int16_t FlipObject(int16_t object, int16_t direction)
{
    if (direction < 0 || direction > 2 || !CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return 0;
    // Point edit takes precedence over the kind: only the selected points are flipped, not the
    // object.
    if (InPointEdit(object)) {
        FlipSelectedPoints(object, direction);
        return 0;
    }
    switch (GetObjectRecord(object)->kind) {
    case kKindText: FlipTextObject(object, direction); break;
    case kKindLine: FlipLine(object, direction); break;
    case kKindArc: FlipArc(object, direction); break;
    case kKindPolygon:
    case kKindBezier: FlipPathObject(object, direction); break;
    case kKindExternal: FlipToolObject(object, direction); break;
    case kKindPaint: FlipPaint(object, direction); break;
    case kKindContainer:
        FlipContainer(object, direction);
        // The members have moved, so the bounds are taken again from their new places.
        RecalcGroupBounds(object);
        break;
    default: break;
    }
    return 0;
}

int16_t FlipSelection(int16_t direction)
{
    if (direction < 0 || direction > 2)
        return 0;
    int16_t error = CheckFreeMemory();
    if (error != 0)
        return error;
    // In paint mode the floating paint selection is flipped with its mask.
    if (TheDocumentState().mode == kPaintEditingMode) {
        FlipPaintSelection(direction);
        return 0;
    }
    if (CountSelected() == 0)
        return 0;
    int16_t support = CheckEffectSupport(kSelectionObject);
    if (support != 0) {
        EffectsRefusalAlert(support == 1 ? 8001 : 8010);
        return 0;
    }
    // With Control held, one locked object cancels the command, and this is settled before the
    // undo record begins. Without it, locked objects are merely skipped in the loop below.
    const bool whole = ControlKeyDownAtMessage() != 0;
    if (whole) {
        for (int16_t i = 0; i < CountSelected(); ++i) {
            int16_t object = GetSelectedObject(i);
            if (IsObjectIdInUse(object) && IsObjectLockedFlag(object))
                return 0;
        }
    }
    BeginUndo(kUndoTransform);
    RedrawSelectionHandles();
    // Source copies must not follow while their objects are shifted. The flag is shared state, so
    // no path may leave between here and the call that turns it off.
    SetSourceStaysPut(1);
    // The selection is invalidated here at its old place and again at the end at its new one, so
    // that both areas are redrawn.
    InvalidateObject(kSelectionObject);
    // The bounds must be current before the centre is taken from them.
    RecalcContainerBoundsDeep(kSelectionObject);
    LongRect bounds;
    GetObjectLongRect(&bounds, kSelectionObject);
    LongPt centre;
    GetLongRectCenter(&centre, &bounds);
    SetFlipCentre(&centre);
    SetEffectRefusalCode(0);
    if (whole) {
        FlipObject(kSelectionObject, direction);
    } else {
        for (int16_t i = 0; i < CountSelected(); ++i) {
            int16_t object = GetSelectedObject(i);
            if (!IsObjectIdInUse(object) || IsObjectLockedFlag(object))
                continue;
            // Each object gets its own flip centre, which matters when it is a container: its
            // members are then mirrored about that container's centre and not the selection's.
            RecalcContainerBoundsDeep(object);
            LongRect own;
            GetObjectLongRect(&own, object);
            GetLongRectCenter(&centre, &own);
            SetFlipCentre(&centre);
            FlipObject(object, direction);
        }
    }
    SetSourceStaysPut(0);
    RecalcGroupBounds(kSelectionObject);
    RedrawSelectionHandles();
    InvalidateObject(kSelectionObject);
    return 0;
}
