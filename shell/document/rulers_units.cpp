// The built-in measuring units and a new document's six unit records.
#include <cstring>

#include "document/document_state.h"
#include "shell/app/interface_drawing.h"
#include "shell/document/ruler_units.h"
#include "shell/document/rulers.h"

namespace {

constexpr int kBuiltInUnits = 4;
constexpr int kDocumentUnits = 6;
constexpr UINT kFirstUnitName = 300;
constexpr UINT kInchShortName = 304;
constexpr UINT kPointScaledName = 305;
// 72 points to the inch divided by 2.54, in 16.16 fixed point.
constexpr Fixed kCentimetrePoints = 0x001C58B1; // 28.3465

RulerUnitRecord gBuiltIn[kBuiltInUnits];
bool gMade = false;

// Stores the name with its length in byte 0 and the characters after it, so "abc" becomes 3, a, b,
// c. The rest of the field is zeroed and no closing zero is counted.
void SetUnitName(RulerUnitRecord* unit, UINT id)
{
    char text[sizeof unit->name];
    LoadProgramString(id, text, sizeof text);
    size_t length = std::strlen(text);
    // One byte is taken by the length, so longer text is cut to fit the field.
    if (length > sizeof unit->name - 1)
        length = sizeof unit->name - 1;
    std::memset(unit->name, 0, sizeof unit->name);
    unit->name[0] = static_cast<uint8_t>(length);
    std::memcpy(unit->name + 1, text, length);
}

RulerUnitRecord MakeUnit(int16_t kind, int16_t subdivisions, int16_t levels, Fixed labelStep, Fixed points)
{
    RulerUnitRecord unit{};
    unit.kind = kind;
    unit.subdivisions = subdivisions;
    unit.levelOffset = 0;
    unit.levels = levels;
    unit.labelStep = labelStep;
    unit.pointsPerUnit = points;
    unit.scaleNumerator = kFixedOne;
    unit.scaleDenominator = kFixedOne;
    return unit;
}

} // namespace

void InitMeasurementUnits()
{
    // The order is fixed twice over: BuiltInUnit finds a record at kind - 1, and the names are
    // loaded from consecutive ids starting at 300.
    gBuiltIn[0] = MakeUnit(kUnitInch, 16, 3, kFixedOne, 72 * kFixedOne);
    gBuiltIn[1] = MakeUnit(kUnitPoint, 10, 0, 100 * kFixedOne, kFixedOne);
    gBuiltIn[2] = MakeUnit(kUnitCentimetre, 10, 0, 2 * kFixedOne, kCentimetrePoints);
    gBuiltIn[3] = MakeUnit(kUnitPica, 12, 0, 2 * kFixedOne, 12 * kFixedOne);
    for (int i = 0; i < kBuiltInUnits; ++i)
        SetUnitName(&gBuiltIn[i], kFirstUnitName + i);
    gMade = true;
}

const RulerUnitRecord* BuiltInUnit(int16_t kind)
{
    // Null before InitMeasurementUnits has run and for kinds outside inch to pica, so callers must
    // test the result.
    if (!gMade || kind < kUnitInch || kind > kUnitPica)
        return nullptr;
    return &gBuiltIn[kind - 1];
}

// Gives the document its own copies: the four built-in units, an inch in tenths, and a point with
// a scale of 100 to 1. Record 0, the inch, becomes the current unit and supplies the label.
void InitRulerUnitDefaults()
{
    if (!gMade)
        InitMeasurementUnits();
    DocumentState& doc = TheDocumentState();
    // The copy below writes all six records at once, so the document's field must have exactly
    // that size.
    static_assert(sizeof doc.rulerUnitRecords == kDocumentUnits * sizeof(RulerUnitRecord), "six unit records");
    RulerUnitRecord units[kDocumentUnits];
    for (int i = 0; i < kBuiltInUnits; ++i)
        units[i] = gBuiltIn[i];
    units[4] = gBuiltIn[0];
    units[4].subdivisions = 10;
    SetUnitName(&units[4], kInchShortName);
    units[5] = gBuiltIn[1];
    units[5].scaleNumerator = 100 * kFixedOne;
    SetUnitName(&units[5], kPointScaledName);
    std::memcpy(doc.rulerUnitRecords, units, sizeof units);
    doc.rulerUnitWord = 0;
    std::memset(doc.unitLabels, 0, sizeof doc.unitLabels);
    std::memcpy(doc.unitLabels, units[0].name, sizeof units[0].name);
}
