// The measuring units of the rulers: 44-byte unit records (four built in,
// six copies per document) and the document's active unit, whose label
// spacing the rulers and the grid use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/fixed.h"

constexpr int16_t kUnitInch = 1;
constexpr int16_t kUnitPoint = 2;
constexpr int16_t kUnitCentimetre = 3;
constexpr int16_t kUnitPica = 4;

#pragma pack(push, 1)
struct RulerUnitRecord {
    int16_t kind;          // kUnit* above
    int16_t subdivisions;  // ticks per unit step between two labels
    int16_t levelOffset;   // added to the tick levels
    int16_t levels;        // tick levels of power-of-two subdivisions
    Fixed labelStep;       // units between two numbered labels
    Fixed pointsPerUnit;
    Fixed scaleNumerator;
    Fixed scaleDenominator;
    uint8_t name[20];      // counted string
};
#pragma pack(pop)
static_assert(sizeof(RulerUnitRecord) == 44 && offsetof(RulerUnitRecord, labelStep) == 8
                  && offsetof(RulerUnitRecord, scaleDenominator) == 20 && offsetof(RulerUnitRecord, name) == 24,
              "RulerUnitRecord is 44 bytes");

// Service 426: the unit becomes the document's ruler unit; `scaled` applies
// the record's scale to the label step and label distance.
void SetRulerUnit(const RulerUnitRecord* unit, int16_t scaled);
// Service 427: the record's points per unit for the screen (75 pixels to the
// inch) or for the document (its resolution, 72 points to the inch).
void SetUnitScale(RulerUnitRecord* unit, int16_t screen);
