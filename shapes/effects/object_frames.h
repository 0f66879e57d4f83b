// The frames that scaling, flipping, rotating and the special effects work
// on: a line's two end points (in their stored order, or ordered), every other
// kind's bounds; moving an object so that its frame is centred on a point.
#pragma once

#include <cstdint>
#include <vector>

#include "core/long_geometry.h"

// A line's ends as a rect in their stored order (first end = top-left slot,
// second end = bottom-right slot); false, out untouched, for anything that is
// not a line with whole line data.
bool GetLineFrame(int16_t line, LongRect* out);
// Writes the rect's two corners back as the line's ends (whole and fraction
// parts); false when the object is not a line with whole line data.
bool SetLineFrame(int16_t line, const LongRect* frame);

// The frame that scaling maps: a line's ends in stored order, else the bounds.
void GetScaleFrame(int16_t object, LongRect* out);
// A line's ends ordered (smaller coordinates first), else the bounds.
void GetObjectFrame(LongRect* out, int16_t object);

// Offsets r so that its centre coincides with the target's.
void CenterLongRectOn(LongRect* r, const LongRect* target);

// Whether the object carries a source copy (a live record other than itself).
bool HasSourceCopy(int16_t object);
// Whether the locked bit of the object's flags is set.
bool IsObjectLockedFlag(int16_t object);

// Service 794: moves the object so that the centre of its frame is p.
void CenterObjectOnPoint(const LongPt* p, int16_t object);

// The point an object's source copy is centred on: the frame's top-left plus
// the record's stored offsets (+74 vertical, +78 horizontal).
LongPt SourceAnchorOf(int16_t object);
// Stores anchor - frame top-left as the object's source offsets.
void SetSourceAnchor(int16_t object, const LongPt* anchor);
// Centres the object's source copy on its anchor point.
void MoveAttachedObject(int16_t object);

// The members of a container in order (empty for anything else), read once so
// that callers may change the table while they walk them.
std::vector<int16_t> ContainerMembers(int16_t container);

struct PointBlock;

// An aligned working copy of a path object's point data (object data is only
// 2-byte aligned). Load fails for data that does not hold every point its
// header claims; Store writes the copy back over the object's data.
class ObjectPointCopy {
public:
    bool Load(int16_t object);
    void Store(int16_t object) const;
    PointBlock* Block() { return reinterpret_cast<PointBlock*>(words_.data()); }
    uint32_t Size() const { return size_; }

private:
    std::vector<uint64_t> words_;
    uint32_t size_ = 0;
};
