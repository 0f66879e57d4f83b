#include "platform/kernel/file_table.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel/dos_path.h"
#include "platform/kernel/file_testing.h"
#include "win/file.h"

namespace {

struct OpenEntry {
    bool open;
    int descriptor;
};

OpenEntry entries[FILE_TABLE_SIZE];

int SlotOf(HFILE file)
{
    int slot = int(file) - FILE_TABLE_FIRST_HANDLE;
    if (slot < 0 || slot >= FILE_TABLE_SIZE || !entries[slot].open)
        return -1;
    return slot;
}

} // namespace

HFILE FileTableOpen(const std::string& hostPath, int flags, mode_t mode, WORD* dosError)
{
    if (NextFileCall(WINPLAT_FILE_OPEN) == FileCallOutcome::Fail) {
        *dosError = DOSERR_ACCESS_DENIED;
        return HFILE_ERROR;
    }
    int slot = 0;
    while (slot < FILE_TABLE_SIZE && entries[slot].open)
        ++slot;
    if (slot == FILE_TABLE_SIZE) {
        *dosError = DOSERR_TOO_MANY_OPEN_FILES;
        return HFILE_ERROR;
    }
    // A read-only file is not opened for writing, nor truncated, as on DOS;
    // the permission bits decide, whoever the process runs as.
    struct stat existing;
    if ((flags & O_ACCMODE) != O_RDONLY && stat(hostPath.c_str(), &existing) == 0 &&
        S_ISREG(existing.st_mode) && !(existing.st_mode & S_IWUSR)) {
        *dosError = DOSERR_ACCESS_DENIED;
        return HFILE_ERROR;
    }
    int descriptor = open(hostPath.c_str(), flags | O_CLOEXEC, mode);
    if (descriptor < 0) {
        *dosError = DosErrorFromErrno(errno, hostPath);
        return HFILE_ERROR;
    }
    struct stat info;
    if (fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode)) {
        close(descriptor);
        *dosError = DOSERR_ACCESS_DENIED;
        return HFILE_ERROR;
    }
    entries[slot] = OpenEntry{true, descriptor};
    *dosError = 0;
    return HFILE(slot + FILE_TABLE_FIRST_HANDLE);
}

int FileTableDescriptor(HFILE file)
{
    int slot = SlotOf(file);
    return slot < 0 ? -1 : entries[slot].descriptor;
}

bool FileTableClose(HFILE file)
{
    int slot = SlotOf(file);
    if (slot < 0)
        return false;
    entries[slot].open = false;
    close(entries[slot].descriptor);
    return true;
}
