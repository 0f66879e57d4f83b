// Editing the text an owner object carries (a picture, paint object, group or
// tool object made from a text by an effect, or a rotated text): the text is
// edited in the owner's place in the layer list, the two object records being
// exchanged for the time of the edit.
#include <cstring>

#include "core/app_globals.h"
#include "core/fixed.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/object_data.h"
#include "document/object_fields.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "document/undo_record.h"
#include "render/default_service_procs.h"
#include "render/document_draw.h"
#include "render/draw_hooks.h"
#include "render/mac_primitives_rect.h"
#include "shapes/effects/effect_data.h"
#include "shapes/effects/effect_objects.h"
#include "shapes/effects/object_frames.h"
#include "shapes/effects/rotation.h"
#include "shapes/effects/scale_to_bounds.h"
#include "text/text_edit.h"
#include "text/text_edit_internal.h"
#include "text/text_layout.h"

namespace {

constexpr int32_t kVarEditedText = 46;
constexpr int32_t kVarAttachedOwner = 194;
constexpr int32_t kMsgEditAttached = 186;
constexpr int32_t kMsgAttachedEdited = 94;
constexpr uint32_t kCapEditsAttachedText = 0x2000;
// Stored in the top member, the second of a RECT, to say that nothing was erased;
// RestoreAttachedTextOwner tests that member alone.
constexpr int16_t kNoEraseRect = -5001;

RECT& EraseRectOfEdit()
{
    static RECT rect{0, kNoEraseRect, 0, 0};
    return rect;
}

bool IsToolOwner(const ObjectRecord* o)
{
    return o->kind == kKindExternal || (o->kind == kKindContainer && o->toolCode != 0);
}

// The owner's tool takes part in the edit of its text.
bool ToolEditsAttachedText(int16_t owner)
{
    int16_t tool = ToolIndexOfObject(owner);
    return tool >= 0 && (ToolCapabilityMaskLong(1) & kCapEditsAttachedText) != 0
           && (ToolCapabilityLong(tool, 1) & kCapEditsAttachedText) != 0;
}

// The size ratios of a refitted owner, kept over the first 8 bytes of the
// text's colour fields while the text is edited.
void StashRatios(int16_t owner, int16_t text)
{
    LongRect o;
    GetObjectLongRect(&o, owner);
    LongRect t;
    const ObjectRecord* ownerRecord = GetObjectRecord(owner);
    int16_t effect = ownerRecord->effectData;
    // The ratios are taken against the frame at the start of the effect data. Without a usable
    // data object the text's own frame stands in.
    if (effect >= 2 && IsObjectIdInUse(effect) && GetObjectRecord(effect)->dataSize >= sizeof t
        && GetObjectDataPtr(effect) != nullptr)
        std::memcpy(&t, GetObjectDataPtr(effect), sizeof t);
    else
        GetObjectLongRect(&t, text);
    // Height ratio first, width ratio second, the order RefitOwnerToText reads them in. An owner
    // 60 points high over a frame of 40 gives 1.5; if the redone effect is then 50 high, the owner
    // becomes 75.
    Fixed ratios[2] = {FixDiv(o.bottom - o.top, t.bottom - t.top), FixDiv(o.right - o.left, t.right - t.left)};
    std::memcpy(GetObjectRecord(text)->foreColor, ratios, sizeof ratios);
}

// The owner follows its edited text: its effect is redone for the new text
// (or, without effect data, it becomes the text again) and it keeps the size
// ratios it had to the effect's result.
void RefitOwnerToText(int16_t ownerId, int16_t textId)
{
    Fixed ratios[2];
    // Read before CopyColorsToAttachedText runs, because the ratios lie in the colour fields that
    // call is concerned with.
    std::memcpy(ratios, GetObjectRecord(textId)->foreColor, sizeof ratios);
    CopyColorsToAttachedText(ownerId);
    const bool hasData = GetObjectRecord(ownerId)->effectData != 0;
    const int16_t redone = hasData ? ReapplyTextEffect(ownerId) : int16_t{0};
    if (redone == 0) {
        RevertObjectEffect(ownerId);
        return;
    }
    LongRect r;
    GetObjectLongRect(&r, ownerId);
    LongRect sized{r.top, r.left, r.top + FixMul(r.bottom - r.top, ratios[0]),
                   r.left + FixMul(r.right - r.left, ratios[1])};
    if (std::memcmp(&sized, &r, sizeof r) == 0)
        return;
    const ObjectRecord* owner = GetObjectRecord(ownerId);
    if (owner->kind == kKindPicture) {
        SetObjectLongRect(&sized, ownerId);
        return;
    }
    // The frame before scaling goes into the effect data, where StashRatios looks for it at the
    // next edit. If the scaled frame were kept instead, the next ratios would come out as 1 and
    // the owner's size would be lost.
    if (owner->kind == kKindContainer && owner->toolCode == 0 && IsObjectIdInUse(owner->effectData)
        && GetObjectRecord(owner->effectData)->dataSize >= sizeof r)
        std::memcpy(GetObjectDataPtr(owner->effectData), &r, sizeof r);
    ScaleSingleObjectToRect(ownerId, &sized, 1);
}

} // namespace

