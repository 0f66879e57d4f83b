/*
 * Converts window points to text offsets and text offsets to caret rectangles, for horizontal and
 * vertical text. TEPointToOffset finds the line by its height, removes inset and justification
 * from the point and lets TEOffsetAtWidth walk the characters. TEOffsetToPoint goes the other way:
 * TEOffsetToCaretRect supplies the line's band and TEMeasureToOffset the width before the offset.
 * Both directions must apply the same justification rules, or a caret would not land where the
 * click was. Line heights are in document points, widths along the line in view pixels.
 */
#include "text/text_hit.h"

#include "document/object_table.h"
#include "render/view_mapping.h"
#include "text/text_draw.h"
#include "text/text_measure.h"

namespace {

constexpr Fixed kOne = 0x10000;
constexpr int16_t kJustRight = -1;
constexpr int16_t kJustCentre = 1;
constexpr int16_t kJustFull = 4;
constexpr uint8_t kFaceItalicBit = 0x02;

Fixed ViewScaleOf(const TextLayoutState* state)
{
    return state->viewScale != 0 ? state->viewScale : kOne;
}

Fixed Scaled(const TextLayoutState* state, Fixed value)
{
    Fixed scale = ViewScaleOf(state);
    return scale == kOne ? value : FixMul(value, scale);
}

LongRect DocumentBox(TextLayoutState* state)
{
    LongRect box;
    MakeLongRect(&box, &state->documentRect, &state->documentFraction);
    return box;
}

// The returned width is in view pixels, but *inset stays unscaled as TELineWidth gave it, so
// callers scale it themselves.
Fixed BoxWidthPixels(TextLayoutState* state, int16_t line, Fixed* inset)
{
    Fixed change = 0;
    Fixed width = TELineWidth(inset, &change, line, state);
    return Scaled(state, width + change);
}

// Rounds halves away from zero. Negative values are negated first because the shift rounds down:
// -1.5 becomes -2, just as 1.5 becomes 2.
int32_t RoundPixels(Fixed x)
{
    return x >= 0 ? (x + 0x8000) >> 16 : -((-x + 0x8000) >> 16);
}

bool IsJapaneseLead(const TextLayoutState* state, int32_t i)
{
    auto b = static_cast<uint8_t>(state->text[i]);
    return TEJapaneseMode() && ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFE)) && i + 1 < state->textLength;
}

bool IsVertical(const TextLayoutState* state)
{
    return (state->layoutFlags & kLayoutVertical) != 0;
}

} // namespace

// Measures x from `start`, where the walker must already stand. Past the last character the answer
// is end + 1, which can exceed the text length, so the caller has to clamp it.
int32_t TEOffsetAtWidth(TextLayoutState* state, int32_t start, int32_t end, Fixed x, StyleRunWalker* walker)
{
    if (state == nullptr || walker == nullptr || state->text == nullptr)
        return start;
    if (end > state->textLength)
        end = state->textLength;
    Fixed scale = ViewScaleOf(state);
    Fixed width = 0;
    for (int32_t i = start; i < end;) {
        TEWalkToOffset(state, walker, i);
        int32_t bytes = IsJapaneseLead(state, i) ? 2 : 1;
        bool tab = state->text[i] == '\t';
        Fixed w = 0;
        if (tab) {
            // Tabs take their widths from the cursor in the order they are met. A tab beyond the
            // table has no width and is passed over.
            if (state->tabCursor != nullptr && state->tabCursor - state->tabStart < state->tabCount) {
                w = scale != kOne ? FixMul(state->tabCursor->advance, scale) : state->tabCursor->advance;
                ++state->tabCursor;
            }
        } else {
            uint8_t limited = walker->extrasLimited;
            // The limit is narrowed for this one character, off once it lies past extrasLimit, and
            // put back after measuring so the next character is judged afresh.
            walker->extrasLimited = limited && i <= walker->extrasLimit ? 1 : 0;
            w = TEMeasureText(state->text + i, static_cast<int16_t>(bytes), walker);
            walker->extrasLimited = limited;
        }
        if (w != 0 && width + w > x) {
            // The left half of a character gives the offset before it, the right half the one
            // after: with 20 pixels passed and a width of 10, x 24 stays before and 25 goes after.
            // A tab gives the offset before it throughout, and a two-byte character is not split.
            if (tab || x < width + w / 2)
                return i;
            return i + bytes;
        }
        width += w;
        i += bytes;
    }
    return end + 1;
}

