// Copying styled text: the 'TEXT', 'styl' and 'dtyl' scrap items.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "basalt/basalt.h"
#include "basalt/dcluster.h"
#include "core/basalt_services.h"
#include "core/active_document.h"
#include "core/four_char_code.h"
#include "core/services.h"
#include "document/file_commands_ole.h"
#include "document/font_table.h"
#include "document/system_font_list.h"
#include "text/text_layout.h"
#include "shapes/kinds/style_registry.h"
#include "tests/text_edit/text_edit_fixture.h"
#include "text/text_clipboard.h"
#include "text/text_attributes.h"
#include "text/text_insert.h"
#include "win/testing/memory.h"
#include "win/user_clipboard.h"

namespace {

// The three types are what Scrap asks the clipboard for after a copy. They have to match the codes
// TECopy writes under, or Scrap answers with an empty string as if nothing had been copied.
constexpr uint32_t kText = FourCharCodeOf("TEXT");
constexpr uint32_t kStyle = FourCharCodeOf("styl");
constexpr uint32_t kExtendedStyle = FourCharCodeOf("dtyl");

// A test builds a record with MakeStyledRecord, runs TECopy on the global edit record and reads
// the result back with Scrap and At. The clipboard and the global record are the state the steps
// share, so the selection has to be in place before the copy.
class TextClipboardTest : public TextEditDocument {
protected:
    void SetUp() override
    {
        TextEditDocument::SetUp();
        // The thunk has to exist before GetServiceEntry is passed on, so a null one stops the
        // set-up here.
        ASSERT_NE(MakeServiceThunk(), nullptr);
        OleInitCore(GetServiceEntry());
        // The registries come before any test adds a named colour, since FindOrAddNamedColor works
        // on them.
        ASSERT_EQ(NewColorRegistries(), 0);
        BuildSystemFontList();
        ASSERT_EQ(CreateDocFontTable(), 0);
        // The clipboard belongs to the whole Windows session. Without emptying it, a test that
        // expects no text could read what an earlier test or another program left there.
        ASSERT_TRUE(OpenClipboard(0));
        EmptyClipboard();
        CloseClipboard();
    }
    void TearDown() override
    {
        DisposeDocFontTable();
        ActiveDocumentBlock& doc = ActiveDocument();
        // Each pointer is cleared after its registry is disposed, so the document block keeps no
        // dangling pointer for the next set-up.
        for (void** registry : {&doc.namedColorRegistry, &doc.colorPairRegistry}) {
            ClusterDispose(static_cast<DCluster*>(*registry));
            *registry = nullptr;
        }
        OleInitCore(nullptr);
        TextEditDocument::TearDown();
    }

    // A named colour entry: the RGB and a counted name at byte 16.
    static std::vector<uint8_t> NamedColor(uint16_t red, const std::string& name)
    {
        // An entry is 46 bytes. The name has its length at byte 16 and its characters from 17 on,
        // so at most 46 - 17 = 29 characters fit; a longer name would be written past the vector.
        std::vector<uint8_t> c(46, 0);
        c[0] = 0x00;
        c[1] = 0x80;
        std::memcpy(&c[2], &red, 2);
        c[16] = static_cast<uint8_t>(name.size());
        std::memcpy(&c[17], name.data(), name.size());
        return c;
    }

