// Breaking a record's text into lines, fitting its box, and keeping its runs
// in step with edits.
#include "text/text_layout.h"

#include <cstring>
#include <initializer_list>

#include "core/app_globals.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/document_state.h"
#include "document/object_table.h"
#include "render/bit_cache.h"
#include "render/draw_port.h"
#include "render/draw_hooks.h"
#include "render/drawing_session.h"
#include "render/gdi_text_procs.h"
#include "render/mac_primitives_rect.h"
#include "render/mac_primitives_text.h"
#include "render/port_procs.h"
#include "render/port_text_state.h"
#include "render/view_mapping.h"
#include "shell/document/document_window.h"
#include "text/japanese.h"
#include "text/text_draw.h"
#include "text/text_measure.h"
#include "text/text_runs.h"
#include "text/text_object_data.h"
#include "text/text_tabs.h"
#include "win/global_memory.h"

namespace {

constexpr char kReturn = 13;
constexpr char kTab = 9;
constexpr char kBlank = ' ';
constexpr char kHyphen = '-';
// Far below any real height, so the first run's total replaces it. TEAccumulateLineMetrics also
// reads a negative height as "no run yet", and TELayoutLine turns one that is left over into 0.
constexpr Fixed kInitialLineHeight = -256 * kFixedOne;
constexpr Fixed kExactBaseline = 0xD47A;  // 0.83 of an exact line height
constexpr Fixed kRatioLimit = 1000 * kFixedOne;

// The working state shared by the whole layout: TERecalcFrom fills it for a pass, TELayoutLine
// resets part of it for each line and TESetLayoutRun for each run. It holds pointers into the
// record's blocks and outlives the pass, so TEFitRectToText can still read the last run's ratio.
// One layout at a time can use it.
TextLineState gLine;
// Open only while TERecalcFrom runs, and 0 otherwise.
Handle gFontCache = 0;

// The incremental stop armed by a single typed or deleted character.
struct IncrementalStop {
    bool armed = false;
    int32_t position = 0;
    int32_t delta = 0;
};
// Serves one pass: TERecalcFrom copies and clears it before working, so a later pass that nobody
// armed runs to the end of the text.
IncrementalStop gStop;
int16_t gLastChangedLine = 0;
bool gStopFired = false;

Fixed Mul(Fixed a, Fixed b)
{
    return FixMul(a, b);
}

Fixed Abs(Fixed v)
{
    return v < 0 ? -v : v;
}

int32_t BytesAt(const TextLineState* line, int32_t offset)
{
    // Reads the current port's font, so the run at the offset must already be selected. A lead
    // byte that ends the text counts as one byte, which keeps the layout from stepping past the
    // length.
    DrawPort* port = CurrentPort();
    bool doubleByte = port && (port->textFlags & kFontDoubleByte) && GetAppGlobalByte(kAppGlobalJapanese);
    if (doubleByte && IsSjisLeadByte(static_cast<uint8_t>(line->text[offset])) && offset + 1 < line->length)
        return 2;
    return 1;
}

// The box's width (height for vertical text) from its 16.16 rectangle.
Fixed BoxWidth(const TextEditRecord* r)
{
    // Whole and fractional parts are joined before subtracting, so the line width keeps the box's
    // fractions of a point.
    RECT whole = r->destination, fraction = r->destinationFraction;
    LongRect box;
    MakeLongRect(&box, &whole, &fraction);
    bool vertical = (r->layoutFlags & kLayoutVertical) != 0;
    return vertical ? box.bottom - box.top : box.right - box.left;
}

// Lines the record's tables have room for (each holds lines + 1 entries).
int32_t LineCapacity(Handle record, const TextEditRecord* r)
{
    // Line starts sit at the end of the record itself, behind its fixed part; the other tables are
    // blocks of their own. The shortest one decides, less one entry for the start after the last
    // line: tables of 21 entries hold 20 lines.
    int32_t starts = (GetHandleSize(record) - kTextEditRecordSize) / 4;
    int32_t metrics = GetHandleSize(r->lineMetrics) / static_cast<int32_t>(sizeof(LineMetrics));
    int32_t flags = GetHandleSize(r->lineFlags) / 2;
    int32_t widths = GetHandleSize(r->lineWidths) / 4;
    int32_t least = starts;
    for (int32_t n : {metrics, flags, widths})
        least = n < least ? n : least;
    return least - 1;
}

// Twenty more lines in every table; false when any would not grow.
bool GrowLineTables(Handle record, Handle* scratch)
{
    TextEditRecord* r = TERecordPtr(record);
    // LineCapacity takes one entry off, so it is added back before the step. If a resize fails,
    // tables already enlarged stay so; the capacity still follows the shortest.
    int32_t lines = LineCapacity(record, r) + 1 + kLineTableStep;
    Handle metrics = r->lineMetrics, flags = r->lineFlags, widths = r->lineWidths;
    if (SetHandleSize(&metrics, lines * static_cast<int32_t>(sizeof(LineMetrics))) != 0
        || SetHandleSize(&flags, lines * 2) != 0 || SetHandleSize(&widths, lines * 4) != 0
        || (*scratch && SetHandleSize(scratch, lines * 4) != 0))
        return false;
    // The record grows last and may move, so callers must fetch its pointer again afterwards.
    Handle self = record;
    if (SetHandleSize(&self, kTextEditRecordSize + 4 * lines) != 0)
        return false;
    return true;
}

void SendParagraph(int32_t message, void* data, intptr_t argument)
{
    // A zero code or a tool that isn't found drops the message, and layout goes on without it.
    uint32_t code = static_cast<uint32_t>(GetAppGlobalLong(kAppGlobalParagraphToolCode));
    int16_t tool = code ? FindToolIndex(code) : -1;
    if (tool >= 0)
        SendToolMessage(tool, data, message, argument);
}

} // namespace

void TEUniteRects(RECT* into, const RECT& other)
{
    // Empty rectangles count for nothing on either side. Without this, an all-zero rectangle would
    // stretch the union to the origin.
    if (other.left >= other.right || other.top >= other.bottom)
        return;
    if (into->left >= into->right || into->top >= into->bottom) {
        *into = other;
        return;
    }
    into->left = other.left < into->left ? other.left : into->left;
    into->top = other.top < into->top ? other.top : into->top;
    into->right = other.right > into->right ? other.right : into->right;
    into->bottom = other.bottom > into->bottom ? other.bottom : into->bottom;
}

