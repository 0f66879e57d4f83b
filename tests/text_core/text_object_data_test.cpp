// Text object data: the stored layout read in place, the checks on damaged
// blocks, and the small queries.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "document/object_data.h"
#include "fuzz/text_object_data_entry.h"
#include "tests/text_core/text_fixture.h"
#include "text/text_edit.h"
#include "text/text_object_data.h"

namespace {

// The parts of a block, written field by field in little-endian order.
struct BlockParts {
    // The defaults together form a sound block: five characters in one run of style 0, forming a
    // single line. A test changes just the parts it is about, and Block derives the lengths from
    // the sizes of these members.
    std::string text = "Hello";
    // Each pair is the run's first character and its style index. The closing sentinel run isn't
    // listed here, because Block appends it.
    std::vector<std::pair<uint32_t, uint16_t>> runs = {{0, 0}};
    uint16_t styles = 1;
    // Holds one entry more than there are lines, the last being the end of the text: {0, 5} is one
    // line of five characters.
    std::vector<uint32_t> lineStarts = {0, 5};
    uint32_t layoutFlags = 0;
    // Written independently of computedTabs and stops, so a test that wants them to agree has to
    // set all of them.
    int32_t tabCount = 0;
    uint32_t computedTabs = 0;  // entries
    std::vector<std::pair<int32_t, uint16_t>> stops;
    std::vector<uint8_t> extension;
    std::vector<uint8_t> reserved;
    // When false, Block writes the older layout and stops after the line metrics, so layoutFlags,
    // tabs, extension and reserved have no effect.
    bool extended = true;
    // When false, four other bytes replace the header's tag while all lengths stay right, so
    // nothing but the tag differs from a sound block.
    bool tagged = true;
    int16_t justification = 0;
    int16_t maxWordSpacing = 10;
};

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    // Going through WriteLE16 fixes the byte order in the block whatever the order of the machine
    // running the test.
    uint8_t b[2];
    WriteLE16(b, v);
    out.insert(out.end(), b, b + 2);
}
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t b[4];
    WriteLE32(b, v);
    out.insert(out.end(), b, b + 4);
}

