// The caret and the highlight: drawing, hiding, blinking and activation.
#include <cstdint>

#include "core/cordic.h"
#include "core/fract.h"
#include "document/object_table.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/drawing_session.h"
#include "render/mac_primitives_inert.h"
#include "render/mac_primitives_rect.h"
#include "render/region_recording.h"
#include "shapes/kinds/arc_geometry.h"
#include "text/japanese.h"
#include "text/text_hit.h"
#include "text/text_typing.h"
#include "text/text_measure.h"
#include "text/text_selection.h"
#include "win/gdi.h"
#include "win/system.h"
#include "win/user_input.h"

namespace {

// 1.0 as a 16.16 fixed-point number.
constexpr Fixed kOne = 0x10000;
constexpr int16_t kCaretUpright = 0;
constexpr int16_t kCaretSlanted = 0x100;
constexpr int16_t kCaretBoxFlags = 3;  // the caret's height, down to the line's bottom

// Gives 0 when there is no port; callers then skip the drawing but still update the record.
HDC PortDeviceContext()
{
    const DrawPort* port = CurrentPort();
    return port != nullptr ? port->dc : 0;
}

// The field is wider than a 16-bit region handle, so only its low word counts; 0 means that no
// highlight region is held.
HRGN RegionOf(const TextEditRecord* edit)
{
    return static_cast<HRGN>(edit->highlightRegion & 0xFFFF);
}

// Frees the region without touching the screen; a caller that wants the highlight gone must invert
// it first. Zeroing the field keeps the handle from being deleted twice.
void ForgetRegion(TextEditRecord* edit)
{
    HRGN region = RegionOf(edit);
    if (region != 0)
        DeleteObject(region);
    edit->highlightRegion = 0;
}

// Rounds halves away from zero, the same on both sides: 1.5 gives 2 and -1.5 gives -2, where
// adding a half and shifting would give -1.
int32_t RoundFract(Fixed value)
{
    return value >= 0 ? (value + 0x8000) >> 16 : -((-value + 0x8000) >> 16);
}

// sin 10 degrees as a Fract.
Fract SlantSine()
{
    return FracCos(MacDegreesToRadians(10));
}

// The horizontal reach of the slant below and above a box's baseline.
void SlantReach(const RECT* box, Fixed ascent, int32_t* below, int32_t* above)
{
    // The part of the box under the baseline is its height less the ascent. For a box 20 high with
    // ascent 15, the slant's sine of about 0.174 gives a reach of 1 below and 3 above.
    Fract s = SlantSine();
    Fixed height = Long2Fix(box->bottom - box->top);
    *below = RoundFract(FracMul(s, height - ascent));
    *above = RoundFract(FracMul(s, ascent));
}

// An offset behind the final line break can fall on a line past the metrics, so the last measured
// line is used instead. Without metrics the ascent is 0, which puts the whole box below the
// baseline.
Fixed LineAscentAt(Handle record, TextLayoutState* state, int32_t offset)
{
    if (state->lineMetrics == nullptr || state->lineCount <= 0)
        return 0;
    int16_t line = TEOffsetToLine(record, offset, 0);
    if (line >= state->lineCount)
        line = static_cast<int16_t>(state->lineCount - 1);
    return state->lineMetrics[line].ascent;
}

// Draws (or, drawn again, erases) the caret in its cached box and shape.
void DrawCaretShape(const TextEditRecord* edit, Fixed ascent)
{
    // Both shapes invert pixels, so erasing works only with the same box, shape and ascent as the
    // drawing.
    if (edit->caretShape == kCaretSlanted)
        TEDrawSlantedCaret(&edit->caretRect, ascent);
    else
        XorFrameRect(&edit->caretRect);
}

// The caret of the offset computed anew, drawn and cached.
void ShowCaretAt(Handle record, TextEditRecord* edit, int32_t offset)
{
    TELockedState locked(record);
    RECT box;
    int16_t italic = TEOffsetToPoint(record, offset, &box, kCaretBoxFlags, nullptr, &locked.state);
    // The measuring may move the record, so the pointer passed in is replaced before anything is
    // cached through it.
    edit = TERecordPtr(record);
    edit->caretRect = box;
    bool vertical = (locked.state.layoutFlags & kLayoutVertical) != 0;
    // An italic style slants the caret in horizontal text only; vertical text gets the upright
    // box.
    edit->caretShape = italic && !vertical ? kCaretSlanted : kCaretUpright;
    DrawCaretShape(edit, LineAscentAt(record, &locked.state, offset));
    edit->highlightShown = 1;
    // The blink period in TEIdle counts from this moment.
    edit->caretTime = static_cast<int32_t>(GetTickCount());
}

// Uses the cached box, but for the slanted shape looks up the ascent at selStart again. The caret
// must therefore be erased before selStart or the line metrics change, or the second line would
// miss the first.
void EraseCachedCaret(Handle record, TextEditRecord* edit)
{
    if (edit->caretShape == kCaretSlanted)
        DrawSlantedCaret(&edit->caretRect, edit->selStart, record);
    else
        XorFrameRect(&edit->caretRect);
}

// Vertical text's highlight is worked out along its lines, as if they ran
// across: x down the box from its top, y leftwards from its right edge.
// Swapping the axes of a rectangle one way and back.
RECT AlongLines(const RECT& r, int16_t rightEdge)
{
    // With a right edge of 300, the box from 280 to 300 across and 10 to 40 down becomes 10 to 40
    // across and 0 to 20 down; FromLines turns that back into the first.
    return RECT{r.top, static_cast<int16_t>(rightEdge - r.right), r.bottom, static_cast<int16_t>(rightEdge - r.left)};
}

RECT FromLines(const RECT& r, int16_t rightEdge)
{
    return RECT{static_cast<int16_t>(rightEdge - r.bottom), r.left, static_cast<int16_t>(rightEdge - r.top), r.right};
}

// 0 for horizontal text, else the window x of the vertical box's right edge
// (the axes of the bands are then swapped back when recorded).
int16_t gVerticalEdge = 0;
// This switch, not the edge, tells RecordBand whether to turn a band. RecordHighlight sets both
// before the first band, and they keep their values until the next highlight.
bool gVerticalBands = false;

void RecordBand(const RECT& band, bool slantStart, bool slantEnd, Fixed ascent)
{
    if (gVerticalBands) {
        RECT turned = FromLines(band, gVerticalEdge);
        RecordRectInRgn(&turned);
        return;
    }
    if (!slantStart && !slantEnd) {
        RecordRectInRgn(&band);
        return;
    }
    // A slanted side follows the line of the slanted caret: its bottom corner moves left and its
    // top corner right. With reaches of 1 and 3, a left side at 100 runs from 99 at the bottom to
    // 103 at the top; an upright side stays put.
    int32_t below = 0, above = 0;
    SlantReach(&band, ascent, &below, &above);
    int16_t l0 = static_cast<int16_t>(slantStart ? band.left - below : band.left);
    int16_t l1 = static_cast<int16_t>(slantStart ? band.left + above : band.left);
    int16_t r0 = static_cast<int16_t>(slantEnd ? band.right - below : band.right);
    int16_t r1 = static_cast<int16_t>(slantEnd ? band.right + above : band.right);
    // The first corner is repeated as the fifth point to close the outline.
    POINT points[5] = {{l0, band.bottom}, {l1, band.top}, {r1, band.top}, {r0, band.bottom}, {l0, band.bottom}};
    RecordPolygonInRgn(points, 5);
}

// The shapes of a highlight from start to end into region.
void RecordHighlight(Handle record, TextLayoutState* state, int32_t start, int32_t end, HRGN region)
{
    // The highlight is built from up to three kinds of band: the first line from start onward,
    // full lines between, and a tail on the last line.
    TextEditRecord* edit = TERecordPtr(record);
    int16_t first = TEOffsetToLine(record, start, 0);
    int16_t last = TEOffsetToLine(record, end, first);
    // True when the range ends behind a return that closes the text, as at offset 3 of two letters
    // and a return. The end then stands on a line with no characters.
    bool emptyLastLine = end >= state->textLength && end > 0 && state->text[end - 1] == '\r';
    RECT b1, b2;
    bool slant1 = TEOffsetToPoint(record, start, &b1, kCaretBoxFlags, nullptr, state) != 0;
    bool slant2 = TEOffsetToPoint(record, end, &b2, kCaretBoxFlags, nullptr, state) != 0;
    bool vertical = (state->layoutFlags & kLayoutVertical) != 0;
    edit = TERecordPtr(record);
    edit->caretRect = b1;
    gVerticalBands = vertical;
    gVerticalEdge = state->windowRect.right;
    // The boxes are turned so that the band arithmetic below serves both directions; slants are
    // dropped because turned bands are plain rectangles.
    if (vertical) {
        slant1 = slant2 = false;
        b1 = AlongLines(b1, gVerticalEdge);
        b2 = AlongLines(b2, gVerticalEdge);
    }
    // A view scale of 0 counts as no scaling.
    Fixed scale = state->viewScale != 0 ? state->viewScale : kOne;
    Fixed ascent = LineAscentAt(record, state, start);
    int16_t textLeft = vertical ? state->windowRect.top : state->windowRect.left;
    // The right edge is rounded from the sum, not from two rounded parts: an inset of 0.4 and a
    // width of 10.4 reach 11, not 10.
    auto edges = [&](int16_t line, int16_t* left, int16_t* right) {
        Fixed inset = 0, change = 0;
        Fixed width = TELineWidth(&inset, &change, line, state) + change;
        if (scale != kOne) {
            inset = FixMul(inset, scale);
            width = FixMul(width, scale);
        }
        *left = static_cast<int16_t>(textLeft + RoundFract(inset));
        *right = static_cast<int16_t>(textLeft + RoundFract(inset + width));
    };

    OpenRgnRecording(region);
    if (first == last && !emptyLastLine) {
        RECT band = {b1.left, b1.top, b2.right, b1.bottom};
        RecordBand(band, slant1, slant2, ascent);
        CloseRgnRecording();
        return;
    }
    int16_t left = 0, right = 0;
    edges(first, &left, &right);
    RECT band = b1;
    // A line selected to its end reaches one pixel past its width, unless the band starts right at
    // that end, where it stays empty.
    band.right = right != band.left ? static_cast<int16_t>(right + 1) : right;
    // From the very start of the text the band begins at the line's own edge, not at the caret
    // box.
    if (start == 0)
        band.left = left;
    RecordBand(band, slant1, false, ascent);
    int16_t bottom = band.bottom;
    Fixed below = 0;
    for (int16_t line = static_cast<int16_t>(first + 1); line < last; ++line) {
        // Heights are summed before scaling and rounding, so errors don't pile up: three lines of
        // 10.4 end at 10, 21 and 31. Starting each band at the previous bottom leaves no gaps.
        below += state->lineMetrics[line].height;
        edges(line, &left, &right);
        RECT full = {left, bottom, static_cast<int16_t>(right + 1),
                     static_cast<int16_t>(b1.bottom + RoundFract(scale != kOne ? FixMul(below, scale) : below))};
        RecordBand(full, false, false, ascent);
        bottom = full.bottom;
    }
    // When the range ends exactly where a line begins, nothing on that line is selected and no
    // tail is needed, except for the empty line after a closing return.
    bool endsAtLineStart = last < state->lineCount && end == TELineStart(state, last);
    if (!endsAtLineStart || emptyLastLine) {
        // The last line can lie one past the measured lines, so its edges then come from the final
        // one.
        edges(last < state->lineCount ? last : static_cast<int16_t>(state->lineCount - 1), &left, &right);
        RECT tail = {left, bottom, b2.right, b2.bottom};
        if (end >= state->textLength && !emptyLastLine)
            tail.right = static_cast<int16_t>(right + 1);
        if (emptyLastLine)
            tail = RECT{left, bottom, static_cast<int16_t>(right + 1), b2.bottom};
        RecordBand(tail, false, slant2 && !emptyLastLine, ascent);
    }
    CloseRgnRecording();
}

} // namespace

