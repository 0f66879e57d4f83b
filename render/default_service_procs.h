// Small shared routines that several subsystems use and tool modules reach
// through the service table: RECT and LongRect conversions, the asynchronous
// Shift and Ctrl tests, an object's drawn bounds, byte comparison, a long
// packer, the paint-object mode, the effects refusal warning and the shared
// block handed to tool modules.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "win/types.h"

// String resources of the effects refusal warning.
constexpr UINT kEffectsRefusalString = 3551;
constexpr int kEffectsRefusalBufferChars = 150;

// Refusal codes: what cannot take an effect.
constexpr int16_t kRefusalMetaObject = 8001;
constexpr int16_t kRefusalExternalObject = 8010;
constexpr int16_t kRefusalScaledRotatedText = 8011;
constexpr int16_t kRefusalFlowingText = 8012;

// The integer parts of r's edges; no view mapping. Answers out.
RECT* RectFromLongRectRecord(const LongRect* r, RECT* out);
// Each edge of r as an integer part with fraction 0. Answers out.
LongRect* LongRectFromRect2(const RECT* r, LongRect* out);
// The same with the arguments the other way round.
void LongRectFromRect(LongRect* out, const RECT* r);

// 0x8000 while the key is down at this moment, else 0.
int16_t IsShiftKeyDown();
int16_t IsControlKeyDown();

// The window rectangle the object's drawing covers: its bounds grown by half
// its pen on each side. out is left alone for an unknown object.
void GetObjectDrawBounds(int16_t id, RECT* out);

// 0 when the first count bytes agree; otherwise the 1-based position of the
// first differing byte in the low word and the bytes from it to the end of the
// count in the high word.
int32_t CompareBytes(const void* a, const void* b, int16_t count);

// high:low, bit for bit.
int32_t PackLong(int16_t low, int16_t high);

// 1 for a paint object of depth 1, its record's param1 for a deeper paint
// object, 0 for anything else.
int16_t GetPaintObjectMode(int16_t id);

// The warning that an object cannot take a special effect, on the active
// window; the message box's answer, 0 when the text cannot be loaded.
int16_t EffectsRefusalAlert(int16_t code);

// The block handed to tool modules by service 85: 260 in its word at byte 0
// and 1 in its word at byte 19 are written on every call.
constexpr int kEventBlockBytes = 21;
void* GetEventBlockPtr();
void NoOpService83();
