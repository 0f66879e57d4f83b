// Internal to USER: the text of an edit control, its selection, its limit and
// its one-step undo. Lines of a multi-line control end with "\r\n". Knows
// nothing of windows or drawing.
#pragma once

#include <string>

#include "win/types.h"

struct EditBuffer {
    std::string text;
    WORD anchor = 0;  // where the selection started
    WORD caret = 0;   // the moving end of the selection
    WORD limit = 30000;
    bool modified = false;
    bool canUndo = false;
    std::string undoText;
    WORD undoAnchor = 0;
    WORD undoCaret = 0;

    WORD Length() const { return static_cast<WORD>(text.size()); }
    WORD SelStart() const { return anchor < caret ? anchor : caret; }
    WORD SelEnd() const { return anchor < caret ? caret : anchor; }
    bool HasSelection() const { return anchor != caret; }
};

// Replaces the whole text: no undo, not modified, caret at the start.
void EditSetText(EditBuffer& buffer, const char* text);
// Selects [start, end] (clamped); `extend` keeps the anchor and moves the caret.
void EditSelect(EditBuffer& buffer, WORD anchor, WORD caret);
void EditMoveCaret(EditBuffer& buffer, WORD caret, bool extend);
// Replaces the selection by `insert` and records the previous state for undo.
// With `limited` no more text goes in than the limit allows; answers false
// when some of `insert` was left out for that.
bool EditReplaceSelection(EditBuffer& buffer, const std::string& insert, bool limited);
// Swaps the text with the one before the last change (an undo undoes itself).
bool EditUndo(EditBuffer& buffer);

// Lines: a single-line buffer is one line whatever it holds.
WORD EditLineCount(const EditBuffer& buffer);
WORD EditLineFromChar(const EditBuffer& buffer, WORD index);
// The first character of `line`; -1 (0xFFFF) when there is no such line.
WORD EditLineIndex(const EditBuffer& buffer, WORD line);
WORD EditLineLength(const EditBuffer& buffer, WORD line);