namespace {

void SetPlacementAdvance(Handle record, int32_t index, Fixed advance)
{
    TextEditRecord* r = TERecordPtr(record);
    // The placement table may hold fewer tabs than the text has; an index outside it is ignored.
    int32_t held = r ? GetHandleSize(r->computedTabs) / static_cast<int32_t>(sizeof(TabPlacement)) : 0;
    if (index < 0 || index >= held)
        return;
    static_cast<TabPlacement*>(HLock(r->computedTabs))[index].advance = advance;
}

void ResetLine(TextLineState* line)
{
    line->natural = 0;
    line->withBlanks = 0;
    line->flags = 0;
    line->metrics = LineMetrics{kInitialLineHeight, 0};
    // No break found yet. TELayoutLine tests for a break beyond the line's start, and -1 fails
    // that test for each start.
    line->breakAfter = -1;
    line->breakNatural = 0;
    line->breakMetrics = line->metrics;
    line->tabPending = false;
    line->inset = 0;
}

void ApplyExtension(TextLineState* line)
{
    if (!line->extensionTakesPart)
        return;
    TextEditRecord* r = TERecordPtr(line->record);
    if (!r || GetHandleSize(r->layoutExtension) < static_cast<int32_t>(sizeof(TextLayoutExtension)))
        return;
    // Runs again after each run's metrics, because a taller line can meet a different part of the
    // extension. The answer can narrow the available width in mid-line; TERecalcFrom restores the
    // full width for the next line.
    ExtensionLineQuery query{line->metrics.height, line->lineTop, 0, line->available};
    auto* extension = static_cast<const TextLayoutExtension*>(HLock(r->layoutExtension));
    Fixed inset = TEExtensionLineInset(&query, extension);
    // A tool-owned extension sets the width but no inset; others give an inset and change the
    // width only if the query comes back narrowed.
    line->inset = extension->flags >= kExtensionToolOwned ? 0 : inset;
    if (query.flags & kQueryNarrowed || extension->flags >= kExtensionToolOwned)
        line->available = query.available;
}

void LoadRunMetrics(TextLineState* line)
{
    PortFontMetricsRecord m{};
    FontMetrics(&m);
    // Vertical lines are stacked sideways, so the widest glyph stands in for the ascent and
    // leading is dropped.
    if (line->vertical) {
        m.ascent = m.widest;
        m.leading = 0;
    }
    TEAccumulateLineMetrics(line, m.ascent, m.descent, m.leading);
    ApplyExtension(line);
}

int32_t CountTabs(const char* text, int32_t length)
{
    int32_t n = 0;
    for (int32_t i = 0; i < length; ++i)
        n += text[i] == kTab ? 1 : 0;
    return n;
}

// The line that was laid out goes into the record's tables at `line`.
void StoreLine(Handle record, int32_t line, int32_t next, Handle scratch)
{
    TextEditRecord* r = TERecordPtr(record);
    // The start goes one entry further than the rest: it is where the next line begins, while
    // flags, widths and metrics describe this line.
    TELineStarts(r)[line + 1] = next;
    static_cast<PackedWord*>(HLock(r->lineFlags))[line] = gLine.flags;
    static_cast<PackedLong*>(HLock(r->lineWidths))[line] = gLine.natural;
    static_cast<LineMetrics*>(HLock(r->lineMetrics))[line] = gLine.metrics;
    if (scratch)
        static_cast<PackedLong*>(HLock(scratch))[line] = gLine.withBlanks;
}

// The widest natural width (or width with blanks) among the lines.
Fixed WidestLine(Handle record, Handle scratch)
{
    TextEditRecord* r = TERecordPtr(record);
    // Unwrapped text passes the scratch table, whose widths include trailing blanks, so the box
    // also makes room for blanks at a line's end.
    const PackedLong* widths = static_cast<const PackedLong*>(HLock(scratch ? scratch : r->lineWidths));
    Fixed widest = 0;
    for (int16_t i = 0; i < r->lineCount; ++i)
        widest = widths[i] > widest ? static_cast<Fixed>(widths[i]) : widest;
    return widest;
}

// The box takes the width of its widest line, keeping its right edge for
// right-justified text and its centre for centred text.
void WidenBox(TextEditRecord* r, Fixed width)
{
    // A framed text takes its frame tool's justification; its record is the
    // tool's, so the record's own is used.
    int16_t justification = r->justification;
    int32_t w = TERoundPoints(width);
    bool vertical = (r->layoutFlags & kLayoutVertical) != 0;
    int16_t low = vertical ? r->destination.top : r->destination.left;
    int16_t high = vertical ? r->destination.bottom : r->destination.right;
    // For a box from 100 to 200 and a width of 140, centred text gets 80 to 220, right-justified
    // text 60 to 200, and other text 100 to 240.
    switch (justification) {
    case 1:
        low = static_cast<int16_t>((low + high) / 2 - w / 2);
        high = static_cast<int16_t>(low + w);
        break;
    case -1:
        low = static_cast<int16_t>(high - w);
        break;
    default:
        high = static_cast<int16_t>(low + w);
        break;
    }
    if (vertical) {
        r->destination.top = low;
        r->destination.bottom = high;
    } else {
        r->destination.left = low;
        r->destination.right = high;
    }
}

} // namespace

namespace {

// A framed text's first word, laid out alone: the frame's tool compares its
// width after typing.
void MeasureFirstWord(Handle record, TextLineState* line)
{
    TextEditRecord* r = TERecordPtr(record);
    int32_t size = GetHandleSize(r->layoutExtension);
    auto* extension = static_cast<TextLayoutExtension*>(HLock(r->layoutExtension));
    if (!(r->layoutFlags & kLayoutExtension) || !(extension->flags & kExtensionFrame))
        return;
    uint8_t* frame = TEExtensionDataPtr(extension);
    // The word to be written must lie wholly inside the extension's block; a shorter tool record
    // is left alone.
    if (frame + 2 * (kFrameFirstWordWidth + 1) > reinterpret_cast<uint8_t*>(extension) + size)
        return;
    int32_t length = line->length;
    int32_t word = TEFindWordBreak(record, 0, 1);
    if (word < 1)
        word = 1;
    // TEFindWordBreak begins at offset 1 and would skip the blank after a one-letter word: in "a
    // cat" it answers 5, the end of the second word. Such a word is measured as one character.
    if (line->text[0] != kBlank && length > 1 && line->text[1] == kBlank)
        word = 1;
    // The layout runs on the shared line state with its length cut to the word. The copy brings
    // back the length, run, metrics and tab counter, which the real pass needs as they were.
    TextLineState kept = *line;
    line->length = word;
    line->available = BoxWidth(r);
    TELayoutLine(record, 0);
    int16_t width = static_cast<int16_t>(line->natural >> 16);
    *line = kept;
    r = TERecordPtr(record);
    extension = static_cast<TextLayoutExtension*>(HLock(r->layoutExtension));
    std::memcpy(TEExtensionDataPtr(extension) + 2 * kFrameFirstWordWidth, &width, sizeof width);
}

} // namespace