void TEDrawSlantedCaret(const RECT* box, Fixed ascent)
{
    HDC dc = PortDeviceContext();
    if (box == nullptr || dc == 0)
        return;
    int32_t below = 0, above = 0;
    SlantReach(box, ascent, &below, &above);
    // This mode with a black pen inverts the pixels under the line, so drawing it a second time
    // restores them. The old mode and pen go back afterwards because the context belongs to the
    // port.
    int oldMode = SetROP2(dc, R2_NOTXORPEN);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveTo(dc, box->left - below, box->bottom);
    LineTo(dc, box->left + above, box->top);
    SelectObject(dc, oldPen);
    SetROP2(dc, oldMode);
}

void DrawSlantedCaret(const RECT* caret, int32_t position, Handle record)
{
    if (caret == nullptr || TERecordPtr(record) == nullptr)
        return;
    RECT box = *caret;  // the record may move while its state is locked
    Fixed ascent = 0;
    {
        TELockedState locked(record);
        ascent = LineAscentAt(record, &locked.state, position);
    }
    TEDrawSlantedCaret(&box, ascent);
}

// Shows or updates the highlight of a range, or the caret when both ends are equal. With force 0
// an existing highlight is switched off instead; otherwise just the difference from the held
// region is inverted.
void TEHiliteRange(Handle record, int32_t start, int32_t end, uint8_t force)
{
    TextEditRecord* edit = TERecordPtr(record);
    if (edit == nullptr)
        return;
    if (start == end) {
        ForgetRegion(edit);
        ShowCaretAt(record, edit, start);
        return;
    }
    HDC dc = PortDeviceContext();
    // Inverting the same region again removes the highlight from the screen, after which the
    // region is freed.
    if (force == 0 && RegionOf(edit) != 0) {
        if (dc != 0)
            InvertRgn(dc, RegionOf(edit));
        ForgetRegion(edit);
        edit->highlightShown = 0;
        return;
    }
    if (start > end) {
        int32_t t = start;
        start = end;
        end = t;
    }
    HRGN fresh = CreateRectRgn(0, 0, 0, 0);
    if (fresh == 0)
        return;
    {
        TELockedState locked(record);
        if (end > locked.state.textLength)
            end = locked.state.textLength;
        if (start < 0)
            start = 0;
        RecordHighlight(record, &locked.state, start, end, fresh);
        edit = TERecordPtr(record);
        // An empty region stands for nothing highlighted yet, so the first difference is the whole
        // new shape.
        if (RegionOf(edit) == 0)
            edit->highlightRegion = static_cast<uint16_t>(CreateRectRgn(0, 0, 0, 0));
        HRGN old = RegionOf(edit);
        HRGN change = CreateRectRgn(0, 0, 0, 0);
        dc = PortDeviceContext();
        if (change != 0 && old != 0) {
            // If 3 to 8 was lit and 3 to 10 is wanted, only 8 to 10 flips, which avoids flicker on
            // the rest.
            CombineRgn(change, fresh, old, RGN_XOR);
            if (edit->active >= 0 && IsObjectIdInUse(locked.state.objectId)
                && GetObjectRecord(locked.state.objectId)->fillPattern == 0)
                SetHiliteModeStub();
            if (dc != 0)
                InvertRgn(dc, change);
            // The held region must match what is on the screen, as the next call takes its
            // difference from it.
            CombineRgn(old, fresh, 0, RGN_COPY);
        }
        if (change != 0)
            DeleteObject(change);
    }
    DeleteObject(fresh);
}

