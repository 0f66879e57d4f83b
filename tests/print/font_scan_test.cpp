// The font and colour scan: the fonts, faces and characters the document's
// text uses, italic made by slanting where a family has none, the custom
// colours its shapes use, and the tables a scan puts back.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/services.h"
#include "document/font_table.h"
#include "document/system_font_list.h"
#include "print/font_scan.h"
#include "tests/print/text_block.h"
#include "tests/render_objects/render_fixture.h"
#include "tests/support/upright_only_font.h"
#include "win/testing/system.h"

namespace {

struct Seen {
    int16_t font, face, oblique;
};

void NoteFont(int16_t font, int16_t face, int16_t oblique, void* data)
{
    static_cast<std::vector<Seen>*>(data)->push_back({font, face, oblique});
}

int16_t NoteCode(uint16_t code, void* data)
{
    static_cast<std::string*>(data)->push_back(static_cast<char>(code));
    return 0;
}

void NoteColor(ColorStruct* color, void* data)
{
    static_cast<std::vector<std::string>*>(data)->push_back(
        std::string(reinterpret_cast<const char*>(color->name + 1), color->name[0]));
}

class FontScanTest : public RenderDocument {
protected:
    int Width() const override { return 400; }
    int Height() const override { return 200; }
    void SetUp() override
    {
        RenderDocument::SetUp();
        MakeServiceThunk();
        BuildSystemFontList();
        ASSERT_EQ(CreateDocFontTable(), 0);
    }
    void TearDown() override
    {
        FreeFontScanLists();
        WinplatResetWindowsVersion();
        DisposeDocFontTable();
        RenderDocument::TearDown();
        FreeServiceThunk();
    }
    static int16_t FontNumber(const char* name)
    {
        char counted[64] = {};
        counted[0] = static_cast<char>(std::strlen(name));
        std::memcpy(counted + 1, name, std::strlen(name));
        int16_t number = 0;
        GetFontNumber(counted, &number);
        return number;
    }
    int16_t Text(const std::string& text, const std::vector<PrintTextStyle>& styles)
    {
        std::vector<uint8_t> bytes = PrintTextBlock(text, styles);
        int16_t id = Make(kKindText, 10, 10, 300, 40);
        EXPECT_EQ(SetObjectData(id, bytes.data(), static_cast<int32_t>(bytes.size())), 1);
        Style(id, 0, 0, 0);
        return id;
    }
    static std::vector<Seen> Fonts()
    {
        std::vector<Seen> seen;
        ForEachUsedFont(NoteFont, &seen);
        return seen;
    }
    static std::string Characters(int16_t font, int16_t face)
    {
        std::string codes;
        EXPECT_EQ(ForEachUsedCharacter(NoteCode, font, face, &codes), 0);
        return codes;
    }
    static ColorStruct Custom(const char* name, bool custom = true)
    {
        RGBColor rgb{0x1000, 0x2000, 0x3000};
        ColorStruct c;
        ColorSpecFromRGB(&rgb, &c);
        c.flags = custom ? kColorCustom : 0;
        c.name[0] = static_cast<uint8_t>(std::strlen(name));
        std::memcpy(c.name + 1, name, std::strlen(name));
        return c;
    }
};

TEST_F(FontScanTest, TextRunsRecordTheirFontFaceAndCharacters)
{
    int16_t arial = FontNumber("Arial");
    int16_t courier = FontNumber("Courier New");
    // Two runs: "Hello " bold in one font, "worlds" italic underlined in the other.
    Text("Hello worlds", {{arial, 1, 12}, {courier, 2 | 4, 12}});
    PortProcTable procs = *LivePortProcs();
    ObjectDrawTable draw = *LiveObjectDrawProcs();
    ScanDocumentFonts(nullptr);
    ASSERT_TRUE(FontScanListsExist());
    std::vector<Seen> fonts = Fonts();
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0].font, arial);
    EXPECT_EQ(fonts[0].face, 1);
    EXPECT_EQ(fonts[1].font, courier);
    EXPECT_EQ(fonts[1].face, 2); // underline is not part of the key
    EXPECT_EQ(fonts[1].oblique, 0); // the family has an italic face
    EXPECT_EQ(Characters(arial, 1), " Helo"); // "Hello ", in code order
    EXPECT_EQ(Characters(courier, 2), "dlorsw");
    // The tables are as they were; a second scan changes nothing.
    EXPECT_EQ(std::memcmp(LivePortProcs(), &procs, sizeof procs), 0);
    EXPECT_EQ(std::memcmp(LiveObjectDrawProcs(), &draw, sizeof draw), 0);
    Text("Zebra", {{arial, 0, 12}});
    ScanDocumentFonts(nullptr);
    EXPECT_EQ(Fonts().size(), 2u);
}

