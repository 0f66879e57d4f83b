/*
 * Turns a unit record into the numbers the rulers draw with. SetUnitScale fills in a record's
 * points per unit, for the screen or the document, and SetRulerUnit copies the record into the
 * document state, where points per unit times label step becomes the label distance. A refilled
 * record therefore changes nothing in the document until SetRulerUnit runs again.
 */
#include "shell/document/ruler_units.h"

#include "core/extended.h"
#include "document/document_state.h"
#include "render/draw_port.h"

namespace {

constexpr long double kScreenPixelsPerInch = 75.0L;
constexpr long double kCentimetresPerInch = 2.54L;
constexpr long double kPointsPerPica = 12.0L;
constexpr long double kPicasPerInch = 6.0L;

Fixed WholePart(Fixed value)
{
    return static_cast<Fixed>(static_cast<uint32_t>(value) & 0xFFFF0000u);
}

} // namespace

void SetRulerUnit(const RulerUnitRecord* unit, int16_t scaled)
{
    if (!unit)
        return;
    DocumentState& doc = TheDocumentState();
    doc.rulerWord82 = unit->kind;
    doc.rulerWord84 = unit->subdivisions;
    doc.rulerWord86 = unit->levelOffset;
    doc.rulerWord90 = unit->levels;
    int16_t step = static_cast<int16_t>(unit->labelStep >> 16);
    Fixed distance = unit->pointsPerUnit;
    if (scaled && unit->scaleNumerator != 0 && unit->scaleDenominator != 0) {
        // The step grows as the distance shrinks: 72 points per unit and label step 1 at scale 1
        // to 4 give step 4 and 18 points, so labels stay 72 points apart.
        long double ratio = Fix2X(unit->scaleDenominator) / Fix2X(unit->scaleNumerator);
        long double scaledStep = ratio * Fix2X(unit->labelStep);
        step = scaledStep >= 1.0L && scaledStep < 32767.0L ? static_cast<int16_t>(scaledStep) : 1;
        if (step < 1)
            step = 1;
        distance = X2Fix(Fix2X(unit->pointsPerUnit) * Fix2X(unit->scaleNumerator) / Fix2X(unit->scaleDenominator));
    }
    doc.rulerUnit = step;
    doc.resolution = FixMul(distance, static_cast<Fixed>(step) << 16);
}

void SetUnitScale(RulerUnitRecord* unit, int16_t screen)
{
    if (!unit)
        return;
    long double inch = screen ? kScreenPixelsPerInch : static_cast<long double>(GetDocResolution());
    switch (unit->kind) {
    case kUnitInch:
        unit->pointsPerUnit = WholePart(X2Fix(inch));
        break;
    case kUnitPoint:
        unit->pointsPerUnit = kFixedOne;
        break;
    case kUnitCentimetre:
        unit->pointsPerUnit = X2Fix(inch / kCentimetresPerInch);
        break;
    case kUnitPica:
        // On screen 75 / 6 is 12.5, which is cut to 12.
        unit->pointsPerUnit = WholePart(X2Fix(screen ? inch / kPicasPerInch : kPointsPerPica));
        break;
    default:
        // A zero distance makes the ruler draw its band without ticks.
        unit->pointsPerUnit = 0;
        break;
    }
}
