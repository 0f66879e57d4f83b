#include "shapes/kinds/segment_readout.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/counted_string.h"
#include "core/measurement.h"
#include "document/object_table.h"
#include "render/mac_primitives_numbers.h"
#include "shapes/kinds/arc_geometry.h"
#include "shapes/kinds/line_objects.h"

namespace {

constexpr int32_t kAppGlobalReadoutText = 10;
constexpr int32_t kAppGlobalEditingMode = 29;
constexpr int32_t kAppGlobalEditedPaintObject = 35;
constexpr int32_t kAppGlobalScreenAngles = 135;
constexpr int32_t kAppGlobalDoubleByteText = 301;
constexpr int16_t kPaintEditing = 30;

// A length in a magnified paint object counts its own pixels.
Fixed PaintEditingLength(Fixed length)
{
    if (GetAppGlobalShort(kAppGlobalEditingMode) != kPaintEditing)
        return length;
    int16_t object = GetAppGlobalShort(kAppGlobalEditedPaintObject);
    if (!IsObjectIdInUse(object))
        return length;
    int16_t magnification = GetObjectRecord(object)->param3;
    // 0 is no magnification a document could mean; it would divide by zero.
    if (magnification == 1 || magnification == 0)
        return length;
    return length / -magnification;
}

}  // namespace

void FormatSegmentReadout(int16_t dh, int16_t dv, Fixed length)
{
    uint8_t* readout = AppGlobalAddress(kAppGlobalReadoutText);
    uint16_t room = AppGlobalSize(kAppGlobalReadoutText);
    if (!readout || room < 2)
        return;
    length = PaintEditingLength(length);
    int16_t angle = VectorAngleDegrees(dh, dv);
    Str255 text;
    FormatMeasurement(length, text);
    if (GetAppGlobalShort(kAppGlobalScreenAngles) == 0)
        angle = ScreenToMacAngle(angle);
    if (angle < 0)
        angle = static_cast<int16_t>(angle + 360);
    Str255 suffix = {1, ' '};
    unsigned char digits[12];
    NumToString(angle, digits);
    PStrCat(suffix, digits);
    if (GetAppGlobalByte(kAppGlobalDoubleByteText) != 0) {
        PStrAppendChar(suffix, static_cast<char>(0x81));
        PStrAppendChar(suffix, static_cast<char>(0x8B));
    } else {
        PStrAppendChar(suffix, static_cast<char>(0xB0));
    }
    PStrCat(text, suffix);
    // The readout's own room is smaller than a counted string's.
    size_t n = text[0] < room - 1 ? text[0] : static_cast<size_t>(room - 1);
    std::memcpy(readout + 1, text + 1, n);
    readout[0] = static_cast<unsigned char>(n);
}