std::vector<uint8_t> Block(const BlockParts& s)
{
    // Counts the entries of lineStarts, one more than the lines of text. The metrics, flags and
    // widths get this many entries too, while the header stores the count less one.
    uint32_t lines = static_cast<uint32_t>(s.lineStarts.size());
    // The older layout: 4-byte runs, 18-byte styles, no pad.
    uint32_t styleRecord = s.extended ? 20 + 6 * static_cast<uint32_t>(s.runs.size() + 1)
                                      : 20 + 4 * static_cast<uint32_t>(s.runs.size() + 1);
    uint32_t styleBytes = s.extended ? 50 : 18;
    std::vector<uint8_t> out;
    // The head is 38 bytes, and the damage table relies on its offsets: the text length is at 18,
    // the style record length at 26 and the line metrics length at 30. Adding or moving a field
    // here shifts them all.
    Put16(out, 3);                 // font
    out.push_back(0);              // face
    out.push_back(0);
    Put16(out, 12);                // size
    Put16(out, 0), Put16(out, 0), Put16(out, 0);
    Put16(out, 0);
    Put16(out, s.extended ? kExtendedTextMark : 0);
    Put16(out, static_cast<uint16_t>(s.justification));
    // The length leaves out the padding byte, so a reader has to work out the padding from an odd
    // length.
    Put32(out, static_cast<uint32_t>(s.text.size()));
    Put16(out, 0), Put16(out, 0);  // transform, rotation
    Put32(out, styleRecord);
    Put32(out, 8 * lines);
    Put32(out, styleBytes * s.styles);
    out.insert(out.end(), s.text.begin(), s.text.end());
    if (s.extended && s.text.size() % 2)
        out.push_back(0);
    // The run count excludes the sentinel, though the style record length computed above includes
    // its entry. With one run, the extended record is 20 + 6 * 2 = 32 bytes.
    Put16(out, static_cast<uint16_t>(s.runs.size()));
    Put16(out, s.styles);
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);
    for (auto [start, style] : s.runs) {
        if (s.extended)
            Put32(out, start);
        else
            Put16(out, static_cast<uint16_t>(start));
        Put16(out, style);
    }
    // The sentinel starts one past the text length, so "Hello" gets 6. The comma operator keeps
    // both writes in one statement, in this order, under an if without braces.
    if (s.extended)
        Put32(out, static_cast<uint32_t>(s.text.size() + 1)), Put16(out, kStyleRunSentinel);
    else
        Put16(out, static_cast<uint16_t>(s.text.size() + 1)), Put16(out, kStyleRunSentinel);
    // Styles are zero except for two words. The size grows with the index, 12 for style 0 and 13
    // for style 1, so a test can tell which entry it reached.
    for (uint16_t i = 0; i < s.styles; ++i) {
        std::vector<uint8_t> style(styleBytes, 0);
        WriteLE16(style.data() + 6, 3);
        WriteLE16(style.data() + 10, static_cast<uint16_t>(12 + i));
        out.insert(out.end(), style.begin(), style.end());
    }
    // Heights differ by line too, 14 for the first and 15 for the second, as 16.16 fixed-point
    // values with the whole part in the upper half.
    for (uint32_t i = 0; i < lines; ++i)
        Put32(out, static_cast<uint32_t>(14 + i) << 16), Put32(out, 11u << 16);
    if (!s.extended)
        return out;
    // Start of the 120-byte header that HeaderAt locates. The tag follows this word at offset 2,
    // the layout flags are at 6 and the line count is at 10.
    Put16(out, 2);
    if (s.tagged)
        out.insert(out.end(), {0x54, 0x72, 0x52, 0x32});
    else
        out.insert(out.end(), {'X', 'X', 'X', 'X'});
    Put32(out, s.layoutFlags);
    Put16(out, static_cast<uint16_t>(lines - 1));
    // Byte lengths of the starts, flags and widths, at header offsets 12, 16 and 20. The tables
    // have to be written below in this same order, since each one begins where the previous one
    // ends.
    Put32(out, 4 * lines), Put32(out, 2 * lines), Put32(out, 4 * lines);
    Put32(out, 6 * s.computedTabs);
    // The ruler has a 6-byte head even without stops, so its length is never 0 here. Two stops
    // give 6 + 12 = 18.
    Put32(out, 6 + 6 * static_cast<uint32_t>(s.stops.size()));
    Put32(out, static_cast<uint32_t>(s.extension.size()));
    Put32(out, static_cast<uint32_t>(s.reserved.size()));
    Put32(out, 2u << 16), Put32(out, 1u << 16), Put32(out, 11u << 16);
    Put32(out, static_cast<uint32_t>(s.tabCount));
    Put16(out, static_cast<uint16_t>(s.maxWordSpacing)), Put16(out, 0);
    // Fills the header from offset 60 up to 120, where the line starts begin.
    for (int i = 0; i < 15; ++i)
        Put32(out, 0);
    for (uint32_t start : s.lineStarts)
        Put32(out, start);
    // Marks the last real line, not the extra closing entry: with three entries the flag lands on
    // index 1.
    for (uint32_t i = 0; i < lines; ++i)
        Put16(out, static_cast<uint16_t>(i + 2 == lines ? kLineParagraphEnd : 0));
    for (uint32_t i = 0; i < lines; ++i)
        Put32(out, static_cast<uint32_t>(30 + i) << 16);
    for (uint32_t i = 0; i < s.computedTabs; ++i)
        Put32(out, 10u << 16), Put16(out, 0);
    Put32(out, 36u << 16), Put16(out, static_cast<uint16_t>(s.stops.size()));
    for (auto [position, kind] : s.stops)
        Put32(out, static_cast<uint32_t>(position)), Put16(out, kind);
    // With no reserved bytes the extension ends the block. The damage entries depend on that when
    // they find it by subtracting its size from the block size.
    out.insert(out.end(), s.extension.begin(), s.extension.end());
    out.insert(out.end(), s.reserved.begin(), s.reserved.end());
    return out;
}

