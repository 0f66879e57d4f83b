/*
 * Carries a text selection to and from the clipboard as plain characters, a list of basic style
 * elements and a parallel list of extended records. Copying turns the style runs that overlap the
 * selection into elements whose offsets count from the selection's start. Pasting inserts the
 * characters first, then selects each element's part in turn and styles it. The basic list alone
 * restores font, face, size and colour, and the extended one is used only along with it. Layout is
 * held back while text and styles go in and is requested once at the end.
 */
#include "text/text_clipboard.h"

#include <algorithm>
#include <cstring>

#include "core/four_char_code.h"
#include "document/file_commands_ole.h"
#include "document/font_table.h"
#include "shapes/kinds/style_registry.h"
#include "core/app_globals.h"
#include "document/document_state.h"
#include "text/text_attributes.h"
#include "text/text_draw.h"
#include "text/text_insert.h"
#include "text/text_layout.h"
#include "text/text_record.h"
#include "text/text_styles.h"
#include "win/global_memory.h"

namespace {

constexpr uint32_t kScrapText = FourCharCodeOf("TEXT");
constexpr uint32_t kScrapStyle = FourCharCodeOf("styl");
constexpr uint32_t kScrapExtendedStyle = FourCharCodeOf("dtyl");

// The two halves adjoin, so together they carry a style from its line height to its end; fields
// before the line height don't reach the clipboard. Reordering the style's fields would change the
// clipboard layout.
constexpr size_t kStyleBasicOffset = offsetof(TextStyle, lineHeight);   // line height to colour
constexpr size_t kStyleBasicBytes = offsetof(TextStyle, tracking) - kStyleBasicOffset;
constexpr size_t kStyleExtendedOffset = offsetof(TextStyle, tracking);  // the last 32 bytes
constexpr size_t kStyleExtendedBytes = sizeof(TextStyle) - kStyleExtendedOffset;
// A font name is a length byte and its characters, so 31 characters fill the 32-byte buffers
// below.
constexpr uint8_t kFontNameLimit = 31;
constexpr int16_t kColorFromElement = 15;  // font, face, size and colour

// A count of 0 marks the typing style as unset, which TEGetSelectionStyle reads as none pending.
// The style bytes behind it are left in place.
void ClearTypingStyleCount(Handle record)
{
    TextEditRecord* r = TERecordPtr(record);
    if (r && GetHandleSize(r->typingStyle) >= 2)
        std::memset(HLock(r->typingStyle), 0, 2);
}

// The runs that overlap [start, end): the run holding start (or starting
// exactly there) and every later run starting before end.
void OverlappingRuns(const TextEditRecord* r, int32_t start, int32_t end, int32_t* first, int32_t* count)
{
    const auto* styles = static_cast<const TextStyleRecord*>(HLock(r->styleRecord));
    *first = 0;
    *count = 0;
    // The number of runs the handle has room for, which caps the stored count below.
    int32_t held = (GetHandleSize(r->styleRecord) - static_cast<int32_t>(sizeof(TextStyleRecord)))
                   / static_cast<int32_t>(sizeof(StyleRun));
    if (!styles || held < 1)
        return;
    int32_t runs = std::min<int32_t>(styles->runCount, held);
    const StyleRun* run = TEStyleRuns(styles);
    int32_t i = 0;
    while (i + 1 < runs && static_cast<int32_t>(run[i + 1].start) <= start)
        ++i;
    *first = i;
    // The run holding start counts even if it began earlier. With runs at 0, 5 and 9, the range
    // from 6 to 9 gives first 1 and count 1, and the range from 6 to 10 gives count 2.
    int32_t n = 1;
    while (i + n < runs && static_cast<int32_t>(run[i + n].start) < end)
        ++n;
    *count = n;
}

void FillScrapElement(const TextEditRecord* r, const StyleRun& run, int32_t start, bool firstRun,
                      uint8_t* element, uint8_t* extended)
{
    const auto* table = static_cast<const TextStyle*>(HLock(r->styleTable));
    int32_t styles = GetHandleSize(r->styleTable) / static_cast<int32_t>(sizeof(TextStyle));
    // A run whose index lies outside the table goes out as a zeroed style.
    TextStyle style{};
    if (table && run.styleIndex < styles)
        style = table[run.styleIndex];
    // The first run may begin before the selection, so its offset is forced to 0. For a selection
    // at 6, runs at 2 and 9 become elements at 0 and 3.
    int32_t elementStart = firstRun ? 0 : static_cast<int32_t>(run.start) - start;
    std::memcpy(element, &elementStart, sizeof elementStart);
    // The line height's top bit is kept off the clipboard: 0x800C goes out as 0x000C.
    style.lineHeight = static_cast<int16_t>(style.lineHeight & 0x7FFF);
    std::memcpy(element + 4, reinterpret_cast<const uint8_t*>(&style) + kStyleBasicOffset, kStyleBasicBytes);
    // The block comes from uninitialised memory, so the record is cleared before its parts are
    // filled in.
    std::memset(extended, 0, kScrapExtendedStyleBytes);
    std::memcpy(extended, reinterpret_cast<const uint8_t*>(&style) + kStyleExtendedOffset, kStyleExtendedBytes);
    // The colour's entry travels with its index, so that pasting can find or add the same colour
    // and take the index it has there. Without an entry the index is written as 0.
    if (style.namedColor != 0) {
        if (GetNamedColorEntry(style.namedColor, extended + kScrapColorOffset) == 0) {
            int16_t none = 0;
            std::memcpy(extended + kScrapNamedColorOffset, &none, sizeof none);
        }
    }
    unsigned char name[32] = {};
    GetFontName(style.font, name);
    name[0] = std::min<uint8_t>(name[0], kFontNameLimit);
    std::memcpy(extended + kScrapFontNameOffset, name, name[0] + 1u);
}

// The selection walked over the elements of a 'styl' scrap (and its 'dtyl'
// records when they are all there), each element's style given to its part.
void ApplyElements(Handle* record, int32_t start, const uint8_t* styl, int32_t stylSize, const uint8_t* dtyl,
                   int32_t dtylSize)
{
    uint16_t n = 0;
    std::memcpy(&n, styl, sizeof n);
    // The count in the data is capped by the elements that are really present.
    int32_t elements = std::min<int32_t>(n, (stylSize - 2) / kScrapStyleElementBytes);
    // The extended records are used together or not at all; a short block falls back to the basic
    // elements.
    if (dtyl && dtylSize < elements * kScrapExtendedStyleBytes)
        dtyl = nullptr;
    TextEditRecord* r = TERecordPtr(*record);
    // The selection's end on entry is the end of the stretch to style. It must be read before the
    // loop, which moves the selection.
    int32_t selectionEnd = r->selEnd;
    int32_t end = std::max(selectionEnd, start);
    for (int32_t i = 0; i < elements; ++i) {
        const uint8_t* element = styl + 2 + kScrapStyleElementBytes * i;
        int32_t from = 0;
        std::memcpy(&from, element, sizeof from);
        // An element reaches to the next one's offset, and the last to the end of the stretch.
        int32_t to = end - start;
        if (i + 1 < elements)
            std::memcpy(&to, element + kScrapStyleElementBytes, sizeof to);
        r = TERecordPtr(*record);
        // Offsets from the clipboard are held inside the stretch and can't run backwards. For 100
        // to 110 and elements at 0, 4 and 50, the parts are 100 to 104, 104 to 110 and an empty
        // one, which is skipped.
        int32_t partStart = std::clamp(start + std::max(from, 0), start, end);
        int32_t partEnd = std::clamp(start + std::max(to, 0), partStart, end);
        // The style calls below work on the selection, so it is moved to each part first.
        r->selStart = partStart;
        r->selEnd = partEnd;
        if (partStart == partEnd)
            continue;
        if (dtyl) {
            const uint8_t* extended = dtyl + kScrapExtendedStyleBytes * i;
            TextStyle style{};
            std::memcpy(reinterpret_cast<uint8_t*>(&style) + kStyleBasicOffset, element + 4, kStyleBasicBytes);
            std::memcpy(reinterpret_cast<uint8_t*>(&style) + kStyleExtendedOffset, extended, kStyleExtendedBytes);
            char name[32] = {};
            uint8_t length = std::min<uint8_t>(extended[kScrapFontNameOffset], kFontNameLimit);
            std::memcpy(name, extended + kScrapFontNameOffset, length + 1u);
            // The copy brought the length byte as it stood on the clipboard, so the capped one is
            // written over it.
            name[0] = static_cast<char>(length);
            int16_t font = style.font;
            // The name decides the font; the stored number stays when the name is empty or
            // unknown.
            if (length != 0 && GetFontNumber(name, &font) != 0)
                style.font = font;
            if (style.namedColor != 0) {
                int32_t index = FindOrAddNamedColor(extended + kScrapColorOffset);
                style.namedColor = static_cast<int16_t>(index > 0 ? index : 0);
            }
            TESetStyle(static_cast<int32_t>(kModeAllAttributes), &style, 0, record);
        } else {
            // Without extended records, the 12 bytes of font, face, size and colour are taken
            // straight from the element.
            uint8_t basic[12];
            std::memcpy(basic, element + 8, sizeof basic);
            TESetSelectionColor(kColorFromElement, basic, 0, record);
        }
    }
    r = TERecordPtr(*record);
    // Leaves a caret behind the last part.
    r->selStart = r->selEnd;
}

} // namespace

