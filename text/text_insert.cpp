/*
 * Replaces, inserts, deletes or re-lays out a record's text and tells the tool behind its layout
 * extension what moved. TESetText, TEInsert and TECalText note the old line count and watched
 * value first, hand the work to the layout code, then compare the new state with the noted one to
 * choose a notification code. Layout can resize the record, so its pointer is fetched again after
 * such calls. While the layout-suppressed global is set, these three send no notification.
 * Deletion is routed through the typing code as a backspace.
 */
#include "text/text_insert.h"

#include <algorithm>
#include <cstring>

#include "core/app_globals.h"
#include "document/object_bookkeeping.h"
#include "text/text_attributes.h"
#include "text/text_layout.h"
#include "text/text_object_data.h"
#include "text/text_record.h"
#include "text/text_styles.h"
#include "text/text_tabs.h"
#include "text/text_typing.h"

namespace {

constexpr int32_t kVarLayoutHint = 300;

// The watch of a tool-owned layout: the record asks for notifications when
// its layout flags have bit 1 and its extension is a frame or a tool's.
const TextLayoutExtension* WatchedExtension(const TextEditRecord* r)
{
    // The size test comes before the lock and the cast, so the flags read below lie inside the
    // block.
    if ((r->layoutFlags & kLayoutExtension) == 0
        || GetHandleSize(r->layoutExtension) < static_cast<int32_t>(sizeof(TextLayoutExtension)))
        return nullptr;
    const auto* extension = static_cast<const TextLayoutExtension*>(HLock(r->layoutExtension));
    if (!extension || (extension->flags < kExtensionToolOwned && (extension->flags & kExtensionFrame) == 0))
        return nullptr;
    return extension;
}

bool AsksForNotifications(const TextEditRecord* r)
{
    return WatchedExtension(r) != nullptr;
}

// Word 5 of the extension's tool record, when the block holds it.
int16_t WatchedValue(const TextEditRecord* r)
{
    const TextLayoutExtension* extension = WatchedExtension(r);
    if (!extension)
        return 0;
    // Word 5 takes bytes 10 and 11 of the tool's data, so 12 bytes must fit before the block ends;
    // a shorter block answers 0. The copy avoids relying on the data's alignment.
    const uint8_t* data = TEExtensionDataPtr(const_cast<TextLayoutExtension*>(extension));
    const auto* base = reinterpret_cast<const uint8_t*>(extension);
    if (data + 12 > base + GetHandleSize(r->layoutExtension))
        return 0;
    int16_t value = 0;
    std::memcpy(&value, data + 10, sizeof value);
    return value;
}

Fixed LastLineWidth(const TextEditRecord* r)
{
    // Widths take four bytes a line. A table shorter than the line count answers 0 instead of
    // being read past its end.
    if (r->lineCount <= 0 || GetHandleSize(r->lineWidths) < 4 * r->lineCount)
        return 0;
    const auto* widths = static_cast<const PackedLong*>(HLock(r->lineWidths));
    return widths ? static_cast<Fixed>(widths[r->lineCount - 1]) : 0;
}

bool LayoutDeferred()
{
    return GetAppGlobalShort(kAppGlobalLayoutSuppressed) != 0;
}

void Notify(Handle record, int32_t oldLineCount, int16_t code)
{
    ExtensionNotification notification{record, oldLineCount, 0};
    TENotifyExtensionTool(&notification, code);
}

// The pending typing style, its count cleared; false when there is none.
bool TakeTypingStyle(TextEditRecord* r, TextStyle* out)
{
    // The block is a two-byte count followed by one TextStyle. Zeroing the count after the copy
    // makes the pending style serve a single insertion.
    auto* block = static_cast<uint8_t*>(HLock(r->typingStyle));
    if (!block || GetHandleSize(r->typingStyle) < static_cast<int32_t>(2 + sizeof(TextStyle)))
        return false;
    uint16_t count = 0;
    std::memcpy(&count, block, sizeof count);
    if (count == 0)
        return false;
    std::memcpy(out, block + 2, sizeof *out);
    count = 0;
    std::memcpy(block, &count, sizeof count);
    return true;
}

void ClearTypingStyle(TextEditRecord* r)
{
    if (auto* block = static_cast<uint8_t*>(HLock(r->typingStyle)); block && GetHandleSize(r->typingStyle) >= 2)
        std::memset(block, 0, 2);
}

} // namespace

void TESetText(const char* text, int32_t length, Handle* record)
{
    TextEditRecord* r = record ? TERecordPtr(*record) : nullptr;
    if (!r || length < 0 || (length > 0 && !text))
        return;
    // Selection and length are zeroed before the insertion, so TEInsertRawText puts the new
    // characters at offset 0 and carries none of the old ones along.
    r->selStart = r->selEnd = 0;
    r->textLength = 0;
    ClearTypingStyle(r);
    bool notify = AsksForNotifications(r);
    int16_t watched = notify ? WatchedValue(r) : 0;
    int16_t oldLines = r->lineCount;
    Handle styleRecord = r->styleRecord;
    // Room for one run and its sentinel. If the resize fails the call ends here, with the text
    // length already 0.
    if (SetHandleSize(&styleRecord, static_cast<int32_t>(sizeof(TextStyleRecord) + 2 * sizeof(StyleRun))) != 0)
        return;
    r = TERecordPtr(*record);
    auto* styles = static_cast<TextStyleRecord*>(HLock(r->styleRecord));
    styles->runCount = 1;
    styles->styleCount = 1;
    TEStyleRuns(styles)[0] = StyleRun{0, 0};
    // The sentinel starts one past the empty text. TEInsertRawText then shifts it by the inserted
    // length: five characters move it from 1 to 6.
    TEStyleRuns(styles)[1] = StyleRun{1, kStyleRunSentinel};
    TEInsertRawText(text, length, *record);
    if (!LayoutDeferred() && notify)
        Notify(*record, oldLines, WatchedValue(TERecordPtr(*record)) < watched ? 3 : 1);
}