const TextLineState* TECurrentLine()
{
    return &gLine;
}

void TEArmIncrementalStop(int32_t position, int32_t delta)
{
    // Position is a text offset and delta the signed change in length. Must be set after the
    // edit's last other layout, since the next pass uses it up.
    gStop = IncrementalStop{true, position, delta};
}

int16_t TELastChangedLine()
{
    return gLastChangedLine;
}

bool TEIncrementalStopFired()
{
    return gStopFired;
}

Fixed TELayoutCharWidth(const TextLineState* line, int32_t offset, int32_t bytes)
{
    // A character that reaches past the text measures 0 instead of being read.
    if (!line || !line->text || offset < 0 || bytes <= 0 || offset + bytes > line->length)
        return 0;
    // Measured as drawn: through the case-style code, in the run's style, at
    // the style's own size.
    StyleRunWalker walker{};
    walker.style = line->style;
    walker.tracking = line->tracking;
    walker.flags = line->scaled ? kWalkerScaled : 0;
    walker.ratioH = line->ratioH;
    walker.ratioV = line->ratioV;
    walker.fontCache = gFontCache;
    return TEMeasureText(line->text + offset, static_cast<int16_t>(bytes), &walker);
}

void TEAccumulateLineMetrics(TextLineState* line, Fixed ascent, Fixed descent, Fixed leading)
{
    if (!line)
        return;
    TextEditRecord* r = TERecordPtr(line->record);
    if (!r)
        return;
    Fixed spacing = r->lineSpacing, extra = r->extraLeading;
    // Zero or negative spacing means exact lines, for which the run's own metrics are ignored. A
    // negative value is the baseline's place in percent: -80 with a height of 20 puts the ascent
    // at 16.
    if (spacing <= 0) {
        // Exact spacing: the extra leading is the line height itself.
        line->metrics.height = extra;
        line->metrics.ascent = spacing == 0 ? Mul(extra, kExactBaseline) : Mul(extra, FixDiv(-spacing, 100 * kFixedOne));
        return;
    }
    Fixed shift = Abs(Mul(line->shift, line->ratioV));
    // Line spacing scales the whole run, and the extra leading is added unscaled: 10 + 3 + 1 at
    // spacing 1.5 with 2 extra gives 23.
    Fixed total = ascent + descent + leading + shift;
    if (spacing != kFixedOne)
        total = Mul(total, spacing);
    total += extra;
    if (total < 0)
        total = 0;
    // Taken before the height is raised, so that their difference is the depth of the earlier runs
    // and not of this one.
    Fixed before = line->metrics.height, beforeAscent = line->metrics.ascent;
    if (total > line->metrics.height)
        line->metrics.height = total;
    // A negative shift lifts the run, so it needs that much more room above the baseline.
    Fixed runAscent = ascent + (line->shift < 0 ? shift : 0);
    if (runAscent > beforeAscent) {
        // A taller run keeps the depth below the baseline of the runs before.
        line->metrics.ascent = runAscent;
        // Earlier runs with height 14 and ascent 10 reach 4 below the baseline. A run with ascent
        // 20 and descent 3 gives only 23, so the height becomes 20 + 4 = 24. The first run has no
        // earlier depth to keep and skips this.
        if (before >= 0 && runAscent + (before - beforeAscent) > line->metrics.height)
            line->metrics.height = runAscent + (before - beforeAscent);
    }
    if (line->shift > 0) {
        Fixed below = line->metrics.height - line->metrics.ascent;
        if (descent + shift > below)
            line->metrics.height += descent + shift - below;
    }
}

int32_t TESetLayoutRun(TextLineState* line, int32_t position)
{
    if (!line || !line->styleRecord)
        return 0;
    // Finds the last run starting at or before the position. The entry after the last run must
    // exist: it is the sentinel, and its start serves as the end of the last run.
    const StyleRun* runs = TEStyleRuns(line->styleRecord);
    int16_t run = 0;
    while (run + 1 < line->styleRecord->runCount && static_cast<int32_t>(runs[run + 1].start) <= position)
        ++run;
    line->nextRunStart = static_cast<int32_t>(runs[run + 1].start);
    // Within one run nothing is reloaded. TELayoutLine sets the run to -1 for each line because
    // the new line needs the metrics even when the run goes on.
    if (run == line->run)
        return line->nextRunStart;
    line->run = run;
    // An index outside the style table falls back to style 0.
    uint16_t index = runs[run].styleIndex;
    if (index >= line->styleCount)
        index = 0;
    TextStyle* style = &line->styles[index];
    Fixed ratioH = FixRatio(style->scaleNumeratorH, style->scaleDenominatorH);
    Fixed ratioV = FixRatio(style->scaleNumeratorV, style->scaleDenominatorV);
    // A ratio that is negative or above 1000 is replaced by 1 to 1 in the style table itself, so
    // later passes and other users of the style see the corrected scale.
    if (ratioH < 0 || ratioV < 0 || ratioH > kRatioLimit || ratioV > kRatioLimit) {
        ratioH = ratioV = kFixedOne;
        style->scaleNumeratorH = style->scaleNumeratorV = 1;
        style->scaleDenominatorH = style->scaleDenominatorV = 1;
    }
    line->ratioH = ratioH;
    line->ratioV = ratioV;
    line->shift = style->baselineShift;
    // Tracking is added along the line, so it is scaled by the horizontal ratio.
    line->tracking = Mul(style->tracking, ratioH);
    line->scaled = style->scaleNumeratorH != style->scaleDenominatorH
        || style->scaleNumeratorV != style->scaleDenominatorV;
    style->scratch = line->vertical ? 1 : 0;
    line->style = style;
    // The font must be selected before LoadRunMetrics, which reads the metrics of the port's
    // current font. The tool hears of the run in between.
    SetTextStyleFromRecord(gFontCache, reinterpret_cast<const uint8_t*>(style), style->size);
    struct RunInformation {
        int16_t run;
        TextStyle* style;
    } information{run, style};
    SendParagraph(kParagraphRunSelected, &information, static_cast<intptr_t>(line->record));
    LoadRunMetrics(line);
    return line->nextRunStart;
}