// An extension header with flags, bands and an optional frame.
std::vector<uint8_t> Extension(uint16_t flags, uint16_t bands, bool frame, int16_t bandHeight = 10)
{
    // The fixed part is 20 bytes, with the flags at 0, the band height at 6 and the band count at
    // 16. Each band adds 8 bytes and a frame 14. The flags aren't checked against the bands or
    // frame, so a test can make them disagree.
    std::vector<uint8_t> out;
    Put16(out, flags);
    out.insert(out.end(), {'T', 'o', 'o', 'l'});
    Put16(out, static_cast<uint16_t>(bandHeight));
    Put32(out, 0), Put32(out, 40u << 16);
    Put16(out, bands), Put16(out, 0);
    for (uint16_t i = 0; i < bands; ++i)
        Put32(out, 0), Put32(out, 100u << 16);
    // The seven words are numbered from 1, so a reader that lands on the frame can be recognised
    // by finding 1 first.
    if (frame)
        for (int i = 0; i < 7; ++i)
            Put16(out, static_cast<uint16_t>(i + 1));
    return out;
}

// Puts blocks into document objects and cleans up after loading. A state's pointers may lead
// straight into the object's data, so tests read the state before calling Close.
class TextObjectData : public TextPortTest {
protected:
    int16_t MakeText(const std::vector<uint8_t>& bytes, uint8_t kind = kKindText)
    {
        // The kind is a parameter so that the same bytes can be stored in an object that isn't a
        // text.
        int16_t id = MakeObject(kind);
        ObjectRecord* r = GetObjectRecord(id);
        // The order is left, top, right, bottom; tests later find 10, 110 and 60 again in the
        // state's rectangles.
        r->bounds[0] = 10, r->bounds[1] = 20, r->bounds[2] = 110, r->bounds[3] = 60;
        // The copy supplies a writable pointer, which the const argument can't. The size check is
        // an EXPECT because gtest's ASSERT macros can't be used in a function that returns a
        // value.
        std::vector<uint8_t> copy = bytes;
        EXPECT_EQ(SetObjectData(id, copy.data(), static_cast<int32_t>(copy.size())), 1);
        return id;
    }
    void Close(TextLayoutState& state, Handle buffer)
    {
        // Loading may give no buffer, yet the font cache is released in either case, so tests call
        // Close after failed loads as well.
        if (buffer)
            DisposeHandle(buffer);
        EndDrawingFreeFontCache(state.fontCache);
    }
};

TEST_F(TextObjectData, AnOddTextIsPaddedAndTheStyleRecordFollows)
{
    struct Case {
        std::string text;
        uint32_t styleRecordAt;
    } cases[] = {{"Hello", 44}, {"", 38}, {"Hi", 40}};
    // The expected place is 38 plus the padded length: five characters end at 43 and are padded to
    // 44, while empty and even texts need no padding. The older layout gives 43 for "Hello".
    for (const Case& c : cases) {
        BlockParts parts;
        parts.text = c.text;
        parts.lineStarts = {0, static_cast<uint32_t>(c.text.size())};
        std::vector<uint8_t> bytes = Block(parts);
        TextDataLayout layout;
        ASSERT_EQ(CheckTextObjectData(bytes.data(), static_cast<uint32_t>(bytes.size()), &layout), kTextDataSound)
            << c.text;
        EXPECT_EQ(layout.styleRecordAt, c.styleRecordAt) << c.text;
        EXPECT_EQ(layout.totalSize, bytes.size()) << c.text;
        // The older layout keeps the text unpadded.
        parts.extended = false;
        bytes = Block(parts);
        ASSERT_EQ(CheckTextObjectData(bytes.data(), static_cast<uint32_t>(bytes.size()), &layout), kTextDataOldLayout);
        EXPECT_EQ(layout.styleRecordAt, 38 + c.text.size()) << c.text;
    }
}

