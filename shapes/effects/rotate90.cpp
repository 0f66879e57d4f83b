// Quarter turns, deep container bounds and the effect-support test.
#include "shapes/effects/rotate90.h"

#include <utility>

#include "core/alerts.h"
#include "core/app_globals.h"
#include "core/cursors.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/groups.h"
#include "document/object_data.h"
#include "document/object_disposal.h"
#include "render/default_service_procs.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "shapes/effects/effect_objects.h"
#include "shapes/effects/effect_state.h"
#include "shapes/effects/flip.h"
#include "shapes/effects/object_frames.h"
#include "shapes/effects/path_conversion.h"
#include "shapes/effects/rotation.h"
#include "shapes/effects/rotation_state.h"
#include "shapes/geometry/object_point_lists.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/geometry/point_block.h"
#include "shapes/geometry/wrap.h"
#include "shapes/kinds/arc_geometry.h"
#include "shapes/kinds/line_bounds.h"

namespace {

constexpr uint32_t kCap0FreeRotate = 0x04;
constexpr uint32_t kCap2CodedObjects = 0x1;
constexpr int32_t kQuarterTurnData = 11164;
constexpr int32_t kVarUndoCopyObject = 75;
constexpr int kMaxDepth = 64;

LongRect gLockedUnion = {};
bool gAnyLocked = false;

void FlipBothAboutBounds(int16_t object)
{
    LongRect b;
    GetObjectLongRect(&b, object);
    LongPt c;
    GetLongRectCenter(&c, &b);
    SetFlipCentre(&c);
    FlipObject(object, 2);
}

// The member's contribution to its container's bounds: text 4 points further
// left, a line by its end points.
LongRect MemberBounds(int16_t member)
{
    LongRect b;
    const uint8_t kind = GetObjectRecord(member)->kind;
    if (kind == kKindLine) {
        GetObjectFrame(&b, member);
        return b;
    }
    GetObjectLongRect(&b, member);
    if (kind == kKindText || kind == kKindText + kKindHiddenOffset)
        b.left = WrapSub(b.left, 4 << 16);
    return b;
}

void NoteLocked(int16_t member, const LongRect& b)
{
    if (!IsObjectLockedFlag(member))
        return;
    if (!gAnyLocked) {
        gLockedUnion = b;
        gAnyLocked = true;
        return;
    }
    UnionLongRect(&gLockedUnion, &b, &gLockedUnion);
}

void RecalcDeep(int16_t container, int depth)
{
    if (depth > kMaxDepth || !IsObjectIdInUse(container) || GetObjectRecord(container)->kind != kKindContainer)
        return;
    std::vector<int16_t> members = ContainerMembers(container);
    if (members.empty()) {
        LongRect empty = {};
        SetObjectLongRect(&empty, container);
        return;
    }
    const bool adopts = container != kSelectionObject && container != GetAppGlobalShort(kVarUndoCopyObject);
    LongRect bounds = {};
    bool first = true;
    for (int16_t member : members) {
        if (GetObjectRecord(member)->kind == kKindContainer)
            RecalcDeep(member, depth + 1);
        LongRect b = MemberBounds(member);
        if (first) {
            bounds = b;
            ObjectRecord* c = GetObjectRecord(container);
            const ObjectRecord* m = GetObjectRecord(member);
            c->penWidth = m->penWidth;
            c->penHeight = m->penHeight;
            c->penWidthFrac = m->penWidthFrac;
            c->penHeightFrac = m->penHeightFrac;
            first = false;
        } else {
            UnionPenSize(container, member);
            UnionLongRect(&bounds, &b, &bounds);
        }
        if (adopts)
            GetObjectRecord(member)->parent = container;
        NoteLocked(member, b);
    }
    SetObjectLongRect(&bounds, container);
}

// The anchor of a source-carrying object after a quarter turn, stored again
// as offsets; when the turn brings it back to 0 or 180 the effect is removed.
void QuarterTurnBookkeeping(int16_t object, const LongPt& anchorBefore, const LongPt& centre)
{
    ObjectRecord* r = GetObjectRecord(object);
    r->rotation = static_cast<int16_t>((r->rotation + 90) % 360);
    LongPt anchor = anchorBefore;
    QuarterTurnPoint(&anchor, centre);
    SetSourceAnchor(object, &anchor);
    int16_t source = r->linked;
    int16_t rotation = r->rotation;
    int16_t textBits = 0, textAngle = 0;
    const bool text = GetObjectRecord(source)->kind == kKindText;
    if (text) {
        if (!ReadTextFlip(source, &textBits, &textAngle) || (textAngle != 0 && textAngle != 180))
            return;
        rotation = textAngle;
        GetObjectRecord(object)->rotation = rotation;
    } else if (rotation != 0 && rotation != 180) {
        return;
    }
    RevertObjectEffectNoReplay(object);
    if (!IsObjectIdInUse(object))
        return;
    CenterObjectOnPoint(&anchor, object);
    if (text)
        WriteTextFlip(object, textBits, 0);
    if (rotation == 180)
        FlipBothAboutBounds(object);
}

int16_t TurnText(int16_t object, const LongPt* centre)
{
    SetCurrentEffectKind(kEffectFreeRotate);
    if (ApplyEffectToObject(object, 0) != 0) {
        AlertByNumber(69, -108, 0);
        return 0;
    }
    if (RotateObject90(object, centre) == 0) {
        RevertObjectEffect(object);
        return 0;
    }
    return 1;
}

int16_t TurnToolObject(int16_t object, const LongPt* centre)
{
    SetRotationSineCosine(1.0L, 0.0L);
    SetDisplayedRotationAngle(90);
    int16_t tool = ToolIndexOfObject(object);
    if (tool < 0)
        return 1;
    if (ApplyEffectToObject(object, 0) != 0) {
        AlertByNumber(69, -108, 0);
        return 0;
    }
    if (ToolCapabilityLong(tool, 0) & kCap0FreeRotate) {
        long double sine = RotationSine(), cosine = RotationCosine();
        ToolTransformRecord record = {};
        record.object = object;
        record.operation = kEffectFreeRotate;
        record.centre = *centre;
        record.sine = &sine;
        record.cosine = &cosine;
        SendToolMessage(tool, &record, kToolMsgTransform, kQuarterTurnData);
        return 1;
    }
    if (ConvertToPath(object) != 0)
        return 1;
    return RotateObject90(object, centre);
}

int16_t TurnPaint(int16_t object, const LongPt* centre)
{
    if (RotateObjectBy(object, 90, nullptr) != 0) {
        AlertByNumber(53, -108, 0);
        return 0;
    }
    if (!IsObjectIdInUse(object))
        return 0;
    LongRect frame;
    GetObjectFrame(&frame, object);
    LongPt c;
    GetLongRectCenter(&c, &frame);
    long double sine = RotationSine(), cosine = RotationCosine();
    RotateLongPoint(&c, centre, 90);
    SetRotationSineCosine(sine, cosine);
    CenterObjectOnPoint(&c, object);
    ObjectRecord* r = GetObjectRecord(object);
    r->attachFlag = 0;
    return 1;
}

} // namespace

