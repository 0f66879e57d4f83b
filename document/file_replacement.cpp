#include "document/file_replacement.h"

#include <cstdio>
#include <strings.h>

#include "core/file_calls.h"
#include "document/file_commands.h"
#include "win/dos.h"
#include "win/file.h"

namespace {

// Leftovers of saves that never ended keep their names; past this many the
// folder is taken to be unusable.
constexpr int kTemporaryNames = 4096;

constexpr DWORD kMoveInPlace = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

// Creates a file of a name no file in the folder of `path` has, "~SAVnnnn.TMP";
// its handle, or -1 (and `temporary` empty).
int16_t CreateTemporaryBeside(const char* path, char* temporary, size_t size)
{
    DosPathParts parts;
    SplitDosPath(path, &parts);
    for (int n = 0; n < kTemporaryNames; ++n) {
        int length = snprintf(temporary, size, "%s%s~SAV%04X.TMP", parts.drive, parts.directory, n);
        if (length < 0 || static_cast<size_t>(length) >= size)
            break;
        int handle = -1;
        unsigned error = _dos_creatnew(temporary, _A_NORMAL, &handle);
        if (error == 0)
            return static_cast<int16_t>(handle);
        if (error != DOSERR_FILE_EXISTS)
            break;
    }
    temporary[0] = '\0';
    return -1;
}

bool CopyFileBytes(int16_t from, int16_t to)
{
    uint8_t buffer[kFilePieceSize];
    for (;;) {
        int32_t count = sizeof buffer;
        int16_t read = FSRead(from, &count, buffer);
        if (read != 0 && read != eofErr)
            return false;
        int32_t written = count;
        if (count > 0 && FSWrite(to, &written, buffer) != 0)
            return false;
        if (read == eofErr)
            return true;
    }
}

// The old file's bytes, date and time in a new temporary file on the disk:
// the backup to be. A rename would take the old file away from its name
// before the new one is there; a copy leaves it in place.
bool StageBackup(const char* path, char* staged, size_t size)
{
    staged[0] = '\0';
    int16_t source = -1;
    if (FSOpenReadOnly(path, 0, &source) != 0)
        return false;
    int16_t copy = CreateTemporaryBeside(path, staged, size);
    if (copy < 0) {
        FSClose(source);
        return false;
    }
    bool copied = CopyFileBytes(source, copy);
    UINT date = 0;
    UINT time = 0;
    if (copied && _dos_getftime(source, &date, &time) == 0)
        _dos_setftime(copy, date, time);
    FSClose(source);
    copied = copied && _commit(copy) == 0;
    copied = FSClose(copy) == 0 && copied;
    if (!copied) {
        FSDelete(staged);
        staged[0] = '\0';
    }
    return copied;
}

// Moves the staged copy to the backup name, replacing an older backup.
bool KeepBackup(const char* backup, const char* staged)
{
    if (!MoveFileEx(staged, backup, kMoveInPlace)) {
        FSDelete(staged);
        return false;
    }
    SetBackupFlag(1);
    return true;
}

} // namespace

bool BeginFileReplacement(const char* path, FileReplacement* replacement)
{
    if (replacement == nullptr)
        return false;
    *replacement = FileReplacement{};
    replacement->file = -1;
    if (path == nullptr || *path == '\0' || !CopyCString(replacement->path, sizeof replacement->path, path))
        return false;
    replacement->file = CreateTemporaryBeside(path, replacement->temporary, sizeof replacement->temporary);
    return replacement->file >= 0;
}

int16_t ChooseFileToReplace(HWND owner, char* path, const char* filters, int32_t* type,
                            FileReplacement* replacement)
{
    if (replacement != nullptr) {
        *replacement = FileReplacement{};
        replacement->file = -1;
    }
    int16_t chosen = ChooseSaveAsPath(owner, path, filters, type);
    if (chosen < 0)
        return chosen;
    return BeginFileReplacement(path, replacement) ? 0 : kChooseFailed;
}

int16_t CommitFileReplacement(FileReplacement* replacement)
{
    if (replacement == nullptr || replacement->file < 0)
        return kReplaceFailed;
    bool written = _commit(replacement->file) == 0;
    written = FSClose(replacement->file) == 0 && written;
    replacement->file = -1;
    if (!written) {
        AbandonFileReplacement(replacement);
        return kReplaceFailed;
    }

    if (!FileExists(replacement->path)) {
        // Nothing to keep; a file the search missed is still not replaced.
        if (!MoveFileEx(replacement->temporary, replacement->path, MOVEFILE_WRITE_THROUGH)) {
            AbandonFileReplacement(replacement);
            return kReplaceFailed;
        }
        return kReplaced;
    }
    // The old backup gives way only once the new document is in place, so a
    // save that fails leaves every file as it was.
    // A document named with the backup's own extension has no backup: it
    // would take the place of the document just saved.
    char backup[kFileDialogPathBytes + 8];
    MakeBackupPath(replacement->path, backup, sizeof backup);
    char staged[kFileDialogPathBytes + 16];
    bool stagedBackup =
        strcasecmp(backup, replacement->path) != 0 && StageBackup(replacement->path, staged, sizeof staged);
    if (!MoveFileEx(replacement->temporary, replacement->path, kMoveInPlace)) {
        if (stagedBackup)
            FSDelete(staged);
        AbandonFileReplacement(replacement);
        return kReplaceFailed;
    }
    replacement->temporary[0] = '\0';
    // A backup that cannot be made is said, and the save stands without it.
    if (!stagedBackup || !KeepBackup(backup, staged))
        AlertBackupFailed();
    return kReplaced;
}

void AbandonFileReplacement(FileReplacement* replacement)
{
    if (replacement == nullptr)
        return;
    if (replacement->file >= 0)
        FSClose(replacement->file);
    replacement->file = -1;
    if (replacement->temporary[0] != '\0')
        FSDelete(replacement->temporary);
    replacement->temporary[0] = '\0';
}
