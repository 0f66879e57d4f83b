// Fuzz entry of the link between instances, as the running instance receives
// it: the input is what another process writes on the link's socket (the
// 20-byte request frame and its payload, cut or padded as the input is). The
// running instance has a top-level frame of class "ApplClass"; a frame whose
// window field is 1 names that frame (handle values are the run's own). The
// request is served by the message loop as it comes; whatever the bytes, the
// frame receives only what the link carries: message 1025 with a block of its
// own that holds the payload's bytes and nothing else, and SC_RESTORE, with no other value of
// the peer's. Every block the link made is given back.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "shell/app/startup.h"
#include "win/global_memory.h"
#include "win/module.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace fuzz {

constexpr UINT kLinkOpenPath = 1025;
constexpr LRESULT kLinkPathTaken = 77;
constexpr size_t kLinkFrameBytes = 20;
constexpr uint16_t kLinkStageWindowField = 1;

struct LinkStage {
    std::string socketPath;
    HWND frame = 0;
    std::vector<uint8_t> expectedPayload; // what a block of message 1025 must hold
    int pathsTaken = 0;
};

inline LinkStage& TheLinkStage()
{
    static LinkStage stage;
    return stage;
}

inline LRESULT CALLBACK LinkFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    LinkStage& stage = TheLinkStage();
    if (message == kLinkOpenPath) {
        Check(wParam == 0 && HIWORD(lParam) == 0, "a peer's value reached the frame");
        HGLOBAL block = static_cast<HGLOBAL>(LOWORD(lParam));
        Check(block != 0, "message 1025 without a block");
        // The block is the payload rounded up as every block is; what follows
        // the payload is zero, so a path without its NUL ends where it came.
        const DWORD size = GlobalSize(block);
        Check(size >= stage.expectedPayload.size(), "the block is shorter than the payload");
        const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
        Check(bytes != nullptr, "the block cannot be locked");
        Check(std::memcmp(bytes, stage.expectedPayload.data(), stage.expectedPayload.size()) == 0,
              "the block does not hold the payload");
        for (DWORD i = static_cast<DWORD>(stage.expectedPayload.size()); i < size; ++i)
            Check(bytes[i] == 0, "the block holds bytes the peer did not send");
        GlobalUnlock(block);
        GlobalFree(block);
        ++stage.pathsTaken;
        return kLinkPathTaken;
    }
    if (message == WM_SYSCOMMAND) {
        Check(wParam == SC_RESTORE && lParam == 0, "a peer's value reached the frame");
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The running instance: listening on a session of this run, with its frame.
// Made again when something (a test's reset) took either away.
inline LinkStage& LinkStageReady()
{
    LinkStage& stage = TheLinkStage();
    struct stat info;
    if (stage.frame != 0 && IsWindow(stage.frame) && stat(stage.socketPath.c_str(), &info) == 0)
        return stage;
    static char runtime[] = "/tmp/mardel-link-XXXXXX";
    static bool made = false;
    if (!made) {
        Check(mkdtemp(runtime) != nullptr, "no runtime folder");
        made = true;
    }
    std::string session = "fuzz" + std::to_string(getpid());
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    setenv("WINPLAT_SESSION", session.c_str(), 1);
    WinplatTestResetUser();
    stage.socketPath = std::string(runtime) + "/winplat-" + std::to_string(getuid()) + "-" + session + ".sock";
    WNDCLASS wc{};
    wc.lpfnWndProc = LinkFrameProc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = kFrameClassName;
    Check(RegisterClass(&wc) != 0, "no frame class");
    stage.frame = CreateWindow(kFrameClassName, "Mardel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150, 0, 0,
                               wc.hInstance, nullptr);
    Check(stage.frame != 0, "no frame");
    Check(stat(stage.socketPath.c_str(), &info) == 0, "the link does not listen");
    return stage;
}

// The link of the tests' programs ends with the replay.
inline void EndLinkStage()
{
    unsetenv("WINPLAT_SESSION");
    WinplatTestResetUser();
    TheLinkStage() = LinkStage{};
}

inline int ConnectToLink(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    Check(fd >= 0, "no socket");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    Check(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, "the link refuses");
    return fd;
}

inline void WriteToLink(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        ssize_t written = send(fd, data, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return; // the instance stopped reading
        data += written;
        size -= static_cast<size_t>(written);
    }
}

inline uint32_t LinkField(const std::vector<uint8_t>& bytes, size_t offset, size_t width)
{
    uint32_t value = 0;
    if (bytes.size() >= offset + width)
        std::memcpy(&value, bytes.data() + offset, width);
    return value;
}

inline int RunInstanceLink(const uint8_t* data, size_t size)
{
    LinkStage& stage = LinkStageReady();
    // The socket buffer holds a whole request; more the instance never reads.
    const size_t kMostBytes = kLinkFrameBytes + 64 * 1024 + 16;
    std::vector<uint8_t> bytes(data, data + (size < kMostBytes ? size : kMostBytes));
    if (LinkField(bytes, 6, 2) == kLinkStageWindowField) {
        uint16_t frame = static_cast<uint16_t>(stage.frame);
        std::memcpy(bytes.data() + 6, &frame, 2);
    }
    const uint32_t payloadSize = LinkField(bytes, 16, 4);
    const size_t start = bytes.size() < kLinkFrameBytes ? bytes.size() : kLinkFrameBytes;
    const size_t end = start + (payloadSize < bytes.size() - start ? payloadSize : bytes.size() - start);
    stage.expectedPayload.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                 bytes.begin() + static_cast<std::ptrdiff_t>(end));
    stage.pathsTaken = 0;
    NoLeakedBlocks noLeaks;
    int fd = ConnectToLink(stage.socketPath);
    WriteToLink(fd, bytes.data(), bytes.size());
    shutdown(fd, SHUT_WR);
    WinplatTestRunUntilIdle();

    uint8_t reply[32];
    ssize_t got = recv(fd, reply, sizeof reply, MSG_DONTWAIT);
    close(fd);
    Check(got <= 0 || got == 16, "a reply of a wrong size");
    if (got == 16) {
        uint32_t magic = 0;
        int64_t result = 0;
        std::memcpy(&magic, reply, 4);
        std::memcpy(&result, reply + 8, 8);
        Check(magic == LinkField(bytes, 0, 4), "a reply without the magic");
        Check(result == 0 || result == 1 || result == kLinkPathTaken || result == stage.frame,
              "a reply the link does not give");
    }
    Check(stage.pathsTaken <= 1, "one request delivered twice");
    Check(stage.pathsTaken == 0 || stage.expectedPayload.size() == payloadSize, "a cut payload delivered");
    Check(IsWindow(stage.frame) && !IsIconic(stage.frame), "the frame changed");
    return 0;
}

} // namespace fuzz
