// Creating, disposing and locking styled text records, and the lookups from
// offsets to lines and runs.
#include "text/text_record.h"

#include <cstring>
#include <initializer_list>

#include "core/app_globals.h"
#include "document/object_table.h"
#include "render/draw_port.h"
#include "render/drawing_session.h"
#include "render/view_mapping.h"
#include "text/text_tabs.h"
#include "win/gdi.h"
#include "win/global_memory.h"

namespace {

// Builds and frees the styled text record and turns it into the working view that the lookups
// read. TERecordPtr is the gate: TEDispose, TELockState and TEOffsetToLine go through it, so a
// block too short for its claimed line count is turned away before its tables are read.
// TELockState then locks the owned blocks, copies their addresses and the scalar settings into a
// TextLayoutState, and opens a drawing session that the caller must close. The line and run
// searches are linear walks over tables of ascending starts, and the height functions add up line
// heights in Fixed. gCurrentText is shared state: each successful lock replaces it, and it points
// into that record's text block, so it must not outlive the block.
const char* gCurrentText = nullptr;

constexpr UINT kZeroed = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Initial block sizes.
constexpr int32_t kTypingStyleBytes = 22;
constexpr int32_t kNullStyleBytes = 8;
// Room for one real run and its sentinel: 20 + 2 * 6 = 32 bytes.
constexpr int32_t kStyleRecordBytes = static_cast<int32_t>(sizeof(TextStyleRecord) + 2 * sizeof(StyleRun));
constexpr int32_t kRecordBytes = kTextEditRecordSize + 4 * kInitialLineStarts;

constexpr Fixed kTabIntervalPoints = 36 * kFixedOne;
constexpr Fixed kTabIntervalMetric = 37 * kFixedOne + kFixedOne / 2;

// Checks the size before locking, so a caller never gets a typed pointer to a block shorter than
// the part it will read. With least 0 an empty block passes, which suits tables that may have no
// entries yet.
template <typename T>
T* Locked(Handle handle, int32_t least)
{
    if (!handle || GetHandleSize(handle) < least)
        return nullptr;
    return static_cast<T*>(HLock(handle));
}

// The scale fractions start at 1/1, since the cleared block would otherwise hold 0/0.
void InitialStyle(TextStyle* style)
{
    std::memset(style, 0, sizeof *style);
    style->lineHeight = 10;
    style->ascent = 2;
    style->size = 10;
    style->scaleNumeratorH = 1;
    style->scaleNumeratorV = 1;
    style->scaleDenominatorH = 1;
    style->scaleDenominatorV = 1;
}

} // namespace

