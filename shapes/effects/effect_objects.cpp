// Source copies, preparation for an effect, reverting, and the effect start.
#include "shapes/effects/effect_objects.h"

#include <cstring>

#include "core/alerts.h"
#include "core/app_globals.h"
#include "core/four_char_code.h"
#include "core/tool_messages.h"
#include "document/duplicate.h"
#include "win/global_memory.h"
#include "document/groups.h"
#include "document/layer_lists.h"
#include "document/object_data.h"
#include "document/object_disposal.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/undo_record.h"
#include "render/default_service_procs.h"
#include "render/document_draw.h"
#include "shapes/effects/effect_mapping.h"
#include "shapes/effects/effect_state.h"
#include "shapes/effects/flip.h"
#include "shapes/effects/object_frames.h"
#include "shapes/effects/rotate90.h"
#include "shapes/effects/rotation_state.h"
#include "shapes/effects/text_paint_rendering.h"
#include "shapes/geometry/point_block.h"
#include "shapes/geometry/point_rotation.h"
#include "shapes/geometry/wrap.h"
#include "shapes/kinds/conversion_records.h"
#include "shapes/kinds/kind_conversion.h"

namespace {

// Revert clears these bits on the record that comes back from the source copy, together with its
// rotation and attachFlag, so the restored object starts out as one without an effect.
constexpr uint16_t kFlagsClearedByRevert = 0x2004;
constexpr uint16_t kDimensionedArc = 0x0004;
constexpr int16_t kRefused = -99;
// Limits the recursion of SaveOriginal and Revert through nested containers, and through chains of
// source copies in Revert. Beyond it SaveOriginal reports -1, while Revert just stops.
constexpr int kMaxDepth = 64;
constexpr int32_t kToolMsgRemoveEffect = 108;
// Removing an effect reads a tool code below this (unsigned) as none.
constexpr uint32_t kLowestToolCode = 0x20200000u;

// Owned here: the handle is disposed when another frame is adopted, when a new run starts or on
// DisposeEffectFrame, so callers of EffectFrameHandle must not keep it across those calls.
Handle gFrame = 0;
// EffectCheck only ever raises this flag, on meeting a container member with a nonzero rotation;
// StartSpecialEffect lowers it before each check.
bool gMembersCarryRotations = false;

bool IsTextSource(int16_t object)
{
    // HasSourceCopy has to be tested first, because linked is used as an object number only once
    // it is known to name a source.
    return HasSourceCopy(object) && GetObjectRecord(GetObjectRecord(object)->linked)->kind == kKindText;
}

// A container that shows an effected text (its source is a text and it has
// no tool code) is handled as one object, not member by member.
bool ShowsEffectedText(int16_t object)
{
    return IsTextSource(object) && GetObjectRecord(object)->toolCode == 0;
}

// Tries the copy twice: if the first attempt fails and the user agrees to go on without undo, the
// undo record is cleared to make room and the copy is tried again. The second attempt can fail
// too, so callers must treat any result of 0 or less as failure.
int16_t DuplicateWithUndoQuestion(int16_t object)
{
    int16_t copy = DuplicateObject(object);
    if (copy > 0)
        return copy;
    if (AskContinueWithoutUndo() == 0)
        return -1;
    ClearUndo();
    return DuplicateObject(object);
}

// Walks down to the objects that can hold a source and gives each a copy; an ordinary container
// gets none of its own. The first member that fails ends the walk with -1, and members already
// done keep their copies.
int16_t SaveOriginal(int16_t object, int depth)
{
    if (depth > kMaxDepth || !IsObjectIdInUse(object))
        return -1;
    const ObjectRecord* r = GetObjectRecord(object);
    if (r->kind == kKindContainer && !ShowsEffectedText(object)) {
        for (int16_t member : ContainerMembers(object)) {
            if (SaveOriginal(member, depth + 1) != 0)
                return -1;
        }
        return 0;
    }
    // An existing source counts as success and is never replaced, so after several effects the
    // copy still shows the object as it was before the first.
    if (HasSourceCopy(object))
        return 0;
    int16_t copy = DuplicateWithUndoQuestion(object);
    if (copy <= 0)
        return -1;
    RemoveObjectFromLayer(copy);
    ObjectRecord* c = GetObjectRecord(copy);
    LongRect b;
    GetObjectLongRect(&b, copy);
    // A source copy keeps its top-left where its colours were.
    std::memcpy(&c->foreColor[0], &b.top, 4);
    // Revert reads the top and left back from these same places, so both functions must change
    // together. The copy's own colours are lost here, which is why Revert puts back the colours of
    // the effected object.
    std::memcpy(&c->foreColor[2], &b.left, 4);
    // This word is the flip code that Revert replays; 0 means there is no flip to replay.
    c->backColor[2] = 0;
    GetObjectRecord(object)->linked = copy;
    return 0;
}

// Puts the source's record into the object's own slot by swapping, so the object keeps its number
// and references to it stay valid. The effected record lands in the source's slot and is disposed
// with it. Ordinary containers are reverted member by member instead.
void Revert(int16_t object, bool replay, int depth)
{
    if (depth > kMaxDepth || !IsObjectIdInUse(object))
        return;
    ObjectRecord* r = GetObjectRecord(object);
    // A locked container shields its members as well, since the walk ends before reaching them.
    if (r->flags & kObjectLocked)
        return;
    int16_t source = HasSourceCopy(object) ? r->linked : 0;
    r->linked = 0;
    if (r->kind == kKindContainer && !ShowsEffectedText(object) && r->toolCode < kLowestToolCode
        && (source == 0 || GetObjectRecord(source)->kind != kKindExternal)) {
        r->flags = static_cast<uint16_t>(r->flags & ~kObjectEffect);
        if (source)
            DisposeObject(source);
        for (int16_t member : ContainerMembers(object))
            Revert(member, replay, depth + 1);
        // The members may have changed size or place, so the group bounds can be worked out only
        // after all of them are reverted.
        RecalcGroupBounds(object);
        return;
    }
    // With no source there is nothing to restore. An object with a tool code may still carry an
    // effect its tool knows about, so the tool is asked to remove it.
    if (source == 0) {
        if (r->toolCode >= kLowestToolCode)
            SendToolMessage(ToolIndexOfObject(object), nullptr, kToolMsgRemoveEffect, object);
        return;
    }
    // The object's present colours are saved before the swap, because the incoming source record
    // holds a position and a flip code in its colour words.
    uint16_t fore[3], back[3];
    std::memcpy(fore, r->foreColor, sizeof fore);
    std::memcpy(back, r->backColor, sizeof back);
    const bool textShown = GetObjectRecord(source)->kind == kKindText;
    SwapObjectRecords(object, source);
    // The source slot now holds the effected copy.
    ObjectRecord* old = GetObjectRecord(source);
    old->linked = 0;
    DisposeObject(source);
    r = GetObjectRecord(object);
    // The position and flip code must be read before the colours are copied back below, which
    // overwrites them.
    Fixed savedTop, savedLeft;
    std::memcpy(&savedTop, &r->foreColor[0], 4);
    std::memcpy(&savedLeft, &r->foreColor[2], 4);
    const uint16_t flips = r->backColor[2];
    r->flags = static_cast<uint16_t>(r->flags & ~kFlagsClearedByRevert);
    r->rotation = 0;
    r->attachFlag = 0;
    const bool coded = r->toolCode >= kLowestToolCode;
    if (!coded) {
        LongRect b;
        GetObjectLongRect(&b, object);
        // Moves the object so that its top-left returns to the stored one. With a stored top and
        // left of 50 and 100 and present bounds starting at 40 and 80, dv is 10 and dh is 20.
        Fixed dh = WrapSub(savedLeft, b.left), dv = WrapSub(savedTop, b.top);
        if (dh != 0 || dv != 0)
            OffsetObject(object, dh, dv);
    }
    r = GetObjectRecord(object);
    std::memcpy(r->foreColor, fore, sizeof fore);
    std::memcpy(r->backColor, back, sizeof back);
    // Codes 1 to 3 stand for FlipObject's directions 0 to 2, so a code of 3 calls it with 2. The
    // flip is made about the object's centre after the move above, so it stays in place. Texts
    // keep their flip in their own words and are dealt with below.
    if (replay && !textShown && !coded && flips >= 1 && flips <= 3) {
        LongRect b;
        GetObjectLongRect(&b, object);
        LongPt c;
        GetLongRectCenter(&c, &b);
        SetFlipCentre(&c);
        FlipObject(object, static_cast<int16_t>(flips - 1));
    }
    if (GetObjectRecord(object)->kind == kKindText) {
        int16_t bits = 0, angle = 0;
        // The angle is dropped in both cases; the flip bits survive only when flips are being
        // replayed.
        if (ReadTextFlip(object, &bits, &angle))
            WriteTextFlip(object, replay ? bits : static_cast<int16_t>(0), 0);
    }
    // The restored record may itself have a source, in which case the next one down the chain is
    // restored as well.
    if (HasSourceCopy(object))
        Revert(object, replay, depth + 1);
}

// The conversion kind an object takes for the current effect; its own code
// when it needs none.
uint8_t TargetCode(int16_t object, uint8_t code)
{
    LongRect b;
    GetObjectLongRect(&b, object);
    switch (code) {
    case kCodeRectangle: return kCodePolygon;
    case kCodeOval:
        // Turning a circle leaves it a circle, so an oval measuring 40 by 40 keeps its kind under
        // Free Rotate, while one of 40 by 30 becomes a Bezier curve.
        if (CurrentEffectKind() == kEffectFreeRotate && WrapSub(b.right, b.left) == WrapSub(b.bottom, b.top))
            return code;
        return kCodeBezier;
    case kCodeRoundRect:
    case kCodeArc: return kCodeBezier;
    default: return code;
    }
}

// Replaces the object's contents with a fresh duplicate of its source, keeping its number,
// colours, colour pair and source link. The source itself is left intact, so this can be repeated
// for every drag. The caller must have checked that the object has a source.
int16_t RebuildFromSource(int16_t object)
{
    ObjectRecord* r = GetObjectRecord(object);
    const int16_t source = r->linked;
    for (int16_t* link : {&r->companion, &r->nextAttached}) {
        int16_t id = *link;
        *link = 0;
        // Only a live object other than this one and its source may be disposed here; losing the
        // source would leave nothing to rebuild from.
        if (id > kSelectionObject && id != object && id != source && IsObjectIdInUse(id)) {
            DisposeObject(id);
            r = GetObjectRecord(object);
        }
    }
    if (gMembersCarryRotations)
        MoveAttachedObject(object);
    r = GetObjectRecord(object);
    uint16_t fore[3], back[3];
    std::memcpy(fore, r->foreColor, sizeof fore);
    std::memcpy(back, r->backColor, sizeof back);
    const int16_t pair = r->colorPair;
    // The members are replaced by the new copy, so they are disposed, and the emptied record
    // becomes a plain rectangle that no longer counts as a container.
    if (r->kind == kKindContainer) {
        for (int16_t member : ContainerMembers(object))
            DisposeObject(member);
        GetObjectRecord(object)->kind = kKindRectangle;
    }
    CopyAttributesToAttachedText(object);
    ReleaseObjectData(object);
    int16_t copy = DuplicateWithUndoQuestion(source);
    // The object's data has already been released at this point, so the record is left as a
    // rectangle, a kind that can stand without it.
    if (copy <= 0) {
        GetObjectRecord(object)->kind = kKindRectangle;
        return -2;
    }
    RemoveObjectFromLayer(copy);
    SwapObjectRecords(object, copy);
    // The copy's slot holds the old record, whose data was released: only
    // the slot is given back.
    ObjectRecord* old = GetObjectRecord(copy);
    // These links are cleared so that disposing of the slot cannot reach the source copy, which
    // the object links to again just below.
    old->linked = 0;
    old->companion = 0;
    old->nextAttached = 0;
    old->effectData = 0;
    DisposeObject(copy);
    r = GetObjectRecord(object);
    r->linked = source;
    std::memcpy(r->foreColor, fore, sizeof fore);
    std::memcpy(r->backColor, back, sizeof back);
    r->colorPair = pair;
    return 0;
}

} // namespace

