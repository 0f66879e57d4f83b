// The key handler of the edited text and its type-ahead buffer.
#include "text/text_typing.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/cursors.h"
#include "render/default_service_procs.h"
#include "render/drawing_session.h"
#include "render/mac_primitives_text.h"
#include "text/text_layout.h"
#include "text/text_object_data.h"
#include "text/text_styles.h"
#include "text/text_hit.h"
#include "text/text_insert.h"
#include "text/text_selection.h"
#include "text/text_tabs.h"
#include "win/user_message.h"

namespace {

// The type-ahead buffer: never more than its limit, flushed when full.
char gBuffer[kTypeAheadLimit];
// Changed only through SetCount, so that the program variable holding the count stays equal to it.
// TEKeyBuffered stores at gBuffer[gCount], so it must be below kTypeAheadLimit when a key arrives.
int32_t gCount = 0;

void SetCount(int32_t count)
{
    gCount = count;
    SetAppGlobalShort(kAppGlobalTypeAheadCount, static_cast<int16_t>(count));
}

bool Japanese()
{
    return GetAppGlobalByte(kAppGlobalJapanese) != 0;
}

// A code inside either range for which TEKeyMove has no case still counts as a move key and is
// dropped there without touching the text.
bool IsMoveKey(int16_t key)
{
    return (key >= kKeyHome && key <= kKeyPageDown) || (key >= kKeyLeft && key <= kKeyDown);
}

// The style of the run holding the offset, and whether its font is double-byte.
bool DoubleByteFontAt(Handle record, int32_t offset)
{
    TextEditRecord* r = TERecordPtr(record);
    if (!r)
        return false;
    auto* sr = static_cast<const TextStyleRecord*>(HLock(r->styleRecord));
    auto* styles = static_cast<const TextStyle*>(HLock(r->styleTable));
    // The search result is used less one as an index; a result of 0 or less falls back to the
    // first run.
    int16_t run = TEFindRunInRecord(sr, offset) - 1;
    if (run < 0)
        run = 0;
    uint16_t index = TEStyleRuns(sr)[run].styleIndex;
    if (index >= sr->styleCount)
        return false;
    return IsDbcsFontNumber(styles[index].font) != 0;
}

// The byte kind at the offset, looked at from the start of its line so that a
// trail byte is never taken for a lead byte.
int16_t ByteTypeAt(Handle record, int32_t offset)
{
    TextEditRecord* r = TERecordPtr(record);
    if (!r || offset < 0 || offset >= r->textLength)
        return 0;
    // Scanning starts at the line start because a byte's kind depends on the bytes before it.
    // CharByteType takes a 16-bit distance, so past 32767 bytes the byte is looked at alone, at
    // distance 0.
    int32_t from = TELineStarts(r)[TEOffsetToLine(record, offset, 0)];
    if (from > offset || offset - from > 32767)
        from = offset;
    const char* text = static_cast<const char*>(HLock(r->text));
    return CharByteType(text + from, static_cast<int16_t>(offset - from));
}

// The block is a 16-bit count followed by one TextStyle. The result points into the handle's own
// memory, so a caller copies the style before the block is changed, as TEKey does.
TextStyle* TypingStyle(TextEditRecord* r)
{
    if (GetHandleSize(r->typingStyle) < static_cast<int32_t>(2 + sizeof(TextStyle)))
        return nullptr;
    auto* block = static_cast<uint8_t*>(HLock(r->typingStyle));
    uint16_t count;
    std::memcpy(&count, block, sizeof count);
    return count ? reinterpret_cast<TextStyle*>(block + 2) : nullptr;
}

// Zeroing the count alone is enough to make TypingStyle answer null; the style bytes stay behind.
void ClearTypingStyle(TextEditRecord* r)
{
    if (GetHandleSize(r->typingStyle) >= 2)
        std::memset(HLock(r->typingStyle), 0, 2);
}

bool Framed(const TextEditRecord* r, TextLayoutExtension* out)
{
    if (GetHandleSize(r->layoutExtension) < static_cast<int32_t>(sizeof(TextLayoutExtension)))
        return false;
    // The header is copied out before the test, so out can be filled even when the answer is
    // false.
    std::memcpy(out, HLock(r->layoutExtension), sizeof *out);
    return out->flags >= kExtensionToolOwned || (out->flags & kExtensionFrame);
}

// The frame record's first-word width (word 5 of the record after the
// header), 0 when there is none.
int16_t FirstWordWidth(const TextEditRecord* r)
{
    int32_t size = GetHandleSize(r->layoutExtension);
    if (size < static_cast<int32_t>(sizeof(TextLayoutExtension)))
        return 0;
    auto* extension = static_cast<TextLayoutExtension*>(HLock(r->layoutExtension));
    uint8_t* record = TEExtensionDataPtr(extension);
    uint8_t* end = reinterpret_cast<uint8_t*>(extension) + size;
    // Word 5 takes bytes 10 and 11, so at least 12 bytes must follow the header within the handle;
    // a shorter record counts as having no width.
    if (record + 2 * (kFrameFirstWordWidth + 1) > end)
        return 0;
    int16_t word;
    std::memcpy(&word, record + 2 * kFrameFirstWordWidth, sizeof word);
    return word;
}

Fixed LastWidth(const TextEditRecord* r)
{
    // Each width takes 4 bytes; a handle too small for lineCount entries gives 0 rather than a
    // read past its end.
    if (r->lineCount <= 0 || GetHandleSize(r->lineWidths) < 4 * r->lineCount)
        return 0;
    return static_cast<const PackedLong*>(HLock(r->lineWidths))[r->lineCount - 1];
}

// Answers where layout restarted, -1 when nothing changed.
int32_t DeleteKey(int16_t key, Handle record)
{
    TextEditRecord* r = TERecordPtr(record);
    if (r->textLength == 0)
        return -1;
    // TEKey sends backspace, escape and delete here; only delete removes forwards.
    bool backwards = key != kKeyDelete;
    // With the caret after a double-byte character this moves selStart back by two, so the
    // selection is no longer empty and the code below deletes it as a range. With the caret at 6
    // and the character at 4 and 5, start is 4, end 6 and deleted 2.
    if (backwards && Japanese())
        TEBackspaceDoubleByte(record);
    r = TERecordPtr(record);
    bool empty = r->selStart == r->selEnd;
    if (empty && !backwards) {
        if (r->selEnd >= r->textLength)
            return -1;
        r->selEnd += 1;
        // Kind 1 is the second byte of a double-byte character, so the deletion is widened to take
        // both halves. ByteTypeAt answers 0 at the text end, so selEnd cannot pass it.
        if (Japanese() && ByteTypeAt(record, r->selEnd) == 1)
            r->selEnd += 1;
        r = TERecordPtr(record);
    } else if (empty) {
        if (r->selStart <= 0)
            return -1;
        r->selStart -= 1;
    }
    int32_t start = r->selStart, end = r->selEnd, deleted = end - start;
    bool oneBack = backwards && empty && deleted == 1;

    // The style of what goes is kept for the next character typed.
    TextStyle kept{};
    // A single backspaced character has its style kept when it was the first of its run. Otherwise
    // the style is kept only if the selection covers exactly one whole run. Both lookups need the
    // old runs and selection, so they come before the text and runs are edited.
    bool keep = false;
    if (oneBack) {
        auto* sr = static_cast<const TextStyleRecord*>(HLock(r->styleRecord));
        int16_t run = TEFindRunInRecord(sr, start) - 1;
        if (run >= 0 && static_cast<int32_t>(TEStyleRuns(sr)[run].start) == start) {
            TEGetStyleAt(start + 1, &kept, record);
            keep = true;
        }
    }
    if (!keep)
        keep = TEGetStyleOfRunAt(&kept, record) == 1;

    char* text = static_cast<char*>(HLock(r->text));
    // The tail is moved down before the handle shrinks; shrinking first would cut off the bytes
    // still to be moved.
    std::memmove(text + start, text + end, static_cast<size_t>(r->textLength - end));
    r->textLength -= deleted;
    Handle h = r->text;
    SetHandleSize(&h, r->textLength);
    TEAdjustRunsForEdit(record, start + 1, -deleted);
    r = TERecordPtr(record);
    r->selEnd = r->selStart;
    if (keep) {
        kept.referenceCount = 0;
        TEKeepTypingStyle(record, &kept);
    }
    // Armed only for one character removed backwards, after the runs are adjusted and before
    // layout starts. TEKey later asks whether this stop fired to learn the last changed line.
    if (oneBack)
        TEArmIncrementalStop(start, -1);
    return TERecalcFrom(record, start);
}

// The text handle must already have room for textLength + 1 bytes, which TEKey arranges; the
// empty-selection branch moves the tail up by one without growing it. The kept style is applied in
// that branch only.
int32_t InsertKey(int16_t key, Handle record, const TextStyle* typing)
{
    TextEditRecord* r = TERecordPtr(record);
    int32_t start = r->selStart, end = r->selEnd, length = r->textLength;
    char* text = static_cast<char*>(HLock(r->text));
    if (start == end) {
        std::memmove(text + start + 1, text + start, static_cast<size_t>(length - start));
        text[start] = static_cast<char>(key);
        TEAdjustRunsForEdit(record, start, 1);
        r = TERecordPtr(record);
        r->selStart = r->selEnd = start + 1;
        r->textLength = length + 1;
        if (typing) {
            // The new character takes the kept style, laid out with the rest.
            int16_t suppressed = GetAppGlobalShort(kAppGlobalLayoutSuppressed);
            // Layout is held off so that TESetStyle does not run its own; TERecalcFrom below does
            // it once. Setting selStart back to start selects just the new character for the
            // style, and afterwards the caret goes behind it and the old suppression value
            // returns.
            SetAppGlobalShort(kAppGlobalLayoutSuppressed, 1);
            r->selStart = start;
            Handle h = record;
            TESetStyle(kTypingStyleMode, typing, 0, &h);
            r = TERecordPtr(record);
            r->selStart = r->selEnd = start + 1;
            SetAppGlobalShort(kAppGlobalLayoutSuppressed, suppressed);
        } else {
            TEArmIncrementalStop(start, 1);
        }
    } else {
        // The key takes the first selected byte and the tail closes up behind it. With length 10
        // and selection 3 to 7, the 3 bytes from 7 move to 4, and the new length is 10 - 4 + 1 =
        // 7.
        std::memmove(text + start + 1, text + end, static_cast<size_t>(length - end));
        text[start] = static_cast<char>(key);
        // The runs first lose the whole selection, then gain the one typed character.
        TEAdjustRunsForEdit(record, start + 1, -(end - start));
        TEAdjustRunsForEdit(record, start, 1);
        r = TERecordPtr(record);
        r->textLength = length - (end - start) + 1;
        r->selStart = r->selEnd = start + 1;
        Handle h = r->text;
        SetHandleSize(&h, r->textLength);
    }
    // Starting one character earlier matters when the insertion is at a line start: start - 1 is
    // then on the line above, whose break the new character can change.
    return TERecalcFrom(record, start > 0 ? start - 1 : 0);
}

} // namespace

