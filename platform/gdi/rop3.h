// Internal to winplat: the 256 ternary raster operations of BitBlt, StretchBlt and
// PatBlt. A raster operation code carries its truth table in bits 16-23: bit
// (P << 2 | S << 1 | D) of that byte is the result for pattern bit P, source bit S
// and destination bit D. Operations act on the stored bits of pixels, so one
// evaluator serves every depth.
#pragma once

#include <cstddef>
#include <cstdint>

// The truth table of a raster operation code (SRCCOPY 0x00CC0020 gives 0xCC).
inline uint8_t Rop3Index(uint32_t rop)
{
    return static_cast<uint8_t>(rop >> 16);
}

// Whether the result depends on the source, the pattern or the destination.
inline bool Rop3UsesSource(uint8_t index)
{
    return ((index >> 2) ^ index) & 0x33;
}
inline bool Rop3UsesPattern(uint8_t index)
{
    return ((index >> 4) ^ index) & 0x0F;
}
inline bool Rop3UsesDestination(uint8_t index)
{
    return ((index >> 1) ^ index) & 0x55;
}

// Evaluates the operation on every bit of p, s and d.
uint64_t Rop3Apply(uint8_t index, uint64_t p, uint64_t s, uint64_t d);

// dst[i] = op(pat[i], src[i], dst[i]) for `count` bytes. src and pat may be null
// when the operation does not use them.
void Rop3Row(uint8_t index, uint8_t* dst, const uint8_t* src, const uint8_t* pat, size_t count);