TEST_F(FontScanTest, MissingKeysAndMissingListsAnswerWithoutCalling)
{
    std::string codes;
    EXPECT_EQ(ForEachUsedCharacter(NoteCode, 1, 0, &codes), -1);
    ScanDocumentFonts(nullptr);
    EXPECT_EQ(ForEachUsedCharacter(NoteCode, 1, 0, &codes), 1);
    EXPECT_TRUE(codes.empty());
    // The highest code and the lowest; 0 is never recorded.
    NoteCharacter(255, 9, 0);
    NoteCharacter(1, 9, 0);
    NoteCharacter(0, 9, 0);
    NoteCharacter(255, 9, 4); // underline: the same key
    EXPECT_EQ(Characters(9, 0), std::string("\x01\xFF", 2));
    // A walk stops at the first nonzero answer.
    int visited = 0;
    EXPECT_EQ(ForEachUsedCharacter([](uint16_t, void* n) -> int16_t { return ++*static_cast<int*>(n) == 1; }, 9, 0,
                                   &visited),
              1);
    EXPECT_EQ(visited, 1);
    FreeFontScanLists();
    EXPECT_FALSE(FontScanListsExist());
}

TEST_F(FontScanTest, ItalicOfAFamilyWithoutOneIsMadeBySlanting)
{
    std::string unusable = upright_only_font::WhyUnusable();
    if (!unusable.empty())
        GTEST_SKIP() << unusable;
    int16_t plain = FontNumber(upright_only_font::kFamily);
    ASSERT_GT(plain, 0);
    unsigned char counted[64] = {};
    ASSERT_TRUE(GetFontName(plain, counted));
    ASSERT_EQ(GetFontTypeByName(reinterpret_cast<char*>(counted)), 4);
    ScanDocumentFonts(nullptr);
    NoteCharacter('A', plain, 2);
    NoteCharacter('B', plain, 2);
    std::vector<Seen> fonts = Fonts();
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0].face, 0); // the upright companion comes first
    EXPECT_EQ(fonts[0].oblique, 0);
    EXPECT_EQ(fonts[1].face, 2);
    EXPECT_EQ(fonts[1].oblique, 1);
    EXPECT_EQ(Characters(plain, 0), "AB");
    EXPECT_EQ(Characters(plain, 2), "AB");
    // Under Windows 3.0 no italic is slanted.
    FreeFontScanLists();
    WinplatSetWindowsVersion(3, 0);
    ScanDocumentFonts(nullptr);
    NoteCharacter('A', plain, 2);
    fonts = Fonts();
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0].oblique, 0);
}

TEST_F(FontScanTest, CustomColoursAreListedOnceByTheirPatternClass)
{
    ScanDocumentFonts(nullptr);
    struct Case {
        int16_t kind;
        bool foreCustom, backCustom;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {kPatternSolidFore, true, true, {"Fore"}},
        {kPatternSolidBack, true, true, {"Back"}},
        {kPatternBits, true, true, {"Fore", "Back"}},
        {kPatternTint, true, true, {"Fore", "Back"}},
        {kPatternBits, false, true, {"Back"}},
        {kPatternBits, false, false, {}},
    };
    for (const Case& c : cases) {
        FreeFontScanLists();
        ScanDocumentFonts(nullptr);
        PortPattern pattern{};
        pattern.kind = c.kind;
        ColorStruct fore = Custom("Fore", c.foreCustom), back = Custom("Back", c.backCustom);
        NotePatternColors(&pattern, &fore, &back);
        NotePatternColors(&pattern, &fore, &back); // the same names again
        std::vector<std::string> listed;
        ForEachCustomColor(NoteColor, &listed);
        EXPECT_EQ(listed, c.listed) << c.kind << c.foreCustom << c.backCustom;
    }
}

} // namespace
