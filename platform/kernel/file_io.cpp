// The _l family of KERNEL file calls over the platform's file table.
#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <unistd.h>

#include "platform/kernel/dos_path.h"
#include "platform/kernel/file_table.h"
#include "platform/kernel/file_testing.h"
#include "win/file.h"

namespace {

constexpr UINT kAccessMask = 0x0003;
constexpr UINT kShareMask = 0x0070;
constexpr UINT kNoInherit = 0x0080; // DOS's "not inherited by child processes"

// The open(2) access of a DOS access value (READ, WRITE or READ_WRITE); -1 for
// anything else.
int HostAccess(int access)
{
    switch (access) {
    case READ:
        return O_RDONLY;
    case WRITE:
        return O_WRONLY;
    case READ_WRITE:
        return O_RDWR;
    default:
        return -1;
    }
}

} // namespace

HFILE _lopen(LPCSTR path, int mode)
{
    if (mode & ~(kAccessMask | kShareMask | kNoInherit))
        return HFILE_ERROR;
    if ((mode & kShareMask) > OF_SHARE_DENY_NONE)
        return HFILE_ERROR;
    int access = HostAccess(mode & kAccessMask);
    DosResolvedPath resolved;
    if (access < 0 || DosResolvePath(path, &resolved) != 0)
        return HFILE_ERROR;
    WORD error;
    return FileTableOpen(resolved.hostPath, access, 0, &error);
}

HFILE _lcreat(LPCSTR path, int attribute)
{
    if (attribute & ~(0x01 | 0x02 | 0x04))
        return HFILE_ERROR;
    DosResolvedPath resolved;
    if (DosResolvePath(path, &resolved) != 0)
        return HFILE_ERROR;
    // The read-only attribute takes the write permission away; like DOS, the
    // handle that creates the file may still write it.
    mode_t permissions = (attribute & 0x01) ? 0444 : 0666;
    WORD error;
    return FileTableOpen(resolved.hostPath, O_RDWR | O_CREAT | O_TRUNC, permissions, &error);
}

UINT _lread(HFILE file, void* buffer, UINT count)
{
    int descriptor = FileTableDescriptor(file);
    if (descriptor < 0 || (!buffer && count))
        return HFILE_ERROR;
    if (NextFileCall(WINPLAT_FILE_READ) == FileCallOutcome::Fail)
        return HFILE_ERROR;
    UINT done = 0;
    while (done < count) {
        ssize_t got = read(descriptor, static_cast<char*>(buffer) + done, count - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return done ? done : HFILE_ERROR;
        if (got == 0)
            break;
        done += UINT(got);
    }
    return done;
}

UINT _lwrite(HFILE file, const void* buffer, UINT count)
{
    int descriptor = FileTableDescriptor(file);
    if (descriptor < 0 || (!buffer && count))
        return HFILE_ERROR;
    FileCallOutcome outcome = NextFileCall(WINPLAT_FILE_WRITE);
    if (outcome == FileCallOutcome::Fail)
        return HFILE_ERROR;
    // A short write moves half the bytes; a single byte not at all.
    if (outcome == FileCallOutcome::Short && count > 0) {
        count /= 2;
        if (count == 0)
            return 0;
    }
    if (count == 0) {
        off_t position = lseek(descriptor, 0, SEEK_CUR);
        if (position < 0 || ftruncate(descriptor, position) != 0)
            return HFILE_ERROR;
        return 0;
    }
    UINT done = 0;
    while (done < count) {
        ssize_t put = write(descriptor, static_cast<const char*>(buffer) + done, count - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return done ? done : HFILE_ERROR;
        done += UINT(put);
    }
    return done;
}

LONG _llseek(HFILE file, LONG offset, int origin)
{
    int descriptor = FileTableDescriptor(file);
    if (descriptor < 0)
        return -1;
    int whence;
    switch (origin) {
    case 0:
        whence = SEEK_SET;
        break;
    case 1:
        whence = SEEK_CUR;
        break;
    case 2:
        whence = SEEK_END;
        break;
    default:
        return -1;
    }
    off_t previous = lseek(descriptor, 0, SEEK_CUR);
    off_t position = lseek(descriptor, offset, whence);
    if (position < 0)
        return -1;
    // A position a Win16 LONG cannot carry is refused, and the old one kept.
    if (position > INT32_MAX) {
        lseek(descriptor, previous, SEEK_SET);
        return -1;
    }
    return LONG(position);
}

HFILE _lclose(HFILE file)
{
    return FileTableClose(file) ? 0 : HFILE_ERROR;
}