// Builds a closed outline clockwise from the top left, with points counted from 1 and the fifth
// repeating the first. Top 10, left 20, bottom 30, right 60 gives (10,20), (10,60), (30,60),
// (30,20), (10,20), vertical first. The caller owns the handle, which is 0 when memory runs out.
Handle NewRectFrame(const LongRect& r)
{
    Handle frame = NewHandle(PointBlockSize(5), GMEM_MOVEABLE);
    if (!frame)
        return 0;
    auto* block = static_cast<PointBlock*>(HLock(frame));
    block->status = 0;
    block->count = 5;
    LongPt* p = BlockPoints(block);
    p[1] = {r.top, r.left};
    p[2] = {r.top, r.right};
    p[3] = {r.bottom, r.right};
    p[4] = {r.bottom, r.left};
    p[5] = p[1];
    return frame;
}

Handle EffectFrameHandle()
{
    return gFrame;
}

void DisposeEffectFrame()
{
    if (gFrame)
        DisposeHandle(gFrame);
    gFrame = 0;
}

void AdoptEffectFrame(Handle frame)
{
    // Adopting the frame that is already current must not dispose it. Passing 0 disposes the old
    // frame and leaves none.
    if (gFrame && gFrame != frame)
        DisposeHandle(gFrame);
    gFrame = frame;
}