int32_t TETypeAheadCount()
{
    return gCount;
}

// Answers 1 only when the selection matches one run exactly, the last run ending at textLength.
// With runs starting at 0, 5 and 9, selection 5 to 9 gives the second run's style, while 5 to 8
// gives 0 and leaves out alone.
int16_t TEGetStyleOfRunAt(TextStyle* out, Handle record)
{
    TextEditRecord* r = TERecordPtr(record);
    if (!out || !r)
        return 0;
    auto* sr = static_cast<const TextStyleRecord*>(HLock(r->styleRecord));
    auto* styles = static_cast<const TextStyle*>(HLock(r->styleTable));
    const StyleRun* runs = TEStyleRuns(sr);
    for (int32_t i = 0; i < sr->runCount; ++i) {
        if (static_cast<int32_t>(runs[i].start) != r->selStart)
            continue;
        int32_t end = i + 1 < sr->runCount ? static_cast<int32_t>(runs[i + 1].start) : r->textLength;
        if (end != r->selEnd || runs[i].styleIndex >= sr->styleCount)
            return 0;
        *out = styles[runs[i].styleIndex];
        return 1;
    }
    return 0;
}

// Only widens the selection; the deletion is DeleteKey's. Both the byte kind and the font of the
// run must say double-byte, otherwise the caret stays and one byte is removed.
void TEBackspaceDoubleByte(Handle record)
{
    TextEditRecord* r = TERecordPtr(record);
    if (!r || !Japanese() || r->selStart != r->selEnd || r->selStart < 2)
        return;
    int32_t last = r->selStart - 1;
    if (ByteTypeAt(record, last) == 1 && DoubleByteFontAt(record, last)) {
        r = TERecordPtr(record);
        r->selStart -= 2;
    }
}

