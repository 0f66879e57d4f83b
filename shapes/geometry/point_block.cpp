#include "shapes/geometry/point_block.h"

#include <cstring>

#include "core/cordic.h"
#include "core/fract.h"
#include "shapes/geometry/wrap.h"
#include "win/global_memory.h"

PointBlock* LockCheckedPointBlock(Handle handle)
{
    int32_t size = GetHandleSize(handle);
    if (size < 8)
        return nullptr;
    auto* block = static_cast<PointBlock*>(HLock(handle));
    if (!block)
        return nullptr;
    int32_t count = BlockCount(block);
    if (count < 0 || count > (size - 8) / 8)
        return nullptr;
    return block;
}

static bool SamePoint(const LongPt& a, const LongPt& b)
{
    return a.v == b.v && a.h == b.h;
}

int16_t IsPathClosed(const PointBlock* block)
{
    if (!block)
        return 0;
    int32_t n = BlockCount(block);
    if (n < 2)
        return 0;
    const LongPt* p = BlockPoints(block);
    return SamePoint(p[1], p[n]) ? 1 : 0;
}

int16_t IsPathHandleClosed(Handle handle)
{
    return IsPathClosed(LockCheckedPointBlock(handle));
}

Fixed PointDistance(LongPt a, LongPt b)
{
    Fixed dh = WrapSub(b.h, a.h);
    Fixed dv = WrapSub(b.v, a.v);
    if (dh == 0)
        return WrapAbs(dv);
    if (dv == 0)
        return WrapAbs(dh);
    dh >>= 8;
    dv >>= 8;
    Fixed s = WrapAdd(FixMul(dh, dh), FixMul(dv, dv));
    int32_t r = FixSqrt(s);
    return WrapAbs(WrapShl(r >> 7, 8));
}

void MirrorPointAbout(LongPt* out, const LongPt* centre, const LongPt* p)
{
    if (!out || !centre || !p)
        return;
    out->v = WrapSub(WrapShl(centre->v, 1), p->v);
    out->h = WrapSub(WrapShl(centre->h, 1), p->h);
}

// The integer part of a Fixed product, plus one when bit 15 of its fraction is
// set, then less one when that is positive: the window step of MovePointToward.
static int16_t StepToward(Fixed product)
{
    int32_t r = (product >> 16) + ((product & 0x8000) ? 1 : 0);
    if (r > 0)
        r -= 1;
    return static_cast<int16_t>(r);
}

void MovePointToward(POINT* a, POINT b, Fixed d)
{
    if (!a)
        return;
    Fixed angle = FixATan2(b.x - a->x, b.y - a->y);
    a->x = static_cast<int16_t>(a->x + StepToward(FracMul(d, FracCos(angle))));
    a->y = static_cast<int16_t>(a->y + StepToward(FracMul(d, FracSin(angle))));
}

int16_t OffsetPointList(PointBlock* block, Fixed dh, Fixed dv)
{
    if (!block)
        return 0;
    LongPt* p = BlockPoints(block);
    for (int32_t i = 1; i <= BlockCount(block); ++i) {
        p[i].h = WrapAdd(p[i].h, dh);
        p[i].v = WrapAdd(p[i].v, dv);
    }
    return 0;
}

int16_t InsertPolygonPointAt(PointBlock* block, int32_t index, Fixed t)
{
    if (!block)
        return 1;
    int32_t n = BlockCount(block);
    if (index < 1 || index >= n)
        return 1;
    LongPt* p = BlockPoints(block);
    std::memmove(&p[index + 2], &p[index + 1], sizeof(LongPt) * static_cast<size_t>(n - index));
    block->count = (block->count & 0xFFFF0000u) | ((block->count + 1) & 0xFFFFu);
    const LongPt a = p[index];
    const LongPt b = p[index + 2];
    p[index + 1].h = WrapAdd(a.h, FixMul(t, WrapSub(b.h, a.h)));
    p[index + 1].v = WrapAdd(a.v, FixMul(t, WrapSub(b.v, a.v)));
    return 0;
}

static void PullBack(LongPt& end, const LongPt& before)
{
    Fixed angle = FixATan2(WrapSub(before.h, end.h), WrapSub(before.v, end.v));
    end.h = WrapAdd(end.h, FracMul(5 * kFixedOne, FracCos(angle)));
    end.v = WrapAdd(end.v, FracMul(5 * kFixedOne, FracSin(angle)));
}

Fixed HitTestPolygonEdgeAt(const PointBlock* block, const LongPt* click, Fixed pixelH, Fixed pixelV,
                           int32_t* index)
{
    Fixed best = 10 * kFixedOne;
    Fixed result = -kFixedOne;
    int32_t winner = 1;
    if (block && click) {
        const LongPt* p = BlockPoints(block);
        const LongPt c = *click;
        for (int32_t i = 1; i < BlockCount(block); ++i) {
            LongRect box;
            LongRectOfPoints(&box, &p[i], 2, 1);
            InsetLongRect(&box, WrapMulInt(pixelH, -8), WrapMulInt(pixelV, -8));
            if (!LongPtInLongRect(&c, &box))
                continue;
            Fixed d1 = PointDistance(p[i], c);
            Fixed d2 = PointDistance(c, p[i + 1]);
            Fixed sum = WrapAdd(d1, d2);
            Fixed t = sum == 0 ? 0 : FixDiv(d1, sum);
            LongPt q = {WrapAdd(p[i].v, FixMul(t, WrapSub(p[i + 1].v, p[i].v))),
                        WrapAdd(p[i].h, FixMul(t, WrapSub(p[i + 1].h, p[i].h)))};
            Fixed d = PointDistance(q, c);
            if (d < best) {
                best = d;
                result = t;
                winner = i;
            }
        }
    }
    if (index)
        *index = winner;
    return result;
}

