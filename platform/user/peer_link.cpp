// Each instance listens on a socket of its own in the session's folder
// (p<pid>.sock), which only its user may reach. Connections stay open for as
// long as either end wants them and carry frames both ways; a peer of another
// user, a frame that breaks the protocol, or a peer that stops reading is cut
// off, and its channel hears that the connection closed.
#include "platform/user/peer_link.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/user/instance_link.h"

namespace {

constexpr int kSendMilliseconds = 2000;  // a peer that reads nothing for this long is cut off
constexpr size_t kMaxConnections = 256;

struct Connection {
    int fd = -1;
    uint32_t peer = 0;
    PeerFrameReader reader;
};

struct Handlers {
    PeerFrameHandler frame = nullptr;
    PeerClosedHandler closed = nullptr;
};

struct PeerState {
    bool started = false;
    std::string folder;
    std::string endpoint;
    int listener = -1;
    int epoll = -1;
    int timer = -1;
    int nextId = 1;
    std::map<int, Connection> connections;
    std::map<uint16_t, Handlers> handlers;
    std::vector<PeerTickHandler> ticks;
    int serving = 0;
};

PeerState& State()
{
    static PeerState state;
    return state;
}

using Clock = std::chrono::steady_clock;

bool SameUser(int fd, uint32_t* pid)
{
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != getuid())
        return false;
    if (pid)
        *pid = static_cast<uint32_t>(peer.pid);
    return true;
}

std::string EndpointOf(uint32_t pid)
{
    return State().folder + "/p" + std::to_string(pid) + ".sock";
}

bool MakeFolder(const std::string& folder)
{
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info;
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 0077) == 0;
}

void Watch(int fd)
{
    PeerState& state = State();
    if (state.epoll < 0 || fd < 0)
        return;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    epoll_ctl(state.epoll, EPOLL_CTL_ADD, fd, &event);
}

void Unwatch(int fd)
{
    PeerState& state = State();
    if (state.epoll >= 0 && fd >= 0)
        epoll_ctl(state.epoll, EPOLL_CTL_DEL, fd, nullptr);
}

int AddConnection(int fd, uint32_t peer)
{
    PeerState& state = State();
    if (state.connections.size() >= kMaxConnections) {
        close(fd);
        return -1;
    }
    int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int id = state.nextId++;
    if (state.nextId <= 0)
        state.nextId = 1;
    Connection& connection = state.connections[id];
    connection.fd = fd;
    connection.peer = peer;
    Watch(fd);
    return id;
}

// Closes and forgets; the channels hear of it (each may still be talking on
// it, and none of them can tell which).
void Drop(int id)
{
    PeerState& state = State();
    auto found = state.connections.find(id);
    if (found == state.connections.end())
        return;
    Unwatch(found->second.fd);
    close(found->second.fd);
    state.connections.erase(found);
    std::vector<PeerClosedHandler> closed;
    for (auto& [channel, handlers] : state.handlers) {
        if (handlers.closed)
            closed.push_back(handlers.closed);
    }
    for (PeerClosedHandler handler : closed)
        handler(id);
}

bool WriteAll(int fd, const uint8_t* bytes, size_t size, Clock::time_point deadline)
{
    while (size > 0) {
        ssize_t written = send(fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written > 0) {
            bytes += written;
            size -= static_cast<size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            pollfd waiting{fd, POLLOUT, 0};
            if (left <= 0 || poll(&waiting, 1, static_cast<int>(left)) <= 0)
                return false;
            continue;
        }
        return false;
    }
    return true;
}

