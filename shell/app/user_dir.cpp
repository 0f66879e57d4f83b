#include "shell/app/user_dir.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "win/dos.h"
#include "win/file.h"
#include "win/module.h"
#include "win/profile.h"

namespace {

constexpr int kPathLength = 260;
constexpr UINT kCopyPiece = 1000;
constexpr char kSection[] = "Mardel";
constexpr char kUserDirKey[] = "UserDir";
constexpr char kNotFound[] = "Not Found";

bool AppendPath(char* path, int size, const char* tail)
{
    size_t length = strlen(path);
    size_t extra = strlen(tail);
    if (length + extra + 1 > static_cast<size_t>(size))
        return false;
    memcpy(path + length, tail, extra + 1);
    return true;
}

bool FileExists(const char* path)
{
    HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR)
        return false;
    _lclose(file);
    return true;
}

void CopyFileInPieces(HFILE from, HFILE to)
{
    char buffer[kCopyPiece];
    for (;;) {
        UINT read = _lread(from, buffer, kCopyPiece);
        if (read == HFILE_ERROR || read == 0)
            return;
        if (_lwrite(to, buffer, read) != read)
            return;
        if (read < kCopyPiece)
            return;
    }
}

} // namespace

void StripFileName(char* path)
{
    if (path == nullptr)
        return;
    char* slash = strrchr(path, '\\');
    if (slash != nullptr)
        slash[1] = '\0';
}

BOOL IsRunFromNetworkDrive()
{
    char path[kPathLength];
    if (GetModuleFileName(GetModuleHandle(nullptr), path, sizeof path) <= 0)
        return FALSE;
    int letter = toupper(static_cast<unsigned char>(path[0]));
    if (letter < 'A' || letter > 'Z' || path[1] != ':')
        return FALSE;
    return GetDriveType(letter - 'A') == DRIVE_REMOTE;
}

void CopyIniToWindowsDir()
{
    char source[kPathLength];
    if (GetModuleFileName(GetModuleHandle(nullptr), source, sizeof source) <= 0)
        return;
    StripFileName(source);
    if (!AppendPath(source, sizeof source, kSettingsFileName))
        return;
    char target[kPathLength];
    UINT length = GetWindowsDirectory(target, sizeof target);
    if (length == 0 || length >= sizeof target)
        return;
    WriteProfileString(kSection, kUserDirKey, target);
    if (!AppendPath(target, sizeof target, "\\") || !AppendPath(target, sizeof target, kSettingsFileName))
        return;
    if (FileExists(target))
        return;
    HFILE from = _lopen(source, OF_READ);
    if (from == HFILE_ERROR)
        return;
    HFILE to = _lcreat(target, 0);
    if (to != HFILE_ERROR) {
        CopyFileInPieces(from, to);
        _lclose(to);
    }
    _lclose(from);
}

namespace {

// A folder named without a drive letter (a host folder, as the Windows
// directory is) lies on the current drive: the trial file is made by its bare
// name and must then show under the folder's own path, which proves that the
// folder, not some other one, is current.
int TestHostUserDir(const char* directory)
{
    if (_chdir(directory) != 0)
        return 2;
    char junk[kPathLength];
    snprintf(junk, sizeof junk, "%s", directory);
    if (!AppendPath(junk, sizeof junk, "\\JUNK.TMP"))
        return 1;
    HFILE file = _lcreat("JUNK.TMP", 2);
    if (file == HFILE_ERROR)
        return 1;
    _lclose(file);
    bool current = FileExists(junk);
    _unlink("JUNK.TMP");
    return current ? 0 : 2;
}

} // namespace

int TestUserDirWritable()
{
    char directory[kPathLength];
    GetProfileString(kSection, kUserDirKey, kNotFound, directory, sizeof directory);
    // Without a setting there is no folder to test: the default text names none.
    if (strcmp(directory, kNotFound) == 0 || directory[0] == '\0')
        return 3;
    if (directory[1] != ':')
        return TestHostUserDir(directory);
    for (char* c = directory; *c; ++c)
        *c = static_cast<char>(toupper(static_cast<unsigned char>(*c)));
    int drive = directory[0] - 'A' + 1;
    if (drive < 1 || drive > 26)
        return 3;
    unsigned previous = 0;
    unsigned drives = 0;
    _dos_getdrive(&previous);
    _dos_setdrive(static_cast<unsigned>(drive), &drives);
    unsigned current = 0;
    _dos_getdrive(&current);
    if (current != static_cast<unsigned>(drive)) {
        _dos_setdrive(previous, &drives);
        return 3;
    }
    if (_chdir(directory) != 0)
        return 2;
    char junk[kPathLength];
    snprintf(junk, sizeof junk, "%s", directory);
    size_t length = strlen(junk);
    const char* name = length > 0 && junk[length - 1] == '\\' ? "JUNK.TMP" : "\\JUNK.TMP";
    if (!AppendPath(junk, sizeof junk, name))
        return 1;
    HFILE file = _lcreat(junk, 2);
    if (file == HFILE_ERROR)
        return 1;
    _lclose(file);
    _unlink(junk);
    return 0;
}