void TEOffsetToCaretRectVertical(int16_t top, int16_t bottom, RECT* out, TextLayoutState* state)
{
    if (out == nullptr || state == nullptr)
        return;
    // The line's band runs down the box, `top` to `bottom` points in from
    // its right edge.
    LongRect box = DocumentBox(state);
    LongRect caret = {box.top, box.right - Long2Fix(bottom), box.bottom, box.right - Long2Fix(top)};
    LongRectToRect(&caret, out);
}

int32_t TEPointToOffset(void*, const POINT* point, int16_t* line, TextLayoutState* state, StyleRunWalker* walker,
                        uint16_t* hit)
{
    if (hit != nullptr)
        *hit = 0;
    if (line != nullptr)
        *line = 0;
    if (point == nullptr || state == nullptr || walker == nullptr || state->text == nullptr
        || state->lineMetrics == nullptr)
        return 0;
    LongRect box = DocumentBox(state);
    // Vertical text: lines stack leftwards from the box's right edge and run
    // down from its top.
    bool vertical = IsVertical(state);
    Fixed fromTop = vertical ? box.right - WindowToDocH(point->x) : WindowToDocV(point->y) - box.top;
    LineHeightPlace place = LineHeightPlace::Inside;
    int16_t found = TELineAtHeight(state, static_cast<int16_t>(fromTop >> 16), &place);
    if (line != nullptr)
        *line = found;
    if (place == LineHeightPlace::Above || fromTop < 0)
        return 0;
    if (place == LineHeightPlace::Below)
        return state->textLength;

    Fixed inset = 0;
    Fixed boxWidth = BoxWidthPixels(state, found, &inset);
    Fixed x = vertical ? (DocToWindowFixedV(WindowToDocV(point->y)) - DocToWindowFixedV(box.top))
                       : (DocToWindowFixedH(WindowToDocH(point->x)) - DocToWindowFixedH(box.left));
    x -= Scaled(state, inset);
    if (x > boxWidth - kOne)
        x = boxWidth - kOne;
    Fixed lineWidth = Scaled(state, TELineNaturalWidth(state, found));
    int16_t just = state->justification;
    if (just == kJustCentre && (TELineFlagsOf(state, found) & kLineHasTab))
        just = 0;
    if (just == kJustRight) {
        // Moves x from the box's edge to the line's own start. In a box of 200 with a line of 150,
        // x 60 becomes 10 here and 35 when centred.
        x += lineWidth - boxWidth;
    } else if (just == kJustCentre) {
        x -= (boxWidth - lineWidth) / 2;
        if (x > lineWidth - kOne)
            x = lineWidth - kOne;
    }
    if (hit != nullptr && x >= 0 && x < lineWidth)
        *hit = kHitOnText;
    TESendParagraphTool(kParagraphLineQuery, state, found + 1);
    TEBeginLineWalk(found, walker, state);
    // Without spreading the space first, the characters of a justified line would be measured at
    // their natural widths, not where they stand.
    TEJustifyLine(state, found, TEJustifySpace(state, found, boxWidth), walker);
    int32_t start = TELineStart(state, found);
    // Lines before the last leave their closing character out of the measuring. On the last line a
    // point past the text gives textLength + 1, which the final clamp corrects.
    int32_t last = found < state->lineCount - 1 ? TELineEnd(state, found) - 1 : state->textLength;
    int32_t offset = TEOffsetAtWidth(state, start, last, x, walker);
    return offset > state->textLength ? state->textLength : offset;
}

int16_t TEOffsetToCaretRect(int32_t offset, RECT* out, int16_t caretHeight, int16_t toBaseline, Handle record,
                            TextLayoutState* state)
{
    if (out == nullptr || state == nullptr || state->lineMetrics == nullptr)
        return 0;
    int16_t line = record != 0 ? TEOffsetToLine(record, offset, 0) : TEFindLineInState(state, offset);
    const TextEditRecord* edit = record != 0 ? TERecordPtr(record) : nullptr;
    if (edit != nullptr) {
        state->extraLeading = edit->extraLeading;
        state->lineSpacing = edit->lineSpacing;
    }
    TESendParagraphTool(kParagraphLineQuery, state, line + 1);
    int16_t top = 0, bottom = 0;
    TELineTopAndBottom(state->lineMetrics, line, &top, &bottom);
    Fixed height = state->lineCount > 0 ? state->lineMetrics[line].height : 0;
    Fixed ascent = state->lineCount > 0 ? state->lineMetrics[line].ascent : 0;
    // After a closing return the caret moves to the line below: a band from 20 to 34 becomes 34 to
    // 48. The answer can then equal lineCount, so callers must check it before using it as an
    // index.
    if (offset >= state->textLength && offset > 0 && state->text[offset - 1] == '\r' && state->lineCount > 0) {
        int16_t down = static_cast<int16_t>(bottom - top);
        top = static_cast<int16_t>(top + down);
        bottom = static_cast<int16_t>(bottom + down);
        ++line;
    }
    Fixed spacing = state->lineSpacing;
    // Takes the spacing back out of the height: 30 points at spacing 1.5 with 2 points of leading
    // give a caret of 18. Spacing below a sixteenth is not divided by, which also keeps zero out.
    if (caretHeight && (spacing != kOne || state->extraLeading != 0)) {
        Fixed caret = height;
        if (spacing >= kOne / 16)
            caret = FixDiv(height, spacing);
        if (state->extraLeading > 0)
            caret -= state->extraLeading;
        bottom = static_cast<int16_t>(top + TERoundPoints(caret));
    }
    if (!toBaseline)
        bottom = static_cast<int16_t>(top + TERoundPoints(ascent));
    if (IsVertical(state)) {
        TEOffsetToCaretRectVertical(top, bottom, out, state);
        return line;
    }
    LongRect box = DocumentBox(state);
    LongRect caret = {box.top + Long2Fix(top), box.left, box.top + Long2Fix(bottom), box.right};
    LongRectToRect(&caret, out);
    return line;
}

