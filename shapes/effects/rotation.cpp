// Free rotation of objects.
#include "shapes/effects/rotation.h"

#include <cstring>

#include "basalt/offscreen_pixmap.h"
#include "core/cursors.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/groups.h"
#include "document/object_data.h"
#include "document/object_helpers.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "shapes/effects/effect_objects.h"
#include "shapes/effects/effect_state.h"
#include "shapes/effects/flip.h"
#include "shapes/effects/object_frames.h"
#include "shapes/effects/path_conversion.h"
#include "shapes/effects/rotation_state.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/geometry/point_block.h"
#include "shapes/geometry/point_rotation.h"
#include "shapes/geometry/wrap.h"
#include "shapes/kinds/line_bounds.h"
#include "win/global_memory.h"

namespace {

// Turns one object, or the members of a container one after another, by an angle held in shared
// rotation state. RotateObjectBy fills that state with the angle and the effect frame and enters
// RotateObjectCore, which hands over to the recursive RotateCore. There the object is made ready,
// its centre of rotation is chosen, its data is turned by kind, and its stored rotation and anchor
// are brought up to date. The helpers for lines, paths and tool objects read the sine, cosine and
// rotation frame from the shared state, so these must be set before they run.
constexpr uint32_t kCap0FreeRotate = 0x04;
// The tool gets this plus the prepared flag in one long: 0x01000000 when prepared is 0, 0x01000001
// when it is 1.
constexpr int32_t kPreparedData = 0x01000000;
constexpr int16_t kArcSourceRotated = 0x80;

bool SourceKindIs(int16_t object, uint8_t kind)
{
    return HasSourceCopy(object) && GetObjectRecord(GetObjectRecord(object)->linked)->kind == kind;
}

// The pixels of a paint object turned by the displayed angle.
int16_t RotatePaintObjectData(int16_t object)
{
    COffscrnPixMap* map = MakeOffscrnPixMap();
    if (!map)
        return -108;
    int16_t result = map->IFromMardelObj(object);
    // The pixels turn by the displayed angle, not by the shared sine and cosine. Whole degrees go
    // into the upper 16 bits of the Fixed, so 90 becomes 0x005A0000.
    if (result == 0)
        result = map->RotatePixMap(static_cast<Fixed>(static_cast<int32_t>(DisplayedRotationAngle()) << 16));
    map->Dispose();
    return result;
}

int16_t RotateLine(int16_t line)
{
    LongRect ends;
    if (!GetLineFrame(line, &ends))
        return 0;
    Handle points = NewHandle(PointBlockSize(2), GMEM_MOVEABLE);
    if (points == 0)
        return -2;
    auto* block = static_cast<PointBlock*>(HLock(points));
    block->status = 0;
    block->count = 2;
    BlockPoints(block)[1] = {ends.top, ends.left};
    BlockPoints(block)[2] = {ends.bottom, ends.right};
    RotatePointsByCurrentAngle(points);
    block = static_cast<PointBlock*>(HLock(points));
    const LongPt a = BlockPoints(block)[1], b = BlockPoints(block)[2];
    DisposeHandle(points);
    // The rect carries two end points, not an ordered box. A level line from h 0 to h 10 at v 0,
    // turned 90 degrees about its middle, gets top 5 and bottom -5; sorting the edges could lay a
    // slanted line on the other diagonal.
    ends = LongRect{a.v, a.h, b.v, b.h};
    SetLineFrame(line, &ends);
    RecalcLineBounds(line);
    return 0;
}

// A circle looks the same at any angle, so only its centre travels around the centre of the
// rotation frame. When the two centres coincide, nothing moves.
void RotateCircle(int16_t oval, int16_t angle)
{
    LongRect b;
    GetObjectLongRect(&b, oval);
    LongPt c;
    GetLongRectCenter(&c, &b);
    LongRect frame = RotationFrame();
    LongPt pivot;
    GetLongRectCenter(&pivot, &frame);
    RotateLongPoint(&c, &pivot, angle);
    CenterObjectOnPoint(&c, oval);
}

void RotatePath(int16_t object)
{
    ObjectPointCopy points;
    if (points.Load(object)) {
        PointBlock* block = points.Block();
        Fract cosine, sine;
        GetRotationFracs(&cosine, &sine);
        LongRect frame = RotationFrame();
        LongPt c;
        GetLongRectCenter(&c, &frame);
        // The bounds that come back are dropped, because the kind's own recalculation below
        // derives them from the stored object.
        LongRect ignored;
        RotatePointBlock(&ignored, block, cosine, sine, &c);
        points.Store(object);
    }
    if (GetObjectRecord(object)->kind == kKindBezier)
        RecalcBezierBounds(object);
    else
        RecalcPathBounds(object);
}

// Whether the object's tool turns its objects itself.
bool ToolRotates(int16_t object)
{
    int16_t tool = ToolIndexOfObject(object);
    return tool >= 0 && (ToolCapabilityLong(tool, 0) & kCap0FreeRotate) != 0;
}

void RotateToolObject(int16_t object, int16_t prepared)
{
    int16_t tool = ToolIndexOfObject(object);
    if (tool < 0)
        return;
    // The record holds pointers to these two locals, so the tool can read them only until
    // SendToolMessage returns.
    long double sine = RotationSine(), cosine = RotationCosine();
    ToolTransformRecord record = {};
    record.object = object;
    record.operation = kEffectFreeRotate;
    LongRect frame = RotationFrame();
    GetLongRectCenter(&record.centre, &frame);
    record.sine = &sine;
    record.cosine = &cosine;
    SendToolMessage(tool, &record, kToolMsgTransform, kPreparedData + prepared);
}

// Takes both values when constructed and puts them back on every way out of RotateCore, errors
// included. Without it, the larger angle set for one text member of a container would carry over
// to the members after it.
struct SavedRotation {
    int16_t regenerate = RegenerateFromSource();
    int16_t running = RunningRotationAngle();
    ~SavedRotation()
    {
        SetRegenerateFromSource(regenerate);
        SetRunningRotationAngle(running);
    }
};

int16_t RotateCore(int16_t object, int16_t prepared)
{
    ObjectRecord* r = GetObjectRecord(object);
    SpinBusyCursor();
    if (r->flags & kObjectPointEdit) {
        // Turning only the selected points (RotateSelectedPoints) goes here
        // once transforms of selected points exist.
        return 0;
    }
    SavedRotation saved;
    // Regenerating starts from an unrotated source, so the angle must be the total: a text stored
    // at 30 degrees and turned by 15 more is rebuilt with a running angle of 45.
    if (!RegenerateFromSource()
        && (r->kind == kKindText || (r->kind == kKindPaint && SourceKindIs(object, kKindText) && r->attachFlag == 0))) {
        SetRegenerateFromSource(1);
        SetRunningRotationAngle(static_cast<int16_t>(RunningRotationAngle() + r->rotation));
    }
    if (!prepared) {
        int16_t error = ApplyEffectToObject(object, 0);
        if (error != 0)
            return error;
    }
    // The preparation may have removed the object, so the id is tested again and the record and
    // kind are read afresh.
    if (!IsObjectIdInUse(object))
        return -1;
    r = GetObjectRecord(object);
    const uint8_t kind = r->kind;
    LongPt anchor = SourceAnchorOf(object);
    const LongPt anchorBefore = anchor;
    LongRect effectFrame = EffectFrameBounds();
    LongRect rotationFrame = effectFrame;
    int16_t angle = RunningRotationAngle();
    // In this mode an object first turns about the centre of its own frame and is moved to its new
    // place afterwards. A container is left out because its members each make this choice
    // themselves.
    const bool ownCentres = MembersCarryRotations() && kind != kKindContainer;
    if (ownCentres) {
        if (HasSourceCopy(object))
            GetObjectFrame(&rotationFrame, r->linked);
        else
            GetObjectFrame(&rotationFrame, object);
        // The shared sine and cosine now stand for the stored rotation plus the running angle: 350
        // and 20 give 370, which is kept as 10.
        angle = static_cast<int16_t>((r->rotation + angle) % 360);
        SetRotationAngle(angle);
    }
    SetRotationFrame(&rotationFrame);

    switch (kind) {
    case kKindPaint: {
        int16_t error = RotatePaintObjectData(object);
        if (error != 0)
            return error;
        break;
    }
    case kKindLine: {
        int16_t error = RotateLine(object);
        if (error != 0)
            return error;
        break;
    }
    case kKindOval: RotateCircle(object, angle); break;
    case kKindPolygon:
    case kKindBezier: RotatePath(object); break;
    case kKindExternal:
        // The second call passes 1 for prepared, so the converted object does not go through
        // ApplyEffectToObject again.
        if (ToolIndexOfObject(object) >= 0 && !ToolRotates(object)) {
            // Converted to plain objects, which turn as their kinds do.
            return ConvertToPath(object) == 0 ? RotateCore(object, 1) : 0;
        }
        RotateToolObject(object, prepared);
        break;
    case kKindContainer: {
        int16_t result = 0;
        for (int16_t member : ContainerMembers(object)) {
            result = RotateCore(member, 0);
            if (result != 0)
                break;
        }
        // Runs after a failed member too, since the members before it have already turned. The
        // container returns here, so its own rotation word and anchor stay untouched.
        RecalcGroupBounds(object);
        return result;
    }
    default: break;
    }

    r = GetObjectRecord(object);
    bool rotateBack = RegenerateFromSource() != 0;
    if (kind >= kKindRectangle && kind <= kKindBezier) {
        // With a usable source the rotations add up: stored 270 and another 90 about the shared
        // frame give 360, which becomes 0 further down and brings the source back. Once attachFlag
        // is nonzero, this branch is no longer taken and the new angle simply replaces the stored
        // one.
        if (r->rotation != 0 && r->attachFlag == 0 && HasSourceCopy(object) && !RegenerateFromSource()) {
            r->rotation = static_cast<int16_t>(r->rotation + angle);
            angle = r->rotation;
            rotateBack = true;
            if (SourceKindIs(object, kKindArc))
                r->attachFlag = static_cast<int16_t>(r->attachFlag | kArcSourceRotated);
        } else {
            r->rotation = angle;
        }
    }
    // The anchor turns with the command's running angle about the effect frame.
    {
        // The pair is kept across the point rotation, so the next member of a container finds the
        // same sine and cosine whatever that call does to them.
        const long double sine = RotationSine(), cosine = RotationCosine();
        LongPt pivot;
        GetLongRectCenter(&pivot, &effectFrame);
        RotateLongPoint(&anchor, &pivot, RunningRotationAngle());
        SetRotationSineCosine(sine, cosine);
    }
    // An object turned in place still has to follow the group, so it moves by the distance its
    // anchor travelled: an anchor going from h 100 to h 160 shifts it by 60.
    if (ownCentres) {
        Fixed dh = WrapSub(anchor.h, anchorBefore.h), dv = WrapSub(anchor.v, anchorBefore.v);
        if (dh != 0 || dv != 0)
            OffsetObject(object, dh, dv);
    } else if (SourceKindIs(object, kKindText)) {
        CenterObjectOnPoint(&anchor, object);
    }
    SetSourceAnchor(object, &anchor);
    r = GetObjectRecord(object);
    // The remainder keeps its sign, so -450 is stored as -90. That is why the half turn is tested
    // below as both 180 and -180.
    r->rotation = static_cast<int16_t>(angle % 360);
    const int16_t word = r->rotation;
    // At 0 degrees the source itself is the result, and at a half turn it needs only a flip, so
    // neither keeps data that was rotated point by point. Text is excluded from the half turn
    // shortcut.
    if (rotateBack && HasSourceCopy(object)
        && (word == 0 || ((word == 180 || word == -180) && !SourceKindIs(object, kKindText)))) {
        RevertObjectEffectNoReplay(object);
        if (!IsObjectIdInUse(object))
            return 0;
        // The source comes back without the moves made since, so it is centred on the turned
        // anchor.
        CenterObjectOnPoint(&anchor, object);
        if (word != 0) {
            LongRect b;
            GetObjectLongRect(&b, object);
            LongPt c;
            GetLongRectCenter(&c, &b);
            SetFlipCentre(&c);
            // A flip on both axes equals a half turn. The flip centre is the object's own centre,
            // so it stays where it was just placed.
            FlipObject(object, 2);
        }
        return 0;
    }
    if (SourceKindIs(object, kKindText)) {
        int16_t source = GetObjectRecord(object)->linked, bits = 0, textAngle = 0;
        // Only the flip bits are reused; the angle read is replaced. For an angle of 30, nonzero
        // bits store 30 and zero bits store 330.
        if (ReadTextFlip(source, &bits, &textAngle))
            WriteTextFlip(source, bits, AngleForDirection(angle, bits));
    }
    return 0;
}

} // namespace

