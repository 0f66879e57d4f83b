#include "document/file_dialogs.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/file_calls.h"
#include "core/memory.h"
#include "core/tool_file_types.h"
#include "document/open_preview.h"
#include "shell/app/interface_drawing.h"
#include "shell/document/document_window.h"
#include "shell/frame/background_menu_load.h"
#include "shell/frame/frame_window.h"
#include "win/commdlg.h"
#include "win/dos.h"
#include "win/file.h"
#include "win/profile.h"
#include "win/user.h"

namespace {

constexpr UINT kProgramNameString = 7003;
constexpr UINT kBackupFailedString = 3552;
constexpr UINT kOverwriteString = 3553;
constexpr UINT kFileExistsString = 3554;
constexpr UINT kSaveAsTitleString = 3560;

constexpr const char* kSettingsSection = "MARDEL";
constexpr const char* kFileDirKey = "FileDir";

// The six 256-byte buffers the dialog works in.
struct DialogWork {
    char file[kFileDialogPathBytes];
    char title[kFileDialogPathBytes];
    char savedDirectory[kFileDialogPathBytes];
    char dialogTitle[kFileDialogPathBytes];
    char spare[2][kFileDialogPathBytes];
};
static_assert(sizeof(DialogWork) == 1536);

struct DialogGlobals {
    char fileDirectory[kFileDialogPathBytes] = "";
    char callerTitle[kFileDialogPathBytes] = "";
    char* lastChosen = nullptr;
    int16_t backupFlag = 0;
};

DialogGlobals gDialogs;

void CopyText(char* to, size_t size, const char* from)
{
    CopyCString(to, size, from);
}

bool IsSaveKind(int16_t kind)
{
    return kind == kChooseSave || kind == kChooseSavePath || kind == kChooseSaveAs;
}

// A directory search: a file that cannot be opened for reading still exists,
// and Save As must not replace it without asking.
bool FileExistsAt(const char* path)
{
    find_t found{};
    return _dos_findfirst(path, _A_NORMAL | _A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_ARCH, &found) == 0;
}

// The drive and directory of `parts`, without the trailing backslash unless
// it follows the colon ("C:\").
void StoreFileDirectory(const DosPathParts& parts)
{
    if (parts.drive[0] == '\0' || parts.directory[0] == '\0')
        return;
    char directory[kFileDialogPathBytes];
    CopyCString(directory, sizeof directory, parts.drive);
    AppendCString(directory, sizeof directory, parts.directory);
    size_t length = strlen(directory);
    if (length > 3 && directory[length - 1] == '\\')
        directory[length - 1] = '\0';
    CopyText(gDialogs.fileDirectory, sizeof gDialogs.fileDirectory, directory);
}

// "name,pattern,name,pattern" as the dialog takes it: every comma and the
// end become NUL, and a final NUL ends the list.
char* ConvertFilters(const char* filters)
{
    size_t length = filters != nullptr ? strlen(filters) : 0;
    char* converted = static_cast<char*>(NewPtrClear(static_cast<int32_t>(length + 2)));
    if (converted == nullptr)
        return nullptr;
    for (size_t i = 0; i < length; ++i)
        converted[i] = filters[i] == ',' ? '\0' : filters[i];
    return converted;
}

// The extension of the chosen filter when no type was given: the filter
// list's segments after each ".", the one numbered by the filter index, cut
// at the first comma.
void ExtensionFromFilters(const char* filters, DWORD filterIndex, char* extension, size_t size)
{
    extension[0] = '\0';
    const char* at = filters;
    for (DWORD n = 0; at != nullptr && n < filterIndex; ++n) {
        at = strchr(at, '.');
        if (at != nullptr)
            ++at;
    }
    if (at == nullptr || filterIndex == 0)
        return;
    size_t length = strcspn(at, ",");
    if (length >= size)
        length = size - 1;
    memcpy(extension, at, length);
    extension[length] = '\0';
}

void ExtensionOfSaveType(int32_t index, char* extension, size_t size)
{
    extension[0] = '\0';
    FileTypeEntry entry;
    if (index < 0 || index > INT16_MAX || !GetFileTypeEntry(SaveTypeList(), SaveTypeCount(), static_cast<int16_t>(index), &entry))
        return;
    entry.extension[sizeof entry.extension - 1] = '\0';
    CopyText(extension, size < 4 ? size : 4, entry.extension);
}

void UpperCase(char* text)
{
    for (; *text; ++text)
        *text = static_cast<char>(toupper(static_cast<unsigned char>(*text)));
}

int MessageBoxFromStrings(HWND owner, UINT textId, UINT captionId, UINT type)
{
    char text[256] = "";
    char caption[100] = "";
    LoadString(ProgramResourceInstance(), textId, text, sizeof text);
    LoadString(ProgramResourceInstance(), captionId, caption, sizeof caption);
    return MessageBox(owner, text, caption, type);
}

// Creates the file with normal attributes; a failure moves the backup back.
int16_t CreateChosenFile(const char* path)
{
    HFILE file = _lcreat(path, 0);
    if (file != HFILE_ERROR)
        return static_cast<int16_t>(file);
    if (gDialogs.backupFlag)
        RestoreBackup(path);
    return kChooseFailed;
}

int16_t AfterOpen(const OPENFILENAME& ofn, char* lastChosen)
{
    if (FileExistsAt(ofn.lpstrFile))
        CopyText(lastChosen, kFileDialogPathBytes, ofn.lpstrFile);
    int16_t file = -1;
    if (FSOpenReadOnly(ofn.lpstrFile, 0, &file) != 0)
        return kChooseFailed;
    int32_t length = 0;
    if (GetEOF(file, &length) != 0 || length <= 0) {
        FSClose(file);
        return kChooseFailed;
    }
    return file;
}

int16_t AfterSave(const OPENFILENAME& ofn, char* lastChosen)
{
    CopyText(lastChosen, kFileDialogPathBytes, ofn.lpstrFile);
    // Without its backup an existing file would be lost if the write failed.
    if (FileExistsAt(ofn.lpstrFile) && !MakeBackup(ofn.lpstrFile))
        return kChooseFailed;
    return CreateChosenFile(ofn.lpstrFile);
}

// Save As: the chosen type's extension, in upper case, put into the dialog's
// file buffer; an existing file is to be replaced only when the user agrees.
// 0, or kChooseCancelled or kChooseFailed.
int16_t ConfirmSaveAsName(HWND owner, OPENFILENAME& ofn, const char* filters, bool typeGiven)
{
    char extension[kFileDialogPathBytes];
    if (typeGiven)
        ExtensionOfSaveType(static_cast<int32_t>(ofn.nFilterIndex) - 1, extension, sizeof extension);
    else
        ExtensionFromFilters(filters, ofn.nFilterIndex, extension, sizeof extension);
    DosPathParts parts;
    SplitDosPath(ofn.lpstrFile, &parts);
    char rebuilt[kFileDialogPathBytes];
    int written = snprintf(rebuilt, sizeof rebuilt, "%s%s%s%s%s", parts.drive, parts.directory, parts.name,
                           extension[0] ? "." : "", extension);
    if (written < 0 || static_cast<size_t>(written) >= sizeof rebuilt)
        return kChooseFailed;
    UpperCase(rebuilt);
    CopyText(ofn.lpstrFile, ofn.nMaxFile, rebuilt);
    if (!FileExistsAt(rebuilt))
        return 0;
    int answer = MessageBoxFromStrings(owner, kOverwriteString, kFileExistsString, MB_YESNOCANCEL | MB_ICONQUESTION);
    return answer == IDYES ? 0 : kChooseCancelled;
}

int16_t AfterSaveAs(HWND owner, OPENFILENAME& ofn, const char* filters, bool typeGiven, bool createFile)
{
    int16_t confirmed = ConfirmSaveAsName(owner, ofn, filters, typeGiven);
    if (confirmed != 0 || !createFile)
        return confirmed;
    if (FileExistsAt(ofn.lpstrFile) && !MakeBackup(ofn.lpstrFile))
        return kChooseFailed;
    return CreateChosenFile(ofn.lpstrFile);
}

} // namespace