TEST_F(TextObjectData, LoadedStatePointsIntoTheBlock)
{
    BlockParts parts;
    parts.text = "one two\rthree";
    parts.runs = {{0, 0}, {4, 1}};
    parts.styles = 2;
    // Three starts make two lines: the first is "one two" with its carriage return, characters 0
    // to 7, and the second is "three", from 8 to 13.
    parts.lineStarts = {0, 8, 13};
    parts.tabCount = 1;
    parts.computedTabs = 2;
    parts.stops = {{50 << 16, kTabRight}};
    parts.justification = 1;
    parts.maxWordSpacing = 7;
    parts.reserved = {1, 2, 3};
    int16_t id = MakeText(Block(parts));
    int16_t fontCheck = GetAppGlobalShort(kAppGlobalFontCheck);
    // Font checking is switched on just for the load, so that layoutFlags can be compared with
    // exactly 0 below. The old value goes back before any expectation runs.
    SetAppGlobalShort(kAppGlobalFontCheck, 1);
    TextLayoutState state;
    Handle buffer = LoadTextObjectState(id, &state);
    SetAppGlobalShort(kAppGlobalFontCheck, fontCheck);
    const uint8_t* data = static_cast<const uint8_t*>(GetObjectDataPtr(id));
    // Comparing addresses shows that the text is used in place at offset 38 and not copied.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(state.text), data + 38);
    EXPECT_EQ(TECurrentText(), state.text);
    EXPECT_EQ(state.textLength, 13);
    EXPECT_EQ(state.justification, 1);
    EXPECT_EQ(state.lineCount, 2);
    EXPECT_EQ(state.lineStarts[1], 8);
    EXPECT_EQ(state.lineStarts[2], 13);
    EXPECT_EQ(state.lineFlags[1], kLineParagraphEnd);
    EXPECT_EQ(state.lineWidths[1], 31 << 16);
    EXPECT_EQ(+state.lineMetrics[1].height, 15 << 16);
    // The unary plus gives EXPECT_EQ a computed value, so no reference is bound to the field
    // inside the block.
    EXPECT_EQ(+state.styleRecord->runCount, 2);
    EXPECT_EQ(+state.styleTable[1].size, 13);
    // Stored as the plain word 7 and widened to 16.16 on loading, unlike the spacing, leading and
    // ascent below, which are already stored in that form.
    EXPECT_EQ(state.maxWordSpacing, 7 << 16);
    EXPECT_EQ(state.lineSpacing, 1 << 16);
    EXPECT_EQ(state.extraLeading, 2 << 16);
    EXPECT_EQ(state.largestAscent, 11 << 16);
    EXPECT_EQ(state.tabCount, 1);
    // A freshly loaded state has its tab cursor on the first computed tab.
    EXPECT_EQ(state.tabCursor, state.tabStart);
    EXPECT_EQ(+state.tabRuler->stopCount, 1);
    EXPECT_EQ(+TETabStops(state.tabRuler)[0].kind, kTabRight);
    EXPECT_EQ(state.extension, nullptr);
    EXPECT_EQ(state.reservedBlock[2], 3);
    EXPECT_EQ(state.objectId, id);
    EXPECT_EQ(state.documentRect.left, 10);
    EXPECT_EQ(state.windowRect.right, 110);
    EXPECT_EQ(state.startCoordinate, 10);
    EXPECT_EQ(state.layoutFlags, 0u);
    Close(state, buffer);

    // While fonts are not checked every locked state counts them as missing.
    SetAppGlobalShort(kAppGlobalFontCheck, 0);
    buffer = LoadTextObjectState(id, &state);
    SetAppGlobalShort(kAppGlobalFontCheck, fontCheck);
    EXPECT_EQ(state.layoutFlags, kLayoutFontMissing);
    Close(state, buffer);
}

