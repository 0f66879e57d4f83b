// The plain writers of the output stream.
#include "print/output_writers.h"

#include "render/draw_hooks.h"

namespace {

void Put(const char* bytes, int32_t length)
{
    if (!bytes || length <= 0)
        return;
    // The table is looked up on every call, so output follows whichever stream is open at that
    // moment.
    if (DrawHookTable* hooks = LiveDrawHooks(); hooks && hooks->writeBytes)
        hooks->writeBytes(bytes, length);
}

void NewLine()
{
    Put("\r\n", 2);
}

} // namespace

void WriteOutput(const char* bytes, int32_t length)
{
    Put(bytes, length);
}

void PSWriteBytesLine(const char* bytes, int16_t length)
{
    if (length < 0)
        return;
    // A null pointer or a length of 0 still gives an empty line, since Put skips only the bytes.
    Put(bytes, length);
    NewLine();
}

void PSWriteCommentBytes(const char* text, int16_t length)
{
    if (length < 0)
        return;
    Put("%%", 2);
    Put(text, length);
    NewLine();
}

void PSWriteString(const char* text, int16_t length, int16_t)
{
    // Tested before the opening parenthesis, so a bad call leaves no half-written string.
    if (length < 0 || (!text && length > 0))
        return;
    Put("(", 1);
    for (int16_t i = 0; i < length; ++i) {
        // Unsigned, so that bytes from 0x80 up do not compare as negative.
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c >= 0x80) {
            // 0xE9 becomes \351. Always three digits, so a digit that follows in the text is not
            // read as part of the escape.
            char escaped[4] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                               static_cast<char>('0' + (c & 7))};
            Put(escaped, 4);
        } else if (c == '(' || c == ')' || c == '\\') {
            char escaped[2] = {'\\', static_cast<char>(c)};
            Put(escaped, 2);
        } else {
            char plain = static_cast<char>(c);
            Put(&plain, 1);
        }
    }
    Put(") ", 2);
}