int16_t TEInsert(const char* text, int32_t length, Handle* record)
{
    TextEditRecord* r = record ? TERecordPtr(*record) : nullptr;
    if (!r || length < 0 || (length > 0 && !text))
        return 0;
    RaiseChangeCounter();
    int32_t insertion = r->selStart;
    RECT oldRect = r->destination;
    int32_t oldLines = r->lineCount;
    bool notify = AsksForNotifications(r);
    int16_t watched = notify ? WatchedValue(r) : 0;
    Fixed lastWidth = notify ? LastLineWidth(r) : 0;

    TextStyle typing;
    if (TakeTypingStyle(r, &typing)) {
        // With layout suppressed, TERecalcFrom returns at once, so no lines are broken while the
        // new characters still have their neighbours' style. The previous value is put back, as a
        // caller may have suppressed layout itself.
        int16_t deferred = GetAppGlobalShort(kAppGlobalLayoutSuppressed);
        SetAppGlobalShort(kAppGlobalLayoutSuppressed, 1);
        TEInsertRawText(text, length, *record);
        SetAppGlobalShort(kAppGlobalLayoutSuppressed, deferred);
        // TEInsertRawText leaves the caret after the insertion. Moving only the start back selects
        // the new characters for TESetStyle: three characters inserted at 10 give 10 to 13, and
        // the caret ends at 13.
        TERecordPtr(*record)->selStart = insertion;
        int16_t notifyDeferred = GetAppGlobalShort(kAppGlobalNotifyDeferred);
        SetAppGlobalShort(kAppGlobalNotifyDeferred, 1);
        TESetStyle(static_cast<int32_t>(kModeAllAttributes), &typing, 0, record);
        SetAppGlobalShort(kAppGlobalNotifyDeferred, notifyDeferred);
        r = TERecordPtr(*record);
        r->selStart = r->selEnd;
    } else {
        // The layout may relay out only what the insertion touched.
        SetAppGlobalShort(kVarLayoutHint, 0x101);
        TEInsertRawText(text, length, *record);
        SetAppGlobalShort(kVarLayoutHint, 0);
    }
    r = TERecordPtr(*record);
    // The old box is united with the new one so that a box which moved or shrank is still covered.
    RECT united = oldRect;
    TEUniteRects(&united, r->destination);
    TEInvalTextRect(&united, *record);
    if (!LayoutDeferred() && notify) {
        // Codes add up: 1 for a changed line count or a narrower last line, 2 more for a lower
        // watched value. With equal counts, a wider last line and a watched value falling from 40
        // to 30, code 2 is sent; code 0 sends nothing.
        int16_t code = 0;
        if (r->lineCount != oldLines) {
            code = 1;
        } else if (oldLines != 0 && LastLineWidth(r) < lastWidth) {
            code = 1;
            oldLines = kLineCountUnchanged;
        }
        if (WatchedValue(r) < watched)
            code = static_cast<int16_t>(code + 2);
        if (code != 0)
            Notify(*record, oldLines, code);
    }
    // The changed lines: from the line of the word boundary before the
    // insertion point (one line earlier for Japanese text) to the last line
    // the layout changed.
    int32_t boundary = TEFindWordBreak(*record, insertion, -1);
    // The break is a word's first character. The offset before it may lie on the previous line,
    // which changes too when the word moves up.
    if (boundary != 0)
        --boundary;
    r = TERecordPtr(*record);
    TextLayoutState changed{};
    changed.firstLine = TEOffsetToLine(*record, std::max<int32_t>(boundary, 0), 0);
    if (GetAppGlobalByte(kAppGlobalJapanese) != 0 && changed.firstLine > 0)
        --changed.firstLine;
    // If the layout stopped early, later lines kept their breaks and only the changed ones are
    // redrawn; otherwise redrawing runs to the last line.
    changed.lastLine = TEIncrementalStopFired() ? TELastChangedLine() : static_cast<int16_t>(r->lineCount - 1);
    changed.documentRect = oldRect;
    return TEInvalChangedLines(*record, &changed, 0);
}

void TEDeleteSelection(Handle* record)
{
    TextEditRecord* r = record ? TERecordPtr(*record) : nullptr;
    if (!r || r->selStart == r->selEnd)
        return;
    RaiseChangeCounter();
    // Typing still held back is flushed before the backspace, character 8, goes to TEKey, so the
    // two edits stay in order.
    TEFlushTyping(record);
    TEKey(8, record);
}

void TECalText(Handle* record)
{
    TextEditRecord* r = record ? TERecordPtr(*record) : nullptr;
    if (!r)
        return;
    int32_t oldLines = r->lineCount;
    bool notify = AsksForNotifications(r);
    int16_t watched = notify ? WatchedValue(r) : 0;
    // An empty text skips the layout and just loses its lines. The notification below is still
    // sent for it.
    if (r->textLength != 0)
        TERecalcFrom(*record, 0);
    else
        r->lineCount = 0;
    if (LayoutDeferred() || !notify)
        return;
    r = TERecordPtr(*record);
    int16_t code = WatchedValue(r) < watched ? 3 : 1;
    // An equal line count is passed as kLineCountUnchanged. Unlike TEInsert, this call has no code
    // 0: a watching tool hears of each layout, with 3 if the watched value fell and 1 if not.
    if (r->lineCount == oldLines)
        oldLines = kLineCountUnchanged;
    Notify(*record, oldLines, code);
}
