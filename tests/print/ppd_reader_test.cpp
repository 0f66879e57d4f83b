// The PPD scanner: entries with options and translations, quoted values that
// span lines, the page-size and halftone combos, and damaged files that give
// partial answers without reading past their bytes.
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/memory.h"
#include "print/ppd_reader.h"
#include "tests/support/temp_dir.h"
#include "win/testing/display.h"
#include "win/testing/memory.h"
#include "win/user.h"

namespace {

// Feeds PPD text to the scanner and checks what it makes of it. A test puts the text in a memory
// handle, then asks for sizes, areas, names or colour, fills combo boxes in a bare parent window,
// or calls the low-level readers by offset. The fixture keeps the handles and the window and frees
// them after the test, so a failed assertion can leave a test early. The last test runs stored
// input files through the fuzz entry point.
constexpr Fixed Pt(int32_t points)
{
    return static_cast<Fixed>(static_cast<uint32_t>(points) << 16);
}

// Lines end in CR LF here. The A4 value runs over three lines and holds text that looks like an
// entry, Legal has neither area nor dimension, and the A4 area has no translation. The tests below
// lean on each of these gaps, so a change here alters their expected values.
const char kStudio[] =
    "*PPD-Adobe: \"4.0\"\r\n"
    "*% A comment line: *PageSize Commented: \"no\"\r\n"
    "*NickName: \"Studio Setter v2\"\r\n"
    "*ColorDevice: True\r\n"
    "*DefaultPageSize: Letter\r\n"
    "*PageSize Letter/US Letter: \"letter\"\r\n"
    "*PageSize A4/A4 210 x 297 mm: \"a4\r\n"
    "*PageSize Hidden: inside the quote\r\n"
    "\"\r\n"
    "*PageSize Legal: \"legal\"\r\n"
    "*ImageableArea Letter/US Letter: \"18 19 593 774\"\r\n"
    "*ImageableArea A4: \"12.5 12 583 830\"\r\n"
    "*PaperDimension Letter/US Letter: \"612 792\"\r\n"
    "*DefaultColorSep: ProcessBlack.60lpi.300dpi/60 lpi / 300 dpi\r\n"
    "*ColorSepScreenAngle ProcessBlack.60lpi.300dpi/60 lpi / 300 dpi: \"45\"\r\n"
    "*ColorSepScreenAngle ProcessCyan.60lpi.300dpi/60 lpi / 300 dpi: \"15\"\r\n"
    "*ColorSepScreenAngle ProcessBlack.53lpi.300dpi/53 lpi / 300 dpi: \"45\"\r\n";

// The counterpart with bare LF line ends, no translations, and no nickname, colour or halftone
// entries. It shows what the readers answer when those are absent.
const char kPlain[] =
    "*PPD-Adobe: \"4.0\"\n"
    "*DefaultPageSize: A4\n"
    "*PageSize Letter: \"letter\"\n"
    "*PageSize A4: \"a4\"\n";

// The handle holds the bytes of the text and no closing NUL, so the readers must go by the
// handle's size.
Handle PPD(const std::string& text)
{
    Handle h = NewHandle(static_cast<int32_t>(text.size()), GMEM_MOVEABLE);
    if (!text.empty())
        std::memcpy(HLock(h), text.data(), text.size());
    return h;
}

class PPDReaderTest : public testing::Test {
protected:
    void TearDown() override
    {
        // Tests hand their handles over through Load or by pushing them here, and must not dispose
        // of them themselves. Destroying the parent window takes its combos along.
        for (Handle h : handles)
            DisposeHandle(h);
        if (parent)
            DestroyWindow(parent);
        WinplatResetMemoryTesting();
    }
    Handle Load(const std::string& text)
    {
        handles.push_back(PPD(text));
        return handles.back();
    }
    HWND Dialog()
    {
        parent = CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, 0, 0, 0, nullptr);
        // Combo 11 is for page sizes and 12 for halftones, placed at y = 10 and y = 50. They are
        // made only 40 wide so that a test can see the list filler widen one.
        for (WORD id : {11, 12})
            CreateWindow("ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10 + 40 * (id - 11), 40, 100,
                         parent, static_cast<HMENU>(id), 0, nullptr);
        return parent;
    }
    static std::vector<std::string> Items(HWND dialog, int id)
    {
        HWND combo = GetDlgItem(dialog, id);
        std::vector<std::string> items;
        int n = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[256] = {};
            SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            items.push_back(text);
        }
        return items;
    }
    static std::string Selected(HWND dialog, int id)
    {
        HWND combo = GetDlgItem(dialog, id);
        LRESULT i = SendMessage(combo, CB_GETCURSEL, 0, 0);
        char text[256] = {};
        SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        return text;
    }
    std::vector<Handle> handles;
    HWND parent = 0;
    TempDir temp;
};