Fixed TEMeasureToOffset(int32_t lineStart, int32_t offset, int16_t line, int16_t* italic, Fixed space,
                        TextLayoutState* state)
{
    if (italic != nullptr)
        *italic = 0;
    if (state == nullptr || state->text == nullptr || line < 0 || line >= state->lineCount)
        return 0;
    StyleRunWalker walker;
    TEBeginLineWalk(line, &walker, state);
    TEJustifyLine(state, line, space, &walker);
    Fixed width = TEMeasureRange(state, lineStart, offset, &walker);
    // The slant comes from the character before the offset; at the line's start the first
    // character decides.
    TEWalkToOffset(state, &walker, offset > lineStart ? offset - 1 : offset);
    if (italic != nullptr && walker.style != nullptr)
        *italic = (walker.style->face & kFaceItalicBit) != 0 ? 1 : 0;
    return width;
}

int16_t TEOffsetToPoint(Handle record, int32_t offset, RECT* out, int16_t flags, Fixed* x, TextLayoutState* state)
{
    if (x != nullptr)
        *x = 0;
    if (out == nullptr || state == nullptr || state->text == nullptr)
        return 0;
    if (offset < 0)
        offset = 0;
    if (offset > state->textLength)
        offset = state->textLength;
    int16_t line = TEOffsetToCaretRect(offset, out, flags & 1, flags & 2, record, state);
    int16_t italic = 0;
    Fixed position = 0;
    // A line past the last one has no metrics to read, so the position stays 0 and the caret
    // stands at the box's edge.
    if (line < state->lineCount) {
        Fixed inset = 0;
        Fixed boxWidth = BoxWidthPixels(state, line, &inset);
        Fixed lineWidth = Scaled(state, TELineNaturalWidth(state, line));
        int32_t start = TELineStart(state, line);
        Fixed space = TEJustifySpace(state, line, boxWidth);
        Fixed before = TEMeasureToOffset(start, offset, line, &italic, space, state);
        int16_t just = state->justification;
        if (just == kJustCentre && (TELineFlagsOf(state, line) & kLineHasTab))
            just = 0;
        if (just == kJustRight) {
            // Measured back from the right edge: 30 pixels of text after the offset in a box of
            // 200 give 170. Characters past the trimmed end do not count, so the caret rests at
            // the edge there.
            int32_t trimmed = TETrimmedLineEnd(state, line);
            StyleRunWalker walker;
            TEInitRunWalker(offset, &walker, state);
            Fixed after = offset < trimmed ? TEMeasureRange(state, offset, trimmed, &walker) : 0;
            position = boxWidth - after;
        } else if (just == kJustCentre) {
            // The inverse of the shift in TEPointToOffset: a margin of 25 and 35 before the offset
            // give 60.
            position = (boxWidth - lineWidth) / 2 + before;
        } else {
            position = before;
        }
        position += Scaled(state, inset);
        if (just == kJustFull && position > boxWidth)
            position = boxWidth;
    }
    position = Long2Fix(RoundPixels(position));
    if (x != nullptr)
        *x = position;
    if (IsVertical(state)) {
        // In vertical text the position runs down the band, and the slant is answered as 0.
        out->top = static_cast<int16_t>(out->top + (position >> 16));
        out->bottom = static_cast<int16_t>(out->top + 1);
        return 0;
    }
    out->left = static_cast<int16_t>(out->left + (position >> 16));
    out->right = static_cast<int16_t>(out->left + 1);
    return italic;
}
