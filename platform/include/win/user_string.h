// USER's string comparisons.
//
// Windows orders strings for people, not by byte value; this platform
// approximates that order: letters compare without regard to case first, and
// only strings that are equal that way are ordered by the first character
// whose case differs, lower case before upper case ("apple" < "Apple" <
// "banana"). Other bytes compare by value.
#pragma once

#include "win/types.h"

// Negative, 0 or positive as a sorts before, equal to or after b. A null
// string sorts before every other string.
int lstrcmp(LPCSTR a, LPCSTR b);
// The same without regard to case.
int lstrcmpi(LPCSTR a, LPCSTR b);
