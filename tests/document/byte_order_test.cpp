/*
 * Checks the walk that reverses byte order in document records, and the conversion of Macintosh
 * text and font names. A record is described by a list of items, each a kind, a count and a
 * parameter; the walk follows the list over the bytes in place and returns how many bytes it
 * covered. Swapping twice restores the input, so the same list serves both directions, and several
 * tests rely on that. Other tests write big-endian bytes at fixed offsets, convert them and read
 * the fields back through the record structures. The tests share helpers but no changing state, so
 * their order does not matter.
 */
#include <cstddef>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/byte_order.h"
#include "document/byte_order_conversion.h"
#include "document/document_state.h"
#include "document/mac_charset.h"
#include "document/object_table.h"

namespace {

// Neighbouring bytes differ by 7 modulo 256 (3, 10, 17 and so on), and a value comes back only
// after 256 bytes. A swapped field therefore cannot look unchanged by chance.
std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

// Packs each item into five bytes: the kind, then the count and the parameter as 16-bit values
// with the low byte first. {5, 1, 2} becomes 5, 1, 0, 2, 0.
std::vector<uint8_t> Items(std::initializer_list<std::array<int, 3>> items)
{
    std::vector<uint8_t> out;
    for (const auto& item : items) {
        out.push_back(static_cast<uint8_t>(item[0]));
        out.push_back(static_cast<uint8_t>(item[1]));
        out.push_back(static_cast<uint8_t>(item[1] >> 8));
        out.push_back(static_cast<uint8_t>(item[2]));
        out.push_back(static_cast<uint8_t>(item[2] >> 8));
    }
    return out;
}

} // namespace

TEST(RecordByteOrder, EveryTemplateCoversItsRecordAndUndoesItself)
{
    struct Case {
        RecordTemplate which;
        int32_t size;
    };
    const Case cases[] = {
        {RecordTemplate::DocumentHeader, 56}, {RecordTemplate::SettingsBlock, 2100},
        {RecordTemplate::ObjectRecord, 86}, {RecordTemplate::LayerRecord, 42},
        {RecordTemplate::OldViewRecord, 26}, {RecordTemplate::SprayShapeHeader, 14},
        {RecordTemplate::DashRecord, 58}, {RecordTemplate::DashRegistryElement, 60},
        {RecordTemplate::NamedColor, 46}, {RecordTemplate::SharedArrowhead, 34},
        {RecordTemplate::LineData, 46}, {RecordTemplate::ArcData, 48},
        {RecordTemplate::EffectPointPair, 16}, {RecordTemplate::EffectTrailingEntry, 8},
        {RecordTemplate::TextHeader, 38}, {RecordTemplate::TextLayoutBlock, 20},
        {RecordTemplate::TextLineStartExtended, 6}, {RecordTemplate::TextLineStartPlain, 4},
        {RecordTemplate::TextStyleRunExtended, 50}, {RecordTemplate::TextStyleRunPlain, 18},
        {RecordTemplate::TextEntry8Extended, 8}, {RecordTemplate::TextExtendedBlock, 64},
        {RecordTemplate::TextEntry6, 6}, {RecordTemplate::TextOptionBlock, 20},
        {RecordTemplate::TextOptionEntry, 8}, {RecordTemplate::TextOptionTail, 14},
        {RecordTemplate::OldTextTrailer, 96},
    };
    // Adding a record template without adding a case here stops the build.
    static_assert(std::size(cases) == static_cast<size_t>(RecordTemplate::Count));
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.which));
        const uint8_t* items = GetRecordTemplate(c.which);
        ASSERT_NE(items, nullptr);
        // Four bytes more than the record needs. They must come through unchanged, which shows
        // that the walk stops at the record's end.
        const std::vector<uint8_t> original = Pattern(static_cast<size_t>(c.size) + 4);
        std::vector<uint8_t> bytes = original;
        EXPECT_EQ(ConvertRecordByteOrder(bytes.data(), items), c.size);
        EXPECT_NE(bytes, original);
        EXPECT_TRUE(std::equal(bytes.end() - 4, bytes.end(), original.end() - 4));
        // The second pass over the same bytes has to bring back the original pattern exactly.
        EXPECT_EQ(ConvertRecordByteOrder(bytes.data(), items), c.size);
        EXPECT_EQ(bytes, original);
    }
    // Sizes by sub-template number. Numbers 25 and 26 have no template, so a call to them covers 0
    // bytes and GetSubTemplate gives null for them.
    const int32_t subSizes[kSubTemplateCount] = {56, 2100, 4, 16, 6, 54, 42, 38, 8, 44, 30, 14, 86, 20,
                                                 50, 8, 64, 6, 6, 6, 8, 26, 32, 58, 8, 0, 0, 38};
    for (int16_t n = 0; n < kSubTemplateCount; ++n) {
        SCOPED_TRACE(n);
        // The outer list holds one call of sub-template n and the end item 127. The call covers no
        // bytes of its own, so the result is the size of the sub-template.
        const std::vector<uint8_t> call = Items({{5, 1, n}, {127, 0, 0}});
        // 2100 bytes are enough for the largest entry in subSizes.
        std::vector<uint8_t> bytes = Pattern(2100);
        EXPECT_EQ(ConvertRecordByteOrder(bytes.data(), call.data()), subSizes[n]);
        EXPECT_EQ(GetSubTemplate(n) == nullptr, subSizes[n] == 0);
    }
}