int32_t TELayoutLine(Handle record, int32_t start)
{
    // Lays out one line in the shared state and answers where the next one starts. Characters are
    // added until a return, the end of the text or an overflow, while the last usable break is
    // remembered. Outside an empty text the answer lies beyond the start, which is what lets
    // TERecalcFrom's loop end.
    TextLineState& line = gLine;
    line.run = -1;
    ResetLine(&line);
    TESetLayoutRun(&line, start);
    DrawPort* port = CurrentPort();
    // Read after the run is selected, since selecting it sets the port's font. The answer holds
    // for the whole line, even if a later run changes the font.
    line.doubleByteFont = GetAppGlobalByte(kAppGlobalJapanese) && port && (port->textFlags & kFontDoubleByte);
    const char* text = line.text;
    int32_t length = line.length;
    Fixed width = 0;
    int32_t pos = start;
    bool overflow = false;
    int32_t lastBytes = 0;
    Fixed lastWidth = 0;
    int32_t priorBytes = 0;  // the character before the last one
    Fixed priorWidth = 0;
    // Compared at the end: if the counter moved, the line has a tab.
    int32_t tabsBefore = line.tabCounter;

    // An extension can leave no width at all, and then a wrapped line takes nothing here.
    // Unwrapped lines ignore the width.
    while (pos < length && text[pos] != kReturn && (line.noWrap || line.available > 0)) {
        char c = text[pos];
        // Text after an aligned tab is placed once its end is known. The next tab or the alignment
        // character ends it, and the tab's final advance joins the width before this character is
        // measured.
        if (line.tabPending && (c == kTab || (line.tabChar && c == line.tabChar)))
            width += TEFinishAlignedTab(text + pos, width, &line);
        int32_t bytes = BytesAt(&line, pos);
        Fixed w = 0;
        if (c == kTab) {
            w = TEPlaceTab(&line, width, pos);
            line.flags |= kLineHasTab;
            if (line.noWrap || width + w - line.tracking < line.available)
                line.breakMetrics = line.metrics;
        } else {
            w = TELayoutCharWidth(&line, pos, bytes);
            // The tracking after the last character needs no room. A width that exactly reaches
            // the limit does not fit: 95 + 6 - 1 against 100 overflows.
            bool fits = width + w - line.tracking < line.available;
            // A blank may break the line even when it overflows, as it can hang past the margin. A
            // hyphen is visible, so it must fit.
            if (c == kBlank || (c == kHyphen && (fits || line.noWrap))) {
                bool afterBlank = pos > start && text[pos - 1] == kBlank;
                // The natural width stops before the first blank of a group. Further blanks leave
                // it alone, so trailing blanks don't count in justification.
                if (c == kBlank && !afterBlank)
                    line.natural = width;
                if (c == kHyphen)
                    line.natural = width + w;
                line.breakAfter = pos + bytes;
                line.breakNatural = line.natural;
                // Metrics are kept with the break, so a taller run that later moves down whole
                // doesn't leave this line too high.
                line.breakMetrics = line.metrics;
            }
        }
        width += w;
        priorBytes = lastBytes;
        priorWidth = lastWidth;
        lastBytes = bytes;
        lastWidth = w;
        pos += bytes;
        // Changing runs here can raise the line and, through the extension, narrow it, so the
        // overflow test that follows uses the new limit.
        if (pos >= line.nextRunStart && pos < length)
            TESetLayoutRun(&line, pos);
        if (!line.noWrap && width - line.tracking >= line.available) {
            overflow = true;
            break;
        }
    }

    int32_t next = pos;
    if (!overflow) {
        if (line.tabPending)
            width += TEFinishAlignedTab(text + pos, width, &line);
        bool endsInBlank = pos > start && text[pos - 1] == kBlank;
        // With a blank at the end, the width noted before the first trailing blank stands.
        if (!endsInBlank)
            line.natural = width;
        line.withBlanks = width;
        if (pos < length && text[pos] == kReturn) {
            // The return belongs to this line but adds nothing to its width.
            next = pos + 1;
            line.flags |= kLineParagraphEnd;
        } else if (pos == start && pos < length) {
            // No room at all: the line still takes one character.
            next = pos + BytesAt(&line, pos);
        }
    } else {
        // Take back the character that did not fit.
        width -= lastWidth;
        pos -= lastBytes;
        // Double-byte lines don't fall back to the last blank; they are cut where they overflow
        // and adjusted by the line-break rules.
        if (line.breakAfter > start && !line.doubleByteFont) {
            // For "ab cd" overflowing at the "d", the next line starts at 3, and the width and
            // metrics are those noted at the blank after "ab".
            next = line.breakAfter;
            line.natural = line.breakNatural;
            line.metrics = line.breakMetrics;
            // The blanks after the break hang past the margin, and a return
            // right after them belongs to the line.
            while (next < length && text[next] == kBlank)
                ++next;
            if (next < length && text[next] == kReturn) {
                ++next;
                line.flags |= kLineParagraphEnd;
            }
            if (line.tabPending) {
                // A tab still waiting for its aligned text gets no advance, since the line ended
                // before it was finished.
                SetPlacementAdvance(record, line.tabIndex, 0);
                line.tabPending = false;
            }
        } else {
            // A word longer than the line is cut where it overflows; in
            // Japanese text the line-break rules may move the cut back by
            // one character, which then goes down with the next line.
            next = pos;
            line.natural = width;
            if (line.doubleByteFont && pos > start) {
                int16_t moved[2] = {0, 0};
                int32_t p = pos - start;
                // The rules take a 16-bit position relative to the line's start, hence the limit.
                ApplyLineBreakRules(text + start, length - start, static_cast<int16_t>(p > 0x7FFF ? 0x7FFF : p),
                                    0, -1, -1, moved);
                // Only a move by exactly the last character that fitted is accepted, because that
                // is the one width kept to subtract. Any other answer leaves the cut where it was.
                if (moved[0] > 0 && moved[0] < p && start + moved[0] == pos - priorBytes) {
                    next = start + moved[0];
                    line.natural = width - priorWidth;
                }
            }
            // A first character wider than the line is still taken, or the same start would come
            // back forever. A tab in that place is cut to one point less than the line.
            if (next == start) {
                next = start + lastBytes;
                line.natural = lastWidth;
                if (text[start] == kTab)
                    SetPlacementAdvance(record, line.tabCounter, line.available - kFixedOne);
            }
        }
        line.withBlanks = line.natural;
    }

    // The blank count: blanks of the line before its trailing blanks.
    int32_t end = next;
    // Trailing blanks and the return are left out of the count: "a b" followed by two blanks and a
    // return has one blank. The count shares the flags word, so it is masked to its own bits.
    while (end > start && (text[end - 1] == kReturn || text[end - 1] == kBlank))
        --end;
    uint16_t blanks = 0;
    for (int32_t i = start; i < end; ++i)
        blanks += text[i] == kBlank ? 1 : 0;
    line.flags = static_cast<uint16_t>((line.flags & ~kLineBlankCountMask) | (blanks & kLineBlankCountMask));
    if (line.tabCounter != tabsBefore)
        line.flags |= kLineHasTab;
    if (line.metrics.height < 0)
        line.metrics.height = 0;
    return next;
}

