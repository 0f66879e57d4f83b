// Font provision for PostScript: TrueType fonts downloaded (an italic made
// by slanting only defined from its upright font), printer fonts in place of
// Windows fonts, the re-encoding under the program's own names, and the
// header's font lines.
#include <string>

#include <gtest/gtest.h>

#include "core/record_store.h"
#include "print/output_stream.h"
#include "print/printer_records.h"
#include "print/ps_document.h"
#include "print/ps_fonts.h"
#include "print/ps_truetype.h"
#include "render/port_procs.h"
#include "tests/postscript_text/ps_text_fixture.h"
#include "tests/support/upright_only_font.h"

namespace {

class PSFontProvision : public PostScriptFonts {
protected:
    void TearDown() override
    {
        RemovePrinterRecords();
        FlushDocRecordHandles();
        PostScriptFonts::TearDown();
    }
    static void PrinterFonts()
    {
        LivePortProcs()->setDeviceKind(kStreamPrinter);
        PageRecord page{};
        page.flags = kPageTrueTypeSubstitution;
        ASSERT_TRUE(WritePageRecord(page));
    }
    static std::string Name(int16_t font, int16_t face)
    {
        char name[kPSFontNameSize];
        TrueTypeFontName(font, face, name);
        return name;
    }
    static std::string Program(int16_t font, int16_t face)
    {
        char name[kPSFontNameSize];
        PSFontName(font, face, name);
        return name;
    }
    std::string FontLines()
    {
        int16_t kind = LivePortProcs()->getDeviceKind();
        Take();
        std::string lines;
        LivePortProcs()->setDeviceKind(kind);
        for (uint8_t pass : {0, 1}) {
            uint8_t state[2] = {pass, 1};
            ForEachUsedFont(PSWriteFontList, state);
            lines += Take() + "|";
            LivePortProcs()->setDeviceKind(kind);
        }
        return lines;
    }
};

TEST_F(PSFontProvision, ProgramNamesCarryTheFontNumberAndBoldItalicBits)
{
    const struct {
        int16_t font, face;
        const char* name;
    } kCases[] = {{12, 3, "___FN12-3"}, {12, 0, "___FN12"}, {7, 1, "___FN7-1"}, {7, 2 | 4 | 8, "___FN7-2"}, {3, 0x80, "___FN3"}};
    for (const auto& c : kCases)
        EXPECT_EQ(Program(c.font, c.face), c.name);
}

TEST_F(PSFontProvision, TrueTypeFontsAreDownloadedAndReencodedWithTheirOwnEncoding)
{
    int16_t arial = FontNumber("Arial");
    BeginFontLists();
    NoteCharacter('A', arial, 1);
    Take();
    PSWriteFontSetup(0, 0);
    std::string setup = Take();
    EXPECT_EQ(setup.find("/copyfont{findfont dup length 1 add dict begin\r\n"), 0u);
    EXPECT_NE(setup.find("%%BeginResource: font " + Name(arial, 1) + "\r\n"), std::string::npos);
    EXPECT_NE(setup.find("/X41 "), std::string::npos);

    PSWriteFontEncodings();
    std::string encodings = Take();
    EXPECT_EQ(encodings.find("% The re-encoding"), 0u); // the differences array first
    EXPECT_NE(encodings.find("] put\r\nmark /" + Program(arial, 1) + " /" + Name(arial, 1) + " -1 rf\r\n"),
              std::string::npos)
        << encodings.substr(encodings.size() - 80);

    EXPECT_EQ(FontLines(), "%%DocumentFonts: " + Name(arial, 1) + "\r\n|%%+ font " + Name(arial, 1) + "\r\n|");
}

TEST_F(PSFontProvision, AnItalicMadeBySlantingIsOnlyACopyOfItsUprightFont)
{
    std::string unusable = upright_only_font::WhyUnusable();
    if (!unusable.empty())
        GTEST_SKIP() << unusable;
    int16_t plain = FontNumber(upright_only_font::kFamily);
    unsigned char counted[64] = {};
    GetFontName(plain, counted);
    ASSERT_EQ(GetFontTypeByName(reinterpret_cast<char*>(counted)), 4);
    BeginFontLists();
    NoteCharacter('A', plain, 2);
    Take();
    PSWriteFontSetup(0, 0);
    std::string setup = Take();
    EXPECT_NE(setup.find("%%BeginResource: font " + Name(plain, 0) + "\r\n"), std::string::npos);
    EXPECT_EQ(setup.find("%%BeginResource: font " + Name(plain, 2)), std::string::npos);
    EXPECT_NE(setup.find("/" + Name(plain, 2) + " /" + Name(plain, 0) +
                         " copyfont begin /FontMatrix FontMatrix [1 0 .2588 1 0 0] matrix concatmatrix def "
                         "currentdict end definefont pop\r\n"),
              std::string::npos);
}

TEST_F(PSFontProvision, PrinterFontsAreIncludedInsteadOfDownloaded)
{
    int16_t times = FontNumber("Times New Roman");
    int16_t courier = FontNumber("Courier New");
    BeginFontLists();
    NoteCharacter('a', times, 0);
    NoteCharacter('b', courier, 3);
    Take();
    PrinterFonts(); // on the stream's new port
    PSWriteFontSetup(0, 0);
    EXPECT_EQ(Take().find("BeginResource"), std::string::npos);
    PrinterFonts();
    PSWriteFontEncodings();
    std::string encodings = Take();
    EXPECT_NE(encodings.find("%%IncludeFont: Times-Roman\r\nmark /" + Program(times, 0) + " /Times-Roman 0 rf\r\n"),
              std::string::npos);
    EXPECT_NE(encodings.find("%%IncludeFont: Courier-BoldOblique\r\nmark /" + Program(courier, 3) +
                             " /Courier-BoldOblique 0 rf\r\n"),
              std::string::npos);
    PrinterFonts();
    EXPECT_EQ(FontLines(), "%%DocumentFonts: Times-Roman\r\n%%+ Courier-BoldOblique\r\n||");
}

TEST_F(PSFontProvision, TheSymbolFontKeepsItsOwnEncoding)
{
    int16_t symbol = FontNumber("Symbol");
    LOGFONT logFont{};
    ASSERT_TRUE(ReadPortLogFont(symbol, 0, &logFont));
    if (logFont.lfCharSet != SYMBOL_CHARSET)
        GTEST_SKIP() << "no symbol font here";
    BeginFontLists();
    NoteCharacter('a', symbol, 0);
    Take();
    PrinterFonts();
    PSWriteFontEncodings();
    EXPECT_NE(Take().find("%%IncludeFont: Symbol\r\nmark /" + Program(symbol, 0) + " /Symbol -1 rf\r\n"),
              std::string::npos);
}

TEST_F(PSFontProvision, TheDocumentHeaderListsTheFontsItUsesAndSupplies)
{
    int16_t arial = FontNumber("Arial");
    BeginFontLists();
    NoteCharacter('A', arial, 0);
    Take();
    PSWriteDocumentHeader(nullptr, nullptr, nullptr, nullptr);
    std::string header = Take();
    EXPECT_NE(header.find("%%+ procset Trevok_MardelGraphics\r\n%%DocumentFonts: " + Name(arial, 0) +
                          "\r\n%%DocumentSuppliedResources: "),
              std::string::npos)
        << header;
    EXPECT_NE(header.find("%%+ procset Trevok_MardelGraphics\r\n%%+ font " + Name(arial, 0) + "\r\n"),
              std::string::npos);
}

} // namespace
