/*
 * Steps a walker through a text's style runs, putting each run's font, colour and measurements in
 * place for the code that measures or draws it. TEBeginLineWalk turns a line into an offset,
 * TEInitRunWalker resets the walker there and loads one run, and TENextStyleRun or TEWalkToOffset
 * moves it forward. A walker has to be initialised before it is stepped, because stepping uses its
 * run index and font cache. Loading a run changes the tracking but not the program's extras, so
 * the TEApplyWalker functions are called separately. The paragraph tool, if registered, is told of
 * each start and each loaded run.
 */
#include "text/text_runs.h"

#include "core/app_globals.h"
#include "render/gdi_text_procs.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "render/draw_port.h"
#include "render/mac_primitives_inert.h"
#include "render/mac_primitives_text.h"
#include "render/port_procs.h"
#include "render/port_text_state.h"
#include "text/text_draw.h"

namespace {

constexpr Fixed kOne = 0x10000;

// The engine's extras are the program variables the port's text procedures
// read (kAppGlobalCharExtra, kAppGlobalSpaceExtra).

void SetFixedGlobal(int32_t index, Fixed value)
{
    AccessAppGlobal(index, &value, kAppGlobalSet);
}

// Compares the two parts of each ratio, so 3/3 counts as unscaled just like 1/1, and a difference
// on one axis is enough.
bool IsScaledStyle(const TextStyle* style)
{
    return style->scaleNumeratorH != style->scaleDenominatorH
           || style->scaleNumeratorV != style->scaleDenominatorV;
}

// The size handed to the font on a zoomed view: the integer part of
// (scale x size + 20) / 65536.
int16_t ViewFontSize(Fixed viewScale, int16_t size)
{
    // The 20 lifts products that fall just short of a whole size: a scale of one third is 21845,
    // times 12 gives 262140, which would truncate to 3, while 262160 gives 4. The product is
    // 64-bit so that large scales don't overflow.
    int64_t scaled = static_cast<int64_t>(viewScale) * size + 20;
    return static_cast<int16_t>(scaled >> 16);
}

// Measures whatever font the port has selected, so it must run after the run's font is set.
// Without port procedures all three values are zero. The view scale is not applied here because
// the selected font size already includes it.
void LoadRunMetrics(StyleRunWalker* walker)
{
    PortFontMetricsRecord metrics = {};
    if (LivePortProcs() != nullptr)
        LivePortProcs()->fontMetrics(&metrics);
    Fixed height = metrics.ascent + metrics.descent + metrics.leading;
    Fixed ascent = metrics.ascent;
    Fixed descent = metrics.descent;
    if (walker->ratioV != kOne) {
        height = FixMul(height, walker->ratioV);
        ascent = FixMul(ascent, walker->ratioV);
        descent = FixMul(descent, walker->ratioV);
    }
    walker->lineHeight = height;
    walker->ascent = ascent;
    walker->descent = descent;
}

// Counts tabs strictly before the offset: in "a\tb\tc", offset 1 gives 0 and offset 2 gives 1.
// Offsets past the end count the whole text.
int32_t CountTabsBefore(const TextLayoutState* state, int32_t offset)
{
    if (state == nullptr || state->text == nullptr)
        return 0;
    if (offset > state->textLength)
        offset = state->textLength;
    int32_t tabs = 0;
    for (int32_t i = 0; i < offset; ++i) {
        if (state->text[i] == '\t')
            ++tabs;
    }
    return tabs;
}

} // namespace

Fixed TEGetPortScale()
{
    const DrawPort* port = CurrentPort();
    // A zero scale is treated as unset and also gives 1.0.
    return port != nullptr && port->viewScaleH != 0 ? static_cast<Fixed>(port->viewScaleH) : kOne;
}

bool TEJapaneseMode()
{
    uint8_t mode = 0;
    AccessAppGlobal(kAppGlobalJapaneseMode, &mode, kAppGlobalGet);
    return mode != 0;
}