int32_t TERecalcFrom(Handle record, int32_t offset)
{
    // Returns before the incremental stop is touched, so a stop armed while layout is suppressed
    // stays armed for the next pass.
    if (GetAppGlobalShort(kAppGlobalLayoutSuppressed))
        return 0;
    TextEditRecord* r = TERecordPtr(record);
    if (!r)
        return 0;
    IncrementalStop stop = gStop;
    gStop = IncrementalStop{};
    gStopFired = false;

    BeginDrawingNewFontCache(&gFontCache);
    ResetCharExtra();
    ResetSpaceExtra();
    Handle scratch = 0;
    // Scratch holds widths with trailing blanks, needed only for sizing unwrapped text.
    // GrowLineTables enlarges it along with the record's tables.
    if (r->noWrap)
        scratch = NewHandle(GetHandleSize(r->lineWidths), GMEM_MOVEABLE | GMEM_ZEROINIT);
    r = TERecordPtr(record);

    TextLineState& line = gLine;
    line = TextLineState{};
    line.record = record;
    line.text = static_cast<const char*>(HLock(r->text));
    // Title case looks at the character before a run; the text's start
    // counts as a blank.
    const char* outerText = TECurrentText();
    TESetCurrentText(line.text);
    line.length = r->textLength;
    // The block's size limits the length, so a record that claims more text than it holds isn't
    // read past its end.
    if (GetHandleSize(r->text) < line.length)
        line.length = GetHandleSize(r->text);
    line.styleRecord = static_cast<const TextStyleRecord*>(HLock(r->styleRecord));
    line.styles = static_cast<TextStyle*>(HLock(r->styleTable));
    line.styleCount = static_cast<uint16_t>(GetHandleSize(r->styleTable) / static_cast<int32_t>(sizeof(TextStyle)));
    line.noWrap = r->noWrap != 0;
    line.vertical = (r->layoutFlags & kLayoutVertical) != 0;
    line.run = -1;
    // One below the first index, so the counter plus one is the number of tabs when the pass is
    // over.
    line.tabCounter = -1;
    line.ratioH = line.ratioV = kFixedOne;
    Fixed boxWidth = BoxWidth(r);
    bool widen = false;

    int16_t oldCount = r->lineCount;
    int16_t first = TEOffsetToLine(record, offset, 0);
    int16_t restart = first >= 1 ? static_cast<int16_t>(first - 1) : 0;
    if (restart > 0 && restart < oldCount && TELineStarts(r)[restart] < line.length
        && line.text[TELineStarts(r)[restart]] == kTab)
        --restart;
    int32_t result = oldCount > 0 ? static_cast<int32_t>(TELineStarts(r)[restart]) : 0;

    if (GetHandleSize(r->layoutExtension) >= static_cast<int32_t>(sizeof(TextLayoutExtension))
        && (r->layoutFlags & kLayoutExtension) && !line.vertical) {
        auto* extension = static_cast<const TextLayoutExtension*>(HLock(r->layoutExtension));
        // Vertical text and an extension that is a frame and nothing else don't narrow lines.
        line.extensionTakesPart = extension->flags != kExtensionFrame;
    }
    if (line.extensionTakesPart)
        line.lineTop = TESumLineHeights(static_cast<const LineMetrics*>(HLock(r->lineMetrics)), restart);
    struct LayoutStart {
        Handle record;
        int16_t line;
    } from{record, restart};
    SendParagraph(kParagraphLayoutFrom, &from, restart);

    // Only a pass from the very start measures the first word, since a later restart leaves it
    // unchanged.
    if (result == 0 && line.length > 0
        && GetHandleSize(r->layoutExtension) >= static_cast<int32_t>(sizeof(TextLayoutExtension)))
        MeasureFirstWord(record, &line);
    r = TERecordPtr(record);

    bool stopped = false;
    // Tab placements are kept by index, so the early stop below is allowed only while the number
    // of tabs equals the record's.
    int32_t tabsInText = CountTabs(line.text, line.length);
    int32_t lineIndex = restart;
    int32_t start = result;
    while (start < line.length && !stopped && lineIndex < kLayoutLineLimit) {
        // Set afresh for each line, because the extension may have narrowed the last one and a
        // wide line may have widened the box.
        line.available = boxWidth;
        int32_t next = TELayoutLine(record, start);
        r = TERecordPtr(record);
        // If the tables won't grow, the last slot is used again for the lines that follow, so
        // nothing is written beyond them.
        if (lineIndex >= LineCapacity(record, r) && !GrowLineTables(record, &scratch))
            lineIndex = LineCapacity(record, TERecordPtr(record)) - 1;
        r = TERecordPtr(record);
        if (lineIndex < 0)
            break;
        // Read before StoreLine overwrites it. Lines beyond the old count have no old start and
        // can't stop the pass.
        int32_t old = lineIndex + 1 <= oldCount ? static_cast<int32_t>(TELineStarts(r)[lineIndex + 1]) : -1;
        StoreLine(record, lineIndex, next, scratch);
        if (line.extensionTakesPart)
            line.lineTop += line.metrics.height;
        else if (line.natural > boxWidth && !line.noWrap) {
            // A line can be wider than the box when a single character doesn't fit. The box then
            // takes that width for the lines still to come, and WidenBox applies it after the
            // loop.
            boxWidth = line.natural;
            widen = true;
        }
        gLastChangedLine = static_cast<int16_t>(lineIndex);
        // After one character is typed at 12, a next start that was 20 and is now 21 shows that
        // the break only moved along with the text, so all later breaks do the same. The start
        // must lie past the edit, or its effect could still be ahead.
        if (stop.armed && old >= 0 && next == old + stop.delta && next > stop.position
            && tabsInText == r->tabCount) {
            // The rest of the lines only move by the change.
            for (int32_t i = lineIndex + 2; i <= oldCount; ++i)
                TELineStarts(r)[i] = TELineStarts(r)[i] + stop.delta;
            stopped = true;
        }
        ++lineIndex;
        start = next;
    }

    r = TERecordPtr(record);
    gStopFired = stopped;
    // A stopped pass did not see the whole text, so its counters are partial and the record's line
    // and tab counts stay as they were.
    if (!stopped) {
        r->lineCount = static_cast<int16_t>(lineIndex);
        r->tabCount = line.tabCounter + 1;
        if (line.length == 0) {
            r->lineCount = 0;
            TELineStarts(r)[1] = 1;
        }
        TEFitRectToText(record);
    }
    r = TERecordPtr(record);
    // Follows the height fitting, and changes only the box's extent along the lines.
    if (widen || r->noWrap)
        WidenBox(r, r->noWrap ? WidestLine(record, scratch) : boxWidth);

    if (scratch)
        DisposeHandle(scratch);
    EndDrawingFreeFontCache(gFontCache);
    gFontCache = 0;
    TESetCurrentText(outerText);
    return result;
}

