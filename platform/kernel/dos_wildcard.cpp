#include "platform/kernel/dos_wildcard.h"

#include <cstring>

#include "platform/kernel/dos_path.h"

namespace {

bool IsNameCharacter(char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    return c != '\0' && strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

} // namespace

bool DosNameToField(const char* name, char field[DOS_NAME_FIELD])
{
    memset(field, ' ', DOS_NAME_FIELD);
    if (!name)
        return false;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) {
        memcpy(field, name, strlen(name));
        return true;
    }
    int length = 0;
    const char* p = name;
    for (; *p && *p != '.'; ++p) {
        if (length == 8 || !IsNameCharacter(*p))
            return false;
        field[length++] = DosUpper(*p);
    }
    if (length == 0)
        return false;
    if (*p != '.')
        return true;
    ++p;
    if (*p == '\0')
        return false; // "NAME." has no DOS spelling
    for (int i = 0; *p; ++p, ++i) {
        if (i == 3 || !IsNameCharacter(*p))
            return false;
        field[8 + i] = DosUpper(*p);
    }
    return true;
}

void DosPatternToField(const char* pattern, char field[DOS_NAME_FIELD])
{
    memset(field, ' ', DOS_NAME_FIELD);
    if (!pattern)
        return;
    const char* p = pattern;
    for (int i = 0; *p && *p != '.'; ++p) {
        if (*p == '*') {
            for (; i < 8; ++i)
                field[i] = '?';
        } else if (i < 8) {
            field[i++] = DosUpper(*p);
        }
    }
    if (*p != '.')
        return;
    ++p;
    for (int i = 0; *p && *p != '.'; ++p) {
        if (*p == '*') {
            for (; i < 3; ++i)
                field[8 + i] = '?';
        } else if (i < 3) {
            field[8 + i++] = DosUpper(*p);
        }
    }
}

bool DosFieldMatches(const char pattern[DOS_NAME_FIELD], const char name[DOS_NAME_FIELD])
{
    for (int i = 0; i < DOS_NAME_FIELD; ++i) {
        if (pattern[i] != '?' && pattern[i] != name[i])
            return false;
    }
    return true;
}

bool DosNameMatches(const char* pattern, const char* name)
{
    char patternField[DOS_NAME_FIELD];
    char nameField[DOS_NAME_FIELD];
    if (!DosNameToField(name, nameField))
        return false;
    DosPatternToField(pattern, patternField);
    return DosFieldMatches(patternField, nameField);
}

std::string DosNameFromField(const char field[DOS_NAME_FIELD])
{
    std::string name;
    for (int i = 0; i < 8 && field[i] != ' '; ++i)
        name += field[i];
    if (field[8] == ' ')
        return name;
    name += '.';
    for (int i = 8; i < DOS_NAME_FIELD && field[i] != ' '; ++i)
        name += field[i];
    return name;
}
