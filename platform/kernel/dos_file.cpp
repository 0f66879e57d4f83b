// The C runtime's calls on whole files and folders: create-new, rename,
// delete, mkdir, rmdir, commit, size, and the date and time of the last write.
#include "platform/kernel/dos_file.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel/dos_path.h"
#include "platform/kernel/dos_time.h"
#include "platform/kernel/file_table.h"
#include "platform/kernel/file_testing.h"
#include "win/dos.h"
#include "win/file.h"

namespace {

int Fail(int hostErrno)
{
    errno = DosRuntimeErrno(hostErrno);
    return -1;
}

// The host path of a C runtime path argument; false (errno set) when it names no
// drive or nothing at all.
bool ResolveForRuntime(const char* path, std::string* hostPath)
{
    DosResolvedPath resolved;
    if (DosResolvePath(path, &resolved) != 0) {
        errno = ENOENT;
        return false;
    }
    *hostPath = resolved.hostPath;
    return true;
}

// The host descriptor of a C runtime handle (an HFILE), or -1.
int DescriptorOf(int handle)
{
    if (handle < 0 || handle > 0xFFFF)
        return -1;
    return FileTableDescriptor(HFILE(handle));
}

// The errno the C runtime sets when creating a file failed with a DOS error.
int RuntimeErrnoOfCreate(WORD dosError)
{
    switch (dosError) {
    case DOSERR_FILE_EXISTS:
        return EEXIST;
    case DOSERR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case DOSERR_FILE_NOT_FOUND:
    case DOSERR_PATH_NOT_FOUND:
        return ENOENT;
    default:
        return EACCES;
    }
}

} // namespace

WORD DosDeleteHostFile(const std::string& hostPath)
{
    struct stat info;
    if (lstat(hostPath.c_str(), &info) != 0)
        return DosErrorFromErrno(errno, hostPath);
    if (S_ISDIR(info.st_mode) || (S_ISREG(info.st_mode) && !(info.st_mode & S_IWUSR)))
        return DOSERR_ACCESS_DENIED;
    if (unlink(hostPath.c_str()) != 0)
        return DosErrorFromErrno(errno, hostPath);
    return 0;
}

int _unlink(const char* path)
{
    std::string hostPath;
    if (!ResolveForRuntime(path, &hostPath))
        return -1;
    WORD error = DosDeleteHostFile(hostPath);
    if (!error)
        return 0;
    errno = (error == DOSERR_FILE_NOT_FOUND || error == DOSERR_PATH_NOT_FOUND) ? ENOENT : EACCES;
    return -1;
}

int DosRenameHostFile(const std::string& from, const std::string& to)
{
    // DOS never replaces the target; RENAME_NOREPLACE says so atomically where
    // the file system supports it.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    struct stat info;
    if (lstat(to.c_str(), &info) == 0)
        return EEXIST;
    if (rename(from.c_str(), to.c_str()) != 0)
        return errno;
    return 0;
}

int _rename(const char* oldPath, const char* newPath)
{
    if (NextFileCall(WINPLAT_FILE_RENAME) == FileCallOutcome::Fail)
        return Fail(EACCES);
    std::string from, to;
    if (!ResolveForRuntime(oldPath, &from) || !ResolveForRuntime(newPath, &to))
        return -1;
    int error = DosRenameHostFile(from, to);
    return error ? Fail(error) : 0;
}

int _mkdir(const char* path)
{
    std::string hostPath;
    if (!ResolveForRuntime(path, &hostPath))
        return -1;
    if (mkdir(hostPath.c_str(), 0777) != 0)
        return Fail(errno);
    return 0;
}

int _rmdir(const char* path)
{
    std::string hostPath;
    if (!ResolveForRuntime(path, &hostPath))
        return -1;
    // DOS refuses to remove the current directory of any drive.
    for (int drive = 1; drive <= DOS_DRIVE_COUNT; ++drive) {
        std::string current;
        if (DosDriveDirectory(drive, &current) && current == hostPath)
            return Fail(EBUSY);
    }
    if (rmdir(hostPath.c_str()) != 0)
        return Fail(errno);
    return 0;
}

unsigned _dos_creatnew(const char* path, unsigned attributes, int* handle)
{
    if (!handle) {
        errno = EINVAL;
        return DOSERR_INVALID_FUNCTION;
    }
    *handle = -1;
    if (attributes & ~unsigned(_A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_ARCH)) {
        errno = EACCES;
        return DOSERR_ACCESS_DENIED;
    }
    DosResolvedPath resolved;
    WORD error = DosResolvePath(path, &resolved);
    if (error) {
        errno = ENOENT;
        return error;
    }
    // As _lcreat: the read-only attribute binds later opens, not this handle.
    mode_t permissions = (attributes & _A_RDONLY) ? 0444 : 0666;
    HFILE file = FileTableOpen(resolved.hostPath, O_RDWR | O_CREAT | O_EXCL, permissions, &error);
    if (file == HFILE_ERROR) {
        errno = RuntimeErrnoOfCreate(error);
        return error;
    }
    *handle = int(file);
    return 0;
}

int _commit(int handle)
{
    int descriptor = DescriptorOf(handle);
    if (descriptor < 0) {
        errno = EBADF;
        return -1;
    }
    if (NextFileCall(WINPLAT_FILE_COMMIT) == FileCallOutcome::Fail) {
        errno = EIO;
        return -1;
    }
    // A device has nothing to commit, and DOS answers success for it.
    if (fsync(descriptor) != 0 && errno != EINVAL && errno != EROFS) {
        errno = EIO;
        return -1;
    }
    return 0;
}

LONG _filelength(int handle)
{
    struct stat info;
    int descriptor = DescriptorOf(handle);
    if (descriptor < 0 || fstat(descriptor, &info) != 0) {
        errno = EBADF;
        return -1;
    }
    return info.st_size > 0x7FFFFFFF ? -1 : LONG(info.st_size);
}

unsigned _dos_getftime(int handle, UINT* date, UINT* time)
{
    struct stat info;
    int descriptor = DescriptorOf(handle);
    if (descriptor < 0 || !date || !time || fstat(descriptor, &info) != 0)
        return DOSERR_INVALID_HANDLE;
    DosDateTime packed = DosDateTimeFromHost(info.st_mtime);
    *date = packed.date;
    *time = packed.time;
    return 0;
}

unsigned _dos_setftime(int handle, UINT date, UINT time)
{
    int descriptor = DescriptorOf(handle);
    if (descriptor < 0)
        return DOSERR_INVALID_HANDLE;
    time_t when;
    if (!HostTimeFromDos(DosDateTime{date, time}, &when))
        return DOSERR_INVALID_FUNCTION;
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = when;
    times[1].tv_nsec = 0;
    if (futimens(descriptor, times) != 0)
        return DosErrorFromErrno(errno, std::string());
    return 0;
}
