// Text object data: the stored form of a text object (kind 2), one block in
// the object-data store holding the whole styled text already laid out. A
// 38-byte TextAttributes head, the characters, the style record, the style
// table and the line metrics; in the extended layout a 120-byte
// TextExtendedHeader and seven blocks follow (line starts, line flags, line
// widths, computed tabs, tab ruler, layout extension, reserved block).
//
// The block is read in place: a TextLayoutState points straight into it.
// The block comes from documents and the clipboard, so every size and offset
// is checked against the block before anything is pointed at (TextDataLayout);
// a block that fails is not drawn.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/fixed.h"
#include "core/memory.h"
#include "shell/palettes/color_model.h"
#include "text/text_record.h"

#pragma pack(push, 1)

// The head (38 bytes). As the program's current text attributes the word at
// 12 and the mark word at 14 hold the line spacing and the long at 18 the
// extra leading; in object data they are as named here.
struct TextAttributes {
    int16_t font;
    uint8_t face;
    uint8_t reserved3;
    int16_t size;
    RGBColor color;
    int16_t reserved12;
    uint16_t layoutMark;       // kExtendedTextMark in the extended layout
    int16_t justification;
    uint32_t textLength;
    int16_t transformKind;     // 0, 1 flipped h, 2 flipped v, 3 both, 35 raw PostScript
    int16_t rotation;          // degrees
    uint32_t styleRecordSize;
    uint32_t lineMetricsSize;  // 8 x (line count + 1)
    uint32_t styleTableSize;
};

// The extended layout's header (120 bytes).
struct TextExtendedHeader {
    uint16_t version;          // 2
    uint8_t tag[4];            // "TrR2"
    uint32_t layoutFlags;
    int16_t lineCount;
    uint32_t lineStartsSize;   // 4 x (line count + 1)
    uint32_t lineFlagsSize;    // 2 x (line count + 1)
    uint32_t lineWidthsSize;   // 4 x (line count + 1)
    uint32_t computedTabsSize;
    uint32_t tabRulerSize;
    uint32_t extensionSize;
    uint32_t reservedSize;
    Fixed extraLeading;
    Fixed lineSpacing;
    Fixed largestAscent;
    int32_t tabCount;
    int16_t maxWordSpacing;    // points
    int16_t reserved58;
    uint32_t zero[15];
};

#pragma pack(pop)

static_assert(sizeof(TextAttributes) == 38 && offsetof(TextAttributes, layoutMark) == 14
                  && offsetof(TextAttributes, textLength) == 18 && offsetof(TextAttributes, transformKind) == 22
                  && offsetof(TextAttributes, styleRecordSize) == 26 && offsetof(TextAttributes, styleTableSize) == 34,
              "TextAttributes is 38 bytes");
static_assert(sizeof(TextExtendedHeader) == 120 && offsetof(TextExtendedHeader, layoutFlags) == 6
                  && offsetof(TextExtendedHeader, lineCount) == 10 && offsetof(TextExtendedHeader, lineStartsSize) == 12
                  && offsetof(TextExtendedHeader, reservedSize) == 36 && offsetof(TextExtendedHeader, extraLeading) == 40
                  && offsetof(TextExtendedHeader, tabCount) == 52 && offsetof(TextExtendedHeader, maxWordSpacing) == 56
                  && offsetof(TextExtendedHeader, zero) == 60,
              "TextExtendedHeader is 120 bytes");

constexpr uint16_t kExtendedTextMark = 0x7071;
constexpr uint16_t kExtendedHeaderVersion = 2;
constexpr uint8_t kExtendedHeaderTag[4] = {0x54, 0x72, 0x52, 0x32};  // "TrR2"

// TextAttributes::transformKind.
constexpr int16_t kTextFlipHorizontal = 1;
constexpr int16_t kTextFlipVertical = 2;
constexpr int16_t kTextRawPostScript = 35;

// Where each part of a text object's data lies, and how many of each there
// are, once every size has been checked against the block.
struct TextDataLayout {
    bool extended = false;      // the mark is there and the extended part is sound
    bool tagged = false;        // and the header carries its tag
    uint32_t textLength = 0;
    uint32_t styleRecordAt = 0;
    uint32_t styleTableAt = 0;
    uint32_t lineMetricsAt = 0;
    uint32_t headerAt = 0;      // extended only, as the blocks below
    uint32_t lineStartsAt = 0;
    uint32_t lineFlagsAt = 0;
    uint32_t lineWidthsAt = 0;
    uint32_t computedTabsAt = 0;
    uint32_t tabRulerAt = 0;
    uint32_t extensionAt = 0;
    uint32_t reservedAt = 0;
    uint32_t totalSize = 0;
    int16_t lineCount = 0;
    uint16_t runCount = 0;
    uint16_t styleCount = 0;
    int32_t tabCount = 0;       // placements the computed-tab block holds, at most
    uint32_t extensionSize = 0;
};

// Results of CheckTextObjectData.
constexpr int16_t kTextDataSound = 0;
constexpr int16_t kTextDataOldLayout = 1;   // no mark: the older layout, sound as far as it is read
constexpr int16_t kTextDataDamaged = -1;

// Checks a block of text object data of `size` bytes and fills the layout.
// The head-based parts (characters, runs, styles) must be sound for any
// answer but kTextDataDamaged; the extended part is used only when it is
// sound too (layout.extended), a damaged extended part making the whole
// block damaged.
int16_t CheckTextObjectData(const uint8_t* data, uint32_t size, TextDataLayout* layout);

// The object's data and its checked layout; null when the object is not a
// text object, has no data or the data is damaged.
uint8_t* TextObjectData(int16_t object, TextDataLayout* layout);

// Fills the state straight from a text object's data (no copy) and opens a
// drawing session with a new font cache (the caller closes it). Without the
// extended layout, or without its tag, the state has no lines; damaged data
// gives a state with no text at all. Answers the work buffer of recomputed
// tabs on a scaled view, else 0; the caller frees it.
Handle LoadTextObjectState(int16_t object, TextLayoutState* state);

// The pointers, counts, layout flags and integer rectangle of an extended
// text object's data, the tag not compared; no drawing session is opened.
// 0, or -1 when the object is not a text object, lacks the mark or its data
// is damaged.
int16_t ParseTextObjectData(int16_t object, TextLayoutState* state);

// Program variables the conversion of older data keeps.
constexpr int32_t kAppGlobalQuiet = 20;          // commit without drawing
constexpr int32_t kAppGlobalAttachedOwner = 194; // owner of an edited attached text

// Rewrites a text object's older data in the extended layout: the object is
// opened into a temporary record and committed at once, without drawing and
// without undo; an edit in progress is left as it is. The commit's result,
// -1 when the object could not be opened.
int16_t ConvertOldTextObject(int16_t object);

// The record that follows an extension's header (and its bands); null for
// null.
uint8_t* TEExtensionDataPtr(TextLayoutExtension* extension);

// 1 when the object is extended text with a frame (layout flag bit 1 and
// extension flag bit 1), else 0.
int16_t TestTextFrameBit(int16_t object);