    // "Hello World" in two runs: "Hello " in style 0, "World" in style 1
    // (tracking 2, a named colour), selected from start to end.
    void MakeStyledRecord(int32_t start, int32_t end, int16_t namedColor)
    {
        // An object still being edited is committed by BeginTextEdit, so this can be called twice
        // in a test without closing the first record.
        int16_t id = MakeHeadOnlyText();
        ASSERT_EQ(BeginTextEdit(id), id);
        SetRecordText("Hello World");
        TextEditRecord* r = Record();
        Handle styleRecord = r->styleRecord;
        // A 20-byte head and three 6-byte entries make 38 bytes: two runs and the closing
        // sentinel. The record's own field is not written back, so the handle must keep its value
        // when the block is resized.
        ASSERT_EQ(SetHandleSize(&styleRecord, 20 + 6 * 3), 0);
        Handle styleTable = r->styleTable;
        ASSERT_EQ(SetHandleSize(&styleTable, 2 * 50), 0);
        // The record pointer is fetched again after the resizing, in case the blocks have moved.
        r = Record();
        auto* styles = static_cast<TextStyleRecord*>(HLock(r->styleRecord));
        styles->runCount = 2;
        styles->styleCount = 2;
        StyleRun* runs = TEStyleRuns(styles);
        runs[0] = StyleRun{0, 0};
        runs[1] = StyleRun{6, 1};
        // The sentinel stands one past the text length, 11 + 1 = 12. SetRecordText had put it
        // after the first run, in the place that now holds the second.
        runs[2] = StyleRun{12, kStyleRunSentinel};
        auto* table = static_cast<TextStyle*>(HLock(r->styleTable));
        TextStyle plain{};
        plain.referenceCount = 1;
        // Bit 15 is a flag beside the height, so the field holds 0x800E here while the copy is
        // expected to show 14.
        plain.lineHeight = static_cast<int16_t>(0x8000 | 14);
        plain.ascent = 11;
        plain.size = 12;
        plain.color = RGBColor{0xFFFF, 0, 0};
        table[0] = plain;
        TextStyle tracked = plain;
        tracked.tracking = 2 * kFixedOne;
        tracked.size = 24;
        tracked.namedColor = namedColor;
        table[1] = tracked;
        r->selStart = start;
        r->selEnd = end;
    }

