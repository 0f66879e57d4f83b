// Directory lists: LB_DIR (files matching a DOS pattern, "[dir]" entries and
// "[-x-]" drives), DlgDirList and DlgDirSelect. Names are listed in lower case,
// as the Windows file lists show them.
#include <cctype>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "platform/kernel/dos_path.h"
#include "platform/user/listbox.h"
#include "win/dos.h"
#include "win/file.h"

namespace {

constexpr UINT kFileAttributes = DDL_READONLY | DDL_HIDDEN | DDL_SYSTEM | DDL_ARCHIVE;
constexpr size_t kSelectLimit = 128;  // DlgDirSelect's buffer, a DOS path's room

std::string Lower(const char* text)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The folder part of a pattern, with its separator ("C:\DIR\" of
// "C:\DIR\*.TXT"), empty when the pattern names the current folder.
std::string FolderOf(const std::string& pattern)
{
    size_t cut = pattern.find_last_of("\\/:");
    return cut == std::string::npos ? std::string() : pattern.substr(0, cut + 1);
}

bool HasWildcard(const std::string& text)
{
    return text.find_first_of("*?") != std::string::npos;
}

bool WantFile(UINT attributes, BYTE fileAttributes)
{
    if (!(attributes & DDL_EXCLUSIVE))
        return true;
    return (fileAttributes & attributes & kFileAttributes) != 0;
}

// Adds one entry; false when the list is full (`last` then holds LB_ERRSPACE).
bool AddEntry(HWND hwnd, ListBoxState& state, const std::string& text, LRESULT* last)
{
    LRESULT index = UserListBoxAdd(hwnd, state, reinterpret_cast<LPARAM>(text.c_str()));
    *last = index;
    return index >= 0;
}

LRESULT AddFiles(HWND hwnd, ListBoxState& state, UINT attributes, const std::string& pattern,
                 LRESULT* last)
{
    find_t found{};
    unsigned search = attributes & (DDL_HIDDEN | DDL_SYSTEM);
    unsigned result = _dos_findfirst(pattern.c_str(), search, &found);
    if (result == DOSERR_PATH_NOT_FOUND || result == DOSERR_INVALID_DRIVE)
        return LB_ERR;
    for (; result == 0; result = _dos_findnext(&found)) {
        if (found.attrib & (_A_SUBDIR | _A_VOLID))
            continue;
        if (WantFile(attributes, static_cast<BYTE>(found.attrib)) &&
            !AddEntry(hwnd, state, Lower(found.name), last))
            return LB_ERRSPACE;
    }
    return LB_OKAY;
}

// Every subdirectory of the pattern's folder is listed, whatever the pattern.
LRESULT AddDirectories(HWND hwnd, ListBoxState& state, UINT attributes,
                       const std::string& pattern, LRESULT* last)
{
    find_t found{};
    std::string all = FolderOf(pattern) + "*.*";
    unsigned search = _A_SUBDIR | (attributes & (DDL_HIDDEN | DDL_SYSTEM));
    unsigned result = _dos_findfirst(all.c_str(), search, &found);
    if (result == DOSERR_PATH_NOT_FOUND || result == DOSERR_INVALID_DRIVE)
        return LB_ERR;
    for (; result == 0; result = _dos_findnext(&found)) {
        if (!(found.attrib & _A_SUBDIR) || std::strcmp(found.name, ".") == 0)
            continue;
        std::string entry = Lower(found.name);
        entry.insert(entry.begin(), '[');
        entry += ']';
        if (!AddEntry(hwnd, state, entry, last))
            return LB_ERRSPACE;
    }
    return LB_OKAY;
}

LRESULT AddDrives(HWND hwnd, ListBoxState& state, LRESULT* last)
{
    for (int drive = 1; drive <= DOS_DRIVE_COUNT; drive++) {
        std::string folder;
        if (!DosDriveFolder(drive, &folder))
            continue;
        std::string entry = "[-";
        entry += static_cast<char>('a' + drive - 1);
        entry += "-]";
        if (!AddEntry(hwnd, state, entry, last))
            return LB_ERRSPACE;
    }
    return LB_OKAY;
}

void CopyOut(LPSTR out, size_t room, const std::string& text)
{
    size_t count = std::min(text.size(), room - 1);
    std::memcpy(out, text.data(), count);
    out[count] = '\0';
}

// Makes the folder part of a DlgDirList path current; false when it is absent.
bool EnterFolder(const std::string& folder)
{
    if (folder.empty())
        return true;
    std::string path = folder;
    if (path.size() >= 2 && path[1] == ':') {
        int drive = std::toupper(static_cast<unsigned char>(path[0])) - 'A' + 1;
        if (drive < 1 || drive > DOS_DRIVE_COUNT || _chdrive(drive) != 0)
            return false;
        path.erase(0, 2);
        if (path.empty())
            return true;
    }
    if (path.size() > 1 && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    return _chdir(path.c_str()) == 0;
}

bool IsFolder(const std::string& path)
{
    if (path.empty() || HasWildcard(path))
        return false;
    if (path.size() == 2 && path[1] == ':')
        return true;
    DosResolvedPath resolved;
    struct stat info;
    return DosResolvePath(path.c_str(), &resolved) == 0 &&
           stat(resolved.hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

LRESULT UserListBoxDir(HWND hwnd, ListBoxState& state, UINT attributes, LPCSTR spec)
{
    std::string pattern = spec && spec[0] ? spec : "*.*";
    LRESULT last = LB_ERR;
    bool exclusive = (attributes & DDL_EXCLUSIVE) != 0;
    if (!exclusive || (attributes & kFileAttributes)) {
        LRESULT result = AddFiles(hwnd, state, attributes, pattern, &last);
        if (result != LB_OKAY)
            return result;
    }
    if (attributes & DDL_DIRECTORY) {
        LRESULT result = AddDirectories(hwnd, state, attributes, pattern, &last);
        if (result != LB_OKAY)
            return result;
    }
    if ((attributes & DDL_DRIVES) && AddDrives(hwnd, state, &last) != LB_OKAY)
        return LB_ERRSPACE;
    return last;
}

bool UserDirListPrepare(HWND dlg, LPSTR pathSpec, int idStaticPath, std::string* pattern)
{
    std::string spec = pathSpec ? pathSpec : "";
    std::string folder;
    if (IsFolder(spec)) {
        folder = spec;
        *pattern = "*.*";
    } else {
        folder = FolderOf(spec);
        *pattern = spec.substr(folder.size());
        if (pattern->empty())
            *pattern = "*.*";
    }
    if (!EnterFolder(folder))
        return false;
    if (idStaticPath) {
        char current[260];
        if (_getcwd(current, sizeof(current)))
            SetDlgItemText(dlg, idStaticPath, Lower(current).c_str());
    }
    // The caller's buffer holds at least its own text: the pattern goes back
    // when it fits there.
    if (pathSpec && pattern->size() <= spec.size())
        std::memcpy(pathSpec, pattern->c_str(), pattern->size() + 1);
    return true;
}

BOOL UserDirSelectText(std::string text, LPSTR out)
{
    if (text.size() == 5 && text.compare(0, 2, "[-") == 0 && text.compare(3, 2, "-]") == 0) {
        CopyOut(out, kSelectLimit, std::string(1, text[2]) + ":");
        return TRUE;
    }
    if (text.size() > 2 && text.front() == '[' && text.back() == ']') {
        CopyOut(out, kSelectLimit, text.substr(1, text.size() - 2) + "\\");
        return TRUE;
    }
    // A name without an extension gets its '.', so that DlgDirList does not
    // take it for a folder.
    if (text.find('.') == std::string::npos)
        text += '.';
    CopyOut(out, kSelectLimit, text);
    return FALSE;
}

int DlgDirList(HWND dlg, LPSTR pathSpec, int idListBox, int idStaticPath, UINT fileType)
{
    HWND list = idListBox ? GetDlgItem(dlg, idListBox) : 0;
    if (idListBox && !list)
        return FALSE;
    std::string pattern;
    if (!UserDirListPrepare(dlg, pathSpec, idStaticPath, &pattern))
        return FALSE;
    if (list) {
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        SendMessage(list, LB_DIR, static_cast<WPARAM>(fileType & ~DDL_POSTMSGS),
                    reinterpret_cast<LPARAM>(pattern.c_str()));
    }
    return TRUE;
}

BOOL DlgDirSelect(HWND dlg, LPSTR out, int idListBox)
{
    if (!out)
        return FALSE;
    out[0] = '\0';
    HWND list = GetDlgItem(dlg, idListBox);
    if (!list)
        return FALSE;
    LRESULT index = SendMessage(list, LB_GETCURSEL, 0, 0);
    LRESULT length = index < 0 ? LB_ERR : SendMessage(list, LB_GETTEXTLEN, index, 0);
    if (length < 0)
        return FALSE;
    std::string text(static_cast<size_t>(length), '\0');
    SendMessage(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    return UserDirSelectText(text, out);
}