void TEHideSelection(Handle record)
{
    TextEditRecord* edit = TERecordPtr(record);
    if (edit == nullptr)
        return;
    LiveDrawHooks()->beginSession();
    edit = TERecordPtr(record);
    if (edit->active) {
        HDC dc = PortDeviceContext();
        if (RegionOf(edit) != 0) {
            if (dc != 0)
                InvertRgn(dc, RegionOf(edit));
        } else if (edit->highlightShown) {
            if (edit->selStart != edit->selEnd)
                TEHiliteRange(record, edit->selStart, edit->selEnd, 0);
            else
                EraseCachedCaret(record, edit);
        }
        edit = TERecordPtr(record);
        edit->highlightShown = 0;
        // A time of 0 makes the next TEIdle on an active record act at once, without waiting out a
        // blink.
        edit->caretTime = 0;
    }
    // Done outside the active test, so an inactive record gives up its region too.
    ForgetRegion(edit);
    LiveDrawHooks()->endSession();
}

// Does nothing on a record that is already active, so its blink isn't disturbed. A tick of 0 shows
// the caret at once; a tick of 1000 with a blink time of 500 holds it back until the clock passes
// 1500.
void TEActivateAt(Handle* record, int32_t tick)
{
    if (record == nullptr)
        return;
    TextEditRecord* edit = TERecordPtr(*record);
    if (edit == nullptr || edit->active)
        return;
    // Must be set before TEIdle, which returns at once on an inactive record.
    edit->active = 1;
    edit->highlightShown = 0;
    edit->caretTime = tick;
    TEIdle(record);
}