    static std::string Scrap(uint32_t type)
    {
        // OleGetScrap fills the handle and answers with the byte count. A count of zero or less
        // gives an empty string, so a missing item and an empty one look the same to the caller.
        Handle h = NewHandle(0, GMEM_MOVEABLE);
        int32_t n = OleGetScrap(&h, type);
        std::string bytes = n > 0 ? std::string(static_cast<const char*>(HLock(h)), static_cast<size_t>(n)) : "";
        DisposeHandle(h);
        return bytes;
    }
    // The bytes are copied out because fields such as the 4-byte start at offset 2 are not
    // aligned. A field that would reach past the end reads as zero, which is why tests check the
    // size before they trust a zero.
    template <typename T>
    static T At(const std::string& bytes, size_t offset)
    {
        T v{};
        if (offset + sizeof v <= bytes.size())
            std::memcpy(&v, bytes.data() + offset, sizeof v);
        return v;
    }
};

TEST_F(TextClipboardTest, ASelectionInsideOneRunIsOneElementFromZero)
{
    MakeStyledRecord(1, 4, 0);
    EXPECT_EQ(TECopy(TEGlobalRecord()), 0);
    EXPECT_EQ(Scrap(kText), "ell");
    std::string styl = Scrap(kStyle);
    // The item is a 2-byte element count followed by 20-byte elements, so one element gives 2 + 20
    // = 22 bytes.
    ASSERT_EQ(styl.size(), 22u);
    EXPECT_EQ(At<uint16_t>(styl, 0), 1);
    // The run begins at 0, one character before the selection. Its start is held at 0 in the copy
    // and does not become 0 - 1 = -1.
    EXPECT_EQ(At<int32_t>(styl, 2), 0);
    EXPECT_EQ(At<int16_t>(styl, 6), 14) << "the height without bit 15";
    EXPECT_EQ(At<int16_t>(styl, 8), 11);
    EXPECT_EQ(At<int16_t>(styl, 14), 12);
    EXPECT_EQ(At<uint16_t>(styl, 16), 0xFFFF);
    // The extended item has no count in front: its length is 206 bytes times the number of
    // elements.
    EXPECT_EQ(Scrap(kExtendedStyle).size(), 206u);
}

TEST_F(TextClipboardTest, ElementsStartWhereTheirRunsStartInTheCopy)
{
    // Expected starts are counted from the selection. For 3 to 9 the first run is cut to start at
    // 0, and the second, at 6 in the text, starts at 6 - 3 = 3.
    struct Case {
        int32_t start, end;
        std::vector<int32_t> starts;
        std::vector<int16_t> sizes;
    } cases[] = {
        {3, 9, {0, 3}, {12, 24}},   // across the boundary
        {6, 11, {0}, {24}},         // from the boundary: the run before is not included
        {0, 6, {0}, {12}},          // up to the boundary
        {0, 11, {0, 6}, {12, 24}},
    };
    for (const Case& c : cases) {
        MakeStyledRecord(c.start, c.end, 0);
        ASSERT_EQ(TECopy(TEGlobalRecord()), 0);
        std::string styl = Scrap(kStyle);
        // The count is asserted first because the loop below takes its length from the expected
        // list.
        ASSERT_EQ(At<uint16_t>(styl, 0), c.starts.size()) << c.start;
        for (size_t i = 0; i < c.starts.size(); ++i) {
            EXPECT_EQ(At<int32_t>(styl, 2 + 20 * i), c.starts[i]) << c.start << " element " << i;
            // The size lies 12 bytes into an element, so the second element's is at 2 + 20 + 12 =
            // 34.
            EXPECT_EQ(At<int16_t>(styl, 2 + 20 * i + 12), c.sizes[i]) << c.start << " element " << i;
        }
        EXPECT_EQ(Scrap(kExtendedStyle).size(), 206u * c.starts.size());
        // Closing the record here lets the next case start from a newly made text object.
        EndTextEdit();
    }
}

TEST_F(TextClipboardTest, ExtendedStylesCarryTrackingFontNameAndNamedColour)
{
    std::vector<uint8_t> teal = NamedColor(0x1234, "Teal");
    // The colour is registered before the record is built, since the style stores its index and
    // the copy looks the entry up by it.
    int32_t index = FindOrAddNamedColor(teal.data());
    ASSERT_GT(index, 0);
    MakeStyledRecord(6, 11, static_cast<int16_t>(index));
    ASSERT_EQ(TECopy(TEGlobalRecord()), 0);
    std::string dtyl = Scrap(kExtendedStyle);
    ASSERT_EQ(dtyl.size(), 206u);
    EXPECT_EQ(At<Fixed>(dtyl, 0), 2 * kFixedOne);
    EXPECT_EQ(At<int16_t>(dtyl, 30), index);
    // The whole 46-byte colour entry is embedded at 32, which puts its counted name at 32 + 16 =
    // 48. The font name follows the entry at 32 + 46 = 78.
    EXPECT_EQ(dtyl.substr(32 + 16, 5), std::string("\x04Teal", 5));
    unsigned char name[32] = {};
    GetFontName(0, name);
    EXPECT_EQ(dtyl.substr(78, name[0] + 1u), std::string(reinterpret_cast<char*>(name), name[0] + 1u));

    // A named colour the registry does not have is left out.
    MakeStyledRecord(6, 11, static_cast<int16_t>(index + 40));
    ASSERT_EQ(TECopy(TEGlobalRecord()), 0);
    EXPECT_EQ(At<int16_t>(Scrap(kExtendedStyle), 30), 0);
}

TEST_F(TextClipboardTest, AnEmptySelectionCopiesNothing)
{
    MakeStyledRecord(4, 4, 0);
    EXPECT_EQ(TECopy(TEGlobalRecord()), 0);
    EXPECT_EQ(Scrap(kText), "");
    // A start behind the end is an error, -3, while an empty selection is a success that leaves
    // the clipboard as it was.
    MakeStyledRecord(5, 2, 0);
    EXPECT_EQ(TECopy(TEGlobalRecord()), -3);
    EXPECT_EQ(Scrap(kText), "");
}

int16_t FontNumberOf(const char* name)
{
    // The lookup takes a counted string, a length byte and then the characters, so a name may have
    // at most 63 of them in this buffer.
    char counted[64] = {};
    counted[0] = static_cast<char>(std::strlen(name));
    std::memcpy(counted + 1, name, std::strlen(name));
    int16_t number = 0;
    GetFontNumber(counted, &number);
    return number;
}

// CopyStyledPart takes the scraps into handles of its own, OpenEmptyText opens the target, and
// Runs reads back what TEStyleInsert made of them. Because the handles are separate from the
// clipboard and the source record, a test can swap the document's tables or damage the scraps in
// between.
class StyledInsertTest : public TextClipboardTest {
protected:
    // Copies "lo Wor" of the styled record with the second run in a font and
    // a named colour, and keeps the two style scraps.
    void CopyStyledPart(const char* font)
    {
        std::vector<uint8_t> teal = NamedColor(0x1234, "Teal");
        int32_t index = FindOrAddNamedColor(teal.data());
        // Characters 3 to 9 cross the run boundary at 6, so the scraps hold two elements starting
        // at 0 and 3.
        MakeStyledRecord(3, 9, static_cast<int16_t>(index));
        auto* table = static_cast<TextStyle*>(HLock(Record()->styleTable));
        // MakeStyledRecord leaves both styles in font 0, so the font is changed after it and
        // before the copy that has to carry it.
        table[1].font = FontNumberOf(font);
        ASSERT_EQ(TECopy(TEGlobalRecord()), 0);
        EndTextEdit();
        styl_ = NewHandle(0, GMEM_MOVEABLE);
        dtyl_ = NewHandle(0, GMEM_MOVEABLE);
        ASSERT_GT(OleGetScrap(&styl_, kStyle), 0);
        ASSERT_GT(OleGetScrap(&dtyl_, kExtendedStyle), 0);
    }
    void TearDown() override
    {
        // The tests of CutPasteTest fill neither handle, so 0 is passed here for them.
        DisposeHandle(styl_);
        DisposeHandle(dtyl_);
        TextClipboardTest::TearDown();
    }
    // An empty edited text in the current attributes' style.
    void OpenEmptyText()
    {
        // Size 10 differs from the copied 12 and 24, so a run that kept the insertion style can be
        // told from one that took a copied style.
        int16_t id = MakeHeadOnlyText(10);
        ASSERT_EQ(BeginTextEdit(id), id);
    }
    // The styles are resolved through the table and returned by value, so they stay valid after
    // later edits. The sentinel is left out.
    static std::vector<std::pair<uint32_t, TextStyle>> Runs()
    {
        TextEditRecord* r = Record();
        const auto* styles = static_cast<const TextStyleRecord*>(HLock(r->styleRecord));
        const auto* table = static_cast<const TextStyle*>(HLock(r->styleTable));
        std::vector<std::pair<uint32_t, TextStyle>> out;
        for (int i = 0; i < styles->runCount; ++i)
            out.push_back({TEStyleRuns(styles)[i].start, table[TEStyleRuns(styles)[i].styleIndex]});
        return out;
    }
    Handle styl_ = 0;
    Handle dtyl_ = 0;
};

TEST_F(StyledInsertTest, InsertedTextTakesTheStylesOfBothScraps)
{
    CopyStyledPart("Courier New");
    // Another document: its font table and named colours differ.
    DisposeDocFontTable();
    ASSERT_EQ(CreateDocFontTable(), 0);
    // Another font is asked for first, so that the new table need not give Courier New the number
    // it had when the text was copied.
    FontNumberOf("Times New Roman");
    ActiveDocumentBlock& doc = ActiveDocument();
    for (void** registry : {&doc.namedColorRegistry, &doc.colorPairRegistry}) {
        ClusterDispose(static_cast<DCluster*>(*registry));
        *registry = nullptr;
    }
    ASSERT_EQ(NewColorRegistries(), 0);
    // With Plum registered first, the index stored in the scrap need not mean Teal any more; the
    // entry embedded beside it has to decide.
    FindOrAddNamedColor(NamedColor(0x9999, "Plum").data());

    OpenEmptyText();
    Handle record = TEGlobalRecord();
    TEStyleInsert("lo Wor", 6, styl_, &record, dtyl_);
    EXPECT_EQ(RecordText(), "lo Wor");
    auto runs = Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].first, 0u);
    EXPECT_EQ(runs[1].first, 3u);
    // The unary plus hands the macro a value in place of a reference to the record's field.
    EXPECT_EQ(+runs[0].second.size, 12);
    EXPECT_EQ(+runs[1].second.size, 24);
    EXPECT_EQ(+runs[1].second.tracking, 2 * kFixedOne);
    EXPECT_EQ(+runs[1].second.font, FontNumberOf("Courier New")) << "the font is found again by its name";
    ASSERT_NE(+runs[1].second.namedColor, 0);
    uint8_t color[46] = {};
    ASSERT_EQ(GetNamedColorEntry(runs[1].second.namedColor, color), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(color) + 16, 5), std::string("\x04Teal", 5))
        << "the named colour is found again by its value";
    // The insertion leaves an empty selection behind the six new characters.
    EXPECT_EQ(+Record()->selStart, 6);
    EXPECT_EQ(+Record()->selEnd, 6);
    EndTextEdit();
}

