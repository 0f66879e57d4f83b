// The link between instances of a program that share a desktop: the first one
// listens on a per-user Unix socket, later ones ask it for its windows and
// send it messages. FindWindow answers a stand-in handle for a window of the
// other instance; SendMessage and PostMessage to it cross over for the
// messages the link carries, and no others: message 1025 with a global memory
// block (a path), whose bytes travel so that the receiver gets a block of its
// own, which it frees as the program expects; and WM_SYSCOMMAND SC_RESTORE.
// No wParam or lParam value of another process is handed to a window.
//
// Whatever comes in is outside data: a peer of another user is refused, the
// frame is read within one deadline, every length and string is checked, and
// a request the link does not define is answered 0 and goes no further.
//
// Instances share a desktop when they show the same display: the socket is
// named by the user and the session (WINPLAT_SESSION, else the X or Wayland
// display). Headless instances link only when WINPLAT_SESSION names a session.
#include "platform/user/instance_link.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "platform/display/display.h"
#include "platform/user/peer_link.h"
#include "platform/user/window_record.h"
#include "win/global_memory.h"

namespace {

constexpr uint32_t kMagic = 0x324B4C57;  // "WLK2"
constexpr uint32_t kMaxPayload = 64 * 1024;
constexpr UINT kBlockMessage = 1025;      // LOWORD(lParam) is a global block
constexpr HWND kFirstProxy = 0x8001;      // odd: never a local window handle
constexpr int kRequestMilliseconds = 1000; // a whole request, however it trickles in
constexpr int kConnectionsPerServe = 8;   // then the message loop runs again

enum class RequestKind : uint16_t { Find = 1, Send = 2, Post = 3, IsWindow = 4, IsIconic = 5, BringToTop = 6 };

// The frames on the socket, without padding: no byte is left unset.
struct Request {
    uint32_t magic = kMagic;
    uint16_t kind = 0;
    uint16_t hwnd = 0;
    uint32_t message = 0;
    uint32_t wParam = 0;
    uint32_t payloadSize = 0;
};
static_assert(sizeof(Request) == 20, "the request frame has no padding");

struct Reply {
    uint32_t magic = kMagic;
    uint32_t reserved = 0;
    int64_t result = 0;
};
static_assert(sizeof(Reply) == 16, "the reply frame has no padding");

// The messages the link carries, as the sender gives them. The frame's fields
// are wider than a message and its wParam: a value that does not fit is
// another message, not one of these cut short.
bool LinkCarries(uint32_t message, uint32_t wParam)
{
    if (message > 0xFFFF || wParam > 0xFFFF)
        return false;
    if (message == kBlockMessage)
        return true;
    return message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_RESTORE;
}

struct LinkState {
    bool started = false;
    std::string path;      // empty: no link
    int listener = -1;     // this instance is the one others reach
    std::vector<HWND> proxies;  // remote handle of each stand-in, by index
    int servingDepth = 0;
};

LinkState& Link()
{
    static LinkState link;
    return link;
}

} // namespace

std::string UserLinkSessionName()
{
    const char* session = getenv("WINPLAT_SESSION");
    if (session && *session)
        return session;
    if (std::string(DisplayName()) != "sdl")
        return {};
    const char* x11 = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    if (x11 && *x11)
        return std::string("x") + x11;
    if (wayland && *wayland)
        return std::string("w") + wayland;
    return {};
}

