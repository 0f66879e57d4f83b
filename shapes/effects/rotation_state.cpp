// The shared rotation state and the point rotations built on it.
#include "shapes/effects/rotation_state.h"

#include <cmath>
#include <cstring>

#include "core/app_globals.h"
#include "core/extended.h"
#include "shapes/geometry/point_block.h"
#include "shapes/geometry/point_rotation.h"

namespace {

// The degree factor as the rotation code has always stored it (not pi / 180).
constexpr long double kRadiansPerDegree = 0.01745329252L;
constexpr int32_t kVarDisplayedAngle = 332;
constexpr int32_t kVarEffectFrame = 334;

// The pair starts as the identity, so points are left alone until an angle is set.
long double gSine = 0.0L;
long double gCosine = 1.0L;
int16_t gRunningAngle = 0;
LongRect gRotationFrame = {};

} // namespace

void SetRotationAngle(int16_t degrees)
{
    // The remainder brings large angles into one turn and keeps the sign: 450 becomes 90, and -90
    // stays -90 with a sine of -1.
    int32_t a = degrees % 360;
    a %= 360;
    long double radians = static_cast<long double>(a) * kRadiansPerDegree;
    gSine = sinl(radians);
    gCosine = cosl(radians);
}

long double RotationSine()
{
    return gSine;
}

long double RotationCosine()
{
    return gCosine;
}

void SetRotationSineCosine(long double sine, long double cosine)
{
    gSine = sine;
    gCosine = cosine;
}

void GetRotationFracs(Fract* cosine, Fract* sine)
{
    if (cosine)
        *cosine = X2Frac(gCosine);
    if (sine)
        *sine = X2Frac(gSine);
}

int16_t RunningRotationAngle()
{
    return gRunningAngle;
}

void SetRunningRotationAngle(int16_t degrees)
{
    gRunningAngle = degrees;
}

int16_t DisplayedRotationAngle()
{
    return GetAppGlobalShort(kVarDisplayedAngle);
}

// This is more than a readout: RotatePaintObjectData turns pixels by it.
void SetDisplayedRotationAngle(int16_t degrees)
{
    SetAppGlobalShort(kVarDisplayedAngle, degrees);
}

LongRect RotationFrame()
{
    return gRotationFrame;
}

void SetRotationFrame(const LongRect* frame)
{
    if (frame)
        gRotationFrame = *frame;
}

LongRect EffectFrameBounds()
{
    LongRect r;
    std::memcpy(&r, AppGlobalAddress(kVarEffectFrame), sizeof r);
    return r;
}

void SetEffectFrameBounds(const LongRect* frame)
{
    if (frame)
        std::memcpy(AppGlobalAddress(kVarEffectFrame), frame, sizeof *frame);
}

// Works from its own degrees and does not read the shared sine and cosine, so a caller can turn an
// anchor by a different angle than the object's data.
void RotateLongPoint(LongPt* point, const LongPt* centre, int16_t degrees)
{
    if (!point || !centre)
        return;
    if (point->v == centre->v && point->h == centre->h)
        return;
    Fract cosine, sine;
    DegreesToFracCosSin(&cosine, &sine, degrees);
    if (cosine == kFractOne && sine == 0)
        return;
    // Builds a block for a single point on the stack: the first element is the header with a count
    // of 1, and the second is overlaid with the point's bytes.
    PointBlock block[2] = {{0, 1}, {}};
    std::memcpy(&block[1], point, sizeof *point);
    LongRect ignored;
    RotatePointBlock(&ignored, block, cosine, sine, centre);
    std::memcpy(point, &block[1], sizeof *point);
}

void RotatePointsAboutRectCenter(LongRect* rect, Handle points, Fract cosine, Fract sine)
{
    if (!rect || points == 0 || (cosine == kFractOne && sine == 0))
        return;
    LongPt centre;
    // The centre is taken before the call because rect is then overwritten with the bounds of the
    // turned points.
    GetLongRectCenter(&centre, rect);
    RotatePointHandle(rect, points, cosine, sine, &centre);
}

void RotatePointsByCurrentAngle(Handle points)
{
    Fract cosine, sine;
    GetRotationFracs(&cosine, &sine);
    // A copy is passed since the call writes bounds into it. Handing over the shared frame would
    // shift the centre for the next object.
    LongRect frame = gRotationFrame;
    RotatePointsAboutRectCenter(&frame, points, cosine, sine);
}

// A flip on one axis reverses the sense of turning, so 30 becomes 330; flipping both axes leaves
// it alone.
int16_t FlipAngle(int16_t degrees, int16_t direction)
{
    if (direction == 2 || degrees == 0)
        return degrees;
    return static_cast<int16_t>(360 - degrees);
}

// Only an exact 360 is folded to 0; other values outside one turn pass through, so -30 with a zero
// flag gives 390.
int16_t AngleForDirection(int16_t degrees, int16_t flag)
{
    int32_t a = flag != 0 ? degrees : 360 - degrees;
    return static_cast<int16_t>(a == 360 ? 0 : a);
}