TEST_F(PPDReaderTest, PageSizesAreFoundByKeywordOrTranslation)
{
    Handle ppd = Load(kStudio);
    struct Case {
        const char* name;
        int16_t found;
        const char* keyword;
        const char* invocation;
    };
    // A name may be the keyword or its translation, and both lead to the same keyword and value.
    // The A4 value keeps its line breaks and the entry-like line within its quotes, which is why
    // Hidden is not found as a size.
    const Case cases[] = {
        {"US Letter", 0, "Letter", "letter"},
        {"Letter", 0, "Letter", "letter"},
        {"A4 210 x 297 mm", 0, "A4", "a4\r\n*PageSize Hidden: inside the quote\r\n"},
        {"Legal", 0, "Legal", "legal"},
        {"Hidden", -1, "", ""},    // inside a quoted value: no entry
        {"Commented", -1, "", ""}, // inside a comment
        {"Tabloid", -1, "", ""},
    };
    for (const Case& c : cases) {
        // The buffers start with old text so that a miss shows whether they are emptied: the last
        // three cases expect an empty string along with -1.
        char keyword[kPPDOptionSize] = "stale";
        EXPECT_EQ(PPDFindPageSizeKeyword(ppd, c.name, keyword), c.found) << c.name;
        EXPECT_STREQ(keyword, c.keyword) << c.name;
        char invocation[kPPDInvocationSize] = "stale";
        EXPECT_EQ(PPDGetPageSizeInvocation(ppd, c.name, invocation), c.found) << c.name;
        EXPECT_STREQ(invocation, c.invocation) << c.name;
    }
}

TEST_F(PPDReaderTest, AreasPaperNameAndColourComeFromTheirEntries)
{
    Handle ppd = Load(kStudio);
    LongRect area{1, 2, 3, 4};
    // The four numbers of the entry go to left, top, right and bottom in that order, with no
    // vertical flip: 19 lands in top and 774 in bottom.
    ASSERT_EQ(PPDGetImageableArea(ppd, "US Letter", &area), 0);
    EXPECT_EQ(area.left, Pt(18));
    EXPECT_EQ(area.top, Pt(19));
    EXPECT_EQ(area.right, Pt(593));
    EXPECT_EQ(area.bottom, Pt(774));
    // The area entry knows just the keyword A4, so the display name has to be resolved through the
    // PageSize entry first.
    ASSERT_EQ(PPDGetImageableArea(ppd, "A4 210 x 297 mm", &area), 0);
    // 12.5 in 16.16 fixed point is 12 x 65536 plus 0x8000, the half.
    EXPECT_EQ(area.left, Pt(12) + 0x8000);
    LongRect untouched{1, 2, 3, 4};
    // Without an area entry the caller's rectangle keeps its old values, so the result must be
    // checked before the rectangle is used.
    EXPECT_EQ(PPDGetImageableArea(ppd, "Legal", &untouched), -1);
    EXPECT_EQ(untouched.top, 1);
    EXPECT_EQ(untouched.right, 4);

    LongPt paper{5, 6};
    ASSERT_EQ(PPDGetPaperDimension(ppd, "Letter", &paper), 0);
    EXPECT_EQ(paper.h, Pt(612));
    EXPECT_EQ(paper.v, Pt(792));
    // Unlike the area, a missing dimension zeroes the caller's point: the 612 and 792 from the
    // call before are gone.
    EXPECT_EQ(PPDGetPaperDimension(ppd, "Legal", &paper), -1);
    EXPECT_EQ(paper.h, 0);
    EXPECT_EQ(paper.v, 0);

    char name[kPPDNameSize];
    PPDGetNickName(ppd, name);
    // The nickname is handed back with its quotes still on.
    EXPECT_STREQ(name, "\"Studio Setter v2\"");
    EXPECT_EQ(PPDIsColorDevice(ppd), 1);

    Handle plain = Load(kPlain);
    PPDGetNickName(plain, name);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(PPDIsColorDevice(plain), 0);
    // These texts put a line before the entry because a key counts only after a line break. The
    // second one shows that extra blanks and a lower-case value are accepted.
    EXPECT_EQ(PPDIsColorDevice(Load("*PPD-Adobe: x\n*ColorDevice: False\n")), 0);
    EXPECT_EQ(PPDIsColorDevice(Load("*PPD-Adobe: x\n*ColorDevice:  true\n")), 1);
}

