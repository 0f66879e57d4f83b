// Hit testing styled text: from a character offset to a caret box and a
// pixel position, and from a window point back to an offset.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/memory.h"
#include "render/drawing_session.h"
#include "text/text_record.h"
#include "text/text_runs.h"
#include "win/types.h"

// A record's working state for one step: locked on construction, released
// with its font cache closed on destruction.
class TELockedState {
public:
    explicit TELockedState(Handle record) : record_(record) { buffer_ = TELockState(record, &state); }
    ~TELockedState()
    {
        TEReleaseState(record_, &state, buffer_);
        if (state.fontCache != 0)
            EndDrawingFreeFontCache(state.fontCache);
    }
    TELockedState(const TELockedState&) = delete;
    TELockedState& operator=(const TELockedState&) = delete;

    TextLayoutState state = {};

private:
    Handle record_;
    Handle buffer_ = 0;
};

// TEPointToOffset's hit flags.
constexpr uint16_t kHitOnText = 0x02;

// The character boundary nearest to x (pixels from the line's text start)
// in text[start .. end]; past every character, end + 1.
int32_t TEOffsetAtWidth(TextLayoutState* state, int32_t start, int32_t end, Fixed x, StyleRunWalker* walker);
// The offset under a window point; *line gets its line and *hit the hit
// flags (kHitOnText when the point lies on a line's text).
int32_t TEPointToOffset(void* ignored, const POINT* point, int16_t* line, TextLayoutState* state,
                        StyleRunWalker* walker, uint16_t* hit = nullptr);
// The caret box of an offset in window coordinates; answers its line. With
// caretHeight the box is the caret's height on spaced lines; without
// toBaseline the box ends at the baseline.
// The caret box of vertical text: the band `top` to `bottom` points in from
// the box's right edge, as high as the box, in window coordinates.
void TEOffsetToCaretRectVertical(int16_t top, int16_t bottom, RECT* out, TextLayoutState* state);
int16_t TEOffsetToCaretRect(int32_t offset, RECT* out, int16_t caretHeight, int16_t toBaseline, Handle record,
                            TextLayoutState* state);
// The width from a line's start to the offset with the line's justification
// extras (pixels); *italic tells whether the run's face is italic.
Fixed TEMeasureToOffset(int32_t lineStart, int32_t offset, int16_t line, int16_t* italic, Fixed space,
                        TextLayoutState* state);
// The caret rectangle of an offset: its box one pixel wide at the character
// position; *x gets the position from the box's left edge. Answers the italic
// flag.
int16_t TEOffsetToPoint(Handle record, int32_t offset, RECT* out, int16_t flags, Fixed* x, TextLayoutState* state);
