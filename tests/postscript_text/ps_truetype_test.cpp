// TrueType fonts downloaded as Type 1: the charstring number and command
// encoding, the contour walk over on- and off-curve points, and a whole font
// resource that Ghostscript renders like the platform draws the same font.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "print/font_scan.h"
#include "print/ps_truetype.h"
#include "tests/postscript_text/ps_text_fixture.h"
#include "win/gdi.h"
#include "win/gdi_font.h"

namespace {

std::vector<uint8_t> Encoded(int32_t value)
{
    uint8_t buffer[16];
    CharstringBuilder builder;
    CharstringBegin(&builder, buffer, sizeof buffer);
    CharstringPutNumber(&builder, value);
    return std::vector<uint8_t>(buffer + 4, buffer + builder.count);
}

TEST(CharstringNumbers, EachRangeHasItsEncoding)
{
    const struct {
        int32_t value;
        std::vector<uint8_t> bytes;
    } kCases[] = {
        {0, {139}},         {107, {246}},           {-107, {32}},
        {108, {247, 0}},    {1131, {250, 255}},     {-108, {251, 0}},
        {-1131, {254, 255}}, {1132, {255, 0, 0, 4, 108}}, {-1132, {255, 0xFF, 0xFF, 0xFB, 0x94}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Encoded(c.value), c.bytes) << c.value;
}

// The commands after the lead bytes, each as its operands and its number.
std::vector<std::vector<int32_t>> Commands(const uint8_t* bytes, int32_t count)
{
    std::vector<std::vector<int32_t>> commands;
    std::vector<int32_t> operands;
    for (int32_t i = 4; i < count;) {
        uint8_t b = bytes[i++];
        if (b >= 32) {
            if (b <= 246) {
                operands.push_back(b - 139);
            } else if (b <= 250) {
                operands.push_back((b - 247) * 256 + bytes[i++] + 108);
            } else if (b <= 254) {
                operands.push_back(-(b - 251) * 256 - bytes[i++] - 108);
            } else {
                uint32_t u = 0;
                for (int k = 0; k < 4; ++k)
                    u = u << 8 | bytes[i++];
                operands.push_back(static_cast<int32_t>(u));
            }
            continue;
        }
        int32_t command = b == 12 ? 1200 + bytes[i++] : b;
        operands.push_back(command);
        commands.push_back(operands);
        operands.clear();
    }
    return commands;
}

TEST(CharstringPaths, MovesLinesAndCurvesTakeTheirShortestForm)
{
    uint8_t buffer[128];
    CharstringBuilder b;
    CharstringBegin(&b, buffer, sizeof buffer);
    CharstringMoveTo(&b, Fx(0), Fx(0));       // no motion: nothing
    CharstringMoveTo(&b, Fx(10), Fx(20));     // rmoveto
    CharstringLineTo(&b, Fx(30), Fx(20));     // horizontal edge: hlineto
    CharstringLineTo(&b, Fx(30), Fx(-5));     // vertical edge: vlineto
    CharstringLineTo(&b, Fx(31), Fx(-4));     // rlineto
    CharstringMoveTo(&b, Fx(31), Fx(6));      // vmoveto
    // Deltas from the unrounded point: 0.6 then 0.6 more rounds to 1 each time.
    CharstringMoveTo(&b, Fx(31) + 0x999A, Fx(6)); // hmoveto 1
    LongPt c1{Fx(6), Fx(40)}, c2{Fx(16), Fx(50)}, end{Fx(26), Fx(50)};
    CharstringCurveTo(&b, &c1, &c2, &end);    // dy1 = 0, dx3 = 0: hvcurveto
    LongPt d1{Fx(36), Fx(50)}, d2{Fx(46), Fx(60)}, dEnd{Fx(46), Fx(70)};
    CharstringCurveTo(&b, &d1, &d2, &dEnd);   // dx1 = 0, dy3 = 0: vhcurveto
    LongPt e1{Fx(50), Fx(75)}, e2{Fx(60), Fx(80)}, eEnd{Fx(70), Fx(90)};
    CharstringCurveTo(&b, &e1, &e2, &eEnd);   // rrcurveto
    ASSERT_FALSE(b.overflow);
    std::vector<std::vector<int32_t>> expected = {
        {10, 20, 21}, {20, 6}, {-25, 7}, {1, 1, 5}, {10, 4}, {1, 22},
        {8, 10, 10, 10, 31}, {10, 10, 10, 10, 30}, {5, 4, 5, 10, 10, 10, 8},
    };
    EXPECT_EQ(Commands(buffer, b.count), expected);
}

TEST(CharstringPaths, AFullBufferDropsBytesInsteadOfOverrunning)
{
    uint8_t buffer[8] = {};
    CharstringBuilder b;
    CharstringBegin(&b, buffer, 6);
    CharstringPutNumber(&b, 1132);
    EXPECT_TRUE(b.overflow);
    EXPECT_LE(b.count, 6);
    EXPECT_EQ(buffer[6], 0);
}

struct Seg {
    int contour;
    double sx, sy, c1x, c1y, c2x, c2y, ex, ey;
};

int16_t Collect(int16_t contour, const GlyphSegment* s, void* data)
{
    auto f = [](Fixed v) { return v / 65536.0; };
    static_cast<std::vector<Seg>*>(data)->push_back({contour, f(s->start.h), f(s->start.v), f(s->control1.h),
                                                     f(s->control1.v), f(s->control2.h), f(s->control2.v),
                                                     f(s->end.h), f(s->end.v)});
    return 0;
}

std::vector<Seg> Walk(const std::vector<int>& xs, const std::vector<int>& ys, const std::vector<uint8_t>& on)
{
    std::vector<Fixed> x, y;
    for (int v : xs)
        x.push_back(Fx(v));
    for (int v : ys)
        y.push_back(Fx(v));
    std::vector<Seg> segments;
    EXPECT_EQ(WalkGlyphContour(static_cast<int32_t>(x.size()), x.data(), y.data(), on.data(), 3, Collect, &segments), 0);
    return segments;
}

TEST(GlyphContours, OnCurveRunsAreLinesAndControlsBecomeCubics)
{
    // A triangle of on-curve points (the start repeated at the end, as the
    // records close it): three lines and the closing line of no length.
    std::vector<Seg> lines = Walk({0, 100, 0, 0}, {0, 0, 100, 0}, {1, 1, 1, 1});
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].contour, 3);
    EXPECT_DOUBLE_EQ(lines[0].c1x, lines[0].sx);
    EXPECT_DOUBLE_EQ(lines[0].c2x, 100);
    EXPECT_DOUBLE_EQ(lines[1].ex, 0);
    EXPECT_DOUBLE_EQ(lines[1].ey, 100);

