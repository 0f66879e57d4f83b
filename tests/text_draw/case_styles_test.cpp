// Case styles: the conversions and the chunking shared by drawing and
// measuring.
#include <gtest/gtest.h>

#include <string>

#include "tests/text_draw/text_draw_fixture.h"
#include "render/port_text_state.h"
#include "text/case_styles.h"

namespace {

// The byte conversions are tested alone, then the loop that cuts a styled run into chunks, then
// the measuring of a long run against the same text converted beforehand. The chunk and measuring
// tests set the current text, open a font cache and select the style into it before any chunk is
// cut or measured, and free the cache last. Sizes and converted bytes are compared as plain
// strings or widths, so no pixels are involved.
constexpr Fixed kOne = 0x10000;

TEST(CaseBytes, TitleCaseKeepsCapitalsOnlyAfterBlanks)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"hello world", "hello World"},  // the first letter is the chunk's, set by the caller
        {"HELLO WORLD", "hello World"},
        {"one\ttwo\rthree", "one\tTwo\rThree"},
        {"a1b 2c", "a1b 2c"},
        {"\xC9t\xC9 x", "\xC9t\xC9 X"},  // bytes outside A-Z and a-z are left alone
    };
    for (const Case& k : cases) {
        std::string s = k.in;
        TETitleCaseBytes(s.data(), static_cast<int32_t>(s.size()));
        EXPECT_EQ(s, k.out) << k.in;
    }
    std::string lower = "AbC-\xC4Z9";
    TELowerCaseBytes(lower.data(), static_cast<int32_t>(lower.size()));
    EXPECT_EQ(lower, "abc-\xC4z9");
}

class CaseChunks : public TextDrawTest {
protected:
    // The chunks of a run as "text|converted" pieces and the sizes selected.
    std::string Chunks(const std::string& text, uint32_t bits, int offsetInText = 0,
                       const std::string& whole = std::string())
    {
        // With whole given, the run is a piece of a longer text starting at offsetInText, so the
        // bytes before it can affect its first letter. Otherwise the run begins the text.
        std::string source = whole.empty() ? text : whole;
        TESetCurrentText(source.data());
        TextStyle style = PlainStyle(mono_, 20);
        style.caseFlags = bits;
        Handle cache = 0;
        BeginDrawingNewFontCache(&cache);
        SetTextStyleFromRecord(cache, reinterpret_cast<const uint8_t*>(&style), 20);
        CaseChunkState chunks;
        TEBeginCaseChunks(&chunks, source.data() + offsetInText, static_cast<int32_t>(text.size()), &style, cache);
        std::string out;
        while (chunks.remaining > 0) {
            int16_t used = TENextCaseChunk(&chunks, 256);
            // An empty chunk would leave the remaining count as it is and the loop would never
            // end.
            if (used <= 0)
                break;
            out += std::string(chunks.buffer, static_cast<size_t>(used));
            // The sizes must be read before TEEndReducedChunk, while the reduction is still in
            // force: a 20 point style shows as "@15/15". The check after the loop confirms that
            // the style is back at 20.
            if (chunks.reduced)
                out += "@" + std::to_string(+CurrentPort()->textSize) + "/" + std::to_string(+style.size);
            out += chunks.converted ? "+" : "-";
            out += "|";
            TEEndReducedChunk(&chunks);
        }
        EXPECT_EQ(+style.size, 20);
        EndDrawingFreeFontCache(cache);
        return out;
    }
};

TEST_F(CaseChunks, EachCaseStyleCutsItsOwnChunks)
{
    struct Case {
        uint32_t bits;
        const char* text;
        const char* chunks;
    };
    // In "Ab cD9" the capital A stays at full size, "b c" becomes reduced capitals with its blank,
    // and "D9" is full size again. With title case added, the blank goes with the capital that
    // follows it. Under all caps the byte E9 is no letter to convert and starts an unconverted
    // chunk.
    const Case cases[] = {
        {kCaseSmallCaps, "Ab cD9", "A-|B C@15/15+|D9-|"},
        {kCaseSmallCaps | kCaseLower, "Ab CD", "AB CD@15/15+|"},
        {kCaseSmallCaps | kCaseTitle, "ab cd", "A-|B@15/15+| C-|D@15/15+|"},
        {kCaseAllCaps, "ab\xE9 1", "AB+|\xE9 1-|"},
        {kCaseLower, "AB\xC9z", "ab+|\xC9z-|"},
        {kCaseTitle, "aB cd", "Ab Cd+|"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(Chunks(k.text, k.bits), k.chunks);
    }
}

TEST_F(CaseChunks, TitleCaseInTheMiddleOfAWordLeavesTheFirstLetterSmall)
{
    std::string whole = "word wide";
    // The run starts after "wo", so its r is inside a word and stays small. At offset 5 the byte
    // before is a blank, and the w is raised.
    EXPECT_EQ(Chunks("rd wide", kCaseTitle, 2, whole), "rd Wide+|");
    EXPECT_EQ(Chunks("wide", kCaseTitle, 5, whole), "Wide+|");
}

TEST_F(CaseChunks, LongRunsConvertAsOneAndMeasureTheSame)
{
    // At 600 bytes the run is longer than the 256 that Chunks allows for one piece.
    std::string run(600, 'a');
    for (size_t i = 0; i < run.size(); i += 7)
        run[i] = ' ';
    TESetCurrentText(run.data());
    TextStyle style = PlainStyle(sans_, 20);
    style.caseFlags = kCaseAllCaps;
    std::string upper = run;
    for (char& c : upper)
        c = c == 'a' ? 'A' : c;
    Handle cache = 0;
    BeginDrawingNewFontCache(&cache);
    SetTextStyleFromRecord(cache, reinterpret_cast<const uint8_t*>(&style), 20);
    StyleRunWalker walker{};
    walker.style = &style;
    walker.fontCache = cache;
    walker.ratioH = walker.ratioV = kOne;
    TextRangeRecord record = {run.data(), 0, static_cast<int32_t>(run.size()), {}, 0};
    Fixed converted = TEMeasureTextCaseStyled(&record, &walker);
    TextRangeRecord plain = {upper.data(), 0, static_cast<int32_t>(upper.size()), {}, 0};
    // Measured with the font the styled call used, so the cache may be freed only after both
    // widths are taken.
    Fixed direct = LivePortProcs()->measureText(&plain);
    EXPECT_EQ(converted, direct);
    EXPECT_EQ(run.find('A'), std::string::npos);  // the stored text is never changed
    EndDrawingFreeFontCache(cache);
}

} // namespace
