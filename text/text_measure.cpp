/*
 * Measures text in fixed-point widths, from single pieces up to whole lines, and answers questions
 * about a line's start, end, flags and available width from the layout state's tables. A line is
 * trimmed of trailing blanks and split at run ends, and each piece goes to the port with its tabs
 * taken out, their computed advances being added separately. The walker carries the current run's
 * tracking and justification extras, while the state carries a tab cursor that moves on with each
 * tab measured. Measuring therefore changes both, and text has to be measured in order from the
 * start of the line the walker was begun on.
 */
#include "text/text_measure.h"

#include <cstring>

#include "core/app_globals.h"
#include "render/gdi_text_procs.h"
#include "core/long_geometry.h"
#include "document/object_table.h"
#include "render/mac_primitives_text.h"
#include "render/port_procs.h"
#include "text/case_styles.h"
#include "text/text_tabs.h"

namespace {

constexpr Fixed kOne = 0x10000;

Fixed ReadFixedGlobal(int32_t index)
{
    Fixed value = 0;
    AccessAppGlobal(index, &value, kAppGlobalGet);
    return value;
}

void WriteFixedGlobal(int32_t index, Fixed value)
{
    AccessAppGlobal(index, &value, kAppGlobalSet);
}

bool IsTrailing(char c)
{
    return c == ' ' || c == '\r' || c == '\t';
}

// A view scale of 0 stands for unscaled, so callers can multiply without testing for it.
Fixed ViewScaleOf(const TextLayoutState* state)
{
    return state->viewScale != 0 ? state->viewScale : kOne;
}

// The computed advance of the tab under the cursor, moved on; 0 past the
// last placement.
Fixed TakeTabAdvance(TextLayoutState* state)
{
    if (state->tabCursor == nullptr || state->tabStart == nullptr)
        return 0;
    if (state->tabCursor - state->tabStart >= state->tabCount)
        return 0;
    Fixed advance = state->tabCursor->advance;
    ++state->tabCursor;
    Fixed scale = ViewScaleOf(state);
    return scale != kOne ? FixMul(advance, scale) : advance;
}

// Measures text[from .. to) of one run; the characters before the walker's
// extras limit get no justification extras.
Fixed MeasurePiece(TextLayoutState* state, int32_t from, int32_t to, StyleRunWalker* walker, bool tabbed)
{
    if (to <= from)
        return 0;
    // The character at the limit still belongs to the part without extras. With a limit of 10, the
    // piece 5..20 becomes 5..11 and 11..20; neither half meets this condition again, so the
    // recursion ends after one level.
    if (walker->extrasLimited && from <= walker->extrasLimit && to > walker->extrasLimit + 1) {
        int32_t split = walker->extrasLimit + 1;
        return MeasurePiece(state, from, split, walker, tabbed) + MeasurePiece(state, split, to, walker, tabbed);
    }
    // TEMeasureText looks only at this flag, not at the limit, so the flag is narrowed to mean
    // "this piece gets no extras" and put back before returning. Later pieces need the original
    // value to make the same decision.
    uint8_t limited = walker->extrasLimited;
    walker->extrasLimited = limited && from <= walker->extrasLimit ? 1 : 0;
    const char* chars = state->text + from;
    int32_t count = to - from;
    Fixed width = 0;
    if (tabbed && TECountTabChars(chars, count) > 0) {
        int32_t tabs = 0;
        char previous = from > 0 ? state->text[from - 1] : ' ';
        char* copy = TECopyWithoutTabs(chars, count, &tabs, previous);
        if (copy != nullptr) {
            width = TEMeasureText(copy + 1, static_cast<int16_t>(count - tabs), walker);
            DisposePtr(copy);
        }
        // Each tab removed from the copy uses up one placement. For "a", tab, "b", tab, "c" the
        // port measures "abc" and two advances are added.
        for (int32_t i = 0; i < tabs; ++i)
            width += TakeTabAdvance(state);
    } else {
        width = TEMeasureText(chars, static_cast<int16_t>(count), walker);
    }
    walker->extrasLimited = limited;
    return width;
}

} // namespace

// The table holds one entry more than there are lines, since the index lineCount is read as the
// end of the last line. Entries beyond the text are cut to its length, and a negative line answers
// 0.
int32_t TELineStart(const TextLayoutState* state, int16_t line)
{
    if (state == nullptr || state->lineStarts == nullptr || line < 0)
        return 0;
    if (line > state->lineCount)
        return state->textLength;
    int32_t start = state->lineStarts[line];
    return start > state->textLength ? state->textLength : start;
}

