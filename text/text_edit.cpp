/*
 * Turns a text object's stored bytes into an edit record and writes the record back when editing
 * ends. Opening resets the record, then either copies the stored styles and line layout or builds
 * one plain style and lays the characters out afresh. Program variable 46 names the object being
 * edited, and a static state keeps what a commit needs besides the record. BeginTextEdit and
 * EndTextEdit run these steps on the global record and store its handle again afterwards, because
 * resizing may replace it. Record pointers are fetched again after resizes for the same reason.
 */
#include "text/text_edit.h"

#include <algorithm>
#include <cstring>

#include "core/alerts.h"
#include "core/app_globals.h"
#include "core/memory.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/document_state.h"
#include "document/object_data.h"
#include "document/object_disposal.h"
#include "document/object_fields.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/undo_record.h"
#include "render/bit_cache.h"
#include "render/document_draw.h"
#include "render/draw_hooks.h"
#include "render/mac_primitives_text.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shapes/kinds/style_registry.h"
#include "shell/document/document_window.h"
#include "text/text_attributes_internal.h"
#include "text/text_edit_internal.h"
#include "text/text_insert.h"
#include "text/text_layout.h"
#include "text/text_object_draw.h"
#include "text/paint_text.h"
#include "text/text_selection.h"
#include "text/text_styles.h"
#include "text/text_typing.h"
#include "text/text_object_data.h"
#include "win/gdi.h"
#include "win/system.h"