void Accept()
{
    PeerState& state = State();
    for (int i = 0; i < 16; ++i) {
        int fd = accept4(state.listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        uint32_t pid = 0;
        if (!SameUser(fd, &pid)) {
            close(fd);
            continue;
        }
        AddConnection(fd, pid);
    }
}

// Reads what is there and hands over each whole frame. The connection may be
// closed by a handler; it is looked up again after each one.
void ReadConnection(int id)
{
    PeerState& state = State();
    for (;;) {
        auto found = state.connections.find(id);
        if (found == state.connections.end())
            return;
        uint8_t buffer[65536];
        ssize_t got = recv(found->second.fd, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
            Drop(id);
            return;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got > 0)
            found->second.reader.Feed(buffer, static_cast<size_t>(got));
        for (;;) {
            found = state.connections.find(id);
            if (found == state.connections.end())
                return;
            PeerFrame frame;
            PeerFrameReader::Result result = found->second.reader.Next(&frame);
            if (result == PeerFrameReader::Result::NeedMore)
                break;
            if (result == PeerFrameReader::Result::Bad) {
                Drop(id);
                return;
            }
            auto handler = state.handlers.find(frame.channel);
            if (handler != state.handlers.end() && handler->second.frame)
                handler->second.frame(id, frame.payload);
        }
        if (got < 0)
            return;
    }
}

void DrainTimer()
{
    PeerState& state = State();
    if (state.timer < 0)
        return;
    uint64_t expirations = 0;
    while (read(state.timer, &expirations, sizeof(expirations)) > 0) {
    }
}

} // namespace

const std::string& PeerSessionFolder()
{
    return State().folder;
}

uint32_t PeerSelf()
{
    return static_cast<uint32_t>(getpid());
}

void PeerLinkStart()
{
    PeerState& state = State();
    if (state.started)
        return;
    state.started = true;
    std::string session = UserLinkSessionName();
    if (session.empty())
        return;
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    std::string folder = std::string((runtime && *runtime) ? runtime : "/tmp") + "/winplat-" +
                         std::to_string(getuid()) + "-" + session + ".d";
    if (!MakeFolder(folder))
        return;
    state.folder = folder;
    state.endpoint = EndpointOf(PeerSelf());
    if (state.endpoint.size() >= sizeof(sockaddr_un{}.sun_path)) {
        state.folder.clear();
        return;
    }
    state.epoll = epoll_create1(EPOLL_CLOEXEC);
    state.timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, state.endpoint.c_str(), state.endpoint.size() + 1);
    unlink(state.endpoint.c_str());  // a process of this id that died left it
    mode_t previous = umask(0177);
    bool listening = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                     listen(fd, 16) == 0;
    umask(previous);
    if (!listening || state.epoll < 0) {
        if (fd >= 0)
            close(fd);
        PeerLinkStop();
        state.started = true;
        return;
    }
    state.listener = fd;
    Watch(state.listener);
    Watch(state.timer);
    static bool atExit = false;
    if (!atExit) {
        atExit = true;
        atexit(PeerLinkStop);
    }
}

// The connections close without a word to their channels: the program is
// ending (or a test starts afresh), and nothing of it may be called now.
void PeerLinkStop()
{
    PeerState& state = State();
    for (auto& [id, connection] : state.connections)
        close(connection.fd);
    state.connections.clear();
    if (state.listener >= 0) {
        close(state.listener);
        unlink(state.endpoint.c_str());
    }
    if (state.timer >= 0)
        close(state.timer);
    if (state.epoll >= 0)
        close(state.epoll);
    state.listener = state.timer = state.epoll = -1;
    state.folder.clear();
    state.endpoint.clear();
    state.started = false;
}

int PeerWaitDescriptor()
{
    return State().epoll;
}

void PeerLinkAddWatched(int fd)
{
    Watch(fd);
}

void PeerLinkRemoveWatched(int fd)
{
    Unwatch(fd);
}

void PeerSetChannelHandler(uint16_t channel, PeerFrameHandler frame, PeerClosedHandler closed)
{
    State().handlers[channel] = Handlers{frame, closed};
}

void PeerAddTickHandler(PeerTickHandler tick)
{
    for (PeerTickHandler known : State().ticks) {
        if (known == tick)
            return;
    }
    State().ticks.push_back(tick);
}

void PeerWakeAfter(int milliseconds)
{
    PeerState& state = State();
    if (state.timer < 0)
        return;
    if (milliseconds < 1)
        milliseconds = 1;
    itimerspec current{};
    timerfd_gettime(state.timer, &current);
    long currentMs = current.it_value.tv_sec * 1000 + current.it_value.tv_nsec / 1000000;
    bool armed = current.it_value.tv_sec != 0 || current.it_value.tv_nsec != 0;
    if (armed && currentMs <= milliseconds)
        return;
    itimerspec next{};
    next.it_value.tv_sec = milliseconds / 1000;
    next.it_value.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    timerfd_settime(state.timer, 0, &next, nullptr);
}

