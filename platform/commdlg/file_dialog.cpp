// GetOpenFileName and GetSaveFileName: a modal dialog (the default template,
// or the caller's with the same control ids) driven by the list and combo
// boxes: the files matching the chosen type, the directory tree of the current
// folder, the drives. The folder the user browses to becomes current; with
// OFN_NOCHANGEDIR the one before the dialog comes back.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/commdlg/file_dialog.h"
#include "platform/kernel/dos_path.h"
#include "win/commdlg.h"
#include "win/dos.h"
#include "win/global_memory.h"
#include "win/resource.h"
#include "win/user.h"

namespace {

constexpr size_t kFilterLimit = 32768;  // a filter list without its ending stops here
constexpr int kNameLimit = 256;

struct FileDialog {
    OPENFILENAME* ofn = nullptr;
    bool save = false;
    std::vector<std::pair<std::string, std::string>> filters;  // name, patterns
    bool customShown = false;           // the caller's custom filter is the first type
    std::string pattern;                // the patterns in use ("*.txt;*.doc")
    std::vector<std::string> folders;   // the folder of each directory list entry
    UINT fileOkMessage = 0;
    UINT helpMessage = 0;
};

std::unordered_map<HWND, FileDialog*>& Dialogs()
{
    static std::unordered_map<HWND, FileDialog*> dialogs;
    return dialogs;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool HasWildcard(const std::string& text)
{
    return text.find_first_of("*?") != std::string::npos;
}

std::string FolderOf(const std::string& path)
{
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string CurrentFolder()
{
    char current[260];
    return _getcwd(current, sizeof(current)) ? current : "";
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/' || folder.back() == ':')
        return folder + name;
    return folder + "\\" + name;
}

bool HostStat(const std::string& path, bool* isFolder)
{
    DosResolvedPath resolved;
    struct stat info;
    if (path.empty() || DosResolvePath(path.c_str(), &resolved) != 0 ||
        stat(resolved.hostPath.c_str(), &info) != 0)
        return false;
    *isFolder = S_ISDIR(info.st_mode);
    return true;
}

bool IsFolder(const std::string& path)
{
    bool folder = false;
    return HostStat(path, &folder) && folder;
}

bool IsFile(const std::string& path)
{
    bool folder = true;
    return HostStat(path, &folder) && !folder;
}

// Makes a folder current, the drive it names included.
bool EnterFolder(std::string path)
{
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
    return path.empty() || _chdir(path.c_str()) == 0;
}

// "name\0pattern\0...\0\0", read no further than the limit.
std::vector<std::pair<std::string, std::string>> ParseFilters(LPCSTR filter)
{
    std::vector<std::pair<std::string, std::string>> filters;
    if (!filter)
        return filters;
    size_t at = 0;
    while (at < kFilterLimit && filter[at]) {
        size_t nameLength = strnlen(filter + at, kFilterLimit - at);
        std::string name(filter + at, nameLength);
        at += nameLength + 1;
        if (at >= kFilterLimit)
            break;
        size_t patternLength = strnlen(filter + at, kFilterLimit - at);
        std::string pattern(filter + at, patternLength);
        at += patternLength + 1;
        filters.emplace_back(name, pattern.empty() ? "*.*" : pattern);
    }
    return filters;
}

// The caller's custom filter: a description and a pattern inside
// nMaxCustFilter bytes; false when there is none or it does not fit.
bool ReadCustomFilter(const OPENFILENAME& ofn, std::pair<std::string, std::string>* custom)
{
    if (!ofn.lpstrCustomFilter || ofn.nMaxCustFilter < 2)
        return false;
    size_t limit = std::min<size_t>(ofn.nMaxCustFilter, kFilterLimit);
    size_t nameLength = strnlen(ofn.lpstrCustomFilter, limit);
    if (nameLength + 1 >= limit)
        return false;
    const char* pattern = ofn.lpstrCustomFilter + nameLength + 1;
    size_t patternLength = strnlen(pattern, limit - nameLength - 1);
    if (nameLength + 1 + patternLength >= limit)
        return false;
    custom->first.assign(ofn.lpstrCustomFilter, nameLength);
    custom->second.assign(pattern, patternLength);
    return true;
}

// Keeps the pattern in use as the custom filter's, when the buffer holds it.
void WriteCustomFilter(const OPENFILENAME& ofn, const std::string& pattern)
{
    std::pair<std::string, std::string> custom;
    if (!ReadCustomFilter(ofn, &custom) || custom.first.size() + pattern.size() + 2 > ofn.nMaxCustFilter)
        return;
    char* at = ofn.lpstrCustomFilter + custom.first.size() + 1;
    std::memcpy(at, pattern.c_str(), pattern.size() + 1);
}

bool IsMultiSelect(const FileDialog& dialog)
{
    return (dialog.ofn->Flags & OFN_ALLOWMULTISELECT) != 0;
}

UINT CallHook(const FileDialog& dialog, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const OPENFILENAME* ofn = dialog.ofn;
    if (!(ofn->Flags & OFN_ENABLEHOOK) || !ofn->lpfnHook)
        return 0;
    return ofn->lpfnHook(hwnd, message, wParam, lParam);
}

std::string DialogTitle(HWND hwnd)
{
    char title[128] = "";
    GetWindowText(hwnd, title, sizeof(title));
    return title;
}

void FillFiles(HWND hwnd, const FileDialog& dialog)
{
    HWND files = GetDlgItem(hwnd, lst1);
    if (!files)
        return;
    SendMessage(files, WM_SETREDRAW, FALSE, 0);
    SendMessage(files, LB_RESETCONTENT, 0, 0);
    size_t start = 0;
    while (start <= dialog.pattern.size()) {
        size_t end = dialog.pattern.find(';', start);
        if (end == std::string::npos)
            end = dialog.pattern.size();
        std::string one = dialog.pattern.substr(start, end - start);
        if (!one.empty())
            SendMessage(files, LB_DIR, DDL_READWRITE, reinterpret_cast<LPARAM>(one.c_str()));
        start = end + 1;
    }
    SendMessage(files, WM_SETREDRAW, TRUE, 0);
}

// The folders from the drive's root down to the current one, then the current
// one's subfolders, each indented by its depth.
void FillFolders(HWND hwnd, FileDialog& dialog)
{
    HWND folders = GetDlgItem(hwnd, lst2);
    dialog.folders.clear();
    if (!folders)
        return;
    SendMessage(folders, WM_SETREDRAW, FALSE, 0);
    SendMessage(folders, LB_RESETCONTENT, 0, 0);
    std::string current = CurrentFolder();
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < current.size()) {
        size_t end = current.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = current.size();
        if (end > start)
            parts.push_back(current.substr(start, end - start));
        start = end + 1;
    }
    std::string path;
    int depth = 0;
    for (const std::string& part : parts) {
        bool root = path.empty();
        path = root ? part + "\\" : Join(path, part);
        std::string text = std::string(static_cast<size_t>(depth) * 2, ' ') + Lower(root ? path : part);
        SendMessage(folders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        dialog.folders.push_back(path);
        depth++;
    }
    int here = static_cast<int>(dialog.folders.size()) - 1;
    find_t found{};
    for (unsigned result = _dos_findfirst("*.*", _A_SUBDIR, &found); result == 0;
         result = _dos_findnext(&found)) {
        if (!(found.attrib & _A_SUBDIR) || found.name[0] == '.')
            continue;
        std::string text = std::string(static_cast<size_t>(depth) * 2, ' ') + Lower(found.name);
        SendMessage(folders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        dialog.folders.push_back(Join(current, found.name));
    }
    SendMessage(folders, LB_SETCURSEL, static_cast<WPARAM>(here), 0);
    SendMessage(folders, WM_SETREDRAW, TRUE, 0);
}

void FillDrives(HWND hwnd)
{
    HWND drives = GetDlgItem(hwnd, cmb2);
    if (!drives)
        return;
    SendMessage(drives, CB_RESETCONTENT, 0, 0);
    for (int drive = 1; drive <= DOS_DRIVE_COUNT; drive++) {
        std::string folder;
        if (!DosDriveFolder(drive, &folder))
            continue;
        char text[3] = {static_cast<char>('a' + drive - 1), ':', 0};
        SendMessage(drives, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    char current[3] = {static_cast<char>('a' + _getdrive() - 1), ':', 0};
    SendMessage(drives, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                reinterpret_cast<LPARAM>(current));
}

// The name field's text, selected so that typing replaces it.
void SelectName(HWND hwnd)
{
    SendDlgItemMessage(hwnd, edt1, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

void Refill(HWND hwnd, FileDialog& dialog)
{
    FillFiles(hwnd, dialog);
    FillFolders(hwnd, dialog);
    FillDrives(hwnd);
    SetDlgItemText(hwnd, stc1, Lower(CurrentFolder()).c_str());
}

void InitDialog(HWND hwnd, FileDialog& dialog)
{
    OPENFILENAME* ofn = dialog.ofn;
    if (ofn->lpstrTitle && ofn->lpstrTitle[0])
        SetWindowText(hwnd, ofn->lpstrTitle);
    dialog.filters = ParseFilters(ofn->lpstrFilter);
    size_t index = ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= dialog.filters.size()
                       ? ofn->nFilterIndex - 1
                       : 0;
    std::pair<std::string, std::string> custom;
    if (ReadCustomFilter(*ofn, &custom) && !custom.second.empty()) {
        // The pattern the user chose last time, offered first.
        dialog.filters.insert(dialog.filters.begin(), {custom.first.empty() ? custom.second : custom.first,
                                                       custom.second});
        dialog.customShown = true;
        index = ofn->nFilterIndex == 0 ? 0 : index + 1;
    }
    for (const auto& filter : dialog.filters)
        SendDlgItemMessage(hwnd, cmb1, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(filter.first.c_str()));
    SendDlgItemMessage(hwnd, cmb1, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    dialog.pattern = dialog.filters.empty() ? "*.*" : dialog.filters[index].second;
    SendDlgItemMessage(hwnd, edt1, EM_LIMITTEXT, kNameLimit - 1, 0);
    std::string initial(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
    initial.erase(0, FolderOf(initial).size());
    SetDlgItemText(hwnd, edt1, initial.empty() ? dialog.pattern.c_str() : initial.c_str());
    SelectName(hwnd);
    if (ofn->Flags & OFN_HIDEREADONLY)
        ShowWindow(GetDlgItem(hwnd, chx1), SW_HIDE);
    CheckDlgButton(hwnd, chx1, (ofn->Flags & OFN_READONLY) ? 1 : 0);
    if (!(ofn->Flags & OFN_SHOWHELP))
        ShowWindow(GetDlgItem(hwnd, pshHelp), SW_HIDE);
    Refill(hwnd, dialog);
}

// The answer, once a name or a list of names passed the checks: the record
// is filled, the hook may still refuse, and the dialog ends.
bool Finish(HWND hwnd, FileDialog& dialog, const std::string& path, UINT offset, UINT extension,
            const std::string& title, bool extensionDifferent)
{
    OPENFILENAME* ofn = dialog.ofn;
    size_t needed = path.size() + 1;
    if (needed > ofn->nMaxFile) {
        // The caller learns the size it needs in the buffer's first two bytes.
        if (ofn->nMaxFile >= 2) {
            WORD size = static_cast<WORD>(needed);
            std::memcpy(ofn->lpstrFile, &size, sizeof(size));
        }
        CommdlgSetError(FNERR_BUFFERTOOSMALL);
        EndDialog(hwnd, FALSE);
        return true;
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), needed);
    ofn->nFileOffset = offset;
    ofn->nFileExtension = extension;
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        size_t count = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
        std::memcpy(ofn->lpstrFileTitle, title.c_str(), count);
        ofn->lpstrFileTitle[count] = '\0';
    }
    LRESULT type = SendDlgItemMessage(hwnd, cmb1, CB_GETCURSEL, 0, 0);
    if (type >= 0)
        ofn->nFilterIndex = static_cast<DWORD>(type + (dialog.customShown ? 0 : 1));
    WriteCustomFilter(*ofn, dialog.pattern);
    ofn->Flags &= ~(OFN_READONLY | OFN_EXTENSIONDIFFERENT);
    if (IsDlgButtonChecked(hwnd, chx1))
        ofn->Flags |= OFN_READONLY;
    if (extensionDifferent)
        ofn->Flags |= OFN_EXTENSIONDIFFERENT;
    if (CallHook(dialog, hwnd, dialog.fileOkMessage, 0, reinterpret_cast<LPARAM>(ofn)))
        return false;
    EndDialog(hwnd, TRUE);
    return true;
}

bool IsValidName(const std::string& name)
{
    size_t dot = name.find('.');
    return !name.empty() && name.find_first_of("\"<>|+=;,[] ") == std::string::npos &&
           (dot == std::string::npos ? name.size() <= 8
                                     : dot <= 8 && name.size() - dot - 1 <= 3 &&
                                           name.find('.', dot + 1) == std::string::npos);
}

// A name typed or picked: the checks the flags ask for, then the record's
// answer. False keeps the dialog open.
bool AcceptFile(HWND hwnd, FileDialog& dialog, const std::string& typed)
{
    OPENFILENAME* ofn = dialog.ofn;
    std::string folder = FolderOf(typed), name = typed.substr(FolderOf(typed).size());
    if (name.find('.') == std::string::npos && ofn->lpstrDefExt && ofn->lpstrDefExt[0]) {
        name += '.';
        name.append(ofn->lpstrDefExt, strnlen(ofn->lpstrDefExt, 3));
    }
    if (!IsValidName(name) && !(ofn->Flags & OFN_NOVALIDATE)) {
        CommdlgWarn(hwnd, typed + "\nThe above file name is invalid.");
        SelectName(hwnd);
        return false;
    }
    std::string candidate = Join(folder.empty() ? CurrentFolder() : folder, name);
    DosResolvedPath resolved;
    if (DosResolvePath(candidate.c_str(), &resolved) != 0) {
        CommdlgWarn(hwnd, candidate + "\nPath does not exist.\nPlease verify the correct path was given.");
        return false;
    }
    std::string path = DosFullPath(resolved);
    bool folderExists = IsFolder(FolderOf(path));
    bool exists = IsFile(path);
    if ((ofn->Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !folderExists) {
        CommdlgWarn(hwnd, path + "\nPath does not exist.\nPlease verify the correct path was given.");
        return false;
    }
    if ((ofn->Flags & OFN_FILEMUSTEXIST) && !exists) {
        CommdlgWarn(hwnd, name + "\nFile not found.\nPlease verify the correct filename was given.");
        return false;
    }
    if (dialog.save && (ofn->Flags & OFN_OVERWRITEPROMPT) && exists &&
        MessageBox(hwnd, (path + " already exists.\nDo you want to replace it?").c_str(),
                   DialogTitle(hwnd).c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return false;
    if (!dialog.save && (ofn->Flags & OFN_CREATEPROMPT) && !exists &&
        MessageBox(hwnd, (path + "\nThis file does not exist.\nCreate the file?").c_str(),
                   DialogTitle(hwnd).c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;

    std::string title = path.substr(FolderOf(path).size());
    size_t extension = title.find('.');
    UINT offset = static_cast<UINT>(path.size() - title.size());
    UINT extensionAt = static_cast<UINT>(extension == std::string::npos ? path.size() : offset + extension + 1);
    std::string ext = extension == std::string::npos ? "" : title.substr(extension + 1);
    bool different = ofn->lpstrDefExt && Lower(ext) != Lower(std::string(ofn->lpstrDefExt, strnlen(ofn->lpstrDefExt, 3)));
    return Finish(hwnd, dialog, path, offset, extensionAt, title, different);
}

// Several names from a multiple selection: the folder, then each name after
// a space, in lpstrFile.
bool AcceptFiles(HWND hwnd, FileDialog& dialog, const std::vector<std::string>& names)
{
    OPENFILENAME* ofn = dialog.ofn;
    for (const std::string& name : names) {
        if (!IsValidName(name) && !(ofn->Flags & OFN_NOVALIDATE)) {
            CommdlgWarn(hwnd, name + "\nThe above file name is invalid.");
            SelectName(hwnd);
            return false;
        }
        if ((ofn->Flags & OFN_FILEMUSTEXIST) && !IsFile(Join(CurrentFolder(), name))) {
            CommdlgWarn(hwnd, name + "\nFile not found.\nPlease verify the correct filename was given.");
            return false;
        }
    }
    DosResolvedPath resolved;
    if (DosResolvePath(CurrentFolder().c_str(), &resolved) != 0)
        return false;
    std::string folder = DosFullPath(resolved);
    std::string list = folder;
    for (const std::string& name : names)
        list += " " + name;
    return Finish(hwnd, dialog, list, static_cast<UINT>(folder.size() + 1), 0, "", false);
}

void Ok(HWND hwnd, FileDialog& dialog)
{
    if (GetFocus() == GetDlgItem(hwnd, lst2)) {
        // Enter in the directory list opens the folder chosen there.
        LRESULT index = SendDlgItemMessage(hwnd, lst2, LB_GETCURSEL, 0, 0);
        if (index >= 0 && static_cast<size_t>(index) < dialog.folders.size() &&
            EnterFolder(dialog.folders[static_cast<size_t>(index)]))
            Refill(hwnd, dialog);
        return;
    }
    char text[kNameLimit] = "";
    GetDlgItemText(hwnd, edt1, text, sizeof(text));
    std::string typed = text;
    typed.erase(0, typed.find_first_not_of(' '));
    typed.erase(typed.find_last_not_of(' ') + 1);
    if (typed.empty())
        return;
    if (IsMultiSelect(dialog) && typed.find(' ') != std::string::npos) {
        std::vector<std::string> names;
        size_t start = 0;
        while (start < typed.size()) {
            size_t end = typed.find(' ', start);
            if (end == std::string::npos)
                end = typed.size();
            if (end > start)
                names.push_back(typed.substr(start, end - start));
            start = end + 1;
        }
        AcceptFiles(hwnd, dialog, names);
        return;
    }
    if (HasWildcard(typed) || IsFolder(typed) || (typed.size() == 2 && typed[1] == ':')) {
        std::string folder = HasWildcard(typed) ? FolderOf(typed) : typed;
        if (!EnterFolder(folder)) {
            CommdlgWarn(hwnd, typed + "\nPath does not exist.\nPlease verify the correct path was given.");
            return;
        }
        if (HasWildcard(typed))
            dialog.pattern = typed.substr(folder.size());
        SetDlgItemText(hwnd, edt1, dialog.pattern.c_str());
        SelectName(hwnd);
        Refill(hwnd, dialog);
        return;
    }
    AcceptFile(hwnd, dialog, typed);
}

std::string SelectedText(HWND hwnd, int id, UINT getCurSel, UINT getText, UINT getTextLength)
{
    LRESULT index = SendDlgItemMessage(hwnd, id, getCurSel, 0, 0);
    LRESULT length = index < 0 ? -1 : SendDlgItemMessage(hwnd, id, getTextLength, index, 0);
    if (length < 0)
        return {};
    std::string text(static_cast<size_t>(length), '\0');
    SendDlgItemMessage(hwnd, id, getText, index, reinterpret_cast<LPARAM>(text.data()));
    return text;
}

void Command(HWND hwnd, FileDialog& dialog, WPARAM id, int code)
{
    switch (id) {
    case lst1:
        if (code == LBN_SELCHANGE && IsMultiSelect(dialog)) {
            // The names chosen, in list order, a space between each.
            int16_t chosen[256];
            LRESULT count = SendDlgItemMessage(hwnd, lst1, LB_GETSELITEMS, 256, reinterpret_cast<LPARAM>(chosen));
            std::string names;
            for (LRESULT i = 0; i < count; i++) {
                char text[kNameLimit] = "";
                if (SendDlgItemMessage(hwnd, lst1, LB_GETTEXTLEN, chosen[i], 0) >= kNameLimit)
                    continue;
                SendDlgItemMessage(hwnd, lst1, LB_GETTEXT, chosen[i], reinterpret_cast<LPARAM>(text));
                if (!names.empty())
                    names += ' ';
                names += text;
            }
            if (names.size() < kNameLimit)
                SetDlgItemText(hwnd, edt1, names.c_str());
            break;
        }
        if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
            std::string name = SelectedText(hwnd, lst1, LB_GETCURSEL, LB_GETTEXT, LB_GETTEXTLEN);
            if (!name.empty())
                SetDlgItemText(hwnd, edt1, name.c_str());
            if (code == LBN_DBLCLK && !name.empty())
                AcceptFile(hwnd, dialog, name);
        }
        break;
    case lst2:
        if (code == LBN_DBLCLK) {
            LRESULT index = SendDlgItemMessage(hwnd, lst2, LB_GETCURSEL, 0, 0);
            if (index >= 0 && static_cast<size_t>(index) < dialog.folders.size() &&
                EnterFolder(dialog.folders[static_cast<size_t>(index)]))
                Refill(hwnd, dialog);
        }
        break;
    case cmb1:
        if (code == CBN_SELCHANGE) {
            LRESULT index = SendDlgItemMessage(hwnd, cmb1, CB_GETCURSEL, 0, 0);
            if (index >= 0 && static_cast<size_t>(index) < dialog.filters.size()) {
                dialog.pattern = dialog.filters[static_cast<size_t>(index)].second;
                SetDlgItemText(hwnd, edt1, dialog.pattern.c_str());
                FillFiles(hwnd, dialog);
            }
        }
        break;
    case cmb2:
        if (code == CBN_SELCHANGE) {
            std::string drive = SelectedText(hwnd, cmb2, CB_GETCURSEL, CB_GETLBTEXT,
                                             CB_GETLBTEXTLEN);
            if (drive.size() == 2 && EnterFolder(drive))
                Refill(hwnd, dialog);
        }
        break;
    case IDOK:
        Ok(hwnd, dialog);
        break;
    case IDCANCEL:
        EndDialog(hwnd, FALSE);
        break;
    case pshHelp:
        if (dialog.ofn->hwndOwner)
            SendMessage(dialog.ofn->hwndOwner, dialog.helpMessage, hwnd,
                        reinterpret_cast<LPARAM>(dialog.ofn));
        break;
    default:
        break;
    }
}

BOOL FileDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        FileDialog* dialog = reinterpret_cast<FileDialog*>(lParam);
        if (!dialog)
            return TRUE;
        Dialogs()[hwnd] = dialog;
        InitDialog(hwnd, *dialog);
        if (dialog->ofn->Flags & OFN_ENABLEHOOK)
            return static_cast<BOOL>(
                CallHook(*dialog, hwnd, message, wParam, reinterpret_cast<LPARAM>(dialog->ofn)));
        return TRUE;
    }
    auto found = Dialogs().find(hwnd);
    if (found == Dialogs().end())
        return FALSE;
    FileDialog& dialog = *found->second;
    if (CallHook(dialog, hwnd, message, wParam, lParam))
        return TRUE;
    switch (message) {
    case WM_COMMAND:
        Command(hwnd, dialog, wParam, static_cast<SHORT>(HIWORD(lParam)));
        return TRUE;
    case WM_DESTROY:
        Dialogs().erase(hwnd);
        return FALSE;
    default:
        return FALSE;
    }
}

int RunTemplate(const OPENFILENAME& ofn, bool save, FileDialog& dialog)
{
    CommdlgTemplate chosen;
    chosen.inMemory = (ofn.Flags & OFN_ENABLETEMPLATEHANDLE) != 0;
    chosen.memory = ofn.hInstance;
    chosen.byName = (ofn.Flags & OFN_ENABLETEMPLATE) != 0;
    chosen.instance = ofn.hInstance;
    chosen.name = ofn.lpTemplateName;
    return CommdlgRunDialog(chosen, CommdlgFileTemplate(save, (ofn.Flags & OFN_ALLOWMULTISELECT) != 0),
                            ofn.hwndOwner, FileDialogProc, reinterpret_cast<LPARAM>(&dialog));
}

BOOL RunFileDialog(OPENFILENAME* ofn, bool save)
{
    CommdlgSetError(0);
    if (!ofn) {
        CommdlgSetError(CDERR_INITIALIZATION);
        return FALSE;
    }
    if (ofn->lStructSize != sizeof(OPENFILENAME)) {
        CommdlgSetError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if ((ofn->Flags & OFN_ENABLEHOOK) && !ofn->lpfnHook) {
        CommdlgSetError(CDERR_NOHOOK);
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        CommdlgSetError(CDERR_INITIALIZATION);
        return FALSE;
    }
    int drive = _getdrive();
    std::string before = CurrentFolder();
    // The initial folder, else the one the initial name gives.
    std::string initial(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
    if (ofn->lpstrInitialDir && ofn->lpstrInitialDir[0])
        EnterFolder(ofn->lpstrInitialDir);
    else if (!FolderOf(initial).empty())
        EnterFolder(FolderOf(initial));
    FileDialog dialog;
    dialog.ofn = ofn;
    dialog.save = save;
    dialog.fileOkMessage = RegisterWindowMessage(FILEOKSTRING);
    dialog.helpMessage = RegisterWindowMessage(HELPMSGSTRING);
    int result = RunTemplate(*ofn, save, dialog);
    if (ofn->Flags & OFN_NOCHANGEDIR) {
        _chdrive(drive);
        _chdir(before.c_str());
    }
    if (result == -2)
        return FALSE;
    return result == TRUE;
}

}  // namespace

BOOL GetOpenFileName(OPENFILENAME* ofn)
{
    return RunFileDialog(ofn, false);
}

BOOL GetSaveFileName(OPENFILENAME* ofn)
{
    return RunFileDialog(ofn, true);
}