// Puts the characters on the clipboard first, then the styles as an extra: when these can't be
// built, the text stays as plain text and the answer is still 0. A nonzero answer from placing the
// text is passed on.
int16_t TECopy(Handle record)
{
    const TextEditRecord* r = TERecordPtr(record);
    if (!r)
        return 0;
    int32_t length = r->selEnd - r->selStart;
    // An empty selection gives 0. The floor keeps a large negative length from wrapping in 16
    // bits: -70000 comes back as -32768.
    if (length <= 0)
        return static_cast<int16_t>(std::max(length, -32768));
    const auto* chars = static_cast<const uint8_t*>(HLock(r->text));
    if (!chars || r->selStart < 0 || r->selEnd > GetHandleSize(r->text))
        return 0;
    if (int32_t answer = OlePutScrap(length, kScrapText, chars + r->selStart))
        return static_cast<int16_t>(answer);
    int32_t first = 0;
    int32_t n = 0;
    OverlappingRuns(r, r->selStart, r->selEnd, &first, &n);
    if (n == 0)
        return 0;
    Handle extended = NewHandle(n * kScrapExtendedStyleBytes, GMEM_MOVEABLE);
    // Both blocks are needed, so if the second fails the first is released.
    Handle basic = extended ? NewHandle(2 + n * kScrapStyleElementBytes, GMEM_MOVEABLE) : 0;
    if (basic == 0) {
        if (extended)
            DisposeHandle(extended);
        return 0;
    }
    // The allocations may have moved the record, so its pointer is taken again before the runs are
    // read.
    r = TERecordPtr(record);
    auto* stylBytes = static_cast<uint8_t*>(HLock(basic));
    auto* dtylBytes = static_cast<uint8_t*>(HLock(extended));
    uint16_t count = static_cast<uint16_t>(n);
    std::memcpy(stylBytes, &count, sizeof count);
    const StyleRun* runs = TEStyleRuns(static_cast<const TextStyleRecord*>(HLock(r->styleRecord)));
    for (int32_t i = 0; i < n; ++i)
        FillScrapElement(r, runs[first + i], r->selStart, i == 0, stylBytes + 2 + kScrapStyleElementBytes * i,
                         dtylBytes + kScrapExtendedStyleBytes * i);
    // The extended records go out only after the basic list was taken, as pasting can't use them
    // without it.
    if (OlePutScrap(GetHandleSize(basic), kScrapStyle, stylBytes) == 0)
        OlePutScrap(GetHandleSize(extended), kScrapExtendedStyle, dtylBytes);
    DisposeHandle(basic);
    DisposeHandle(extended);
    return 0;
}