namespace {

std::string SocketPath()
{
    std::string session = UserLinkSessionName();
    if (session.empty())
        return {};
    for (char& c : session) {
        if (!isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.')
            c = '_';
    }
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    std::string dir = (runtime && *runtime) ? runtime : "/tmp";
    std::string path = dir + "/winplat-" + std::to_string(getuid()) + "-" + session + ".sock";
    if (path.size() >= sizeof(sockaddr_un{}.sun_path))
        return {};
    return path;
}

sockaddr_un AddressOf(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

bool SameUser(int fd)
{
    ucred peer{};
    socklen_t length = sizeof(peer);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
}

bool WriteAll(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t written = send(fd, bytes, size, MSG_NOSIGNAL);
        if (written <= 0) {
            if (written < 0 && errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

using Clock = std::chrono::steady_clock;

// Reads exactly `size` bytes before `deadline`.
bool ReadAll(int fd, void* data, size_t size, Clock::time_point deadline)
{
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd waiting{fd, POLLIN, 0};
        if (left <= 0 || poll(&waiting, 1, static_cast<int>(left)) <= 0)
            return false;
        ssize_t got = recv(fd, bytes, size, 0);
        if (got <= 0) {
            if (got < 0 && errno == EINTR)
                continue;
            return false;
        }
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

int Connect(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address = AddressOf(path);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || !SameUser(fd)) {
        close(fd);
        return -1;
    }
    return fd;
}

bool Listen(LinkState& link)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    sockaddr_un address = AddressOf(link.path);
    // Only the owner may reach the socket, from its creation on.
    mode_t previous = umask(0177);
    int bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    umask(previous);
    if (bound != 0 || chmod(link.path.c_str(), 0600) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return false;
    }
    link.listener = fd;
    PeerLinkAddWatched(fd);
    return true;
}

void StopListening()
{
    LinkState& link = Link();
    if (link.listener < 0)
        return;
    PeerLinkRemoveWatched(link.listener);
    close(link.listener);
    link.listener = -1;
    unlink(link.path.c_str());
}

// Sends a request to the listening instance; false when there is none.
bool Ask(const Request& request, const void* payload, int64_t* result)
{
    LinkState& link = Link();
    if (link.path.empty() || link.listener >= 0)
        return false;
    int fd = Connect(link.path);
    if (fd < 0)
        return false;
    Reply reply;
    auto deadline = Clock::now() + std::chrono::milliseconds(kRequestMilliseconds);
    bool ok = WriteAll(fd, &request, sizeof(request)) &&
              (request.payloadSize == 0 || WriteAll(fd, payload, request.payloadSize)) &&
              ReadAll(fd, &reply, sizeof(reply), deadline) && reply.magic == kMagic;
    close(fd);
    if (ok)
        *result = reply.result;
    return ok;
}

HWND ProxyFor(HWND remote)
{
    if (!remote)
        return 0;
    auto& proxies = Link().proxies;
    for (size_t i = 0; i < proxies.size(); ++i) {
        if (proxies[i] == remote)
            return static_cast<HWND>(kFirstProxy + i * 2);
    }
    if (proxies.size() >= 0x3F00)
        return 0;
    proxies.push_back(remote);
    return static_cast<HWND>(kFirstProxy + (proxies.size() - 1) * 2);
}

HWND RemoteOf(HWND proxy)
{
    if (proxy < kFirstProxy || (proxy & 1) == 0)
        return 0;
    size_t index = (proxy - kFirstProxy) / 2;
    auto& proxies = Link().proxies;
    return index < proxies.size() ? proxies[index] : 0;
}

// A local top-level window, for what other instances may reach.
Window* LocalTopLevel(HWND hwnd)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window || window->parent != UserDesktop())
        return nullptr;
    return window;
}

// Message 1025's block: a copy of the bytes that came, owned by the receiver.
// The block is rounded up as every block is; the rest is zero, so that a
// receiver reading up to the block's size finds nothing the peer did not send.
HGLOBAL CopyToBlock(const std::vector<uint8_t>& payload)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<DWORD>(payload.size()));
    void* bytes = block ? GlobalLock(block) : nullptr;
    if (!bytes) {
        if (block)
            GlobalFree(block);
        return 0;
    }
    memcpy(bytes, payload.data(), payload.size());
    GlobalUnlock(block);
    return block;
}

// A message from another instance, rebuilt here from what the link defines:
// 1025 gets a block of its own (a request without bytes gets nothing), and
// SC_RESTORE its command. The values the peer sent go no further.
int64_t ServeMessage(const Request& request, const std::vector<uint8_t>& payload)
{
    if (!LocalTopLevel(request.hwnd) || !LinkCarries(request.message, request.wParam))
        return 0;
    WPARAM wParam = request.message == WM_SYSCOMMAND ? SC_RESTORE : 0;
    if (wParam == SC_RESTORE)
        DisplayRaise();
    HGLOBAL block = 0;
    if (request.message == kBlockMessage) {
        if (payload.empty() || (block = CopyToBlock(payload)) == 0)
            return 0;
    }
    LPARAM lParam = MAKELPARAM(block, 0);
    if (static_cast<RequestKind>(request.kind) == RequestKind::Post) {
        if (PostMessage(request.hwnd, request.message, wParam, lParam))
            return 1;
        if (block)
            GlobalFree(block);
        return 0;
    }
    LinkState& link = Link();
    ++link.servingDepth;
    LRESULT result = SendMessage(request.hwnd, request.message, wParam, lParam);
    --link.servingDepth;
    return result;
}

int64_t Serve(const Request& request, const std::vector<uint8_t>& payload)
{
    switch (static_cast<RequestKind>(request.kind)) {
    case RequestKind::Find: {
        // Two strings, class and title, each NUL-terminated; wParam says which
        // were given (bit 0 the class, bit 1 the title).
        if (payload.empty())
            return 0;
        const char* className = reinterpret_cast<const char*>(payload.data());
        size_t classLength = strnlen(className, payload.size());
        if (classLength >= payload.size())
            return 0;
        const char* title = className + classLength + 1;
        if (strnlen(title, payload.size() - classLength - 1) >= payload.size() - classLength - 1)
            return 0;
        return FindWindow((request.wParam & 1) ? className : nullptr,
                          (request.wParam & 2) ? title : nullptr);
    }
    case RequestKind::IsWindow:
        return LocalTopLevel(request.hwnd) ? 1 : 0;
    case RequestKind::IsIconic:
        return LocalTopLevel(request.hwnd) ? IsIconic(request.hwnd) : 0;
    case RequestKind::BringToTop:
        if (!LocalTopLevel(request.hwnd))
            return 0;
        BringWindowToTop(request.hwnd);
        DisplayRaise();
        return 1;
    case RequestKind::Send:
    case RequestKind::Post:
        return ServeMessage(request, payload);
    default:
        return 0;
    }
}

void ServeConnection(int fd)
{
    Request request;
    auto deadline = Clock::now() + std::chrono::milliseconds(kRequestMilliseconds);
    if (!SameUser(fd) || !ReadAll(fd, &request, sizeof(request), deadline) || request.magic != kMagic ||
        request.payloadSize > kMaxPayload)
        return;
    std::vector<uint8_t> payload(request.payloadSize);
    if (request.payloadSize && !ReadAll(fd, payload.data(), payload.size(), deadline))
        return;
    Reply reply;
    reply.result = Serve(request, payload);
    WriteAll(fd, &reply, sizeof(reply));
}

} // namespace