void TEFitRectToText(Handle record)
{
    TextEditRecord* r = TERecordPtr(record);
    if (!r)
        return;
    int32_t lines = r->lineCount;
    int32_t held = GetHandleSize(r->lineMetrics) / static_cast<int32_t>(sizeof(LineMetrics));
    // Never reads more metrics than the table holds, even if the line count is larger.
    if (lines > held)
        lines = held;
    const LineMetrics* metrics = static_cast<const LineMetrics*>(HLock(r->lineMetrics));
    // A 16.16 sum of many lines would not fit in 32 bits, so it is added up in 64 and cut to the
    // height limit before rounding.
    int64_t sum = 0;
    for (int32_t i = 0; i < lines && sum < static_cast<int64_t>(kLayoutHeightLimit) << 16; ++i)
        sum += metrics[i].height;
    // Negative extra leading was taken from each line; one share, scaled by the last run's ratio
    // if that is above 1, is given back. At -2 and ratio 1 the box gains 2 points.
    if (r->extraLeading < 0) {
        Fixed ratio = gLine.ratioV > kFixedOne ? gLine.ratioV : kFixedOne;
        sum -= Mul(r->extraLeading, ratio);
    }
    if (r->lineSpacing == 0 && lines > 0 && metrics[lines - 1].height == metrics[lines - 1].ascent)
        sum += metrics[lines - 1].height / 2;
    // A framed text's frame record is its tool's; the frame's height words
    // are not set here.
    if (sum > static_cast<int64_t>(kLayoutHeightLimit) << 16)
        sum = static_cast<int64_t>(kLayoutHeightLimit) << 16;
    int32_t rounded = TERoundPoints(static_cast<Fixed>(sum));
    if (r->layoutFlags & kLayoutVertical) {
        // Vertical text keeps its right edge and grows to the left. Equal fractions on both edges
        // make the extent a whole number of points.
        int32_t left = r->destination.right - rounded;
        r->destination.left = static_cast<int16_t>(left < -kLayoutHeightLimit ? -kLayoutHeightLimit : left);
        r->destinationFraction.left = r->destinationFraction.right;
    } else {
        // Horizontal text keeps its top edge and grows downwards.
        int32_t bottom = r->destination.top + rounded;
        r->destination.bottom = static_cast<int16_t>(bottom > kLayoutHeightLimit ? kLayoutHeightLimit : bottom);
        r->destinationFraction.bottom = r->destinationFraction.top;
    }
}

void TEAdjustRunsForEdit(Handle record, int32_t position, int32_t delta)
{
    TextEditRecord* r = TERecordPtr(record);
    if (!r || delta == 0 || GetHandleSize(r->styleRecord) < static_cast<int32_t>(sizeof(TextStyleRecord)))
        return;
    auto* sr = static_cast<TextStyleRecord*>(HLock(r->styleRecord));
    int32_t count = sr->runCount;
    if (GetHandleSize(r->styleRecord) < static_cast<int32_t>(sizeof(TextStyleRecord) + sizeof(StyleRun) * (count + 1)))
        return;
    StyleRun* runs = TEStyleRuns(sr);
    if (delta > 0) {
        // Begins at 1 because the first run stays at 0. A run starting exactly at the insertion
        // moves too, so the new characters join the run before it: with runs at 0 and 5 and the
        // sentinel at 11, three characters at 5 give 0, 8 and 14.
        for (int32_t i = 1; i <= count; ++i) {
            if (static_cast<int32_t>(runs[i].start) >= position)
                runs[i].start = static_cast<uint32_t>(static_cast<int32_t>(runs[i].start) + delta);
        }
        return;
    }
    // For a deletion the position is one past the first character removed: position 5 and delta -4
    // remove offsets 4 to 7. Runs at 0, 5 and 8 with the sentinel at 11 become 0 and 4 with the
    // sentinel at 7; the run from 5 to 8 is dropped.
    int32_t from = position - 1, gone = -delta, to = from + gone;
    // Each run's start after the deletion; runs wholly inside it go.
    int32_t kept = 0;
    for (int32_t i = 0; i <= count; ++i) {
        int32_t s = static_cast<int32_t>(runs[i].start);
        int32_t e = i < count ? static_cast<int32_t>(runs[i + 1].start) : s;
        bool sentinel = i == count;
        if (!sentinel && s >= from && e <= to && !(i == 0 && kept == 0 && e == s))
            continue;
        if (s >= to)
            s -= gone;
        else if (s > from)
            s = from;
        if (kept > 0 && static_cast<int32_t>(runs[kept - 1].start) == s && !sentinel)
            --kept;  // an earlier run left empty gives way
        runs[kept] = StyleRun{static_cast<uint32_t>(s), runs[i].styleIndex};
        ++kept;
    }
    if (kept > 0)
        runs[0].start = 0;
    // The sentinel was kept along with the runs but isn't counted as one.
    int32_t newCount = kept - 1;
    // A run left empty just before the sentinel goes too.
    int32_t length = r->textLength;
    if (newCount > 1 && static_cast<int32_t>(runs[newCount - 1].start) >= length) {
        runs[newCount - 1] = runs[newCount];
        --newCount;
    }
    if (newCount < 1)
        newCount = 1;
    sr->runCount = static_cast<uint16_t>(newCount);
}