namespace {

// Program variables of the editing session.
constexpr int32_t kVarQuiet = 20;
// Holds an object id, with -1 for none.
constexpr int32_t kVarPaintObject = 35;
// Holds the id of the object being edited, with -1 for none; TEEditedObject reads it and
// EndTextEdit writes back the commit's result.
constexpr int32_t kVarEditedText = 46;
constexpr int32_t kVarMode = 29;
constexpr int32_t kVarMetricTabs = 57;
constexpr int32_t kVarColorPair = 160;
constexpr int32_t kVarAttachedOwner = 194;
constexpr int32_t kVarKeepSelection = 196;
constexpr int32_t kVarRedrawLayer = 244;
constexpr int32_t kVarDefaultsTool = 297;
constexpr int32_t kVarLayoutTool = 308;

constexpr int16_t kPaintEditing = 30;
// Added to draw modes 0 to 7 when a text opens, so mode 1 becomes 9; modes from 8 up are left as
// they are.
constexpr uint8_t kPatternModes = 8;

constexpr int32_t kMsgEditOpened = 92;
constexpr int32_t kMsgEditCommitted = 93;
constexpr int32_t kMsgTextDefaults = 148;
constexpr int32_t kMsgBeforeCommit = 178;
constexpr int16_t kEditBroadcastWhich = 1;
constexpr uint32_t kEditBroadcastMask = 0x20000;

// These five go to the alert as its location, so the same out-of-memory alert tells which stage of
// opening or committing failed.
constexpr int32_t kOpenNoMemory = -98001;
constexpr int32_t kOpenSimple = -98002;
constexpr int32_t kOpenFull = -98003;
constexpr int32_t kOpenBlocks = -98004;
constexpr int32_t kCommitNoMemory = -98005;
constexpr int32_t kOpenFailedAlert = 58;
constexpr int32_t kCommitFailedAlert = 59;

constexpr Fixed kDefaultTabInterval = 36 * kFixedOne;
// 37.5 points, built from a whole and a half unit so that the constant stays in integer
// arithmetic.
constexpr Fixed kMetricTabInterval = 37 * kFixedOne + kFixedOne / 2;

// What an edit must remember outside its record. The two flags stay as set until their setters are
// called again; a commit reads them without resetting them.
struct EditState {
    // Nonzero leaves an emptied text object in place at commit instead of disposing it.
    int16_t keepEmpty = 0;
    uint8_t leavingPaint = 0;
    // The paint object's rectangle as it was when the text opened, handed to CommitPaintText
    // later. It is refreshed only while the mode is paint editing.
    RECT savedPaintRect{};
    // The edited object's rectangle when its edit opened (it follows the
    // record while the text changes), for a commit that cannot write back.
    int16_t openedObject = -1;
    // Left, top, right, bottom, in the order of ObjectRecord's bounds.
    int16_t openedBounds[4] = {};
};

EditState& Edit()
{
    static EditState state;
    return state;
}

uint8_t Quiet()
{
    return GetAppGlobalByte(kVarQuiet);
}

void BroadcastEditMessage(int32_t message)
{
    BroadcastToolMessage(message, kEditBroadcastWhich, kEditBroadcastMask, nullptr, 0);
}

// Copies the variable's first four bytes as they lie, since a tool code is wider than the short
// and byte accessors.
uint32_t ToolCodeIn(int32_t variable)
{
    uint32_t code = 0;
    std::memcpy(&code, AppGlobalAddress(variable), sizeof code);
    return code;
}

// A zero code or a code with no matching tool means there is nobody to tell, and the message is
// dropped without an error.
void SendToNamedTool(int32_t variable, int32_t message, Handle record)
{
    uint32_t code = ToolCodeIn(variable);
    if (code == 0)
        return;
    int16_t tool = FindToolIndex(code);
    if (tool >= 0)
        SendToolMessage(tool, nullptr, message, static_cast<intptr_t>(record));
}

// The document rectangle the edited text has to repaint. Opening starts it at the text's box, and
// a commit invalidates it or passes it on to the owner's restoring.
RECT PendingInvalidRect()
{
    RECT r;
    std::memcpy(&r, TheDocumentState().textRect, sizeof r);
    return r;
}

void SetPendingInvalidRect(const RECT& r)
{
    std::memcpy(TheDocumentState().textRect, &r, sizeof r);
}

RECT ObjectRect(const ObjectRecord* object)
{
    return RECT{object->bounds[0], object->bounds[1], object->bounds[2], object->bounds[3]};
}

RECT ObjectFractions(const ObjectRecord* object)
{
    return RECT{static_cast<int16_t>(object->boundsFrac[0]), static_cast<int16_t>(object->boundsFrac[1]),
                static_cast<int16_t>(object->boundsFrac[2]), static_cast<int16_t>(object->boundsFrac[3])};
}

// Cuts the ruler down to its fixed part, which drops explicit stops and leaves only the regular
// interval. If the resize fails, the fields are not written.
void ResetTabRuler(Handle ruler)
{
    if (SetHandleSize(&ruler, static_cast<int32_t>(sizeof(TabRuler))) != 0)
        return;
    auto* r = static_cast<TabRuler*>(HLock(ruler));
    r->interval = GetAppGlobalShort(kVarMetricTabs) != 0 ? kMetricTabInterval : kDefaultTabInterval;
    r->stopCount = 0;
}

// Points the style record's handle words at the record's own blocks.
void RelinkStyleRecord(TextEditRecord* r)
{
    // The style record carries copies of handles that belong to the edit record. After a load
    // those words are whatever was stored with the document, so they must be replaced before
    // anything follows them. A block shorter than the structure is left alone.
    auto* styles = static_cast<TextStyleRecord*>(HLock(r->styleRecord));
    if (!styles || GetHandleSize(r->styleRecord) < static_cast<int32_t>(sizeof(TextStyleRecord)))
        return;
    styles->styleTable = r->styleTable;
    styles->lineMetrics = r->lineMetrics;
    styles->nullStyle = r->nullStyle;
}

// The reader's view of a text object's data: its head and, where the data
// pass the stored-data checks, where each part lies.
struct StoredText {
    // Points into the object's own data rather than a copy, so it holds only while those data are
    // neither resized nor moved.
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    TextAttributes head{};
    // Starts as damaged, so a read that stops before the check does not count as sound.
    int16_t check = kTextDataDamaged;
    TextDataLayout layout;
    // Filled only when the check passes and the layout is extended; otherwise it stays zero.
    TextExtendedHeader header{};
};

// Tests whether count bytes at offset lie inside size. The subtraction comes after the first
// comparison, so nothing wraps: with offset 90, count 20 and size 100, 90 passes but 20 exceeds
// the 10 bytes left, giving false.
bool Fits(uint64_t offset, uint64_t count, uint32_t size)
{
    return offset <= size && count <= size - offset;
}

// The head, and the layout of the parts; false without data or head.
bool ReadStoredText(int16_t object, StoredText* out)
{
    out->size = GetObjectRecord(object)->dataSize;
    out->data = static_cast<const uint8_t*>(GetObjectDataPtr(object));
    if (!out->data || out->size < sizeof(TextAttributes))
        return false;
    std::memcpy(&out->head, out->data, sizeof out->head);
    // Damaged parts do not make the read fail. The result is kept in check, because simple loading
    // can still use the head and the characters.
    out->check = CheckTextObjectData(out->data, out->size, &out->layout);
    if (out->check != kTextDataDamaged && out->layout.extended)
        std::memcpy(&out->header, out->data + out->layout.headerAt, sizeof out->header);
    return true;
}

// Separates data that LoadExtendedBlocks can copy as they are from older data that
// ConvertOlderLayout must rebuild.
bool HasTaggedLayout(const StoredText& s)
{
    return s.check != kTextDataDamaged && s.layout.extended && s.layout.tagged;
}

// A framed empty text keeps its layout: the extension has its frame bit and
// the layout flags have bit 1.
bool IsFramedLayout(const StoredText& s)
{
    // The size test comes before the copy below, so an extension shorter than its structure is not
    // read past its end.
    if (!HasTaggedLayout(s) || (s.header.layoutFlags & kLayoutExtension) == 0
        || s.layout.extensionSize < sizeof(TextLayoutExtension))
        return false;
    TextLayoutExtension extension;
    std::memcpy(&extension, s.data + s.layout.extensionAt, sizeof extension);
    return (extension.flags & kExtensionFrame) != 0;
}

// Does not grow the handle: callers size it first, and a block too short is left untouched. A
// count of zero succeeds without looking at the handle.
bool CopyIntoHandle(Handle handle, const uint8_t* from, uint32_t count)
{
    if (count == 0)
        return true;
    void* to = HLock(handle);
    if (!to || GetHandleSize(handle) < static_cast<int32_t>(count))
        return false;
    std::memcpy(to, from, count);
    return true;
}

// Reports the failure and, for a registered edit, makes sure no object is named as being edited.
void OpenFailed(int32_t location, int16_t registerEdit)
{
    AlertByNumber(kOpenFailedAlert, memFullErr, location);
    if (registerEdit != 0)
        SetAppGlobalShort(kVarEditedText, -1);
}

// The extended header's blocks into the record: line starts into the record
// itself, the six others into their handles.
bool LoadExtendedBlocks(Handle* record, const StoredText& s)
{
    // Sizes come from the header and offsets from the checked layout; both arrays and the handle
    // list below share one index order, which is also the order WriteBack stores the blocks in.
    const TextExtendedHeader& h = s.header;
    const uint32_t sizes[kExtendedBlockCount] = {h.lineStartsSize, h.lineFlagsSize, h.lineWidthsSize,
                                                 h.computedTabsSize, h.tabRulerSize, h.extensionSize,
                                                 h.reservedSize};
    const uint32_t offsets[kExtendedBlockCount] = {s.layout.lineStartsAt, s.layout.lineFlagsAt,
                                                   s.layout.lineWidthsAt, s.layout.computedTabsAt,
                                                   s.layout.tabRulerAt, s.layout.extensionAt,
                                                   s.layout.reservedAt};
    // Line starts live in the tail of the edit record, so the record itself grows. A text of 10
    // lines is stored with 11 starts, which adds 44 bytes.
    if (SetHandleSize(record, kTextEditRecordSize + static_cast<int32_t>(sizes[kBlockLineStarts])) != 0)
        return false;
    TextEditRecord* r = TERecordPtr(*record);
    Handle blocks[kExtendedBlockCount] = {0, r->lineFlags, r->lineWidths, r->computedTabs,
                                          r->tabRuler, r->layoutExtension, r->reservedBlock};
    // Sizes the six blocks before any field is set or byte copied, so running out of memory here
    // leaves no half-filled layout. Index 0 is skipped because the line starts have no handle.
    for (int i = 1; i < kExtendedBlockCount; ++i) {
        if (SetHandleSize(&blocks[i], static_cast<int32_t>(sizes[i])) != 0)
            return false;
    }
    r = TERecordPtr(*record);
    r->layoutFlags = h.layoutFlags;
    r->extraLeading = h.extraLeading;
    r->lineSpacing = h.lineSpacing;
    r->largestAscent = h.largestAscent;
    // The tab and line counts are taken from the layout the check worked out, not from the
    // header's own fields.
    r->tabCount = s.layout.tabCount;
    r->maxWordSpacing = h.maxWordSpacing;
    r->lineCount = s.layout.lineCount;
    std::memcpy(TELineStarts(r), s.data + offsets[kBlockLineStarts], sizes[kBlockLineStarts]);
    for (int i = 1; i < kExtendedBlockCount; ++i)
        CopyIntoHandle(blocks[i], s.data + offsets[i], sizes[i]);
    return true;
}

// Older data: 4-byte runs become 6-byte runs and 18-byte styles 50-byte
// styles, tabs become spaces, and the box is widened by 3 points.
bool ConvertOlderLayout(Handle* record, const StoredText& s)
{
    // FullLoading has already copied the stored bytes into the handles, still in the older form.
    // The conversion happens in place there, so the handles grow first and the entries are then
    // spread out.
    TextEditRecord* r = TERecordPtr(*record);
    auto* oldRecord = static_cast<uint8_t*>(HLock(r->styleRecord));
    uint32_t recordSize = s.head.styleRecordSize;
    if (!oldRecord || recordSize < 4)
        return false;
    uint16_t runs = 0;
    uint16_t styles = 0;
    std::memcpy(&runs, oldRecord, 2);
    std::memcpy(&styles, oldRecord + 2, 2);
    // The older fixed part is as long as the newer; its runs are 4 bytes.
    if (uint64_t{kOlderRunOffset} + 4ull * (uint64_t{runs} + 1) > recordSize
        || uint64_t{styles} * kOlderStyleSize > s.head.styleTableSize)
        return false;
    Handle styleRecord = r->styleRecord;
    Handle styleTable = r->styleTable;
    // Room for the fixed part, runs + 1 entries and 12 further bytes. The extra entry is the end
    // run: 3 runs need 4 entries of 6 bytes, or 24.
    int32_t newRecordSize = static_cast<int32_t>(sizeof(TextStyleRecord) + sizeof(StyleRun) * (runs + 1u) + 12);
    if (SetHandleSize(&styleRecord, newRecordSize) != 0
        || SetHandleSize(&styleTable, static_cast<int32_t>(sizeof(TextStyle)) * styles) != 0)
        return false;
    r = TERecordPtr(*record);
    r->lineCount = 0;
    auto* recordBytes = static_cast<uint8_t*>(HLock(styleRecord));
    // Goes from the last run down because the new entries are wider and share the block. Run 1 is
    // read at offset 4 and written at offset 6 to 11; going upwards, that would overwrite run 2 at
    // 8 to 11 before it was read.
    for (int i = runs; i >= 0; --i) {
        uint16_t start = 0;
        uint16_t index = 0;
        std::memcpy(&start, recordBytes + kOlderRunOffset + 4 * i, 2);
        std::memcpy(&index, recordBytes + kOlderRunOffset + 4 * i + 2, 2);
        StyleRun run{start, index};
        std::memcpy(recordBytes + sizeof(TextStyleRecord) + sizeof(StyleRun) * i, &run, sizeof run);
    }
    auto* table = static_cast<uint8_t*>(HLock(styleTable));
    // Downwards for the same reason: style 0 written first would fill bytes 0 to 49 and destroy
    // style 1 and most of style 2.
    for (int i = styles - 1; i >= 0; --i) {
        // Zeroed first, since only the first 18 bytes come from the older style and the later
        // fields must not hold leftovers.
        TextStyle style{};
        std::memcpy(&style, table + kOlderStyleSize * i, kOlderStyleSize);
        // Older font numbers map to the document font table's first entry.
        style.font = 0;
        // The older bytes give no scale, and a zero denominator could not be divided by, so the
        // style is drawn at 1/1.
        style.scaleNumeratorH = style.scaleNumeratorV = 1;
        style.scaleDenominatorH = style.scaleDenominatorV = 1;
        std::memcpy(table + sizeof(TextStyle) * i, &style, sizeof style);
    }
    auto* chars = static_cast<uint8_t*>(HLock(r->text));
    // One byte replaces one byte, so the text length and the run starts stay valid.
    for (int32_t i = 0; chars && i < r->textLength; ++i)
        if (chars[i] == 9)
            chars[i] = ' ';
    r->destination.right = static_cast<int16_t>(r->destination.right + 3);
    // A trailer behind the older line heights keeps a line spacing of 1 to 3
    // and one point less extra leading; otherwise single spacing.
    uint64_t end = uint64_t{s.layout.lineMetricsAt} + s.head.lineMetricsSize;
    bool trailer = end + kOlderTrailerSize <= s.size;
    if (trailer && r->lineSpacing >= kFixedOne && r->lineSpacing <= 3 * kFixedOne) {
        r->extraLeading -= kFixedOne;
    } else {
        r->lineSpacing = kFixedOne;
        r->extraLeading = 0;
    }
    // The end run starts one past the text, at 6 for 5 characters, so the last real run also
    // covers the position after the last character.
    auto* runArray = TEStyleRuns(static_cast<TextStyleRecord*>(HLock(styleRecord)));
    runArray[runs].start = static_cast<uint32_t>(r->textLength + 1);
    r->layoutFlags = 0;
    ResetTabRuler(r->tabRuler);
    // The line count was set to 0 above, so the lines are built anew from the converted styles
    // instead of from stored line data.
    TERecalcStyleMetrics(*record, 1);
    TERecalcFrom(*record, 0);
    return true;
}

bool FullLoading(int16_t object, Handle* record, const StoredText& s, int16_t registerEdit)
{
    // TESizeForObject returns nothing, but it stops at the first failed resize, so MemError still
    // speaks of that failure. The handles must have their sizes here, as the copies below do not
    // grow them.
    TESizeForObject(record, s.data);
    if (MemError() != 0) {
        OpenFailed(kOpenFull, registerEdit);
        return false;
    }
    TextEditRecord* r = TERecordPtr(*record);
    CopyIntoHandle(r->text, s.data + sizeof(TextAttributes), s.head.textLength);
    CopyIntoHandle(r->styleRecord, s.data + s.layout.styleRecordAt, s.head.styleRecordSize);
    // Must follow the copy of the style record, which has just brought in stored handle words.
    RelinkStyleRecord(r);
    CopyIntoHandle(r->styleTable, s.data + s.layout.styleTableAt, s.head.styleTableSize);
    CopyIntoHandle(r->lineMetrics, s.data + s.layout.lineMetricsAt, s.head.lineMetricsSize);
    bool loaded = HasTaggedLayout(s) ? LoadExtendedBlocks(record, s) : ConvertOlderLayout(record, s);
    if (!loaded) {
        OpenFailed(kOpenBlocks, registerEdit);
        return false;
    }
    (void)object;
    return true;
}

// Opens a text without usable stored styles: one style from the head's font, face and size and the
// object's colour, covering the whole text. Only the head and the characters are read from the
// stored data.
bool SimpleLoading(int16_t object, Handle* record, const StoredText& s, int16_t registerEdit)
{
    // A local copy of the head with its sizes replaced, so TESizeForObject makes room for one
    // style, two runs and one line. The object's stored head is not changed.
    TextAttributes head = s.head;
    head.styleRecordSize = sizeof(TextStyleRecord) + 2 * sizeof(StyleRun);
    head.styleTableSize = sizeof(TextStyle);
    head.lineMetricsSize = sizeof(LineMetrics);
    TESizeForObject(record, reinterpret_cast<const uint8_t*>(&head));
    if (MemError() != 0) {
        OpenFailed(kOpenSimple, registerEdit);
        return false;
    }
    FontInfoRecord info{};
    PortFontMetricsRecord metrics{};
    // The font measurements are taken between the start and end of one draw session, and the two
    // calls must stay paired.
    LiveDrawHooks()->beginSession();
    GetFontInfo(&info);
    FontMetrics(&metrics);
    LiveDrawHooks()->endSession();

    const ObjectRecord* o = GetObjectRecord(object);
    TextEditRecord* r = TERecordPtr(*record);
    // An empty text is not laid out further down, so these two starts and the single line metrics
    // below are what it keeps.
    TELineStarts(r)[0] = 0;
    TELineStarts(r)[1] = 1;
    r->largestAscent = metrics.ascent;
    r->extraLeading = 0;
    r->lineSpacing = kFixedOne;
    r->layoutFlags = 0;
    auto* styles = static_cast<TextStyleRecord*>(HLock(r->styleRecord));
    styles->runCount = 1;
    styles->styleCount = 1;
    StyleRun* runs = TEStyleRuns(styles);
    runs[0] = StyleRun{0, 0};
    // The end run. For 5 characters it starts at 6, and the sentinel stands where a style index
    // would be.
    runs[1] = StyleRun{static_cast<uint32_t>(head.textLength + 1), kStyleRunSentinel};
    RelinkStyleRecord(r);
    TextStyle style{};
    // One run uses this style.
    style.referenceCount = 1;
    // Leading is left out: an ascent of 12 and a descent of 3 give a line height of 15.
    style.lineHeight = static_cast<int16_t>(info.ascent + info.descent);
    style.ascent = info.ascent;
    style.font = head.font;
    style.face = head.face;
    style.size = head.size;
    // The colours come from the object record, unlike the font, face and size, which come from the
    // stored head.
    std::memcpy(&style.color, o->foreColor, sizeof style.color);
    style.namedColor = o->colorPair;
    style.scaleNumeratorH = style.scaleNumeratorV = 1;
    style.scaleDenominatorH = style.scaleDenominatorV = 1;
    // The font test answers that the font is missing, always.
    style.lineHeight = static_cast<int16_t>(style.lineHeight | kStyleFontMissing);
    r->layoutFlags |= kLayoutFontMissing;
    std::memcpy(HLock(r->styleTable), &style, sizeof style);
    // The same height and ascent as in the style, in Fixed: 15.0 and 12.0 for the figures above.
    LineMetrics line{static_cast<Fixed>(info.ascent + info.descent) * kFixedOne, Fixed{info.ascent} * kFixedOne};
    std::memcpy(HLock(r->lineMetrics), &line, sizeof line);
    ResetTabRuler(r->tabRuler);
    if (head.textLength != 0) {
        CopyIntoHandle(r->text, s.data + sizeof(TextAttributes), head.textLength);
        TERecalcFrom(*record, 0);
    }
    return true;
}

// Step 5 of opening: the record's fields reset for the object.
bool ResetRecordForObject(Handle* record, const ObjectRecord* o, const TextAttributes& head)
{
    TextEditRecord* r = TERecordPtr(*record);
    r->noWrap = o->param2;
    r->justification = head.justification;
    r->textLength = static_cast<int32_t>(head.textLength);
    r->destination = ObjectRect(o);
    r->destinationFraction = ObjectFractions(o);
    // No lines count until one of the loading paths has filled them in. Selection, caret and
    // highlight are cleared too, so nothing of the previous text shows through.
    r->lineCount = 0;
    r->selStart = r->selEnd = 0;
    r->reserved58 = 0;
    r->selectionAnchor = 0;
    r->caretTime = 0;
    r->highlightShown = 0;
    r->caretShape = 0;
    r->tabCount = 0;
    r->maxWordSpacing = 10;
    // The handles are copied out before resizing, and the record pointer is fetched again
    // afterwards.
    Handle nullStyle = r->nullStyle;
    Handle typing = r->typingStyle;
    if (SetHandleSize(&nullStyle, sizeof(TextNullStyle)) != 0
        || SetHandleSize(&typing, kTypingStyleSize) != 0)
        return false;
    r = TERecordPtr(*record);
    // Only the leading word of the typing style is cleared; the rest of the block keeps its bytes.
    uint16_t none = 0;
    std::memcpy(HLock(r->typingStyle), &none, sizeof none);
    return true;
}

} // namespace