int PeerConnect(uint32_t pid)
{
    PeerState& state = State();
    if (state.folder.empty() || pid == 0)
        return -1;
    std::string path = EndpointOf(pid);
    if (path.size() >= sizeof(sockaddr_un{}.sun_path))
        return -1;
    // Not blocking: an instance that accepts nobody fails the connection at
    // once instead of holding this one.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    uint32_t peer = 0;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || !SameUser(fd, &peer) ||
        peer != pid) {
        close(fd);
        return -1;
    }
    return AddConnection(fd, pid);
}

uint32_t PeerOf(int connection)
{
    auto found = State().connections.find(connection);
    return found == State().connections.end() ? 0 : found->second.peer;
}

bool PeerAlive(uint32_t pid)
{
    if (pid == 0 || State().folder.empty())
        return false;
    if (pid == PeerSelf())
        return true;
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool PeerSend(int connection, uint16_t channel, const std::vector<uint8_t>& payload)
{
    PeerState& state = State();
    auto found = state.connections.find(connection);
    if (found == state.connections.end() || payload.size() > kPeerMaxPayload)
        return false;
    std::vector<uint8_t> frame = PeerEncodeFrame(channel, payload.data(), payload.size());
    auto deadline = Clock::now() + std::chrono::milliseconds(kSendMilliseconds);
    if (WriteAll(found->second.fd, frame.data(), frame.size(), deadline))
        return true;
    Drop(connection);
    return false;
}

void PeerClose(int connection)
{
    PeerState& state = State();
    auto found = state.connections.find(connection);
    if (found == state.connections.end())
        return;
    Unwatch(found->second.fd);
    close(found->second.fd);
    state.connections.erase(found);
}

bool PeerConnectionOpen(int connection)
{
    return State().connections.count(connection) != 0;
}

bool PeerTransact(uint32_t pid, uint16_t channel, const std::vector<uint8_t>& request,
                  std::vector<uint8_t>* reply, int milliseconds)
{
    PeerState& state = State();
    if (state.folder.empty() || pid == 0 || pid == PeerSelf() || request.size() > kPeerMaxPayload)
        return false;
    std::string path = EndpointOf(pid);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    uint32_t peer = 0;
    auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && SameUser(fd, &peer) &&
              peer == pid;
    std::vector<uint8_t> frame = PeerEncodeFrame(channel, request.data(), request.size());
    ok = ok && WriteAll(fd, frame.data(), frame.size(), deadline);
    PeerFrameReader reader;
    PeerFrame answer;
    bool answered = false;
    while (ok && !answered) {
        PeerFrameReader::Result result = reader.Next(&answer);
        if (result == PeerFrameReader::Result::Frame) {
            answered = answer.channel == channel;
            ok = answered;
            break;
        }
        if (result == PeerFrameReader::Result::Bad)
            break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd waiting{fd, POLLIN, 0};
        if (left <= 0 || poll(&waiting, 1, static_cast<int>(left)) <= 0)
            break;
        uint8_t buffer[65536];
        ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        reader.Feed(buffer, static_cast<size_t>(got));
    }
    close(fd);
    if (!answered)
        return false;
    *reply = std::move(answer.payload);
    return true;
}

void PeerServe()
{
    PeerState& state = State();
    if (state.epoll < 0 || state.serving > 4)
        return;
    ++state.serving;
    epoll_event events[32];
    int count = epoll_wait(state.epoll, events, 32, 0);
    for (int i = 0; i < count; ++i) {
        int fd = events[i].data.fd;
        if (fd == state.listener) {
            Accept();
            continue;
        }
        if (fd == state.timer) {
            DrainTimer();  // the ticks below are what it woke the loop for
            continue;
        }
        int id = -1;
        for (const auto& [key, connection] : state.connections) {
            if (connection.fd == fd) {
                id = key;
                break;
            }
        }
        if (id >= 0)
            ReadConnection(id);
    }
    std::vector<PeerTickHandler> ticks = state.ticks;
    for (PeerTickHandler tick : ticks)
        tick();
    --state.serving;
}
