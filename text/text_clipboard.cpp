#include "text/text_clipboard.h"

#include <algorithm>
#include <cstring>

#include "core/four_char_code.h"
#include "document/file_commands_ole.h"
#include "document/font_table.h"
#include "shapes/kinds/style_registry.h"
#include "text/text_record.h"
#include "win/global_memory.h"

namespace {

constexpr uint32_t kScrapText = FourCharCodeOf("TEXT");
constexpr uint32_t kScrapStyle = FourCharCodeOf("styl");
constexpr uint32_t kScrapExtendedStyle = FourCharCodeOf("dtyl");

constexpr size_t kStyleBasicOffset = offsetof(TextStyle, lineHeight);   // line height to colour
constexpr size_t kStyleBasicBytes = offsetof(TextStyle, tracking) - kStyleBasicOffset;
constexpr size_t kStyleExtendedOffset = offsetof(TextStyle, tracking);  // the last 32 bytes
constexpr size_t kStyleExtendedBytes = sizeof(TextStyle) - kStyleExtendedOffset;
constexpr uint8_t kFontNameLimit = 31;

// The runs that overlap [start, end): the run holding start (or starting
// exactly there) and every later run starting before end.
void OverlappingRuns(const TextEditRecord* r, int32_t start, int32_t end, int32_t* first, int32_t* count)
{
    const auto* styles = static_cast<const TextStyleRecord*>(HLock(r->styleRecord));
    *first = 0;
    *count = 0;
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
    TextStyle style{};
    if (table && run.styleIndex < styles)
        style = table[run.styleIndex];
    int32_t elementStart = firstRun ? 0 : static_cast<int32_t>(run.start) - start;
    std::memcpy(element, &elementStart, sizeof elementStart);
    style.lineHeight = static_cast<int16_t>(style.lineHeight & 0x7FFF);
    std::memcpy(element + 4, reinterpret_cast<const uint8_t*>(&style) + kStyleBasicOffset, kStyleBasicBytes);
    std::memset(extended, 0, kScrapExtendedStyleBytes);
    std::memcpy(extended, reinterpret_cast<const uint8_t*>(&style) + kStyleExtendedOffset, kStyleExtendedBytes);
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

} // namespace

int16_t TECopy(Handle record)
{
    const TextEditRecord* r = TERecordPtr(record);
    if (!r)
        return 0;
    int32_t length = r->selEnd - r->selStart;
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
    Handle basic = extended ? NewHandle(2 + n * kScrapStyleElementBytes, GMEM_MOVEABLE) : 0;
    if (basic == 0) {
        if (extended)
            DisposeHandle(extended);
        return 0;
    }
    r = TERecordPtr(record);
    auto* stylBytes = static_cast<uint8_t*>(HLock(basic));
    auto* dtylBytes = static_cast<uint8_t*>(HLock(extended));
    uint16_t count = static_cast<uint16_t>(n);
    std::memcpy(stylBytes, &count, sizeof count);
    const StyleRun* runs = TEStyleRuns(static_cast<const TextStyleRecord*>(HLock(r->styleRecord)));
    for (int32_t i = 0; i < n; ++i)
        FillScrapElement(r, runs[first + i], r->selStart, i == 0, stylBytes + 2 + kScrapStyleElementBytes * i,
                         dtylBytes + kScrapExtendedStyleBytes * i);
    if (OlePutScrap(GetHandleSize(basic), kScrapStyle, stylBytes) == 0)
        OlePutScrap(GetHandleSize(extended), kScrapExtendedStyle, dtylBytes);
    DisposeHandle(basic);
    DisposeHandle(extended);
    return 0;
}