TEST_F(TextObjectData, AHeaderWithAnotherTagGivesTheHeadTablesOnly)
{
    BlockParts parts;
    parts.tagged = false;
    int16_t id = MakeText(Block(parts));
    TextLayoutState state;
    // The load still succeeds for the text and style record, which come before the header. The
    // line tables are reached through the header, so they stay unset.
    Handle buffer = LoadTextObjectState(id, &state);
    EXPECT_NE(state.text, nullptr);
    EXPECT_NE(state.styleRecord, nullptr);
    EXPECT_EQ(state.lineCount, 0);
    EXPECT_EQ(state.lineStarts, nullptr);
    Close(state, buffer);
    // Parsing does not compare the tag.
    TextLayoutState parsed{};
    EXPECT_EQ(ParseTextObjectData(id, &parsed), 0);
    EXPECT_EQ(parsed.lineCount, 1);
    EXPECT_EQ(parsed.documentRect.bottom, 60);
}

TEST_F(TextObjectData, ParsingRefusesOtherObjectsAndTheOlderLayout)
{
    BlockParts old;
    old.extended = false;
    BlockParts framed;
    framed.layoutFlags = kLayoutExtension;
    framed.extension = Extension(kExtensionFrame, 0, true);
    struct Case {
        const char* what;
        int16_t id;
        int16_t parsed;
        int16_t frame;
    } cases[] = {
        {"plain extended text", MakeText(Block(BlockParts{})), 0, 0},
        {"older layout", MakeText(Block(old)), -1, 0},
        {"framed text", MakeText(Block(framed)), 0, 1},
        {"a rectangle", MakeText(Block(framed), kKindRectangle), -1, 0},
        {"no object", 300, -1, 0},
    };
    for (const Case& c : cases) {
        TextLayoutState state{};
        EXPECT_EQ(ParseTextObjectData(c.id, &state), c.parsed) << c.what;
        EXPECT_EQ(TestTextFrameBit(c.id), c.frame) << c.what;
    }
}

TEST_F(TextObjectData, FrameBitNeedsBothTheLayoutFlagAndTheExtensionFlag)
{
    struct Case {
        uint32_t layoutFlags;
        uint16_t extensionFlags;
        int16_t frame;
    } cases[] = {
        {kLayoutExtension, kExtensionFrame, 1},
        {kLayoutExtension, kExtensionFrame | kExtensionShape, 1},
        {0, kExtensionFrame, 0},
        {kLayoutExtension, kExtensionShape, 0},
        {kLayoutExtension | kLayoutExtensionDraws, 0, 0},
    };
    // The third case has a complete frame in its extension but no kLayoutExtension in the header,
    // so the answer is 0 although the frame is there.
    for (const Case& c : cases) {
        BlockParts parts;
        parts.layoutFlags = c.layoutFlags;
        parts.extension = Extension(c.extensionFlags, (c.extensionFlags & kExtensionShape) ? 2 : 0,
                                   (c.extensionFlags & kExtensionFrame) != 0);
        EXPECT_EQ(TestTextFrameBit(MakeText(Block(parts))), c.frame) << c.layoutFlags << "/" << c.extensionFlags;
    }
}

TEST_F(TextObjectData, ExtensionRecordFollowsTheBands)
{
    // Both records contain three bands. Without kExtensionShape they aren't counted and the result
    // is offset 20; with it, 3 * 8 bytes are skipped and the result is 44.
    std::vector<uint8_t> plain = Extension(kExtensionFrame, 3, true);
    std::vector<uint8_t> shaped = Extension(kExtensionShape | kExtensionFrame, 3, true);
    auto* a = reinterpret_cast<TextLayoutExtension*>(plain.data());
    auto* b = reinterpret_cast<TextLayoutExtension*>(shaped.data());
    EXPECT_EQ(TEExtensionDataPtr(a), plain.data() + 20);
    EXPECT_EQ(TEExtensionDataPtr(b), shaped.data() + 20 + 24);
    EXPECT_EQ(ReadLE16(TEExtensionDataPtr(b)), 1);  // the frame's first word
    EXPECT_EQ(TEExtensionDataPtr(nullptr), nullptr);
}

