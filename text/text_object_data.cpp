// Reading text object data in place: the checks that make its sizes safe to
// follow, the working state over it, and the small queries on it.
#include "text/text_object_data.h"

#include <cstring>

#include "core/app_globals.h"
#include "document/object_data.h"
#include "document/object_fields.h"
#include "document/object_table.h"
#include "render/draw_port.h"
#include "render/drawing_session.h"
#include "render/view_mapping.h"
#include "text/text_tabs.h"
#include "text/text_edit.h"
#include "text/text_edit_internal.h"
#include "text/text_layout.h"

namespace {

constexpr uint32_t kHeadBytes = sizeof(TextAttributes);
constexpr uint32_t kHeaderBytes = sizeof(TextExtendedHeader);
// The older runs have no struct here: each is read as two 16-bit words at this stride, the start
// and then the style index. The older style size serves only to check that the style table is
// large enough.
constexpr uint32_t kOldRunBytes = 4;
constexpr uint32_t kOldStyleBytes = 18;
// The line count ends up in an int16_t, so this is the largest one that can be stored.
constexpr int32_t kMaxLines = 32767;

// A running offset through the block that refuses to pass its end.
class Cursor {
public:
    // at_ never passes size_, so the subtraction in Take cannot wrap, and comparing with what
    // remains avoids overflowing a sum. With 100 bytes and the offset at 38, taking 62 succeeds
    // and leaves 100; taking 0 then still succeeds, while taking 1 fails and leaves both the
    // offset and *at as they were.
    explicit Cursor(uint32_t size) : size_(size) {}
    // The offset of a part of `bytes` bytes, moving past it; false when it
    // does not fit.
    bool Take(uint64_t bytes, uint32_t* at)
    {
        if (bytes > size_ - at_)
            return false;
        *at = static_cast<uint32_t>(at_);
        at_ += bytes;
        return true;
    }
    uint32_t offset() const { return static_cast<uint32_t>(at_); }

private:
    uint64_t size_;
    uint64_t at_ = 0;
};

// Copies the bytes because a value may lie at an offset not aligned for its type. It checks no
// bounds: the caller must already have shown that the value lies inside the block.
template <typename T>
T Read(const uint8_t* data, uint32_t at)
{
    T value;
    std::memcpy(&value, data + at, sizeof value);
    return value;
}

// The extended style record: starts from 0, never decreasing, each real run
// naming a style of the table and starting inside the text, then the
// sentinel.
bool SoundRuns(const uint8_t* data, const TextDataLayout& layout)
{
    // CheckHead has already shown that runCount + 1 runs fit in the style record, so the loop and
    // the sentinel read stay inside it.
    const auto* runs = reinterpret_cast<const StyleRun*>(data + layout.styleRecordAt + sizeof(TextStyleRecord));
    uint32_t previous = 0;
    for (uint32_t i = 0; i < layout.runCount; ++i) {
        uint32_t start = runs[i].start;
        // Equal starts pass, and so does a run starting right at the end of the text. For 5
        // characters, 0, 3, 3, 5 is accepted and 0, 3, 2 is not.
        if ((i == 0 && start != 0) || start < previous || start > layout.textLength)
            return false;
        if (runs[i].styleIndex >= layout.styleCount)
            return false;
        previous = start;
    }
    // The sentinel starts one past the text length, 6 for 5 characters, so it stays above even a
    // run that begins at the end of the text.
    const StyleRun& sentinel = runs[layout.runCount];
    return sentinel.start == layout.textLength + 1 && sentinel.styleIndex == kStyleRunSentinel;
}

// The older layout's 4-byte runs, by the same rules.
bool SoundOldRuns(const uint8_t* data, const TextDataLayout& layout)
{
    // No sentinel is expected here, so nothing after the last counted run is read. Starts are
    // 16-bit words.
    const uint8_t* runs = data + layout.styleRecordAt + sizeof(TextStyleRecord);
    uint32_t previous = 0;
    for (uint32_t i = 0; i < layout.runCount; ++i) {
        uint32_t start = Read<uint16_t>(runs, kOldRunBytes * i);
        uint16_t style = Read<uint16_t>(runs, kOldRunBytes * i + 2);
        if ((i == 0 && start != 0) || start < previous || start > layout.textLength || style >= layout.styleCount)
            return false;
        previous = start;
    }
    return true;
}

// The head: characters, style record and style table, and the line metrics.
bool CheckHead(const uint8_t* data, bool extended, TextDataLayout* layout, Cursor* cursor)
{
    // The parts are taken in the order they are stored, with the style table before the line
    // metrics, although the head lists those two sizes the other way round. Swapping the two calls
    // would misplace both parts.
    uint32_t at = 0;
    if (!cursor->Take(kHeadBytes, &at))
        return false;
    TextAttributes head;
    std::memcpy(&head, data, sizeof head);
    layout->textLength = head.textLength;
    // Extended text is padded to an even length: 5 characters occupy 6 bytes and put the style
    // record at 38 + 6 = 44, where the older layout has it at 43. The padding is not counted in
    // textLength.
    uint64_t padded = static_cast<uint64_t>(head.textLength) + (extended ? (head.textLength & 1) : 0);
    // The limit lets the length fit the state's int32_t and leaves room for the sentinel's length
    // + 1.
    if (head.textLength > static_cast<uint32_t>(INT32_MAX) - 1 || !cursor->Take(padded, &at))
        return false;
    if (!cursor->Take(head.styleRecordSize, &layout->styleRecordAt)
        || !cursor->Take(head.styleTableSize, &layout->styleTableAt)
        || !cursor->Take(head.lineMetricsSize, &layout->lineMetricsAt))
        return false;
    // The style record's counts and runs must lie inside its own size.
    if (head.styleRecordSize < sizeof(TextStyleRecord))
        return false;
    // The two counts open the style record; the size test just above makes them readable.
    layout->runCount = Read<uint16_t>(data, layout->styleRecordAt);
    layout->styleCount = Read<uint16_t>(data, layout->styleRecordAt + 2);
    uint64_t runBytes = extended ? sizeof(StyleRun) : kOldRunBytes;
    uint64_t styleBytes = extended ? sizeof(TextStyle) : kOldStyleBytes;
    // Computed in 64 bits so that large counts cannot wrap. The extended layout needs one more run
    // for its sentinel: 3 real runs require room for 4. A count of zero runs or styles is refused,
    // so accepted text has a run at 0 and a style for it.
    uint64_t runsNeeded = sizeof(TextStyleRecord) + runBytes * (static_cast<uint64_t>(layout->runCount) + (extended ? 1 : 0));
    if (layout->runCount == 0 || layout->styleCount == 0 || runsNeeded > head.styleRecordSize
        || styleBytes * layout->styleCount > head.styleTableSize)
        return false;
    // Both run checks use the counts and offsets stored in the layout above, so they come last.
    return extended ? SoundRuns(data, *layout) : SoundOldRuns(data, *layout);
}

// The extended header and its seven blocks, after the head.
bool CheckExtended(const uint8_t* data, TextDataLayout* layout, Cursor* cursor)
{
    if (!cursor->Take(kHeaderBytes, &layout->headerAt))
        return false;
    TextExtendedHeader header;
    std::memcpy(&header, data + layout->headerAt, sizeof header);
    // A missing tag is not damage. The blocks are still checked, and the readers decide what it
    // means: LoadTextObjectState then gives no lines, while ParseTextObjectData uses the blocks
    // anyway.
    layout->tagged = std::memcmp(header.tag, kExtendedHeaderTag, sizeof header.tag) == 0;
    if (!cursor->Take(header.lineStartsSize, &layout->lineStartsAt)
        || !cursor->Take(header.lineFlagsSize, &layout->lineFlagsAt)
        || !cursor->Take(header.lineWidthsSize, &layout->lineWidthsAt)
        || !cursor->Take(header.computedTabsSize, &layout->computedTabsAt)
        || !cursor->Take(header.tabRulerSize, &layout->tabRulerAt)
        || !cursor->Take(header.extensionSize, &layout->extensionAt)
        || !cursor->Take(header.reservedSize, &layout->reservedAt))
        return false;

    // The line count is the line starts' size alone; the other line tables
    // must hold that many lines.
    if (header.lineStartsSize < 4 || header.lineStartsSize % 4 != 0)
        return false;
    // There is one entry more than there are lines. A size of 12 means 3 entries and 2 lines, and
    // then requires at least 6 bytes of flags, 12 of widths and 24 of metrics. The header's own
    // lineCount is not consulted.
    uint64_t entries = header.lineStartsSize / 4;
    if (entries - 1 > static_cast<uint64_t>(kMaxLines))
        return false;
    // The metrics were taken with the head, before the line count was known, so their size is read
    // again here and compared now.
    if (header.lineFlagsSize < 2 * entries || header.lineWidthsSize < 4 * entries
        || Read<uint32_t>(data, offsetof(TextAttributes, lineMetricsSize)) < 8 * entries)
        return false;
    layout->lineCount = static_cast<int16_t>(entries - 1);
    uint32_t previous = 0;
    for (uint64_t i = 0; i < entries; ++i) {
        // Equal neighbours are accepted, which allows an empty line, and no start may lie beyond
        // the text.
        uint32_t start = Read<uint32_t>(data, layout->lineStartsAt + static_cast<uint32_t>(4 * i));
        if ((i == 0 && start != 0) || start < previous || start > layout->textLength)
            return false;
        previous = start;
    }

    // Placements are read no further than the block holds.
    if (header.computedTabsSize % sizeof(TabPlacement) != 0 || header.tabCount < 0)
        return false;
    // A count larger than the block is cut down rather than refused: a header claiming 6
    // placements over room for 4 gives 4. A negative count was refused above.
    int32_t held = static_cast<int32_t>(header.computedTabsSize / sizeof(TabPlacement));
    layout->tabCount = header.tabCount < held ? header.tabCount : held;

    if (header.tabRulerSize < sizeof(TabRuler))
        return false;
    // The ruler must be present even with no stops, since its stop count is read before the stops
    // are measured against the block.
    uint16_t stops = Read<uint16_t>(data, layout->tabRulerAt + offsetof(TabRuler, stopCount));
    if (sizeof(TabRuler) + sizeof(TabStop) * static_cast<uint64_t>(stops) > header.tabRulerSize)
        return false;

    // Size 0 means there is no extension and is sound; PointAtBlocks then sets a null pointer.
    layout->extensionSize = header.extensionSize;
    if (header.extensionSize != 0) {
        if (header.extensionSize < sizeof(TextLayoutExtension))
            return false;
        TextLayoutExtension extension;
        std::memcpy(&extension, data + layout->extensionAt, sizeof extension);
        // Bands and frame count only when their flags are set. TEExtensionDataPtr steps over the
        // bands by the same rule, so a flagged frame found through it lies inside the extension.
        uint64_t needed = sizeof(TextLayoutExtension);
        if (extension.flags & kExtensionShape)
            needed += sizeof(TextShapeBand) * static_cast<uint64_t>(extension.bandCount);
        if (extension.flags & kExtensionFrame)
            needed += sizeof(TextFrameRecord);
        if (needed > header.extensionSize)
            return false;
        // Lines are placed on bands by dividing by their height; a tool's
        // own block is the tool's to interpret.
        bool shape = extension.flags < kExtensionToolOwned && (extension.flags & kExtensionShape);
        if (shape && extension.bandCount > 0 && extension.bandHeight <= 0)
            return false;
    }
    return true;
}

// The object must be in use, as its record is read without a test. The layout flags must be set
// beforehand, because the vertical flag chooses whether lines start from the box's top or its left
// edge. Without a current port the scale stays 1.
void OpenStateSession(int16_t object, TextLayoutState* state)
{
    const ObjectRecord* record = GetObjectRecord(object);
    std::memcpy(&state->documentRect, record->bounds, sizeof state->documentRect);
    std::memcpy(&state->documentFraction, record->boundsFrac, sizeof state->documentFraction);
    state->objectId = object;
    state->viewScale = kFixedOne;
    if (DrawPort* port = CurrentPort())
        state->viewScale = port->viewScaleH;
    LongRect box;
    MakeLongRect(&box, &state->documentRect, &state->documentFraction);
    LongRectToRect(&box, &state->windowRect);
    bool vertical = (state->layoutFlags & kLayoutVertical) != 0;
    state->startCoordinate = vertical ? state->windowRect.top : state->windowRect.left;
    BeginDrawingNewFontCache(&state->fontCache);
}

// The pointers of the head-based parts.
void PointAtHead(uint8_t* data, const TextDataLayout& layout, TextLayoutState* state)
{
    // The layout must come from a successful check of this same block. The pointers lead into the
    // block, so the state owns none of this memory and is usable only while the block stays where
    // it is.
    TextAttributes head;
    std::memcpy(&head, data, sizeof head);
    state->text = reinterpret_cast<char*>(data + kHeadBytes);
    state->textLength = static_cast<int32_t>(layout.textLength);
    state->justification = head.justification;
    state->styleRecord = reinterpret_cast<TextStyleRecord*>(data + layout.styleRecordAt);
    state->styleTable = reinterpret_cast<TextStyle*>(data + layout.styleTableAt);
    state->lineMetrics = reinterpret_cast<LineMetrics*>(data + layout.lineMetricsAt);
}

// The pointers of the seven blocks and the header's line values.
void PointAtBlocks(uint8_t* data, const TextDataLayout& layout, TextLayoutState* state)
{
    // The counts come from the checked layout and not from the header, whose values may exceed
    // what the blocks hold.
    state->lineCount = layout.lineCount;
    state->lineStarts = reinterpret_cast<PackedLong*>(data + layout.lineStartsAt);
    state->lineFlags = reinterpret_cast<PackedWord*>(data + layout.lineFlagsAt);
    state->lineWidths = reinterpret_cast<PackedLong*>(data + layout.lineWidthsAt);
    state->tabStart = reinterpret_cast<TabPlacement*>(data + layout.computedTabsAt);
    state->tabCursor = state->tabStart;
    state->tabRuler = reinterpret_cast<TabRuler*>(data + layout.tabRulerAt);
    state->extension =
        layout.extensionSize ? reinterpret_cast<TextLayoutExtension*>(data + layout.extensionAt) : nullptr;
    state->reservedBlock = data + layout.reservedAt;
    state->layoutFlags = Read<uint32_t>(data, layout.headerAt + offsetof(TextExtendedHeader, layoutFlags));
    state->tabCount = layout.tabCount;
}

} // namespace