void TEInsertRawText(const char* bytes, int32_t length, Handle record)
{
    TextEditRecord* r = TERecordPtr(record);
    if (!r || !bytes || length <= 0)
        return;
    int32_t oldLength = r->textLength;
    // Only the selection's start matters: characters between it and the end are not removed. A
    // start outside the text is brought to the nearest end.
    int32_t at = r->selStart < 0 ? 0 : (r->selStart > oldLength ? oldLength : r->selStart);
    Handle text = r->text;
    // If the text can't grow, nothing has been changed yet and the record stays as it was.
    if (SetHandleSize(&text, oldLength + length) != 0)
        return;
    r = TERecordPtr(record);
    char* chars = static_cast<char*>(HLock(text));
    // Source and target overlap whenever the tail is longer than the insertion, so this needs
    // memmove.
    std::memmove(chars + at + length, chars + at, static_cast<size_t>(oldLength - at));
    std::memcpy(chars + at, bytes, static_cast<size_t>(length));
    // Runs and length are both brought up to date before the layout, which reads them to choose
    // styles and to know where the text ends.
    TEAdjustRunsForEdit(record, at, length);
    r = TERecordPtr(record);
    r->textLength = oldLength + length;
    r->selStart = at + length;
    r->selEnd = r->selStart;
    RECT before = r->destination;
    TERecalcFrom(record, at);
    r = TERecordPtr(record);
    RECT box = r->destination;
    TEUniteRects(&box, before);
    TEInvalTextRect(&box, record);
}

int32_t TEFindWordBreak(Handle record, int32_t offset, int16_t direction)
{
    TextEditRecord* r = TERecordPtr(record);
    if (!r)
        return 0;
    int32_t length = r->textLength;
    if (GetHandleSize(r->text) < length)
        length = GetHandleSize(r->text);
    const char* text = static_cast<const char*>(HLock(r->text));
    if (GetAppGlobalByte(kAppGlobalJapanese))
        return TEFindWordBreakKinsoku(record, offset, direction);
    int32_t step = direction < 0 ? -1 : 1;
    // The search begins one character away, so repeated calls always advance. In "two cats",
    // forwards from 0 answers 3, forwards from 3 answers 8, and backwards from 6 answers 4, the
    // first letter of the word.
    int32_t p = offset + step;
    if (p < 0)
        return 0;
    if (p >= length)
        return length;
    // Blanks next to the start are skipped in the direction of travel, so the answer belongs to
    // the word beyond them.
    if (text[p] == kBlank) {
        while (p >= 0 && p < length && text[p] == kBlank)
            p += step;
    }
    if (p < 0)
        return 0;
    if (p >= length)
        return length;
    // A tab or return met first is a break of its own.
    if (text[p] == kTab || text[p] == kReturn)
        return p;
    while (p >= 0 && p < length && text[p] != kBlank && text[p] != kTab && text[p] != kReturn)
        p += step;
    // Moving backwards, the loop ends on the separator, or at -1 for the text's start; one further
    // is the word's first character.
    if (step < 0)
        return p + 1;
    return p > length ? length : p;
}

namespace {

// The code of the character at p (lead byte x 256 + trail byte for a
// double-byte character) and its length in bytes.
uint16_t KinsokuCode(const char* text, int32_t length, int32_t p, int32_t* bytes)
{
    auto c = static_cast<uint8_t>(text[p]);
    // A lead byte at the very end has no trail byte to read and counts as a single character.
    if (IsSjisLeadByte(c) && p + 1 < length) {
        *bytes = 2;
        return static_cast<uint16_t>(c << 8 | static_cast<uint8_t>(text[p + 1]));
    }
    *bytes = 1;
    return c;
}

} // namespace

int32_t TEFindWordBreakKinsoku(Handle record, int32_t offset, int16_t direction)
{
    TextEditRecord* r = TERecordPtr(record);
    if (!r)
        return 0;
    int32_t length = r->textLength;
    if (GetHandleSize(r->text) < length)
        length = GetHandleSize(r->text);
    const char* text = static_cast<const char*>(HLock(r->text));
    const uint8_t* table = GetWordBreakTable();
    int32_t step = direction < 0 ? -1 : 1;
    int32_t p = offset + step;
    // Backwards, a step that lands on a trail byte goes to its lead byte.
    auto back = [&](int32_t at) { return at > 0 && TECharByteTypeNear(text, at) == 1 ? at - 1 : at; };
    if (p < 0)
        return 0;
    if (p >= length)
        return length;
    // Offsets passed to the table lookup must be at a character's first byte, or a trail byte
    // would be taken for a character.
    if (step < 0)
        p = back(p);
    while (p >= 0 && p < length && text[p] == kBlank)
        p += step;
    if (p < 0)
        return 0;
    if (p >= length)
        return length;
    if (text[p] == kTab || text[p] == kReturn)
        return p;
    // No table: every character ends a word.
    if (table == nullptr)
        return p;
    while (p >= 0 && p < length) {
        int32_t bytes = 1;
        uint16_t code = KinsokuCode(text, length, p, &bytes);
        // Stops at the table character itself in both directions; unlike TEFindWordBreak, going
        // backwards doesn't step past it.
        if (TEIsInBreakTable(table, code))
            break;
        if (step > 0) {
            p += bytes;
        } else {
            // From offset 0 the position becomes -1, which ends the loop and is answered as 0.
            p = p > 0 ? back(p - 1) : -1;
        }
    }
    if (p < 0)
        return 0;
    return p > length ? length : p;
}