// One way of damaging a sound block.
struct Damage {
    const char* what;
    // The parts serve to compute offsets and the change goes into the bytes. A plain function
    // pointer is enough because the lambdas capture nothing.
    void (*apply)(BlockParts& parts, std::vector<uint8_t>& bytes);
};

uint32_t StyleRecordAt(const BlockParts& s)
{
    // Has to agree with Block's extended layout: the 38-byte head, then the text padded to an even
    // length.
    return 38 + static_cast<uint32_t>(s.text.size() + s.text.size() % 2);
}
uint32_t HeaderAt(const BlockParts& s)
{
    // Adds the style record with its sentinel, the 50-byte styles and the 8-byte metrics. For
    // SoundParts this is 46 + 20 + 18 + 100 + 16 = 200.
    return StyleRecordAt(s) + 20 + 6 * static_cast<uint32_t>(s.runs.size() + 1) + 50u * s.styles
        + 8 * static_cast<uint32_t>(s.lineStarts.size());
}

// The entries expect the layout of SoundParts and each breaks one rule. The text length near 4 GB
// tests overflow: 38 + 0xFFFFFFFF wraps to 37 in 32 bits and would seem to fit. Offsets after
// StyleRecordAt skip its 20-byte head, so 20 + 4 is the first run's style, 26 the second run's
// start and 20 + 12 + 4 the sentinel's style.
const Damage kDamages[] = {
    {"text longer than the block", [](BlockParts&, std::vector<uint8_t>& b) { WriteLE32(b.data() + 18, 5000); }},
    {"text length near 4 GB", [](BlockParts&, std::vector<uint8_t>& b) { WriteLE32(b.data() + 18, 0xFFFFFFFF); }},
    {"style record past the end", [](BlockParts&, std::vector<uint8_t>& b) { WriteLE32(b.data() + 26, 0x7FFFFFF0); }},
    {"style record shorter than its head", [](BlockParts&, std::vector<uint8_t>& b) { WriteLE32(b.data() + 26, 10); }},
    {"more runs than the record holds",
     [](BlockParts& s, std::vector<uint8_t>& b) { WriteLE16(b.data() + StyleRecordAt(s), 40); }},
    {"more styles than the table holds",
     [](BlockParts& s, std::vector<uint8_t>& b) { WriteLE16(b.data() + StyleRecordAt(s) + 2, 9); }},
    {"no runs", [](BlockParts& s, std::vector<uint8_t>& b) { WriteLE16(b.data() + StyleRecordAt(s), 0); }},
    {"a run naming a missing style",
     [](BlockParts& s, std::vector<uint8_t>& b) { WriteLE16(b.data() + StyleRecordAt(s) + 20 + 4, 5); }},
    {"a first run not at 0",
     [](BlockParts& s, std::vector<uint8_t>& b) { WriteLE32(b.data() + StyleRecordAt(s) + 20, 1); }},
    {"a run past the text",
     [](BlockParts& s, std::vector<uint8_t>& b) { WriteLE32(b.data() + StyleRecordAt(s) + 26, 900); }},
    {"a wrong sentinel",
     [](BlockParts& s, std::vector<uint8_t>& b) { WriteLE16(b.data() + StyleRecordAt(s) + 20 + 12 + 4, 0); }},
    {"line starts not whole entries",
     [](BlockParts& s, std::vector<uint8_t>& b) { WriteLE32(b.data() + HeaderAt(s) + 12, 6); }},
    {"no line starts", [](BlockParts& s, std::vector<uint8_t>& b) { WriteLE32(b.data() + HeaderAt(s) + 12, 0); }},
    {"line flags too short",
     [](BlockParts& s, std::vector<uint8_t>& b) { WriteLE32(b.data() + HeaderAt(s) + 16, 2); }},
    {"line widths too short",
     [](BlockParts& s, std::vector<uint8_t>& b) { WriteLE32(b.data() + HeaderAt(s) + 20, 4); }},
    {"line metrics too short", [](BlockParts&, std::vector<uint8_t>& b) { WriteLE32(b.data() + 30, 8); }},
    {"a line start past the text",
     [](BlockParts& s, std::vector<uint8_t>& b) { WriteLE32(b.data() + HeaderAt(s) + 120 + 4, 99); }},
    {"computed tabs not whole entries",
     [](BlockParts& s, std::vector<uint8_t>& b) { WriteLE32(b.data() + HeaderAt(s) + 24, 5); }},
    {"a negative tab count",
     [](BlockParts& s, std::vector<uint8_t>& b) { WriteLE32(b.data() + HeaderAt(s) + 52, 0xFFFFFFFF); }},
    {"more stops than the ruler holds",
     [](BlockParts& s, std::vector<uint8_t>& b) {
         uint32_t lines = static_cast<uint32_t>(s.lineStarts.size());
         // Past the header come 10 bytes per line entry (4 start, 2 flags, 4 width), then the
         // computed tabs. The stop count sits behind the ruler's 4-byte interval. For SoundParts
         // that is 200 + 120 + 20 + 6 + 4 = 350.
         WriteLE16(b.data() + HeaderAt(s) + 120 + 10 * lines + 6 * s.computedTabs + 4, 30);
     }},
    {"a reserved block past the end",
     [](BlockParts& s, std::vector<uint8_t>& b) { WriteLE32(b.data() + HeaderAt(s) + 36, 4000); }},
    {"more bands than the extension holds",
     [](BlockParts& s, std::vector<uint8_t>& b) {
         uint32_t at = static_cast<uint32_t>(b.size() - s.extension.size());
         // 200 bands would take 1600 bytes, while the extension has room for two bands and a
         // frame.
         WriteLE16(b.data() + at + 16, 200);
     }},
    {"a frame the extension lacks",
     [](BlockParts& s, std::vector<uint8_t>& b) {
         uint32_t at = static_cast<uint32_t>(b.size() - s.extension.size());
         WriteLE16(b.data() + at, kExtensionShape | kExtensionFrame);
         // Cutting off the 14 frame bytes and lowering the stored length to match, from 50 to 36,
         // keeps all sizes consistent. Only the frame flag then contradicts the content.
         b.resize(b.size() - 14);
         WriteLE32(b.data() + HeaderAt(s) + 32, static_cast<uint32_t>(s.extension.size() - 14));
     }},
    {"bands of no height",
     [](BlockParts& s, std::vector<uint8_t>& b) {
         uint32_t at = static_cast<uint32_t>(b.size() - s.extension.size());
         WriteLE16(b.data() + at + 6, 0);
     }},
    {"cut short", [](BlockParts&, std::vector<uint8_t>& b) { b.pop_back(), b.pop_back(); }},
    {"only a head", [](BlockParts&, std::vector<uint8_t>& b) { b.resize(30); }},
};