int32_t TESendParagraphTool(int32_t message, void* data, intptr_t argument)
{
    uint32_t code = static_cast<uint32_t>(GetAppGlobalLong(kAppGlobalParagraphTool));
    // A zero code means no tool is registered, and a negative index means the code isn't in the
    // tool table. The caller can't tell either case from a tool that answered 0.
    if (code == 0)
        return 0;
    int16_t index = FindToolIndex(code);
    if (index < 0)
        return 0;
    return SendToolMessage(index, data, message, argument);
}

void TEApplyWalkerSpaceExtra(const StyleRunWalker* walker)
{
    // The sum already holds the per-character part, so a blank's extra stands alone: tracking 0.5,
    // character extra 0.25 and space extra 1.0 give 1.75. A null walker leaves the previous extra
    // in force.
    if (walker != nullptr)
        TESetSpaceExtra(walker->tracking + walker->charExtra + walker->spaceExtra);
}

void TEApplyWalkerCharExtra(const StyleRunWalker* walker)
{
    if (walker != nullptr)
        TESetCharExtra(walker->tracking + walker->charExtra);
}

Fixed TEGetCharExtra()
{
    Fixed value = 0;
    AccessAppGlobal(kAppGlobalCharExtra, &value, kAppGlobalGet);
    return value;
}

void TESetCharExtra(Fixed extra)
{
    SetFixedGlobal(kAppGlobalCharExtra, extra);
}

void TESetSpaceExtra(Fixed extra)
{
    SetFixedGlobal(kAppGlobalSpaceExtra, extra);
}

void TENextStyleRun(TextLayoutState* state, StyleRunWalker* walker)
{
    if (state == nullptr || walker == nullptr || state->styleRecord == nullptr)
        return;
    const TextStyleRecord* record = state->styleRecord;
    int16_t index = walker->runIndex;
    if (index < 0 || index >= record->runCount)
        return;
    // The index moves on before the run is examined, so a skipped run still counts as progress for
    // loops that step until the index stops changing.
    walker->runIndex = static_cast<int16_t>(index + 1);
    const StyleRun* runs = TEStyleRuns(record);
    const StyleRun& run = runs[index];
    // With a text length of 10, a run starting at 11 is still loaded and one starting at 12 is
    // skipped. A skipped run leaves the walker's previous style and end in place.
    if (run.styleIndex == kStyleRunSentinel || static_cast<int64_t>(run.start) > state->textLength + 1)
        return;
    if (run.styleIndex >= record->styleCount || state->styleTable == nullptr)
        return;

    // The end comes from the following entry, so the run table must hold one entry beyond the last
    // run that can be loaded.
    walker->runEnd = static_cast<int32_t>(runs[index + 1].start);
    TextStyle* style = &state->styleTable[run.styleIndex];
    walker->style = style;
    walker->numeratorH = style->scaleNumeratorH;
    walker->numeratorV = style->scaleNumeratorV;
    walker->denominatorH = style->scaleDenominatorH;
    walker->denominatorV = style->scaleDenominatorV;
    walker->tracking = style->tracking;
    walker->baselineShift = style->baselineShift;
    // The walker is reused from run to run, so the ratios go back to 1.0 first; otherwise an
    // unscaled run would inherit the previous run's scaling.
    walker->ratioH = kOne;
    walker->ratioV = kOne;
    bool scaled = IsScaledStyle(style);
    if (scaled) {
        walker->ratioH = FixRatio(style->scaleNumeratorH, style->scaleDenominatorH);
        walker->ratioV = FixRatio(style->scaleNumeratorV, style->scaleDenominatorV);
        walker->baselineShift = FixMul(walker->baselineShift, walker->ratioV);
        // Style ratio and view scale multiply: tracking of 2.0 in a 3/2 style becomes 3.0 here,
        // then 6.0 at a view scale of 2.
        walker->tracking = FixMul(walker->tracking, walker->ratioH);
    }
    int16_t size = style->size;
    Fixed viewScale = state->viewScale != 0 ? state->viewScale : kOne;
    if (viewScale != kOne) {
        walker->tracking = FixMul(walker->tracking, viewScale);
        walker->baselineShift = FixMul(walker->baselineShift, viewScale);
        size = ViewFontSize(viewScale, size);
    }

    // Written into the shared style table, and before the font call, because the whole style
    // record is passed to it.
    style->scratch = (state->layoutFlags & kLayoutVertical) != 0 ? 1 : 0;
    // The font is selected with the port's rotation as it stands: a turned
    // port needs turned glyphs, and the font cache keeps an unturned twin for
    // measuring.
    SetTextStyleFromRecord(walker->fontCache, reinterpret_cast<const uint8_t*>(style), size);

    LoadRunMetrics(walker);
    walker->flags = 0;
    if (FontMetricTestStub(style->font) != 0 && GetAppGlobalShort(kAppGlobalFontCheck) != 0)
        walker->flags |= kWalkerFontChecked;
    // The two flags exclude each other: a scaled style whose font was reported by the check is not
    // marked for the scaled procedures.
    if (scaled && (walker->flags & kWalkerFontChecked) == 0)
        walker->flags |= kWalkerScaled;

    TEApplyRunColor(state, walker);
    if (LivePortProcs() != nullptr)
        LivePortProcs()->noOp57();
    // Sent last, so the tool receives a walker with its style, metrics and flags complete.
    TESendParagraphTool(kParagraphRunLoaded, walker, reinterpret_cast<intptr_t>(state));
}