void TECut(Handle* record)
{
    if (!record)
        return;
    // The characters go only when the clipboard took them.
    if (TECopy(*record) == 0)
        TEDeleteSelection(record);
}

// Expects the selection to end where the inserted text ends, since ApplyElements takes its limit
// from there; start is the offset of the first inserted character.
void TEApplyScrapStyles(Handle* record, int32_t start, Handle styl, Handle dtyl)
{
    if (!record || !TERecordPtr(*record) || styl == 0)
        return;
    int32_t stylSize = GetHandleSize(styl);
    const auto* stylBytes = static_cast<const uint8_t*>(HLock(styl));
    // Two bytes are the least that can hold the element count.
    if (!stylBytes || stylSize < 2)
        return;
    const auto* dtylBytes = dtyl ? static_cast<const uint8_t*>(HLock(dtyl)) : nullptr;
    ApplyElements(record, start, stylBytes, stylSize, dtylBytes, dtyl ? GetHandleSize(dtyl) : 0);
}

void TEPaste(Handle* record)
{
    if (!record || !TERecordPtr(*record))
        return;
    DocumentState& doc = TheDocumentState();
    Handle scratch = 0;
    // The scratch handle is kept in the document state, made at the first paste and reused later;
    // its bytes are copied in and out of the field.
    std::memcpy(&scratch, &doc.textPasteScratch, sizeof scratch);
    if (scratch == 0) {
        scratch = NewHandle(0, GMEM_MOVEABLE);
        std::memcpy(&doc.textPasteScratch, &scratch, sizeof scratch);
    }
    int32_t length = scratch ? OleGetScrap(&scratch, kScrapText) : -1;
    // Without text on the clipboard nothing happens, and the current selection isn't deleted.
    if (length > 0) {
        // The old value is saved instead of assuming 0, so a caller that was already holding
        // layout back keeps doing so.
        int16_t deferred = GetAppGlobalShort(kAppGlobalLayoutSuppressed);
        SetAppGlobalShort(kAppGlobalLayoutSuppressed, 1);
        TEDeleteSelection(record);
        // Read after the deletion and before the insertion: here it is the offset of the first new
        // character, from which the elements count.
        int32_t insertion = TERecordPtr(*record)->selStart;
        ClearTypingStyleCount(*record);
        TEInsert(static_cast<const char*>(HLock(scratch)), length, record);
        Handle extended = NewHandle(0, GMEM_MOVEABLE);
        Handle basic = NewHandle(0, GMEM_MOVEABLE);
        if (extended && basic) {
            bool hasExtended = OleGetScrap(&extended, kScrapExtendedStyle) > 0;
            if (OleGetScrap(&basic, kScrapStyle) > 0)
                TEApplyScrapStyles(record, insertion, basic, hasExtended ? extended : 0);
        }
        if (extended)
            DisposeHandle(extended);
        if (basic)
            DisposeHandle(basic);
        // Empties the block to free its memory but keeps the handle for the next paste.
        SetHandleSize(&scratch, 0);
        // The flag goes back before the layout call, so that the layout held back during the
        // insertion can run here.
        SetAppGlobalShort(kAppGlobalLayoutSuppressed, deferred);
        TECalText(record);
        TextEditRecord* r = TERecordPtr(*record);
        // A copy of the box, as the calls that take it could move the record it came from.
        RECT box = r->destination;
        TEInvalTextRect(&box, *record);
        TEUpdate(&box, *record);
    }
}

// Does the work of TEPaste on characters and styles handed in by the caller, in the same order. It
// neither deletes the selection nor redraws by a call of its own, and a styl of 0 inserts the text
// without applying any elements.
void TEStyleInsert(const char* text, int32_t length, Handle styl, Handle* record, Handle dtyl)
{
    if (!record || !TERecordPtr(*record))
        return;
    int32_t start = TERecordPtr(*record)->selStart;
    ClearTypingStyleCount(*record);
    int16_t deferred = GetAppGlobalShort(kAppGlobalLayoutSuppressed);
    SetAppGlobalShort(kAppGlobalLayoutSuppressed, 1);
    TEInsert(text, length, record);
    if (styl != 0)
        TEApplyScrapStyles(record, start, styl, dtyl);
    SetAppGlobalShort(kAppGlobalLayoutSuppressed, deferred);
    TECalText(record);
}
