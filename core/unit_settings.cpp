#include "core/unit_settings.h"

#include "core/extended.h"

UnitSettings& CurrentUnitSettings()
{
    static UnitSettings settings;
    return settings;
}

Fixed DistanceToUnits(Fixed points)
{
    const UnitSettings& u = CurrentUnitSettings();
    return FixDiv(FixMul(points, Long2Fix(u.multiplier)), u.factor);
}

Fixed UnitsToDistance(Fixed units)
{
    const UnitSettings& u = CurrentUnitSettings();
    return FixMul(FixDiv(units, Long2Fix(u.multiplier)), u.factor);
}

void PointsToUnits(int32_t points, Fixed* out)
{
    if (!out)
        return;
    const UnitSettings& u = CurrentUnitSettings();
    *out = X2Fix(static_cast<long double>(points) * u.multiplier / Fix2X(u.factor));
}

void AreaToUnits(int32_t area, Fixed* out)
{
    if (!out)
        return;
    const UnitSettings& u = CurrentUnitSettings();
    long double factor = Fix2X(u.factor);
    long double multiplier = u.multiplier;
    *out = X2Fix(static_cast<long double>(area) * multiplier * multiplier / (factor * factor));
}
