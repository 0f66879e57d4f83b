// Text in PostScript: runs shown by "ts" and "tf" with the font selected
// once, scaled fonts by "mf", underline and strike-out, printer fonts under
// the program's names, text no printer font can show sent as an image mask,
// and text objects turned by the printer.
#include <string>

#include <gtest/gtest.h>

#include "core/record_store.h"
#include "document/object_data.h"
#include "print/output_stream.h"
#include "print/printer_records.h"
#include "print/ps_text.h"
#include "print/ps_writer.h"
#include "render/view_mapping.h"
#include "render/object_draw_table.h"
#include "tests/postscript_text/ps_text_fixture.h"
#include "tests/print/text_block.h"
#include "text/text_object_data.h"

namespace {

class PSTextTest : public PostScriptTextPort {
protected:
    void TearDown() override
    {
        RemovePrinterRecords();
        FlushDocRecordHandles();
        PostScriptTextPort::TearDown();
    }
    // Slot 45 in the font at 12 points, no rotation.
    static void Draw(int16_t font, int16_t face, const char* text, Fixed sx = kFixedOne)
    {
        PortProcTable* procs = LivePortProcs();
        procs->setTextFont(font);
        procs->setTextSize(12); // also the scale 1:1
        procs->setTextFace(face);
        if (sx != kFixedOne)
            procs->setTextScale(sx, kFixedOne);
        const int x = 20, y = 50;
        LongPt at{Fx(y), Fx(x)};
        procs->drawText(0, nullptr, &at, static_cast<int16_t>(std::strlen(text)), text);
    }
    static size_t Count(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
};

TEST_F(PSTextTest, RunsAreShownInTheirProgramFontAtTheirPoint)
{
    int16_t arial = FontNumber("Arial");
    Draw(arial, 0, "A");
    std::string one = Take();
    EXPECT_NE(one.find("20. 50. mt\r\ntb\r\n12 fts\r\n/" + Program(arial, 0) + " sf\r\n(A) ts\r\nte\r\n"),
              std::string::npos)
        << one;

    Draw(arial, 0, "Hello wide world");
    std::string many = Take();
    Fixed width = PSTextWidth(16, "Hello wide world");
    ASSERT_GT(width, Fx(40));
    // Text at a point has no extras: its spaces are not counted.
    std::string tf = "(Hello wide world) 16 0 ";
    size_t at = many.find(tf);
    ASSERT_NE(at, std::string::npos) << many;
    EXPECT_EQ(many.substr(at + tf.size()), std::to_string(width >> 16) + ". tf\r\nte\r\n");
}

TEST_F(PSTextTest, ScaledRunsSelectByMatrixAndTheNextPlainRunSelectsAgain)
{
    int16_t arial = FontNumber("Arial");
    Draw(arial, 0, "AB", 2 * kFixedOne);
    std::string scaled = Take();
    EXPECT_NE(scaled.find("/" + Program(arial, 0) + " 2. 1. mf\r\n"), std::string::npos) << scaled;
    Draw(arial, 0, "AB");
    EXPECT_NE(Take().find("/" + Program(arial, 0) + " sf\r\n"), std::string::npos);
}

TEST_F(PSTextTest, RepeatedWritesInOneFontSelectItOnce)
{
    int16_t arial = FontNumber("Arial");
    CurrentPort()->textFont = arial;
    SetTextStyle(12, arial, 0);
    LongPt at{Fx(10), Fx(10)};
    PSWriteText(&at, 2, "ab", arial, 12, 0, kFixedOne, kFixedOne, 0, 0, 0, Fx(12), 0, nullptr);
    std::string first = Take();
    EXPECT_EQ(Count(first, "fts"), 1u);
    EXPECT_EQ(Count(first, " sf\r\n"), 1u);
    PSWriteText(&at, 2, "cd", arial, 12, 0, kFixedOne, kFixedOne, 0, 0, 0, Fx(12), 0, nullptr);
    std::string second = Take();
    EXPECT_EQ(Count(second, "fts"), 0u) << second;
    EXPECT_EQ(Count(second, "sf"), 0u);
    EXPECT_EQ(Count(second, " ta\r\n"), 0u);
    // New spacings are written before the run that uses them.
    PSWriteText(&at, 2, "ef", arial, 12, 0, kFixedOne, kFixedOne, Fx(1), Fx(3), 0, Fx(14), 0, nullptr);
    EXPECT_NE(Take().find("3. 1. ta\r\n(ef) 2 0 14. tf\r\n"), std::string::npos);
    // An outline face selects the outline variant.
    PSWriteText(&at, 1, "g", arial, 14, 8, kFixedOne, kFixedOne, Fx(1), Fx(3), 0, Fx(7), 0, nullptr);
    EXPECT_NE(Take().find("14 fts\r\n/" + Program(arial, 8) + " mo sf\r\n(g) ts\r\n"), std::string::npos);
}

TEST_F(PSTextTest, UnderlinedBoldItalicPrinterFontTextDrawsItsLine)
{
    LivePortProcs()->setDeviceKind(kStreamPrinter);
    PageRecord page{};
    page.flags = kPageTrueTypeSubstitution;
    ASSERT_TRUE(WritePageRecord(page));
    int16_t times = FontNumber("Times New Roman");
    Draw(times, 1 | 2 | 4, "Ab");
    std::string ps = Take();
    EXPECT_NE(ps.find("/___FN" + std::to_string(times) + "-3 sf\r\n"), std::string::npos) << ps;
    EXPECT_NE(ps.find("tf\r\n1 xe\r\nte\r\n"), std::string::npos) << ps;
    Draw(times, 0x80, "Ab");
    EXPECT_NE(Take().find("tf\r\n2 xe\r\nte\r\n"), std::string::npos);
}

TEST_F(PSTextTest, TextNoPrinterFontCanShowIsSentAsAnImageMask)
{
    // A Windows raster face that is neither TrueType nor has a printer font.
    LOGFONT logFont{};
    std::strcpy(logFont.lfFaceName, "Fixedsys");
    logFont.lfHeight = 15;
    TEXTMETRIC metrics{};
    metrics.tmHeight = 15;
    AddSystemFont(0, &logFont, RASTER_FONTTYPE, &metrics);
    int16_t raster = FontNumber("Fixedsys");
    SetTextStyle(12, raster, 0);
    ASSERT_EQ(PSFontIsPrintable(raster, 0), 0);
    Draw(raster, 0, "Hi");
    std::string ps = Take();
    EXPECT_EQ(ps.find(" ts\r\n"), std::string::npos);
    EXPECT_EQ(ps.find(" tf\r\n"), std::string::npos);
    size_t mask = ps.find(" ik\r\n");
    ASSERT_NE(mask, std::string::npos) << ps;
    // Some of the mask's rows hold ink: a written 0 bit.
    std::string rows = ps.substr(mask + 5, ps.find("he\r\n", mask) - mask - 5);
    bool ink = false;
    for (size_t i = 0; i + 1 < rows.size(); i += 2) {
        if (rows[i] == '\r')
            ++i;
        else if (rows.compare(i, 2, "FF") != 0)
            ink = true;
    }
    EXPECT_TRUE(ink) << rows;
}

TEST_F(PSTextTest, RotatedTextObjectsAreWrittenBetweenRotateAndRestore)
{
    int16_t arial = FontNumber("Arial");
    std::vector<uint8_t> bytes = PrintTextBlock("Turn", {{arial, 0, 12}});
    int16_t id = Make(kKindText, 40, 20, 140, 50);
    ASSERT_EQ(SetObjectData(id, bytes.data(), static_cast<int32_t>(bytes.size())), 1);
    auto* head = static_cast<TextAttributes*>(GetObjectDataPtr(id));
    head->rotation = 390; // reduced to 30
    head->transformKind = 0;
    Take();
    ObjectDrawSlot(LiveObjectDrawProcs(), kDrawSlotText)(2, id);
    std::string ps = Take();
    size_t rotate = ps.find("-30 90. 35. rs\r\n");
    size_t text = ps.find("(Turn)");
    size_t end = ps.rfind("re\r\n");
    ASSERT_NE(rotate, std::string::npos) << ps;
    ASSERT_NE(text, std::string::npos) << ps;
    EXPECT_LT(rotate, text);
    EXPECT_GT(end, text);
    // The object keeps its rotation.
    EXPECT_EQ(static_cast<TextAttributes*>(GetObjectDataPtr(id))->rotation, 390);

    // A flipped object mirrors about its bounds.
    static_cast<TextAttributes*>(GetObjectDataPtr(id))->rotation = 0;
    static_cast<TextAttributes*>(GetObjectDataPtr(id))->transformKind = 1;
    ObjectDrawSlot(LiveObjectDrawProcs(), kDrawSlotText)(2, id);
    ps = Take();
    EXPECT_NE(ps.find("0 0. 0. rs\r\n180. 0. translate\r\n-1. 1. scale\r\n"), std::string::npos) << ps;
    EXPECT_EQ(static_cast<TextAttributes*>(GetObjectDataPtr(id))->transformKind, 1);
}

} // namespace

namespace {

TEST_F(PSTextTest, DoubleByteTrueTypeTextIsWrittenAsFilledGlyphOutlines)
{
    // The platform's Japanese face, listed as the TrueType font it is.
    LOGFONT logFont{};
    std::strcpy(logFont.lfFaceName, "MS Gothic");
    logFont.lfCharSet = SHIFTJIS_CHARSET;
    logFont.lfHeight = 16;
    TEXTMETRIC metrics{};
    metrics.tmHeight = 16;
    metrics.tmCharSet = SHIFTJIS_CHARSET;
    metrics.tmPitchAndFamily = TMPF_TRUETYPE;
    AddSystemFont(0, &logFont, TRUETYPE_FONTTYPE, &metrics);
    int16_t gothic = FontNumber("MS Gothic");
    SetTextStyle(12, gothic, 0);
    DrawPort* port = CurrentPort();
    if (!(port->textFlags & kFontDoubleByte))
        GTEST_SKIP() << "no double-byte TrueType font here";
    Draw(gothic, 4, "\x82\xA0" "A");
    std::string ps = Take();
    size_t begin = ps.find("T sa\r\n"), end = ps.find("F sa\r\n");
    ASSERT_NE(begin, std::string::npos) << ps;
    ASSERT_NE(end, std::string::npos) << ps;
    std::string glyphs = ps.substr(begin, end - begin);
    EXPECT_GE(Count(glyphs, " mt\r\n"), 2u) << glyphs; // a contour of each glyph at least
    EXPECT_GE(Count(glyphs, " ct\r\n"), 1u);
    EXPECT_GE(Count(glyphs, "cp\r\n"), 2u);
    EXPECT_EQ(ps.find(" tf\r\n"), std::string::npos);
    // The underline follows as a stroked line.
    // The underline follows as a stroked line of the font's thickness, below
    // the baseline at 50.
    std::string line = ps.substr(end);
    size_t lc = line.find("2 lc\r\n");
    ASSERT_NE(lc, std::string::npos) << line;
    double thickness = std::stod(line.substr(lc + 6));
    EXPECT_GT(thickness, 0.3) << line;
    EXPECT_LT(thickness, 2.0) << line;
    size_t mt = line.find(" mt\r\n");
    ASSERT_NE(mt, std::string::npos);
    double y = std::stod(line.substr(line.rfind(' ', mt - 1) + 1));
    EXPECT_GT(y, 50.0);
    EXPECT_LT(y, 54.0);
    EXPECT_NE(line.find("\r\nds\r\n"), std::string::npos) << line;
}

} // namespace

namespace {

TEST_F(PSTextTest, StyledTextRunsFillTheWidthTheLayoutGaveThem)
{
    int16_t arial = FontNumber("Arial");
    std::vector<uint8_t> bytes = PrintTextBlock("Two words here", {{arial, 0, 12}});
    int16_t id = Make(kKindText, 10, 10, 290, 40);
    ASSERT_EQ(SetObjectData(id, bytes.data(), static_cast<int32_t>(bytes.size())), 1);
    ObjectDrawSlot(LiveObjectDrawProcs(), kDrawSlotText)(2, id);
    std::string ps = Take();
    // The run with its count and blanks, then the width it fills.
    size_t run = ps.find("(Two words here) 14 2 ");
    ASSERT_NE(run, std::string::npos) << ps;
    double width = std::stod(ps.substr(run + 22));
    SetTextStyle(12, arial, 0);
    EXPECT_NEAR(width, PSTextWidth(14, "Two words here") / 65536.0, 2.0);
    EXPECT_NE(ps.find(" tf\r\n", run), std::string::npos);
    // A second object in the same font and size selects nothing again.
    int16_t second = Make(kKindText, 10, 50, 290, 80);
    ASSERT_EQ(SetObjectData(second, bytes.data(), static_cast<int32_t>(bytes.size())), 1);
    ObjectDrawSlot(LiveObjectDrawProcs(), kDrawSlotText)(2, second);
    std::string again = Take();
    EXPECT_NE(again.find("(Two words here)"), std::string::npos);
    EXPECT_EQ(Count(again, " fts\r\n"), 1u) << again; // the text object resets the cache once
}

} // namespace

namespace {

TEST_F(PSTextTest, TheAlignmentCodeMovesTheRunsPoint)
{
    int16_t arial = FontNumber("Arial");
    SetTextStyle(12, arial, 0);
    Fixed width = PSTextWidth(2, "AB");
    PortFontMetricsRecord metrics{};
    LivePortProcs()->fontMetrics(&metrics);
    ASSERT_GT(metrics.ascent, 0);
    struct Case {
        int16_t code;
        Fixed dh, dv;
    };
    const Case cases[] = {
        {0, 0, 0}, {1, -width / 2, 0}, {11, -width / 2, metrics.ascent}, {9, 0, metrics.ascent}, {10, 0, metrics.ascent},
    };
    for (const Case& c : cases) {
        PortProcTable* procs = LivePortProcs();
        procs->setTextFont(arial);
        procs->setTextSize(12);
        procs->setTextFace(0);
        procs->setTextAlign(c.code);
        LongPt at{Fx(50), Fx(20)};
        procs->drawText(0, nullptr, &at, 2, "AB");
        std::string ps = Take();
        LongPt expected{Fx(50) + c.dv, Fx(20) + c.dh};
        LongPt window;
        LongPtToFixedPoint(&window, &expected);
        PSWriteMoveTo(window.h, window.v);
        std::string move = Take();
        EXPECT_NE(ps.find(move + "tb\r\n"), std::string::npos) << c.code << ": " << move << ps;
    }
}

} // namespace

namespace {

TEST_F(PSTextTest, MeasuringRunsTheReplacedProcedureOnTheMeasuringDC)
{
    int16_t arial = FontNumber("Arial");
    SetTextStyle(12, arial, 0);
    const char text[] = "Measure me";
    TextRangeRecord range{text, 0, 10, {}, 0};
    PortProcTable* procs = LivePortProcs();
    ASSERT_NE(procs->link, nullptr);
    Fixed direct = procs->link->measureText(&range);
    HDC portDC = static_cast<HDC>(CurrentPort()->dc);
    Fixed measured = procs->measureText(&range);
    EXPECT_GT(measured, Fx(30));
    EXPECT_NEAR(measured / 65536.0, direct / 65536.0, 1.0);
    EXPECT_EQ(static_cast<HDC>(CurrentPort()->dc), portDC); // the port's own DC comes back
    EXPECT_NEAR(procs->measureText2(&range) / 65536.0, measured / 65536.0, 0.01);
}

} // namespace