TEST_F(StyledInsertTest, WithoutExtendedStylesOnlyFontFaceSizeAndColourApply)
{
    CopyStyledPart("Courier New");
    OpenEmptyText();
    Handle record = TEGlobalRecord();
    TEStyleInsert("lo Wor", 6, styl_, &record, 0);
    auto runs = Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(+runs[1].second.size, 24);
    EXPECT_EQ(+runs[1].second.tracking, 0) << "tracking stays as inserted";
    EXPECT_EQ(+runs[1].second.namedColor, 0);
    EndTextEdit();
}

TEST_F(StyledInsertTest, DamagedScrapsAreReadNoFurtherThanTheyReach)
{
    CopyStyledPart("Arial");
    // A count that claims more elements than the block holds, and an
    // extended scrap shorter than its elements.
    uint16_t many = 500;
    // The count is the first two bytes of the item. The block is still 2 + 2 * 20 = 42 bytes long,
    // so it holds two elements and not 500.
    std::memcpy(HLock(styl_), &many, sizeof many);
    // At 100 bytes not even the first 206-byte extended element is whole.
    ASSERT_EQ(SetHandleSize(&dtyl_, 100), 0);
    OpenEmptyText();
    Handle record = TEGlobalRecord();
    TEStyleInsert("lo Wor", 6, styl_, &record, dtyl_);
    EXPECT_EQ(RecordText(), "lo Wor");
    EXPECT_EQ(Runs().size(), 2u) << "the two elements the block holds, without their extended styles";
    EXPECT_EQ(+Runs()[1].second.tracking, 0);
    EndTextEdit();
}

