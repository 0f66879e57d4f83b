// Colour sets: the built-in sets, entries, range replacement with names kept
// in step, and the set saved to and read back from a document's records,
// including damaged records that must leave the "Default" set in place.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/active_document.h"
#include "core/four_char_code.h"
#include "core/memory.h"
#include "core/record_store.h"
#include "shell/palettes/color_sets.h"
#include "win/global_memory.h"
#include "win/testing/memory.h"

namespace {

constexpr int32_t kColorTableField = 2158;
constexpr FourCharCode kCreator = FourCharCodeOf("clrM");
constexpr FourCharCode kSetType = FourCharCodeOf("CSet");
constexpr FourCharCode kValuesType = FourCharCodeOf("CVal");
constexpr FourCharCode kNamesType = FourCharCodeOf("CNam");

Handle HandleOf(const std::vector<uint8_t>& bytes)
{
    Handle handle = NewHandle(static_cast<int32_t>(bytes.size()), GMEM_MOVEABLE);
    if (handle != 0 && !bytes.empty())
        std::memcpy(HLock(handle), bytes.data(), bytes.size());
    return handle;
}

std::vector<uint8_t> BytesOf(Handle handle)
{
    const uint8_t* data = static_cast<const uint8_t*>(HLock(handle));
    std::vector<uint8_t> bytes(data, data + GetHandleSize(handle));
    GlobalUnlock(static_cast<HGLOBAL>(handle));
    return bytes;
}

ColorStruct Colour(uint16_t red, const std::string& name = "")
{
    RGBColor rgb = {red, static_cast<uint16_t>(red ^ 0x0F0F), 0x1234};
    ColorStruct color;
    ColorSpecFromRGB(&rgb, &color);
    color.name[0] = static_cast<uint8_t>(name.size());
    std::memcpy(color.name + 1, name.c_str(), name.size() + 1);
    return color;
}

// A copy of a field of the packed set record (a reference to it could be misaligned).
template <typename T>
T Field(T value)
{
    return value;
}

std::string NameOf(const ColorStruct& color)
{
    return std::string(reinterpret_cast<const char*>(color.name + 1), color.name[0]);
}

std::string SetName(const ColorSet& set)
{
    return std::string(reinterpret_cast<const char*>(set.name + 1), set.name[0]);
}

// "red:name" per entry, read back through GetColorSetEntry.
std::vector<std::string> Entries(const ColorSet& set)
{
    std::vector<std::string> entries;
    for (int32_t i = 0; i < set.count; ++i) {
        ColorStruct color;
        if (!GetColorSetEntry(&set, i, &color, 1))
            return {"unreadable"};
        entries.push_back(std::to_string(color.rgb.red) + ":" + NameOf(color));
    }
    return entries;
}

class ColorSetTest : public testing::Test {
protected:
    void SetUp() override
    {
        WinplatResetMemoryTesting();
        std::memcpy(&savedTable_, ActiveDocumentState() + kColorTableField, sizeof savedTable_);
        std::memcpy(savedSet_, GetCurrentColorSet(), sizeof savedSet_);
        std::memset(GetCurrentColorSet(), 0, sizeof(ColorSet));
        // Channels whose two bytes differ, so that any exchange would show.
        std::vector<uint8_t> table(256 * 6);
        for (int i = 0; i < 256; ++i) {
            RGBColor rgb = {static_cast<uint16_t>(0x0100 + i), static_cast<uint16_t>(0x8000 | i << 4),
                            static_cast<uint16_t>(0xFF00 - i)};
            std::memcpy(&table[i * 6], &rgb, 6);
        }
        tableBytes_ = table;
        Handle handle = HandleOf(table);
        std::memcpy(ActiveDocumentState() + kColorTableField, &handle, sizeof handle);
    }

