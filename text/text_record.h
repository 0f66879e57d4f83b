// The styled text record: the text being edited, and every text object while
// it is laid out or drawn, in one TextEditRecord held in a memory handle. The
// record owns twelve further handles (characters, style runs, style table,
// line tables, tab tables, typing style, layout extension, reserved block);
// every other text module works on it or on a TextLayoutState, the locked
// working view of it made for one operation.
//
// Offsets are signed 32-bit byte counts (a double-byte character takes two).
// A carriage return (13) ends a paragraph, a tab (9) goes to the next stop.
// Lengths in points are Fixed.
//
// The records below are byte-exact: the style parts and the line tables are
// written into text object data as they stand, and read back in place from
// it, so every element type has an alignment of 1 and the packed numbers
// (PackedValue) are read and written through their members only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/fixed.h"
#include "core/four_char_code.h"
#include "core/memory.h"
#include "shell/palettes/color_model.h"
#include "win/types.h"

#pragma pack(push, 1)

// A number inside a stored table that may sit at any address.
template <typename T>
struct PackedValue {
    T value;
    operator T() const { return value; }
    PackedValue& operator=(T v)
    {
        value = v;
        return *this;
    }
};
typedef PackedValue<int32_t> PackedLong;
typedef PackedValue<uint16_t> PackedWord;

// One run of characters sharing a style (6 bytes).
struct StyleRun {
    uint32_t start;       // first character offset
    uint16_t styleIndex;  // into the style table; 0xFFFF in the sentinel
};

// The style record's fixed part (20 bytes); (runCount + 1) StyleRuns follow,
// the last a sentinel {text length + 1, 0xFFFF}. The handles repeat those of
// the TextEditRecord; stored copies carry them as meaningless words.
struct TextStyleRecord {
    uint16_t runCount;
    uint16_t styleCount;
    Handle styleTable;
    Handle lineMetrics;
    int32_t reserved;
    Handle nullStyle;
};

// One entry of the style table (50 bytes).
struct TextStyle {
    uint16_t referenceCount;  // runs using the entry; 0 = free slot
    int16_t lineHeight;       // points; bit 15 marks a font that is not installed
    int16_t ascent;
    int16_t font;             // document font number
    uint8_t face;             // port face bits
    uint8_t scratch;          // vertical flag when selected; add-face in an applied style
    int16_t size;
    RGBColor color;
    Fixed tracking;           // extra width after every character
    int16_t scaleNumeratorH;
    int16_t scaleNumeratorV;
    int16_t scaleDenominatorH;
    int16_t scaleDenominatorV;
    Fixed baselineShift;      // positive moves the run down
    uint32_t caseFlags;       // case style and protection bits below
    int32_t reserved1;
    int32_t reserved2;
    int16_t reserved3;
    int16_t namedColor;       // 1-based named-colour index, 0 = use color
};

// Per-line metrics (8 bytes).
struct LineMetrics {
    Fixed height;
    Fixed ascent;  // from the line top to the baseline
};

// One tab stop of the ruler (6 bytes).
struct TabStop {
    Fixed position;  // from the left edge
    uint16_t kind;   // low 4 bits alignment kind, high byte leader (8 = none)
};

// The tab ruler's fixed part (6 bytes); stopCount TabStops follow.
struct TabRuler {
    Fixed interval;  // default interval past the last stop
    uint16_t stopCount;
};

// One laid-out tab character (6 bytes).
struct TabPlacement {
    Fixed advance;
    uint16_t kind;  // as TabStop::kind
};

// The layout extension's header (20 bytes): the text shape, the frame or a
// tool's block. With flag bit 0, bandCount TextShapeBands follow; then the
// frame's or tool's record (TEExtensionDataPtr).
struct TextLayoutExtension {
    uint16_t flags;           // bit 0 text shape, bit 1 frame, 16 or more a tool's
    FourCharCode toolCode;    // in memory order
    int16_t bandHeight;       // points
    Fixed start;              // shape start, from the text top
    Fixed end;                // shape end, from the text top
    uint16_t bandCount;
    uint16_t reserved;
};

// One band of a text shape (8 bytes).
struct TextShapeBand {
    Fixed left;   // from the box's left edge
    Fixed width;
};