TEST(RecordByteOrder, ObjectRecordFromMacintoshOrder)
{
    uint8_t mac[86] = {};
    WriteBE16(mac + 0, 0x0102);       // bounds.left
    WriteBE16(mac + 6, 0xFFFE);       // bounds.bottom
    mac[8] = kKindLine;
    mac[9] = 3;                       // pen width
    WriteBE16(mac + 16, kObjectHasDash | kObjectSmoothed);
    WriteBE32(mac + 18, 0x00031234);  // data offset and block, one long there
    WriteBE32(mac + 22, 0x00010020);  // data size
    WriteBE16(mac + 36, 77);          // next attached
    WriteBE16(mac + 68, 0x8001);      // last fraction word
    WriteBE32(mac + 70, 0x11223344);
    WriteBE32(mac + 78, 0x00058000);  // linkOffset v
    std::memcpy(mac + 82, "TOOL", 4);

    ObjectRecord record;
    EXPECT_EQ(ConvertRecordByteOrderTo(mac, &record, GetRecordTemplate(RecordTemplate::ObjectRecord)), 86);
    // The unary plus hands EXPECT_EQ, which takes its arguments by reference, a plain value and
    // not the record's field.
    EXPECT_EQ(+record.bounds[0], 0x0102);
    EXPECT_EQ(+record.bounds[3], -2);
    EXPECT_EQ(+record.kind, kKindLine);
    EXPECT_EQ(+record.penWidth, 3);
    EXPECT_EQ(+record.flags, kObjectHasDash | kObjectSmoothed);
    // The long 00 03 12 34 is reversed as a whole to 34 12 03 00. Read as two little-endian words,
    // that gives 0x1234 for the offset and then 3 for the block. Swapping it as two separate words
    // would exchange the two fields.
    EXPECT_EQ(+record.dataOffset, 0x1234);
    EXPECT_EQ(+record.dataBlock, 3);
    EXPECT_EQ(+record.dataSize, 0x00010020u);
    EXPECT_EQ(+record.nextAttached, 77);
    EXPECT_EQ(+record.boundsFrac[3], 0x8001);
    EXPECT_EQ(+record.reserved70, 0x11223344);
    EXPECT_EQ(+record.linkOffset[1], 0x00058000);
    EXPECT_EQ(std::memcmp(&record.toolCode, "TOOL", 4), 0); // a code keeps its byte order
    // The source was converted in place too.
    EXPECT_EQ(std::memcmp(mac, &record, 86), 0);
}