int32_t TELineEnd(const TextLayoutState* state, int16_t line)
{
    return TELineStart(state, static_cast<int16_t>(line + 1));
}

uint16_t TELineFlagsOf(const TextLayoutState* state, int16_t line)
{
    if (state == nullptr || state->lineFlags == nullptr || line < 0 || line >= state->lineCount)
        return 0;
    return state->lineFlags[line];
}

Fixed TELineNaturalWidth(const TextLayoutState* state, int16_t line)
{
    if (state == nullptr || state->lineWidths == nullptr || line < 0 || line >= state->lineCount)
        return 0;
    return state->lineWidths[line];
}

// Stops at the line's start, so a line of blanks alone comes out empty. "ab", a space and a return
// starting at 0 give 2.
int32_t TETrimmedLineEnd(const TextLayoutState* state, int16_t line)
{
    int32_t start = TELineStart(state, line);
    int32_t end = TELineEnd(state, line);
    while (end > start && IsTrailing(state->text[end - 1]))
        --end;
    return end;
}

Fixed TEMeasureText(const char* chars, int16_t count, StyleRunWalker* walker)
{
    PortProcTable* procs = LivePortProcs();
    if (chars == nullptr || count <= 0 || walker == nullptr || procs == nullptr)
        return 0;
    bool limited = walker->extrasLimited != 0;
    // Tracking belongs to the style and stays even where extras are limited; only the
    // justification part is dropped.
    TextRangeRecord record = {chars, 0, count, {}, walker->tracking + (limited ? 0 : walker->charExtra)};
    // The port adds its own per-glyph extras; while measuring they carry only
    // the per-space part, the rest travels in the record.
    Fixed savedChar = ReadFixedGlobal(kAppGlobalCharExtra);
    Fixed savedSpace = ReadFixedGlobal(kAppGlobalSpaceExtra);
    WriteFixedGlobal(kAppGlobalCharExtra, 0);
    WriteFixedGlobal(kAppGlobalSpaceExtra, limited ? 0 : walker->spaceExtra);
    Fixed width;
    if (walker->flags & kWalkerScaled) {
        width = TEMeasureTextCaseStyledScaled(&record, walker);
    } else {
        PortFontMetricsRecord metrics;
        FontMetrics(&metrics);
        width = TEMeasureTextCaseStyled(&record, walker);
    }
    // These are program-wide settings, so they must be put back or later text would be spaced with
    // this walker's values. The early return above comes before they are touched.
    WriteFixedGlobal(kAppGlobalCharExtra, savedChar);
    WriteFixedGlobal(kAppGlobalSpaceExtra, savedSpace);
    return width;
}

Fixed TEMeasureRange(TextLayoutState* state, int32_t from, int32_t to, StyleRunWalker* walker)
{
    if (state == nullptr || walker == nullptr || state->text == nullptr)
        return 0;
    if (to > state->textLength)
        to = state->textLength;
    if (from < 0)
        from = 0;
    bool tabbed = (TELineFlagsOf(state, static_cast<int16_t>(walker->lineIndex)) & kLineHasTab) != 0;
    Fixed width = 0;
    while (from < to) {
        TEWalkToOffset(state, walker, from);
        // A run end that is not beyond the current position is ignored and the rest is taken
        // whole, so the loop always advances. With runs meeting at 5, the range 0..12 is measured
        // as 0..5 and 5..12.
        int32_t end = walker->runEnd > from && walker->runEnd < to ? walker->runEnd : to;
        width += MeasurePiece(state, from, end, walker, tabbed);
        from = end;
    }
    return width;
}

Fixed TEMeasureLine(TextLayoutState* state, int16_t line, StyleRunWalker* walker)
{
    if (state == nullptr || walker == nullptr || line < 0 || line >= state->lineCount)
        return 0;
    int32_t start = TELineStart(state, line);
    int32_t trimmed = TETrimmedLineEnd(state, line);
    Fixed width = TEMeasureRange(state, start, trimmed, walker);
    // Tracking follows every character, so the amount after the last visible one is taken off. The
    // walker then stands in the last measured run, whose tracking is the right one.
    if (trimmed > start)
        width -= walker->tracking;
    int32_t end = TELineEnd(state, line);
    int32_t rest = TECountTabChars(state->text + trimmed, end - trimmed);
    // Tabs among the trimmed blanks add no width, but their placements are consumed so that the
    // cursor ends up past all of the line's tabs.
    for (int32_t i = 0; i < rest; ++i)
        TakeTabAdvance(state);
    return width;
}