// Reuses the target text and run reading of the base, but the styled text travels through the real
// clipboard.
class CutPasteTest : public StyledInsertTest {};

TEST_F(CutPasteTest, CutPutsTheSelectionOnTheClipboardAndDeletesIt)
{
    MakeStyledRecord(3, 9, 0);
    Handle record = TEGlobalRecord();
    TECut(&record);
    // Taking characters 3 to 9 out of "Hello World" leaves "Hel" and "ld".
    EXPECT_EQ(RecordText(), "Helld");
    EXPECT_EQ(Scrap(kText), "lo Wor");
    EXPECT_EQ(+Record()->selStart, 3);
    EXPECT_EQ(+Record()->selEnd, 3);
    EndTextEdit();
}

TEST_F(CutPasteTest, ARefusedCutKeepsTheCharacters)
{
    MakeStyledRecord(3, 9, 0);
    Handle record = TEGlobalRecord();
    // The clipboard block for the characters cannot be made.
    WinplatFailAllocation(1, 1000);
    TECut(&record);
    // Allocation has to work again before EndTextEdit, which writes the text back into the object.
    WinplatResetMemoryTesting();
    EXPECT_EQ(RecordText(), "Hello World");
    EndTextEdit();
}

TEST_F(CutPasteTest, PasteReplacesTheSelectionWithTheStyledText)
{
    MakeStyledRecord(3, 9, 0);
    Handle record = TEGlobalRecord();
    ASSERT_EQ(TECopy(record), 0);
    EndTextEdit();
    OpenEmptyText();
    SetRecordText("[]");
    Record()->selStart = 1;
    Record()->selEnd = 2;
    record = TEGlobalRecord();
    TEPaste(&record);
    EXPECT_EQ(RecordText(), "[lo Wor");
    auto runs = Runs();
    // The bracket keeps its own run at 0, and the pasted runs, at 0 and 3 in the copy, move up by
    // the insertion point to 1 and 4.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].first, 1u);
    EXPECT_EQ(runs[2].first, 4u);
    EXPECT_EQ(+runs[2].second.size, 24);
    EXPECT_EQ(+runs[2].second.tracking, 2 * kFixedOne);
    EXPECT_EQ(GetAppGlobalShort(211), 0) << "the deferral ends";
    EndTextEdit();
}