int16_t RotateObjectCore(int16_t object, int16_t prepared)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return -1;
    int16_t result = RotateCore(object, prepared);
    // RotateCore spins the busy cursor for every object and calls itself directly, so the arrow
    // returns once, after the whole tree is done.
    InitCursor();
    return result;
}

int16_t RotateObjectBy(int16_t object, int16_t degrees, const LongRect* frame)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return -1;
    if (CheckFreeMemory() != 0)
        return -1;
    SetCurrentEffectKind(kEffectFreeRotate);
    if (StartSpecialEffect(0, 0, object) != 0)
        return -99;
    // While regenerating, the degrees are added to the angle already running; otherwise they start
    // a new one. The sine, cosine and displayed angle are set from the result, so this must come
    // first.
    if (RegenerateFromSource())
        SetRunningRotationAngle(static_cast<int16_t>(RunningRotationAngle() + degrees));
    else
        SetRunningRotationAngle(degrees);
    LongRect effectFrame;
    if (frame)
        effectFrame = *frame;
    else
        GetObjectFrame(&effectFrame, object);
    SetEffectFrameBounds(&effectFrame);
    SetRotationAngle(RunningRotationAngle());
    SetDisplayedRotationAngle(RunningRotationAngle());
    // The linked object of a floating paint selection's temporary object
    // turns too once floating paint selections exist.
    int16_t result = RotateObjectCore(object, 0);
    DisposeEffectFrame();
    return result;
}
