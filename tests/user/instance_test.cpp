// A second start of the program finds the frame of the running one and hands
// it a path in a global memory block (message 1025); a peer that speaks the
// link badly, or asks for what it does not carry, changes nothing.
#include "tests/user/user_fixture.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/support/temp_dir.h"
#include "win/global_memory.h"

namespace {

using InstanceTest = UserTest;

constexpr UINT kOpenPath = 1025;
const char* const kPath = "C:\\DRAWINGS\\PLAN.DRW";

// The second start, run by the test in a process of its own: exits 0 when the
// running instance's frame was found, is not minimised, and took the path.
[[noreturn]] void SecondStart()
{
    HWND frame = FindWindow("ApplClass", nullptr);
    if (!frame || !IsWindow(frame) || IsIconic(frame))
        _exit(2);
    if (IsWindow(static_cast<HWND>(frame + 2)))
        _exit(3);
    BringWindowToTop(frame);
    size_t length = strlen(kPath) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(length));
    char* bytes = static_cast<char*>(GlobalLock(block));
    if (!bytes)
        _exit(4);
    memcpy(bytes, kPath, length);
    GlobalUnlock(block);
    LRESULT answer = SendMessage(frame, kOpenPath, 0, MAKELPARAM(block, 0));
    // The block went with the message.
    if (answer != 77 || GlobalSize(block) != 0)
        _exit(5);
    _exit(0);
}