void QuarterTurnPoint(LongPt* p, const LongPt& c)
{
    Fixed h = WrapAdd(c.h, WrapSub(p->v, c.v));
    Fixed v = WrapSub(c.v, WrapSub(p->h, c.h));
    p->h = h;
    p->v = v;
}

void QuarterTurnRect(LongRect* r, const LongPt& c)
{
    const Fixed sum = WrapAdd(c.v, c.h);
    LongRect o = *r;
    r->top = WrapSub(sum, o.right);
    r->left = WrapSub(WrapAdd(c.h, o.top), c.v);
    r->bottom = WrapSub(sum, o.left);
    r->right = WrapSub(WrapAdd(c.h, o.bottom), c.v);
}

bool ToolSupportsEffect(int16_t kind, int16_t object)
{
    if (kind == kEffectStretch)
        return true;
    int16_t tool = ToolIndexOfObject(object);
    if (tool < 0)
        return false;
    uint32_t caps = ToolCapabilityLong(tool, 0);
    switch (kind) {
    case kEffectOneSidePerspective: return (caps & 0x10) != 0;
    case kEffectTwoSidePerspective: return (caps & 0x20) != 0;
    case kEffectSkew: return (caps & 0x08) != 0;
    case kEffectDistort: return (caps & 0x40) != 0;
    case kEffectFreeRotate: return (caps & kCap0FreeRotate) != 0;
    default: return false;
    }
}

int16_t CheckEffectSupport(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    const ObjectRecord* r = GetObjectRecord(object);
    if (r->kind == kKindContainer) {
        for (int16_t member : ContainerMembers(object)) {
            int16_t answer = CheckEffectSupport(member);
            if (answer != 0)
                return answer;
        }
        return 0;
    }
    if (r->kind == kKindPicture || r->kind == kKindMetafile)
        return 1;
    if (r->kind == kKindExternal)
        return ToolSupportsEffect(kEffectFreeRotate, object) || IsConvertibleToolObject(object) ? 0 : 2;
    int16_t tool = ToolIndexOfObject(object);
    if (tool >= 0 && (ToolCapabilityLong(tool, 2) & kCap2CodedObjects))
        return ToolSupportsEffect(kEffectFreeRotate, object) ? 0 : 2;
    return 0;
}

