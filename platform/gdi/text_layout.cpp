#include "platform/gdi/text_layout.h"

#include <cmath>

namespace {

// The share of the remaining justification the next break gets: the remaining
// extra divided among the remaining breaks, so that the shares of a line add up
// to exactly the extra that was set.
int32_t NextBreakShare(int32_t extra, int32_t breaks)
{
    return breaks > 0 ? extra / breaks : 0;
}

}  // namespace

void LayoutText(DCObject& dc, const RealizedFont& font, const uint8_t* text, size_t count, const int16_t* dx,
                bool consumeJustification, TextRun* run)
{
    run->characters.clear();
    run->width = 0;
    DCState& state = dc.state;
    FontScale scale = DCFontScale(dc);
    int32_t characterExtra = static_cast<int32_t>(std::lround(state.textCharacterExtra * scale.x));
    int32_t breakExtra = state.textBreakExtra;
    int32_t breakCount = state.textBreakCount;
    int64_t logicalPosition = 0;  // sum of dx so far, logical units
    int32_t position = 0;
    for (size_t at = 0; at < count;) {
        TextCharacter character;
        size_t used = ReadCharacter(font.decoding, text + at, count - at, &character.code);
        character.glyph = GlyphForCharacter(font, character.code);
        character.offset = position;
        if (dx) {
            for (size_t i = 0; i < used; ++i)
                logicalPosition += dx[at + i];
            int32_t end = static_cast<int32_t>(std::lround(logicalPosition * scale.x));
            character.advance = end - position;
        } else {
            character.advance = GlyphAdvance(font, character.glyph) + characterExtra;
            if (used == 1 && character.code == font.metrics.tmBreakChar && breakCount > 0) {
                int32_t share = NextBreakShare(breakExtra, breakCount);
                character.advance += share;
                breakExtra -= share;
                --breakCount;
            }
        }
        position += character.advance;
        run->characters.push_back(character);
        at += used;
    }
    run->width = position;
    if (consumeJustification && !dx) {
        state.textBreakExtra = static_cast<int16_t>(breakExtra);
        state.textBreakCount = static_cast<int16_t>(breakCount);
    }
}