void TEPremeasureLines(TextLayoutState* state)
{
    if (state == nullptr || state->preMeasuredWidths == nullptr)
        return;
    for (int16_t line = state->firstLine; line <= state->lastLine && line < state->lineCount; ++line) {
        StyleRunWalker walker;
        TEBeginLineWalk(line, &walker, state);
        state->preMeasuredWidths[line - state->firstLine] = TEMeasureLine(state, line, &walker);
    }
}

// Answers the full box width even when the extension narrows the line; the narrowing is reported
// only through the two optional results, which are 0 when no extension applies.
Fixed TELineWidth(Fixed* inset, Fixed* widthChange, int16_t line, TextLayoutState* state)
{
    if (inset != nullptr)
        *inset = 0;
    if (widthChange != nullptr)
        *widthChange = 0;
    if (state == nullptr)
        return 0;
    LongRect box;
    MakeLongRect(&box, &state->documentRect, &state->documentFraction);
    bool vertical = (state->layoutFlags & kLayoutVertical) != 0;
    // Lines of vertical text run down the box, so its height is their width.
    Fixed width = vertical ? box.bottom - box.top : box.right - box.left;
    const TextLayoutExtension* extension = state->extension;
    bool consulted = (state->layoutFlags & (kLayoutExtension | kLayoutExtensionDraws)) != 0;
    if (!consulted || extension == nullptr || (extension->flags & ~kExtensionFrame) == 0
        || state->lineMetrics == nullptr || line < 0 || line >= state->lineCount)
        return width;
    ExtensionLineQuery query = {state->lineMetrics[line].height, TESumLineHeights(state->lineMetrics, line), 0,
                                width};
    Fixed left = TEExtensionLineInset(&query, extension);
    if (inset != nullptr)
        *inset = left;
    // The change is negative for a narrowed line: 260 available out of 300 gives -40.
    if (widthChange != nullptr && (query.flags & kQueryNarrowed))
        *widthChange = query.available - width;
    return width;
}

// The text starts at index 1, after the preceding character, and has no terminating zero; its
// length is count less the tabs. The caller disposes of the block. On failure the result is null
// and the tab count 0.
char* TECopyWithoutTabs(const char* chars, int32_t count, int32_t* tabs, char previous)
{
    if (tabs != nullptr)
        *tabs = 0;
    if (chars == nullptr || count < 0)
        return nullptr;
    auto* copy = static_cast<char*>(NewPtr(count + 1));
    if (copy == nullptr)
        return nullptr;
    copy[0] = previous;
    int32_t n = 0, left = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (chars[i] == '\t')
            ++left;
        else
            copy[1 + n++] = chars[i];
    }
    if (tabs != nullptr)
        *tabs = left;
    return copy;
}

int32_t TECountTabChars(const char* chars, int32_t count)
{
    if (chars == nullptr)
        return 0;
    int32_t tabs = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (chars[i] == '\t')
            ++tabs;
    }
    return tabs;
}

// `end` points one past the last character and the scan runs backwards, stopping at a tab or after
// `count` characters. Only spaces count: "x", tab, " a b" gives 2.
int32_t TECountBlanksAfterLastTab(const char* end, int32_t count)
{
    if (end == nullptr)
        return 0;
    int32_t blanks = 0;
    for (int32_t i = 1; i <= count && end[-i] != '\t'; ++i) {
        if (end[-i] == ' ')
            ++blanks;
    }
    return blanks;
}

int32_t TECountCharsAfterLastTab(const char* end, int32_t count)
{
    if (end == nullptr)
        return 0;
    int32_t chars = 0;
    for (int32_t i = 1; i <= count && end[-i] != '\t'; ++i)
        ++chars;
    return chars;
}

// The character at `p` is itself tested first, so a tab there is its own answer.
const char* TEFindPrecedingTab(const char* start, const char* p)
{
    if (start == nullptr || p == nullptr)
        return nullptr;
    for (; p >= start; --p) {
        if (*p == '\t')
            return p;
    }
    return nullptr;
}

int16_t TECharByteTypeNear(const char* text, int32_t offset)
{
    if (text == nullptr || offset < 0)
        return 0;
    if (offset > 32000) {
        // The offset is passed on as 16 bits, which a large one would overflow, so only the 100
        // bytes before it are examined: 40000 becomes offset 100 from 39900.
        int32_t from = offset - 100;
        return CharByteType(text + from, static_cast<int16_t>(offset - from));
    }
    return CharByteType(text, static_cast<int16_t>(offset));
}
