// The PostScript primitives: number text, strings, hexadecimal lines, page
// comments and the operator writers, compared as exact bytes.
#include <cstring>
#include <string>
#include <vector>

#include "print/output_writers.h"
#include "print/ps_writer.h"
#include "render/draw_port.h"
#include "tests/postscript/ps_fixture.h"

namespace {

using PSWriterTest = PostScriptStream;

// A Fixed has 16 fraction bits, and clearing the low three leaves steps of 8/65536. So 0x4CCC
// (19660) becomes 19656, which is 0.299926..., cut to 0.29992; -1 becomes -8, which is
// -0.000122..., cut to -0.00012.
TEST_F(PSWriterTest, FixedNumbersAreWrittenInEighthsOfAThousandthWithTheirPoint)
{
    struct Case {
        Fixed value;
        const char* text;
    } cases[] = {
        {0, "0. "},
        {7, "0. "}, // the low three bits are cleared first
        {kFixedOne, "1. "},
        {kFixedOne / 2, "0.5 "},
        {kFixedOne + kFixedOne / 2, "1.5 "},
        {-kFixedOne, "-1. "},
        {-(2 * kFixedOne + kFixedOne / 4), "-2.25 "},
        {612 * kFixedOne, "612. "},
        {10 * kFixedOne, "10. "},
        {0x4CCC, "0.29992 "},     // five digits kept, the rest cut off
        {-1, "-0.00012 "},        // clearing rounds towards minus infinity
        {0x7FFFFFFF, "32767.99987 "},
        {static_cast<Fixed>(0x80000000), "-32768. "},
    };
    for (const Case& c : cases) {
        PSWriteFixed(c.value);
        // Take empties the stream, so each number is compared alone.
        EXPECT_EQ(Take(), c.text) << c.value;
    }
}

TEST_F(PSWriterTest, IntegersBooleansNamesAndTokensEndInOneSpace)
{
    PSWriteShort(-32768);
    PSWriteShort(0);
    PSWriteLong(2147483647);
    PSWriteBool(1);
    PSWriteBool(0);
    PSWriteNameLiteral("Times-Roman", 11);
    PSWriteToken("gsave", 5);
    EXPECT_EQ(Take(), "-32768 0 2147483647 T F /Times-Roman gsave ");
    // Bad lengths write nothing.
    PSWriteToken(nullptr, 3);
    // The length is checked before the slash is written, so not even a lone "/" comes out.
    PSWriteNameLiteral("x", -1);
    PSWriteCommentStart(nullptr, 2);
    EXPECT_EQ(Take(), "");
}

TEST_F(PSWriterTest, StringsEscapeParenthesesBackslashesAndControlBytes)
{
    const char text[] = "(a\\b)\r\xE9";
    // The count of 7 leaves out the terminating null. The last two bytes come out as three octal
    // digits: 13 is 015 and 0xE9 (233) is 351.
    PSWriteString(text, 7, 0);
    EXPECT_EQ(Take(), "(\\(a\\\\b\\)\\015\\351) ");
}

TEST_F(PSWriterTest, HexBytesBreakTheLineBeforeEveryHundredAndTwentyFifthByte)
{
    std::vector<uint8_t> data(250);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i);
    PSWriteHexBytes(data.data(), 250);
    std::string text = Take();
    std::string expected;
    static const char kDigits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < data.size(); ++i) {
        // True for i = 124 and i = 249, and tested before the digits are added, so the first line
        // is one byte shorter than the second.
        if ((i + 1) % 125 == 0)
            expected += "\r\n";
        expected += kDigits[data[i] >> 4];
        expected += kDigits[data[i] & 15];
    }
    EXPECT_EQ(text, expected);
    // 124 bytes, a break, 125 bytes, a break and the last byte.
    EXPECT_EQ(text.find("\r\n"), 248u);
    // 248 digits, the 2 bytes of the first break, then 125 bytes as 250 digits.
    EXPECT_EQ(text.rfind("\r\n"), 248u + 2 + 250);
    EXPECT_EQ(text.substr(text.size() - 2), "F9");

    const uint8_t pattern[] = {0x00, 0x0F, 0xA5, 0xFF};
    // Every bit is flipped: 0x0F gives F0 and 0xA5 gives 5A. No space or line end follows the
    // digits, so the next string starts right against them.
    PSWriteHexBytesInverted(pattern, 4);
    PSWriteHexString(pattern, 4);
    // An empty string still gets its brackets, while the negative count below writes nothing at
    // all.
    PSWriteHexString(nullptr, 0);
    PSWriteHexBytes(pattern, -4);
    EXPECT_EQ(Take(), "FFF05A00<000FA5FF> <> ");
}