// On kTextDataDamaged the layout may be partly filled, so callers must go by the result. Bytes
// after the last part are accepted, and totalSize leaves them out.
int16_t CheckTextObjectData(const uint8_t* data, uint32_t size, TextDataLayout* layout)
{
    if (!layout)
        return kTextDataDamaged;
    *layout = TextDataLayout{};
    if (!data || size < kHeadBytes)
        return kTextDataDamaged;
    bool extended = Read<uint16_t>(data, offsetof(TextAttributes, layoutMark)) == kExtendedTextMark;
    Cursor cursor(size);
    if (!CheckHead(data, extended, layout, &cursor))
        return kTextDataDamaged;
    if (!extended) {
        layout->totalSize = cursor.offset();
        return kTextDataOldLayout;
    }
    if (!CheckExtended(data, layout, &cursor))
        return kTextDataDamaged;
    layout->extended = true;
    layout->totalSize = cursor.offset();
    return kTextDataSound;
}

uint8_t* TextObjectData(int16_t object, TextDataLayout* layout)
{
    // The id is tested first so that the record is looked up only for an object in use. Older data
    // also gives a pointer, so callers that need the blocks must test layout.extended.
    if (!layout || !IsObjectIdInUse(object) || GetObjectRecord(object)->kind != kKindText)
        return nullptr;
    auto* data = static_cast<uint8_t*>(GetObjectDataPtr(object));
    if (!data || CheckTextObjectData(data, GetObjectDataSize(object), layout) == kTextDataDamaged)
        return nullptr;
    return data;
}