void TEActivate(Handle* record)
{
    TEActivateAt(record, 0);
}

void TEDeactivate(Handle record)
{
    // Hiding comes first because TEHideSelection erases only while the record is active; clearing
    // the flag sooner would leave the highlight on the screen.
    TEHideSelection(record);
    TextEditRecord* edit = TERecordPtr(record);
    if (edit != nullptr)
        edit->active = 0;
}

// Flushes pending typing, then blinks the caret or shows the range's highlight. Returns 1 only
// when the caret was switched on or off.
int16_t TEIdle(Handle* record)
{
    if (record == nullptr)
        return 0;
    TextEditRecord* edit = TERecordPtr(*record);
    if (edit == nullptr || !edit->active)
        return 0;
    LiveDrawHooks()->beginSession();
    TEFlushTyping(record);
    int16_t changed = 0;
    // The flush may have moved the record and changed its selection, so both are read afresh.
    edit = TERecordPtr(*record);
    if (edit->selStart == edit->selEnd) {
        auto now = static_cast<int32_t>(GetTickCount());
        if (edit->caretTime == 0 || edit->caretTime + static_cast<int32_t>(GetCaretBlinkTime()) < now) {
            if (edit->highlightShown) {
                EraseCachedCaret(*record, edit);
                edit = TERecordPtr(*record);
                edit->highlightShown = 0;
                // Restarting the clock gives the dark phase a full blink period too.
                edit->caretTime = now;
            } else {
                ShowCaretAt(*record, edit, edit->selStart);
            }
            changed = 1;
        }
    } else {
        // A range doesn't blink: it is drawn once, with force 1 so that a region already held
        // isn't switched off.
        if (!edit->highlightShown) {
            TEHiliteRange(*record, edit->selStart, edit->selEnd, 1);
            edit = TERecordPtr(*record);
            // TEHiliteRange doesn't set this flag on the path that draws a range; without it the
            // highlight would be worked out again at each idle.
            edit->highlightShown = 1;
        }
    }
    ImeFollowCaret(*record);
    if (changed)
        TEKeepCaretInView(record);
    LiveDrawHooks()->endSession();
    return changed;
}
