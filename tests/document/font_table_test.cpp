#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basalt/basalt.h"
#include "basalt/dcluster.h"
#include "core/basalt_services.h"
#include "core/byte_order.h"
#include "core/services.h"
#include "document/font_table.h"
#include "document/system_font_list.h"
#include "object_fixture.h"

namespace {

std::string Counted(const std::string& body)
{
    return std::string(1, static_cast<char>(body.size())) + body;
}

int16_t Number(const std::string& body)
{
    std::string name = Counted(body);
    int16_t number = -1;
    const int16_t answer = GetFontNumber(name.data(), &number);
    EXPECT_EQ(answer, number);
    return number;
}

std::string NameOf(int16_t number)
{
    unsigned char out[32];
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(GetFontName(number, out), 1);
    return std::string(reinterpret_cast<char*>(out + 1), out[0]);
}

DocFontEntry Entry(int16_t number)
{
    DocFontEntry entry{};
    EXPECT_EQ(ClusterGetObject(DocFontTable(), number, reinterpret_cast<signed char*>(&entry)), 0);
    return entry;
}

} // namespace

class FontTableTest : public ObjectDocument {
protected:
    void SetUp() override
    {
        ObjectDocument::SetUp();
        MakeServiceThunk();
        BuildSystemFontList();
        ASSERT_EQ(CreateDocFontTable(), 0);
    }

    void TearDown() override
    {
        DisposeDocFontTable();
        ObjectDocument::TearDown();
        InitBasalt(nullptr);
        FreeServiceThunk();
    }

    // A text object in the extended layout whose styles use the given fonts.
    int16_t MakeText(const std::vector<int16_t>& fonts)
    {
        const int32_t textLength = 3; // padded to 4
        const int32_t styleRecord = 20 + 2 * 6;
        const int32_t styleTable = static_cast<int32_t>(fonts.size()) * 50;
        const int32_t size = 38 + 4 + styleRecord + styleTable + 8;
        std::vector<uint8_t> data(static_cast<size_t>(size), 0);
        WriteLE16(data.data() + 14, 0x7071);
        WriteLE32(data.data() + 18, textLength);
        WriteLE32(data.data() + 26, styleRecord);
        WriteLE32(data.data() + 30, 8);
        WriteLE32(data.data() + 34, styleTable);
        WriteLE16(data.data() + 42, 1);
        WriteLE16(data.data() + 44, static_cast<uint16_t>(fonts.size()));
        for (size_t i = 0; i < fonts.size(); ++i)
            WriteLE16(data.data() + 42 + styleRecord + i * 50 + 6, static_cast<uint16_t>(fonts[i]));
        const int16_t id = MakeObject(kKindText, size);
        std::memcpy(GetObjectDataPtr(id), data.data(), data.size());
        return id;
    }

    std::vector<int16_t> TextFonts(int16_t id)
    {
        const uint8_t* data = static_cast<const uint8_t*>(GetObjectDataPtr(id));
        const int32_t styles = ReadLE16(data + 44);
        std::vector<int16_t> fonts;
        for (int32_t i = 0; i < styles; ++i)
            fonts.push_back(static_cast<int16_t>(ReadLE16(data + 42 + 32 + i * 50 + 6)));
        return fonts;
    }

    int16_t MakeLine(int16_t font)
    {
        const int16_t id = MakeObject(kKindLine, 46);
        WriteLE16(static_cast<uint8_t*>(GetObjectDataPtr(id)) + 38, static_cast<uint16_t>(font));
        return id;
    }

    int16_t LineFont(int16_t id)
    {
        return static_cast<int16_t>(ReadLE16(static_cast<const uint8_t*>(GetObjectDataPtr(id)) + 38));
    }

    // The active table as a transferred list.
    std::vector<uint8_t> WriteList()
    {
        Handle h = NewHandle(3, GMEM_MOVEABLE);
        std::memcpy(HLock(h), "abc", 3);
        EXPECT_EQ(WriteFontTableToHandle(&h), 0);
        const uint8_t* bytes = static_cast<const uint8_t*>(HLock(h));
        EXPECT_EQ(std::memcmp(bytes, "abc", 3), 0);
        std::vector<uint8_t> list(bytes + 3, bytes + GetHandleSize(h));
        DisposeHandle(h);
        return list;
    }
};

TEST_F(FontTableTest, NumbersAreAssignedOnceAndFoundByName)
{
    EXPECT_EQ(Number("Arial"), 1);
    EXPECT_EQ(Number("Zapf Nowhere"), 2);
    EXPECT_EQ(Number("ARIAL"), 1);
    EXPECT_EQ(Number("arial"), 1);
    EXPECT_EQ(Number("Arial Black"), 3); // a longer name is another font
    EXPECT_EQ(Number("Times New Roman"), 4);
    EXPECT_EQ(ClusterGetNumItems(DocFontTable()), 4);

    EXPECT_EQ(Entry(1).flags, 0);
    EXPECT_EQ(Entry(2).flags, kFontNotInstalled);
    EXPECT_EQ(Entry(1).number, 0);
    std::string symbol = Counted("Symbol");
    EXPECT_EQ(GetFontCharSetByName(reinterpret_cast<const uint8_t*>(symbol.data())), 2);
    EXPECT_EQ(Entry(Number("Symbol")).flags, 2);

    int16_t count = 0;
    Handle storage = GetDocFontTableStorage(&count);
    EXPECT_NE(storage, 0u);
    EXPECT_EQ(count, 5);
}