TEST(RecordByteOrder, SettingsBlockFieldsAtTheirStateOffsets)
{
    std::vector<uint8_t> state(kDocumentStateBytes, 0);
    // The fields are written at offsets from the start of the state, but the walk starts at the
    // block. Its 2100 bytes end with the word at 2104, so the block begins at offset 6.
    uint8_t* block = state.data() + kSettingsBlockOffset;
    WriteBE32(state.data() + 6, 5);                 // object data block count
    WriteBE32(state.data() + 10, 0x00480000);       // resolution 72.0
    const uint8_t extended[10] = {0x40, 0x05, 0xA0, 0, 0, 0, 0, 0, 0, 0}; // 10.0, big-endian
    std::memcpy(state.data() + 14, extended, 10);
    WriteBE16(state.data() + 24, 0xFFF6);           // grid origin h -10
    std::memcpy(state.data() + 224, "kept bytes", 10);
    WriteBE16(state.data() + 2104, 0x0203);         // the last word of the block

    EXPECT_EQ(ConvertRecordByteOrder(block, GetRecordTemplate(RecordTemplate::SettingsBlock)), 2100);
    DocumentState doc;
    std::memcpy(&doc, state.data(), sizeof doc);
    EXPECT_EQ(+doc.objectDataBlockCount, 5);
    EXPECT_EQ(+doc.resolution, 0x00480000);
    const uint8_t littleExtended[10] = {0, 0, 0, 0, 0, 0, 0, 0xA0, 0x05, 0x40};
    // The ten bytes are reversed as one number, so the sign and exponent that came first are now
    // last.
    EXPECT_EQ(std::memcmp(doc.layoutSpacing.bytes, littleExtended, 10), 0);
    EXPECT_EQ(+doc.gridOriginH, -10);
    EXPECT_EQ(std::memcmp(state.data() + 224, "kept bytes", 10), 0);
    EXPECT_EQ(ReadLE16(state.data() + 2104), 0x0203);
}