// The frame record that follows a framed extension's header (14 bytes).
struct TextFrameRecord {
    int16_t word[7];
};

// The record (142 bytes, then lineCount + 1 line starts, at least 3).
struct TextEditRecord {
    RECT destination;             // destination rectangle, integer parts (points)
    RECT destinationFraction;     // its fraction words (MakeLongRect)
    RECT caretRect;               // window coordinates
    uint32_t highlightRegion;     // HRGN in the low word, 0 none
    Handle lineWidths;            // PackedLong per line: natural width
    Fixed extraLeading;
    Fixed lineSpacing;            // > 0 multiple; <= 0 exact
    int32_t selStart;
    int32_t selEnd;
    int16_t active;
    Handle styleTable;            // TextStyle array
    Handle lineMetrics;           // LineMetrics array
    int32_t reserved58;
    int32_t selectionAnchor;
    int32_t caretTime;            // tick of the last caret change, 0 = at next idle
    int16_t highlightShown;
    int16_t justification;        // -1 right, 0 left, 1 centre, 4 full
    int32_t textLength;
    Handle text;                  // the characters, no terminator
    Handle lineFlags;             // PackedWord per line
    int16_t caretShape;           // 0 rectangle, 0x100 slanted
    int16_t noWrap;
    Handle styleRecord;           // TextStyleRecord
    int16_t textMode;
    int32_t drawingPort;
    Handle nullStyle;             // 8 bytes {s32 reserved; typing style handle}
    Handle typingStyle;           // {u16 count; count TextStyles}
    Handle computedTabs;          // TabPlacement array
    Handle tabRuler;              // TabRuler
    Handle reservedBlock;
    Handle layoutExtension;       // TextLayoutExtension, empty when unused
    uint32_t layoutFlags;         // TextLayoutFlags bits below
    Fixed largestAscent;
    int32_t tabCount;
    int16_t maxWordSpacing;       // points
    int16_t reserved138;
    int16_t lineCount;
};

// The null style block (8 bytes).
struct TextNullStyle {
    int32_t reserved;
    Handle typingStyle;
};

#pragma pack(pop)

static_assert(sizeof(StyleRun) == 6 && sizeof(TextStyleRecord) == 20, "style runs and style record");
static_assert(sizeof(TextStyle) == 50 && offsetof(TextStyle, face) == 8 && offsetof(TextStyle, size) == 10
                  && offsetof(TextStyle, color) == 12 && offsetof(TextStyle, tracking) == 18
                  && offsetof(TextStyle, scaleNumeratorH) == 22 && offsetof(TextStyle, scaleDenominatorH) == 26
                  && offsetof(TextStyle, baselineShift) == 30 && offsetof(TextStyle, caseFlags) == 34
                  && offsetof(TextStyle, reserved3) == 46 && offsetof(TextStyle, namedColor) == 48,
              "TextStyle is 50 bytes");
static_assert(sizeof(LineMetrics) == 8 && sizeof(TabStop) == 6 && sizeof(TabRuler) == 6
                  && sizeof(TabPlacement) == 6,
              "line and tab records");
static_assert(sizeof(TextLayoutExtension) == 20 && offsetof(TextLayoutExtension, bandHeight) == 6
                  && offsetof(TextLayoutExtension, start) == 8 && offsetof(TextLayoutExtension, bandCount) == 16
                  && sizeof(TextShapeBand) == 8 && sizeof(TextFrameRecord) == 14,
              "layout extension");
static_assert(offsetof(TextEditRecord, caretRect) == 16 && offsetof(TextEditRecord, extraLeading) == 32
                  && offsetof(TextEditRecord, selStart) == 40 && offsetof(TextEditRecord, styleTable) == 50
                  && offsetof(TextEditRecord, selectionAnchor) == 62
                  && offsetof(TextEditRecord, justification) == 72 && offsetof(TextEditRecord, textLength) == 74
                  && offsetof(TextEditRecord, noWrap) == 88 && offsetof(TextEditRecord, textMode) == 94
                  && offsetof(TextEditRecord, nullStyle) == 100 && offsetof(TextEditRecord, layoutFlags) == 124
                  && offsetof(TextEditRecord, maxWordSpacing) == 136 && sizeof(TextEditRecord) == 142,
              "TextEditRecord is 142 bytes before its line starts");