TEST_F(PPDReaderTest, ThePageSizeComboListsDisplayNamesAndSelectsTheDefault)
{
    HWND dialog = Dialog();
    LongRect area{};
    char invocation[kPPDInvocationSize];
    char selected[kPPDOptionSize];
    // One call fills the combo and also delivers the default size's area, invocation and display
    // name. DefaultPageSize says Letter, and the PageSize entry turns that into US Letter for the
    // list.
    ASSERT_EQ(FillPageSizeList(dialog, Load(kStudio), &area, invocation, 11, selected), 0);
    EXPECT_EQ(Items(dialog, 11), (std::vector<std::string>{"US Letter", "A4 210 x 297 mm", "Legal"}));
    EXPECT_STREQ(selected, "US Letter");
    EXPECT_EQ(Selected(dialog, 11), "US Letter");
    EXPECT_STREQ(invocation, "letter");
    EXPECT_EQ(area.right, Pt(593));
    // The combo grew to its widest item.
    RECT box;
    GetWindowRect(GetDlgItem(dialog, 11), &box);
    EXPECT_GT(box.right - box.left, 40);

    // Without translations the keywords are the names.
    ASSERT_EQ(FillPageSizeList(dialog, Load(kPlain), &area, invocation, 11, selected), 0);
    EXPECT_EQ(Items(dialog, 11), (std::vector<std::string>{"Letter", "A4"}));
    EXPECT_STREQ(selected, "A4");
    EXPECT_EQ(Selected(dialog, 11), "A4");
    EXPECT_STREQ(invocation, "a4");

    // There is a size to list but no DefaultPageSize, so the call fails and the selected name
    // comes back empty.
    EXPECT_EQ(FillPageSizeList(dialog, Load("*PPD-Adobe: x\n*PageSize A: \"a\"\n"), &area, invocation, 11, selected),
              -1);
    EXPECT_STREQ(selected, "");
}

TEST_F(PPDReaderTest, TheHalftoneComboListsTheDefaultFamilysScreens)
{
    HWND dialog = Dialog();
    char selected[kPPDOptionSize];
    // The default names ProcessBlack, so the ProcessCyan screen is left out and two of the three
    // entries remain. The translation holds a slash of its own, so the first slash has to be the
    // one that parts it from the option.
    ASSERT_EQ(FillColorSepList(dialog, 12, Load(kStudio), selected), 0);
    EXPECT_EQ(Items(dialog, 12), (std::vector<std::string>{"60 lpi / 300 dpi", "53 lpi / 300 dpi"}));
    EXPECT_STREQ(selected, "60 lpi / 300 dpi");
    EXPECT_EQ(Selected(dialog, 12), "60 lpi / 300 dpi");
    EXPECT_EQ(FillColorSepList(dialog, 12, Load(kPlain), selected), -1);
}