bool MembersCarryRotations()
{
    return gMembersCarryRotations;
}

void SetMembersCarryRotations(bool on)
{
    gMembersCarryRotations = on;
}

int16_t SaveEffectOriginal(int16_t object)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return -1;
    return SaveOriginal(object, 0);
}

void RevertObjectEffect(int16_t object)
{
    if (CurrentObjectTableBase())
        Revert(object, true, 0);
}

void RevertObjectEffectNoReplay(int16_t object)
{
    if (CurrentObjectTableBase())
        Revert(object, false, 0);
}

// The link is set only after the bytes are stored, so a failure disposes the holder and leaves the
// object as it was. The data handle is not disposed here and remains the caller's.
ObjectRecord* AttachDataObject(int16_t object, Handle data)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(object) || data == 0)
        return nullptr;
    int16_t holder = NewObjectId();
    if (holder < 0)
        return nullptr;
    RemoveObjectFromLayer(holder);
    GetObjectRecord(holder)->kind = kKindEffectData;
    const int32_t size = GetHandleSize(data);
    if (SetObjectData(holder, HLock(data), size) != 1) {
        DisposeObject(holder);
        return nullptr;
    }
    ObjectRecord* r = GetObjectRecord(object);
    r->effectData = holder;
    // EffectCheck under Free Rotate looks for an attachFlag of 0 before it lets an object be
    // redone from its source.
    if (r->kind == kKindContainer)
        r->attachFlag = 0;
    return r;
}