// Run sentinel.
constexpr uint16_t kStyleRunSentinel = 0xFFFF;

// TextStyle::lineHeight bit of a font that is not installed.
constexpr int16_t kStyleFontMissing = static_cast<int16_t>(0x8000);

// TextStyle::caseFlags.
constexpr uint32_t kCaseSmallCaps = 0x01;
constexpr uint32_t kCaseAllCaps = 0x02;
constexpr uint32_t kCaseLower = 0x04;
constexpr uint32_t kCaseTitle = 0x08;
constexpr uint32_t kCaseStyleMask = 0x0F;
constexpr uint32_t kKeepFont = 0x10;
constexpr uint32_t kKeepFace = 0x20;
constexpr uint32_t kKeepSize = 0x40;
constexpr uint32_t kKeepStyle = 0x80;

// LineFlags: one PackedWord per line.
constexpr uint16_t kLineParagraphEnd = 0x8000;
constexpr uint16_t kLineHasTab = 0x4000;
constexpr uint16_t kLineBlankCountMask = 0x3FFF;

// TabStop / TabPlacement kinds.
constexpr uint16_t kTabLeft = 0;
constexpr uint16_t kTabCentre = 1;
constexpr uint16_t kTabRight = 2;
constexpr uint16_t kTabDecimal = 3;
constexpr uint16_t kTabKindMask = 0x000F;
constexpr uint16_t kTabNoLeader = 8;  // in the high byte

// TextLayoutFlags.
constexpr uint32_t kLayoutFontMissing = 0x001;
constexpr uint32_t kLayoutExtension = 0x002;       // the extension narrows lines
constexpr uint32_t kLayoutExtensionDraws = 0x004;  // drawing and hit testing consult it
constexpr uint32_t kLayoutScaled = 0x010;
constexpr uint32_t kLayoutNegativeTracking = 0x020;
constexpr uint32_t kLayoutScaledFontMissing = 0x040;
constexpr uint32_t kLayoutTracking = 0x080;
constexpr uint32_t kLayoutWhiteStyle = 0x100;
constexpr uint32_t kLayoutVertical = 0x400;
constexpr uint32_t kLayoutStyleBits = 0x1F1;       // maintained by the style metrics

// TextLayoutExtension::flags.
constexpr uint16_t kExtensionShape = 0x0001;
constexpr uint16_t kExtensionFrame = 0x0002;
constexpr uint16_t kExtensionToolOwned = 16;       // this value or more

// Sizes at creation.
constexpr int32_t kTextEditRecordSize = static_cast<int32_t>(sizeof(TextEditRecord));
constexpr int16_t kInitialLineStarts = 3;
constexpr int16_t kLineTableStep = 20;

// Program variables the record code reads.
constexpr int32_t kAppGlobalEditedText = 46;       // object being edited, -1 none
constexpr int32_t kAppGlobalFontCheck = 49;        // 0: locked states mark missing fonts
constexpr int32_t kAppGlobalMetricTabs = 57;       // tab interval 37.5 instead of 36 points

// The working view of a record or of a text object's data, for one
// operation. Pointers go into locked blocks (or into the object's data).
struct TextLayoutState {
    char* text;
    TextStyleRecord* styleRecord;
    TextStyle* styleTable;
    LineMetrics* lineMetrics;
    PackedLong* lineStarts;
    int16_t lineCount;
    PackedWord* lineFlags;
    PackedLong* lineWidths;
    int32_t textLength;
    int16_t justification;
    TabPlacement* tabCursor;      // advanced by drawing
    TabPlacement* tabStart;
    TextLayoutExtension* extension;
    uint8_t* reservedBlock;
    TabRuler* tabRuler;
    int16_t drawingOptions;       // low byte: erase the text box first
    int16_t firstLine;
    int16_t lastLine;
    int32_t reserved;
    RECT windowRect;
    uint8_t drawingFlags;
    uint8_t stateFlags;
    int16_t objectId;             // 0 for the edit record itself
    uint32_t layoutFlags;
    Fixed maxWordSpacing;
    Fixed lineSpacing;
    Fixed extraLeading;
    Fixed viewScale;              // the port's horizontal scale
    PackedLong* preMeasuredWidths;
    Fixed penAdvance;
    RECT documentRect;            // integer parts
    RECT documentFraction;        // fraction words
    int32_t largestAscent;
    int32_t tabCount;
    int16_t startCoordinate;      // left edge, or top for vertical text
    Handle fontCache;
};