Handle TEStyleNew(const RECT* destination, const RECT* fractions)
{
    // Made in this order; any failure frees what was made.
    Handle typing = NewHandle(kTypingStyleBytes, kZeroed);
    Handle null = typing ? NewHandle(kNullStyleBytes, kZeroed) : 0;
    Handle metrics = null ? NewHandle(sizeof(LineMetrics), kZeroed) : 0;
    Handle styles = metrics ? NewHandle(sizeof(TextStyle), kZeroed) : 0;
    Handle styleRecord = styles ? NewHandle(kStyleRecordBytes, kZeroed) : 0;
    Handle record = styleRecord ? NewHandle(kRecordBytes, kZeroed) : 0;
    Handle text = record ? NewHandle(0, kZeroed) : 0;
    Handle flags = text ? NewHandle(2 * kInitialLineStarts, kZeroed) : 0;
    Handle widths = flags ? NewHandle(4 * kInitialLineStarts, kZeroed) : 0;
    Handle tabs = widths ? NewHandle(0, kZeroed) : 0;
    Handle ruler = tabs ? NewHandle(sizeof(TabRuler), kZeroed) : 0;
    Handle extension = ruler ? NewHandle(0, kZeroed) : 0;
    Handle reserved = extension ? NewHandle(0, kZeroed) : 0;
    // Each allocation is tried only when the one before it succeeded, so a nonzero last handle
    // proves that all thirteen exist. That is also why the last one is missing from the list freed
    // here.
    if (!reserved) {
        for (Handle h : {typing, null, metrics, styles, styleRecord, record, text, flags, widths, tabs, ruler,
                         extension}) {
            if (h)
                DisposeHandle(h);
        }
        return 0;
    }

    TextEditRecord* r = static_cast<TextEditRecord*>(HLock(record));
    if (destination)
        r->destination = *destination;
    if (fractions)
        r->destinationFraction = *fractions;
    r->lineWidths = widths;
    // A positive spacing is a multiple, so this is single spacing; zero would mean exact spacing.
    r->lineSpacing = kFixedOne;
    r->styleTable = styles;
    r->lineMetrics = metrics;
    r->textLength = 0;
    r->text = text;
    r->lineFlags = flags;
    r->styleRecord = styleRecord;
    r->drawingPort = 0;
    r->nullStyle = null;
    r->typingStyle = typing;
    r->computedTabs = tabs;
    r->tabRuler = ruler;
    r->reservedBlock = reserved;
    r->layoutExtension = extension;
    // Kept in whole points; TELockState converts it to Fixed.
    r->maxWordSpacing = 10;
    r->lineCount = 0;
    PackedLong* starts = TELineStarts(r);
    starts[0] = 0;
    starts[1] = 1;

    TextStyleRecord* sr = static_cast<TextStyleRecord*>(HLock(styleRecord));
    sr->runCount = 1;
    sr->styleCount = 1;
    // These are the same handles the record holds, not copies. TEDispose frees them through the
    // record alone, and code that replaces one must update both places.
    sr->styleTable = styles;
    sr->lineMetrics = metrics;
    sr->nullStyle = null;
    StyleRun* runs = TEStyleRuns(sr);
    runs[0] = StyleRun{0, 0};
    // The sentinel starts at text length + 1, which is 1 for empty text, so looking up offset 0
    // finds run 0 and a next run start of 1.
    runs[1] = StyleRun{1, kStyleRunSentinel};

    InitialStyle(static_cast<TextStyle*>(HLock(styles)));

    TextNullStyle* ns = static_cast<TextNullStyle*>(HLock(null));
    ns->typingStyle = typing;

    TabRuler* tr = static_cast<TabRuler*>(HLock(ruler));
    tr->interval = GetAppGlobalShort(kAppGlobalMetricTabs) ? kTabIntervalMetric : kTabIntervalPoints;
    tr->stopCount = 0;
    return record;
}

void TEDispose(Handle record)
{
    TextEditRecord* r = TERecordPtr(record);
    // A block that fails the check may hold no usable handles, so nothing inside it is followed
    // and just the block itself is freed.
    if (!r) {
        if (record)
            DisposeHandle(record);
        return;
    }
    for (Handle h : {r->text, r->styleRecord, r->styleTable, r->lineMetrics, r->nullStyle, r->typingStyle,
                     r->lineWidths, r->lineFlags, r->computedTabs, r->tabRuler, r->layoutExtension,
                     r->reservedBlock}) {
        if (h)
            DisposeHandle(h);
    }
    if (r->highlightRegion)
        DeleteObject(static_cast<HRGN>(r->highlightRegion & 0xFFFF));
    // Freed last, because r points into this block and the loop and the region test above still
    // read from it.
    DisposeHandle(record);
}

TextEditRecord* TERecordPtr(Handle record)
{
    TextEditRecord* r = Locked<TextEditRecord>(record, kTextEditRecordSize);
    if (!r)
        return nullptr;
    // The line starts must be there for the line count the record claims.
    int32_t lines = r->lineCount < 0 ? 0 : r->lineCount;
    // A table of n lines needs n + 1 starts. A new record has 142 + 4 * 3 = 154 bytes, which is
    // enough for up to two lines; a count of 3 needs 158 and is refused until the block has grown.
    if (GetHandleSize(record) < kTextEditRecordSize + 4 * (lines + 1))
        return nullptr;
    return r;
}

const char* TECurrentText()
{
    return gCurrentText;
}

void TESetCurrentText(const char* text)
{
    gCurrentText = text;
}