    void TearDown() override
    {
        WinplatResetMemoryTesting();
        for (ColorSet* set : {&a_, &b_, GetCurrentColorSet()})
            DisposeColorSet(set);
        DisposeHandle(Table());
        std::memcpy(ActiveDocumentState() + kColorTableField, &savedTable_, sizeof savedTable_);
        std::memcpy(GetCurrentColorSet(), savedSet_, sizeof savedSet_);
        FlushDocRecordHandles();
        DocRecordStore& store = TheDocRecordStore();
        if (store.index != 0)
            DisposeHandle(store.index);
        if (store.heap != 0)
            DisposeHandle(store.heap);
        store = {};
    }

    static Handle Table()
    {
        Handle handle;
        std::memcpy(&handle, ActiveDocumentState() + kColorTableField, sizeof handle);
        return handle;
    }

    // A set of colours with reds 1, 2, 3 ... named "c1", "" (every second
    // unnamed), "c3" ...
    static void Fill(ColorSet* set, int count)
    {
        ASSERT_EQ(InitEmptyColorSet(set), 1);
        for (int i = 1; i <= count; ++i) {
            std::string name;
            if (i % 2) {
                name = std::to_string(i);
                name.insert(name.begin(), 'c');
            }
            ColorStruct color = Colour(static_cast<uint16_t>(i), name);
            ASSERT_EQ(SetColorSetEntry(&color, set, -1, 1), 1);
        }
    }

    static void AddRecord(FourCharCode type, const std::vector<uint8_t>& bytes)
    {
        Handle handle = HandleOf(bytes);
        ASSERT_EQ(AddDocRecord(kCreator, type, handle, 100, nullptr), 1);
        DetachDocRecord(handle);
        DisposeHandle(handle);
    }

    Handle savedTable_ = 0;
    uint8_t savedSet_[kColorSetSize] = {};
    std::vector<uint8_t> tableBytes_;
    ColorSet a_ = {};
    ColorSet b_ = {};
};

} // namespace

TEST_F(ColorSetTest, NewSetIsWhiteThenBlack)
{
    ASSERT_EQ(InitNewColorSet(&a_), 1);
    EXPECT_EQ(SetName(a_), "New");
    EXPECT_EQ(Field(a_.count), 2);
    EXPECT_EQ(Field(a_.selectionStart), 0);
    EXPECT_EQ(Field(a_.selectionEnd), 0);
    EXPECT_EQ(std::memcmp(&ColorSetColors(&a_)[0], &kWhiteColorSpec, 16), 0);
    EXPECT_EQ(std::memcmp(&ColorSetColors(&a_)[1], &kBlackColorSpec, 16), 0);
    EXPECT_EQ(BytesOf(a_.names), (std::vector<uint8_t>{0, 0}));
}

TEST_F(ColorSetTest, DefaultSetTakesTheColourTableAsItIsAndLeavesItUnchanged)
{
    ASSERT_EQ(InitDefaultColorSet(&a_), 1);
    EXPECT_EQ(SetName(a_), "Default");
    ASSERT_EQ(a_.count, 256);
    EXPECT_EQ(GetHandleSize(a_.colors), 4096);
    EXPECT_EQ(BytesOf(a_.names), std::vector<uint8_t>(256, 0));
    for (int i = 0; i < 256; i += 85) {
        ColorStruct color;
        ASSERT_EQ(GetColorSetEntry(&a_, i, &color, 1), 1);
        EXPECT_EQ(std::memcmp(&color.rgb, &tableBytes_[i * 6], 6), 0) << i;
        EXPECT_EQ(Field(color.flags), kColorFromRGB);
        EXPECT_EQ(color.cmyk.cyan, static_cast<uint16_t>(~color.rgb.red));
        EXPECT_EQ(color.cmyk.black, 0);
        EXPECT_EQ(color.name[0], 0);
    }
    EXPECT_EQ(BytesOf(Table()), tableBytes_);

    // Storing a two-colour set changes entries 0 and 1 only, and reads back.
    ASSERT_EQ(InitNewColorSet(&b_), 1);
    ASSERT_EQ(StoreColorSetInColorTable(&b_), 1);
    std::vector<uint8_t> expected = tableBytes_;
    std::memset(&expected[0], 0xFF, 6);
    std::memset(&expected[6], 0x00, 6);
    EXPECT_EQ(BytesOf(Table()), expected);
    ASSERT_EQ(InitDefaultColorSet(&a_), 1);
    EXPECT_TRUE(EqualRGBColor(&ColorSetColors(&a_)[0].rgb, &kWhiteColorSpec.rgb));
    EXPECT_TRUE(EqualRGBColor(&ColorSetColors(&a_)[1].rgb, &kBlackColorSpec.rgb));

    // Without a colour table there is no default set.
    DisposeHandle(Table());
    Handle none = 0;
    std::memcpy(ActiveDocumentState() + kColorTableField, &none, sizeof none);
    EXPECT_EQ(InitDefaultColorSet(&a_), 0);
    EXPECT_EQ(Field(a_.colors), 0u);
    EXPECT_EQ(Field(a_.names), 0u);
}

