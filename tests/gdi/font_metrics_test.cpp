#include <gtest/gtest.h>

#include <unistd.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/gdi/font_test_canvas.h"
#include "tests/support/temp_dir.h"

namespace {

TEXTMETRIC MetricsOf(HDC dc, HFONT font)
{
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRIC tm{};
    EXPECT_TRUE(GetTextMetrics(dc, &tm));
    SelectObject(dc, old);
    return tm;
}

std::string FaceOf(HDC dc, HFONT font)
{
    HGDIOBJ old = SelectObject(dc, font);
    char face[LF_FACESIZE] = {};
    GetTextFace(dc, sizeof face, face);
    SelectObject(dc, old);
    return face;
}

// Everything a layout depends on for one request, as text.
std::string DescribeFont(const char* face, int height, int weight)
{
    TextCanvas canvas(8, 8);
    TestFont font(face, height, 0, weight);
    HGDIOBJ old = SelectObject(canvas.dc, font.font);
    TEXTMETRIC tm{};
    GetTextMetrics(canvas.dc, &tm);
    int16_t widths[224] = {};
    GetCharWidth(canvas.dc, 32, 255, widths);
    std::ostringstream out;
    out << tm.tmHeight << ' ' << tm.tmAscent << ' ' << tm.tmDescent << ' ' << tm.tmInternalLeading << ' '
        << tm.tmExternalLeading << ' ' << tm.tmAveCharWidth << ' ' << tm.tmMaxCharWidth << ' ' << tm.tmWeight << ' '
        << int(tm.tmPitchAndFamily) << ' ' << int(tm.tmCharSet) << ':';
    for (int16_t w : widths)
        out << ' ' << w;
    out << " extent " << LOWORD(GetTextExtent(canvas.dc, "The quick brown fox", 19));
    SelectObject(canvas.dc, old);
    return out.str();
}

std::string DescribeSampleFonts()
{
    return DescribeFont("Arial", -12, FW_NORMAL) + "\n" + DescribeFont("Times New Roman", 17, FW_BOLD) + "\n" +
           DescribeFont("Courier New", -30, FW_NORMAL) + "\n" + DescribeFont("Tms Rmn", -9, FW_BOLD) + "\n";
}

}  // namespace

TEST(FontMetrics, NegativeHeightIsTheCharacterHeight)
{
    TextCanvas canvas(8, 8);
    for (int size : {8, 12, 13, 24, 37, 72}) {
        TestFont font("Arial", -size);
        TEXTMETRIC tm = MetricsOf(canvas.dc, font.font);
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, size) << size;
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent) << size;
        EXPECT_GT(tm.tmInternalLeading, 0) << size;
    }
}

TEST(FontMetrics, PositiveHeightIsTheCellHeight)
{
    TextCanvas canvas(8, 8);
    for (int size : {10, 16, 20, 33, 64, 100}) {
        TestFont font("Times New Roman", size);
        TEXTMETRIC tm = MetricsOf(canvas.dc, font.font);
        EXPECT_EQ(tm.tmHeight, size) << size;
        TestFont em("Times New Roman", -size);
        EXPECT_LT(tm.tmHeight, MetricsOf(canvas.dc, em.font).tmHeight) << size;
    }
    TestFont zero("Arial", 0);
    EXPECT_GT(MetricsOf(canvas.dc, zero.font).tmHeight, 0);
}

TEST(FontMetrics, WidthScalesTheAverageWidth)
{
    TextCanvas canvas(8, 8);
    LOGFONT logFont{};
    logFont.lfHeight = -20;
    std::strcpy(logFont.lfFaceName, "Arial");
    HFONT natural = CreateFontIndirect(&logFont);
    logFont.lfWidth = static_cast<int16_t>(2 * MetricsOf(canvas.dc, natural).tmAveCharWidth);
    HFONT wide = CreateFontIndirect(&logFont);
    TEXTMETRIC tm = MetricsOf(canvas.dc, wide);
    EXPECT_NEAR(tm.tmAveCharWidth, logFont.lfWidth, 1);
    EXPECT_EQ(tm.tmHeight, MetricsOf(canvas.dc, natural).tmHeight);
    DeleteObject(natural);
    DeleteObject(wide);
}

