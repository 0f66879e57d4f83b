// OpenFile: open, create, test, delete or parse a file name, reporting through
// an OFSTRUCT. OF_PROMPT and OF_CANCEL are accepted; the platform has no drive
// A to ask for, so a missing file simply fails. OF_VERIFY is not built and is
// refused with "invalid function".
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/kernel/dos_file.h"
#include "platform/kernel/dos_path.h"
#include "platform/kernel/file_table.h"
#include "platform/kernel/windows_directory.h"
#include "win/file.h"

namespace {

constexpr UINT kAccessMask = 0x0003;
constexpr UINT kShareMask = 0x0070;

HFILE Fail(OFSTRUCT* info, WORD error)
{
    info->nErrCode = error;
    return HFILE_ERROR;
}

bool IsBareName(const std::string& name)
{
    return name.find_first_of("\\/:") == std::string::npos;
}

bool Exists(const std::string& hostPath)
{
    struct stat info;
    return stat(hostPath.c_str(), &info) == 0;
}

// A bare name not in the current directory is looked for where Windows looks
// next: the Windows directory, then the system directory.
void SearchWindowsFolders(const std::string& name, DosResolvedPath* resolved)
{
    std::string folders[2];
    if (!WindowsDirectoryPath(&folders[0]) || !SystemDirectoryPath(&folders[1]))
        return;
    for (const std::string& folder : folders) {
        DosResolvedPath candidate;
        if (DosResolvePath((folder + "/" + name).c_str(), &candidate) == 0 &&
            Exists(candidate.hostPath)) {
            *resolved = candidate;
            return;
        }
    }
}

int OpenFlags(UINT style)
{
    int access = style & kAccessMask;
    if (style & OF_CREATE) {
        // A file being created is always writable through its handle.
        int write = access == OF_WRITE ? O_WRONLY : O_RDWR;
        return write | O_CREAT | O_TRUNC;
    }
    return access == OF_READ ? O_RDONLY : access == OF_WRITE ? O_WRONLY : O_RDWR;
}

} // namespace

HFILE OpenFile(LPCSTR path, OFSTRUCT* info, UINT style)
{
    if (!info)
        return HFILE_ERROR;
    std::string name;
    if (style & OF_REOPEN)
        name.assign(info->szPathName, strnlen(info->szPathName, OFS_MAXPATHNAME));
    else if (path)
        name = path;
    memset(info, 0, sizeof(OFSTRUCT));
    info->cBytes = sizeof(OFSTRUCT);
    if (style & OF_VERIFY)
        return Fail(info, DOSERR_INVALID_FUNCTION);
    if ((style & kAccessMask) == kAccessMask || (style & kShareMask) > OF_SHARE_DENY_NONE)
        return Fail(info, DOSERR_INVALID_ACCESS);
    if (name.empty())
        return Fail(info, DOSERR_FILE_NOT_FOUND);

    DosResolvedPath resolved;
    WORD error = DosResolvePath(name.c_str(), &resolved);
    if (error)
        return Fail(info, error);
    if (!(style & (OF_CREATE | OF_PARSE)) && IsBareName(name) && !Exists(resolved.hostPath))
        SearchWindowsFolders(name, &resolved);

    // Host paths outgrow the 128 bytes DOS paths never did. A path that does not
    // fit is not cut (a cut path names another file): OF_PARSE, whose only
    // answer is the path, fails, and any other style goes ahead with the path
    // left empty.
    std::string full = DosFullPath(resolved);
    bool fits = full.size() < OFS_MAXPATHNAME;
    if (fits)
        memcpy(info->szPathName, full.c_str(), full.size() + 1);
    info->fFixedDisk = 1;
    if (style & OF_PARSE)
        return fits ? 0 : Fail(info, DOSERR_PATH_NOT_FOUND);

    if (style & OF_DELETE) {
        error = DosDeleteHostFile(resolved.hostPath);
        return error ? Fail(info, error) : 1;
    }
    HFILE file = FileTableOpen(resolved.hostPath, OpenFlags(style), 0666, &error);
    if (file == HFILE_ERROR)
        return Fail(info, error);
    if (style & OF_EXIST) {
        FileTableClose(file);
        return 1;
    }
    return file;
}
