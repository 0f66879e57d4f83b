// Sines, cosines, arctangents and square roots in integer arithmetic: CORDIC
// shift-and-add iterations and a Newton iteration, so that rotation, arcs,
// distances and angles never need floating point. Angles are Fixed radians with
// 2 pi = 411,776; sines and cosines are Fract.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/fract.h"

constexpr Fixed kFixedQuarterPi = 51472;     // 0xC910
constexpr Fixed kFixedHalfPi = 102944;       // 0x19220
constexpr Fixed kFixedPi = 205888;           // 0x32440
constexpr Fixed kFixedThreeHalfPi = 308832;  // 0x4B660
constexpr Fixed kFixedTwoPi = 411776;        // 0x64880

// The working record of one CORDIC run.
struct CordicState {
    int32_t x;
    int32_t y;
    int32_t z;             // angle accumulator
    const int32_t* table;  // angle table of the mode
    int16_t count;         // last iteration index
};

// Precise mode: 30 iterations over the Fract table; otherwise 16 over the Fixed
// table. The hyperbolic flag picks the hyperbolic tables. Answers that flag.
int16_t SetCordicMode(CordicState* state, int16_t hyperbolic, int16_t precise);

// Sets x, y and z, then the mode as SetCordicMode.
int16_t InitCordicState(CordicState* state, int32_t x, int32_t y, int32_t z,
                        int16_t hyperbolic, int16_t precise);

// Circular rotation (drives z to 0) and vectoring (drives y to 0).
void CordicRotate(CordicState* state);
void CordicVector(CordicState* state);

// Hyperbolic rotation and vectoring; iterations 4 and 13 are done twice.
void CordicRotateHyperbolic(CordicState* state);
void CordicVectorHyperbolic(CordicState* state);

// The angle in [0, 2 pi).
Fixed ReduceAngle(Fixed angle);

Fract FracSin(Fixed angle);
Fract FracCos(Fixed angle);

// The angle of the vector (x, y), -pi..pi; the horizontal component comes first.
// (0, 0) gives pi/2.
Fixed FixATan2(Fixed x, Fixed y);

// The square root of a Fract; 0 for a <= 0.
Fract FracSqrt(Fract a);

// The square root of v with 23 fraction bits (the Fixed root times 128): callers
// shift it right by 7. 0 for v <= 0.
int32_t FixSqrt(Fixed v);