TEST(FontMetrics, CommonWindowsFacesMapToMetricCompatibleFaces)
{
    TextCanvas canvas(8, 8);
    struct Case {
        const char* name;
        const char* face;
        BYTE family;
    };
    const Case cases[] = {
        {"Arial", "Arial", FF_SWISS},       {"helvetica", "Arial", FF_SWISS},
        {"Helv", "MS Sans Serif", FF_SWISS}, {"Times New Roman", "Times New Roman", FF_ROMAN},
        {"Times", "Times New Roman", FF_ROMAN}, {"Tms Rmn", "MS Serif", FF_ROMAN},
        {"Courier New", "Courier New", FF_MODERN}, {"Courier", "Courier", FF_MODERN},
        {"No Such Face Anywhere", "Arial", FF_SWISS},
    };
    TestFont arial("Arial", -16);
    HGDIOBJ old = SelectObject(canvas.dc, arial.font);
    DWORD arialExtent = GetTextExtent(canvas.dc, "Metric compatible", 17);
    SelectObject(canvas.dc, old);
    for (const Case& c : cases) {
        TestFont font(c.name, -16);
        EXPECT_EQ(FaceOf(canvas.dc, font.font), c.face) << c.name;
        TEXTMETRIC tm = MetricsOf(canvas.dc, font.font);
        EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, c.family) << c.name;
        EXPECT_EQ(tm.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR), TMPF_TRUETYPE | TMPF_VECTOR) << c.name;
        if (c.family == FF_SWISS) {
            old = SelectObject(canvas.dc, font.font);
            EXPECT_EQ(GetTextExtent(canvas.dc, "Metric compatible", 17), arialExtent) << c.name;
            SelectObject(canvas.dc, old);
        }
    }
    TestFont courier("Courier New", -14);
    old = SelectObject(canvas.dc, courier.font);
    int16_t widths[95];
    ASSERT_TRUE(GetCharWidth(canvas.dc, 32, 126, widths));
    for (int16_t w : widths)
        EXPECT_EQ(w, widths[0]);
    EXPECT_EQ(MetricsOf(canvas.dc, courier.font).tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
    SelectObject(canvas.dc, old);
}

TEST(FontMetrics, BoldAndItalicAreSynthesisedWhereTheFaceLacksThem)
{
    TextCanvas canvas(8, 8);
    TestFont regular("MS Gothic", -20, 0, FW_NORMAL, SHIFTJIS_CHARSET);
    TestFont bold("MS Gothic", -20, 0, FW_BOLD, SHIFTJIS_CHARSET);
    EXPECT_EQ(MetricsOf(canvas.dc, bold.font).tmWeight, FW_BOLD);
    HGDIOBJ old = SelectObject(canvas.dc, regular.font);
    WORD regularWidth = LOWORD(GetTextExtent(canvas.dc, "Bold", 4));
    SelectObject(canvas.dc, bold.font);
    EXPECT_GT(LOWORD(GetTextExtent(canvas.dc, "Bold", 4)), regularWidth);
    SelectObject(canvas.dc, old);
}