TEST_F(PSWriterTest, LinesCommentsAndPageComments)
{
    PSWriteLine("showpage");
    PSWriteComment("EndComments");
    PSWriteCommentStart("BoundingBox: ", 13);
    PSNewLine();
    // A length byte and then the text. The label is written twice in the page comment; a null
    // label leaves both places empty but still ends the line.
    const uint8_t label[] = {3, 'a', 'b', 'c'};
    PSWritePageComment(label);
    PSWritePageComment(nullptr);
    PSNoOp();
    PSPageNoOp();
    EXPECT_EQ(Take(), "showpage\r\n%%EndComments\r\n%%BoundingBox: \r\n%%Page: abc abc\r\n%%Page: \r\n");
}

TEST_F(PSWriterTest, OperatorWritersWriteOperandsThenTheOperator)
{
    const Fixed one = kFixedOne;
    PSWriteMoveTo(2 * one, 3 * one);
    PSWriteLineTo(4 * one, one / 2);
    // The one-coordinate forms keep the other coordinate of the pen: from (4, 0.5) this goes to
    // (4, 6), and the next line to (7, 6).
    PSWriteLineToV(6 * one);
    PSWriteLineToH(7 * one);
    // Copied out first, since EXPECT_EQ takes its arguments by reference and a packed field cannot
    // be bound to one.
    LongPt pen = CurrentPort()->penLocation; // the port is packed
    EXPECT_EQ(pen.h, 7 * one);
    EXPECT_EQ(pen.v, 6 * one);
    PSWriteTranslate(0, -792 * one);
    PSWriteScale(one, one);       // identity: nothing
    PSWriteScale(0, 2 * one);     // a zero: nothing
    PSWriteScale(-one, one);
    // The operands are written horizontal first, so this rectangle comes out as left, top, right,
    // bottom: 2, 1, 4, 3.
    LongRect rect = {one, 2 * one, 3 * one, 4 * one}; // top, left, bottom, right
    PSWriteRect(&rect);
    PSWriteRect(nullptr);
    PSWriteClipBegin();
    PSWriteClipApply(1);
    PSWriteClipEnd();
    // The angle is the last argument but the first operand, written as a plain integer without a
    // point.
    PSWriteRotateBegin(one, 2 * one, 45);
    PSWriteRotateEnd();
    PSWriteGSave();
    PSWriteNewPath();
    PSWriteClosePath();
    PSWriteGRestore();
    PSWriteSave();
    PSWriteRestore();
    EXPECT_EQ(Take(),
              "2. 3. mt\r\n4. 0.5 li\r\n6. lv\r\n7. lh\r\n0. -792. translate\r\n-1. 1. scale\r\n"
              "2. 1. 4. 3. rp\r\nhs\r\n1 hc\r\nhe\r\n45 1. 2. rs\r\nre\r\n"
              "gs\r\nnp\r\ncp\r\ngr\r\nsave\r\nrestore\r\n");
}

TEST_F(PSWriterTest, AMissingResourceWritesNothing)
{
    // An unknown, an empty and a null name are all passed over without leaving even a line end.
    PSWriteResource("no such procset");
    PSWriteResource("");
    PSWriteResource(nullptr);
    EXPECT_EQ(Take(), "");
}

} // namespace
