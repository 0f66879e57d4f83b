// Announcements are small files named by the hex of what they announce and
// holding the announcing instance's id; one whose instance is gone is
// ignored. Servers are started with the command of their class's
// "protocol\StdFileEditing\server" entry and "/Embedding".
#include "platform/ole/ole_session.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/kernel/dos_path.h"
#include "platform/user/peer_link.h"
#include "win/shellapi.h"

extern char** environ;

namespace {

std::string Hex(const std::string& text, bool upper)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(upper ? toupper(static_cast<unsigned char>(c)) : c);
        out += digits[u >> 4];
        out += digits[u & 15];
    }
    return out;
}

std::string AnnouncementPath(const char* kind, const std::string& name)
{
    if (PeerSessionFolder().empty() || name.empty() || name.size() > 255)
        return {};
    // Document names are paths, which match without regard to case.
    return PeerSessionFolder() + "/" + kind + "-" + Hex(name, kind[0] == 'd');
}

void Announce(const char* kind, const std::string& name)
{
    std::string path = AnnouncementPath(kind, name);
    if (path.empty())
        return;
    std::string aside = path + "." + std::to_string(PeerSelf());
    int fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    std::string text = std::to_string(PeerSelf());
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (!ok || rename(aside.c_str(), path.c_str()) != 0)
        unlink(aside.c_str());
}

uint32_t Announcer(const char* kind, const std::string& name)
{
    std::string path = AnnouncementPath(kind, name);
    if (path.empty())
        return 0;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return 0;
    char text[16] = {};
    ssize_t got = read(fd, text, sizeof(text) - 1);
    close(fd);
    if (got <= 0)
        return 0;
    char* end = nullptr;
    unsigned long pid = strtoul(text, &end, 10);
    if (end == text || *end != '\0' || pid == 0 || pid > 0x7FFFFFFF)
        return 0;
    return PeerAlive(static_cast<uint32_t>(pid)) ? static_cast<uint32_t>(pid) : 0;
}

void Withdraw(const char* kind, const std::string& name)
{
    // Only this instance's own announcement goes.
    if (Announcer(kind, name) == PeerSelf())
        unlink(AnnouncementPath(kind, name).c_str());
}

bool ServerCommand(const std::string& className, std::string* command)
{
    if (className.empty() || className.size() > 200)
        return false;
    char value[300] = {};
    LONG size = sizeof(value);
    std::string key = className + "\\protocol\\StdFileEditing\\server";
    if (RegQueryValue(HKEY_CLASSES_ROOT, key.c_str(), value, &size) != ERROR_SUCCESS)
        return false;
    value[sizeof(value) - 1] = '\0';
    *command = value;
    return !command->empty();
}

std::vector<pid_t>& Started()
{
    static std::vector<pid_t> started;
    return started;
}

} // namespace

void OleAnnounceClass(const std::string& className)
{
    Announce("class", className);
}

void OleWithdrawClass(const std::string& className)
{
    Withdraw("class", className);
}

void OleAnnounceDocument(const std::string& name)
{
    Announce("doc", name);
}

void OleWithdrawDocument(const std::string& name)
{
    Withdraw("doc", name);
}

uint32_t OleFindClassServer(const std::string& className)
{
    return Announcer("class", className);
}

uint32_t OleFindDocumentServer(const std::string& name)
{
    return Announcer("doc", name);
}

bool OleClassRegistered(const std::string& className)
{
    std::string command;
    return ServerCommand(className, &command);
}

std::string OleClassOfFile(const std::string& path)
{
    size_t slash = path.find_last_of("\\/:");
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    char value[300] = {};
    LONG size = sizeof(value);
    if (RegQueryValue(HKEY_CLASSES_ROOT, path.substr(dot).c_str(), value, &size) != ERROR_SUCCESS)
        return {};
    value[sizeof(value) - 1] = '\0';
    return value;
}

bool OleLaunchServer(const std::string& className, const std::string& document)
{
    std::string command;
    if (!ServerCommand(className, &command) || PeerSessionFolder().empty())
        return false;
    // The program, then the entry's own words; "%1" is not ours to fill here.
    std::vector<std::string> words;
    size_t at = 0;
    while (at < command.size()) {
        size_t end = command.find(' ', at);
        if (end == std::string::npos)
            end = command.size();
        if (end > at)
            words.push_back(command.substr(at, end - at));
        at = end + 1;
    }
    if (words.empty())
        return false;
    DosResolvedPath program;
    if (DosResolvePath(words[0].c_str(), &program) != 0)
        return false;
    struct stat info;
    if (stat(program.hostPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || access(program.hostPath.c_str(), X_OK) != 0)
        return false;
    words[0] = program.hostPath;
    words.push_back("/Embedding");
    if (!document.empty())
        words.push_back(document);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.hostPath.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    Started().push_back(pid);
    return true;
}

void OleReapServers()
{
    std::vector<pid_t>& started = Started();
    for (size_t i = 0; i < started.size();) {
        int status = 0;
        if (waitpid(started[i], &status, WNOHANG) == started[i]) {
            started.erase(started.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}
