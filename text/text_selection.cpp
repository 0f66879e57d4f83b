// Clicks, programmatic selections, word boundaries, scrolling to the caret
// and the small queries about points.
#include "text/text_selection.h"

#include <cstring>

#include "core/app_globals.h"
#include "document/document_state.h"
#include "document/drawing_area.h"
#include "document/object_table.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/drawing_session.h"
#include "render/interface_services_system.h"
#include "render/mac_primitives_geometry.h"
#include "render/mac_primitives_input.h"
#include "render/mac_primitives_text.h"
#include "render/view_mapping.h"
#include "shell/document/document_scrolling.h"
#include "text/japanese.h"
#include "text/text_edit.h"
#include "text/text_hit.h"
#include "text/text_typing.h"
#include "text/text_edit.h"
#include "text/text_layout.h"
#include "text/text_measure.h"
#include "text/text_runs.h"
#include "win/global_memory.h"

namespace {

constexpr Fixed kOne = 0x10000;

bool gLineSelection = false;

// What TEIdle last checked the caret's visibility against.
struct CaretViewMemory {
    // Stored selection starts are clamped to zero or more, so -1 matches none of them and the
    // first check is not skipped.
    int32_t offset = -1;
    Fixed scaleH = 0;
    Fixed scaleV = 0;
};
CaretViewMemory gCaretView;

// The word-character table: backspace, digits, letters and the listed
// characters of the upper half.
bool WordCharacter(uint8_t c)
{
    if (c == 8 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return true;
    if (c >= 128 && c <= 159)
        return true;
    switch (c) {
    case 167: case 168: case 169: case 170: case 174: case 175: case 187: case 188: case 190: case 191:
    case 203: case 204: case 205: case 206: case 207: case 208: case 209: case 211: case 213: case 216:
        return true;
    default:
        return false;
    }
}


// In Japanese mode an offset on the second byte of a double-byte character
// moves to the character's edge.
int32_t WholeCharacterOffset(const TextEditRecord* edit, int32_t offset, int32_t direction)
{
    // The two ends of the text can't split a character, and returning here also keeps the byte
    // test inside the text.
    if (offset <= 0 || offset >= edit->textLength)
        return offset;
    const auto* text = static_cast<const char*>(HLock(edit->text));
    // For a character on bytes 4 and 5, offset 5 becomes 4 with direction -1 and 6 with +1, so a
    // selection grows to take in the whole character.
    if (text != nullptr && TECharByteTypeNear(text, offset) == 1)
        return offset + direction;
    return offset;
}

POINT PinnedPoint(const RECT* rect, POINT p)
{
    // The point travels packed, x in the low word and y in the high word. The unsigned casts stop
    // a negative x from spilling its sign bits into y, and the signed casts afterwards restore it:
    // -3 goes in as 0xFFFD and comes back as -3.
    uint32_t pinned = PinRect(rect, static_cast<uint16_t>(p.x) | (static_cast<uint32_t>(static_cast<uint16_t>(p.y)) << 16));
    return POINT{static_cast<int16_t>(pinned & 0xFFFF), static_cast<int16_t>(pinned >> 16)};
}

// Right and bottom edges are outside, so a point at y equal to the bottom counts as out of view.
bool PointInRect(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Gives 0 outside the text, which lets callers look at the character before an offset without
// their own range check.
char CharacterAt(const TextLayoutState* state, int32_t i)
{
    return i >= 0 && i < state->textLength ? state->text[i] : 0;
}

} // namespace

bool TEIsWordChar(uint8_t c)
{
    return WordCharacter(c);
}

void TESetLineSelection(bool on)
{
    gLineSelection = on;
}

bool TELineSelection()
{
    return gLineSelection;
}

int32_t TEFindWordBoundary(Handle record, int32_t offset, int16_t direction)
{
    TextEditRecord* edit = TERecordPtr(record);
    if (edit == nullptr || edit->textLength <= 0)
        return offset;
    const auto* text = static_cast<const char*>(HLock(edit->text));
    int32_t length = edit->textLength;
    if (text == nullptr || offset < 0 || offset > length)
        return offset;
    bool japanese = TEJapaneseMode();
    // Japanese text is handed over before the word table is consulted, because that table judges
    // single bytes.
    if (japanese)
        return TEFindWordBreakKinsoku(record, offset, direction);
    // An offset at the end or on a non-word character is its own boundary in both directions, so
    // word selection there is empty.
    if (offset == length || !WordCharacter(static_cast<uint8_t>(text[offset])))
        return offset;
    if (direction < 0) {
        int32_t i = offset;
        if (i > 0)
            --i;
        while (i > 0 && WordCharacter(static_cast<uint8_t>(text[i])))
            --i;
        // The scan stops either at offset 0 on a word character or on the separator before the
        // word. In "ab cd" from offset 4 it stops on the blank at 2 and returns 3; forward from 4
        // returns 5.
        return WordCharacter(static_cast<uint8_t>(text[i])) ? i : i + 1;
    }
    int32_t i = offset;
    while (i < length && WordCharacter(static_cast<uint8_t>(text[i])))
        ++i;
    return i;
}

void TESetSelection(int32_t start, int32_t end, Handle* record)
{
    if (record == nullptr)
        return;
    // Flushed before the length is read, so the limits below apply to the text with pending typing
    // included.
    TEFlushTyping(record);
    TextEditRecord* edit = TERecordPtr(*record);
    if (edit == nullptr)
        return;
    int32_t length = edit->textLength;
    if (start < 0)
        start = 0;
    if (end < 0)
        end = 0;
    if (start > length)
        start = length;
    if (end > length)
        end = length;
    // A reversed range collapses instead of being swapped: 8 to 3 becomes a caret at 8.
    if (end < start)
        end = start;
    // The old selection must be hidden while the record still holds its offsets. The pointer is
    // then fetched again, so nothing relies on the block staying in place during the call.
    TEHideSelection(*record);
    edit = TERecordPtr(*record);
    // A caret is left out on purpose: moving its start back and its end forward would turn it into
    // a two-byte selection.
    if (TEJapaneseMode() && start != end) {
        start = WholeCharacterOffset(edit, start, -1);
        end = WholeCharacterOffset(edit, end, +1);
    }
    edit->selStart = start;
    edit->selEnd = end;
    // An inactive record only stores the offsets; nothing is drawn for it.
    if (edit->active) {
        LiveDrawHooks()->beginSession();
        TEHiliteRange(*record, start, end, 1);
        LiveDrawHooks()->endSession();
    }
}

void TESelView(Handle* record, const RECT* caret)
{
    if (record == nullptr || caret == nullptr)
        return;
    RECT area;
    GetDrawingAreaRect(&area);
    int16_t caretHeight = static_cast<int16_t>(caret->bottom - caret->top);
    int16_t areaHeight = static_cast<int16_t>(area.bottom - area.top);
    POINT test = {caret->left, caret->top};
    // A caret that fits is tested by the edge that may stick out: in an area from 0 to 300, a
    // caret from 290 to 310 is tested at 310 and causes a scroll. A caret as tall as the area can
    // never fit whole, so its middle is tested.
    if (caretHeight < areaHeight)
        test.y = caret->bottom > area.bottom ? caret->bottom : caret->top;
    else
        test.y = static_cast<int16_t>((caret->top + caret->bottom) / 2);
    if (PointInRect(area, test))
        return;
    // The record is inactive during the scroll and activated again afterwards; a caret already in
    // view returns earlier and avoids this.
    TEDeactivate(*record);
    AutoScrollView(test, 1);
    TEActivate(record);
}

void TEKeepCaretInView(Handle* record)
{
    TextEditRecord* edit = record != nullptr ? TERecordPtr(*record) : nullptr;
    const DrawPort* port = CurrentPort();
    if (edit == nullptr || port == nullptr)
        return;
    Fixed scaleH = port->viewScaleH, scaleV = port->viewScaleV;
    // The check runs only when the selection start or a scale has changed, so a user who scrolls
    // away from a resting caret is not pulled back.
    if (edit->selStart == gCaretView.offset && scaleH == gCaretView.scaleH && scaleV == gCaretView.scaleV)
        return;
    gCaretView.offset = edit->selStart;
    gCaretView.scaleH = scaleH;
    gCaretView.scaleV = scaleV;
    // A copy is passed so the rectangle stays valid while deactivation and scrolling work on the
    // record.
    RECT caret = edit->caretRect;
    TESelView(record, &caret);
}

// Packs the left edge in the low word and the bottom in the high word: left 40 and bottom 100 give
// 0x00640028. A missing record gives 0, the same value as the point (0, 0).
uint32_t TEGetPoint(int32_t offset, Handle record)
{
    if (TERecordPtr(record) == nullptr)
        return 0;
    TELockedState locked(record);
    RECT box;
    TEOffsetToPoint(record, offset, &box, 3, nullptr, &locked.state);
    return static_cast<uint16_t>(box.left) | (static_cast<uint32_t>(static_cast<uint16_t>(box.bottom)) << 16);
}

// Works on the global record and reduces the hit flags to 1 or 0; the offset found is discarded.
int16_t TEIsPointOverText(POINT point)
{
    Handle record = TEGlobalRecord();
    TextEditRecord* edit = TERecordPtr(record);
    if (edit == nullptr || edit->textLength <= 0)
        return 0;
    TELockedState locked(record);
    StyleRunWalker walker;
    int16_t line = 0;
    uint16_t hit = 0;
    TEPointToOffset(nullptr, &point, &line, &locked.state, &walker, &hit);
    return (hit & kHitOnText) != 0 ? 1 : 0;
}

void TEPlaceImeWindow(Handle record)
{
    ImeFollowCaret(record);
}

// Follows the mouse from press to release inside one call. Each pass turns the position into an
// offset, widens it to a word or line if that mode is on, redraws the range if needed and stores
// it.
void TEClick(POINT point, uint8_t extend, Handle* record)
{
    if (record == nullptr || TERecordPtr(*record) == nullptr)
        return;
    TEFlushTyping(record);
    TextEditRecord* edit = TERecordPtr(*record);
    if (edit->typingStyle != 0) {
        auto* count = static_cast<uint16_t*>(HLock(edit->typingStyle));
        // Zeroing the leading count empties the typing style but keeps its block allocated; the
        // size test makes sure the block can hold the count.
        if (count != nullptr && GetHandleSize(edit->typingStyle) >= 2)
            *count = 0;
    }
    edit = TERecordPtr(*record);
    int32_t anchor = edit->selStart;
    int32_t other = edit->selStart;
    // Extending needs an existing range; with only a caret the click starts afresh. An extended
    // range keeps its highlight, while anything else is hidden first.
    bool extending = extend != 0 && edit->selStart != edit->selEnd;
    if (extending)
        other = edit->selEnd;
    else
        TEHideSelection(*record);

    // Both modes are read once, so they hold for the whole drag, and line selection wins when both
    // are on.
    bool words = GetAppGlobalShort(kAppGlobalWordSelection) != 0;
    bool lines = gLineSelection;
    {
        // The layout state is confined to this block, so it is gone before the idle and
        // input-method calls at the end.
        TELockedState locked(*record);
        TextLayoutState* state = &locked.state;
        RECT textRect = state->windowRect;
        RECT area;
        GetDrawingAreaRect(&area);
        bool first = true;
        POINT at = point;
        for (;;) {
            StyleRunWalker walker;
            int16_t line = 0;
            int32_t o = TEPointToOffset(nullptr, &at, &line, state, &walker);
            edit = TERecordPtr(*record);
            // Keeps a click beyond a line's return on the clicked line. In "ab\rcd" such a click
            // on the first line gives offset 3, which is also where the next line starts, so it
            // moves back to 2, before the return.
            if (o > 0 && CharacterAt(state, o - 1) == '\r' && line + 1 < state->lineCount
                && o == TELineStart(state, static_cast<int16_t>(line + 1)))
                --o;
            edit->selectionAnchor = o;
            int32_t lo = o, hi = o;
            if (lines) {
                int16_t l = TEFindLineInState(state, o);
                lo = TELineStart(state, l);
                hi = TELineEnd(state, l);
                // The return is left out of a selected line: "ab\r" selects 0 to 2.
                if (hi > lo && CharacterAt(state, hi - 1) == '\r')
                    --hi;
            } else if (words) {
                lo = TEFindWordBoundary(*record, o, -1);
                hi = TEFindWordBoundary(*record, o, +1);
            }
            edit = TERecordPtr(*record);
            int32_t from, to;
            if (first) {
                // Remembers the right edge of the first word or line, so dragging left keeps all
                // of it. In "ab cd ef", starting at 4 gives anchor 3 and other 5; dragging to 1
                // selects 0 to 5, and dragging to 7 selects 3 to 8.
                if (lines || words)
                    other = hi;
                if (extending) {
                    // The first extending pass can only grow the range: with 5 to 10 selected, a
                    // click at 14 gives 5 to 14 and a click at 7 changes nothing.
                    from = lo < edit->selStart ? lo : edit->selStart;
                    to = hi > edit->selEnd ? hi : edit->selEnd;
                    if (from != edit->selStart) {
                        anchor = edit->selEnd;
                        other = from;
                    } else {
                        anchor = edit->selStart;
                        other = to;
                    }
                } else {
                    anchor = lo;
                    if (!lines && !words)
                        other = lo;
                    from = lo;
                    to = hi;
                }
                TEHiliteRange(*record, from, to, 1);
            } else {
                from = edit->selStart;
                to = edit->selEnd;
                if (o > anchor) {
                    from = anchor;
                    to = hi;
                } else if (o < other) {
                    from = lo;
                    to = other;
                }
                // Redraws only when the range differs, so a still mouse causes no repainting.
                if (from != edit->selStart || to != edit->selEnd) {
                    // Going from or to an empty range swaps a caret for a highlight, so the old
                    // one is hidden first.
                    if (edit->selStart == edit->selEnd || from == to)
                        TEHideSelection(*record);
                    TEHiliteRange(*record, from, to, 1);
                }
            }
            edit = TERecordPtr(*record);
            // Stored after drawing, because the hide call above must still find the previous range
            // in the record.
            edit->selStart = from;
            edit->selEnd = to;
            first = false;
            POINT mouse;
            GetMouse(&mouse);
            bool down = Button() != 0;
            // Pinning to the text rectangle lets a drag outside the text still select up to its
            // nearest edge.
            at = PinnedPoint(&textRect, mouse);
            // Scrolls until the pinned point is in view or the button is released. The area is
            // read again after each scroll so the test uses current bounds; the selection is not
            // updated until the loop ends.
            while (down && !PointInRect(area, at)) {
                AutoScrollAtCursor();
                GetDrawingAreaRect(&area);
                GetMouse(&mouse);
                at = PinnedPoint(&textRect, mouse);
                down = Button() != 0;
            }
            // A plain click therefore makes exactly one pass, unless the button is still down when
            // it is polled.
            if (!down)
                break;
        }
    }
    edit = TERecordPtr(*record);
    // Set before the idle call so that it starts from a zero caret time, not one left from before
    // the drag.
    edit->caretTime = 0;
    edit->highlightShown = 1;
    TEIdle(record);
    // Done last, when the final selection is stored, so the input window is placed for the new
    // caret.
    if (TEJapaneseMode())
        TEPlaceImeWindow(*record);
}