int16_t ApplyEffectToObject(int16_t object, int16_t keepNoSource)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return -1;
    ObjectRecord* r = GetObjectRecord(object);
    const bool regenerate = RegenerateFromSource() != 0;
    // A container is only marked as affected; its members are not prepared by this call. One that
    // shows an effected text goes on as a single object, but only in regenerate mode.
    if (r->kind == kKindContainer && !(regenerate && ShowsEffectedText(object))) {
        r->flags = static_cast<uint16_t>(r->flags | kObjectEffect);
        return 0;
    }
    if (regenerate && HasSourceCopy(object)) {
        int16_t rebuilt = RebuildFromSource(object);
        if (rebuilt != 0)
            return rebuilt;
    } else if (!keepNoSource && SaveEffectOriginal(object) != 0) {
        return -1;
    }
    // The centre is measured after any rebuild but before conversion, since conversion can change
    // the frame. The offsets stored at the end lead from the new top-left to this old centre: a
    // centre at 50 vertically and a new top of 10 store 40 in linkOffset[0]; linkOffset[1] is the
    // horizontal one.
    LongRect before;
    GetObjectFrame(&before, object);
    LongPt centre;
    GetLongRectCenter(&centre, &before);
    r = GetObjectRecord(object);
    // A paint object needs no conversion, so its frame is unchanged and the offsets are simply
    // half its height and width.
    if (r->kind == kKindPaint && !IsTextSource(object)) {
        LongRect after;
        GetObjectFrame(&after, object);
        r->linkOffset[0] = WrapSub(centre.v, after.top);
        r->linkOffset[1] = WrapSub(centre.h, after.left);
        return 0;
    }
    const uint8_t code = r->kind == kKindText || IsTextSource(object) ? kCodeText : ConversionKindCode(r->kind);
    // Only a real text is drawn into a paint object. One that already shows its text through a
    // source copy skips this and just gets its offsets.
    if (code == kCodeText && r->kind == kKindText) {
        // Without the outlines tool the text becomes a paint object of its
        // drawn lines; turned, it starts from its unturned lines.
        if (CurrentEffectKind() == kEffectFreeRotate) {
            int16_t bits = 0, angle = 0;
            if (ReadTextFlip(object, &bits, &angle))
                WriteTextFlip(object, bits, 0);
        }
        if (RenderTextAsPaintObject(object) != 0)
            return -3;
    }
    if (code == kCodeText) {
        LongRect after;
        GetObjectFrame(&after, object);
        r = GetObjectRecord(object);
        r->linkOffset[0] = WrapSub(centre.v, after.top);
        r->linkOffset[1] = WrapSub(centre.h, after.left);
        return 0;
    }
    const uint8_t target = TargetCode(object, code);
    if (target != code) {
        ConversionRecord from;
        if (FillConversionRecord(&from, object) != 0)
            return -1;
        ConversionRecord to = from;
        to.kindCode = target;
        const int16_t converted = ConvertObjectByRecord(&from, &to);
        // The target record shares this points handle, so it is disposed once, through the first
        // record, and before the result is tested so that a failed conversion frees it too.
        if (from.points)
            DisposeHandle(static_cast<Handle>(from.points));
        if (converted != 0)
            return -3;
        // A filled arc with a source becomes a filled wedge and its stroke
        // (a container of two paths) here once arcs can be split so.
        if (HasSourceCopy(object)) {
            const ObjectRecord* s = GetObjectRecord(GetObjectRecord(object)->linked);
            ObjectRecord* o = GetObjectRecord(object);
            o->drawMode = s->drawMode;
            o->penPattern = s->penPattern;
            o->fillPattern = s->fillPattern;
        }
    }
    LongRect after;
    GetObjectFrame(&after, object);
    r = GetObjectRecord(object);
    r->linkOffset[0] = WrapSub(centre.v, after.top);
    r->linkOffset[1] = WrapSub(centre.h, after.left);
    return 0;
}