// A 0 result does not tell failure from success without a work buffer; after a failure the state
// is all zero, so its text and table pointers are null. Both early exits come before the drawing
// session is opened, so they leave no session to close.
Handle TELockState(Handle record, TextLayoutState* state)
{
    if (!state)
        return 0;
    std::memset(state, 0, sizeof *state);
    TextEditRecord* r = TERecordPtr(record);
    if (!r)
        return 0;

    state->text = Locked<char>(r->text, 0);
    state->styleRecord = Locked<TextStyleRecord>(r->styleRecord, sizeof(TextStyleRecord));
    state->styleTable = Locked<TextStyle>(r->styleTable, 0);
    state->lineMetrics = Locked<LineMetrics>(r->lineMetrics, 0);
    state->lineStarts = TELineStarts(r);
    state->lineCount = r->lineCount;
    state->lineFlags = Locked<PackedWord>(r->lineFlags, 0);
    state->lineWidths = Locked<PackedLong>(r->lineWidths, 0);
    state->textLength = r->textLength;
    state->justification = r->justification;
    state->tabStart = Locked<TabPlacement>(r->computedTabs, 0);
    state->tabCursor = state->tabStart;
    // An empty extension block is no extension.
    state->extension = Locked<TextLayoutExtension>(r->layoutExtension, sizeof(TextLayoutExtension));
    state->reservedBlock = Locked<uint8_t>(r->reservedBlock, 0);
    state->tabRuler = Locked<TabRuler>(r->tabRuler, sizeof(TabRuler));
    state->firstLine = 0;
    state->lastLine = static_cast<int16_t>(r->lineCount > 0 ? r->lineCount - 1 : 0);
    // The variable is -1 when no object is being edited, and the state uses 0 for that.
    state->objectId = GetAppGlobalShort(kAppGlobalEditedText);
    if (state->objectId < 0)
        state->objectId = 0;
    state->layoutFlags = r->layoutFlags;
    // The bit is set in the state's copy only; the record's own flags stay as they were.
    if (GetAppGlobalShort(kAppGlobalFontCheck) == 0)
        state->layoutFlags |= kLayoutFontMissing;
    // Whole points become Fixed: 10 gives 10 * 65536 = 655360. Going through unsigned types keeps
    // the shift well defined for a negative value, and -1 still comes out as -1.0.
    state->maxWordSpacing = static_cast<Fixed>(static_cast<uint32_t>(static_cast<uint16_t>(r->maxWordSpacing)) << 16);
    state->lineSpacing = r->lineSpacing;
    state->extraLeading = r->extraLeading;
    DrawPort* port = CurrentPort();
    state->viewScale = kFixedOne;
    if (port)
        state->viewScale = port->viewScaleH;
    state->documentRect = r->destination;
    state->documentFraction = r->destinationFraction;
    state->largestAscent = r->largestAscent;
    state->tabCount = r->tabCount;
    TESetCurrentText(state->text);

    LongRect box;
    MakeLongRect(&box, &state->documentRect, &state->documentFraction);
    LongRectToRect(&box, &state->windowRect);
    bool vertical = (state->layoutFlags & kLayoutVertical) != 0;
    // Lines of vertical text start from the top edge, others from the left.
    state->startCoordinate = vertical ? state->windowRect.top : state->windowRect.left;

    BeginDrawingNewFontCache(&state->fontCache);
    return TEPrepareScaledTabs(state);
}

// Frees the tab buffer and nothing else: the record's blocks stay locked, and the drawing session
// has to be closed separately.
void TEReleaseState(Handle, TextLayoutState*, Handle buffer)
{
    if (buffer)
        DisposeHandle(buffer);
}

int16_t TEFindLine(const PackedLong* lineStarts, int16_t lineCount, int32_t offset, int16_t firstLine)
{
    if (!lineStarts || lineCount <= 0)
        return 0;
    int16_t line = firstLine < 0 ? 0 : firstLine;
    for (; line < lineCount; ++line) {
        if (lineStarts[line + 1] > offset)
            return line;
    }
    return static_cast<int16_t>(lineCount - 1);
}

int16_t TEOffsetToLine(Handle record, int32_t offset, int16_t firstLine)
{
    const TextEditRecord* r = TERecordPtr(record);
    if (!r)
        return 0;
    return TEFindLine(TELineStarts(r), r->lineCount, offset, firstLine);
}

int16_t TEFindLineInState(const TextLayoutState* state, int32_t offset)
{
    if (!state)
        return 0;
    return TEFindLine(state->lineStarts, state->lineCount, offset, 0);
}

int16_t TEFindRunIndex(const TextLayoutState* state, int32_t offset)
{
    if (!state || !state->styleRecord)
        return -1;
    const StyleRun* runs = TEStyleRuns(state->styleRecord);
    int32_t count = state->styleRecord->runCount;
    int32_t found = -1;
    // runCount leaves out the sentinel, so the sentinel's index is never returned. The early break
    // relies on the runs being in ascending order of start.
    for (int32_t i = 0; i < count; ++i) {
        if (static_cast<int32_t>(runs[i].start) > offset)
            break;
        found = i;
    }
    return static_cast<int16_t>(found);
}