TEST_F(ColorSetTest, EntriesAreReplacedAppendedReadAndFound)
{
    Fill(&a_, 3);
    EXPECT_EQ(Entries(a_), (std::vector<std::string>{"1:c1", "2:", "3:c3"}));

    // Index 0 replaces (keeping the name without the flag); -1 and count append.
    ColorStruct other = Colour(9, "nine");
    ASSERT_EQ(SetColorSetEntry(&other, &a_, 0, 0), 1);
    ASSERT_EQ(SetColorSetEntry(&other, &a_, 1, 1), 1);
    ASSERT_EQ(SetColorSetEntry(&other, &a_, a_.count, 0), 1);
    EXPECT_EQ(Entries(a_), (std::vector<std::string>{"9:c1", "9:nine", "3:c3", "9:"}));

    ColorStruct color;
    EXPECT_EQ(GetColorSetEntry(&a_, a_.count, &color, 1), 0);
    EXPECT_EQ(GetColorSetEntry(&a_, -1, &color, 1), 0);
    ASSERT_EQ(GetColorSetEntry(&a_, 1, &color, 0), 1);
    EXPECT_EQ(color.name[0], 0);

    // Without the name flag any name matches; with it the first colour is skipped.
    EXPECT_EQ(FindColorSetEntry(&other, &a_, 0), 0);
    EXPECT_EQ(FindColorSetEntry(&other, &a_, 1), 1);
    ColorStruct unnamed = Colour(9);
    EXPECT_EQ(FindColorSetEntry(&unnamed, &a_, 1), 3);
    ColorStruct absent = Colour(4);
    EXPECT_EQ(FindColorSetEntry(&absent, &a_, 0), -1);
}

TEST_F(ColorSetTest, SelectionsAreCopiedAndReplacedWithTheirNames)
{
    Fill(&a_, 6);
    a_.selectionStart = 2;
    a_.selectionEnd = 4;
    Fill(&b_, 1);
    ASSERT_EQ(CopyColorSetSelection(&a_, &b_), 1);
    EXPECT_EQ(Entries(b_), (std::vector<std::string>{"3:c3", "4:", "5:c5"}));
    EXPECT_EQ(Field(b_.selectionStart), 0);
    EXPECT_EQ(Field(b_.selectionEnd), 2);

    a_.selectionStart = a_.selectionEnd = 5;
    int32_t end = -1;
    ASSERT_EQ(ReplaceColorSetSelection(&b_, &a_, &end), 1);
    EXPECT_EQ(end, 7);
    EXPECT_EQ(Field(a_.selectionStart), 5);
    EXPECT_EQ(Field(a_.selectionEnd), 7);
    EXPECT_EQ(Entries(a_), (std::vector<std::string>{"1:c1", "2:", "3:c3", "4:", "5:c5", "3:c3", "4:", "5:c5"}));
}

