// The registration calls. An open key is remembered by its path, so a key
// deleted while open simply stops being found.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/shellapi/registry_tree.h"
#include "win/shellapi.h"
#include "win/testing/shell.h"

namespace {

typedef std::vector<std::string> KeyPath;

std::map<HKEY, KeyPath>& OpenKeys()
{
    static std::map<HKEY, KeyPath> keys;
    return keys;
}

constexpr HKEY kFirstHandle = 2;
constexpr size_t kMaxOpenKeys = 4096;
constexpr size_t kMaxPath = 1024;

bool PathOfKey(HKEY key, KeyPath* path)
{
    if (key == HKEY_CLASSES_ROOT) {
        path->clear();
        return true;
    }
    auto found = OpenKeys().find(key);
    if (found == OpenKeys().end())
        return false;
    *path = found->second;
    return true;
}

// Appends the names of `subKey` to `path`; false for an empty name or a
// character no name may hold.
bool AppendSubKey(LPCSTR subKey, KeyPath* path)
{
    if (!subKey || !*subKey)
        return true;
    size_t length = strnlen(subKey, kMaxPath + 1);
    if (length > kMaxPath)
        return false;
    std::string text(subKey, length);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\\', start);
        if (end == std::string::npos)
            end = text.size();
        std::string name = text.substr(start, end - start);
        if (name.empty())
            return false;
        for (unsigned char c : name) {
            if (c < 0x20)
                return false;
        }
        path->push_back(name);
        start = end + 1;
    }
    return true;
}

RegistryKey* ChildNamed(RegistryKey* key, const std::string& name, size_t* index = nullptr)
{
    for (size_t i = 0; i < key->children.size(); ++i) {
        if (strcasecmp(key->children[i]->name.c_str(), name.c_str()) == 0) {
            if (index)
                *index = i;
            return key->children[i].get();
        }
    }
    return nullptr;
}

RegistryKey* FindKey(const KeyPath& path, bool create)
{
    RegistryKey* key = RegistryRoot();
    for (const std::string& name : path) {
        if (!key)
            return nullptr;
        RegistryKey* child = ChildNamed(key, name);
        if (!child && create) {
            key->children.push_back(std::make_unique<RegistryKey>());
            child = key->children.back().get();
            child->name = name;
        }
        key = child;
    }
    return key;
}

// Resolves key\subKey, making the keys on the way when `create` is set.
LONG Resolve(HKEY key, LPCSTR subKey, bool create, KeyPath* path, RegistryKey** found)
{
    if (!PathOfKey(key, path))
        return ERROR_BADKEY;
    if (!AppendSubKey(subKey, path))
        return ERROR_BADKEY;
    if (!RegistryRoot())
        return ERROR_CANTOPEN;
    *found = FindKey(*path, create);
    return *found ? ERROR_SUCCESS : ERROR_BADKEY;
}

LONG OpenHandle(const KeyPath& path, PHKEY result)
{
    std::map<HKEY, KeyPath>& keys = OpenKeys();
    if (keys.size() >= kMaxOpenKeys)
        return ERROR_OUTOFMEMORY;
    HKEY handle = kFirstHandle;
    while (keys.count(handle))
        ++handle;
    keys[handle] = path;
    *result = handle;
    return ERROR_SUCCESS;
}

LONG Save()
{
    return RegistrySave() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

}  // namespace

LONG RegOpenKey(HKEY key, LPCSTR subKey, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    KeyPath path;
    RegistryKey* found = nullptr;
    LONG error = Resolve(key, subKey, false, &path, &found);
    if (error != ERROR_SUCCESS)
        return error;
    return OpenHandle(path, result);
}

LONG RegCreateKey(HKEY key, LPCSTR subKey, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    KeyPath path;
    RegistryKey* found = nullptr;
    bool existed = false;
    {
        KeyPath probe;
        RegistryKey* old = nullptr;
        existed = Resolve(key, subKey, false, &probe, &old) == ERROR_SUCCESS;
    }
    LONG error = Resolve(key, subKey, true, &path, &found);
    if (error != ERROR_SUCCESS)
        return error;
    if (!existed && (error = Save()) != ERROR_SUCCESS)
        return error;
    return OpenHandle(path, result);
}

LONG RegCloseKey(HKEY key)
{
    if (key == HKEY_CLASSES_ROOT)
        return ERROR_SUCCESS;
    return OpenKeys().erase(key) ? ERROR_SUCCESS : ERROR_BADKEY;
}

LONG RegDeleteKey(HKEY key, LPCSTR subKey)
{
    KeyPath path;
    RegistryKey* found = nullptr;
    LONG error = Resolve(key, subKey, false, &path, &found);
    if (error != ERROR_SUCCESS)
        return error;
    if (path.empty())
        return ERROR_ACCESS_DENIED;
    KeyPath parentPath(path.begin(), path.end() - 1);
    RegistryKey* parent = FindKey(parentPath, false);
    size_t index = 0;
    if (!parent || !ChildNamed(parent, path.back(), &index))
        return ERROR_BADKEY;
    parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(index));
    return Save();
}

LONG RegSetValue(HKEY key, LPCSTR subKey, DWORD type, LPCSTR value, DWORD size)
{
    (void)size;
    if (type != REG_SZ || !value)
        return ERROR_INVALID_PARAMETER;
    KeyPath path;
    RegistryKey* found = nullptr;
    LONG error = Resolve(key, subKey, true, &path, &found);
    if (error != ERROR_SUCCESS)
        return error;
    found->value = value;
    return Save();
}

LONG RegQueryValue(HKEY key, LPCSTR subKey, LPSTR value, LONG* size)
{
    if (!value || !size || *size <= 0)
        return ERROR_INVALID_PARAMETER;
    KeyPath path;
    RegistryKey* found = nullptr;
    LONG error = Resolve(key, subKey, false, &path, &found);
    if (error != ERROR_SUCCESS)
        return error;
    size_t length = std::min(found->value.size(), static_cast<size_t>(*size - 1));
    memcpy(value, found->value.data(), length);
    value[length] = '\0';
    *size = static_cast<LONG>(length + 1);
    return ERROR_SUCCESS;
}

LONG RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD size)
{
    if (!name || size == 0)
        return ERROR_INVALID_PARAMETER;
    KeyPath path;
    RegistryKey* found = nullptr;
    LONG error = Resolve(key, nullptr, false, &path, &found);
    if (error != ERROR_SUCCESS)
        return error;
    if (index >= found->children.size())
        return ERROR_BADKEY;
    const std::string& text = found->children[index]->name;
    size_t length = std::min(text.size(), static_cast<size_t>(size - 1));
    memcpy(name, text.data(), length);
    name[length] = '\0';
    return ERROR_SUCCESS;
}

void WinplatTestReloadRegistry()
{
    RegistryForget();
}
