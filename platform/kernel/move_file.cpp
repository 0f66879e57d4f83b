// MoveFileEx: the rename that may replace its target in one step, for a file
// written under a temporary name and then put in place.
#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel/dos_file.h"
#include "platform/kernel/dos_path.h"
#include "platform/kernel/file_testing.h"
#include "win/file.h"

namespace {

constexpr DWORD kKnownFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

std::string FolderOf(const std::string& hostPath)
{
    size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : hostPath.substr(0, slash);
}

// Puts a folder's entries on the disk. A folder that cannot be flushed does
// not undo a move already made.
void SyncFolder(const std::string& folder)
{
    int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    fsync(descriptor);
    close(descriptor);
}

// Whether `to` may be replaced by `from`: an existing folder or read-only file
// never is, and a folder replaces nothing.
bool MayReplace(const struct stat& source, const struct stat& target)
{
    if (S_ISDIR(target.st_mode) || S_ISDIR(source.st_mode))
        return false;
    return !(S_ISREG(target.st_mode) && !(target.st_mode & S_IWUSR));
}

} // namespace

BOOL MoveFileEx(LPCSTR existingName, LPCSTR newName, DWORD flags)
{
    if (flags & ~kKnownFlags)
        return FALSE;
    if (NextFileCall(WINPLAT_FILE_RENAME) == FileCallOutcome::Fail)
        return FALSE;
    DosResolvedPath from, to;
    if (!existingName || !newName || DosResolvePath(existingName, &from) != 0 || DosResolvePath(newName, &to) != 0)
        return FALSE;
    struct stat source;
    if (lstat(from.hostPath.c_str(), &source) != 0)
        return FALSE;
    struct stat target;
    bool targetExists = lstat(to.hostPath.c_str(), &target) == 0;
    if (targetExists && !(flags & MOVEFILE_REPLACE_EXISTING))
        return FALSE;
    if (targetExists) {
        // rename(2) replaces the target atomically.
        if (!MayReplace(source, target) || rename(from.hostPath.c_str(), to.hostPath.c_str()) != 0)
            return FALSE;
    } else if (DosRenameHostFile(from.hostPath, to.hostPath) != 0) {
        return FALSE;
    }
    if (flags & MOVEFILE_WRITE_THROUGH) {
        SyncFolder(FolderOf(to.hostPath));
        if (FolderOf(from.hostPath) != FolderOf(to.hostPath))
            SyncFolder(FolderOf(from.hostPath));
    }
    return TRUE;
}
