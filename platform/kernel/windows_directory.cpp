// GetWindowsDirectory and GetSystemDirectory. The variables are read on every
// call, so a test that points WINPLAT_WINDIR elsewhere is obeyed at once.
#include "platform/kernel/windows_directory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win/profile.h"

namespace {

bool HomeDirectory(std::string* home)
{
    const char* value = getenv("HOME");
    if (value && *value) {
        *home = value;
        return true;
    }
    passwd* entry = getpwuid(getuid());
    if (!entry || !entry->pw_dir || !*entry->pw_dir)
        return false;
    *home = entry->pw_dir;
    return true;
}

// The configured folder, absolute and without trailing separators.
bool ConfiguredFolder(std::string* folder)
{
    const char* windir = getenv("WINPLAT_WINDIR");
    const char* config = getenv("XDG_CONFIG_HOME");
    std::string path;
    if (windir && *windir) {
        path = windir;
    } else if (config && *config) {
        path = std::string(config) + "/mardel";
    } else {
        std::string home;
        if (!HomeDirectory(&home))
            return false;
        path = home + "/.config/mardel";
    }
    if (path[0] != '/') {
        char* here = getcwd(nullptr, 0);
        if (!here)
            return false;
        path = std::string(here) + "/" + path;
        free(here);
    }
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    *folder = path;
    return true;
}

// mkdir -p.
bool MakeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

UINT CopyDirectory(const std::string& path, LPSTR buffer, UINT size)
{
    if (path.size() + 1 > size)
        return path.size() + 1 > 0xFFFF ? 0 : UINT(path.size() + 1);
    if (!buffer)
        return 0;
    memcpy(buffer, path.c_str(), path.size() + 1);
    return UINT(path.size());
}

} // namespace

bool WindowsDirectoryPath(std::string* path)
{
    return ConfiguredFolder(path) && MakeFolders(*path);
}

bool SystemDirectoryPath(std::string* path)
{
    std::string windows;
    if (!ConfiguredFolder(&windows))
        return false;
    *path = (windows == "/" ? "" : windows) + "/system";
    return MakeFolders(*path);
}

UINT GetWindowsDirectory(LPSTR buffer, UINT size)
{
    std::string path;
    if (!WindowsDirectoryPath(&path))
        return 0;
    return CopyDirectory(path, buffer, size);
}

UINT GetSystemDirectory(LPSTR buffer, UINT size)
{
    std::string path;
    if (!SystemDirectoryPath(&path))
        return 0;
    return CopyDirectory(path, buffer, size);
}
