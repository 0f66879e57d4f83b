// The document structure: the DSC header, the trailer, the page banner and
// the procset resources copied into the output.
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "core/record_store.h"
#include "print/font_scan.h"
#include "print/page_grid.h"
#include "print/printer_records.h"
#include "print/ps_document.h"
#include "print/ps_writer.h"
#include "tests/postscript/ps_fixture.h"

namespace {

std::string ProcsetFile(const std::string& name)
{
    // Opened as binary so that line ends are compared byte for byte. A file that can't be read
    // gives an empty string.
    std::ifstream in(std::string(MARDEL_FIXTURE_SOURCE_DIR) + "/../../resources/procsets/" + name + ".ps",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

class PSDocumentTest : public PostScriptStream {
protected:
    void SetUp() override
    {
        PostScriptStream::SetUp();
        // Makes page 2 the last page, which the trailer test relies on.
        SetAppGlobalLong(290, 2); // page total
        SetAppGlobalLong(316, 0); // no separations tool
    }
    void TearDown() override
    {
        SetAppGlobalLong(290, 0);
        RemovePrinterRecords();
        FlushDocRecordHandles();
        PostScriptStream::TearDown();
    }
};

TEST_F(PSDocumentTest, HeaderNamesTheBoxTheProcsetsAndTheGivenTexts)
{
    const int16_t box[4] = {0, -3, 612, 792};
    PSWriteDocumentHeader(box, "Plan", nullptr, "12/27/2026");
    std::string text = Take();
    const std::string expected =
        "%!PS-Adobe-3.0 EPSF-3.0\r\n"
        "%%BoundingBox: 0 -3 612 792 \r\n"
        "%%Title: Plan\r\n"
        "%%Creator: Mardel \r\n"
        "%%CreationDate: 12/27/2026\r\n"
        "%%DocumentResources: procset Trevok_MardelCustomColors\r\n"
        "%%+ procset Trevok_MardelGraphics\r\n"
        "%%DocumentSuppliedResources: procset Trevok_MardelCustomColors\r\n"
        "%%+ procset Trevok_MardelGraphics\r\n"
        "%%DocumentProcessColors: Cyan Magenta Yellow Black\r\n";
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    size_t copyright = text.find("%%Copyright", expected.size());
    EXPECT_EQ(copyright, expected.size());
    EXPECT_EQ(text.substr(text.find("\r\n", copyright) + 2), "%%EndComments\r\n");

    // Empty and missing texts leave their lines out.
    PSWriteDocumentHeader(box, "", "", nullptr);
    text = Take();
    EXPECT_EQ(text.find("%%Title"), std::string::npos);
    EXPECT_EQ(text.find("%%For"), std::string::npos);
    EXPECT_EQ(text.find("%%CreationDate"), std::string::npos);
    EXPECT_NE(text.find("%%Creator: Mardel \r\n"), std::string::npos);
}

TEST_F(PSDocumentTest, TrailerEndsThePageAndOnTheLastPageTheJob)
{
    PSWriteTrailer(1);
    EXPECT_EQ(Take(), "userdict /mardelsave get restore\r\n");
    PSWriteTrailer(2);
    EXPECT_EQ(Take(), "userdict /mardelsave get restore\r\n" + ProcsetFile("mrterm"));
    // A result of 0 from rfind at position 0 means the text starts with %%Trailer. It also shows
    // that ProcsetFile did find the file.
    EXPECT_EQ(ProcsetFile("mrterm").rfind("%%Trailer\r\n", 0), 0u);
}

TEST_F(PSDocumentTest, ProcsetResourcesAreFoundWithoutRegardToCase)
{
    for (const char* name : {"mrinit", "MRTERM", "Encod", "time"}) {
        std::string lower = name;
        // The files have lower-case names, so the expected text is looked up in lower case while
        // PSWriteResource gets the name as written.
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        PSWriteResource(name);
        std::string text = Take();
        // Without this, a resource and a file that were both not found would compare equal as
        // empty strings.
        EXPECT_FALSE(text.empty()) << name;
        EXPECT_EQ(text, ProcsetFile(lower)) << name;
    }
}

TEST_F(PSDocumentTest, EncodingDifferencesFollowTheWindowsCharacterSet)
{
    PSWriteResource("encod");
    std::vector<std::string> words = Words(Take());
    // Gives the index of the first match, or words.size() when there is none, which the range
    // check on the opening bracket then catches.
    auto at = [&](const std::string& word) {
        for (size_t i = 0; i < words.size(); ++i)
            if (words[i] == word)
                return i;
        return words.size();
    };
    size_t open = at("[");
    ASSERT_LT(open + 5, words.size());
    EXPECT_EQ(words[open + 1], "39");
    EXPECT_EQ(words[open + 2], "/quotesingle");
    EXPECT_EQ(words[open + 3], "96");
    EXPECT_EQ(words[open + 4], "/grave");
    size_t start = open + 5;
    // In an encoding differences array a number sets the code and the names after it take
    // consecutive codes, so 39 and 96 have one name each and 128 starts the long run.
    ASSERT_EQ(words[start], "128");
    ASSERT_EQ(words[start + 129], "]"); // 128 names fill 128 to 255
    // Codes such as 129 and 160 hold /bullet and not a gap, since a left-out name would move every
    // later one down a code.
    struct Case {
        int code;
        const char* name;
    } cases[] = {
        {128, "/bullet"}, {129, "/bullet"}, {130, "/quotesinglbase"}, {141, "/bullet"}, {142, "/bullet"},
        {143, "/bullet"}, {144, "/bullet"}, {145, "/quoteleft"}, {149, "/bullet"}, {150, "/endash"},
        {157, "/bullet"}, {158, "/bullet"}, {159, "/Ydieresis"}, {160, "/bullet"}, {173, "/hyphen"},
        {202, "/Ecircumflex"}, {215, "/multiply"}, {223, "/germandbls"}, {247, "/divide"}, {255, "/ydieresis"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(words[start + 1 + (c.code - 128)], c.name) << c.code;
}

TEST_F(PSDocumentTest, PageBannerShowsTheHalftoneOnlyWithAPPDPage)
{
    PageRecord page{};
    std::strcpy(page.halftoneName, "60 lpi");
    page.useDriver = 0;
    ASSERT_TRUE(WritePageRecord(page));
    char date[32];
    FormatTodaysDate(date, sizeof date);
    const Fixed one = kFixedOne;
    LongRect area = {10 * one, 20 * one, 700 * one, 500 * one}; // top, left, bottom, right
    // Page indexes start at 0, the printed number at 1.
    int number = GetPageIndex(0, 0) + 1;
    PSWritePageInfo(&area, 0, 0);
    EXPECT_EQ(Take(), "170. 12. mt\r\n( - 60 lpi - " + std::string(date) + " - Page " + std::to_string(number) +
                          ") printinfo\r\n");

    // With the driver's set-up in use the halftone name goes, along with one of its separators.
    page.useDriver = 1;
    ASSERT_TRUE(WritePageRecord(page));
    PSWritePageInfo(&area, 0, 0);
    EXPECT_EQ(Take(), "170. 12. mt\r\n( - " + std::string(date) + " - Page " + std::to_string(number) +
                          ") printinfo\r\n");
    PSWritePageInfo(nullptr, 0, 0);
    EXPECT_EQ(Take(), "");
}

} // namespace

namespace {

// Follows %%EndSetup on first and later pages alike, so both tests below share it.
const char kInitialState[] = "1. 1. sp\r\n0. pg\r\n1. fg\r\ncd\r\nF setoverprint\r\n0 fm\r\n0 lj\r\n2 lc\r\n";

TEST_F(PSDocumentTest, LaterPagesWriteTheSetupAloneWithThePPDScreen)
{
    // A screen needs a name that starts with digits and goes on with something else. The page size
    // invocation comes before it, and useDriver leaves both out. The written code puts the new
    // frequency under the current screen's three values, rolls the old frequency to the top and
    // pops it, so setscreen gets 60 with the old angle and spot procedure.
    struct Case {
        const char* halftone;
        int16_t useDriver;
        const char* invocation;
        const char* written;
    } cases[] = {
        {"60", 0, "", ""}, // digits only: no screen
        {"60 lpi", 0, "", "60\r\ncurrentscreen 3 -1 roll pop setscreen\r\n"},
        {"85Fine", 0, "a4", "a4\r\n85\r\ncurrentscreen 3 -1 roll pop setscreen\r\n"},
        {"lpi 60", 0, "", ""},
        {"60 lpi", 1, "a4", ""}, // the driver's page set-up
    };
    for (const Case& c : cases) {
        PageRecord page{};
        std::strcpy(page.halftoneName, c.halftone);
        std::strcpy(page.pageSizeInvocation, c.invocation);
        page.useDriver = c.useDriver;
        ASSERT_TRUE(WritePageRecord(page));
        // Page 2 writes no header, prolog or procsets; it depends on what page 1 defined.
        PSWriteProlog(2);
        EXPECT_EQ(Take(), std::string("%%BeginSetup\r\n") + c.written +
                              "userdict /mardelsave save put\r\n%%EndSetup\r\n" + kInitialState)
            << c.halftone;
    }
}

TEST_F(PSDocumentTest, FirstPageWritesHeaderPrologAndSetupInOrder)
{
    PSWriteProlog(1);
    std::string text = Take();
    ASSERT_EQ(text.rfind("%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: ", 0), 0u);
    LongRect tile{};
    GetPageTileRect(&tile, 0, 0);
    // Left and top drop their fraction while right and bottom are rounded, so a right edge of
    // 611.5 is written as 612.
    std::string box = "%%BoundingBox: " + std::to_string(tile.left >> 16) + " " + std::to_string(tile.top >> 16) +
                      " " + std::to_string(FixRound(tile.right)) + " " + std::to_string(FixRound(tile.bottom)) +
                      " \r\n";
    EXPECT_NE(text.find(box), std::string::npos) << text.substr(0, 80);
    EXPECT_EQ(text.find("#copies"), std::string::npos); // not a printer
    size_t endComments = text.find("%%EndComments\r\n");
    ASSERT_NE(endComments, std::string::npos);
    // With no fonts used, the font provision is the copyfont procedure and
    // the re-encoding the differences array.
    const std::string rest = "%%BeginProlog\r\n" + ProcsetFile("mrdict") +
                             "/copyfont{findfont dup length 1 add dict begin\r\n"
                             "{1 index/FID ne{def}{pop pop}ifelse}forall\r\ndup /FontName exch def\r\n"
                             "/Encoding Encoding 256 array copy def\r\ncurrentdict end}bind def\r\n"
                             "%%EndProlog\r\n%%BeginSetup\r\n" + ProcsetFile("mrinit") + ProcsetFile("encod") +
                             "T debug\r\n1 id\r\n1 fd\r\nuserdict /mardelsave save put\r\n%%EndSetup\r\n" +
                             kInitialState;
    // %%EndComments and its line end are 15 characters. The comparison runs to the end of the
    // output, so nothing may follow the initial state.
    EXPECT_EQ(text.substr(endComments + 15), rest);
}

} // namespace
