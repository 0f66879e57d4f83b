#include "shapes/geometry/curve_fit.h"

#include <cmath>
#include <cstring>

#include "core/cordic.h"
#include "core/cursors.h"
#include "core/extended.h"
#include "shapes/geometry/bezier.h"
#include "shapes/geometry/point_block.h"
#include "shapes/geometry/wrap.h"
#include "win/gdi.h"
#include "win/global_memory.h"

namespace {

constexpr int kTableSize = 128;
constexpr int kMinimumFitRun = 5;
constexpr int kMaxRows = 10;

// Settings and tables of the fit in progress; fits never nest.
struct FitSettings {
    Fixed tolerance;         // T
    int32_t wholeTolerance;  // T', at least 1
    long double toleranceX;
    Fixed square;            // 1.5 T, the side of the straight test's squares
    int16_t cornerMode;
    int16_t angleLimit;
    int16_t neighbourhood;
    int16_t minimumRun;
    int32_t status;
    const Fixed* basis[4];   // B0 .. B3 at t = i / 127
};

FitSettings gFit;

struct FitEndConditions {
    int16_t startFree;       // 1 = the start anchor is fitted, 0 = known
    int16_t endFree;
    int16_t startTangentFree;
    int16_t endTangentFree;
    int16_t splitTangentsFree;
    long double startH, startV, endH, endV;
    long double startSlope, endSlope;  // dv / dh
};

// One fitted run: a Bezier block in a handle, or 0 on failure.
typedef Handle RunResult;

int TableIndex(Fixed t)
{
    int i = t >> 9;
    return i < 0 ? 0 : (i > kTableSize - 1 ? kTableSize - 1 : i);
}

// The four basis tables, each a 512-byte handle; false (status 108) without
// memory.
bool BuildBasisTables(Handle tables[4])
{
    for (int k = 0; k < 4; ++k) {
        tables[k] = NewHandle(kTableSize * 4, GMEM_MOVEABLE);
        gFit.basis[k] = tables[k] ? static_cast<const Fixed*>(HLock(tables[k])) : nullptr;
        if (!gFit.basis[k])
            return false;
    }
    Fixed* b[4];
    for (int k = 0; k < 4; ++k)
        b[k] = const_cast<Fixed*>(gFit.basis[k]);
    for (int i = 0; i <= (kTableSize - 1) / 2; ++i) {
        int j = kTableSize - 1 - i;
        Fixed t = FixDiv(i, kTableSize - 1);
        Fixed s = kFixedOne - t;
        Fixed s2 = FixMul(s, s), t2 = FixMul(t, t);
        Fixed b0 = FixMul(s2, s), b1 = 3 * FixMul(t, s2), b2 = 3 * FixMul(t2, s), b3 = FixMul(t2, t);
        b[0][i] = b0, b[1][i] = b1, b[2][i] = b2, b[3][i] = b3;
        b[0][j] = b3, b[1][j] = b2, b[2][j] = b1, b[3][j] = b0;
    }
    return true;
}

void FreeHandles(Handle* handles, int count)
{
    for (int i = 0; i < count; ++i) {
        DisposeHandle(handles[i]);
        handles[i] = 0;
    }
}

Fixed StepLength(const LongPt& a, const LongPt& b)
{
    Fixed dh = WrapSub(b.h, a.h);
    Fixed dv = WrapSub(b.v, a.v);
    if (dh == 0)
        return WrapAbs(dv);
    if (dv == 0)
        return WrapAbs(dh);
    if (WrapAbs(dh) == kFixedOne && WrapAbs(dv) == kFixedOne)
        return 92682;
    return FixSqrt(WrapAdd(FixMul(dh, dh), FixMul(dv, dv))) >> 7;
}

// 1 when the chord a-b, shifted by (0.75 T, 0.75 T), crosses the axis-aligned
// square of side 1.5 T whose top-left corner is p.
bool ChordPassesNearPoint(LongPt a, const LongPt& p, LongPt b)
{
    if ((p.h == a.h && p.v == a.v) || (p.h == b.h && p.v == b.v))
        return true;
    Fixed half = gFit.square >> 1;
    a.h = WrapAdd(a.h, half), a.v = WrapAdd(a.v, half);
    b.h = WrapAdd(b.h, half), b.v = WrapAdd(b.v, half);
    Fixed dh = WrapSub(b.h, a.h), dv = WrapSub(b.v, a.v);
    bool alongH = WrapAbs(dv) < WrapAbs(dh);
    // The line as free = base + slope * driven.
    Fixed slope = alongH ? FixDiv(dv, dh) : FixDiv(dh, dv);
    Fixed base = alongH ? WrapSub(a.v, FixMul(slope, a.h)) : WrapSub(a.h, FixMul(slope, a.v));
    auto side = [&](Fixed h, Fixed v) {
        Fixed driven = alongH ? h : v;
        Fixed free = alongH ? v : h;
        Fixed line = WrapAdd(base, FixMul(slope, driven));
        return free > line ? 1 : (free < line ? -1 : 0);
    };
    if (side(p.h, p.v) == 0)
        return true;
    const Fixed s = gFit.square;
    int sides[4] = {side(p.h, p.v), side(WrapAdd(p.h, s), p.v), side(WrapAdd(p.h, s), WrapAdd(p.v, s)),
                    side(p.h, WrapAdd(p.v, s))};
    bool above = false, notAbove = false;
    for (int x : sides) {
        if (x > 0)
            above = true;
        else
            notAbove = true;
    }
    bool below = false, notBelow = false;
    for (int x : sides) {
        if (x < 0)
            below = true;
        else
            notBelow = true;
    }
    return (above && notAbove) || (below && notBelow);
}

bool SlopeQualifies(long double slope, long double dh, long double dv)
{
    if (std::fabs(slope) <= 1)
        return std::fabs(slope * dh - dv) <= gFit.toleranceX;
    return std::fabs(dv / slope - dh) <= gFit.toleranceX;
}

bool RunIsStraight(const LongPt* run, int32_t b, const FitEndConditions& c)
{
    long double dh = Fix2X(run[b - 1].h) - Fix2X(run[0].h);
    long double dv = Fix2X(run[b - 1].v) - Fix2X(run[0].v);
    if (!c.startTangentFree && !SlopeQualifies(c.startSlope, dh, dv))
        return false;
    if (!c.endTangentFree && !SlopeQualifies(c.endSlope, dh, dv))
        return false;
    for (int32_t k = 1; k < b - 1; k += gFit.wholeTolerance)
        if (!ChordPassesNearPoint(run[0], run[k], run[b - 1]))
            return false;
    return true;
}

// A block of one segment; 0 (status 108) without memory.
RunResult NewSegment(const LongPt points[4])
{
    Handle h = NewHandle(PointBlockSize(4), GMEM_MOVEABLE);
    auto* block = h ? static_cast<PointBlock*>(HLock(h)) : nullptr;
    if (!block) {
        DisposeHandle(h);
        gFit.status = kFitNoMemory;
        return 0;
    }
    block->status = 0;
    block->count = 4;
    std::memcpy(&BlockPoints(block)[1], points, 4 * sizeof(LongPt));
    return h;
}

RunResult StraightSegment(const LongPt* run, int32_t b, const FitEndConditions& c)
{
    LongPt p[4];
    p[0] = c.startFree ? run[0] : LongPt{X2Fix(c.startV), X2Fix(c.startH)};
    p[3] = c.endFree ? run[b - 1] : LongPt{X2Fix(c.endV), X2Fix(c.endH)};
    MidPoint(&p[0], &p[3], &p[1]);
    p[2] = p[1];
    return NewSegment(p);
}

// Gaussian elimination without row exchange; a pivot that stays 0 sets status
// 111. The solution replaces rhs.
void SolveLinearSystem(long double m[kMaxRows][16], long double rhs[kMaxRows], int n)
{
    for (int i = 0; i < n; ++i) {
        if (m[i][i] != 0)
            continue;
        for (int j = 0; j < n; ++j) {
            if (m[j][i] == 0)
                continue;
            for (int k = 0; k < n; ++k)
                m[i][k] += m[j][k];
            rhs[i] += rhs[j];
            break;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (m[i][i] == 0) {
            gFit.status = kFitSingular;
            continue;
        }
        for (int j = n - 1; j > i; --j) {
            if (m[j][i] == 0)
                continue;
            long double f = -m[j][i] / m[i][i];
            for (int k = 0; k < n; ++k)
                m[j][k] += f * m[i][k];
            rhs[j] += f * rhs[i];
        }
    }
    for (int i = n - 1; i >= 0; --i) {
        for (int j = i + 1; j < n; ++j)
            rhs[i] -= rhs[j] * m[i][j];
        if (m[i][i] != 0)
            rhs[i] /= m[i][i];
    }
}

Fixed SampleDistance(const LongPt& p, const Fixed ctrl[4][2], Fixed t)
{
    int idx = TableIndex(t);
    Fixed h = 0, v = 0;
    for (int k = 0; k < 4; ++k) {
        h = WrapAdd(h, FixMul(ctrl[k][0], gFit.basis[k][idx]));
        v = WrapAdd(v, FixMul(ctrl[k][1], gFit.basis[k][idx]));
    }
    Fixed dh = WrapSub(h, p.h), dv = WrapSub(v, p.v);
    return FixSqrt(WrapAdd(FixMul(dh, dh), FixMul(dv, dv))) >> 7;
}

// The largest distance of the run's points from the fitted curve, sampled on
// every eighth point from the end, with extra passes while it stays near the
// tolerance.
long double FitError(const LongPt* run, int32_t b, const Fixed* t, const Fixed ctrl[4][2])
{
    Fixed worst = 0;
    int32_t offset = 0;  // how far before the last point the pass starts
    int32_t shift = gFit.wholeTolerance / 2 > 1 ? gFit.wholeTolerance / 2 : 1;
    for (;;) {
        for (int32_t i = b - 1 - offset; i >= 0; i -= 8) {
            Fixed d = SampleDistance(run[i], ctrl, t[i]);
            if (d > worst)
                worst = d;
            if (worst > gFit.tolerance)
                return Fix2X(worst);
        }
        if (worst < gFit.tolerance / 4 || offset >= 7)
            break;
        offset += shift;
        if (offset > b - 1)
            break;
    }
    return Fix2X(worst);
}

// The least-squares control points of the run (long double, h and v per point)
// and the largest error. False when the system is singular.
bool SolveControlPoints(const LongPt* run, int32_t b, const Fixed* t, const FitEndConditions& c,
                        long double out[4][2], long double* error)
{
    int var[4];
    int nv = 0;
    if (c.startFree)
        var[nv++] = 0;
    var[nv++] = 1;
    var[nv++] = 2;
    if (c.endFree)
        var[nv++] = 3;
    const long double known[4][2] = {{c.startH, c.startV}, {0, 0}, {0, 0}, {c.endH, c.endV}};

    Fixed sums[4][4] = {};
    long double rhs[2][4] = {};
    int32_t stride = b < 7 ? 1 : b / 6;
    for (int32_t s = 0; s < b; s += stride) {
        int idx = TableIndex(t[s]);
        Fixed basis[4];
        for (int k = 0; k < 4; ++k)
            basis[k] = gFit.basis[k][idx];
        for (int i = 0; i < nv; ++i) {
            for (int j = i; j < nv; ++j)
                sums[i][j] = WrapAdd(sums[i][j], FixMul(basis[var[i]], basis[var[j]]));
            Fixed bi = basis[var[i]];
            rhs[0][i] += Fix2X(FixMul(run[s].h, bi));
            rhs[1][i] += Fix2X(FixMul(run[s].v, bi));
            if (!c.startFree) {
                rhs[0][i] -= known[0][0] * Fix2X(FixMul(basis[0], bi));
                rhs[1][i] -= known[0][1] * Fix2X(FixMul(basis[0], bi));
            }
            if (!c.endFree) {
                rhs[0][i] -= known[3][0] * Fix2X(FixMul(basis[3], bi));
                rhs[1][i] -= known[3][1] * Fix2X(FixMul(basis[3], bi));
            }
        }
    }
    long double normal[4][4];
    for (int i = 0; i < nv; ++i)
        for (int j = i; j < nv; ++j)
            normal[i][j] = normal[j][i] = Fix2X(sums[i][j]);

    int32_t before = gFit.status;
    long double solved[2][4] = {};
    if (c.startTangentFree && c.endTangentFree) {
        for (int axis = 0; axis < 2; ++axis) {
            long double m[kMaxRows][16] = {};
            long double r[kMaxRows] = {};
            for (int i = 0; i < nv; ++i) {
                for (int j = 0; j < nv; ++j)
                    m[i][j] = normal[i][j];
                r[i] = rhs[axis][i];
            }
            SolveLinearSystem(m, r, nv);
            for (int i = 0; i < nv; ++i)
                solved[axis][i] = r[i];
        }
    } else {
        long double m[kMaxRows][16] = {};
        long double r[kMaxRows] = {};
        for (int i = 0; i < nv; ++i) {
            for (int j = 0; j < nv; ++j) {
                m[i][j] = normal[i][j];
                m[nv + i][nv + j] = normal[i][j];
            }
            r[i] = rhs[0][i];
            r[nv + i] = rhs[1][i];
        }
        int n = 2 * nv;
        auto column = [&](int point) {
            for (int i = 0; i < nv; ++i)
                if (var[i] == point)
                    return i;
            return -1;
        };
        auto addConstraint = [&](int row, int point, long double hCoef, long double vCoef) {
            int col = column(point);
            if (col < 0)
                return;
            m[row][col] = m[col][row] = hCoef;
            m[row][nv + col] = m[nv + col][row] = vCoef;
        };
        if (!c.startTangentFree) {
            long double s = c.startSlope;
            addConstraint(n, 0, s, -1);
            addConstraint(n, 1, -s, 1);
            r[n] = c.startFree ? 0 : -s * c.startH + c.startV;
            ++n;
        }
        if (!c.endTangentFree) {
            long double s = c.endSlope;
            addConstraint(n, 2, s, -1);
            addConstraint(n, 3, -s, 1);
            r[n] = c.endFree ? 0 : s * c.endH - c.endV;
            ++n;
        }
        SolveLinearSystem(m, r, n);
        for (int i = 0; i < nv; ++i) {
            solved[0][i] = r[i];
            solved[1][i] = r[nv + i];
        }
    }
    if (gFit.status == kFitSingular && before != kFitSingular)
        return false;
    for (int k = 0; k < 4; ++k) {
        out[k][0] = known[k][0];
        out[k][1] = known[k][1];
    }
    for (int i = 0; i < nv; ++i) {
        out[var[i]][0] = solved[0][i];
        out[var[i]][1] = solved[1][i];
    }
    Fixed ctrl[4][2];
    for (int k = 0; k < 4; ++k) {
        ctrl[k][0] = X2Fix(out[k][0]);
        ctrl[k][1] = X2Fix(out[k][1]);
    }
    *error = FitError(run, b, t, ctrl);
    return true;
}

// The slope dv/dh of the points around run offset l.
long double SlopeAtPoint(const LongPt* run, int32_t b, int32_t l)
{
    Fixed sumH = 0, sumV = 0;
    int32_t k = gFit.cornerMode ? gFit.neighbourhood : 1;
    auto more = [&] {
        return k - 1 < gFit.wholeTolerance || k <= 3 || (gFit.cornerMode && k <= gFit.minimumRun);
    };
    for (; more(); ++k) {
        if (l + k >= b || l - k < 0)
            break;  // a pair outside the run ends the sum
        sumH = WrapAdd(sumH, WrapSub(run[l + k].h, run[l - k].h));
        sumV = WrapAdd(sumV, WrapSub(run[l + k].v, run[l - k].v));
    }
    return Fix2X(FixDiv(sumV, sumH));
}

// Appends the segments of `more` to `into`; false (status 108) without memory.
bool AppendSegments(Handle* into, Handle more)
{
    const auto* tail = static_cast<const PointBlock*>(HLock(more));
    auto* head = static_cast<PointBlock*>(HLock(*into));
    if (!tail || !head) {
        gFit.status = kFitNoMemory;
        return false;
    }
    int32_t a = BlockCount(head), b = BlockCount(tail);
    if (SetHandleSize(into, PointBlockSize(a + b)) != 0) {
        gFit.status = kFitNoMemory;
        return false;
    }
    head = static_cast<PointBlock*>(HLock(*into));
    std::memcpy(&BlockPoints(head)[a + 1], &BlockPoints(tail)[1], sizeof(LongPt) * static_cast<size_t>(b));
    head->count = static_cast<uint32_t>(a + b);
    return true;
}

RunResult FitRun(const LongPt* run, const Fixed* chord, int32_t b, const FitEndConditions& c, int depth)
{
    SpinBusyCursor();
    if (gFit.status == kFitNoMemory)
        return 0;
    if (RunIsStraight(run, b, c))
        return StraightSegment(run, b, c);

    Handle paramHandle = NewHandle(b * 4, GMEM_MOVEABLE);
    auto* t = paramHandle ? static_cast<Fixed*>(HLock(paramHandle)) : nullptr;
    if (!t) {
        DisposeHandle(paramHandle);
        gFit.status = kFitNoMemory;
        return 0;
    }
    Fixed span = WrapSub(chord[b - 1], chord[0]);
    t[0] = 0;
    for (int32_t i = 1; i < b - 1; ++i)
        t[i] = FixDiv(WrapSub(chord[i], chord[0]), span);
    t[b - 1] = kFixedOne;

    long double ctrl[4][2];
    long double error = 0;
    bool solved = SolveControlPoints(run, b, t, c, ctrl, &error);
    DisposeHandle(paramHandle);
    if (!solved)
        return 0;
    if (error <= gFit.toleranceX || depth > 5 || b < 2 * kMinimumFitRun) {
        LongPt p[4];
        for (int k = 0; k < 4; ++k)
            p[k] = LongPt{X2Fix(ctrl[k][1]), X2Fix(ctrl[k][0])};
        return NewSegment(p);
    }

    int32_t l = b / 2;
    FitEndConditions left = c;
    left.endFree = 1;
    if (!c.splitTangentsFree) {
        left.endTangentFree = 0;
        left.endSlope = SlopeAtPoint(run, b, l);
    }
    RunResult leftResult = FitRun(run, chord, l, left, depth + 1);
    if (!leftResult)
        return 0;
    const auto* leftBlock = static_cast<const PointBlock*>(HLock(leftResult));
    const LongPt joint = BlockPoints(leftBlock)[BlockCount(leftBlock)];
    FitEndConditions right = c;
    right.startFree = 0;
    right.startH = Fix2X(joint.h);
    right.startV = Fix2X(joint.v);
    right.startTangentFree = left.endTangentFree;
    right.startSlope = left.endSlope;
    RunResult rightResult = FitRun(run + l - 1, chord + l - 1, b - l + 1, right, depth + 1);
    if (!rightResult || !AppendSegments(&leftResult, rightResult)) {
        DisposeHandle(leftResult);
        DisposeHandle(rightResult);
        return 0;
    }
    DisposeHandle(rightResult);
    return leftResult;
}

// The angle at c between c->a and c->b in whole degrees: 180 for a straight
// continuation, small for a spike.
int32_t ArmAngle(const LongPt& a, const LongPt& c, const LongPt& b)
{
    Fixed uh = WrapSub(a.h, c.h), uv = WrapSub(a.v, c.v);
    Fixed wh = WrapSub(b.h, c.h), wv = WrapSub(b.v, c.v);
    Fixed dot = WrapAdd(FixMul(uh, wh), FixMul(uv, wv));
    Fixed cross = WrapSub(FixMul(wh, uv), FixMul(uh, wv));
    return FixMul(WrapAbs(FixATan2(dot, cross)), 3754936) >> 16;
}

int CornerTest(const LongPt* p, int32_t n, int32_t e)
{
    int32_t reach = gFit.wholeTolerance > gFit.minimumRun ? gFit.wholeTolerance : gFit.minimumRun;
    int32_t limit = reach < e ? reach : e;
    if (n - e < limit)
        limit = n - e;
    for (int32_t k = gFit.neighbourhood; k <= limit; ++k)
        if (e + k < n && ArmAngle(p[e - k], p[e], p[e + k]) > gFit.angleLimit)
            return 0;
    for (int32_t k = 1; k < gFit.neighbourhood && k < limit; ++k)
        if (e + k < n && ArmAngle(p[e - k], p[e], p[e + k]) > gFit.angleLimit)
            return 1;
    return 2;
}

// Corner indexes (0-based, ascending) into corners; the number found.
int32_t FindCorners(const LongPt* p, int32_t n, int32_t* corners, int32_t room)
{
    int32_t d = gFit.minimumRun;
    if (gFit.wholeTolerance > d)
        d = gFit.wholeTolerance;
    if (d < 5)
        d = 5;
    int32_t found = 0;
    auto record = [&](int32_t e) {
        if (found < room && e > 0 && e < n - 1 && (found == 0 || e > corners[found - 1]))
            corners[found++] = e;
    };
    int32_t last = n - d - 2;
    int32_t jump = 2 * gFit.neighbourhood > 5 ? 2 * gFit.neighbourhood : 5;
    for (int32_t e = d; e <= last;) {
        int result = CornerTest(p, n, e);
        if (result == 0) {
            ++e;
            continue;
        }
        if (result == 2) {
            record(e);
        } else {
            record(e - gFit.neighbourhood);
            e += jump;
            if (e > last)
                break;
            record(e);
        }
        e += d;
    }
    return found;
}

RunResult FitCornerRuns(const LongPt* p, const Fixed* chord, int32_t n, const FitEndConditions& base,
                        int16_t keepEnds)
{
    Handle cornerHandle = NewHandle(n * 4, GMEM_MOVEABLE);
    auto* corners = cornerHandle ? static_cast<int32_t*>(HLock(cornerHandle)) : nullptr;
    if (!corners) {
        DisposeHandle(cornerHandle);
        gFit.status = kFitNoMemory;
        return 0;
    }
    int32_t count = FindCorners(p, n, corners, n);
    RunResult result = 0;
    int32_t from = 0;
    FitEndConditions c = base;
    for (int32_t r = 0; r <= count; ++r) {
        int32_t to = r < count ? corners[r] : n - 1;
        // The corner breaks the tangent, so a run's end tangent is left free
        // rather than pinned to a horizontal slope.
        c.endTangentFree = 1;
        if (r < count) {
            c.endFree = 0;
            c.endH = Fix2X(p[to].h);
            c.endV = Fix2X(p[to].v);
        } else {
            c.endFree = keepEnds == 0 ? 1 : 0;
            c.endH = Fix2X(p[n - 1].h);
            c.endV = Fix2X(p[n - 1].v);
        }
        RunResult piece = FitRun(p + from, chord + from, to - from + 1, c, 1);
        if (!piece || (result && !AppendSegments(&result, piece))) {
            DisposeHandle(piece);
            DisposeHandle(result);
            DisposeHandle(cornerHandle);
            return 0;
        }
        if (!result) {
            result = piece;
        } else {
            DisposeHandle(piece);
        }
        const auto* block = static_cast<const PointBlock*>(HLock(result));
        const LongPt joint = BlockPoints(block)[BlockCount(block)];
        c = base;
        c.startFree = 0;
        c.startH = Fix2X(joint.h);
        c.startV = Fix2X(joint.v);
        from = to;
    }
    DisposeHandle(cornerHandle);
    return result;
}

// The squared closing gap, or the largest value when it does not fit.
Fixed ClosingGapSquared(const LongPt& first, const LongPt& last)
{
    Fixed dh = WrapSub(last.h, first.h), dv = WrapSub(last.v, first.v);
    Fixed h2 = FixMul(dh, dh);
    Fixed v2 = FixMul(dv, dv);
    if (h2 == kFixedMax || v2 == kFixedMax || h2 > kFixedMax - v2)
        return kFixedMax;
    return h2 + v2;
}

}  // namespace

int16_t FitBezierToPoints(Handle* points, Fixed tolerance, int16_t keepEnds, int16_t smoothJoins,
                          int16_t cornerMode, int16_t angleLimit, int16_t neighbourhood,
                          int16_t minimumRun)
{
    if (!points || GetHandleSize(*points) < 8)
        return 1;
    PointBlock* block = LockCheckedPointBlock(*points);
    if (!block) {
        // A count beyond the data: no usable points, said as for too few.
        auto* header = static_cast<PointBlock*>(HLock(*points));
        if (header)
            header->status = kFitTooFewPoints;
        return 1;
    }
    int32_t n = BlockCount(block);
    if (n < kMinimumFitRun) {
        block->status = kFitTooFewPoints;
        return 1;
    }
    gFit = FitSettings{};
    gFit.tolerance = WrapAbs(tolerance);
    gFit.wholeTolerance = (gFit.tolerance >> 16) > 1 ? (gFit.tolerance >> 16) : 1;
    gFit.toleranceX = Fix2X(gFit.tolerance);
    gFit.square = FixMul(gFit.tolerance, 0x18000);
    gFit.cornerMode = cornerMode;
    gFit.angleLimit = angleLimit;
    gFit.neighbourhood = neighbourhood > 0 ? neighbourhood : 1;
    gFit.minimumRun = minimumRun;
    gFit.status = kFitDone;

    LongPt* p = BlockPoints(block);
    const LongPt originalLast = p[n];
    if (FixMul(gFit.tolerance, gFit.tolerance) >= ClosingGapSquared(p[1], p[n]))
        p[n] = p[1];

    Handle tables[4] = {};
    Handle chordHandle = 0;
    RunResult result = 0;
    if (!BuildBasisTables(tables)) {
        gFit.status = kFitNoMemory;
    } else {
        chordHandle = NewHandle(n * 4, GMEM_MOVEABLE);
        auto* chord = chordHandle ? static_cast<Fixed*>(HLock(chordHandle)) : nullptr;
        if (!chord) {
            gFit.status = kFitNoMemory;
        } else {
            chord[0] = 0;
            for (int32_t i = 1; i < n; ++i)
                chord[i] = WrapAdd(chord[i - 1], StepLength(p[i], p[i + 1]));
            FitEndConditions c = {};
            c.startTangentFree = 1;
            c.endTangentFree = 1;
            c.splitTangentsFree = smoothJoins == 0 ? 1 : 0;
            c.startFree = c.endFree = keepEnds == 0 ? 1 : 0;
            c.startH = Fix2X(p[1].h), c.startV = Fix2X(p[1].v);
            c.endH = Fix2X(p[n].h), c.endV = Fix2X(p[n].v);
            result = cornerMode ? FitCornerRuns(&p[1], chord, n, c, keepEnds)
                                : FitRun(&p[1], chord, n, c, 1);
        }
    }
    DisposeHandle(chordHandle);
    if (result && gFit.status == kFitDone) {
        int32_t size = GetHandleSize(result);
        if (SetHandleSize(points, size) == 0) {
            block = static_cast<PointBlock*>(HLock(*points));
            BlockMove(HLock(result), block, size);
        } else {
            gFit.status = kFitNoMemory;
        }
    } else if (gFit.status == kFitDone) {
        gFit.status = kFitNoMemory;
    }
    DisposeHandle(result);
    block = static_cast<PointBlock*>(HLock(*points));
    if (gFit.status != kFitDone)
        BlockPoints(block)[n] = originalLast;
    block->status = gFit.status;
    FreeHandles(tables, 4);
    return 1;
}

namespace {

// The point of a segment (whole window pixels) at basis table entry idx.
POINT PreviewPoint(const POINT q[4], int idx)
{
    Fixed h = 0, v = 0;
    for (int k = 0; k < 4; ++k) {
        h = WrapAdd(h, FixMul(static_cast<Fixed>(q[k].x) << 16, gFit.basis[k][idx]));
        v = WrapAdd(v, FixMul(static_cast<Fixed>(q[k].y) << 16, gFit.basis[k][idx]));
    }
    return POINT{static_cast<int16_t>(h >> 16), static_cast<int16_t>(v >> 16)};
}

void MarkAnchor(HDC dc, POINT p)
{
    RECT mark = {static_cast<int16_t>(p.x - 3), static_cast<int16_t>(p.y - 3), static_cast<int16_t>(p.x + 3),
                 static_cast<int16_t>(p.y + 3)};
    FillRect(dc, &mark, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

POINT WholePixel(const LongPt& p)
{
    return POINT{static_cast<int16_t>(p.h >> 16), static_cast<int16_t>(p.v >> 16)};
}

}  // namespace

void DrawFittedCurvePreview(HDC dc, Handle bezier)
{
    PointBlock* block = LockCheckedPointBlock(bezier);
    if (!dc || !block)
        return;
    Handle tables[4] = {};
    if (!BuildBasisTables(tables)) {
        FreeHandles(tables, 4);
        return;
    }
    block = static_cast<PointBlock*>(HLock(bezier));
    const LongPt* p = BlockPoints(block);
    int32_t n = BlockCount(block);
    for (int32_t i = 1; i + 3 <= n; i += 4) {
        POINT q[4];
        for (int k = 0; k < 4; ++k)
            q[k] = WholePixel(p[i + k]);
        MoveTo(dc, q[0].x, q[0].y);
        for (int step = 1; step <= 15; ++step) {
            POINT r = PreviewPoint(q, 8 * step);
            LineTo(dc, r.x, r.y);
        }
        LineTo(dc, q[3].x, q[3].y);
        MarkAnchor(dc, q[0]);
    }
    if (n >= 4) {
        int32_t last = 1 + (n / 4) * 4 - 1;
        POINT first = WholePixel(p[1]), end = WholePixel(p[last]);
        if (first.x != end.x || first.y != end.y)
            MarkAnchor(dc, end);
    }
    FreeHandles(tables, 4);
}