void TESetGlobalRecord(Handle record)
{
    std::memcpy(&TheDocumentState().textEditRecord, &record, sizeof record);
}

// Answers the object id, or -1 when nothing is being edited.
int16_t TEEditedObject()
{
    return GetAppGlobalShort(kVarEditedText);
}

void TESetKeepEmpty(int16_t keep)
{
    Edit().keepEmpty = keep;
}

void TESetLeavingPaint(uint8_t leaving)
{
    Edit().leavingPaint = leaving;
}

// Sizes the record and its blocks from the stored head without copying any contents. The computed
// tabs, extension and reserved block are emptied, and the ruler gets its fixed part only. Callers
// learn of a failed resize through MemError.
void TESizeForObject(Handle* record, const uint8_t* head)
{
    if (!record || !head || !TERecordPtr(*record))
        return;
    TextAttributes h;
    std::memcpy(&h, head, sizeof h);
    // Room for the starting number of line starts only; longer texts get more when their stored
    // starts are loaded.
    if (SetHandleSize(record, kTextEditRecordSize + 4 * kInitialLineStarts) != 0)
        return;
    TextEditRecord* r = TERecordPtr(*record);
    struct Sizing {
        Handle handle;
        uint32_t size;
    } sizes[] = {
        {r->text, h.textLength},         {r->styleRecord, h.styleRecordSize},
        {r->styleTable, h.styleTableSize}, {r->lineMetrics, h.lineMetricsSize},
        {r->computedTabs, 0},            {r->layoutExtension, 0},
        {r->reservedBlock, 0},           {r->tabRuler, sizeof(TabRuler)},
    };
    for (Sizing& s : sizes) {
        // A size above 0x7FFFFFFF would turn negative in the cast, so it is refused before the
        // call.
        if (s.size > 0x7FFFFFFFu || SetHandleSize(&s.handle, static_cast<int32_t>(s.size)) != 0)
            return;
    }
}

