// 16.16 fixed-point numbers: the coordinates, distances, scales and angles of the
// whole program. Multiplication and division truncate toward zero; FixMul
// saturates, FixDiv and FixRatio saturate only on division by zero, and FixDiv
// lets an integer part beyond 16 bits wrap. Callers rely on these exact rules
// (hit tests, coordinate mapping), so they are kept bit for bit.
#pragma once

#include <cstdint>

typedef int32_t Fixed;

constexpr Fixed kFixedOne = 0x00010000;
constexpr Fixed kFixedMax = 0x7FFFFFFF;
constexpr Fixed kFixedMin = static_cast<Fixed>(0x80000000u);

// a / b for two 16-bit integers; b = 0 gives the saturation value of a's sign
// (0 counts as positive), and -32,768 / -1 gives 0x7FFFFFFF.
Fixed FixRatio(int16_t a, int16_t b);

// a x b, truncated toward zero, saturated when the magnitude passes 0x7FFFFFFF.
Fixed FixMul(Fixed a, Fixed b);

// a / b, truncated toward zero. Division by zero saturates to a's sign; a
// quotient of 32,768 or more wraps in its integer part.
Fixed FixDiv(Fixed a, Fixed b);

// Nearest integer, halves away from zero, never above 32,767; sign-extended.
int32_t FixRound(Fixed x);

// As FixRound, except that 32,767.5 and above give 32,768.
int32_t FixRoundLong(Fixed x);

// n as a Fixed, clamped to the Fixed range.
Fixed Long2Fix(int32_t n);