// The running instance: a frame of class "ApplClass" that takes message 1025,
// listening on a socket of its own session; the second start is this test
// program again, in a process of its own.
class RunningInstance {
public:
    RunningInstance(MessageLog& log, TempDir& runtime, const std::function<void()>& registerClass) : log_(log)
    {
        chmod(runtime.path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        std::string session = "test" + std::to_string(getpid());
        setenv("WINPLAT_SESSION", session.c_str(), 1);
        WinplatTestResetUser();
        registerClass();
        socket_ = runtime.file("winplat-" + std::to_string(getuid()) + "-" + session + ".sock");
        frame_ = CreateWindow("ApplClass", "Mardel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200, 0, 0,
                              0x0042, nullptr);
        log.Clear();
        log.handler = [this](HWND hwnd, UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
            if (hwnd != frame_ || message != kOpenPath)
                return false;
            inSend_ = InSendMessage();
            HGLOBAL block = static_cast<HGLOBAL>(LOWORD(lParam));
            if (const char* path = static_cast<const char*>(GlobalLock(block))) {
                received_.push_back(std::string(path, strnlen(path, GlobalSize(block))));
                GlobalUnlock(block);
            }
            GlobalFree(block);
            *result = 77;
            return true;
        };
    }
    ~RunningInstance()
    {
        log_.handler = nullptr;
        unsetenv("WINPLAT_SESSION");
        WinplatTestResetUser(); // stops listening and removes the socket
    }

    HWND frame() const { return frame_; }
    const std::string& socket() const { return socket_; }
    const std::vector<std::string>& received() const { return received_; }
    bool inSend() const { return inSend_; }

    // Runs the message loop until `finished` answers true (at most ten seconds).
    template <typename Finished>
    bool PumpUntil(Finished finished)
    {
        for (int i = 0; i < 1000; ++i) {
            WinplatTestRunUntilIdle();
            if (finished())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Starts the test program again as the second start; answers its exit
    // status, -1 when it did not finish.
    int SecondStart()
    {
        std::string filter = "--gtest_filter=" +
                             std::string(testing::UnitTest::GetInstance()->current_test_suite()->name()) + "." +
                             testing::UnitTest::GetInstance()->current_test_info()->name();
        pid_t child = fork();
        if (child < 0)
            return -1;
        if (child == 0) {
            setenv("MARDEL_SECOND_START", "1", 1);
            execl("/proc/self/exe", "test_user", filter.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        if (!PumpUntil([&] { return waitpid(child, &status, WNOHANG) != 0; })) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    MessageLog& log_;
    HWND frame_ = 0;
    std::string socket_;
    std::vector<std::string> received_;
    bool inSend_ = false;
};

TEST_F(InstanceTest, ASecondStartFindsTheFrameAndHandsItThePath)
{
    if (getenv("MARDEL_SECOND_START"))
        SecondStart();
    TempDir runtime;
    std::string socket;
    {
        RunningInstance running(log, runtime, [this] { RegisterLoggedClass("ApplClass"); });
        ASSERT_NE(running.frame(), 0);
        socket = running.socket();
        // The socket is the user's alone.
        struct stat info;
        ASSERT_EQ(stat(socket.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        EXPECT_EQ(running.SecondStart(), 0);
        EXPECT_EQ(running.received(), std::vector<std::string>{kPath});
        EXPECT_TRUE(running.inSend());
        EXPECT_EQ(GetTopWindow(0), running.frame());
    }
    struct stat info;
    EXPECT_NE(stat(socket.c_str(), &info), 0) << "the socket goes when the instance stops listening";
}

// A peer of the same user that writes `bytes` on a connection of its own and
// waits (three seconds at most) for the reply; answers the reply's result, -1
// when the instance closed the connection without one, -2 when no connection.
int64_t PeerExchange(const std::string& path, const std::vector<uint8_t>& bytes)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0)
            close(fd);
        return -2;
    }
    if (!bytes.empty())
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    uint8_t reply[16];
    size_t got = 0;
    while (got < sizeof reply) {
        pollfd waiting{fd, POLLIN, 0};
        if (poll(&waiting, 1, 3000) <= 0)
            break;
        ssize_t n = recv(fd, reply + got, sizeof reply - got, 0);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    if (got != sizeof reply || memcmp(reply, "WLK2", 4) != 0)
        return -1;
    int64_t result;
    memcpy(&result, reply + 8, sizeof result);
    return result;
}

void Put16(std::vector<uint8_t>& bytes, uint32_t value)
{
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& bytes, uint32_t value)
{
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, value >> 16);
}

constexpr uint16_t kFind = 1, kSend = 2, kPost = 3;

// A request frame as the link writes it: magic, kind, window, message, wParam,
// payload length, payload. `length` overrides the payload length it states.
std::vector<uint8_t> Frame(uint16_t kind, HWND hwnd, uint32_t message, uint32_t wParam,
                           const std::string& payload = "", int64_t length = -1)
{
    std::vector<uint8_t> bytes = {'W', 'L', 'K', '2'};
    Put16(bytes, kind);
    Put16(bytes, hwnd);
    Put32(bytes, message);
    Put32(bytes, wParam);
    Put32(bytes, length >= 0 ? static_cast<uint32_t>(length) : static_cast<uint32_t>(payload.size()));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

TEST_F(InstanceTest, AHostilePeerIsIgnoredAndASecondStartStillHandsItsPathOver)
{
    if (getenv("MARDEL_SECOND_START"))
        SecondStart();
    TempDir runtime;
    RunningInstance running(log, runtime, [this] { RegisterLoggedClass("ApplClass"); });
    const HWND frame = running.frame();
    ASSERT_NE(frame, 0);
    const std::string path("C:\\GOOD.DRW\0", 12);

    // The link's earlier frame, which carried the sender's lParam: a pointer.
    std::vector<uint8_t> pointerFrame = {'W', 'L', 'N', 'K'};
    Put16(pointerFrame, kSend);
    Put16(pointerFrame, frame);
    Put32(pointerFrame, WM_SETTEXT);
    Put32(pointerFrame, 0);
    Put32(pointerFrame, 0);
    Put32(pointerFrame, 0x12345678);
    Put32(pointerFrame, 0x00007F00);
    Put32(pointerFrame, 0);
    std::vector<uint8_t> shortHeader = Frame(kSend, frame, kOpenPath, 0, path);
    shortHeader.resize(7);
    std::vector<uint8_t> shortPayload = Frame(kSend, frame, kOpenPath, 0, path, 100);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int64_t reply;
    };
    const std::vector<Case> cases = {
        {"a message the link does not carry", Frame(kSend, frame, WM_CLOSE, 0), 0},
        {"a pointer-sized wParam", Frame(kSend, frame, WM_SETTEXT, 0xDEADBEEF), 0},
        {"a system command other than restore", Frame(kSend, frame, WM_SYSCOMMAND, SC_CLOSE), 0},
        {"a posted destroy", Frame(kPost, frame, WM_DESTROY, 0), 0},
        {"the path message without its bytes", Frame(kSend, frame, kOpenPath, 0), 0},
        {"the path message to no window of ours", Frame(kSend, 0x1234, kOpenPath, 0, path), 0},
        {"a request the link does not define", Frame(99, frame, kOpenPath, 0, path), 0},
        {"a find without its terminators", Frame(kFind, 0, 0, 3, "ApplClass"), 0},
        {"a frame with a pointer-valued lParam", pointerFrame, -1},
        {"a length beyond the limit", Frame(kSend, frame, kOpenPath, 0, path, 0x7FFFFFFF), -1},
        {"a truncated header", shortHeader, -1},
        {"a truncated payload", shortPayload, -1},
        {"a peer that sends nothing", {}, -1},
        {"the path message as the link sends it", Frame(kSend, frame, kOpenPath, 0, path), 77},
    };
    std::vector<int64_t> replies;
    std::atomic<bool> done{false};
    std::thread peer([&] {
        for (const Case& c : cases)
            replies.push_back(PeerExchange(running.socket(), c.bytes));
        done = true;
    });
    bool finished = running.PumpUntil([&] { return done.load(); });
    peer.join();
    ASSERT_TRUE(finished);
    ASSERT_EQ(replies.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(replies[i], cases[i].reply) << cases[i].name;

    EXPECT_TRUE(IsWindow(frame));
    for (UINT message : {WM_CLOSE, WM_DESTROY, WM_SETTEXT, WM_SYSCOMMAND})
        EXPECT_EQ(log.Count(frame, message), 0) << "message " << message << " reached the frame";
    char title[32] = "";
    GetWindowText(frame, title, sizeof title);
    EXPECT_STREQ(title, "Mardel");
    EXPECT_EQ(running.received(), std::vector<std::string>{"C:\\GOOD.DRW"});

    EXPECT_EQ(running.SecondStart(), 0);
    EXPECT_EQ(running.received(), (std::vector<std::string>{"C:\\GOOD.DRW", kPath}));
}

TEST_F(InstanceTest, WithoutASessionHeadlessInstancesStayApart)
{
    unsetenv("WINPLAT_SESSION");
    WinplatTestResetUser();
    EXPECT_EQ(FindWindow("ApplClass", nullptr), 0);
    EXPECT_FALSE(IsWindow(0x8001));
    EXPECT_EQ(SendMessage(0x8001, kOpenPath, 0, 0), 0);
}

} // namespace