// Decides whether StashRatios runs, so the refit argument of RestoreAttachedTextOwner has to agree
// with it: refitting without stashed ratios would read real colours as ratios. While the records
// are exchanged, the owner's record sits under the text's id, so that is the id to ask about.
bool AttachedOwnerRefits(int16_t owner)
{
    if (!IsObjectIdInUse(owner))
        return false;
    const ObjectRecord* o = GetObjectRecord(owner);
    return o->kind == kKindPicture
           || ((o->kind == kKindPaint || (o->kind == kKindContainer && o->toolCode == 0)) && o->effectData != 0);
}

// Prepares the edit but does not exchange the records; SwapInAttachedText does that and carries
// the stashed ratios along. The answer is 0 when there is no usable attached text, or when a tool
// owner is met without a tool table.
int16_t EditAttachedText(int16_t owner, int16_t erase)
{
    // Reset before the first return, so that a rectangle from an earlier edit is not united into a
    // later one's invalid area.
    EraseRectOfEdit() = RECT{0, kNoEraseRect, 0, 0};
    if (!IsObjectIdInUse(owner) || HasAttachedTextEffect(owner) == 0)
        return 0;
    ObjectRecord* o = GetObjectRecord(owner);
    int16_t text = o->linked;
    if (!IsObjectIdInUse(text) || text < 2)
        return 0;
    if (IsToolOwner(o)) {
        if (ToolTableHandle() == 0)
            return 0;
        if (ToolEditsAttachedText(owner))
            SendToolMessage(ToolIndexOfObject(owner), nullptr, kMsgEditAttached, owner);
    }
    LiveDrawHooks()->beginSession();
    // A nonzero variable means another attached text is still exchanged with its owner; ending
    // that edit first keeps two exchanges from overlapping.
    if (GetAppGlobalShort(kVarAttachedOwner) != 0)
        EndTextEdit();
    SetAppGlobalShort(kVarAttachedOwner, 0);
    if (erase != 0) {
        DeselectAll();
        RECT bounds;
        GetObjectDrawBounds(owner, &bounds);
        bounds.right = static_cast<int16_t>(bounds.right + 4);
        bounds.bottom = static_cast<int16_t>(bounds.bottom + 4);
        EraseRectOfEdit() = bounds;
        EraseRect(&bounds);
    }
    LiveDrawHooks()->endSession();
    o = GetObjectRecord(owner);
    if (AttachedOwnerRefits(owner)) {
        StashRatios(owner, text);
    } else if (IsToolOwner(o)) {
        LongRect frame;
        GetObjectLongRect(&frame, owner);
        LongPt centre{frame.top + (frame.bottom - frame.top) / 2, frame.left + (frame.right - frame.left) / 2};
        CenterObjectOnPoint(&centre, text);
    } else {
        MoveAttachedObject(owner);
    }
    return 1;
}

