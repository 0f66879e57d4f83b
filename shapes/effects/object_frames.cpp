// Object frames and centring.
#include "shapes/effects/object_frames.h"

#include <cstring>

#include "document/object_data.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "shapes/geometry/path_records.h"
#include "shapes/geometry/point_block.h"
#include "shapes/geometry/wrap.h"
#include "shapes/kinds/line_objects.h"

// The result is not normalised, so left may exceed right; callers that need an ordered rect use
// GetObjectFrame. The points and rects here list the vertical coordinate first.
bool GetLineFrame(int16_t line, LongRect* out)
{
    LineData data;
    if (!out || !IsObjectIdInUse(line) || !ReadObjectLine(line, &data))
        return false;
    LongPt first, second;
    LineDataPoints(&data, &first, &second);
    *out = LongRect{first.v, first.h, second.v, second.h};
    return true;
}

bool SetLineFrame(int16_t line, const LongRect* frame)
{
    LineData data;
    // The present line data is read first, so that only the two ends change and the rest is
    // written back as it was.
    if (!frame || !IsObjectIdInUse(line) || !ReadObjectLine(line, &data))
        return false;
    LongPt first{frame->top, frame->left}, second{frame->bottom, frame->right};
    SetLineDataPoints(&data, &first, &second);
    auto* bytes = static_cast<uint8_t*>(GetObjectDataPtr(line));
    if (!bytes)
        return false;
    WriteLineData(&data, bytes);
    return true;
}

void GetScaleFrame(int16_t object, LongRect* out)
{
    if (!out || !IsObjectIdInUse(object))
        return;
    // A line whose data cannot be read falls through to its bounds.
    if (GetObjectRecord(object)->kind == kKindLine && GetLineFrame(object, out))
        return;
    GetObjectLongRect(out, object);
}

void GetObjectFrame(LongRect* out, int16_t object)
{
    if (!out || !IsObjectIdInUse(object))
        return;
    LongRect ends;
    if (GetObjectRecord(object)->kind == kKindLine && GetLineFrame(object, &ends)) {
        // The rect starts empty at the first end and grows to take in the second, which puts the
        // sides in order: ends at v 50, h 10 and v 20, h 40 give top 20, left 10, bottom 50, right
        // 40.
        LongPt a{ends.top, ends.left}, b{ends.bottom, ends.right};
        *out = LongRect{a.v, a.h, a.v, a.h};
        ExtendLongRect(&b, out);
        return;
    }
    GetObjectLongRect(out, object);
}

void CenterLongRectOn(LongRect* r, const LongRect* target)
{
    if (!r || !target)
        return;
    LongPt mine, theirs;
    GetLongRectCenter(&mine, r);
    GetLongRectCenter(&theirs, target);
    OffsetLongRect(r, WrapSub(theirs.h, mine.h), WrapSub(theirs.v, mine.v));
}

void CenterObjectOnPoint(const LongPt* p, int16_t object)
{
    if (!p || !IsObjectIdInUse(object))
        return;
    LongRect frame;
    GetObjectFrame(&frame, object);
    LongPt centre;
    GetLongRectCenter(&centre, &frame);
    Fixed dh = WrapSub(p->h, centre.h), dv = WrapSub(p->v, centre.v);
    // An object already centred on p is not moved at all.
    if (dh != 0 || dv != 0)
        OffsetObject(object, dh, dv);
}

// The object must be live, since its record is read without a test. A frame whose left is 100 with
// a horizontal offset of 30 gives an anchor at 130.
LongPt SourceAnchorOf(int16_t object)
{
    LongRect frame = {};
    GetObjectFrame(&frame, object);
    const ObjectRecord* r = GetObjectRecord(object);
    return LongPt{WrapAdd(frame.top, r->linkOffset[0]), WrapAdd(frame.left, r->linkOffset[1])};
}

// The inverse of SourceAnchorOf. The offsets are relative to the frame at this moment, so a later
// change of the frame's top-left moves the anchor with it.
void SetSourceAnchor(int16_t object, const LongPt* anchor)
{
    if (!anchor || !IsObjectIdInUse(object))
        return;
    LongRect frame = {};
    GetObjectFrame(&frame, object);
    ObjectRecord* r = GetObjectRecord(object);
    r->linkOffset[0] = WrapSub(anchor->v, frame.top);
    r->linkOffset[1] = WrapSub(anchor->h, frame.left);
}

// Only the source moves; the object supplies the anchor. Nothing happens when the object has no
// live source other than itself.
void MoveAttachedObject(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return;
    int16_t source = GetObjectRecord(object)->linked;
    if (source <= kSelectionObject || source == object || !IsObjectIdInUse(source))
        return;
    LongPt anchor = SourceAnchorOf(object);
    CenterObjectOnPoint(&anchor, source);
}

std::vector<int16_t> ContainerMembers(int16_t container)
{
    std::vector<int16_t> members;
    if (!IsObjectIdInUse(container) || GetObjectRecord(container)->kind != kKindContainer)
        return members;
    // Index -1 asks for the number of children instead of a child.
    int16_t count = GetChildObject(container, -1);
    for (int16_t i = 0; i < count; ++i) {
        int16_t member = GetChildObject(container, i);
        // Leaving out the container itself keeps callers that recurse into the members from
        // looping on it directly.
        if (member > kSelectionObject && member != container && IsObjectIdInUse(member))
            members.push_back(member);
    }
    return members;
}

bool ObjectPointCopy::Load(int16_t object)
{
    words_.clear();
    // Cleared first, so that after a failed Load the size is 0 and Store writes nothing.
    size_ = 0;
    if (!IsObjectIdInUse(object))
        return false;
    const uint32_t size = GetObjectRecord(object)->dataSize;
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(object));
    if (!data || size < sizeof(PointBlock))
        return false;
    // The size is rounded up to whole 8-byte words: 20 bytes need (20 + 7) / 8 = 3 words, and the
    // spare bytes are zero.
    words_.assign((size + 7) / 8, 0);
    std::memcpy(words_.data(), data, size);
    const int32_t count = BlockCount(Block());
    // The count comes from the data itself. A negative one is refused before the size comparison,
    // which is made unsigned.
    if (count < 0 || static_cast<uint32_t>(PointBlockSize(count)) > size) {
        words_.clear();
        return false;
    }
    size_ = size;
    return true;
}

void ObjectPointCopy::Store(int16_t object) const
{
    // If the object's data has changed size since Load, the copy no longer fits it and is dropped
    // without a write.
    if (size_ == 0 || !IsObjectIdInUse(object) || GetObjectRecord(object)->dataSize != size_)
        return;
    auto* data = static_cast<uint8_t*>(GetObjectDataPtr(object));
    if (data)
        std::memcpy(data, words_.data(), size_);
}

bool HasSourceCopy(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return false;
    int16_t source = GetObjectRecord(object)->linked;
    return source > kSelectionObject && source != object && IsObjectIdInUse(source);
}

bool IsObjectLockedFlag(int16_t object)
{
    // An id that is not in use counts as unlocked, so callers that need a live object test for
    // that separately.
    return IsObjectIdInUse(object) && (GetObjectRecord(object)->flags & kObjectLocked) != 0;
}