// Moves an offset that falls between the two halves to the character's edge in the direction of
// travel. For a character at 4 and 5, offset 5 becomes 4 going left and 6 going right.
int32_t TESkipDoubleByteHalf(Handle record, int32_t offset, int16_t left)
{
    if (!DoubleByteFontAt(record, offset) || ByteTypeAt(record, offset) != 1)
        return offset;
    return left ? offset - 1 : offset + 1;
}

int16_t TEKey(int16_t key, Handle* recordRef)
{
    Handle record = recordRef ? *recordRef : 0;
    TextEditRecord* r = TERecordPtr(record);
    if (!r)
        return nilHandleErr;
    r->selectionAnchor = r->selStart;
    Handle text = r->text;
    // Room for one more byte is made before anything is edited, so a failure leaves the text and
    // the typing style as they were.
    if (SetHandleSize(&text, r->textLength + 1) != 0)
        return MemError();
    r = TERecordPtr(record);
    TextStyle typing{};
    TextStyle* pending = TypingStyle(r);
    bool hasTyping = pending != nullptr;
    if (pending)
        typing = *pending;
    // A typing style lasts for one key, move keys included. It is copied above and cleared before
    // the edit, because DeleteKey may store a new one.
    ClearTypingStyle(r);

    TextLayoutExtension extension{};
    // The first word's width, last line's width, line count and box are taken before the edit,
    // since layout overwrites them and the notification and redraw below compare old with new.
    bool framed = !GetAppGlobalShort(kAppGlobalLayoutSuppressed) && Framed(r, &extension);
    int16_t oldWidth = framed ? FirstWordWidth(r) : 0;
    Fixed oldLast = LastWidth(r);
    int16_t oldLines = r->lineCount;
    RECT before = r->destination;

    if (IsMoveKey(key)) {
        TEKeyMove(key, recordRef);
        return 0;
    }
    int32_t restart = -1;
    if (key == kKeyBackspace || key == kKeyEscape || key == kKeyDelete)
        restart = DeleteKey(key, record);
    else
        restart = InsertKey(key, record, hasTyping ? &typing : nullptr);
    r = TERecordPtr(record);
    // Takes back the spare byte when the key did not use it, as when there was nothing to delete.
    if (GetHandleSize(r->text) > r->textLength) {
        Handle h = r->text;
        SetHandleSize(&h, r->textLength);
    }
    // The old and new boxes are united so that the area the text has left is redrawn too.
    RECT box = r->destination;
    TEUniteRects(&box, before);
    TEInvalTextRect(&box, record);

    if (framed && !GetAppGlobalShort(kAppGlobalLayoutSuppressed)) {
        r = TERecordPtr(record);
        ExtensionNotification note{record, oldLines, 0};
        int16_t value = 0;
        // Value 1 means the line count changed or the last line became narrower; the latter sends
        // kLineCountUnchanged as the old count. A narrower first word adds 2, giving 3, but never
        // causes a notification by itself.
        if (r->lineCount != oldLines) {
            value = 1;
        } else if (LastWidth(r) < oldLast) {
            value = 1;
            note.oldLineCount = kLineCountUnchanged;
        }
        if (value && FirstWordWidth(r) < oldWidth)
            value |= 2;
        if (value)
            TENotifyExtensionTool(&note, value);
    }
    if (restart < 0)
        return 0;
    // The changed lines: from the line layout restarted at to the last one
    // it changed.
    r = TERecordPtr(record);
    TextLayoutState changed{};
    changed.firstLine = TEOffsetToLine(record, restart, 0);
    // If the incremental stop did not fire, everything down to the last line counts as changed.
    changed.lastLine = TEIncrementalStopFired() ? TELastChangedLine() : static_cast<int16_t>(r->lineCount - 1);
    changed.documentRect = before;
    return TEInvalChangedLines(record, &changed, 0);
}

