/*
 * Reads and writes the default values of keys under HKEY_CLASSES_ROOT to register the program's
 * own class, list OLE server classes and build file-dialog filters. Lookups go through one helper
 * that reports failure and leaves an empty string. The list box and the later search for its
 * selected text use the same server test, so a readable name can be turned back into its key. The
 * filter text lives in one static block that the filter builder refills and RegTerm releases, so a
 * pointer handed out lasts only until either runs again.
 */
#include "mrsole/registration.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "win/profile.h"
#include "win/shellapi.h"
#include "win/user.h"

namespace mrsole {

namespace {

constexpr const char* kClassName = "Mardel";
constexpr const char* kClassReadable = "Mardel Drawing";
constexpr const char* kServerKey = "Mardel\\protocol\\StdFileEditing\\server";
constexpr const char* kOpenCommandKey = "Mardel\\shell\\open\\command";
constexpr const char* kExtension = ".MRS";
constexpr const char* kServerSuffix = "\\protocol\\StdFileEditing\\server";
constexpr LONG kValueBytes = 300;
constexpr int kAppDirBytes = 80;

// The length is passed by address because RegQueryValue overwrites it with the size found. A value
// that exists but is empty still answers true, so callers that need text test the first character
// too.
bool KeyValue(const char* key, char* out, LONG size)
{
    LONG length = size;
    out[0] = '\0';
    return RegQueryValue(HKEY_CLASSES_ROOT, key, out, &length) == ERROR_SUCCESS;
}

void SetValue(const char* key, const char* value)
{
    RegSetValue(HKEY_CLASSES_ROOT, key, REG_SZ, value, static_cast<DWORD>(strlen(value) + 1));
}

// The server path: WIN.INI's AppDir, a backslash when it is not empty, the
// program's file name.
void ProgramPath(char* out, size_t size)
{
    // An AppDir of C:\DRAW gives C:\DRAW\MARDEL.EXE; an empty one gives plain MARDEL.EXE, without
    // a leading backslash that would point at the drive's root.
    char folder[kAppDirBytes + 1] = "";
    GetProfileString("MARDEL", "AppDir", "", folder, kAppDirBytes);
    snprintf(out, size, "%s%sMARDEL.EXE", folder, folder[0] != '\0' ? "\\" : "");
}

// A key of HKEY_CLASSES_ROOT that names an OLE server class, with its
// readable name.
bool ServerClass(const char* key, char* readable)
{
    // Keys that start with a dot are file extensions, not classes.
    if (key[0] == '.' || key[0] == '\0')
        return false;
    char subKey[kValueBytes + 64];
    snprintf(subKey, sizeof subKey, "%s%s", key, kServerSuffix);
    HKEY opened = 0;
    if (RegOpenKey(HKEY_CLASSES_ROOT, subKey, &opened) != ERROR_SUCCESS)
        return false;
    // Only the existence of the server subkey counts, so it is closed at once and its value is not
    // read.
    RegCloseKey(opened);
    return KeyValue(key, readable, kValueBytes);
}

std::vector<char>& FilterBlock()
{
    static std::vector<char> block;
    return block;
}

void AppendString(std::vector<char>& block, const char* text)
{
    block.insert(block.end(), text, text + strlen(text) + 1);
}

} // namespace

void RegisterOleClassKeys()
{
    // The class value decides for all three class entries, while the extension is tested
    // separately. An existing value is kept, so an extension already assigned to another class
    // stays with it.
    char value[kAppDirBytes] = "";
    if (!KeyValue(kClassName, value, sizeof value)) {
        SetValue(kClassName, kClassReadable);
        char path[kAppDirBytes + 16];
        ProgramPath(path, sizeof path);
        SetValue(kServerKey, path);
        char command[sizeof path + 4];
        // The doubled percent sign leaves a literal %1 in the command, which the shell replaces
        // with the document's path.
        snprintf(command, sizeof command, "%s %%1", path);
        SetValue(kOpenCommandKey, command);
    }
    if (!KeyValue(kExtension, value, sizeof value))
        SetValue(kExtension, kClassName);
}

int16_t _RegInitInstall(const char* commandLine)
{
    if (commandLine == nullptr)
        return 0;
    // The whole first word must match, in capitals: "REGINIT x" has a word of 7 characters and
    // passes, "REGINITX" has 8 and fails, and a leading space gives 0.
    size_t word = strcspn(commandLine, " ");
    if (word != 7 || strncmp(commandLine, "REGINIT", 7) != 0)
        return 0;
    RegisterOleClassKeys();
    return 1;
}

void QueryRegValue(char* out, const char* subKey)
{
    if (out == nullptr || subKey == nullptr)
        return;
    // An empty value counts as missing. The caller's buffer must hold 300 bytes, or the subkey
    // with its NUL if that is longer.
    char value[kValueBytes] = "";
    if (KeyValue(subKey, value, sizeof value) && value[0] != '\0')
        strcpy(out, value);
    else
        strcpy(out, subKey);
}

int16_t BuildFileFilter(const char* classFilter, const char* extension, const char** out)
{
    std::vector<char>& block = FilterBlock();
    block.clear();
    int16_t count = 0;
    int16_t index = 0;
    char key[kValueBytes];
    for (DWORD at = 0; RegEnumKey(HKEY_CLASSES_ROOT, at, key, sizeof key) == ERROR_SUCCESS; ++at) {
        char className[kValueBytes];
        char readable[kValueBytes];
        if (key[0] != '.' || !KeyValue(key, className, sizeof className) || className[0] == '\0')
            continue;
        if (classFilter != nullptr && strcasecmp(className, classFilter) != 0)
            continue;
        if (!KeyValue(className, readable, sizeof readable) || readable[0] == '\0')
            continue;
        // Counting only the entries that passed every test keeps the answer in step with the
        // filter's positions: if the second extension kept is the wanted one, the answer is 2.
        ++count;
        if (extension != nullptr && strcasecmp(extension, key) == 0)
            index = count;
        // Each entry is a pair of strings, such as "Mardel Drawing (*.MRS)" and "*.MRS", each with
        // its own NUL.
        char name[2 * kValueBytes + 8];
        snprintf(name, sizeof name, "%s (*%s)", readable, key);
        AppendString(block, name);
        snprintf(name, sizeof name, "*%s", key);
        AppendString(block, name);
    }
    // The extra NUL ends the list. The pointer is taken only after this last append, since growth
    // can move the vector's storage.
    block.push_back('\0');
    if (out != nullptr)
        *out = block.data();
    return index;
}

void RegTerm()
{
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<char>().swap(FilterBlock());
}

int16_t ListServerClasses(HWND listBox)
{
    SendMessage(listBox, LB_RESETCONTENT, 0, 0);
    int16_t found = 0;
    char key[kValueBytes];
    for (DWORD index = 0; RegEnumKey(HKEY_CLASSES_ROOT, index, key, sizeof key) == ERROR_SUCCESS; ++index) {
        char readable[kValueBytes];
        if (!ServerClass(key, readable))
            continue;
        // Set before the program's own class is left out, so the answer can be 1 with an empty
        // list.
        found = 1;
        if (strcmp(key, kClassName) != 0)
            SendMessage(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(readable));
    }
    return found;
}

int16_t FindServerClass(HWND listBox, char* out)
{
    // No selection gives a negative index. The length test leaves room for the NUL in the text
    // buffer.
    LRESULT selected = SendMessage(listBox, LB_GETCURSEL, 0, 0);
    if (selected < 0 || SendMessage(listBox, LB_GETTEXTLEN, static_cast<WPARAM>(selected), 0) >= kValueBytes)
        return 0;
    char text[kValueBytes] = "";
    SendMessage(listBox, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
    char key[kValueBytes];
    // The list holds only readable names, so the classes are enumerated again; when two share a
    // name, the first one enumerated is taken.
    for (DWORD index = 0; RegEnumKey(HKEY_CLASSES_ROOT, index, key, sizeof key) == ERROR_SUCCESS; ++index) {
        char readable[kValueBytes];
        if (!ServerClass(key, readable) || strcmp(readable, text) != 0)
            continue;
        strcpy(out, key);
        return 1;
    }
    return 0;
}

} // namespace mrsole
