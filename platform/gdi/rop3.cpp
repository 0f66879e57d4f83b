// The ternary raster operations: one evaluator built from the truth table, and
// straight loops for the operations that programs use all the time.
#include "platform/gdi/rop3.h"

#include <cstring>

namespace {

// The truth table as eight masks, all ones where the table's bit is set. The
// result is then a multiplexer tree: the destination picks between pairs of
// table bits, the source between those, the pattern between the last two.
struct Rop3Masks {
    uint64_t m[8];
    explicit Rop3Masks(uint8_t index)
    {
        for (int k = 0; k < 8; ++k)
            m[k] = ((index >> k) & 1) ? ~uint64_t{0} : 0;
    }
    uint64_t operator()(uint64_t p, uint64_t s, uint64_t d) const
    {
        uint64_t ps = m[6] ^ ((m[7] ^ m[6]) & d);      // P set, S set
        uint64_t pn = m[4] ^ ((m[5] ^ m[4]) & d);      // P set, S clear
        uint64_t ns = m[2] ^ ((m[3] ^ m[2]) & d);      // P clear, S set
        uint64_t nn = m[0] ^ ((m[1] ^ m[0]) & d);      // P clear, S clear
        uint64_t withP = pn ^ ((ps ^ pn) & s);
        uint64_t withoutP = nn ^ ((ns ^ nn) & s);
        return withoutP ^ ((withP ^ withoutP) & p);
    }
};

} // namespace

uint64_t Rop3Apply(uint8_t index, uint64_t p, uint64_t s, uint64_t d)
{
    return Rop3Masks(index)(p, s, d);
}

namespace {

inline uint64_t Load(const uint8_t* bytes)
{
    uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

inline void Store(uint8_t* bytes, uint64_t value)
{
    std::memcpy(bytes, &value, sizeof value);
}

// Runs `op` over the row eight bytes at a time, then byte by byte. The pointers
// that the operation does not use stay null and are never read.
template <typename Op>
inline void ForEachWord(uint8_t* dst, const uint8_t* src, const uint8_t* pat, size_t count, Op op)
{
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t s = src ? Load(src + i) : 0;
        uint64_t p = pat ? Load(pat + i) : 0;
        Store(dst + i, op(p, s, Load(dst + i)));
    }
    for (; i < count; ++i) {
        uint64_t s = src ? src[i] : 0;
        uint64_t p = pat ? pat[i] : 0;
        dst[i] = static_cast<uint8_t>(op(p, s, dst[i]));
    }
}

} // namespace

void Rop3Row(uint8_t index, uint8_t* dst, const uint8_t* src, const uint8_t* pat, size_t count)
{
    if (!dst || count == 0)
        return;
    if (!Rop3UsesSource(index))
        src = nullptr;
    if (!Rop3UsesPattern(index))
        pat = nullptr;
    switch (index) {
    case 0x00: // BLACKNESS
        std::memset(dst, 0x00, count);
        return;
    case 0xFF: // WHITENESS
        std::memset(dst, 0xFF, count);
        return;
    case 0xAA: // D: nothing changes
        return;
    case 0xCC: // SRCCOPY
        if (src)
            std::memmove(dst, src, count);
        return;
    case 0xF0: // PATCOPY
        if (pat)
            std::memmove(dst, pat, count);
        return;
    case 0x33: // NOTSRCCOPY
        ForEachWord(dst, src, pat, count, [](uint64_t, uint64_t s, uint64_t) { return ~s; });
        return;
    case 0x88: // SRCAND
        ForEachWord(dst, src, pat, count, [](uint64_t, uint64_t s, uint64_t d) { return d & s; });
        return;
    case 0x66: // SRCINVERT
        ForEachWord(dst, src, pat, count, [](uint64_t, uint64_t s, uint64_t d) { return d ^ s; });
        return;
    case 0xEE: // SRCPAINT
        ForEachWord(dst, src, pat, count, [](uint64_t, uint64_t s, uint64_t d) { return d | s; });
        return;
    case 0xBB: // MERGEPAINT
        ForEachWord(dst, src, pat, count, [](uint64_t, uint64_t s, uint64_t d) { return d | ~s; });
        return;
    case 0x22: // DSna
        ForEachWord(dst, src, pat, count, [](uint64_t, uint64_t s, uint64_t d) { return d & ~s; });
        return;
    case 0x99: // DSxn
        ForEachWord(dst, src, pat, count, [](uint64_t, uint64_t s, uint64_t d) { return ~(d ^ s); });
        return;
    case 0x11: // NOTSRCERASE
        ForEachWord(dst, src, pat, count, [](uint64_t, uint64_t s, uint64_t d) { return ~(d | s); });
        return;
    case 0x44: // SRCERASE
        ForEachWord(dst, src, pat, count, [](uint64_t, uint64_t s, uint64_t d) { return s & ~d; });
        return;
    case 0x55: // DSTINVERT
        ForEachWord(dst, src, pat, count, [](uint64_t, uint64_t, uint64_t d) { return ~d; });
        return;
    case 0x5A: // PATINVERT
        ForEachWord(dst, src, pat, count, [](uint64_t p, uint64_t, uint64_t d) { return d ^ p; });
        return;
    case 0xC0: // MERGECOPY
        ForEachWord(dst, src, pat, count, [](uint64_t p, uint64_t s, uint64_t) { return p & s; });
        return;
    case 0xFB: // PATPAINT
        ForEachWord(dst, src, pat, count, [](uint64_t p, uint64_t s, uint64_t d) { return d | p | ~s; });
        return;
    case 0xB8: // PSDPxax: the destination where the source is set, else the pattern
        ForEachWord(dst, src, pat, count, [](uint64_t p, uint64_t s, uint64_t d) { return ((d ^ p) & s) ^ p; });
        return;
    case 0xE2: // DSPDxax: the pattern where the source is set, else the destination
        ForEachWord(dst, src, pat, count, [](uint64_t p, uint64_t s, uint64_t d) { return ((p ^ d) & s) ^ d; });
        return;
    default: {
        Rop3Masks op(index);
        ForEachWord(dst, src, pat, count, op);
        return;
    }
    }
}