void UserStartInstanceLink()
{
    LinkState& link = Link();
    if (link.started)
        return;
    link.started = true;
    PeerLinkStart();
    link.path = SocketPath();
    if (link.path.empty())
        return;
    int other = Connect(link.path);
    if (other >= 0) {
        close(other);  // another instance listens: this one asks it
        return;
    }
    // A socket left behind by an instance that died answers nobody.
    struct stat info;
    if (lstat(link.path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == getuid())
        unlink(link.path.c_str());
    if (Listen(link))
        atexit(StopListening);
}

void UserStopInstanceLink()
{
    StopListening();
    PeerLinkStop();
    LinkState& link = Link();
    link.started = false;
    link.path.clear();
    link.proxies.clear();
}

int UserInstanceLinkDescriptor()
{
    int peers = PeerWaitDescriptor();
    return peers >= 0 ? peers : Link().listener;
}

void UserServeForeignRequests()
{
    LinkState& link = Link();
    PeerServe();
    if (link.listener < 0 || link.servingDepth > 0)
        return;
    for (int served = 0; served < kConnectionsPerServe; ++served) {
        int fd = accept4(link.listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        // The reply is written before anything else happens here.
        int flags = fcntl(fd, F_GETFL);
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        ServeConnection(fd);
        close(fd);
    }
}

bool UserInForeignSend()
{
    return Link().servingDepth > 0;
}

HWND UserFindForeignWindow(LPCSTR className, LPCSTR windowName)
{
    std::string payload;
    payload += className ? className : "";
    payload += '\0';
    payload += windowName ? windowName : "";
    payload += '\0';
    Request request;
    request.kind = static_cast<uint16_t>(RequestKind::Find);
    request.wParam = (className ? 1u : 0u) | (windowName ? 2u : 0u);
    request.payloadSize = static_cast<uint32_t>(payload.size());
    int64_t result = 0;
    if (!Ask(request, payload.data(), &result))
        return 0;
    return ProxyFor(static_cast<HWND>(result));
}

bool UserIsForeignWindow(HWND hwnd)
{
    return RemoteOf(hwnd) != 0;
}

static int64_t AskAbout(HWND proxy, RequestKind kind)
{
    HWND remote = RemoteOf(proxy);
    if (!remote)
        return 0;
    Request request;
    request.kind = static_cast<uint16_t>(kind);
    request.hwnd = remote;
    int64_t result = 0;
    return Ask(request, nullptr, &result) ? result : 0;
}

bool UserForeignWindowAlive(HWND proxy)
{
    return AskAbout(proxy, RequestKind::IsWindow) != 0;
}

bool UserForeignWindowIconic(HWND proxy)
{
    return AskAbout(proxy, RequestKind::IsIconic) != 0;
}

bool UserBringForeignWindowToTop(HWND proxy)
{
    return AskAbout(proxy, RequestKind::BringToTop) != 0;
}

// Only the messages the link carries cross; message 1025 carries the bytes of
// its block. The sender's block goes with the message: the receiver frees its
// copy and the sender's own is freed here once the message was delivered.
static LRESULT Deliver(HWND proxy, UINT message, WPARAM wParam, LPARAM lParam, RequestKind kind)
{
    HWND remote = RemoteOf(proxy);
    if (!remote || !LinkCarries(message, wParam))
        return 0;
    Request request;
    request.kind = static_cast<uint16_t>(kind);
    request.hwnd = remote;
    request.message = message;
    request.wParam = wParam;
    std::vector<uint8_t> payload;
    HGLOBAL block = 0;
    if (message == kBlockMessage && LOWORD(lParam)) {
        block = static_cast<HGLOBAL>(LOWORD(lParam));
        DWORD size = GlobalSize(block);
        const void* bytes = size ? GlobalLock(block) : nullptr;
        if (!bytes || size > kMaxPayload) {
            if (bytes)
                GlobalUnlock(block);
            return 0;
        }
        payload.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
        GlobalUnlock(block);
        request.payloadSize = static_cast<uint32_t>(size);
    }
    int64_t result = 0;
    if (!Ask(request, payload.data(), &result))
        return 0;
    if (block)
        GlobalFree(block);
    return static_cast<LRESULT>(result);
}

LRESULT UserSendToForeignWindow(HWND proxy, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Deliver(proxy, message, wParam, lParam, RequestKind::Send);
}

BOOL UserPostToForeignWindow(HWND proxy, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Deliver(proxy, message, wParam, lParam, RequestKind::Post) ? TRUE : FALSE;
}
