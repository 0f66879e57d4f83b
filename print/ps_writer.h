// The small PostScript writers every part of the generator uses: lines,
// comments, numbers, names, strings, hexadecimal data, the procset resources
// and one writer per procset operator. All of them write through draw hook 9
// (the output stream); none adds a separator unless its comment says so.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/long_geometry.h"

// CR LF.
void PSNewLine();
// The NUL-terminated text and CR LF.
void PSWriteLine(const char* text);
// "%%", the NUL-terminated text and CR LF.
void PSWriteComment(const char* text);
// "%%" and the bytes, no line end.
void PSWriteCommentStart(const char* text, int16_t length);
// The bytes and one space.
void PSWriteToken(const char* bytes, int16_t length);
// Decimal digits ("-" first for negatives) and one space.
void PSWriteShort(int16_t value);
void PSWriteLong(int32_t value);
// The value in steps of 1/8192 (the low three bits cleared), at most five
// digits behind the point, trailing zeros dropped but never the point itself
// ("1.", "0.5", "-2.25", "612."), and one space.
void PSWriteFixed(Fixed value);
// "T " when nonzero, else "F ".
void PSWriteBool(int16_t value);
// "/", the bytes and one space.
void PSWriteNameLiteral(const char* bytes, int16_t length);
// Two upper-case hexadecimal digits.
void PSWriteHexByte(uint8_t value);
// Two digits per byte; CR LF before every byte whose 1-based number is a
// multiple of 125.
void PSWriteHexBytes(const uint8_t* data, int32_t count);
// As PSWriteHexBytes with each byte complemented.
void PSWriteHexBytesInverted(const uint8_t* data, int32_t count);
// "<", the digits of PSWriteHexBytes and "> ".
void PSWriteHexString(const uint8_t* data, int32_t count);
// "%%Page: ", then for a counted label the label, a space and the label
// again; CR LF.
void PSWritePageComment(const uint8_t* label);
// Nothing: the page and drawing hooks that a PostScript job leaves empty.
void PSNoOp();
void PSPageNoOp();
// The "PS_code" resource of the program named `name` (compared without regard
// to case): its bytes up to the first NUL, or all of them when it holds none.
// A missing, empty or unreadable resource writes nothing.
void PSWriteResource(const char* name);

// Operator writers: the operands, then the operator and CR LF. Move and line
// also set the current port's pen location to (v, h).
void PSWriteMoveTo(Fixed h, Fixed v);
void PSWriteLineTo(Fixed h, Fixed v);
void PSWriteLineToV(Fixed v); // "lv": keeps the pen's h
void PSWriteLineToH(Fixed h); // "lh": keeps the pen's v
void PSWriteTranslate(Fixed x, Fixed y);
// Written only when both are nonzero and not both exactly 1.0.
void PSWriteScale(Fixed x, Fixed y);
// Left, top, right, bottom and "rp".
void PSWriteRect(const LongRect* rect);
void PSWriteGSave();
void PSWriteGRestore();
void PSWriteSave();
void PSWriteRestore();
void PSWriteNewPath();
void PSWriteClosePath();
void PSWriteClipBegin();
void PSWriteClipEnd();
// The rule (0 even-odd, 1 nonzero winding) as an integer and "hc".
void PSWriteClipApply(int16_t rule);
// The degrees as an integer, h, v and "rs"; "re" ends it.
void PSWriteRotateBegin(Fixed h, Fixed v, int16_t degrees);
void PSWriteRotateEnd();
