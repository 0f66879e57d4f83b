// Alignment feedback during drags: tool modules that help to align what is
// dragged show two thin XOR lines relating the pointer to nearby objects, and
// may show a cursor of their own. The program's trackers reset, anchor and
// end the feedback; tools reach it through the service table.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "win/types.h"

// On, with everything but the lines and the cursor cleared.
void ResetTrackFeedback();
// 1 when the feedback was on already; otherwise resets it, remembers that
// this call turned it on and answers 0.
int16_t EnsureTrackFeedback();
// The object the feedback follows, 0 when none.
void SetTrackObject(int16_t object);
int16_t GetTrackObject();
// The word a tool may keep with the feedback; cleared on reset and end.
int16_t GetTrackFeedbackFlag();
// The anchor given to SetTrackAnchor since the last reset; answers whether
// one was given.
int16_t GetTrackAnchor(LongPt* out);
// The on flag, but 0 while suppressed, with the text tool, in paint mode,
// while a text is edited and when no document is open.
int16_t TrackFeedbackApplies();
// While the feedback applies: the cursor is set, the busy cursor held still
// from the first such call on.
void SetTrackFeedbackCursor(HCURSOR cursor);
// Gives the tool cursor back when a feedback cursor is shown.
void RestoreTrackCursor();
int16_t IsTrackCursorShown();
// Line 1 runs vertically from A to the pointer's height, line 2 horizontally
// from B to the pointer's column. A reference point of all -1 words removes
// its line; a pointer outside the drawing area removes both.
void ShowAlignmentLines(LongPt pointer, LongPt a, LongPt b);
void EraseAlignmentLines();
// Restores the cursor, erases the lines and turns the feedback off.
void EndTrackFeedback();
// EndTrackFeedback when EnsureTrackFeedback turned the feedback on.
void EndAutoTrackFeedback();
// Around readout updates: the tracker offers no points to the tools then.
void SuppressTrackFeedback();
void ResumeTrackFeedback();
int16_t IsTrackFeedbackSuppressed();