BlockParts SoundParts()
{
    // Uses two styles, a tab, a stop, bands and a frame, so that the damage entries have each of
    // these tables to break. Reserved stays empty to leave the extension last.
    BlockParts parts;
    parts.text = "ab\tcd ef";
    parts.runs = {{0, 0}, {3, 1}};
    parts.styles = 2;
    parts.lineStarts = {0, 8};
    parts.tabCount = 1;
    parts.computedTabs = 1;
    parts.stops = {{20 << 16, 0}};
    parts.layoutFlags = kLayoutExtension;
    parts.extension = Extension(kExtensionShape | kExtensionFrame, 2, true);
    return parts;
}

TEST_F(TextObjectData, DamagedBlocksAreNeitherLoadedNorParsed)
{
    BlockParts parts = SoundParts();
    std::vector<uint8_t> sound = Block(parts);
    TextDataLayout layout;
    // Establishes that the undamaged block passes; otherwise the rejections below would prove
    // nothing.
    ASSERT_EQ(CheckTextObjectData(sound.data(), static_cast<uint32_t>(sound.size()), &layout), kTextDataSound);
    for (const Damage& d : kDamages) {
        // Damage goes into a fresh copy each time, so entries don't add up. The lambdas only read
        // parts, which lets one object serve them all.
        std::vector<uint8_t> bytes = sound;
        d.apply(parts, bytes);
        EXPECT_EQ(CheckTextObjectData(bytes.data(), static_cast<uint32_t>(bytes.size()), &layout), kTextDataDamaged)
            << d.what;
        int16_t id = MakeText(bytes);
        TextLayoutState state;
        Handle buffer = LoadTextObjectState(id, &state);
        EXPECT_EQ(state.text, nullptr) << d.what;
        EXPECT_EQ(state.textLength, 0) << d.what;
        EXPECT_EQ(state.lineCount, 0) << d.what;
        Close(state, buffer);
        TextLayoutState parsed{};
        EXPECT_EQ(ParseTextObjectData(id, &parsed), -1) << d.what;
        EXPECT_EQ(TestTextFrameBit(id), 0) << d.what;
    }
}