int16_t TEGetRunAt(const TextLayoutState* state, int32_t offset, int32_t* nextRunStart)
{
    int16_t run = TEFindRunIndex(state, offset);
    if (nextRunStart && state && state->styleRecord) {
        // Reading run + 1 is valid at both ends: -1 reads the first run's start, and the last run
        // reads the sentinel. With runs at 0 and 4 in a text of 10 characters, offset 6 gives run
        // 1 and a next start of 11. Without a style record the output is left untouched.
        const StyleRun* runs = TEStyleRuns(state->styleRecord);
        *nextRunStart = static_cast<int32_t>(runs[run + 1].start);
    }
    return run;
}

int16_t TEGetLineFirstRun(const TextLayoutState* state, int16_t line, int32_t* nextRunStart)
{
    if (!state || !state->lineStarts)
        return TEGetRunAt(state, 0, nextRunStart);
    // The limit is lineCount and not lineCount - 1, because the table has one start more than
    // there are lines; that last entry stands for the end of the text.
    int16_t last = state->lineCount < 0 ? 0 : state->lineCount;
    if (line < 0)
        line = 0;
    if (line > last)
        line = last;
    return TEGetRunAt(state, state->lineStarts[line], nextRunStart);
}

// Gives a count, not an index: with runs at 0 and 4, offset 3 gives 1 and offset 4 gives 2. For a
// run's index use TEFindRunIndex, which is one less.
int16_t TEFindRunInRecord(const TextStyleRecord* styleRecord, int32_t offset)
{
    if (!styleRecord)
        return 0;
    const StyleRun* runs = TEStyleRuns(styleRecord);
    int16_t n = 0;
    while (n < styleRecord->runCount && static_cast<int32_t>(runs[n].start) <= offset)
        ++n;
    return n;
}

int32_t TERoundPoints(Fixed value)
{
    // The shift rounds down and bit 15 adds one, so halves go upward for either sign: 2.5 gives 3,
    // and -2.5 gives -3 + 1 = -2.
    return (value >> 16) + ((value & 0x8000) ? 1 : 0);
}

Fixed TESumLineHeights(const LineMetrics* lineMetrics, int16_t n)
{
    if (!lineMetrics)
        return 0;
    // Summed in 64 bits and clamped once at the end, so a long text sticks at the Fixed limit and
    // does not wrap round. The caller must keep n within the metrics table, as no length is known
    // here.
    int64_t sum = 0;
    for (int16_t i = 0; i < n; ++i)
        sum += lineMetrics[i].height;
    if (sum > kFixedMax)
        return kFixedMax;
    if (sum < kFixedMin)
        return kFixedMin;
    return static_cast<Fixed>(sum);
}

void TELineTopAndBottom(const LineMetrics* lineMetrics, int16_t line, int16_t* top, int16_t* bottom)
{
    // Running totals are rounded, not single heights, so a line's bottom equals the next line's
    // top and no gaps build up. Three lines of 10.5 points give 0 to 11, 11 to 21 and 21 to 32.
    Fixed before = TESumLineHeights(lineMetrics, line < 0 ? 0 : line);
    Fixed after = before;
    if (lineMetrics && line >= 0) {
        int64_t sum = static_cast<int64_t>(before) + lineMetrics[line].height;
        after = sum > kFixedMax ? kFixedMax : static_cast<Fixed>(sum);
    }
    if (top)
        *top = static_cast<int16_t>(TERoundPoints(before));
    if (bottom)
        *bottom = static_cast<int16_t>(TERoundPoints(after));
}

int16_t TELineAtHeight(const TextLayoutState* state, int16_t y, LineHeightPlace* place)
{
    LineHeightPlace where = LineHeightPlace::Inside;
    int16_t line = 0;
    // Tested before the state, so a negative height is Above even when there is no state or no
    // line.
    if (y < 0) {
        where = LineHeightPlace::Above;
    } else if (!state || !state->lineMetrics || state->lineCount <= 0) {
        where = LineHeightPlace::Below;
    } else {
        int64_t sum = 0;
        line = -1;
        for (int16_t i = 0; i < state->lineCount; ++i) {
            sum += state->lineMetrics[i].height;
            Fixed bottom = sum > kFixedMax ? kFixedMax : static_cast<Fixed>(sum);
            if (y < TERoundPoints(bottom)) {
                line = i;
                break;
            }
        }
        // Still -1 when y is at or past the last bottom.
        if (line < 0) {
            line = static_cast<int16_t>(state->lineCount - 1);
            where = LineHeightPlace::Below;
        }
    }
    if (place)
        *place = where;
    return line;
}