bool CopyCString(char* to, size_t size, const char* from)
{
    if (to == nullptr || size == 0)
        return false;
    to[0] = '\0';
    return AppendCString(to, size, from);
}

bool AppendCString(char* to, size_t size, const char* from)
{
    if (to == nullptr || size == 0)
        return false;
    size_t used = strnlen(to, size - 1);
    size_t length = from != nullptr ? strlen(from) : 0;
    bool fits = used + length < size;
    size_t copied = fits ? length : size - 1 - used;
    if (copied > 0)
        memcpy(to + used, from, copied);
    to[used + copied] = '\0';
    return fits;
}

void SplitDosPath(const char* path, DosPathParts* parts)
{
    if (parts == nullptr)
        return;
    *parts = DosPathParts{};
    if (path == nullptr)
        return;
    if (isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        parts->drive[0] = path[0];
        parts->drive[1] = ':';
        path += 2;
    }
    const char* lastSlash = strrchr(path, '\\');
    const char* slash = strrchr(path, '/');
    if (slash != nullptr && (lastSlash == nullptr || slash > lastSlash))
        lastSlash = slash;
    const char* name = lastSlash != nullptr ? lastSlash + 1 : path;
    size_t directoryLength = static_cast<size_t>(name - path);
    if (directoryLength >= sizeof parts->directory)
        directoryLength = sizeof parts->directory - 1;
    memcpy(parts->directory, path, directoryLength);
    parts->directory[directoryLength] = '\0';
    const char* dot = strrchr(name, '.');
    size_t nameLength = dot != nullptr ? static_cast<size_t>(dot - name) : strlen(name);
    if (nameLength >= sizeof parts->name)
        nameLength = sizeof parts->name - 1;
    memcpy(parts->name, name, nameLength);
    parts->name[nameLength] = '\0';
    if (dot != nullptr)
        CopyText(parts->extension, sizeof parts->extension, dot);
}

