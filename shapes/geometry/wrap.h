// 32-bit wrap-around arithmetic on Fixed values. The geometry kernel follows the
// 16-bit original, whose coordinate sums and differences wrap; these helpers say
// so in unsigned arithmetic, where wrapping is defined.
#pragma once

#include <cstdint>

#include "core/fixed.h"

inline Fixed WrapAdd(Fixed a, Fixed b)
{
    return static_cast<Fixed>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline Fixed WrapSub(Fixed a, Fixed b)
{
    return static_cast<Fixed>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline Fixed WrapMulInt(Fixed a, int32_t n)
{
    return static_cast<Fixed>(static_cast<uint32_t>(a) * static_cast<uint32_t>(n));
}
inline Fixed WrapShl(Fixed a, int bits)
{
    return static_cast<Fixed>(static_cast<uint32_t>(a) << bits);
}
// |a|; the most negative value stays as it is.
inline Fixed WrapAbs(Fixed a)
{
    return a < 0 ? static_cast<Fixed>(0u - static_cast<uint32_t>(a)) : a;
}
