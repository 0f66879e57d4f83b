// A session of its own for each OLE test: a private runtime folder, a
// session name, the test shape server registered in the test registration
// database, and helpers to start it, tell it what to do and read what it did.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/temp_dir.h"
#include "win/gdi.h"
#include "win/ole.h"
#include "win/testing/display.h"
#include "win/testing/shell.h"
#include "win/user.h"

extern char** environ;

namespace oletest {

inline std::string ShapeServerPath()
{
    std::ifstream in(std::string(MARDEL_FIXTURE_BUILD_DIR) + "/shapesrv_path.txt");
    std::string path;
    std::getline(in, path);
    return path;
}

// Runs the message loop until `done` answers true; false after `milliseconds`.
inline bool PumpUntil(const std::function<bool()>& done, int milliseconds = 20000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < deadline) {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// A container's client: every notification it hears, in order.
struct RecordingClient : OLECLIENT {
    std::vector<std::pair<OLE_NOTIFICATION, LPOLEOBJECT>> heard;
    int releases = 0;

    static int CALLBACK Heard(LPOLECLIENT client, OLE_NOTIFICATION notification, LPOLEOBJECT object)
    {
        auto* self = static_cast<RecordingClient*>(client);
        self->heard.emplace_back(notification, object);
        if (notification == OLE_RELEASE)
            ++self->releases;
        return 1;
    }
    RecordingClient()
    {
        static OLECLIENTVTBL methods = {Heard};
        lpvtbl = &methods;
    }
    int Count(OLE_NOTIFICATION notification) const
    {
        int count = 0;
        for (const auto& [what, object] : heard)
            count += what == notification ? 1 : 0;
        return count;
    }
    // Waits for the end of an operation that answered OLE_WAIT_FOR_RELEASE.
    bool AwaitRelease(int before, int milliseconds = 30000)
    {
        return PumpUntil([&] { return releases > before; }, milliseconds);
    }
};

// A stream over a byte vector.
struct MemoryStream : OLESTREAM {
    std::vector<uint8_t> bytes;
    size_t at = 0;

    static DWORD CALLBACK Get(LPOLESTREAM stream, void* buffer, DWORD count)
    {
        auto* self = static_cast<MemoryStream*>(stream);
        DWORD n = static_cast<DWORD>(std::min<size_t>(count, self->bytes.size() - self->at));
        if (n)
            memcpy(buffer, self->bytes.data() + self->at, n);
        self->at += n;
        return n;
    }
    static DWORD CALLBACK Put(LPOLESTREAM stream, const void* buffer, DWORD count)
    {
        auto* self = static_cast<MemoryStream*>(stream);
        const auto* p = static_cast<const uint8_t*>(buffer);
        self->bytes.insert(self->bytes.end(), p, p + count);
        return count;
    }
    MemoryStream()
    {
        static OLESTREAMVTBL methods = {Get, Put};
        lpstbl = &methods;
    }
};

// The colours OleDraw gives these points of a 40 by 40 picture on white.
inline std::vector<COLORREF> DrawnPixels(LPOLEOBJECT object, const std::vector<POINT>& points,
                                         OLESTATUS* status = nullptr)
{
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 40);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, 40, 40};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    OLESTATUS drawn = OleDraw(object, dc, &all, nullptr, 0);
    if (status)
        *status = drawn;
    std::vector<COLORREF> colours;
    for (const POINT& point : points)
        colours.push_back(GetPixel(dc, point.x, point.y));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return colours;
}

// The colour OleDraw gives the middle of a 40 by 40 picture.
inline COLORREF DrawnColour(LPOLEOBJECT object, OLESTATUS* status = nullptr)
{
    return DrawnPixels(object, {{20, 20}}, status)[0];
}