void SwapInAttachedText(int16_t owner, int16_t text)
{
    if (owner == 0 || !IsObjectIdInUse(owner) || !IsObjectIdInUse(text) || owner == text)
        return;
    ObjectRecord* t = GetObjectRecord(text);
    // These fields may hold the ratios from StashRatios. They are saved before
    // CopyColorsToAttachedText and put into the owner's record, so the exchange brings them to the
    // text's id.
    uint16_t textColors[6];
    std::memcpy(textColors, t->foreColor, sizeof textColors);
    CopyColorsToAttachedText(owner);
    ObjectRecord* o = GetObjectRecord(owner);
    std::memcpy(o->foreColor, textColors, sizeof textColors);
    ObjectRecord saved = *o;
    *o = *GetObjectRecord(text);
    *GetObjectRecord(text) = saved;
    // From here on the owner's id names the text being edited and the text's id holds the owner's
    // record, hence the crossed assignments.
    SetAppGlobalShort(kVarEditedText, owner);
    SetAppGlobalShort(kVarAttachedOwner, text);
    ClearUndo();
}

void RestoreAttachedTextOwner(int16_t ownerId, int16_t textId, int16_t refit, RECT* invalid)
{
    SetAppGlobalShort(kVarEditedText, -1);
    if (!IsObjectIdInUse(ownerId) || !IsObjectIdInUse(textId) || ownerId == textId)
        return;
    // Each slot keeps its own two colours through the exchange.
    ObjectRecord* a = GetObjectRecord(ownerId);
    ObjectRecord* b = GetObjectRecord(textId);
    uint16_t colorsA[6];
    uint16_t colorsB[6];
    std::memcpy(colorsA, a->foreColor, sizeof colorsA);
    std::memcpy(colorsB, b->foreColor, sizeof colorsB);
    ObjectRecord saved = *a;
    *a = *b;
    *b = saved;
    // The owner's id now has its own record with the colours the text had when editing ended,
    // while the text's id has its record back with the stashed ratios that RefitOwnerToText reads.
    std::memcpy(a->foreColor, colorsA, sizeof colorsA);
    std::memcpy(b->foreColor, colorsB, sizeof colorsB);

    const ObjectRecord* owner = GetObjectRecord(ownerId);
    if (refit != 0) {
        RefitOwnerToText(ownerId, textId);
    } else if (IsToolOwner(owner)) {
        SendToolMessage(ToolIndexOfObject(ownerId), invalid, kMsgAttachedEdited, ownerId);
    } else {
        // A rotated text is rotated again by the owner's degrees around its
        // stored centre, on a 20-point frame.
        int16_t degrees = owner->rotation;
        LongPt centre = SourceAnchorOf(ownerId);
        RevertObjectEffect(ownerId);
        constexpr Fixed kHalfFrame = 10 * kFixedOne;
        LongRect frame{centre.v - kHalfFrame, centre.h - kHalfFrame, centre.v + kHalfFrame, centre.h + kHalfFrame};
        RotateObjectBy(ownerId, degrees, &frame);
        std::memcpy(GetObjectRecord(ownerId)->foreColor, colorsA, sizeof colorsA);
    }
    // A tool owner that is not refitted is left out, because its tool was handed the invalid
    // rectangle with the message.
    if (invalid && (refit != 0 || !IsToolOwner(GetObjectRecord(ownerId)))) {
        RECT bounds;
        GetObjectDrawBounds(ownerId, &bounds);
        TEUniteRects(invalid, bounds);
        if (EraseRectOfEdit().top != kNoEraseRect)
            TEUniteRects(invalid, EraseRectOfEdit());
    }
    // With a tool table present, undo survives only for an owner whose tool has the capability
    // bit.
    if (ToolTableHandle() != 0) {
        int16_t tool = ToolIndexOfObject(ownerId);
        if (tool < 0 || (ToolCapabilityLong(tool, 1) & kCapEditsAttachedText) == 0)
            ClearUndo();
    }
}