Handle LoadTextObjectState(int16_t object, TextLayoutState* state)
{
    if (!state)
        return 0;
    // Clearing first means that an unused id leaves every pointer null and fontCache 0, with no
    // session for the caller to close.
    std::memset(state, 0, sizeof *state);
    if (!IsObjectIdInUse(object))
        return 0;
    TextDataLayout layout;
    uint8_t* data = TextObjectData(object, &layout);
    // The older layout's runs and styles are not those of a state: it is
    // converted before it is drawn, and reads as no text until then.
    if (data && layout.extended) {
        PointAtHead(data, layout, state);
        TESetCurrentText(state->text);
        if (layout.tagged) {
            PointAtBlocks(data, layout, state);
            if (GetAppGlobalShort(kAppGlobalFontCheck) == 0)
                state->layoutFlags |= kLayoutFontMissing;
            TextExtendedHeader header;
            std::memcpy(&header, data + layout.headerAt, sizeof header);
            // Widens whole points to Fixed through unsigned types so that a negative value is not
            // shifted: 3 becomes 0x30000, and -1 becomes 0xFFFF0000, still -1.0.
            state->maxWordSpacing = static_cast<Fixed>(static_cast<uint32_t>(static_cast<uint16_t>(header.maxWordSpacing)) << 16);
            state->extraLeading = header.extraLeading;
            state->lineSpacing = header.lineSpacing;
            state->largestAscent = header.largestAscent;
            // An inclusive index: 5 lines give 4, and no lines give 0, so lineCount must be tested
            // as well.
            state->lastLine = static_cast<int16_t>(layout.lineCount > 0 ? layout.lineCount - 1 : 0);
        }
    }
    // Opened even when the data gave no text, so the caller must close the session for any object
    // in use. It follows PointAtBlocks because it reads the layout flags.
    OpenStateSession(object, state);
    return TEPrepareScaledTabs(state);
}