    // A spline record from the start point: on, off, on. The cubic's controls
    // lie 0.671875 of the way to the quadratic's control.
    std::vector<Seg> spline = Walk({0, 64, 128}, {0, 64, 0}, {1, 0, 1});
    ASSERT_GE(spline.size(), 1u);
    EXPECT_DOUBLE_EQ(spline[0].sx, 0);
    EXPECT_DOUBLE_EQ(spline[0].c1x, 43);
    EXPECT_DOUBLE_EQ(spline[0].c1y, 43);
    EXPECT_DOUBLE_EQ(spline[0].c2x, 128 - 43);
    EXPECT_DOUBLE_EQ(spline[0].ex, 128);

    // Two controls in a row imply the on-curve point halfway between them.
    std::vector<Seg> two = Walk({0, 0, 100, 100}, {0, 100, 100, 0}, {1, 0, 0, 1});
    ASSERT_GE(two.size(), 2u);
    EXPECT_DOUBLE_EQ(two[0].sx, 0);
    EXPECT_DOUBLE_EQ(two[0].ex, 50);
    EXPECT_DOUBLE_EQ(two[0].ey, 100);
    EXPECT_DOUBLE_EQ(two[1].sx, 50);
    EXPECT_DOUBLE_EQ(two[1].sy, 100);
    EXPECT_DOUBLE_EQ(two[1].ex, 100);
    EXPECT_DOUBLE_EQ(two[1].ey, 0);

