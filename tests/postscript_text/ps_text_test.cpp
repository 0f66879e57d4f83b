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
#include "render/object_draw_table.h"
#include "tests/postscript_text/ps_text_fixture.h"
#include "tests/print/text_block.h"
#include "text/text_object_data.h"

namespace {

// The cases draw through the port's procedures, call PSWriteText directly or run the object draw
// table, then compare the PostScript text that Take returns. Take empties the collected text but
// leaves the port's state alone, so each check sees only what was written since the last one,
// while the font, size and spacings already selected carry over. Cases that expect a selection to
// be missing depend on that carry-over, so the order of draws inside a case matters.
class PSTextTest : public PostScriptTextPort {
protected:
    void TearDown() override
    {
        // Printer records and record handles go first, before the base class takes down the font
        // table and the document fixture.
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
        // The scale has to follow setTextSize, which would otherwise put it back to 1:1.
        if (sx != kFixedOne)
            procs->setTextScale(sx, kFixedOne);
        const int x = 20, y = 50;
        // LongPt takes the vertical coordinate first, while the stream writes x first: this point
        // comes out as "20. 50. mt".
        LongPt at{Fx(y), Fx(x)};
        procs->drawText(0, nullptr, &at, static_cast<int16_t>(std::strlen(text)), text);
    }
    static size_t Count(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        // The search resumes one character after each hit, so overlapping matches count too.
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
    // A single character ends in "ts" and carries no count or width; the longer run below goes
    // through "tf", which takes both.
    EXPECT_NE(one.find("20. 50. mt\r\ntb\r\n12 fts\r\n/" + Program(arial, 0) + " sf\r\n(A) ts\r\nte\r\n"),
              std::string::npos)
        << one;

    Draw(arial, 0, "Hello wide world");
    std::string many = Take();
    // Measured after Draw, because the width depends on the font, size and face Draw left on the
    // port.
    Fixed width = PSTextWidth(16, "Hello wide world");
    ASSERT_GT(width, Fx(40));
    // Text at a point has no extras: its spaces are not counted.
    std::string tf = "(Hello wide world) 16 0 ";
    size_t at = many.find(tf);
    ASSERT_NE(at, std::string::npos) << many;
    // The shift drops the fraction of the Fixed width, so the expected text is a whole number
    // followed by a point.
    EXPECT_EQ(many.substr(at + tf.size()), std::to_string(width >> 16) + ". tf\r\nte\r\n");
}

TEST_F(PSTextTest, ScaledRunsSelectByMatrixAndTheNextPlainRunSelectsAgain)
{
    int16_t arial = FontNumber("Arial");
    Draw(arial, 0, "AB", 2 * kFixedOne);
    std::string scaled = Take();
    EXPECT_NE(scaled.find("/" + Program(arial, 0) + " 2. 1. mf\r\n"), std::string::npos) << scaled;
    // Same font, size and face, but back at 1:1: the matrix font from "mf" is still current, so a
    // plain "sf" has to be written again.
    Draw(arial, 0, "AB");
    EXPECT_NE(Take().find("/" + Program(arial, 0) + " sf\r\n"), std::string::npos);
}

TEST_F(PSTextTest, RepeatedWritesInOneFontSelectItOnce)
{
    int16_t arial = FontNumber("Arial");
    // PSWriteText is called without the port's procedures here, so the font and style are put on
    // the port by hand first.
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
    // The two spacings come out in reverse of the argument order: Fx(1), Fx(3) gives "3. 1. ta".
    // The font is unchanged, so nothing is selected.
    EXPECT_NE(Take().find("3. 1. ta\r\n(ef) 2 0 14. tf\r\n"), std::string::npos);
    // An outline face selects the outline variant.
    PSWriteText(&at, 1, "g", arial, 14, 8, kFixedOne, kFixedOne, Fx(1), Fx(3), 0, Fx(7), 0, nullptr);
    // The size changes from 12 to 14, so "fts" returns. The spacings are those of the previous
    // run, and the expected text has no "ta" between "sf" and the string.
    EXPECT_NE(Take().find("14 fts\r\n/" + Program(arial, 8) + " mo sf\r\n(g) ts\r\n"), std::string::npos);
}

TEST_F(PSTextTest, UnderlinedBoldItalicPrinterFontTextDrawsItsLine)
{
    LivePortProcs()->setDeviceKind(kStreamPrinter);
    // The page record must be written before drawing, since this case expects the substituted
    // "___FN" name rather than the one Program returns.
    PageRecord page{};
    page.flags = kPageTrueTypeSubstitution;
    ASSERT_TRUE(WritePageRecord(page));
    int16_t times = FontNumber("Times New Roman");
    Draw(times, 1 | 2 | 4, "Ab");
    std::string ps = Take();
    // Only bold and italic reach the font name: 1 | 2 gives "-3". The underline bit 4 shows up
    // separately as "1 xe" after the text.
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
    // The image path is reached only if the font is not printable, so the case stops here when
    // that does not hold.
    ASSERT_EQ(PSFontIsPrintable(raster, 0), 0);
    Draw(raster, 0, "Hi");
    std::string ps = Take();
    EXPECT_EQ(ps.find(" ts\r\n"), std::string::npos);
    EXPECT_EQ(ps.find(" tf\r\n"), std::string::npos);
    size_t mask = ps.find(" ik\r\n");
    // The 5 skips " ik\r\n" itself, leaving the hex rows up to the closing "he".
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
    // 390 is 360 + 30, and the stream carries the angle with its sign turned, hence "-30". The
    // turn is about the centre of the bounds: (40 + 140) / 2 = 90 and (20 + 50) / 2 = 35.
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
    // With no rotation "rs" gets zeros. Moving by left + right, 40 + 140 = 180, and scaling x by
    // -1 maps x to 180 - x, so the edges 40 and 140 change places and the text stays within its
    // bounds.
    EXPECT_NE(ps.find("0 0. 0. rs\r\n180. 0. translate\r\n-1. 1. scale\r\n"), std::string::npos) << ps;
    // Drawing must leave the stored flip as it was, just as it leaves the rotation.
    EXPECT_EQ(static_cast<TextAttributes*>(GetObjectDataPtr(id))->transformKind, 1);
}

} // namespace