// Loads a text object into the record and answers its id, or -1 when it cannot. With registerEdit
// it also closes the current edit and makes this object the edited one; without it the record is
// only filled, with no caret, message or change to variable 46. Ids below 2 are refused.
int16_t OpenTextEditRecord(int16_t object, Handle* record, int16_t registerEdit)
{
    if (!record || !TERecordPtr(*record) || !IsObjectIdInUse(object) || object < 2)
        return -1;
    // Taken before the previous edit is closed.
    int16_t paintObject = GetAppGlobalShort(kVarPaintObject);
    if (paintObject != -1 && GetAppGlobalShort(kVarMode) == kPaintEditing && IsObjectIdInUse(paintObject))
        Edit().savedPaintRect = ObjectRect(GetObjectRecord(paintObject));
    // Only one object can be the edited one, so the earlier edit is committed before its place is
    // taken.
    if (registerEdit != 0 && TEEditedObject() != -1)
        EndTextEdit();
    if (GetObjectKind(object) != kKindText)
        return -1;
    StoredText stored;
    if (!ReadStoredText(object, &stored))
        return -1;

    ObjectRecord* o = GetObjectRecord(object);
    // This changes the object itself, not just the record, so the raised mode remains after the
    // edit.
    if (o->drawMode <= 7)
        o->drawMode = static_cast<uint8_t>(o->drawMode + kPatternModes);
    TextEditRecord* r = TERecordPtr(*record);
    r->textMode = o->drawMode;
    // The low word is a GDI region left from the record's last use. The field is cleared before
    // the region is deleted, so the record does not keep a dead handle.
    uint32_t region = r->highlightRegion;
    r->highlightRegion = 0;
    if (!ResetRecordForObject(record, o, stored.head)) {
        OpenFailed(kOpenNoMemory, registerEdit);
        return -1;
    }
    if ((region & 0xFFFF) != 0)
        DeleteObject(static_cast<HGDIOBJ>(region & 0xFFFF));

    // Styled text with characters loads in full. An empty text normally takes the simple path even
    // when it has styles, except a framed one, whose frame settings would otherwise be lost.
    bool full = (stored.head.styleRecordSize != 0 && stored.head.textLength != 0)
                || (stored.head.layoutMark == kExtendedTextMark && stored.head.textLength == 0
                    && IsFramedLayout(stored));
    // Full loading follows the stored parts, which must be sound; simple
    // loading reads the head and the characters only.
    if (full ? stored.check == kTextDataDamaged
             : !Fits(sizeof(TextAttributes), stored.head.textLength, stored.size))
        return -1;
    bool loaded = full ? FullLoading(object, record, stored, registerEdit)
                       : SimpleLoading(object, record, stored, registerEdit);
    if (!loaded)
        return -1;

    // Registration comes after loading has succeeded, so a text that failed to load does not
    // become the edited one.
    if (registerEdit != 0) {
        Edit().openedObject = object;
        // Kept because the object's rectangle changes with the text during the edit, and a failed
        // commit has to put the first one back.
        std::memcpy(Edit().openedBounds, GetObjectRecord(object)->bounds, sizeof Edit().openedBounds);
        SetAppGlobalShort(kVarEditedText, object);
        r = TERecordPtr(*record);
        RECT box = r->destination;
        SetPendingInvalidRect(box);
        TEInvalTextRect(&box, *record);
        // A quiet session gets its invalidated box but no caret and no message to the tools.
        if (Quiet() == 0) {
            TEActivateAt(record, static_cast<int32_t>(GetTickCount()));
            BroadcastEditMessage(kMsgEditOpened);
        }
    }
    return object;
}