Handle TEGlobalRecord()
{
    return TheDocumentState().textEditRecord;
}

void TEInvalTextRect(RECT* rect, Handle record)
{
    // Only the record being edited gathers a pending area; calls for others are ignored.
    if (!rect || !record || record != TEGlobalRecord())
        return;
    TextEditRecord* r = TERecordPtr(record);
    if (!r)
        return;
    int16_t edited = GetAppGlobalShort(kAppGlobalEditedText);
    RECT area = *rect;
    // Half the largest ascent plus one is added on both sides for glyphs that overhang the box: an
    // ascent of 24 adds 13.
    int32_t dh = TERoundPoints(r->largestAscent) / 2 + 1;
    int32_t dv = 0;
    if (edited > 1 && IsObjectIdInUse(edited)) {
        ObjectRecord* object = GetObjectRecord(edited);
        // While layout is suppressed the box may not match the text yet, so the object's bounds
        // are left as they are.
        if (!GetAppGlobalShort(kAppGlobalLayoutSuppressed))
            std::memcpy(object->bounds, &r->destination, sizeof object->bounds);
        dh += object->penWidth;
        dv += object->penHeight;
    }
    area.left = static_cast<int16_t>(area.left - dh);
    area.right = static_cast<int16_t>(area.right + dh);
    area.top = static_cast<int16_t>(area.top - dv);
    area.bottom = static_cast<int16_t>(area.bottom + dv);
    RECT pending;
    uint8_t* variable = AppGlobalAddress(kAppGlobalPendingInval);
    if (!variable)
        return;
    // The area is added to what is already pending; nothing is painted or invalidated in the
    // window here.
    std::memcpy(&pending, variable, sizeof pending);
    TEUniteRects(&pending, area);
    std::memcpy(variable, &pending, sizeof pending);
}

void TEInvalidateBox(const RECT* rect)
{
    HWND view = GetActiveView();
    if (!rect || !view)
        return;
    RECT box = *rect;
    // One point is added on each side before conversion to window coordinates. The fields run top,
    // left, bottom, right.
    LongRect doc{static_cast<Fixed>(box.top - 1) << 16, static_cast<Fixed>(box.left - 1) << 16,
                 static_cast<Fixed>(box.bottom + 1) << 16, static_cast<Fixed>(box.right + 1) << 16};
    RECT window;
    LongRectToRect(&doc, &window);
    InvalidateWindowRect(view, &window, 1);
}

namespace {

void EraseDocumentRect(Fixed top, Fixed left, Fixed bottom, Fixed right)
{
    LongRect strip{top, left, bottom, right};
    RECT window;
    LongRectToRect(&strip, &window);
    // The lines drew in a session of their own, which has ended.
    DrawHookTable* hooks = LiveDrawHooks();
    // Both hooks must be present, so a session that is begun is also ended.
    bool session = hooks->beginSession != nullptr && hooks->endSession != nullptr;
    if (session)
        hooks->beginSession();
    EraseRect(&window);
    if (session)
        hooks->endSession();
}

// A text whose box got narrower or shorter leaves the glyphs it drew outside
// its new box, which the redrawn lines do not wholly cover: that part of the
// old box, with the overhang its lines were erased with, is erased after
// them, from just past the box's edge, where the caret may stand.
void EraseUncoveredStrips(const TextEditRecord* r, const RECT& old)
{
    if (!r || old.right <= old.left || old.bottom <= old.top)
        return;
    const RECT& now = r->destination;
    // The same margin TEInvalTextRect uses. With an ascent of 24, a right edge going from 200 to
    // 150 has 151 to 213 erased.
    Fixed margin = (TERoundPoints(r->largestAscent) / 2 + 1) * kFixedOne;
    if (old.right > now.right)
        EraseDocumentRect(Fixed{old.top} * kFixedOne, Fixed{now.right + 1} * kFixedOne,
                          Fixed{old.bottom} * kFixedOne, Fixed{old.right} * kFixedOne + margin);
    if (old.bottom > now.bottom)
        EraseDocumentRect(Fixed{now.bottom} * kFixedOne, Fixed{old.left} * kFixedOne - margin,
                          Fixed{old.bottom} * kFixedOne, Fixed{old.right} * kFixedOne + margin);
}

} // namespace

int16_t TEInvalChangedLines(Handle record, TextLayoutState* state, Handle buffer)
{
    TextEditRecord* r = TERecordPtr(record);
    // A skipped call draws nothing but still disposes of the buffer below, so the caller gives it
    // up in each case.
    bool skip = !r || !state || state->firstLine < 0 || GetAppGlobalShort(kAppGlobalLayoutSuppressed);
    int16_t mode = GetAppGlobalShort(kAppGlobalRedrawMode);
    // Mode 3 leaves painting to the window's next update; modes 0 and 2 draw at once, and other
    // values draw nothing.
    if (!skip && mode == 3) {
        RECT box = r->destination;
        TEInvalidateBox(&box);
    } else if (!skip && (mode == 0 || mode == 2)) {
        // Mode 2 draws through to the last line, whatever the layout reported as changed.
        int16_t last = mode == 2 ? static_cast<int16_t>(r->lineCount - 1) : state->lastLine;
        // Right-justified text that grows only leftwards leaves its old left
        // strip behind.
        const RECT& old = state->documentRect;
        if (r->noWrap && r->justification == -1 && r->destination.left > old.left && old.right > old.left) {
            LongRect strip{static_cast<Fixed>(old.top) << 16, static_cast<Fixed>(old.left) << 16,
                           static_cast<Fixed>(old.bottom) << 16, static_cast<Fixed>(r->destination.left) << 16};
            RECT window;
            LongRectToRect(&strip, &window);
            EraseRect(&window);
        }
        TEDrawLineRange(record, state->firstLine, last, 1);
        EraseUncoveredStrips(TERecordPtr(record), old);
    }
    if (buffer)
        DisposeHandle(buffer);
    return 0;
}