// Damaged files: every question gets an answer from the bytes that are
// there, and nothing is read beyond them (the sanitizer watches).
TEST_F(PPDReaderTest, DamagedFilesGiveBoundedAnswers)
{
    struct Case {
        const char* name;
        std::string text;
        const char* invocation; // of "Letter"
    };
    const std::string longOption(400, 'K');
    const std::string longValue(3000, 'v');
    // A null invocation means that the text is checked for its length alone. The unterminated
    // quote runs on to the next quote in the file, taking the start of the A4 line with it. The
    // binary case passes its length because a NUL sits among its bytes and would otherwise end the
    // string there.
    const Case cases[] = {
        {"empty", "", ""},
        {"one asterisk", "*", ""},
        {"asterisk at the very start only", "*PageSize Letter: \"letter\"", ""},
        {"key at the end", "x\n*PageSize", ""},
        {"no colon", "x\n*PageSize Letter\n", ""},
        {"colon at the end", "x\n*PageSize Letter:", ""},
        {"unterminated quote", "x\n*PageSize Letter: \"letter\n*PageSize A4: \"a4\"", "letter\n*PageSize A4: "},
        {"option longer than its buffer", "x\n*PageSize " + longOption + ": \"big\"\n*PageSize Letter: \"l\"\n", "l"},
        {"value longer than its buffer", "x\n*PageSize Letter: \"" + longValue + "\"\n", nullptr},
        {"binary bytes", std::string("x\n*PageSize Letter: \"\x01\xFF\0\x80\"\n", 26), nullptr},
        {"numbers missing", "x\n*PageSize Letter: \"l\"\n*ImageableArea Letter: \"18\"\n*PaperDimension Letter: \"\"\n",
         "l"},
        {"halftone without slash", "x\n*DefaultColorSep: ProcessBlack\n*ColorSepScreenAngle ProcessBlack: \"45\"\n",
         ""},
    };
    HWND dialog = Dialog();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Exactly the file's bytes, so that a read past them is caught.
        Handle ppd = Load(c.text);
        char text[kPPDInvocationSize];
        PPDGetPageSizeInvocation(ppd, "Letter", text);
        if (c.invocation)
            EXPECT_STREQ(text, c.invocation);
        else
            EXPECT_LT(std::strlen(text), static_cast<size_t>(kPPDInvocationSize));
        // The results of these calls are dropped, since a damaged file may rightly give either
        // answer. What counts is that they return and that the strings measured here have their
        // NUL within the buffer.
        LongRect area{};
        PPDGetImageableArea(ppd, "Letter", &area);
        LongPt paper{};
        PPDGetPaperDimension(ppd, "Letter", &paper);
        char name[kPPDNameSize];
        PPDGetNickName(ppd, name);
        PPDIsColorDevice(ppd);
        char selected[kPPDOptionSize];
        char invocation[kPPDInvocationSize];
        FillPageSizeList(dialog, ppd, &area, invocation, 11, selected);
        EXPECT_LT(std::strlen(selected), static_cast<size_t>(kPPDOptionSize));
        FillColorSepList(dialog, 12, ppd, selected);
    }
    // The long value is cut at the invocation buffer.
    char text[kPPDInvocationSize];
    // Of the 3000 characters the buffer takes one less than its size, which leaves room for the
    // NUL.
    PPDGetPageSizeInvocation(Load("x\n*PageSize Letter: \"" + longValue + "\"\n"), "Letter", text);
    EXPECT_EQ(std::strlen(text), static_cast<size_t>(kPPDInvocationSize - 1));
}

TEST_F(PPDReaderTest, ScannerPrimitivesStopAtTheirLimits)
{
    const char data[] = "*A  opt/Tr: \"q\"x";
    // The NUL of the literal is left out, so the 16 bytes end with the x, at offset 15.
    int32_t size = static_cast<int32_t>(sizeof data - 1);
    char out[8];
    // Reading starts at the blanks at 2, skips them and stops on the colon at 10, which is the
    // offset returned.
    EXPECT_EQ(PPDReadOption(data, size, 2, out, sizeof out), 10);
    EXPECT_STREQ(out, "opt/Tr");
    // With room for 4 the text is cut to three characters and a NUL, yet the scan still goes on to
    // the colon, so the caller can continue from the right place.
    EXPECT_EQ(PPDReadOption(data, size, 2, out, 4), 10);
    EXPECT_STREQ(out, "opt");
    int32_t count = -1;
    // The offset returned is that of the closing quote, 14, and not the one after it. The length
    // comes back separately in count.
    EXPECT_EQ(PPDReadQuoted(data, size, 11, out, sizeof out, &count), 14);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(out[0], 'q');
    // Starting at the very end reads nothing: the offset stays at the end and the count is set to
    // 0.
    EXPECT_EQ(PPDReadQuoted(data, size, size, out, sizeof out, &count), size);
    EXPECT_EQ(count, 0);
    uint16_t p = 0;
    const char numbers[] = "  18.5\t-3 x";
    // Each call moves p past what it read, so the same line gives 18.5 and then -3. The limit of 9
    // keeps the x out of reach, and a call with no number left gives 0.
    EXPECT_EQ(PPDReadNumber(numbers, &p, 9), Pt(18) + 0x8000);
    EXPECT_EQ(PPDReadNumber(numbers, &p, 9), -Pt(3));
    EXPECT_EQ(PPDReadNumber(numbers, &p, 9), 0);
    // The key is a prefix: it may carry the option keyword.
    const char entries[] = "\n*ColorSepScreenAngle ProcessBlack.60lpi: \"45\"\n*ColorSepScreenAngle X";
    int32_t n = static_cast<int32_t>(sizeof entries - 1);
    // The key is given without its asterisk, and the result is the offset just after it: the name
    // starts at 2 and is 32 characters long, giving 34.
    EXPECT_EQ(PPDFindKey(entries, n, 0, "ColorSepScreenAngle ProcessBlack"), 34);
    EXPECT_EQ(PPDFindKey(entries, n, 34, "ColorSepScreenAngle ProcessBlack"), -1);
    // A key that ends with the data is still found and gives the size itself, so the offset may
    // point past the last byte and must be compared with the size before reading.
    EXPECT_EQ(PPDFindKey(entries, n, 34, "ColorSepScreenAngle X"), n);
}