int16_t EffectCheck(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    const ObjectRecord* r = GetObjectRecord(object);
    if (r->flags & kObjectPointEdit)
        return 0;
    const int16_t kind = CurrentEffectKind();
    if (r->kind != kKindExternal && r->toolCode != 0 && CheckEffectSupport(object) == 2
        && !ToolSupportsEffect(kind, object)) {
        SetEffectRefusalCode(-998);
        return 1;
    }
    if (r->kind == kKindContainer) {
        if (r->toolCode == FourCharCodeOf("Extr"))
            return 0;
        int16_t answer = 1;
        // The loop goes on after a member answers 0, because the remaining members can still raise
        // the rotation flag or set a refusal code. The container can be redone from source only if
        // every member can.
        for (int16_t member : ContainerMembers(object)) {
            if (GetObjectRecord(member)->rotation != 0)
                gMembersCarryRotations = true;
            if (EffectCheck(member) == 0)
                answer = 0;
        }
        if (answer == 0)
            return 0;
    } else if (r->kind == kKindExternal && !ToolSupportsEffect(kind, object) && CheckEffectSupport(object) == 2) {
        SetEffectRefusalCode(-998);
    } else if (r->kind == kKindPicture) {
        // Pictures are refused either way; the code only tells whether the picture's source has a
        // source of its own.
        SetEffectRefusalCode(HasSourceCopy(object) && HasSourceCopy(r->linked) ? -997 : -999);
    } else if (r->kind == kKindArc && (static_cast<uint16_t>(r->param3) & kDimensionedArc)) {
        SetEffectRefusalCode(1);
    }
    r = GetObjectRecord(object);
    // Free Rotate goes by attachFlag and the other kinds by the source link, so an object that
    // already has a source copy can still be redone from it when rotating.
    if (kind == kEffectFreeRotate)
        return r->attachFlag == 0 ? 1 : 0;
    return r->linked == 0 ? 1 : 0;
}