int16_t ParseTextObjectData(int16_t object, TextLayoutState* state)
{
    if (!state)
        return -1;
    TextDataLayout layout;
    uint8_t* data = TextObjectData(object, &layout);
    if (!data || !layout.extended)
        return -1;
    // The state is not cleared: fields not set here keep the caller's values, and on -1 nothing in
    // it has changed.
    PointAtHead(data, layout, state);
    PointAtBlocks(data, layout, state);
    std::memcpy(&state->documentRect, GetObjectRecord(object)->bounds, sizeof state->documentRect);
    return 0;
}

uint8_t* TEExtensionDataPtr(TextLayoutExtension* extension)
{
    if (!extension)
        return nullptr;
    // The frame flag is not tested, so without it the result is merely the first byte after the
    // header and bands.
    uint8_t* after = reinterpret_cast<uint8_t*>(extension) + sizeof(TextLayoutExtension);
    if (extension->flags & kExtensionShape)
        after += sizeof(TextShapeBand) * extension->bandCount;
    return after;
}

int16_t TestTextFrameBit(int16_t object)
{
    TextDataLayout layout;
    uint8_t* data = TextObjectData(object, &layout);
    if (!data || !layout.extended || layout.extensionSize < sizeof(TextLayoutExtension))
        return 0;
    // Both flags must agree: a frame flag left in the extension does not count while the layout
    // flags say the extension is off.
    uint32_t flags = Read<uint32_t>(data, layout.headerAt + offsetof(TextExtendedHeader, layoutFlags));
    uint16_t extensionFlags = Read<uint16_t>(data, layout.extensionAt);
    return (flags & kLayoutExtension) && (extensionFlags & kExtensionFrame) ? 1 : 0;
}

