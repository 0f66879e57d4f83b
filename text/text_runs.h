// The style-run walker: drawing, layout and hit testing walk a line run by
// run; the walker knows the current run, selects its font, colour and
// scaling into the port and carries the extras that justification adds.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/memory.h"
#include "text/text_record.h"

struct StyleRunWalker {
    int16_t runIndex;          // the run the next step loads
    Fixed lineHeight;          // ascent + descent + leading, times the vertical ratio
    Fixed ascent;
    Fixed descent;
    int32_t runEnd;            // start of the next run
    Fixed tracking;            // times the horizontal ratio and the view scale
    Fixed charExtra;           // justification, per character
    Fixed baselineShift;       // times the vertical ratio and the view scale
    int16_t numeratorH;
    int16_t numeratorV;
    int16_t denominatorH;
    int16_t denominatorV;
    Fixed spaceExtra;          // justification, per blank
    uint8_t flags;             // kWalkerScaled, kWalkerFontChecked
    TextStyle* style;
    uint8_t extrasLimited;     // the extras apply only after extrasLimit
    int32_t extrasLimit;
    int32_t lineIndex;
    Fixed ratioH;
    Fixed ratioV;
    Handle fontCache;
};

// StyleRunWalker::flags.
constexpr uint8_t kWalkerScaled = 0x01;       // measure and draw with the scaled procedures
constexpr uint8_t kWalkerFontChecked = 0x02;  // the port's font check reported the font

// TextLayoutState::drawingFlags.
constexpr uint8_t kDrawThroughOffscreen = 0x02;
constexpr uint8_t kDrawFillUnderText = 0x04;
constexpr uint8_t kDrawLineInProgress = 0x08;
constexpr uint8_t kDrawLineEndInRun = 0x10;
constexpr uint8_t kDrawTabLeader = 0x20;
constexpr uint8_t kDrawConvertedUpper = 0x40;
constexpr uint8_t kDrawConvertedLower = 0x80;
// TextLayoutState::stateFlags.
constexpr uint8_t kStateRunEndsInLine = 0x02;
constexpr uint8_t kStateIntoRotatingMap = 0x04;

// Program variables the walker reads.
constexpr int32_t kAppGlobalTextColorOption = 2;
constexpr int32_t kAppGlobalParagraphTool = 308;
constexpr int32_t kAppGlobalJapaneseMode = 301;

// Paragraph-tool messages.
constexpr int32_t kParagraphRunLoaded = 175;
constexpr int32_t kParagraphLineQuery = 177;
constexpr int32_t kParagraphWalkerStarted = 179;

// Starts the walker at an offset: its run and line, the extras cleared, the
// first run loaded and the computed-tab cursor placed after the tabs before
// the offset.
void TEInitRunWalker(int32_t offset, StyleRunWalker* walker, TextLayoutState* state);
// The walker at a line's first character. Service 815.
void TEBeginLineWalk(int16_t line, StyleRunWalker* walker, TextLayoutState* state);
// Loads the run at the walker's run index and moves the index on; runs past
// the text end and the sentinel change nothing else.
void TENextStyleRun(TextLayoutState* state, StyleRunWalker* walker);

// Loads runs until the walker's run holds the offset (or no run is left).
void TEWalkToOffset(TextLayoutState* state, StyleRunWalker* walker, int32_t offset);

// The engine's extras (window pixels) from the walker: every character gets
// the tracking and the per-character extra, a blank the per-space extra too.
void TEApplyWalkerSpaceExtra(const StyleRunWalker* walker);
void TEApplyWalkerCharExtra(const StyleRunWalker* walker);
// The extra of a character that is not a blank, and the setters of both.
Fixed TEGetCharExtra();
void TESetCharExtra(Fixed extra);
void TESetSpaceExtra(Fixed extra);

// The current port's horizontal view scale (1.0 without a port).
Fixed TEGetPortScale();
// Whether Japanese mode is on.
bool TEJapaneseMode();

// Sends a message to the paragraph tool when one is registered; 0 otherwise.
int32_t TESendParagraphTool(int32_t message, void* data, intptr_t argument);