void PullEndPointBack(LongPt* last3)
{
    if (last3)
        PullBack(last3[3], last3[2]);
}

int16_t StartPathAtPoint(PointBlock* block, int16_t index, int16_t openFlag)
{
    if (!block)
        return 0;
    int32_t n = BlockCount(block);
    LongPt* p = BlockPoints(block);
    if (index > 1 && index < n) {
        Handle copy = NewHandle(PointBlockSize(n), GMEM_MOVEABLE);
        auto* fresh = copy ? static_cast<PointBlock*>(HLock(copy)) : nullptr;
        if (!fresh) {
            DisposeHandle(copy);
            return 0;
        }
        fresh->status = block->status;
        fresh->count = block->count;
        LongPt* q = BlockPoints(fresh);
        int32_t w = 1;
        for (int32_t i = index; i <= n; ++i)
            q[w++] = p[i];
        for (int32_t i = 1; i < index; ++i)
            q[w++] = p[i];
        std::memcpy(block, fresh, static_cast<size_t>(PointBlockSize(n)));
        DisposeHandle(copy);
    }
    // The pull-back needs a last point and one before it.
    if (openFlag && n >= 2)
        PullBack(p[n], p[n - 1]);
    return 1;
}

void MakeJoiningSegment(const LongPt* a, LongPt* out, const LongPt* b)
{
    if (!a || !out || !b)
        return;
    out[0] = a[3];
    out[1] = a[2];
    out[2] = b[1];
    out[3] = b[0];
    Fixed gap = PointDistance(out[0], out[3]);
    Fixed chordA = PointDistance(a[0], a[3]);
    Fixed chordB = PointDistance(b[0], b[3]);
    Fixed k1 = chordA < 256 ? kFixedOne : FixDiv(gap, chordA);
    Fixed k2 = chordB < 256 ? kFixedOne : FixDiv(gap, chordB);
    out[1].h = WrapAdd(out[0].h, FixMul(k1, WrapSub(out[0].h, out[1].h)));
    out[1].v = WrapAdd(out[0].v, FixMul(k1, WrapSub(out[0].v, out[1].v)));
    out[2].h = WrapAdd(out[3].h, FixMul(k2, WrapSub(out[3].h, out[2].h)));
    out[2].v = WrapAdd(out[3].v, FixMul(k2, WrapSub(out[3].v, out[2].v)));
}

void GetPointListBounds(const PointBlock* block, LongRect* out)
{
    if (!block || !out)
        return;
    int32_t n = BlockCount(block);
    const LongPt* p = BlockPoints(block);
    if (n < 1)
        return;
    if (n == 1) {
        *out = LongRect{WrapSub(p[1].v, 4 * kFixedOne), WrapSub(p[1].h, 4 * kFixedOne),
                        WrapAdd(p[1].v, 4 * kFixedOne), WrapAdd(p[1].h, 4 * kFixedOne)};
        return;
    }
    *out = LongRect{p[1].v, p[1].h, p[1].v, p[1].h};
    for (int32_t i = 2; i <= n; ++i)
        ExtendLongRect(&p[i], out);
}

// The shared point buffer.

static PointBuffer gBuffer = {0, 0, kPointBufferLong};

const PointBuffer& CurrentPointBuffer()
{
    return gBuffer;
}

void BeginPointBuffer(int16_t mode)
{
    gBuffer.mode = mode;
    bool shortMode = mode != kPointBufferLong;
    gBuffer.handle = NewHandle(shortMode ? 4096 : 8192, GMEM_MOVEABLE);
    gBuffer.count = gBuffer.handle && !shortMode ? 1 : 0;
}

static int32_t EntrySize()
{
    return gBuffer.mode != kPointBufferLong ? 4 : 8;
}

int32_t EndPointBuffer(Handle* out)
{
    Handle handle = gBuffer.handle;
    int32_t count = gBuffer.count;
    int32_t points = count;
    if (handle) {
        SetHandleSize(&handle, count * EntrySize());
        if (gBuffer.mode == kPointBufferLong) {
            auto* block = static_cast<PointBlock*>(HLock(handle));
            if (block && count >= 1) {
                block->status = 0;
                block->count = static_cast<uint32_t>(count - 1);
            }
            points = count - 1;
        }
    } else {
        points = 0;
    }
    if (out)
        *out = handle;
    else
        DisposeHandle(handle);
    gBuffer.handle = 0;
    gBuffer.count = 0;
    return points;
}

void AppendBufferPoint(Fixed h, Fixed v, void* data)
{
    if (!gBuffer.handle)
        return;
    auto* record = static_cast<FlattenRecord*>(data);
    if (gBuffer.mode == kPointBufferLong) {
        if (SetHandleSize(&gBuffer.handle, (gBuffer.count + 1024) * 8) != 0 || MemError() != 0)
            return;
        auto* p = static_cast<LongPt*>(HLock(gBuffer.handle));
        if (!p)
            return;
        p[gBuffer.count++] = LongPt{v, h};
        return;
    }
    if (!record)
        return;
    auto* p = static_cast<POINT*>(HLock(gBuffer.handle));
    if (!p)
        return;
    if (gBuffer.count == 0) {
        p[gBuffer.count++] = record->lastWindowPoint;
    } else if (SetHandleSize(&gBuffer.handle, (gBuffer.count + 1024) * 4) != 0
               || MemError() != 0) {
        return;
    }
    p = static_cast<POINT*>(HLock(gBuffer.handle));
    POINT q = {RoundFixedHalfUp(h), RoundFixedHalfUp(v)};
    if (q.x == record->lastWindowPoint.x && q.y == record->lastWindowPoint.y)
        return;
    p[gBuffer.count++] = q;
    record->lastWindowPoint = q;
}
