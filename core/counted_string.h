// Counted strings: a length byte followed by up to 255 characters, the form that
// interfaces shaped after Macintosh ones take. Windows calls take NUL-terminated
// strings; the conversions between the two are made in place.
#pragma once

#include <cstdint>

constexpr int kCountedStringMax = 255;

// A buffer that holds any counted string.
typedef unsigned char Str255[kCountedStringMax + 1];

// NUL-terminated to counted, in place: the characters move up by one and the
// length goes in front. A text longer than 255 characters keeps its first 255.
// Answers text.
unsigned char* CtoPstr(char* text);

// Counted to NUL-terminated, in place: the characters move down by one and a NUL
// follows them. Answers text.
char* PtoCstr(unsigned char* text);

// Appends src to dst. The result keeps at most 255 characters: what does not fit
// is dropped rather than written past the buffer. Answers dst.
unsigned char* PStrCat(unsigned char* dst, const unsigned char* src);

// Appends one character when there is room; answers 0, or -1 when it was full.
int16_t PStrAppendChar(unsigned char* dst, char c);

// Appends a NUL-terminated text, as far as it fits (see PStrCat). Answers dst.
unsigned char* PStrAppendText(unsigned char* dst, const char* text);
