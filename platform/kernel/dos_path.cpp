#include "platform/kernel/dos_path.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win/file.h"

namespace {

// The current drive (0 until first asked) and the current directory each other
// drive keeps; the current drive's is the process's working directory.
int currentDrive = 0;
std::string driveDirectories[DOS_DRIVE_COUNT];

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool IsDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::vector<std::string> SplitParts(const char* text)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = text; *p; ++p) {
        if (IsSeparator(*p)) {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
            continue;
        }
        part += *p;
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

std::string JoinHost(const std::string& folder, const std::string& name)
{
    if (folder == "/")
        return "/" + name;
    return folder + "/" + name;
}

// "a/./b/../c" applied as text, from the root: the absolute form of a host path.
std::string NormalizeHost(const std::string& path)
{
    std::vector<std::string> kept;
    for (const std::string& part : SplitParts(path.c_str())) {
        if (part == ".")
            continue;
        if (part == "..") {
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string result;
    for (const std::string& part : kept)
        result += "/" + part;
    return result.empty() ? "/" : result;
}

bool WorkingDirectory(std::string* directory)
{
    std::vector<char> buffer(256);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE || buffer.size() > 65536)
            return false;
        buffer.resize(buffer.size() * 2);
    }
    *directory = buffer.data();
    return true;
}

// folder holds path (component by component: /srv/a holds /srv/a/b, not /srv/ab).
bool FolderHolds(const std::string& folder, const std::string& path)
{
    if (folder == "/")
        return true;
    if (path.compare(0, folder.size(), folder) != 0)
        return false;
    return path.size() == folder.size() || path[folder.size()] == '/';
}

// The drive whose folder holds path most closely, preferring `preferred` when it
// holds it at all; 0 when no drive does.
int DriveHolding(const std::string& path, int preferred)
{
    std::string folder;
    if (preferred && DosDriveFolder(preferred, &folder) && FolderHolds(folder, path))
        return preferred;
    int best = 0;
    size_t bestLength = 0;
    for (int drive = 1; drive <= DOS_DRIVE_COUNT; ++drive) {
        if (!DosDriveFolder(drive, &folder) || !FolderHolds(folder, path))
            continue;
        if (!best || folder.size() > bestLength) {
            best = drive;
            bestLength = folder.size();
        }
    }
    return best;
}

// The entry of folder spelt like name without regard to case; the byte-wise
// first when several are.
bool FindEntryIgnoringCase(const std::string& folder, const std::string& name,
                           std::string* found)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return false;
    bool any = false;
    while (dirent* entry = readdir(dir)) {
        if (!DosNamesEqual(entry->d_name, name.c_str()))
            continue;
        if (!any || *found > entry->d_name)
            *found = entry->d_name;
        any = true;
    }
    closedir(dir);
    return any;
}

bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// Applies parts to base, never climbing above floor.
std::string WalkParts(std::string base, const std::string& floor,
                      const std::vector<std::string>& parts)
{
    bool looking = true; // below a part that does not exist nothing does
    for (const std::string& part : parts) {
        if (part == ".")
            continue;
        if (part == "..") {
            if (base.size() > floor.size() && base != "/") {
                base.erase(base.rfind('/'));
                if (base.empty())
                    base.assign(1, '/');
            }
            // DOS applies ".." to the text, so a missing part it cancels
            // does not hide what follows.
            looking = Exists(base);
            continue;
        }
        std::string next = JoinHost(base, part);
        if (looking && !Exists(next)) {
            std::string spelt;
            if (FindEntryIgnoringCase(base, part, &spelt))
                next = JoinHost(base, spelt);
            else
                looking = false;
        }
        base = next;
    }
    return base;
}

int InitialDrive()
{
    std::string directory;
    int drive = 0;
    if (WorkingDirectory(&directory))
        drive = DriveHolding(directory, 3);
    if (drive)
        return drive;
    std::string folder;
    for (int candidate = 3; candidate <= DOS_DRIVE_COUNT; ++candidate) {
        if (DosDriveFolder(candidate, &folder))
            return candidate;
    }
    return 3;
}

} // namespace

char DosUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool DosNamesEqual(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        if (DosUpper(*a) != DosUpper(*b))
            return false;
    }
    return *a == *b;
}

int DosDriveOfHostPath(const std::string& hostPath, int preferred)
{
    return DriveHolding(hostPath, preferred);
}

bool DosDriveFolder(int drive, std::string* folder)
{
    if (drive < 1 || drive > DOS_DRIVE_COUNT)
        return false;
    char name[] = "WINPLAT_DRIVE_?";
    name[sizeof name - 2] = char('A' + drive - 1);
    const char* value = getenv(name);
    if (!value) {
        folder->assign(1, '/');
        return true;
    }
    if (!*value)
        return false;
    std::string path = value;
    if (!IsSeparator(path[0])) {
        std::string directory;
        if (!WorkingDirectory(&directory))
            return false;
        path = directory + "/" + path;
    }
    // The folder as the kernel spells it, so that it matches what getcwd answers
    // when the configured path passes through a symbolic link.
    char* real = realpath(path.c_str(), nullptr);
    *folder = NormalizeHost(real ? std::string(real) : path);
    free(real);
    return true;
}