TEST_F(TextObjectData, RandomlyDamagedBlocksNeverLeadOutsideThemselves)
{
    std::vector<uint8_t> sound = Block(SoundParts());
    // The fixed seed makes each run produce the same 3000 blocks, so a failing round can be
    // repeated.
    std::mt19937 random(20261227);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = sound;
        int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            // A change overwrites a byte, flips one bit or cuts the block off at the chosen
            // position.
            size_t at = random() % bytes.size();
            switch (random() % 3) {
            case 0: bytes[at] = static_cast<uint8_t>(random()); break;
            case 1: bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
            default: bytes.resize(at); break;
            }
            // A cut at position 0 leaves nothing, and another round would compute random() % 0.
            // The empty block is still passed on.
            if (bytes.empty())
                break;
        }
        fuzz::RunTextObjectData(bytes.data(), bytes.size());
    }
}

} // namespace

namespace {

TEST_F(TextObjectData, OlderDataIsRewrittenWithoutDisturbingTheLiveEdit)
{
    BlockParts old;
    old.extended = false;
    old.text = "older";
    int16_t id = MakeText(Block(old));
    TextLayoutState state{};
    ASSERT_EQ(ParseTextObjectData(id, &state), -1);

    // Another text is being edited in the global record.
    int16_t live = MakeText(Block(BlockParts{}));
    // Stands for an edit in progress: the global record and the edited object's id are both set,
    // and both must be the same after the conversion.
    RecordBuilder global("live text");
    Handle kept = TEGlobalRecord();
    TESetGlobalRecord(global.handle());
    SetAppGlobalShort(kAppGlobalEditedText, live);

    EXPECT_EQ(ConvertOldTextObject(id), 0);
    ASSERT_EQ(ParseTextObjectData(id, &state), 0);
    // The length is passed explicitly, since the text lies inside the block and isn't relied on to
    // end with a zero.
    EXPECT_EQ(std::string(state.text, static_cast<size_t>(state.textLength)), "older");

    EXPECT_EQ(TEGlobalRecord(), global.handle());
    EXPECT_EQ(GetAppGlobalShort(kAppGlobalEditedText), live);
    EXPECT_EQ(global.TextNow(), "live text");
    // Puts the shared globals back while the builder still exists, so the global record no longer
    // names its handle once it goes out of scope.
    SetAppGlobalShort(kAppGlobalEditedText, -1);
    TESetGlobalRecord(kept);

    // A damaged block is not converted.
    std::vector<uint8_t> damaged = Block(old);
    // Claims 9999 characters where the block has five. The result is -1, the same value parsing
    // gives for data it refuses.
    WriteLE32(damaged.data() + 18, 9999);
    EXPECT_EQ(ConvertOldTextObject(MakeText(damaged)), -1);
}

} // namespace
