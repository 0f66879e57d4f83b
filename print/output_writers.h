// The plain writers of the output stream: bytes, lines, comment lines and
// PostScript strings, all through draw hook 9 (the open stream, or nothing
// when none is open). A length is a byte count; a negative one writes nothing.
#pragma once

#include <cstdint>

// The bytes unchanged.
void WriteOutput(const char* bytes, int32_t length);
// The bytes and CR LF.
void PSWriteBytesLine(const char* bytes, int16_t length);
// "%%", the bytes and CR LF.
void PSWriteCommentBytes(const char* text, int16_t length);
// "(", the text with "(", ")" and "\" escaped and every byte below 0x20 or
// from 0x80 up as "\" and three octal digits, then ") ".
void PSWriteString(const char* text, int16_t length, int16_t ignored);
