#include "core/input_tracking.h"

#include "core/app_globals.h"
#include "document/snapping.h"

namespace {

// The view click's constrain flags: forced on, and suppressed.
constexpr int32_t kVarConstrainForced = 254;
constexpr int32_t kVarConstrainOff = 212;

struct ConstrainFlags {
    uint8_t forced;
    uint8_t off;
};

ConstrainFlags SaveConstrainFlags()
{
    return ConstrainFlags{GetAppGlobalByte(kVarConstrainForced), GetAppGlobalByte(kVarConstrainOff)};
}

void RestoreConstrainFlags(ConstrainFlags saved)
{
    SetAppGlobalByte(kVarConstrainForced, saved.forced);
    SetAppGlobalByte(kVarConstrainOff, saved.off);
}

} // namespace

void TrackPointWithFlags(LongPt* point, int16_t flags)
{
    if (!point)
        return;
    ConstrainFlags saved = SaveConstrainFlags();
    if (flags & kTrackForceConstrain) {
        SetAppGlobalByte(kVarConstrainForced, 1);
        SetAppGlobalByte(kVarConstrainOff, 0);
    } else if (flags & kTrackSuppressConstrain) {
        SetAppGlobalByte(kVarConstrainForced, 0);
        SetAppGlobalByte(kVarConstrainOff, 1);
    }
    TrackSnappedPoint(point, (flags & kTrackWithoutSnapping) ? kTrackNoSnap : 0);
    RestoreConstrainFlags(saved);
}

void SnapGivenPoint(LongPt* point)
{
    if (!point)
        return;
    uint8_t off = GetAppGlobalByte(kVarConstrainOff);
    SetAppGlobalByte(kVarConstrainOff, 1);
    TrackSnappedPoint(point, kTrackGivenPoint);
    SetAppGlobalByte(kVarConstrainOff, off);
}