void BringRotationWordsInStep(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return;
    ObjectRecord* r = GetObjectRecord(object);
    if (r->kind == kKindContainer) {
        for (int16_t member : ContainerMembers(object))
            BringRotationWordsInStep(member);
        return;
    }
    if (!IsTextSource(object))
        return;
    int16_t bits = 0, angle = 0;
    if (!ReadTextFlip(r->linked, &bits, &angle))
        return;
    // The object's rotation runs the opposite way to the text's angle: 30 becomes 330, and 0 stays
    // 0 rather than becoming 360. A flip is then applied to the result, with its bits counted from
    // 1 and FlipAngle's direction from 0.
    int16_t a = angle == 0 ? 0 : static_cast<int16_t>(360 - angle);
    if (bits != 0)
        a = FlipAngle(a, static_cast<int16_t>(bits - 1));
    GetObjectRecord(object)->rotation = a;
}

int16_t StartSpecialEffect(int16_t x, int16_t y, int16_t object)
{
    (void)x;
    (void)y;
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return kRefused;
    const int16_t kind = CurrentEffectKind();
    // Stretch outside point editing needs no frame, so it leaves before the frame, flags and
    // refusal code of an earlier run are touched.
    if (kind == kEffectStretch && !(GetObjectRecord(object)->flags & kObjectPointEdit))
        return 0;
    gMembersCarryRotations = false;
    SetEffectRefusalCode(0);
    DisposeEffectFrame();
    // Restoring the state from matching stored effect data of an effected
    // text (RestoreEffectData) goes here once text can take effects.
    int16_t regenerate = EffectCheck(object);
    // Distort always works on the object as it stands. The check is still run for it, because it
    // also sets the refusal code read next.
    SetRegenerateFromSource(kind == kEffectDistort ? 0 : regenerate);
    const int16_t refusal = EffectRefusalCode();
    if (refusal == -999 || refusal == -998 || refusal == -997 || refusal == -996) {
        EffectsRefusalAlert(refusal == -998 || refusal == -996 ? 8010 : 8001);
        return kRefused;
    }
    if (refusal == 1) {
        // A dimensioned arc would lose its dimensions: the confirmation
        // (dialog 8002) is asked by the command; here it counts as refused.
        return kRefused;
    }
    if (GetObjectRecord(object)->kind == kKindContainer)
        RecalcContainerBoundsDeep(object);
    LongRect frame;
    GetObjectFrame(&frame, object);
    SetRunningRotationAngle(0);
    // This must come before the rotation word is read below as the starting angle.
    BringRotationWordsInStep(object);
    bool rotatedSource = false;
    // Continues an earlier rotation: the frame is measured on the unturned source and turned
    // afterwards by the stored angle. Measuring the turned object would give its larger upright
    // bounds instead.
    if (kind == kEffectFreeRotate && RegenerateFromSource() && !gMembersCarryRotations && HasSourceCopy(object)) {
        ObjectRecord* r = GetObjectRecord(object);
        SetRotationAngle(r->rotation);
        SetRunningRotationAngle(r->rotation);
        MoveAttachedObject(object);
        GetObjectFrame(&frame, r->linked);
        ObjectRecord* s = GetObjectRecord(GetObjectRecord(object)->linked);
        r = GetObjectRecord(object);
        // Later rebuilds duplicate the source, so the seven bytes from penWidth on are brought up
        // to date there; otherwise pen changes made since would be lost. The count relies on the
        // field layout of the record.
        std::memcpy(&s->penWidth, &r->penWidth, 7);
        rotatedSource = true;
    }
    SetEffectFrameBounds(&frame);
    SetRotationFrame(&frame);
    gFrame = NewRectFrame(frame);
    if (gFrame == 0) {
        if (GetObjectRecord(object)->kind == kKindContainer)
            RecalcContainerBoundsDeep(object);
        AlertByNumber(53, -108, -78002);
        return kRefused;
    }
    // The bounds recorded above stay unturned; only the frame's points are rotated, about the
    // centre of those bounds.
    if (rotatedSource) {
        Fract cosine, sine;
        GetRotationFracs(&cosine, &sine);
        LongRect ignored;
        LongPt c;
        GetLongRectCenter(&c, &frame);
        RotatePointHandle(&ignored, gFrame, cosine, sine, &c);
    }
    // A fresh frame offers all its corners; a handle remembered from an
    // earlier run would hide some of them.
    SetRememberedEffectHandle(-1);
    if (GetObjectRecord(object)->kind == kKindContainer)
        RecalcContainerBoundsDeep(object);
    return 0;
}