void TEKeyBuffered(int16_t key, Handle* record)
{
    ObscureCursor();
    // These keys act on the record's own text and caret, so waiting characters must go in first.
    if (IsMoveKey(key) || key == kKeyDelete) {
        TEFlushTyping(record);
        TEKey(key, record);
        return;
    }
    if (key == kKeyBackspace) {
        // The buffer holds bytes, so dropping the last one could split a double-byte character.
        // After the flush the count is 0 and TEKey deletes from the record, where the byte kind
        // can be checked.
        if (Japanese())
            TEFlushTyping(record);
        if (gCount > 0)
            SetCount(gCount - 1);
        else
            TEKey(key, record);
        return;
    }
    gBuffer[gCount] = static_cast<char>(key);
    SetCount(gCount + 1);
    MSG waiting;
    // PM_NOREMOVE only looks at the queue. While more key messages wait, characters gather; the
    // last one, or a full buffer, flushes them, which also leaves room for the next store.
    if (gCount >= kTypeAheadLimit || !PeekMessage(&waiting, 0, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE))
        TEFlushTyping(record);
}

int16_t TEFlushTyping(Handle* record)
{
    int32_t count = gCount;
    // The count is taken and reset first, so the characters are not inserted again by a later
    // flush even if this one fails.
    SetCount(0);
    if (count <= 0)
        return 0;
    // The unsigned cast keeps character codes above 127 from turning into negative keys.
    if (count == 1)
        return TEKey(static_cast<uint8_t>(gBuffer[0]), record);
    // Several characters go in with one insertion and one layout.
    TextEditRecord* r = TERecordPtr(record ? *record : 0);
    if (!r)
        return nilHandleErr;
    // The selection is removed first, so that TEInsert works at a caret.
    if (r->selStart != r->selEnd)
        TEKey(kKeyBackspace, record);
    return TEInsert(gBuffer, count, record);
}

