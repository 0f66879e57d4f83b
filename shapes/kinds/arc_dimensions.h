// Arcs drawn as dimensions: arrowheads at an arc's ends, each pointing along
// the oval, and the arc's stroke shortened under them. The arc procedure of
// the port first measures how far the heads reach, draws the shortened arc,
// then draws the heads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/fixed.h"
#include "core/long_geometry.h"

#pragma pack(push, 1)
struct ArcDimensionRecord {
    int16_t ends;        // 1 a head at the start, 2 at the end (the port's ends word)
    LongPt centre;
    LongPt radii;        // v vertical, h horizontal
    Fixed arrowLength;   // the head size for the port's pen
    Fixed start;         // screen convention, Fixed radians
    Fixed extent;
    LongRect oval;
};
#pragma pack(pop)
static_assert(sizeof(ArcDimensionRecord) == 46 && offsetof(ArcDimensionRecord, arrowLength) == 18
                  && offsetof(ArcDimensionRecord, oval) == 30,
              "arc dimension record layout");

// The heads drawn through slot 74 with the port's dashes and arrows off. On
// return *start is past the first head and *extent (given, and answered) is
// reduced by what both heads cover.
void DrawArcDimensionLines(const ArcDimensionRecord* data, Fixed* start, Fixed* extent);
// The same with every drawing slot a no-op: only the angles are answered.
void MeasureArcDimensionLines(const ArcDimensionRecord* data, Fixed* start, Fixed* extent);

// One head with its tip on the oval at `from`, its base walked towards `to`
// by the head length; answers where the arc's stroke must stop short.
Fixed DrawArcArrowhead(const ArcDimensionRecord* data, Fixed from, Fixed to, int16_t forward);

// The angle of the tip of the arc head being drawn (0 between heads).
Fixed CurrentArcArrowAngle();
