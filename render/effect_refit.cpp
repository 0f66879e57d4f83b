// The effect frame refit.
#include "render/effect_refit.h"

#include <cstring>

#include "document/object_data.h"
#include "document/object_table.h"
#include "shapes/effects/effect_mapping.h"
#include "shapes/effects/effect_objects.h"
#include "shapes/effects/effect_state.h"

namespace {

// x with its fraction cleared.
Fixed WholePart(Fixed x)
{
    return static_cast<Fixed>(static_cast<uint32_t>(x) & 0xFFFF0000u);
}

Fixed Rebase(Fixed newEdge, Fixed old, Fixed oldEdge, Fixed* offset)
{
    *offset = static_cast<Fixed>(static_cast<uint32_t>(WholePart(old)) - static_cast<uint32_t>(WholePart(oldEdge)));
    return static_cast<Fixed>(static_cast<uint32_t>(newEdge) + static_cast<uint32_t>(*offset));
}

LongPt CornerOf(const LongRect& r, int k)
{
    switch (k) {
    case 0: return LongPt{r.top, r.left};
    case 1: return LongPt{r.top, r.right};
    case 2: return LongPt{r.bottom, r.right};
    default: return LongPt{r.bottom, r.left};
    }
}

template <typename T>
T LoadAt(const uint8_t* data, int32_t offset)
{
    T value;
    std::memcpy(&value, data + offset, sizeof value);
    return value;
}

template <typename T>
void StoreAt(uint8_t* data, int32_t offset, const T& value)
{
    std::memcpy(data + offset, &value, sizeof value);
}

} // namespace

void RefitEffectFrame(const LongRect* newBounds, const LongRect* oldBounds, LongPt corners[4], int16_t* moved,
                      LongPt* anchor)
{
    if (!newBounds || !oldBounds || !corners)
        return;
    const LongRect& n = *newBounds;
    const LongRect& o = *oldBounds;
    int16_t first = -1;
    for (int k = 0; k < 4; ++k) {
        const bool topEdge = k == 0 || k == 1;
        const bool leftEdge = k == 0 || k == 3;
        Fixed dv, dh;
        corners[k].v = Rebase(topEdge ? n.top : n.bottom, corners[k].v, topEdge ? o.top : o.bottom, &dv);
        corners[k].h = Rebase(leftEdge ? n.left : n.right, corners[k].h, leftEdge ? o.left : o.right, &dh);
        if (first < 0 && (dv != 0 || dh != 0))
            first = static_cast<int16_t>(k);
    }
    // A frame lying on the old bounds moves no corner of its own: corner 0.
    if (first < 0)
        first = 0;
    if (moved)
        *moved = first;
    if (anchor)
        *anchor = CornerOf(n, first);
}

int16_t RefitEffectToAttachedObject(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return -1;
    const ObjectRecord* record = GetObjectRecord(object);
    int16_t effect = record->effectData;
    int16_t source = record->linked;
    if (effect == 0 || source == 0 || !IsObjectIdInUse(effect) || !IsObjectIdInUse(source))
        return -1;
    // Effect data comes from documents: it must hold the frame.
    if (GetObjectRecord(effect)->dataSize < static_cast<uint32_t>(kEffectRefitDataSize))
        return -1;
    LongRect n = {};
    GetObjectLongRect(&n, source);
    LockObjectData(source);
    auto* data = static_cast<uint8_t*>(GetObjectDataPtr(effect));
    if (!data) {
        UnlockObjectData(source);
        return -1;
    }
    LongRect o = LoadAt<LongRect>(data, kEffectSourceAtFrame);
    LongPt corners[4];
    for (int k = 0; k < 4; ++k)
        corners[k] = LoadAt<LongPt>(data, kEffectFrameCorners + 8 * k);
    int16_t moved = 0;
    LongPt anchor = {};
    RefitEffectFrame(&n, &o, corners, &moved, &anchor);
    for (int k = 0; k < 4; ++k)
        StoreAt(data, kEffectFrameCorners + 8 * k, corners[k]);
    SetEffectLineCorner(&corners[3]);
    DisposeEffectFrame();

    LongRect placed = LoadAt<LongRect>(data, kEffectPlacedRect);
    LongRect now = {};
    GetObjectLongRect(&now, object);
    if (now.top != placed.top || now.left != placed.left) {
        OffsetLongRect(&placed, now.left - placed.left, now.top - placed.top);
        StoreAt(data, kEffectPlacedRect, placed);
    }
    StoreAt(data, kEffectSourceNow2, n);
    StoreAt(data, kEffectSourceNow, n);
    UnlockObjectData(source);
    const int16_t refusal = EffectRefusalCode();
    if (LoadEffectState(object, 0) != 0) {
        SetEffectRefusalCode(refusal);
        return -1;
    }
    SetEffectEdgeLine(EffectFrameHandle(), anchor.v, anchor.h, moved);
    return 0;
}