void RecalcContainerBoundsDeep(int16_t object)
{
    if (!CurrentObjectTableBase())
        return;
    gAnyLocked = false;
    RecalcDeep(object, 0);
}

bool LockedMembersBounds(LongRect* out)
{
    if (out && gAnyLocked)
        *out = gLockedUnion;
    return gAnyLocked;
}

int16_t RotateObject90(int16_t object, const LongPt* centre)
{
    if (!centre || !CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return 0;
    SpinBusyCursor();
    ObjectRecord* r = GetObjectRecord(object);
    if (r->kind == kKindContainer) {
        if (IsObjectLockedFlag(object))
            return 0;
        for (int16_t member : ContainerMembers(object)) {
            if (RotateObject90(member, centre) == 0)
                return 0;
        }
        RecalcGroupBounds(object);
        return 1;
    }
    const bool tracked = HasSourceCopy(object) && r->attachFlag == 0;
    const LongPt anchor = tracked ? SourceAnchorOf(object) : LongPt{};
    switch (r->kind) {
    case kKindText: return TurnText(object, centre);
    case kKindLine: {
        LongRect ends;
        if (GetLineFrame(object, &ends)) {
            LongPt a{ends.top, ends.left}, b{ends.bottom, ends.right};
            QuarterTurnPoint(&a, *centre);
            QuarterTurnPoint(&b, *centre);
            ends = LongRect{a.v, a.h, b.v, b.h};
            SetLineFrame(object, &ends);
            RecalcLineBounds(object);
        }
        break;
    }
    case kKindRectangle:
    case kKindRoundRect:
    case kKindOval:
    case kKindArc: {
        LongRect b;
        GetObjectLongRect(&b, object);
        QuarterTurnRect(&b, *centre);
        SetObjectLongRect(&b, object);
        r = GetObjectRecord(object);
        if (r->kind == kKindRoundRect) {
            std::swap(r->param1, r->param2);
        } else {
            int32_t start = r->param1 - 90;
            if (start < -179)
                start += 360;
            r->param1 = static_cast<int16_t>(start);
            if (r->kind == kKindArc)
                ArcBoundsHook(object);
        }
        break;
    }
    case kKindPolygon:
    case kKindBezier: {
        ObjectPointCopy points;
        if (points.Load(object)) {
            LongPt* p = BlockPoints(points.Block());
            for (int32_t i = 1; i <= BlockCount(points.Block()); ++i)
                QuarterTurnPoint(&p[i], *centre);
            points.Store(object);
        }
        RecalcPathBounds(object);
        if (GetObjectRecord(object)->kind == kKindBezier)
            RecalcBezierBounds(object);
        break;
    }
    case kKindExternal:
        if (TurnToolObject(object, centre) == 0)
            return 0;
        break;
    case kKindPaint: {
        if (TurnPaint(object, centre) == 0)
            return 0;
        r = GetObjectRecord(object);
        int16_t source = r->linked;
        if (source > kSelectionObject && IsObjectIdInUse(source) && GetObjectRecord(source)->kind == kKindText)
            return 1;
        if (source > kSelectionObject && source != object && IsObjectIdInUse(source)) {
            r->linked = 0;
            DisposeObject(source);
            r = GetObjectRecord(object);
        }
        r->rotation = 0;
        return 1;
    }
    default: break;
    }
    r = GetObjectRecord(object);
    std::swap(r->penWidth, r->penHeight);
    std::swap(r->penWidthFrac, r->penHeightFrac);
    if (tracked && IsObjectIdInUse(object) && HasSourceCopy(object))
        QuarterTurnBookkeeping(object, anchor, *centre);
    return 1;
}

int16_t RotateSelection90(int16_t object, int16_t otherWay)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return 0;
    int16_t support = CheckEffectSupport(object);
    if (support != 0) {
        EffectsRefusalAlert(support == 1 ? 8001 : 8010);
        return 0;
    }
    BringRotationWordsInStep(object);
    RecalcContainerBoundsDeep(object);
    LongRect b;
    GetObjectLongRect(&b, object);
    LongPt c;
    GetLongRectCenter(&c, &b);
    if (RotateObject90(object, &c) != 0 && IsObjectIdInUse(object)) {
        RecalcGroupBounds(object);
        if (otherWay)
            FlipBothAboutBounds(object);
    }
    InitCursor();
    return 0;
}