// Works on a local handle, which opening may replace, and stores it again whether or not opening
// succeeded.
int16_t BeginTextEdit(int16_t object)
{
    Handle record = TEGlobalRecord();
    int16_t answer = OpenTextEditRecord(object, &record, 1);
    TESetGlobalRecord(record);
    return answer;
}

int16_t EndTextEdit()
{
    if (TEEditedObject() == -1)
        return 0;
    Handle record = TEGlobalRecord();
    // The commit works on this copy, so variable 46 still names the object while it runs; the
    // commit compares against it to decide whether typing and the selection need finishing.
    int16_t edited = TEEditedObject();
    int16_t answer = CommitTextEditRecord(&record, &edited);
    TESetGlobalRecord(record);
    // The commit leaves -1 in its copy both after success and after failure, so the edit is over
    // either way.
    SetAppGlobalShort(kVarEditedText, edited);
    return answer;
}

namespace {

// Decides whether a commit may dispose the object. A framed text is not empty even without
// characters, while a lone space counts as empty; two spaces do not.
bool IsEmptyText(const TextEditRecord* r)
{
    if ((r->layoutFlags & kLayoutExtension) != 0) {
        const auto* extension = static_cast<const TextLayoutExtension*>(HLock(r->layoutExtension));
        if (extension && GetHandleSize(r->layoutExtension) >= static_cast<int32_t>(sizeof(TextLayoutExtension))
            && (extension->flags & kExtensionFrame) != 0)
            return false;
    }
    if (r->textLength == 0)
        return true;
    const auto* chars = static_cast<const char*>(HLock(r->text));
    return r->textLength == 1 && chars && chars[0] == ' ';
}

// The stored form of the record: the head (from the object's own), the
// extended header, and the parts in their order.
struct WrittenText {
    TextAttributes head{};
    TextExtendedHeader header{};
    // The header's block sizes again, by index, so that the writing loop can walk them.
    uint32_t blockSizes[kExtendedBlockCount] = {};
    uint32_t total = 0;
};

// Works out the head, the header and the total size without touching the object, so a refusal here
// leaves the stored data as they were.
bool BuildWrittenText(int16_t object, const TextEditRecord* r, WrittenText* w)
{
    const auto* old = static_cast<const uint8_t*>(GetObjectDataPtr(object));
    // The old head is the starting point, so fields that are not set below, such as font, face and
    // size, survive the commit.
    if (old && GetObjectRecord(object)->dataSize >= sizeof(TextAttributes))
        std::memcpy(&w->head, old, sizeof w->head);
    // One entry more than there are lines. For 3 lines that makes 4 entries: 32 bytes of metrics,
    // 16 of starts, 8 of flags and 16 of widths.
    int32_t lines = r->lineCount + 1;
    w->head.textLength = static_cast<uint32_t>(r->textLength);
    w->head.styleRecordSize = static_cast<uint32_t>(GetHandleSize(r->styleRecord));
    w->head.styleTableSize = static_cast<uint32_t>(GetHandleSize(r->styleTable));
    w->head.lineMetricsSize = static_cast<uint32_t>(8 * lines);
    w->head.justification = r->justification;
    // Text opened from the older or the simple form is stored in the extended form from its first
    // commit on.
    w->head.layoutMark = kExtendedTextMark;

    TextExtendedHeader& h = w->header;
    h.version = kExtendedHeaderVersion;
    std::memcpy(h.tag, kExtendedHeaderTag, sizeof h.tag);
    h.layoutFlags = r->layoutFlags;
    h.lineCount = r->lineCount;
    h.lineStartsSize = static_cast<uint32_t>(4 * lines);
    h.lineFlagsSize = static_cast<uint32_t>(2 * lines);
    h.lineWidthsSize = static_cast<uint32_t>(4 * lines);
    h.computedTabsSize = static_cast<uint32_t>(GetHandleSize(r->computedTabs));
    h.tabRulerSize = static_cast<uint32_t>(GetHandleSize(r->tabRuler));
    h.extensionSize = static_cast<uint32_t>(GetHandleSize(r->layoutExtension));
    h.reservedSize = static_cast<uint32_t>(GetHandleSize(r->reservedBlock));
    const uint32_t sizes[kExtendedBlockCount] = {h.lineStartsSize, h.lineFlagsSize, h.lineWidthsSize,
                                                 h.computedTabsSize, h.tabRulerSize, h.extensionSize,
                                                 h.reservedSize};
    std::memcpy(w->blockSizes, sizes, sizeof sizes);
    h.extraLeading = r->extraLeading;
    h.lineSpacing = r->lineSpacing;
    h.largestAscent = r->largestAscent;
    h.tabCount = r->tabCount;
    h.maxWordSpacing = r->maxWordSpacing;
    // Filled from the record's reserved138, not from its reserved58, which opening sets to zero.
    h.reserved58 = r->reserved138;

    // Rounded up to an even length so the parts behind the text start on an even offset: 5 becomes
    // 6, and 6 stays 6.
    uint32_t paddedText = (w->head.textLength + 1) & ~1u;
    // Added up in 64 bits, so several large sizes cannot wrap round to a small total before the
    // limit test.
    uint64_t total = uint64_t{sizeof(TextAttributes)} + paddedText + w->head.styleRecordSize
                     + w->head.styleTableSize + w->head.lineMetricsSize + sizeof(TextExtendedHeader);
    for (uint32_t size : w->blockSizes)
        total += size;
    if (total > 0x7FFFFFF0u)
        return false;
    w->total = static_cast<uint32_t>(total);
    return true;
}

// Copies count bytes of a handle (fewer when it is shorter; the rest zero).
void WriteHandleBytes(uint8_t* to, Handle from, uint32_t count)
{
    // Cleared first, so a handle shorter than count leaves zeros at the end: 8 bytes written into
    // a 16-byte part are followed by 8 zero bytes.
    std::memset(to, 0, count);
    const void* bytes = HLock(from);
    int32_t size = GetHandleSize(from);
    if (bytes && size > 0)
        std::memcpy(to, bytes, std::min<uint32_t>(count, static_cast<uint32_t>(size)));
}

bool WriteBack(int16_t object, const TextEditRecord* r)
{
    WrittenText w;
    // The resize comes before any write, and the data pointer is taken only afterwards because the
    // data may have moved.
    if (!BuildWrittenText(object, r, &w) || ResizeObjectData(object, static_cast<int32_t>(w.total)) <= 0)
        return false;
    auto* out = static_cast<uint8_t*>(GetObjectDataPtr(object));
    if (!out)
        return false;
    // From here the parts go out in the order the loader expects: head, padded text, style record,
    // style table, line metrics, extended header, then the seven blocks. Each step forward must
    // equal the size counted in BuildWrittenText, or later parts land in the wrong place.
    std::memcpy(out, &w.head, sizeof w.head);
    out += sizeof(TextAttributes);
    WriteHandleBytes(out, r->text, w.head.textLength);
    // The pad byte of an odd length is left as it is.
    out += (w.head.textLength + 1) & ~1u;
    WriteHandleBytes(out, r->styleRecord, w.head.styleRecordSize);
    out += w.head.styleRecordSize;
    WriteHandleBytes(out, r->styleTable, w.head.styleTableSize);
    out += w.head.styleTableSize;
    WriteHandleBytes(out, r->lineMetrics, w.head.lineMetricsSize);
    out += w.head.lineMetricsSize;
    std::memcpy(out, &w.header, sizeof w.header);
    out += sizeof w.header;
    // The line starts are copied straight from the record's tail, which is why the loop below
    // begins at 1.
    std::memcpy(out, TELineStarts(r), w.blockSizes[kBlockLineStarts]);
    out += w.blockSizes[kBlockLineStarts];
    Handle blocks[kExtendedBlockCount] = {0, r->lineFlags, r->lineWidths, r->computedTabs,
                                          r->tabRuler, r->layoutExtension, r->reservedBlock};
    for (int i = 1; i < kExtendedBlockCount; ++i) {
        WriteHandleBytes(out, blocks[i], w.blockSizes[i]);
        out += w.blockSizes[i];
    }
    return true;
}

} // namespace