int DosCurrentDrive()
{
    if (!currentDrive)
        currentDrive = InitialDrive();
    return currentDrive;
}

bool DosDriveDirectory(int drive, std::string* directory)
{
    std::string folder;
    if (!DosDriveFolder(drive, &folder))
        return false;
    if (drive == DosCurrentDrive())
        return WorkingDirectory(directory);
    const std::string& kept = driveDirectories[drive - 1];
    *directory = (!kept.empty() && FolderHolds(folder, kept)) ? kept : folder;
    return true;
}

WORD DosSetDriveDirectory(int drive, const std::string& hostDirectory)
{
    std::string folder;
    if (!DosDriveFolder(drive, &folder))
        return DOSERR_INVALID_DRIVE;
    struct stat info;
    if (stat(hostDirectory.c_str(), &info) != 0)
        return errno == EACCES ? DOSERR_ACCESS_DENIED : DOSERR_PATH_NOT_FOUND;
    if (!S_ISDIR(info.st_mode))
        return DOSERR_PATH_NOT_FOUND;
    if (drive != DosCurrentDrive()) {
        driveDirectories[drive - 1] = hostDirectory;
        return 0;
    }
    if (chdir(hostDirectory.c_str()) != 0)
        return DosErrorFromErrno(errno, hostDirectory);
    return 0;
}

bool DosSelectDrive(int drive)
{
    std::string target;
    if (!DosDriveDirectory(drive, &target))
        return false;
    int previous = DosCurrentDrive();
    if (drive == previous)
        return true;
    std::string left;
    WorkingDirectory(&left);
    std::string folder;
    DosDriveFolder(drive, &folder);
    if (chdir(target.c_str()) != 0 && chdir(folder.c_str()) != 0)
        return false;
    driveDirectories[previous - 1] = left;
    currentDrive = drive;
    return true;
}

WORD DosResolvePath(const char* path, DosResolvedPath* resolved)
{
    if (!path || !*path || !resolved)
        return DOSERR_PATH_NOT_FOUND;
    std::string base;
    std::string floor = "/";
    int drive = 0;
    const char* rest = path;
    if (IsDriveLetter(path[0]) && path[1] == ':') {
        drive = DosUpper(path[0]) - 'A' + 1;
        if (!DosDriveFolder(drive, &floor))
            return DOSERR_INVALID_DRIVE;
        rest = path + 2;
        if (IsSeparator(*rest))
            base = floor;
        else if (!DosDriveDirectory(drive, &base))
            return DOSERR_PATH_NOT_FOUND;
    } else if (IsSeparator(path[0])) {
        base = "/";
    } else {
        drive = DosCurrentDrive();
        if (!WorkingDirectory(&base))
            return DOSERR_PATH_NOT_FOUND;
        std::string folder;
        if (DosDriveFolder(drive, &folder) && FolderHolds(folder, base))
            floor = folder;
    }
    if (!FolderHolds(floor, base))
        floor.assign(1, '/');
    resolved->hostPath = WalkParts(base, floor, SplitParts(rest));
    resolved->drive = drive;
    return 0;
}

std::string DosFullPath(const DosResolvedPath& resolved)
{
    int drive = DriveHolding(resolved.hostPath,
                             resolved.drive ? resolved.drive : DosCurrentDrive());
    std::string folder;
    if (!drive || !DosDriveFolder(drive, &folder))
        return resolved.hostPath;
    std::string dos;
    dos += char('A' + drive - 1);
    dos += ":\\";
    std::string rest = resolved.hostPath.substr(folder == "/" ? 1 : folder.size());
    if (!rest.empty() && rest[0] == '/')
        rest.erase(0, 1);
    for (char& c : rest) {
        if (c == '/')
            c = '\\';
    }
    return dos + rest;
}

WORD DosErrorFromErrno(int hostErrno, const std::string& hostPath)
{
    switch (hostErrno) {
    case ENOENT: {
        size_t slash = hostPath.rfind('/');
        std::string folder = slash == 0 ? "/" : hostPath.substr(0, slash);
        struct stat info;
        if (slash != std::string::npos && stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            return DOSERR_FILE_NOT_FOUND;
        return DOSERR_PATH_NOT_FOUND;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return DOSERR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBUSY:
    case ETXTBSY:
    case ENOTEMPTY:
        return DOSERR_ACCESS_DENIED;
    case EEXIST:
        return DOSERR_FILE_EXISTS;
    case EROFS:
        return DOSERR_WRITE_PROTECT;
    case EMFILE:
    case ENFILE:
        return DOSERR_TOO_MANY_OPEN_FILES;
    case EXDEV:
        return DOSERR_NOT_SAME_DEVICE;
    case EBADF:
        return DOSERR_INVALID_HANDLE;
    default:
        return DOSERR_GENERAL_FAILURE;
    }
}

int DosRuntimeErrno(int hostErrno)
{
    switch (hostErrno) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return ENOENT;
    case EXDEV:
    case EMFILE:
    case EBADF:
    case EINVAL:
    case ERANGE:
        return hostErrno;
    case ENFILE:
        return EMFILE;
    default:
        return EACCES;
    }
}