namespace {

// Lines before the first give 0 and lines past lineCount the text length, so callers may step over
// either end. A line equal to lineCount is read from the table, which therefore needs an entry
// after the last line.
int32_t LineStartOf(Handle record, int16_t line)
{
    TextEditRecord* r = TERecordPtr(record);
    if (line < 0)
        return 0;
    if (line > r->lineCount)
        return r->textLength;
    return TELineStarts(r)[line];
}

// The end of a line: the next line's start less one, at most the text end.
int32_t LineEndOf(Handle record, int16_t line)
{
    TextEditRecord* r = TERecordPtr(record);
    if (line >= r->lineCount - 1)
        return r->textLength;
    int32_t end = LineStartOf(record, static_cast<int16_t>(line + 1)) - 1;
    return end > r->textLength ? r->textLength : end;
}

// The offset on the line above (up) or below: the caret moved 3 pixels past
// the line's edge and hit-tested, kept inside the line it lands on.
int32_t VerticalNeighbour(Handle record, int32_t from, bool up)
{
    TextLayoutState state{};
    Handle buffer = TELockState(record, &state);
    RECT caret{};
    Fixed x = 0;
    TEOffsetToPoint(record, from, &caret, 0, &x, &state);
    POINT point{caret.left, static_cast<int16_t>(up ? caret.top - 3 : caret.bottom + 3)};
    StyleRunWalker walker{};
    int16_t line = 0;
    int32_t offset = TEPointToOffset(nullptr, &point, &line, &state, &walker);
    TEReleaseState(record, &state, buffer);
    EndDrawingFreeFontCache(state.fontCache);
    TextEditRecord* r = TERecordPtr(record);
    // A hit at the far end of a line can give the next line's start, so it is pulled back by one
    // to stay on the line hit.
    if (line >= 0 && line < r->lineCount - 1 && offset >= LineStartOf(record, static_cast<int16_t>(line + 1)))
        offset = LineStartOf(record, static_cast<int16_t>(line + 1)) - 1;
    if (offset < 0)
        offset = 0;
    return offset > r->textLength ? r->textLength : offset;
}

} // namespace