namespace {

// The area the text covered while edited, inflated by a pixel, in the
// active view's window coordinates.
RECT PendingWindowRect()
{
    RECT pending = PendingInvalidRect();
    // LongRect is ordered top, left, bottom, right, unlike RECT. A pending box of left 10, top 20,
    // right 110, bottom 40 becomes top 19, left 9, bottom 41, right 111.
    LongRect inflated{Fixed{pending.top - 1} * kFixedOne, Fixed{pending.left - 1} * kFixedOne,
                      Fixed{pending.bottom + 1} * kFixedOne, Fixed{pending.right + 1} * kFixedOne};
    RECT window;
    LongRectToRect(&inflated, &window);
    return window;
}

void InvalidatePendingArea()
{
    RECT window = PendingWindowRect();
    if (HWND view = GetActiveView())
        InvalidateWindowRect(view, &window, 1);
}

} // namespace

// Writes the record into its object, then restores an attached owner, repaints and tells the
// tools. Answers 0 when text was stored or there was no edit, and -1 when it failed or the text
// was empty, so -1 alone does not mean an error. A valid editedId ends as -1 on every path.
int16_t CommitTextEditRecord(Handle* record, int16_t* editedId)
{
    int16_t owner = GetAppGlobalShort(kVarAttachedOwner);
    // Asked while the variable still names the owner and before the text's rectangle is changed.
    // The variable is then cleared even if the commit stops early.
    int16_t refit = owner != 0 && AttachedOwnerRefits(owner) ? 1 : 0;
    SetAppGlobalShort(kVarAttachedOwner, 0);
    if (!editedId || *editedId == -1)
        return 0;
    int16_t object = *editedId;
    if (!record || !TERecordPtr(*record) || !IsObjectIdInUse(object) || GetObjectKind(object) != kKindText) {
        *editedId = -1;
        return -1;
    }
    // Pending typing and a visible selection belong to the registered edit only; a record opened
    // without registration has neither to finish.
    if (object == TEEditedObject()) {
        TEFlushTyping(record);
        TEHideSelection(*record);
    }
    DisposeRotatedTextCache();
    // Layout that was held back is made up for now, so the lines and box written below match the
    // text.
    if (GetAppGlobalShort(kAppGlobalLayoutSuppressed) != 0) {
        SetAppGlobalShort(kAppGlobalLayoutSuppressed, 0);
        TECalText(record);
    }
    SendToNamedTool(kVarLayoutTool, kMsgBeforeCommit, *record);
    // Fetched after the calls above, which were handed the record and may have resized it.
    TextEditRecord* r = TERecordPtr(*record);
    r->selStart = r->selEnd = r->selectionAnchor = 0;

    bool paintText = IsPaintTextObject(object);
    if (paintText)
        PreparePaintTextColors(*record);

    ObjectRecord* o = GetObjectRecord(object);
    int16_t oldBounds[4];
    // The edited object's current rectangle already follows the typing, so the one saved at
    // opening is used; for another object the present bounds are still the old ones.
    std::memcpy(oldBounds, object == Edit().openedObject ? Edit().openedBounds : o->bounds, sizeof oldBounds);
    if (object == Edit().openedObject)
        Edit().openedObject = -1;
    o->bounds[0] = r->destination.left;
    o->bounds[1] = r->destination.top;
    o->bounds[2] = r->destination.right;
    o->bounds[3] = r->destination.bottom;
    // Judged on the record before the write and remembered, since the paint commit and the
    // disposal further down both need it.
    bool empty = IsEmptyText(r);
    if (!WriteBack(object, r)) {
        // The object keeps what it held before the edit, its rectangle too,
        // and the screen shows it again.
        std::memcpy(GetObjectRecord(object)->bounds, oldBounds, sizeof oldBounds);
        AlertByNumber(kCommitFailedAlert, memFullErr, kCommitNoMemory);
        if (Quiet() == 0)
            InvalidatePendingArea();
        *editedId = -1;
        return -1;
    }

    // In a quiet session only the owner is restored: no repainting, no change of selection, no
    // message.
    uint8_t quiet = Quiet();
    if (quiet != 0) {
        *editedId = -1;
        if (owner != 0) {
            RECT invalid = PendingInvalidRect();
            RestoreAttachedTextOwner(object, owner, refit, &invalid);
        }
    } else {
        // The handles are redrawn while the selection still lists its objects, and only then is it
        // cleared.
        if (GetAppGlobalByte(kVarKeepSelection) == 0 && IsDescendantOf(kSelectionObject, object) != 0) {
            RedrawSelectionHandles();
            ClearSelection();
        }
        if (paintText) {
            // The text becomes pixels of the painting; only an empty one is
            // left to dispose below.
            *editedId = -1;
            CommitPaintText(object, *record, empty, Edit().leavingPaint != 0, &Edit().savedPaintRect);
        } else {
            RECT window = PendingWindowRect();
            *editedId = -1;
            if (owner != 0)
                RestoreAttachedTextOwner(object, owner, refit, &window);
            SetAppGlobalShort(kVarRedrawLayer, -1);
            if (HWND view = GetActiveView())
                InvalidateWindowRect(view, &window, 1);
        }
    }
    *editedId = -1;
    // After an attached edit the text is back in its own slot.
    int16_t text = owner != 0 ? owner : object;
    // Disposal waits until the owner is restored and the area invalidated. The id is checked
    // again, because those steps may have removed the object or changed its kind.
    if (empty) {
        // An owner that became its text again took the text's slot away.
        if (Edit().keepEmpty == 0 && IsObjectIdInUse(text) && GetObjectKind(text) == kKindText)
            DisposeObject(text);
        // Sent after the disposal, so tools that look for the object see the final state.
        if (quiet == 0)
            BroadcastEditMessage(kMsgEditCommitted);
        return -1;
    }
    if (GetAppGlobalByte(kVarKeepSelection) != 0)
        RedrawSelectionHandles();
    if (quiet == 0)
        BroadcastEditMessage(kMsgEditCommitted);
    return 0;
}

