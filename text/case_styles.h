// Case styles: small capitals, all capitals, lower case and title case shown
// without changing the stored text. A run is cut into chunks of at most 256
// characters, each converted into a scratch buffer and handed to the port's
// drawing or measuring procedure with the case bits off for that call;
// measuring and drawing cut the same chunks, so widths and drawing agree.
//
// The character before a run decides title case: it is chars[-1], except at
// the start of the engine's current text (TECurrentText), which counts as
// preceded by a blank. Callers therefore pass pointers into the text, or into
// a copy that keeps the character before it (TECopyWithoutTabs).
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "render/gdi_text_procs.h"
#include "text/text_record.h"

struct StyleRunWalker;

constexpr int32_t kCaseChunkSize = 256;

struct CaseChunkState {
    const char* text;        // the rest of the run
    int32_t remaining;
    char buffer[kCaseChunkSize];
    TextStyle* style;
    Handle fontCache;
    int16_t portSize;        // the port's text size before the run
    int16_t styleSize;       // the style's size before a small-capitals chunk
    bool reduced;            // the last chunk was selected at three quarters
    bool converted;          // the last chunk was converted
    char previous;           // the character before the next chunk
    bool atTextStart;        // the next chunk starts the text
};

// Draws a run through port slot 54, converted chunk by chunk.
void TEDrawTextCaseStyled(int16_t count, const char* chars, StyleRunWalker* walker, TextLayoutState* state);
// Width of a run through port slot 58 (slot 59 for the scaled one), with the
// same chunking; the record's characters are the run.
Fixed TEMeasureTextCaseStyled(const TextRangeRecord* record, StyleRunWalker* walker);
Fixed TEMeasureTextCaseStyledScaled(const TextRangeRecord* record, StyleRunWalker* walker);

// Starts the chunk state on a run.
void TEBeginCaseChunks(CaseChunkState* state, const char* chars, int32_t count, TextStyle* style,
                       Handle fontCache);
// Converts the next chunk (at most count and 256 characters) into the buffer;
// the number of source characters consumed.
int16_t TENextCaseChunk(CaseChunkState* state, int16_t count);
// Puts the style's size and the port's font back after a reduced chunk.
void TEEndReducedChunk(CaseChunkState* state);

// A-Z to a-z in place.
void TELowerCaseBytes(char* bytes, int32_t count);
// Title case in place: a capital stays only after a blank, a small letter
// after a tab, return or blank becomes a capital.
void TETitleCaseBytes(char* bytes, int32_t count);
