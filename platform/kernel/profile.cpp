// The profile calls over WIN.INI and private .INI files. Every call reads the
// file afresh and every write rewrites it at once, so a write is seen by the
// next read, by this process or another.
#include <cstring>

#include "platform/kernel/dos_path.h"
#include "platform/kernel/ini_text.h"
#include "platform/kernel/windows_directory.h"
#include "win/profile.h"

namespace {

// The host path of a profile: WIN.INI for a null name; a name without a path
// lies in the Windows directory.
bool ProfilePath(LPCSTR file, std::string* hostPath)
{
    std::string name = file ? file : "WIN.INI";
    if (name.empty())
        return false;
    if (name.find_first_of("\\/:") == std::string::npos) {
        std::string windows;
        if (!WindowsDirectoryPath(&windows))
            return false;
        name = windows + "/" + name;
    }
    DosResolvedPath resolved;
    if (DosResolvePath(name.c_str(), &resolved) != 0)
        return false;
    *hostPath = resolved.hostPath;
    return true;
}

int CopyString(const std::string& text, LPSTR buffer, int size)
{
    size_t length = strnlen(text.c_str(), text.size());
    if (length > size_t(size - 1))
        length = size_t(size - 1);
    memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return int(length);
}

// Each key ended by NUL, the list by a second NUL; a list that does not fit
// has its last key cut and answers size - 2.
int CopyList(const std::vector<std::string>& keys, LPSTR buffer, int size)
{
    std::string list;
    for (const std::string& key : keys) {
        list.append(key.c_str(), strnlen(key.c_str(), key.size()));
        list += '\0';
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    if (list.empty()) {
        buffer[0] = buffer[1] = '\0';
        return 0;
    }
    if (list.size() + 1 <= size_t(size)) {
        memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        return int(list.size());
    }
    memcpy(buffer, list.data(), size_t(size - 2));
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

// Text that would break the file's lines if written.
bool BreaksLines(const char* text)
{
    return strpbrk(text, "\r\n") != nullptr;
}

bool WritableName(const char* section, const char* key, const char* value)
{
    if (BreaksLines(section) || strchr(section, ']'))
        return false;
    if (key && (BreaksLines(key) || strchr(key, '=') || key[strspn(key, " \t")] == '\0' ||
                key[strspn(key, " \t")] == ';' || key[strspn(key, " \t")] == '['))
        return false;
    return !value || !BreaksLines(value);
}

} // namespace

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, int size,
                            LPCSTR file)
{
    if (!buffer || size <= 0)
        return 0;
    std::string fallback = def ? def : "";
    std::string hostPath;
    IniText ini;
    if (!section || !ProfilePath(file, &hostPath) || !IniRead(hostPath, &ini))
        return CopyString(fallback, buffer, size);
    if (!key) {
        std::vector<std::string> keys;
        if (!IniListKeys(ini, section, &keys))
            return CopyString(fallback, buffer, size);
        return CopyList(keys, buffer, size);
    }
    std::string value;
    if (!IniFindValue(ini, section, key, &value))
        return CopyString(fallback, buffer, size);
    return CopyString(value, buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file)
{
    std::string hostPath;
    IniText ini;
    std::string value;
    if (!section || !key || !ProfilePath(file, &hostPath) || !IniRead(hostPath, &ini) ||
        !IniFindValue(ini, section, key, &value))
        return UINT(def);
    // Leading digits only; anything else, a sign included, ends the number.
    UINT result = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            break;
        result = UINT(result * 10 + UINT(c - '0'));
    }
    return result;
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file)
{
    // All three null asks for the cache to be written out; nothing is cached.
    if (!section)
        return !key && !value;
    if (!WritableName(section, key, value))
        return FALSE;
    std::string hostPath;
    IniText ini;
    if (!ProfilePath(file, &hostPath) || !IniRead(hostPath, &ini))
        return FALSE;
    bool changed;
    if (!key)
        changed = IniDeleteSection(&ini, section);
    else if (!value)
        changed = IniDeleteKey(&ini, section, key);
    else
        changed = IniSetValue(&ini, section, key, value);
    if (!changed)
        return TRUE;
    return IniWrite(hostPath, ini) ? TRUE : FALSE;
}

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, int size)
{
    return GetPrivateProfileString(section, key, def, buffer, size, nullptr);
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int def)
{
    return GetPrivateProfileInt(section, key, def, nullptr);
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value)
{
    return WritePrivateProfileString(section, key, value, nullptr);
}