TEST_F(FontTableTest, NamesWithSubstitutesAndDefaults)
{
    EXPECT_EQ(NameOf(1), ""); // an empty table has no first entry
    Number("Courier New");
    Number("Geneva");
    EXPECT_EQ(NameOf(1), "Courier New");
    EXPECT_EQ(NameOf(0), "Courier New");
    EXPECT_EQ(NameOf(99), "Courier New");
    EXPECT_EQ(NameOf(2), "Arial"); // not installed: the substitute, not added
    EXPECT_EQ(ClusterGetNumItems(DocFontTable()), 2);
    EXPECT_EQ(GetDocFontNumberField(1), 0);
    EXPECT_EQ(GetDocFontNumberField(9), 1);
    EXPECT_EQ(IsDocFontDbcs(1), 0);
}

TEST_F(FontTableTest, ListRoundTripRemapsObjectFonts)
{
    // The sending document: fonts 1 Arial, 2 Symbol, 3 Wide Latin.
    Number("Arial");
    Number("Symbol");
    Number("Wide Latin");
    const std::vector<uint8_t> list = WriteList();
    ASSERT_EQ(list.size(), 8u + 3 * 132);
    EXPECT_EQ(ReadLE32(list.data()), 3u);
    EXPECT_EQ(ReadLE32(list.data() + 4), 3u * 132);
    EXPECT_EQ(list[8 + 132 + 4], 6);
    EXPECT_EQ(std::memcmp(&list[8 + 132 + 5], "Symbol", 6), 0);

    // The receiver knows Wide Latin as 1 and Arial as 2.
    ClearDocFontTable();
    Number("Wide Latin");
    Number("Arial");

    const int16_t text = MakeText({1, 2, 3, 7});
    const int16_t line = MakeLine(3);
    const int16_t group = MakeObject(kKindContainer, 10);
    AddObjectToContainer(group, text);
    AddObjectToContainer(group, line);
    const int16_t attachedLine = MakeLine(1);
    GetObjectRecord(group)->nextAttached = attachedLine;

    std::vector<uint8_t> copy = list;
    EXPECT_EQ(ReadFontTableAndRemap(group, copy.data()), 0);
    // Symbol was added as the receiver's font 3; an unknown number maps to 1.
    EXPECT_EQ(TextFonts(text), (std::vector<int16_t>{2, 3, 1, 1}));
    EXPECT_EQ(LineFont(line), 1);
    EXPECT_EQ(LineFont(attachedLine), 2);
    EXPECT_EQ(NameOf(3), "Symbol");
    EXPECT_EQ(ClusterGetNumItems(DocFontTable()), 3);
}

TEST_F(FontTableTest, SameNumbersChangeNoObject)
{
    Number("Arial");
    Number("Symbol");
    const std::vector<uint8_t> list = WriteList();
    const int16_t text = MakeText({2, 5});
    std::vector<uint8_t> copy = list;
    EXPECT_EQ(ReadFontTableAndRemap(text, copy.data()), 0);
    EXPECT_EQ(TextFonts(text), (std::vector<int16_t>{2, 5})); // 5 would map to 1 if visited
}

TEST_F(FontTableTest, DamagedListsAreRefused)
{
    Number("Arial");
    Number("Symbol");
    const std::vector<uint8_t> good = WriteList();
    ClearDocFontTable();
    Number("Symbol");
    const int16_t text = MakeText({1, 2});

    struct Case {
        const char* name;
        uint32_t count;
        uint32_t length;
    };
    const Case cases[] = {
        {"length short of the entries", 2, 2 * 132 - 1},
        {"length past the entries", 2, 3 * 132},
        {"count past 16 bits", 0x10000, 0x10000u * 132},
        {"huge count wrapping the length", 0x80000000u, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bad = good;
        WriteLE32(bad.data(), c.count);
        WriteLE32(bad.data() + 4, c.length);
        EXPECT_EQ(ReadFontTableAndRemap(text, bad.data()), -1);
        EXPECT_EQ(TextFonts(text), (std::vector<int16_t>{1, 2}));
        EXPECT_EQ(ClusterGetNumItems(DocFontTable()), 1);
    }

    // A name length past the entry is cut to the entry's 127 characters.
    std::vector<uint8_t> longName = good;
    longName[8 + 4] = 0xFF;
    EXPECT_EQ(ReadFontTableAndRemap(text, longName.data()), 0);
    EXPECT_EQ(ClusterGetNumItems(DocFontTable()), 2);
    EXPECT_EQ(Entry(2).name[0], 127);
    EXPECT_EQ(TextFonts(text), (std::vector<int16_t>{2, 1}));

    // A text object whose sizes point past its data is left alone.
    const int16_t broken = MakeText({2});
    WriteLE32(static_cast<uint8_t*>(GetObjectDataPtr(broken)) + 34, 5000);
    std::vector<uint8_t> copy = good;
    EXPECT_EQ(ReadFontTableAndRemap(broken, copy.data()), 0);
    EXPECT_EQ(TextFonts(broken), (std::vector<int16_t>{2}));
}

TEST_F(FontTableTest, WritingNeedsATableAndMemory)
{
    Number("Arial");
    DisposeDocFontTable();
    Handle h = NewHandle(0, GMEM_MOVEABLE);
    EXPECT_EQ(WriteFontTableToHandle(&h), -1);
    EXPECT_EQ(GetDocFontTableStorage(nullptr), 0u);
    int16_t number = 7;
    std::string name = Counted("Arial");
    EXPECT_EQ(GetFontNumber(name.data(), &number), 0);
    EXPECT_EQ(number, 0);
    DisposeHandle(h);
}