// Gives a still empty text the current attributes. Text with characters keeps its own styles, and
// the answer is 0 in both cases.
int16_t ApplyTextDefaults(Handle record)
{
    TextEditRecord* r = TERecordPtr(record);
    if (!r || r->textLength != 0)
        return 0;
    TextAttributeSet current = CurrentTextAttributes();
    r->lineSpacing = current.lineSpacing;
    r->extraLeading = current.extraLeading;
    auto* style = static_cast<TextStyle*>(HLock(r->styleTable));
    // Only the table's first style is set. If the table is too short for one, the spacing above
    // still applies and the message below is still sent.
    if (style && GetHandleSize(r->styleTable) >= static_cast<int32_t>(sizeof(TextStyle))) {
        style->tracking = current.tracking;
        SetStyleScale(style, current.scale);
        std::memcpy(&style->color, &TheDocumentState().foreColor, sizeof style->color);
        int16_t pairIndex = GetAppGlobalShort(kVarColorPair);
        ColorPair pair{};
        // Without a colour pair, or when its entry cannot be read, the style keeps its earlier
        // named colour and only the plain colour changes.
        if (pairIndex != 0 && GetColorPairEntry(pairIndex, &pair) != 0)
            style->namedColor = static_cast<int16_t>(pair.fore);
        style->baselineShift = current.baselineShift;
        style->caseFlags = current.caseFlags;
    }
    // Sent last, so the receiving tool finds the defaults already in the record.
    SendToNamedTool(kVarDefaultsTool, kMsgTextDefaults, record);
    return 0;
}

// Answers 1 when there was a shared map to drop and 0 when there was none, so repeated calls do no
// harm.
int16_t DisposeRotatedTextCache()
{
    if (!SharedRotatingPixMap())
        return 0;
    DisposeSharedRotatingPixMap();
    return 1;
}