// The style runs that follow a style record's fixed part.
inline StyleRun* TEStyleRuns(TextStyleRecord* styleRecord)
{
    return reinterpret_cast<StyleRun*>(styleRecord + 1);
}
inline const StyleRun* TEStyleRuns(const TextStyleRecord* styleRecord)
{
    return reinterpret_cast<const StyleRun*>(styleRecord + 1);
}

// The line starts that follow a record's fixed part.
inline PackedLong* TELineStarts(TextEditRecord* record)
{
    return reinterpret_cast<PackedLong*>(record + 1);
}
inline const PackedLong* TELineStarts(const TextEditRecord* record)
{
    return reinterpret_cast<const PackedLong*>(record + 1);
}

// The stops that follow a tab ruler's fixed part.
inline TabStop* TETabStops(TabRuler* ruler)
{
    return reinterpret_cast<TabStop*>(ruler + 1);
}

// Creating and disposing.

// A new record with the destination rectangle's integer parts and fraction
// words, or 0 when any allocation failed (everything made so far is freed).
Handle TEStyleNew(const RECT* destination, const RECT* fractions);
// Frees every handle of the record, its highlight region and the record.
// A 0 handle does nothing.
void TEDispose(Handle record);

// The record's data, locked (the record's blocks are never unlocked), or
// null for a wrong handle or one too small to be a record.
TextEditRecord* TERecordPtr(Handle record);

// Locking into a working state.

// Fills the state from the record and opens a drawing session with a new
// font cache (the caller closes it: EndDrawingFreeFontCache(state->fontCache)).
// Answers the work buffer of recomputed tabs on a scaled view, else 0; pass it
// to TEReleaseState. A wrong handle leaves the state empty.
Handle TELockState(Handle record, TextLayoutState* state);
// Frees the work buffer when nonzero.
void TEReleaseState(Handle record, TextLayoutState* state, Handle buffer);

// The engine's current text: the characters of the last locked or loaded
// state, for code that looks at the character before a run.
const char* TECurrentText();
void TESetCurrentText(const char* text);

// Offsets, lines and runs.

// The line holding the offset: the first line, from firstLine on, whose
// following start exceeds it; the last line at or past the end; 0 without
// lines.
int16_t TEOffsetToLine(Handle record, int32_t offset, int16_t firstLine);
// The same search over a line-start table of lineCount + 1 entries.
int16_t TEFindLine(const PackedLong* lineStarts, int16_t lineCount, int32_t offset, int16_t firstLine);
// The same search on a state's line starts from line 0.
int16_t TEFindLineInState(const TextLayoutState* state, int32_t offset);

// The run holding the offset (the last whose start <= offset), -1 before
// the first run.
int16_t TEFindRunIndex(const TextLayoutState* state, int32_t offset);
// The run holding the offset; *nextRunStart gets the start of the run after
// it.
int16_t TEGetRunAt(const TextLayoutState* state, int32_t offset, int32_t* nextRunStart);
// The same for the first character of a line.
int16_t TEGetLineFirstRun(const TextLayoutState* state, int16_t line, int32_t* nextRunStart);
// The number of runs starting at or before the offset, at most the run count.
int16_t TEFindRunInRecord(const TextStyleRecord* styleRecord, int32_t offset);

// Line heights.

// The sum of the heights of the first n lines.
Fixed TESumLineHeights(const LineMetrics* lineMetrics, int16_t n);
// The top and bottom of a line in whole points from the text top.
void TELineTopAndBottom(const LineMetrics* lineMetrics, int16_t line, int16_t* top, int16_t* bottom);
// Where TELineAtHeight found the height.
enum class LineHeightPlace { Inside, Above, Below };
// The line whose band holds y (from the text top); above the text gives 0,
// below every line gives the last line.
int16_t TELineAtHeight(const TextLayoutState* state, int16_t y, LineHeightPlace* place);

// Rounds a Fixed to whole points as line positions are: the integer part,
// plus one when bit 15 of the fraction is set.
int32_t TERoundPoints(Fixed value);
