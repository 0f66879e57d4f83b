// DOS's matching of 8.3 names. Both the pattern and the name are turned into
// the eleven characters of a DOS directory entry (eight of name, three of
// extension, blank-padded, upper case); '*' fills the rest of its field with
// '?', and '?' matches any character, the padding included. So "*.*" finds
// everything, "*" only names without an extension, "A*B.TXT" every .TXT name
// beginning with A, and "FOO?" both FOO and FOOD. Pattern characters beyond a
// field's width are ignored, as DOS ignores them.
#pragma once

#include <string>

#define DOS_NAME_FIELD 11

// false when name does not fit 8.3: more than 8 + 3 characters, several dots,
// an empty name or a character DOS does not allow in names.
bool DosNameToField(const char* name, char field[DOS_NAME_FIELD]);
void DosPatternToField(const char* pattern, char field[DOS_NAME_FIELD]);
bool DosFieldMatches(const char pattern[DOS_NAME_FIELD], const char name[DOS_NAME_FIELD]);
// Both steps together; false also for a name that does not fit 8.3.
bool DosNameMatches(const char* pattern, const char* name);
// "TOOL.MRT" from the field of "Tool.mrt".
std::string DosNameFromField(const char field[DOS_NAME_FIELD]);
