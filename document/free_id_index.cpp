// The free chain's id set as two levels of bits: 512 words of 64 ids and a
// summary word per 64 words, so the neighbours of an id are found in a few
// word reads whatever the drawing's size.
#include "document/free_id_index.h"

#include <bit>
#include <cstring>

#include "core/active_document.h"
#include "document/object_bookkeeping.h"
#include "document/object_table.h"

namespace {

// Covers the non-negative int16_t ids, which makes 512 words and 8 summary words.
constexpr int32_t kIds = 32768;
constexpr int32_t kWords = kIds / 64;
constexpr int32_t kSummaries = kWords / 64;

// A summary bit is set exactly when its word is not 0; the searches skip empty words on the
// strength of that.
struct FreeIdIndex {
    bool built = false;
    const uint8_t* state = nullptr; // the document it was built from
    Handle table = 0;
    uint64_t words[kWords] = {};
    uint64_t summary[kSummaries] = {};
};

FreeIdIndex gIndex;

// Id 5000 is bit 8 of word 78, and word 78 is bit 14 of summary word 1.
void SetBit(int32_t id)
{
    gIndex.words[id >> 6] |= uint64_t{1} << (id & 63);
    gIndex.summary[id >> 12] |= uint64_t{1} << ((id >> 6) & 63);
}

void ClearBit(int32_t id)
{
    uint64_t& word = gIndex.words[id >> 6];
    word &= ~(uint64_t{1} << (id & 63));
    // The summary bit goes only with the last id of its word.
    if (word == 0)
        gIndex.summary[id >> 12] &= ~(uint64_t{1} << ((id >> 6) & 63));
}

bool Usable(int16_t id)
{
    return gIndex.built && id > 0 && gIndex.state == ActiveDocumentState() && gIndex.table == ObjectTableHandle();
}

// The highest set bit below `id` (as a word number), -1 when none.
int32_t WordBefore(int32_t word)
{
    int32_t s = word >> 6;
    uint64_t bits = gIndex.summary[s] & ((uint64_t{1} << (word & 63)) - 1);
    for (;;) {
        if (bits)
            return s * 64 + 63 - std::countl_zero(bits);
        if (--s < 0)
            return -1;
        bits = gIndex.summary[s];
    }
}

int32_t WordAfter(int32_t word)
{
    int32_t s = word >> 6;
    int32_t bit = (word & 63) + 1;
    // Shifting a 64-bit value by 64 is undefined, so the last bit of a word is handled apart.
    uint64_t bits = bit == 64 ? 0 : gIndex.summary[s] & ~((uint64_t{1} << bit) - 1);
    for (;;) {
        if (bits)
            return s * 64 + std::countr_zero(bits);
        if (++s >= kSummaries)
            return -1;
        bits = gIndex.summary[s];
    }
}

} // namespace

void ForgetFreeIdIndex()
{
    gIndex.built = false;
}

// A standing index is kept when its smallest id equals the chain's head; otherwise the chain is
// walked and the bits are set anew.
bool TrustFreeIdIndex()
{
    if (gIndex.built && gIndex.state == ActiveDocumentState() && gIndex.table == ObjectTableHandle()) {
        int16_t head = FreeListHead();
        int16_t first = FreeIdAfter(0);
        if (first == head)
            return true;
    }
    gIndex.built = false;
    std::memset(gIndex.words, 0, sizeof gIndex.words);
    std::memset(gIndex.summary, 0, sizeof gIndex.summary);
    int16_t node = FreeListHead();
    int16_t last = 0;
    for (int32_t steps = 0; node != 0; ++steps) {
        // Ids must rise strictly along the chain, which also ends a loop. The index then stays
        // unbuilt and later notes are ignored.
        if (node <= last || !IsObjectIdInUse(node) || steps >= kIds)
            return false;
        SetBit(node);
        last = node;
        node = GetObjectRecord(node)->param1;
    }
    gIndex.state = ActiveDocumentState();
    gIndex.table = ObjectTableHandle();
    gIndex.built = true;
    return true;
}

void NoteFreeIdAdded(int16_t id)
{
    if (Usable(id))
        SetBit(id);
}

void NoteFreeIdRemoved(int16_t id)
{
    if (Usable(id))
        ClearBit(id);
}

// With ids 5 and 70 on the chain, asking for 70 finds nothing lower in word 1, steps back to word
// 0 and answers 5. An unusable index also answers 0.
int16_t FreeIdBefore(int16_t id)
{
    if (!Usable(id))
        return 0;
    int32_t w = id >> 6;
    uint64_t bits = gIndex.words[w] & ((uint64_t{1} << (id & 63)) - 1);
    if (!bits) {
        w = WordBefore(w);
        if (w < 0)
            return 0;
        bits = gIndex.words[w];
    }
    return static_cast<int16_t>(w * 64 + 63 - std::countl_zero(bits));
}

// Accepts 0, which Usable refuses, so that TrustFreeIdIndex can ask for the smallest id. It does
// not check the document itself.
int16_t FreeIdAfter(int16_t id)
{
    if (!gIndex.built || id < 0)
        return 0;
    int32_t w = id >> 6;
    int32_t bit = (id & 63) + 1;
    uint64_t bits = bit == 64 ? 0 : gIndex.words[w] & ~((uint64_t{1} << bit) - 1);
    if (!bits) {
        w = WordAfter(w);
        if (w < 0)
            return 0;
        bits = gIndex.words[w];
    }
    return static_cast<int16_t>(w * 64 + std::countr_zero(bits));
}
