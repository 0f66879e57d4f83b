// A second start of the program finds the frame of the running one and hands
// it a path in a global memory block (message 1025).
#include "tests/user/user_fixture.h"

#include <chrono>
#include <cstring>
#include <sys/stat.h>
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

TEST_F(InstanceTest, ASecondStartFindsTheFrameAndHandsItThePath)
{
    if (getenv("MARDEL_SECOND_START"))
        SecondStart();

    TempDir runtime;
    chmod(runtime.path().c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    setenv("WINPLAT_SESSION", ("test" + std::to_string(getpid())).c_str(), 1);
    WinplatTestResetUser();
    RegisterLoggedClass("ApplClass");
    HWND frame = CreateWindow("ApplClass", "Mardel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                              200, 0, 0, kInstance, nullptr);
    ASSERT_NE(frame, 0);

    std::string received;
    bool inSend = false;
    log.handler = [&](HWND hwnd, UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
        if (hwnd != frame || message != kOpenPath)
            return false;
        inSend = InSendMessage();
        HGLOBAL block = static_cast<HGLOBAL>(LOWORD(lParam));
        if (const char* path = static_cast<const char*>(GlobalLock(block))) {
            received.assign(path, strnlen(path, GlobalSize(block)));
            GlobalUnlock(block);
        }
        GlobalFree(block);
        *result = 77;
        return true;
    };

    // The socket is the user's alone.
    std::string socket = runtime.file("winplat-" + std::to_string(getuid()) + "-test" +
                                      std::to_string(getpid()) + ".sock");
    struct stat info;
    ASSERT_EQ(stat(socket.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    std::string filter = "--gtest_filter=" +
                         std::string(testing::UnitTest::GetInstance()->current_test_suite()->name()) +
                         "." + testing::UnitTest::GetInstance()->current_test_info()->name();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("MARDEL_SECOND_START", "1", 1);
        execl("/proc/self/exe", "test_user", filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Keep the message loop running while the second start talks to us.
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 1000 && done == 0; ++i) {
        WinplatTestRunUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        done = waitpid(child, &status, WNOHANG);
    }
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_NE(done, 0) << "the second start did not finish";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(received, kPath);
    EXPECT_TRUE(inSend);
    EXPECT_EQ(GetTopWindow(0), frame);

    unsetenv("WINPLAT_SESSION");
    WinplatTestResetUser();  // stops listening and removes the socket
    EXPECT_NE(stat(socket.c_str(), &info), 0);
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