TEST_F(PPDReaderTest, LoadingReadsTheWholeFileOrSaysWhy)
{
    std::string path = temp.file("studio.ppd");
    // Binary mode keeps the CR LF pairs as they are, so the sizes can be compared. The stream is a
    // temporary and closes at the end of the statement, before the file is loaded.
    std::ofstream(path, std::ios::binary) << kStudio;
    Handle ppd = LoadPPDFile(path.c_str());
    ASSERT_NE(ppd, 0u);
    handles.push_back(ppd);
    EXPECT_EQ(GetHandleSize(ppd), static_cast<int32_t>(sizeof kStudio - 1));
    EXPECT_EQ(std::memcmp(HLock(ppd), kStudio, sizeof kStudio - 1), 0);

    std::string empty = temp.file("empty.ppd");
    std::ofstream(empty).flush();
    EXPECT_EQ(LoadPPDFile(empty.c_str()), 0u);

    // A missing file and one too large for a handle are told; Enter answers.
    int messages = 0;
    // The idle procedure is a plain function pointer, so its lambda cannot capture and reaches the
    // counter through statics. They are assigned separately from their declarations so that a
    // repeated run starts afresh.
    static int* counter;
    counter = &messages;
    static int stage;
    stage = 0;
    // Calls alternate between pressing Enter and releasing it. Just the press is counted, so one
    // message answered adds one.
    WinplatTestSetIdleProc([]() -> BOOL {
        if (stage == 0)
            ++*counter;
        WinplatTestKey(VK_RETURN, stage == 0 ? TRUE : FALSE, 0);
        stage = 1 - stage;
        return TRUE;
    });
    EXPECT_EQ(LoadPPDFile(temp.file("missing.ppd").c_str()), 0u);
    std::string big = temp.file("big.ppd");
    std::ofstream(big, std::ios::binary) << std::string(70000, '*');
    EXPECT_EQ(LoadPPDFile(big.c_str()), 0u);
    // The procedure must go before the test returns, because the static pointer refers to a local
    // counter.
    WinplatTestSetIdleProc(nullptr);
    EXPECT_EQ(messages, 2);
}

} // namespace

// The committed corpus of the PPD reader's fuzz target replays here.
#include <filesystem>
#include <iterator>

#include "fuzz/ppd_reader_entry.h"

namespace {

TEST(PPDReaderCorpus, EveryCommittedInputRunsWithinItsBytes)
{
    std::filesystem::path folder = std::filesystem::path(MARDEL_FIXTURE_SOURCE_DIR) / "corpus" / "ppd_reader";
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(item.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(item.path().string());
        EXPECT_EQ(fuzz::RunPPDReader(bytes.data(), bytes.size()), 0);
        ++files;
    }
    // Without a lower limit an empty folder would let the test pass with nothing run.
    EXPECT_GE(files, 6);
}

} // namespace