void TEWalkToOffset(TextLayoutState* state, StyleRunWalker* walker, int32_t offset)
{
    if (state == nullptr || walker == nullptr || state->styleRecord == nullptr)
        return;
    // The run end is exclusive: with runs 0 to 5 and 5 to 9, offset 5 loads the second. Movement
    // is only forward; an offset before the current run loads nothing.
    while (offset >= walker->runEnd && walker->runIndex < state->styleRecord->runCount) {
        int16_t before = walker->runIndex;
        TENextStyleRun(state, walker);
        // A negative run index makes the step return without advancing, and this keeps that from
        // looping forever.
        if (walker->runIndex == before)
            break;
    }
}

void TEInitRunWalker(int32_t offset, StyleRunWalker* walker, TextLayoutState* state)
{
    if (walker == nullptr || state == nullptr)
        return;
    *walker = StyleRunWalker{};
    walker->ratioH = kOne;
    walker->ratioV = kOne;
    int16_t run = offset == 0 ? 0 : TEFindRunIndex(state, offset);
    walker->runIndex = run < 0 ? 0 : run;
    walker->lineIndex = offset == 0 ? 0 : TEFindLineInState(state, offset);
    TESendParagraphTool(kParagraphWalkerStarted, walker, reinterpret_cast<intptr_t>(state));
    // Cleared again after the message, so a tool's changes to these two fields don't carry into
    // the walk.
    walker->charExtra = 0;
    walker->spaceExtra = 0;
    // Needed before the first run is loaded, since font selection takes the cache from the walker.
    walker->fontCache = state->fontCache;
    TENextStyleRun(state, walker);
    state->tabCursor = state->tabStart;
    if (state->tabStart != nullptr && state->tabCount > 0 && offset != 0) {
        int32_t before = CountTabsBefore(state, offset);
        // Text may hold more tabs than were computed; with 3 stops and 5 tabs before the offset
        // the cursor rests just past the last stop, never further.
        if (before > state->tabCount)
            before = state->tabCount;
        state->tabCursor = state->tabStart + before;
    }
}

void TEBeginLineWalk(int16_t line, StyleRunWalker* walker, TextLayoutState* state)
{
    if (state == nullptr || walker == nullptr)
        return;
    int32_t start = 0;
    // The line count itself is accepted, so the array needs an entry after the last line. Other
    // out-of-range lines start at offset 0.
    if (state->lineStarts != nullptr && line >= 0 && line <= state->lineCount)
        start = state->lineStarts[line];
    TEInitRunWalker(start, walker, state);
}