namespace {

// ChooseAndOpenFile; Save As without `createFile` stops once the name is
// agreed, and leaves every file as it is.
int16_t RunFileDialog(HWND owner, char* path, const char* filters, int16_t kind, int32_t* type, bool createFile)
{
    if (path == nullptr || type == nullptr || kind < kChooseOpen || kind > kChooseSaveAs)
        return kChooseSetupFailed;
    DialogWork* work = static_cast<DialogWork*>(NewPtrClear(sizeof(DialogWork)));
    char* lastChosen = static_cast<char*>(NewPtrClear(kFileDialogPathBytes));
    char* converted = ConvertFilters(filters);
    if (work == nullptr || lastChosen == nullptr || converted == nullptr) {
        if (work != nullptr)
            DisposePtr(work);
        if (lastChosen != nullptr)
            DisposePtr(lastChosen);
        if (converted != nullptr)
            DisposePtr(converted);
        gDialogs.callerTitle[0] = '\0';
        return kChooseSetupFailed;
    }
    int drive = _getdrive();
    if (_getcwd(work->savedDirectory, sizeof work->savedDirectory) == nullptr)
        work->savedDirectory[0] = '\0';

    DosPathParts given;
    path[kFileDialogPathBytes - 1] = '\0';
    SplitDosPath(path, &given);
    CopyCString(work->file, sizeof work->file, given.name);
    AppendCString(work->file, sizeof work->file, given.extension);
    StoreFileDirectory(given);

    bool save = IsSaveKind(kind);
    bool typeGiven = *type != -1;
    if (save)
        LoadString(ProgramResourceInstance(), kSaveAsTitleString, work->dialogTitle, sizeof work->dialogTitle);
    else
        CopyText(work->dialogTitle, sizeof work->dialogTitle, gDialogs.callerTitle);

    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof(OPENFILENAME);
    ofn.hwndOwner = owner;
    ofn.hInstance = ProgramResourceInstance();
    ofn.lpstrFilter = converted;
    ofn.nFilterIndex = typeGiven ? static_cast<DWORD>(*type + 1) : 1;
    ofn.lpstrFile = work->file;
    ofn.nMaxFile = sizeof work->file;
    ofn.lpstrFileTitle = work->title;
    ofn.nMaxFileTitle = sizeof work->title;
    ofn.lpstrInitialDir = gDialogs.fileDirectory;
    ofn.lpstrTitle = work->dialogTitle[0] ? work->dialogTitle : nullptr;
    ofn.Flags = OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
    ofn.lCustData = save && typeGiven ? 1 : 0;
    ofn.lpfnHook = MARDELFILEOPENPROC;
    ofn.lpTemplateName = save ? "MardelSaveFile" : "MardelOpenFile";

    // The menus' background loading must not run inside the dialog.
    StopBackgroundMenuLoad();
    gDialogs.lastChosen = lastChosen;
    BOOL chosen = save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
    int16_t result = kChooseCancelled;
    if (!chosen) {
        // A dialog that could not run is not the user's cancel.
        result = CommDlgExtendedError() != 0 ? kChooseSetupFailed : kChooseCancelled;
    } else {
        switch (kind) {
        case kChooseOpen:
            result = AfterOpen(ofn, lastChosen);
            break;
        case kChooseSave:
            result = AfterSave(ofn, lastChosen);
            break;
        case kChooseSaveAs:
            result = AfterSaveAs(owner, ofn, filters, typeGiven, createFile);
            break;
        default:
            result = 0;
            break;
        }
    }
    if (result >= 0) {
        CopyText(path, kFileDialogPathBytes, ofn.lpstrFile);
        if (kind == kChooseOpen || kind == kChooseSave || kind == kChooseSaveAs)
            *type = static_cast<int32_t>(ofn.nFilterIndex) - 1;
        DosPathParts chosenParts;
        SplitDosPath(ofn.lpstrFile, &chosenParts);
        StoreFileDirectory(chosenParts);
    } else {
        SetDocumentCloseRefused(1);
    }
    gDialogs.callerTitle[0] = '\0';
    gDialogs.lastChosen = nullptr;
    DisposePtr(converted);
    _chdrive(drive);
    if (work->savedDirectory[0])
        _chdir(work->savedDirectory);
    DisposePtr(work);
    DisposePtr(lastChosen);
    return result;
}

} // namespace

