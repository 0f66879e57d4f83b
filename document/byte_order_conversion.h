// In-place conversion of records written in Macintosh (big-endian) byte order.
//
// A record's layout is described by a field template: a run of 5-byte items
// {u8 kind, u16 count, u16 argument} (16-bit words little-endian). Each item
// repeats its action count times over a running offset:
//   0, 8, 12        keep 1 byte
//   1, 9, 10, 11    reverse 2 bytes
//   2, 3, 7, 13     reverse 4 bytes
//   4               reverse 10 bytes (an 80-bit real)
//   5               run the numbered sub-template, then go on
//   126             end of a sub-template (at the outermost level: the end)
//   127             end of the template
// Any other kind does nothing. The walk answers the bytes it covered.
#pragma once

#include <cstdint>

constexpr int32_t kTemplateItemBytes = 5;
constexpr int32_t kTemplateNestingLimit = 20;
constexpr int16_t kSubTemplateCount = 28;

// Reverse the 2, 4 or 10 bytes at address (which need not be aligned).
void SwapBytesShort(void* address);
void SwapBytesLong(void* address);
void SwapBytesFixed(void* address);
void SwapBytesExtended(void* address);

// Converts the record in place; answers the bytes covered.
int32_t ConvertRecordByteOrder(void* record, const void* fieldTemplate);

// Converts source in place, then copies the covered bytes to destination when
// the two differ; answers the bytes covered.
int16_t ConvertRecordByteOrderTo(void* source, void* destination, const void* fieldTemplate);

// The templates the document reader applies, by record.
enum class RecordTemplate : uint8_t {
    DocumentHeader,
    SettingsBlock,
    ObjectRecord,
    LayerRecord,
    OldViewRecord,
    SprayShapeHeader,
    DashRecord,
    DashRegistryElement,
    NamedColor,
    SharedArrowhead,
    LineData,
    ArcData,
    EffectPointPair,
    EffectTrailingEntry,
    TextHeader,
    TextLayoutBlock,
    TextLineStartExtended,
    TextLineStartPlain,
    TextStyleRunExtended,
    TextStyleRunPlain,
    TextEntry8Extended,
    TextExtendedBlock,
    TextEntry6,
    TextOptionBlock,
    TextOptionEntry,
    TextOptionTail,
    OldTextTrailer,
    Count
};

// The template's items (ending in 127), or null when it could not be built.
const uint8_t* GetRecordTemplate(RecordTemplate which);

// Sub-template number (0..27; 25 and 26 are unused and answer null).
const uint8_t* GetSubTemplate(int16_t number);