TEST_F(CutPasteTest, PlainTextFromAnotherProgramKeepsTheInsertionStyle)
{
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    // Seven bytes hold six characters and the terminating zero that format 1, plain text,
    // requires. The block must be movable, and once SetClipboardData succeeds it belongs to the
    // system and must not be freed here.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 7);
    std::memcpy(GlobalLock(block), "ab\r\ncd", 7);
    GlobalUnlock(block);
    SetClipboardData(1, block);
    CloseClipboard();
    OpenEmptyText();
    Handle record = TEGlobalRecord();
    TEPaste(&record);
    // The CR LF pair becomes a single CR, the line end used in the record.
    EXPECT_EQ(RecordText(), "ab\rcd");
    auto runs = Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(+runs[0].second.size, 10);
    EndTextEdit();

    // Nothing on the clipboard: nothing happens.
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    CloseClipboard();
    OpenEmptyText();
    record = TEGlobalRecord();
    TEPaste(&record);
    EXPECT_EQ(RecordText(), "");
    EndTextEdit();
}

TEST_F(CutPasteTest, TheEditPathRunsTheClipboardCommands)
{
    MakeStyledRecord(0, 5, 0);
    TextAttributeSet attributes = CurrentTextAttributes();
    // Command 1002 copies, 1001 cuts and 1003 pastes. The cut leaves six characters, so the caret
    // is set to 6 before the paste adds "Hello" at the end.
    TextEditCommand(1002, reinterpret_cast<TextAttributes*>(&attributes));
    EXPECT_EQ(Scrap(kText), "Hello");
    TextEditCommand(1001, reinterpret_cast<TextAttributes*>(&attributes));
    EXPECT_EQ(RecordText(), " World");
    Record()->selStart = Record()->selEnd = 6;
    TextEditCommand(1003, reinterpret_cast<TextAttributes*>(&attributes));
    EXPECT_EQ(RecordText(), " WorldHello");
    EndTextEdit();
}

TEST_F(CutPasteTest, DeletingAnEmptySelectionChangesNothing)
{
    MakeStyledRecord(4, 4, 0);
    int16_t changes = GetAppGlobalShort(58);
    Handle record = TEGlobalRecord();
    TEDeleteSelection(&record);
    EXPECT_EQ(GetAppGlobalShort(58), changes);
    EXPECT_EQ(RecordText(), "Hello World");
    // The start is still 4 after the first call, so this selects "o " and the deletion joins
    // "Hell" and "World".
    Record()->selEnd = 6;
    TEDeleteSelection(&record);
    EXPECT_EQ(RecordText(), "HellWorld");
    EXPECT_EQ(GetAppGlobalShort(58), changes + 2);
    EndTextEdit();
}

} // namespace
