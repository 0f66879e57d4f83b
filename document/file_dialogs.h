// The program's one wrapper around the common Open and Save dialogs, the
// backup rule used whenever a file is replaced, and the remembered directory
// of the file dialogs (WIN.INI [MARDEL] FileDir).
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

// Kinds of ChooseAndOpenFile.
constexpr int16_t kChooseOpen = 0;       // open an existing, non-empty file read-only
constexpr int16_t kChooseSave = 1;       // back up and create the chosen file
constexpr int16_t kChooseSavePath = 2;   // Save dialog, path only
constexpr int16_t kChooseOpenPath = 3;   // Open dialog, path only
constexpr int16_t kChooseSaveAs = 4;     // the type's extension, overwrite prompt, backup, create

// Results besides a file handle (or 0 for the path-only kinds).
constexpr int16_t kChooseFailed = -1;     // the file could not be opened or created
constexpr int16_t kChooseCancelled = -2;
// The dialog could not be set up (no memory, or the dialog itself failed):
// distinct from every file handle and from the 0 of the path-only kinds.
constexpr int16_t kChooseSetupFailed = -3;

constexpr size_t kFileDialogPathBytes = 256;

// Text into a buffer of `size` bytes, cut to fit and always NUL-terminated;
// false when it had to be cut.
bool CopyCString(char* to, size_t size, const char* from);
bool AppendCString(char* to, size_t size, const char* from);

// A DOS path in its parts, as _splitpath gives them: drive "C:", directory
// with its trailing backslash, name, and extension with its dot. Parts that are
// too long are cut.
struct DosPathParts {
    char drive[3];
    char directory[kFileDialogPathBytes];
    char name[kFileDialogPathBytes];
    char extension[kFileDialogPathBytes];
};
void SplitDosPath(const char* path, DosPathParts* parts);

// Runs the Open or Save dialog of `kind` with the comma-separated `filters`
// (name,pattern,name,pattern...). `path` (at least 256 bytes) gives the
// initial name and receives the chosen path; `type` (-1 none) preselects the
// filter and receives the chosen type index. Answers as the constants above.
int16_t ChooseAndOpenFile(HWND owner, char* path, const char* filters, int16_t kind, int32_t* type);
// The Save As kind up to the agreed name and nothing further: no backup, no
// file created; 0 with the path and type, or kChooseCancelled, kChooseFailed,
// kChooseSetupFailed. For a caller that writes the file itself.
int16_t ChooseSaveAsPath(HWND owner, char* path, const char* filters, int32_t* type);
// Service 909, the same call under its second number.
int16_t ChooseFileService(HWND owner, char* path, const char* filters, int16_t kind, int32_t* type);

// The same path with the extension "bak".
void MakeBackupPath(const char* path, char* backup, size_t size);
// Moves `path` to its backup name (an old backup is deleted first): 1 moved
// (the backup flag is set), 0 failed (a message box says so). The save
// kinds do not replace a file whose backup failed.
int16_t MakeBackup(const char* path);
// The box that says a backup could not be made.
void AlertBackupFailed();
// Moves the backup back to `path`; the result is ignored.
void RestoreBackup(const char* path);
// 1 when the last save kept an existing file under its backup name.
int16_t BackupFlag();
void SetBackupFlag(int16_t flag);

// The title of the next Open-kind dialog (empty: the system's); cleared after
// every dialog.
void SetFileDialogTitle(const char* title);
// The path chosen in the running dialog when the file exists (the preview
// hook reads and writes it, 256 bytes); null outside a dialog.
char* LastChosenPath();
// The directory the next file dialog starts in.
const char* FileDirectory();
void SetFileDirectory(const char* directory);
// Start-up: the current directory, or WIN.INI [MARDEL] FileDir when set.
void LoadFileDirSetting();
// Shut-down: writes the directory back.
void SaveFileDirSetting();