TEST(FontMetrics, StockFontsHaveTheirWindowsSizes)
{
    TextCanvas canvas(8, 8);
    struct Case {
        int object;
        const char* face;
        int height;
        BYTE charSet;
        bool fixed;
    };
    const Case cases[] = {
        {SYSTEM_FONT, "System", 16, ANSI_CHARSET, false},
        {DEVICE_DEFAULT_FONT, "System", 16, ANSI_CHARSET, false},
        {ANSI_VAR_FONT, "MS Sans Serif", 13, ANSI_CHARSET, false},
        {ANSI_FIXED_FONT, "Courier", 13, ANSI_CHARSET, true},
        {OEM_FIXED_FONT, "Terminal", 12, OEM_CHARSET, true},
        {SYSTEM_FIXED_FONT, "Fixedsys", 15, ANSI_CHARSET, true},
    };
    for (const Case& c : cases) {
        HFONT font = static_cast<HFONT>(GetStockObject(c.object));
        ASSERT_NE(font, 0) << c.face;
        TEXTMETRIC tm = MetricsOf(canvas.dc, font);
        EXPECT_EQ(FaceOf(canvas.dc, font), c.face);
        EXPECT_NEAR(tm.tmHeight, c.height, 1) << c.face;
        EXPECT_EQ(tm.tmCharSet, c.charSet) << c.face;
        EXPECT_EQ((tm.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0, c.fixed) << c.face;
        EXPECT_FALSE(DeleteObject(font) && GetObject(font, 0, nullptr) == 0) << "stock fonts stay";
    }
    // A DC starts with the system font.
    TEXTMETRIC fresh{};
    ASSERT_TRUE(GetTextMetrics(canvas.dc, &fresh));
    EXPECT_EQ(fresh.tmWeight, FW_BOLD);
}

TEST(FontMetrics, GetObjectAnswersTheLogFont)
{
    HFONT font = CreateFont(-21, 0, 450, 450, FW_BOLD, 1, 1, 0, ANSI_CHARSET, 0, 0, DRAFT_QUALITY, 0, "Arial");
    LOGFONT logFont{};
    EXPECT_EQ(GetObject(font, sizeof logFont, &logFont), static_cast<int>(sizeof(LOGFONT)));
    EXPECT_EQ(logFont.lfHeight, -21);
    EXPECT_EQ(logFont.lfEscapement, 450);
    EXPECT_EQ(logFont.lfWeight, FW_BOLD);
    EXPECT_EQ(logFont.lfUnderline, 1);
    EXPECT_STREQ(logFont.lfFaceName, "Arial");
    EXPECT_EQ(GetObject(font, 0, nullptr), static_cast<int>(sizeof(LOGFONT)));
    EXPECT_EQ(IsGDIObject(font), OBJ_FONT);
    DeleteObject(font);
    EXPECT_EQ(GetObject(font, sizeof logFont, &logFont), 0);
}

// The test runs itself again in a new process, which only writes what it sees
// to the file named by MARDEL_FONT_DESCRIBE_TO.
TEST(FontMetrics, SameRequestSameMetricsInAFreshProcess)
{
    if (const char* out = std::getenv("MARDEL_FONT_DESCRIBE_TO")) {
        std::ofstream(out) << DescribeSampleFonts();
        return;
    }
    std::string here = DescribeSampleFonts();
    EXPECT_EQ(DescribeSampleFonts(), here);

    TempDir dir;
    std::string path = dir.file("metrics.txt");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("MARDEL_FONT_DESCRIBE_TO", path.c_str(), 1);
        execl("/proc/self/exe", "font-child", "--gtest_filter=FontMetrics.SameRequestSameMetricsInAFreshProcess", nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(path);
    std::stringstream there;
    there << in.rdbuf();
    EXPECT_EQ(there.str(), here);
}

namespace {

struct Family {
    std::string name;
    int type;
    BYTE pitchAndFamily;
    BYTE charSet;
    DWORD flags;
};

int CALLBACK CollectFamily(const LOGFONT* logFont, const TEXTMETRIC* metrics, int type, LPARAM data)
{
    auto* families = reinterpret_cast<std::vector<Family>*>(data);
    const auto* ntm = reinterpret_cast<const NEWTEXTMETRIC*>(metrics);
    families->push_back({logFont->lfFaceName, type, metrics->tmPitchAndFamily, logFont->lfCharSet, ntm->ntmFlags});
    return 1;
}

int CALLBACK StopAtOnce(const LOGFONT*, const TEXTMETRIC*, int, LPARAM data)
{
    ++*reinterpret_cast<int*>(data);
    return 0;
}

}  // namespace

TEST(FontEnumeration, ListsEachTypefaceOnceAsTrueType)
{
    TextCanvas canvas(8, 8);
    std::vector<Family> families;
    EXPECT_EQ(EnumFontFamilies(canvas.dc, nullptr, CollectFamily, reinterpret_cast<LPARAM>(&families)), 1);
    auto find = [&](const char* name) {
        for (const Family& f : families)
            if (f.name == name)
                return &f;
        return static_cast<const Family*>(nullptr);
    };
    for (const char* name : {"Arial", "Times New Roman", "Courier New", "Symbol", "Liberation Sans", "IPAGothic"}) {
        const Family* f = find(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->type, TRUETYPE_FONTTYPE) << name;
        EXPECT_EQ(f->pitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR), TMPF_TRUETYPE | TMPF_VECTOR) << name;
        EXPECT_LT(f->name.size(), size_t(LF_FACESIZE));
    }
    EXPECT_EQ(find("Symbol")->charSet, SYMBOL_CHARSET);
    EXPECT_EQ(find("IPAGothic")->charSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(find("Arial")->charSet, ANSI_CHARSET);
    for (size_t i = 1; i < families.size(); ++i)
        EXPECT_NE(families[i].name, families[i - 1].name);

    std::vector<Family> again;
    EnumFonts(canvas.dc, nullptr, CollectFamily, reinterpret_cast<LPARAM>(&again));
    EXPECT_EQ(again.size(), families.size());

    int calls = 0;
    EXPECT_EQ(EnumFontFamilies(canvas.dc, nullptr, StopAtOnce, reinterpret_cast<LPARAM>(&calls)), 0);
    EXPECT_EQ(calls, 1);
}

TEST(FontEnumeration, ListsTheStylesOfOneFamily)
{
    TextCanvas canvas(8, 8);
    std::vector<Family> styles;
    EnumFontFamilies(canvas.dc, "Arial", CollectFamily, reinterpret_cast<LPARAM>(&styles));
    ASSERT_EQ(styles.size(), 4u);
    EXPECT_EQ(styles[0].flags, NTM_REGULAR);
    EXPECT_EQ(styles[1].flags, NTM_ITALIC);
    EXPECT_EQ(styles[2].flags, NTM_BOLD);
    EXPECT_EQ(styles[3].flags, NTM_BOLD | NTM_ITALIC);
    std::vector<Family> gothic;
    EnumFontFamilies(canvas.dc, "IPAGothic", CollectFamily, reinterpret_cast<LPARAM>(&gothic));
    ASSERT_EQ(gothic.size(), 1u);
    EXPECT_EQ(gothic[0].flags, NTM_REGULAR);
    std::vector<Family> none;
    EnumFontFamilies(canvas.dc, "No Such Face Anywhere", CollectFamily, reinterpret_cast<LPARAM>(&none));
    EXPECT_TRUE(none.empty());
}