int16_t ConvertOldTextObject(int16_t object)
{
    // A temporary record of the global record's box; the text being edited,
    // if any, stays open and untouched: the temporary record is filled and
    // committed without becoming the edited one.
    RECT box{0, 0, 0, 0}, fraction{0, 0, 0, 0};
    if (const TextEditRecord* global = TERecordPtr(TEGlobalRecord())) {
        box = global->destination;
        fraction = global->destinationFraction;
    }
    Handle temporary = TEStyleNew(&box, &fraction);
    if (!temporary)
        return -1;
    // Both variables are saved before being changed and put back whether or not the object opens,
    // so an edit in progress finds its owner and drawing setting as before.
    int16_t owner = GetAppGlobalShort(kAppGlobalAttachedOwner);
    uint8_t quiet = GetAppGlobalByte(kAppGlobalQuiet);
    SetAppGlobalShort(kAppGlobalAttachedOwner, 0);
    SetAppGlobalByte(kAppGlobalQuiet, 1);
    TESetKeepEmpty(1);
    int16_t result = -1;
    // Opening succeeded only if it answers the object's own id; otherwise nothing is committed and
    // the result stays -1.
    if (OpenTextEditRecord(object, &temporary, 0) == object) {
        int16_t edited = object;
        result = CommitTextEditRecord(&temporary, &edited);
    }
    TESetKeepEmpty(0);
    SetAppGlobalByte(kAppGlobalQuiet, quiet);
    SetAppGlobalShort(kAppGlobalAttachedOwner, owner);
    TEDispose(temporary);
    return result;
}