void TEKeyMove(int16_t key, Handle* recordRef)
{
    Handle record = recordRef ? *recordRef : 0;
    TextEditRecord* r = TERecordPtr(record);
    if (!r)
        return;
    bool shift = IsShiftKeyDown() != 0, ctrl = IsControlKeyDown() != 0;
    // In vertical text down steps to the next character and left to the next line, so the arrows
    // are renamed before the switch and the cases below serve both directions.
    if (r->layoutFlags & kLayoutVertical) {
        switch (key) {
        case kKeyLeft: key = kKeyDown; break;
        case kKeyRight: key = kKeyUp; break;
        case kKeyDown: key = kKeyRight; break;
        case kKeyUp: key = kKeyLeft; break;
        default: break;
        }
    }
    int32_t start = r->selStart, end = r->selEnd, length = r->textLength;
    bool wasEmpty = start == end;
    int32_t moved = 0;
    // Tells which end of the selection the key moves; with shift the other end stays.
    bool movesStart = true;
    switch (key) {
    case kKeyHome:
        moved = ctrl ? LineStartOf(record, TEOffsetToLine(record, start, 0)) : 0;
        break;
    case kKeyEnd:
        moved = ctrl ? LineEndOf(record, TEOffsetToLine(record, end, 0)) : length;
        movesStart = false;
        break;
    case kKeyPageUp:
        // Three lines up; a negative line gives offset 0 through LineStartOf.
        moved = LineStartOf(record, static_cast<int16_t>(TEOffsetToLine(record, start, 0) - 3));
        break;
    case kKeyPageDown: {
        int16_t line = static_cast<int16_t>(TEOffsetToLine(record, end, 0) + 3);
        moved = line >= r->lineCount ? length : LineEndOf(record, line);
        movesStart = false;
        break;
    }
    case kKeyLeft:
        if (start <= 0 && wasEmpty)
            return;
        // Without control or shift, a selection collapses to its start instead of moving a byte
        // further. The step is one byte, so it may land inside a double-byte character and is
        // corrected below.
        if (ctrl)
            moved = TEFindWordBreak(record, start, -1);
        else if (wasEmpty || shift)
            moved = start - 1;
        else
            moved = start;
        if (Japanese() && moved > 0)
            moved = TESkipDoubleByteHalf(record, moved, 1);
        break;
    case kKeyRight:
        if (end >= length && wasEmpty)
            return;
        if (ctrl)
            moved = TEFindWordBreak(record, end, 1);
        else if (wasEmpty || shift)
            moved = end + 1;
        else
            moved = end;
        if (Japanese() && moved < length)
            moved = TESkipDoubleByteHalf(record, moved, 0);
        movesStart = false;
        break;
    case kKeyUp: {
        int16_t line = TEOffsetToLine(record, start, 0);
        // Goes to the start of the line, or of the line above when already there.
        if (ctrl)
            moved = start == LineStartOf(record, line) ? LineStartOf(record, static_cast<int16_t>(line - 1))
                                                       : LineStartOf(record, line);
        else
            moved = VerticalNeighbour(record, start, true);
        break;
    }
    case kKeyDown: {
        int16_t line = TEOffsetToLine(record, end, 0);
        if (ctrl)
            moved = end == LineEndOf(record, line) && line + 1 < r->lineCount
                ? LineEndOf(record, static_cast<int16_t>(line + 1))
                : LineEndOf(record, line);
        else
            moved = VerticalNeighbour(record, end, false);
        movesStart = false;
        break;
    }
    default:
        return;
    }
    if (moved < 0)
        moved = 0;
    if (moved > length)
        moved = length;

    // The old highlight is removed while the record still holds the old selection.
    TEHideSelection(record);
    r = TERecordPtr(record);
    if (!shift) {
        r->selStart = r->selEnd = moved;
    } else if (movesStart) {
        int32_t other = end;
        // Ordering the two ends keeps selStart at or below selEnd. Left always moves the start, so
        // with 4 to 6 selected, shift and left give 3 to 6.
        r->selStart = moved < other ? moved : other;
        r->selEnd = moved < other ? other : moved;
    } else {
        int32_t other = start;
        r->selStart = moved < other ? moved : other;
        r->selEnd = moved < other ? other : moved;
    }
    r->selectionAnchor = moved;
    if (r->selStart != r->selEnd)
        TEHiliteRange(record, r->selStart, r->selEnd, 1);
    r = TERecordPtr(record);
    r->caretTime = 0;
    TEIdle(recordRef);
}
