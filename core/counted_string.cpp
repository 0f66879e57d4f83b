#include "core/counted_string.h"

#include <cstring>

unsigned char* CtoPstr(char* text)
{
    if (!text)
        return nullptr;
    size_t length = std::strlen(text);
    if (length > kCountedStringMax)
        length = kCountedStringMax;
    std::memmove(text + 1, text, length);
    auto* counted = reinterpret_cast<unsigned char*>(text);
    counted[0] = static_cast<unsigned char>(length);
    return counted;
}

char* PtoCstr(unsigned char* text)
{
    if (!text)
        return nullptr;
    size_t length = text[0];
    std::memmove(text, text + 1, length);
    text[length] = 0;
    return reinterpret_cast<char*>(text);
}

namespace {

void AppendBytes(unsigned char* dst, const void* bytes, size_t count)
{
    size_t room = kCountedStringMax - dst[0];
    if (count > room)
        count = room;
    std::memcpy(dst + 1 + dst[0], bytes, count);
    dst[0] = static_cast<unsigned char>(dst[0] + count);
}

} // namespace

unsigned char* PStrCat(unsigned char* dst, const unsigned char* src)
{
    if (!dst || !src)
        return dst;
    AppendBytes(dst, src + 1, src[0]);
    return dst;
}

int16_t PStrAppendChar(unsigned char* dst, char c)
{
    if (!dst || dst[0] >= kCountedStringMax)
        return -1;
    AppendBytes(dst, &c, 1);
    return 0;
}

unsigned char* PStrAppendText(unsigned char* dst, const char* text)
{
    if (!dst || !text)
        return dst;
    AppendBytes(dst, text, std::strlen(text));
    return dst;
}