TEST(RecordByteOrder, TemplateWalk)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> items;
        int32_t covered;
        std::vector<uint8_t> expected; // of the bytes 0..11
    };
    // In the first case sub-template 2 swaps two words and the outer list swaps a third, 6 bytes
    // in all. In the no-ops case the 4 covered bytes come from kinds 8 and 10: the first two stay
    // and the next two are swapped. In the last case one byte is skipped and ten are reversed,
    // which makes 11.
    const Case cases[] = {
        // A sub-template returns to the caller's next item.
        {"sub then short", Items({{5, 1, 2}, {1, 1, 0}, {127, 0, 0}}), 6,
         {1, 0, 3, 2, 5, 4, 6, 7, 8, 9, 10, 11}},
        // 126 at the outermost level ends the walk.
        {"outer 126", Items({{2, 1, 0}, {126, 0, 0}, {1, 1, 0}}), 4,
         {3, 2, 1, 0, 4, 5, 6, 7, 8, 9, 10, 11}},
        // Count 0, unused sub-template numbers and unknown kinds do nothing.
        {"no-ops", Items({{1, 0, 0}, {5, 1, 25}, {50, 3, 0}, {8, 2, 0}, {10, 1, 0}, {127, 0, 0}}), 4,
         {0, 1, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"extended", Items({{0, 1, 0}, {4, 1, 0}, {127, 0, 0}}), 11,
         {0, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        EXPECT_EQ(ConvertRecordByteOrder(bytes.data(), c.items.data()), c.covered);
        EXPECT_EQ(bytes, c.expected);
    }
}

TEST(RecordByteOrder, SwapsReachUnalignedFields)
{
    uint8_t bytes[13] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    SwapBytesShort(bytes + 1);
    EXPECT_EQ(bytes[1], 2);
    EXPECT_EQ(bytes[2], 1);
    // Bytes 3 4 5 6 become 6 5 4 3, which read low byte first is 0x03040506. The fixed swap that
    // follows undoes this, so the extended swap starts again from ascending bytes.
    SwapBytesLong(bytes + 3);
    EXPECT_EQ(ReadLE32(bytes + 3), 0x03040506u);
    SwapBytesFixed(bytes + 3);
    EXPECT_EQ(ReadLE32(bytes + 3), 0x06050403u);
    SwapBytesExtended(bytes + 3);
    const uint8_t expected[13] = {0, 2, 1, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3};
    EXPECT_EQ(std::memcmp(bytes, expected, 13), 0);
}

TEST(MacCharacters, TableMapsTheListedCodesAndKeepsTheRest)
{
    const uint8_t* table = MacCharTable();
    for (int c = 0; c < 0x80; ++c)
        EXPECT_EQ(table[c], c);
    // The characters with no Windows counterpart keep their codes.
    for (int c : {0xA2, 0xA3, 0xA9, 0xAD, 0xB0, 0xB1, 0xB2, 0xB3, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA,
                  0xBD, 0xC3, 0xC5, 0xC6, 0xD7, 0xDE, 0xDF, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF})
        EXPECT_EQ(table[c], c) << std::hex << c;

    uint8_t text[] = {'A', 0x8A, 0xCA, 0xDA, 0xF0, 0xD2, 0xD3, 0xA5, 0xD8};
    // One byte is replaced by one byte, so the text keeps its length and can be converted where it
    // stands.
    ConvertMacText(text, sizeof text);
    const uint8_t windows[] = {'A', 0xE4, ' ', '/', 'M', 0x93, 0x94, 0x95, 0xFF};
    EXPECT_EQ(std::memcmp(text, windows, sizeof text), 0);
}

TEST(MacCharacters, MappedCodesRoundTrip)
{
    // Non-breaking space, fraction slash and 0xF0 fold onto plain ASCII; every
    // other mapped code has a distinct image, so converted text maps back.
    // A code without counterpart keeps its value, which may also be the image
    // of a mapped code (0xBF becomes 0xF8 while 0xF8 stays): such text cannot
    // be told apart after conversion.
    const uint8_t* table = MacCharTable();
    // The inverse table: for a Windows code, the Macintosh code that maps to it, or -1 while none
    // has been found.
    int back[256];
    std::fill(std::begin(back), std::end(back), -1);
    int mapped = 0;
    for (int c = 0x80; c < 0x100; ++c) {
        if (table[c] == c)
            continue;
        ++mapped;
        if (c == 0xCA || c == 0xDA || c == 0xF0) {
            EXPECT_LT(table[c], 0x80);
            continue;
        }
        // Apart from the three folded codes, a mapped code stays in the upper half and so cannot
        // collide with ASCII.
        ASSERT_GE(table[c], 0x80) << std::hex << c;
        EXPECT_EQ(back[table[c]], -1) << "two codes map to " << std::hex << int(table[c]);
        back[table[c]] = c;
    }
    // Of the 128 upper codes, the 29 listed in the previous test keep their value, which leaves
    // 99.
    EXPECT_EQ(mapped, 99);
    EXPECT_EQ(back[0xF8], 0xBF);
    EXPECT_EQ(table[0xF8], 0xF8);
}

TEST(MacCharacters, FontNamePrefix)
{
    struct Case {
        const char* counted; // body; the length byte is added
        const char* string;
        int16_t match;
    };
    // The cases fit a comparison of at most five characters that minds upper and lower case. Genev
    // matches Geneva because the first five agree, while Gene fails because it ends before the
    // fifth.
    const Case cases[] = {
        {"Geneva", "Genev", 1}, {"Geneva Bold", "Geneva", 1}, {"Genev", "Geneva", 1},
        {"Gene", "Geneva", 0}, {"Geneva", "Gene", 0}, {"geneva", "Geneva", 0},
        {"Times", "Times", 1}, {"", "", 1}, {"Tim", "Tim", 1},
    };
    for (const Case& c : cases) {
        uint8_t name[64];
        // The name is a counted string: a length byte, then the characters with no terminator. The
        // buffer has room for 63 of them.
        name[0] = static_cast<uint8_t>(std::strlen(c.counted));
        std::memcpy(name + 1, c.counted, name[0]);
        EXPECT_EQ(MatchFontNamePrefix(name, c.string), c.match) << c.counted << " / " << c.string;
    }
}
