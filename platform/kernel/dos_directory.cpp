// The C runtime's current drive and current directory calls.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/dos_path.h"
#include "win/dos.h"

void _dos_getdrive(unsigned* drive)
{
    if (drive)
        *drive = unsigned(DosCurrentDrive());
}

void _dos_setdrive(unsigned drive, unsigned* drives)
{
    if (drive >= 1 && drive <= DOS_DRIVE_COUNT)
        DosSelectDrive(int(drive));
    if (drives)
        *drives = DOS_DRIVE_COUNT;
}

int _getdrive()
{
    return DosCurrentDrive();
}

int _chdrive(int drive)
{
    if (!DosSelectDrive(drive)) {
        errno = EACCES;
        return -1;
    }
    return 0;
}

char* _getdcwd(int drive, char* buffer, int length)
{
    if (drive == 0)
        drive = DosCurrentDrive();
    std::string directory;
    if (!DosDriveDirectory(drive, &directory)) {
        errno = EACCES;
        return nullptr;
    }
    std::string full = DosFullPath(DosResolvedPath{directory, drive});
    size_t needed = full.size() + 1;
    if (!buffer) {
        size_t size = length > 0 && size_t(length) > needed ? size_t(length) : needed;
        buffer = static_cast<char*>(malloc(size));
        if (!buffer) {
            errno = ENOMEM;
            return nullptr;
        }
    } else if (length < 0 || size_t(length) < needed) {
        errno = ERANGE;
        return nullptr;
    }
    memcpy(buffer, full.c_str(), needed);
    return buffer;
}

char* _getcwd(char* buffer, int length)
{
    return _getdcwd(0, buffer, length);
}

int _chdir(const char* path)
{
    DosResolvedPath resolved;
    if (DosResolvePath(path, &resolved) != 0) {
        errno = ENOENT;
        return -1;
    }
    int drive = resolved.drive;
    if (!drive)
        drive = DosDriveOfHostPath(resolved.hostPath, DosCurrentDrive());
    if (!drive)
        drive = DosCurrentDrive();
    WORD error = DosSetDriveDirectory(drive, resolved.hostPath);
    if (error) {
        errno = ENOENT;
        return -1;
    }
    return 0;
}
