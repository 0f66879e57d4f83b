// lstrcmp and lstrcmpi.
#include "win/user_string.h"

namespace {

unsigned char Folded(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

bool IsUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

int CompareFolded(LPCSTR a, LPCSTR b)
{
    for (;; ++a, ++b) {
        unsigned char x = Folded(*a);
        unsigned char y = Folded(*b);
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
}

int CompareNulls(LPCSTR a, LPCSTR b)
{
    if (!a && !b)
        return 0;
    return !a ? -1 : 1;
}

} // namespace

int lstrcmp(LPCSTR a, LPCSTR b)
{
    if (!a || !b)
        return CompareNulls(a, b);
    int order = CompareFolded(a, b);
    if (order != 0)
        return order;
    for (; *a; ++a, ++b) {
        if (*a != *b)
            return IsUpper(*a) ? 1 : -1;
    }
    return 0;
}

int lstrcmpi(LPCSTR a, LPCSTR b)
{
    if (!a || !b)
        return CompareNulls(a, b);
    return CompareFolded(a, b);
}