TEST_F(ColorSetTest, RangesAreReplacedRemovedAndTakenFromTheSetItself)
{
    Fill(&a_, 5);
    // A null source with an empty range removes; with a range it is refused.
    ASSERT_EQ(ReplaceColorSetRange(nullptr, 0, 0, &a_, 1, 3), 1);
    EXPECT_EQ(Entries(a_), (std::vector<std::string>{"1:c1", "4:", "5:c5"}));
    EXPECT_EQ(ReplaceColorSetRange(nullptr, 0, 1, &a_, 0, 0), 0);
    EXPECT_EQ(ReplaceColorSetRange(&a_, 0, 4, &a_, 0, 0), 0); // past the source's end
    EXPECT_EQ(ReplaceColorSetRange(&a_, 0, 1, &a_, 2, 4), 0); // past the destination's end

    // The source may be the destination itself.
    ASSERT_EQ(ReplaceColorSetRange(&a_, 0, 3, &a_, 1, 1), 1);
    EXPECT_EQ(Entries(a_), (std::vector<std::string>{"1:c1", "1:c1", "4:", "5:c5", "4:", "5:c5"}));
    EXPECT_EQ(GetHandleSize(a_.colors), 6 * 16);

    // Bare name lists: offsets come from skipping counted strings.
    uint8_t list[] = {2, 'a', 'b', 0, 1, 'c'};
    EXPECT_EQ(SkipCountedStrings(list, 2), list + 4);
    EXPECT_EQ(SkipCountedStrings(list, 3), list + 6);
}

TEST_F(ColorSetTest, AFailureKeepsColoursAndNamesInStep)
{
    Fill(&a_, 3);
    Fill(&b_, 2);
    std::vector<uint8_t> colours = BytesOf(a_.colors);
    std::vector<uint8_t> names = BytesOf(a_.names);
    // The colours grow first; the names' growth fails and the colours go back.
    WinplatFailAllocation(2, 2); // the resize and its retry after compacting
    EXPECT_EQ(ReplaceColorSetRange(&b_, 0, 2, &a_, 1, 1), 0);
    WinplatResetMemoryTesting();
    EXPECT_EQ(Field(a_.count), 3);
    EXPECT_EQ(BytesOf(a_.colors), colours);
    EXPECT_EQ(BytesOf(a_.names), names);

    // A copy that cannot get its memory leaves the destination disposed.
    ColorSet copy = {};
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(CopyColorSet(&a_, &copy), 0);
    WinplatResetMemoryTesting();
    EXPECT_EQ(Field(copy.colors), 0u);
    EXPECT_EQ(Field(copy.names), 0u);
    EXPECT_EQ(Field(copy.count), 0);

    ASSERT_EQ(CopyColorSet(&a_, &copy), 1);
    EXPECT_EQ(Entries(copy), Entries(a_));
    EXPECT_EQ(SetName(copy), SetName(a_));
    DisposeColorSet(&copy);
}

TEST_F(ColorSetTest, TheCurrentSetIsSavedWithTheDocumentAndReadBack)
{
    ColorSet* current = GetCurrentColorSet();
    Fill(current, 4);
    current->selectionStart = 1;
    current->selectionEnd = 2;
    current->flags = kColorSetShowNames;
    std::vector<std::string> saved = Entries(*current);

    SaveDocumentColorSet();
    EXPECT_EQ(GetDocRecordSize(kCreator, kSetType, 100), kColorSetSize);
    EXPECT_EQ(GetDocRecordSize(kCreator, kValuesType, 100), 4 * 16);
    EXPECT_EQ(GetDocRecordSize(kCreator, kNamesType, 100), 3 + 1 + 3 + 1);
    // The store keeps copies: flushing its handles leaves the set's own.
    FlushDocRecordHandles();
    EXPECT_EQ(Entries(*current), saved);

    DisposeColorSet(current);
    LoadDocumentColorSet();
    EXPECT_EQ(Entries(*current), saved);
    EXPECT_EQ(Field(current->selectionStart), 1);
    EXPECT_EQ(Field(current->selectionEnd), 2);
    EXPECT_EQ(Field(current->flags), kColorSetShowNames);
    EXPECT_EQ(SetName(*current), "New");

    RemoveDocumentColorSet();
    EXPECT_EQ(CountDocRecords(kCreator, kSetType) + CountDocRecords(kCreator, kValuesType) +
                  CountDocRecords(kCreator, kNamesType),
              0);
    // A document without the records opens with the "Default" set.
    LoadDocumentColorSet();
    EXPECT_EQ(SetName(*current), "Default");
    EXPECT_EQ(Field(current->count), 256);
}

