#include "document/fill_patterns.h"

#include <cstring>

#include "core/memory.h"
#include "document/document_state.h"

namespace {

// A pattern met again at another phase of the 8x8 grid matches its entry. The
// search tries 7 row phases and, within each, 7 column phases, without undoing
// the column shift between row phases: 49 of the 64 forms.
constexpr int kRowPasses = 7;
constexpr int kColumnAttempts = 7;

void RotateColumns(uint8_t* pattern)
{
    for (int half = 0; half < 2; ++half) {
        uint32_t four;
        std::memcpy(&four, pattern + 4 * half, sizeof four);
        four = RotatePatternBits(four);
        std::memcpy(pattern + 4 * half, &four, sizeof four);
    }
}

// The number of entries (1 to count - 1) wholly inside a list of `size` bytes.
int32_t MatchableEntries(int32_t count, int32_t size)
{
    int32_t inside = (size - PatternOffset(1)) / kPatternBytes;
    int32_t below = count - 1;
    if (inside < 0)
        return 0;
    return below < inside ? below : inside;
}

int16_t FindEntry(const uint8_t* list, int32_t entries, const uint8_t* pattern)
{
    for (int32_t k = 1; k <= entries; ++k) {
        if (std::memcmp(list + PatternOffset(k), pattern, kPatternBytes) == 0)
            return static_cast<int16_t>(k);
    }
    return 0;
}

int16_t FindShifted(Handle list, int32_t count, const uint8_t* bits)
{
    int32_t size = GetHandleSize(list);
    const uint8_t* entries = static_cast<const uint8_t*>(HLock(list));
    if (entries == nullptr)
        return 0;
    int32_t matchable = MatchableEntries(count, size);
    uint8_t working[kPatternBytes];
    std::memcpy(working, bits, sizeof working);
    for (int pass = 0; pass < kRowPasses; ++pass) {
        for (int attempt = 0; attempt < kColumnAttempts; ++attempt) {
            int16_t found = FindEntry(entries, matchable, working);
            if (found != 0)
                return found;
            RotateColumns(working);
        }
        RotatePatternRows(working);
    }
    return 0;
}

} // namespace

uint32_t RotatePatternBits(uint32_t fourBytes)
{
    return ((fourBytes >> 1) & 0x7F7F7F7Fu) | ((fourBytes << 7) & 0x80808080u);
}

void RotatePatternRows(uint8_t* pattern)
{
    if (pattern == nullptr)
        return;
    uint8_t first = pattern[0];
    std::memmove(pattern, pattern + 1, kPatternBytes - 1);
    pattern[kPatternBytes - 1] = first;
}

int16_t FindOrAddPattern(const void* bits)
{
    DocumentState& doc = TheDocumentState();
    Handle list = doc.fillPatternList;
    int32_t count = doc.fillPatternCount;
    if (list == 0 || bits == nullptr || count < 1)
        return 0;
    uint8_t pattern[kPatternBytes];
    std::memcpy(pattern, bits, sizeof pattern);

    int16_t found = FindShifted(list, count, pattern);
    if (found != 0)
        return found;

    if (count >= INT16_MAX)
        return 0;
    SetHandleSize(list, kPatternBytes * (count + 1) + 2);
    if (MemError() != 0)
        return 0;
    uint8_t* entries = static_cast<uint8_t*>(HLock(list));
    if (entries == nullptr)
        return 0;
    std::memcpy(entries + PatternOffset(count), pattern, sizeof pattern);
    doc.fillPatternCount = static_cast<int16_t>(count + 1);
    return static_cast<int16_t>(count);
}
