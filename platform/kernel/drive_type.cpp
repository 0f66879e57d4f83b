// GetDriveType: what kind of storage holds a drive's host folder.
#include <string>
#include <sys/vfs.h>

#include "platform/kernel/dos_path.h"
#include "win/file.h"

namespace {

// File system magic numbers (statfs f_type) of network file systems.
constexpr unsigned long kRemoteFileSystems[] = {
    0x6969,      // NFS
    0x517B,      // SMB
    0xFE534D42,  // SMB2
    0xFF534D42,  // CIFS
    0x5346414F,  // AFS
    0x73757245,  // Coda
    0x564C,      // NCP
    0x01021997,  // 9P
};

bool IsRemoteFileSystem(unsigned long type)
{
    for (unsigned long remote : kRemoteFileSystems) {
        if (type == remote)
            return true;
    }
    return false;
}

} // namespace

UINT GetDriveType(int drive)
{
    std::string folder;
    if (drive < 0 || !DosDriveFolder(drive + 1, &folder))
        return 0;
    struct statfs info {};
    if (statfs(folder.c_str(), &info) != 0)
        return 0;
    return IsRemoteFileSystem(static_cast<unsigned long>(info.f_type)) ? DRIVE_REMOTE : DRIVE_FIXED;
}