TEST_F(ColorSetTest, DamagedRecordsLeaveTheDefaultSetAndLoseNothingElse)
{
    ColorSet model = {};
    Fill(&model, 3);
    std::vector<uint8_t> header(kColorSetSize);
    std::memcpy(header.data(), &model, kColorSetSize);
    std::vector<uint8_t> values = BytesOf(model.colors);
    std::vector<uint8_t> names = BytesOf(model.names);
    DisposeColorSet(&model);

    auto withCount = [&](int32_t count) {
        std::vector<uint8_t> bytes = header;
        std::memcpy(bytes.data(), &count, 4);
        return bytes;
    };
    std::vector<uint8_t> longName = header;
    longName[30] = 200;
    std::vector<uint8_t> overrun = names;
    overrun[4] = 9; // the last name claims bytes past the record's end
    struct Case {
        const char* what;
        std::vector<uint8_t> header, values, names;
    };
    const Case cases[] = {
        {"short header", std::vector<uint8_t>(header.begin(), header.end() - 1), values, names},
        {"count above the colours", withCount(4), values, names},
        {"negative count", withCount(-1), values, names},
        {"set name too long", longName, values, names},
        {"colours cut", header, std::vector<uint8_t>(values.begin(), values.end() - 1), names},
        {"a name missing", header, values, std::vector<uint8_t>(names.begin(), names.end() - 3)},
        {"a name too many", header, values, [&] { auto n = names; n.push_back(0); return n; }()},
        {"a name running over", header, values, overrun},
    };
    const FourCharCode otherType = FourCharCodeOf("Othr");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddRecord(kSetType, c.header);
        AddRecord(kValuesType, c.values);
        AddRecord(kNamesType, c.names);
        AddRecord(otherType, {1, 2, 3});
        LoadDocumentColorSet();
        EXPECT_EQ(SetName(*GetCurrentColorSet()), "Default");
        EXPECT_EQ(Field(GetCurrentColorSet()->count), 256);
        EXPECT_EQ(GetDocRecordSize(kCreator, kSetType, 100), static_cast<int32_t>(c.header.size()));
        EXPECT_EQ(GetDocRecordSize(kCreator, kValuesType, 100), static_cast<int32_t>(c.values.size()));
        EXPECT_EQ(GetDocRecordSize(kCreator, kNamesType, 100), static_cast<int32_t>(c.names.size()));
        Handle other = GetDocRecord(kCreator, otherType, 100, nullptr);
        ASSERT_NE(other, 0u);
        EXPECT_EQ(BytesOf(other), (std::vector<uint8_t>{1, 2, 3}));
        RemoveDocumentColorSet();
        RemoveDocRecord(other);
        DisposeHandle(other);
        DisposeColorSet(GetCurrentColorSet());
    }

    // A selection outside the colours is no reason to lose them: it becomes 0 to 0.
    std::vector<uint8_t> farSelection = header;
    const int32_t selection[2] = {7, 9};
    std::memcpy(&farSelection[4], selection, sizeof selection);
    AddRecord(kSetType, farSelection);
    AddRecord(kValuesType, values);
    AddRecord(kNamesType, names);
    LoadDocumentColorSet();
    EXPECT_EQ(Entries(*GetCurrentColorSet()), (std::vector<std::string>{"1:c1", "2:", "3:c3"}));
    EXPECT_EQ(Field(GetCurrentColorSet()->selectionStart), 0);
    EXPECT_EQ(Field(GetCurrentColorSet()->selectionEnd), 0);
}