int16_t ChooseAndOpenFile(HWND owner, char* path, const char* filters, int16_t kind, int32_t* type)
{
    return RunFileDialog(owner, path, filters, kind, type, true);
}

int16_t ChooseSaveAsPath(HWND owner, char* path, const char* filters, int32_t* type)
{
    return RunFileDialog(owner, path, filters, kChooseSaveAs, type, false);
}

int16_t ChooseFileService(HWND owner, char* path, const char* filters, int16_t kind, int32_t* type)
{
    return ChooseAndOpenFile(owner, path, filters, kind, type);
}

void MakeBackupPath(const char* path, char* backup, size_t size)
{
    if (backup == nullptr || size == 0)
        return;
    DosPathParts parts;
    SplitDosPath(path, &parts);
    snprintf(backup, size, "%s%s%s.bak", parts.drive, parts.directory, parts.name);
}

int16_t MakeBackup(const char* path)
{
    if (path == nullptr || *path == '\0')
        return 0;
    char backup[kFileDialogPathBytes + 8];
    MakeBackupPath(path, backup, sizeof backup);
    _unlink(backup);
    if (_rename(path, backup) == 0) {
        gDialogs.backupFlag = 1;
        return 1;
    }
    AlertBackupFailed();
    return 0;
}

void AlertBackupFailed()
{
    MessageBoxFromStrings(FrameWindow(), kBackupFailedString, kProgramNameString, MB_OK);
}

void RestoreBackup(const char* path)
{
    if (path == nullptr || *path == '\0')
        return;
    char backup[kFileDialogPathBytes + 8];
    MakeBackupPath(path, backup, sizeof backup);
    // The partial file is in the way of the rename; the caller deletes it
    // first, but a leftover must not keep the old file from coming back.
    if (FileExistsAt(backup))
        _unlink(path);
    _rename(backup, path);
}

int16_t BackupFlag()
{
    return gDialogs.backupFlag;
}

void SetBackupFlag(int16_t flag)
{
    gDialogs.backupFlag = flag;
}

void SetFileDialogTitle(const char* title)
{
    CopyText(gDialogs.callerTitle, sizeof gDialogs.callerTitle, title);
}

char* LastChosenPath()
{
    return gDialogs.lastChosen;
}

const char* FileDirectory()
{
    return gDialogs.fileDirectory;
}

void SetFileDirectory(const char* directory)
{
    CopyText(gDialogs.fileDirectory, sizeof gDialogs.fileDirectory, directory);
}

void LoadFileDirSetting()
{
    char current[kFileDialogPathBytes] = "";
    if (_getcwd(current, sizeof current) == nullptr)
        current[0] = '\0';
    GetProfileString(kSettingsSection, kFileDirKey, current, gDialogs.fileDirectory,
                     sizeof gDialogs.fileDirectory);
}

void SaveFileDirSetting()
{
    WriteProfileString(kSettingsSection, kFileDirKey, gDialogs.fileDirectory);
}