    // Fewer than two points: nothing.
    EXPECT_TRUE(Walk({5}, {5}, {1}).empty());
}

int16_t StopAtSecond(int16_t, const GlyphSegment*, void* data)
{
    int* count = static_cast<int*>(data);
    return ++*count == 2 ? 7 : 0;
}

class TrueTypeDownload : public PostScriptFonts {
protected:
    int Width() const override { return 200; }
    int Height() const override { return 200; }

    std::string Download(const char* fontName, const char* characters, int16_t face = 0)
    {
        font_ = FontNumber(fontName);
        BeginFontLists();
        for (const char* c = characters; *c; ++c)
            NoteCharacter(static_cast<uint8_t>(*c), font_, face);
        Take();
        char name[kPSFontNameSize] = {};
        answer_ = DownloadTrueTypeFont(font_, face, name);
        name_ = name;
        return Take();
    }
    int16_t font_ = 0;
    int16_t answer_ = 0;
    std::string name_;
};

std::vector<uint8_t> HexBytes(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    int high = -1;
    for (char c : hex) {
        int v = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(static_cast<uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    return bytes;
}

// The type 1 decryption, independent of the cipher.
std::vector<uint8_t> Decrypt(const std::vector<uint8_t>& cipher)
{
    uint16_t r = 4330;
    std::vector<uint8_t> plain;
    for (uint8_t c : cipher) {
        plain.push_back(static_cast<uint8_t>(c ^ (r >> 8)));
        r = static_cast<uint16_t>((c + r) * 52845u + 22719u);
    }
    return plain;
}

// The decrypted charstring written under /name.
std::vector<uint8_t> Charstring(const std::string& ps, const std::string& name)
{
    size_t at = ps.find("/" + name + " ", ps.find("/CharStrings"));
    if (at == std::string::npos)
        return {};
    size_t rd = ps.find("RD ", at);
    size_t nd = ps.find(" ND", rd);
    int count = std::stoi(ps.substr(at + name.size() + 2, rd - at - name.size() - 2));
    std::vector<uint8_t> plain = Decrypt(HexBytes(ps.substr(rd + 3, nd - rd - 3)));
    EXPECT_EQ(static_cast<int>(plain.size()), count) << name;
    return plain;
}

TEST_F(TrueTypeDownload, FontResourceHoldsTheUsedCharactersAsCharstrings)
{
    std::string ps = Download("Arial", "IA");
    ASSERT_EQ(answer_, 1);
    EXPECT_EQ(name_, "Arial" + std::to_string(font_));
    EXPECT_EQ(ps.find("%%BeginResource: font " + name_ + "\r\n14 dict begin\r\n/FontName /" + name_ + " def\r\n"), 0u)
        << ps.substr(0, 200);
    EXPECT_NE(ps.find("/UnderlinePosition -100 def\r\n/UnderlineThickness 50 def\r\n"), std::string::npos);
    EXPECT_NE(ps.find("/FontType 1 def"), std::string::npos);   // the skeleton's procsets
    EXPECT_NE(ps.find("/password 5839 def"), std::string::npos);
    EXPECT_NE(ps.find("definefont"), std::string::npos);
    EXPECT_EQ(ps.substr(ps.size() - 15), "%%EndResource\r\n");
    EXPECT_EQ(ps.find("/X42 "), std::string::npos); // B is not used

    std::vector<uint8_t> notdef = Charstring(ps, ".notdef");
    EXPECT_EQ(Commands(notdef.data(), static_cast<int32_t>(notdef.size())),
              (std::vector<std::vector<int32_t>>{{0, 0, 13}, {14}}));

    // The I of the sans font is a rectangle: hsbw with its advance in
    // thousandths of the em, then only horizontal and vertical moves and lines.
    std::vector<uint8_t> i = Charstring(ps, "X49");
    auto commands = Commands(i.data(), static_cast<int32_t>(i.size()));
    ASSERT_GE(commands.size(), 5u);
    EXPECT_EQ(commands.front().size(), 3u);
    EXPECT_EQ(commands.front()[0], 0);
    EXPECT_NEAR(commands.front()[1], 278, 2); // the advance of I in 1000 units
    EXPECT_EQ(commands.front()[2], 13);
    EXPECT_EQ(commands[commands.size() - 2], std::vector<int32_t>{9});
    EXPECT_EQ(commands.back(), std::vector<int32_t>{14});
    for (size_t k = 1; k + 2 < commands.size(); ++k) {
        int32_t op = commands[k].back();
        EXPECT_TRUE(op == 6 || op == 7 || op == 21 || op == 22 || op == 4) << "command " << op << " at " << k;
    }
    // The A has two contours: closepath between them.
    std::vector<uint8_t> a = Charstring(ps, "X41");
    int closes = 0;
    for (const auto& c : Commands(a.data(), static_cast<int32_t>(a.size())))
        closes += c.back() == 9;
    EXPECT_EQ(closes, 2);
}

TEST_F(TrueTypeDownload, BoldItalicFacesAreNamedWithTheirFaceBits)
{
    int16_t font = FontNumber("Times New Roman");
    char name[kPSFontNameSize];
    TrueTypeFontName(font, 3, name);
    EXPECT_EQ(std::string(name), "TimesNewRoman" + std::to_string(font) + "-3");
    TrueTypeFontName(font, 4, name); // underline is not part of the name
    EXPECT_EQ(std::string(name), "TimesNewRoman" + std::to_string(font));
}

TEST_F(TrueTypeDownload, GlyphSegmentsStopAtTheCallbacksAnswer)
{
    Download("Arial", "");
    SetTextStyle(100, font_, 0);
    int count = 0;
    EXPECT_EQ(GetGlyphSegments("O", kFixedOne, kFixedOne, StopAtSecond, &count), 7);
    EXPECT_EQ(count, 2);
    // The space has no outline.
    EXPECT_EQ(GetGlyphSegments(" ", kFixedOne, kFixedOne, StopAtSecond, &count), 1);
    EXPECT_EQ(GetGlyphSegments(nullptr, kFixedOne, kFixedOne, StopAtSecond, &count), 1);
}

TEST_F(TrueTypeDownload, GhostscriptDrawsTheDownloadedGlyphsWhereThePlatformDrawsThem)
{
    if (!HaveGhostscript())
        GTEST_SKIP() << "Ghostscript is not installed";
    std::string ps = Download("Arial", "HAo");
    ASSERT_EQ(answer_, 1);
    // The characters shown by their codes: the font's Encoding must map 65
    // to X41 and so on.
    ps = "%!PS\n" + ps + "/" + name_ + " findfont 100 scalefont setfont 20 40 moveto (HAo) show showpage\n";
    RenderedPage page;
    std::string errors;
    ASSERT_TRUE(RenderPostScript(ps, 200 * 3, 200, &page, &errors)) << errors << ps;
    std::vector<int> ink = page.Ink();

    // The same text drawn by the platform at an em of 100 pixels, baseline 160.
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(600, 200, 1, 24, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 600, 200};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HFONT arial = CreateFont(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ oldFont = SelectObject(dc, arial);
    SetTextAlign(dc, TA_BASELINE);
    TextOut(dc, 20, 160, "HAo", 3);
    int l = 600, t = 200, r = 0, b = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 600; ++x)
            if (GetRValue(GetPixel(dc, x, y)) < 128) {
                l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + 1), b = std::max(b, y + 1);
            }
    SelectObject(dc, oldFont);
    DeleteObject(arial);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);

    ASSERT_GT(ink[2], ink[0]) << "nothing was drawn";
    EXPECT_NEAR(ink[0], l, 2);
    EXPECT_NEAR(ink[1], t, 2);
    EXPECT_NEAR(ink[2], r, 3);
    EXPECT_NEAR(ink[3], b, 2);
    // Inside the o's counter there is no ink; its stroke left of it is dark.
    int oMiddle = (r - 28 + r) / 2;
    EXPECT_FALSE(page.Dark(oMiddle, 135));
}

} // namespace