// Runs this test program again as the child registered under `name` (with
// the environment as it is now); its exit status, -1 when it did not end.
inline int RunTestChild(const char* name)
{
    setenv("MARDEL_TEST_CHILD", name, 1);
    char self[512] = {};
    if (readlink("/proc/self/exe", self, sizeof(self) - 1) <= 0)
        return -1;
    char* argv[] = {self, nullptr};
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, self, nullptr, nullptr, argv, environ);
    unsetenv("MARDEL_TEST_CHILD");
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

class OleSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        chmod(runtime_.path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
        setenv("WINPLAT_SESSION", ("ole" + std::to_string(getpid())).c_str(), 1);
        setenv("WINPLAT_TEST_SHAPE_DIR", shapes_.path().c_str(), 1);
        WinplatTestResetUser();
        ASSERT_EQ(RunServer({"/REGISTER"}), 0);
        WinplatTestReloadRegistry();
        std::string name = std::string("CONTAINER") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(OleRegisterClientDoc("Container", name.c_str(), 0, &document_), OLE_OK);
    }

    void TearDown() override
    {
        OleRevokeClientDoc(document_);
        for (pid_t pid : servers_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        // Servers the library started end when let go; one a failed test left goes here.
        std::string log = Log();
        for (size_t at = log.find("ready "); at != std::string::npos; at = log.find("ready ", at + 1)) {
            pid_t pid = static_cast<pid_t>(atoi(log.c_str() + at + 6));
            if (pid > 0)
                kill(pid, SIGKILL);
        }
        unsetenv("WINPLAT_SESSION");
        unsetenv("WINPLAT_TEST_SHAPE_DIR");
        WinplatTestResetUser();
    }

    // Runs the server to its end; its exit status.
    int RunServer(const std::vector<std::string>& words)
    {
        pid_t pid = StartServer(words);
        int status = 0;
        waitpid(pid, &status, 0);
        servers_.pop_back();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t StartServer(const std::vector<std::string>& words)
    {
        std::string program = ShapeServerPath();
        std::vector<std::string> args = {program};
        args.insert(args.end(), words.begin(), words.end());
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        servers_.push_back(pid);
        return pid;
    }

    std::string Log() const
    {
        std::ifstream in(shapes_.file("log"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    bool Logged(const std::string& line) const { return Log().find(line + "\n") != std::string::npos; }

    // Waits (serving this side's part meanwhile) for a line of the server's log.
    bool AwaitLogged(const std::string& line, int milliseconds = 20000)
    {
        return PumpUntil([&] { return Logged(line); }, milliseconds);
    }

    // How often the server's log has the line.
    int LoggedTimes(const std::string& line) const
    {
        std::string log = Log();
        int times = 0;
        for (size_t at = log.find(line + "\n"); at != std::string::npos; at = log.find(line + "\n", at + 1))
            times += (at == 0 || log[at - 1] == '\n') ? 1 : 0;
        return times;
    }

    // Tells the running server to do something and waits until it did (this
    // time: a command told before has its line in the log already).
    bool Tell(const std::string& command)
    {
        int before = LoggedTimes("did " + command);
        std::string aside = shapes_.file("command.new");
        {
            std::ofstream out(aside);
            out << command << "\n";
        }
        rename(aside.c_str(), shapes_.file("command").c_str());
        return PumpUntil([&] { return LoggedTimes("did " + command) > before; });
    }

    // The id of the server that logged "ready" last.
    pid_t ServerPid() const
    {
        std::string log = Log();
        size_t at = log.rfind("ready ");
        return at == std::string::npos ? 0 : static_cast<pid_t>(atoi(log.c_str() + at + 6));
    }

    std::string ShapeFile(const std::string& name, COLORREF colour) const
    {
        std::string path = shapes_.file(name);
        std::ofstream out(path);
        char text[16];
        snprintf(text, sizeof(text), "%06x\n", static_cast<unsigned>(colour));
        out << text;
        return path;
    }

    TempDir runtime_;
    TempDir shapes_;
    LHCLIENTDOC document_ = 0;
    std::vector<pid_t> servers_;
};

} // namespace oletest
