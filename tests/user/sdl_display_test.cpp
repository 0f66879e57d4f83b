// The SDL back end under Xvfb: the window it opens shows exactly the screen
// that the headless tests read. Skipped when Xvfb is not installed.
#include "tests/user/user_fixture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "win/gdi.h"

namespace {

// Xlib is reached through dlopen so that the tests do not link with it.
struct Xlib {
    void* library = nullptr;
    Display* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(Display*) = nullptr;
    Window (*defaultRootWindow)(Display*) = nullptr;
    XImage* (*getImage)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) =
        nullptr;

    bool Load()
    {
        library = dlopen("libX11.so.6", RTLD_NOW);
        if (!library)
            return false;
        openDisplay = reinterpret_cast<decltype(openDisplay)>(dlsym(library, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<decltype(closeDisplay)>(dlsym(library, "XCloseDisplay"));
        defaultRootWindow =
            reinterpret_cast<decltype(defaultRootWindow)>(dlsym(library, "XDefaultRootWindow"));
        getImage = reinterpret_cast<decltype(getImage)>(dlsym(library, "XGetImage"));
        return openDisplay && closeDisplay && defaultRootWindow && getImage;
    }
};

const char* FindXvfb()
{
    static const char* const places[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
    for (const char* place : places) {
        if (access(place, X_OK) == 0)
            return place;
    }
    return nullptr;
}

// Runs in a fresh process (the death-test child): the SDL display on the X
// server named by MARDEL_TEST_X_DISPLAY. Exits 0 when the X screen shows the
// framebuffer pixel for pixel.
[[noreturn]] void ShowWindowAndCompare()
{
    setenv("DISPLAY", getenv("MARDEL_TEST_X_DISPLAY"), 1);
    setenv("WINPLAT_DISPLAY", "sdl", 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (std::string(WinplatTestDisplayName()) != "sdl") {
        fprintf(stderr, "the display is %s\n", WinplatTestDisplayName());
        _exit(2);
    }
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = 0x42;
    wc.hbrBackground = COLOR_WINDOW + 1;
    wc.lpszClassName = "Shown";
    RegisterClass(&wc);
    HWND hwnd = CreateWindow("Shown", "Shown", WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VISIBLE, 50,
                             40, 400, 300, 0, 0, 0x42, nullptr);
    SetScrollRange(hwnd, SB_HORZ, 0, 10, TRUE);
    WinplatTestRunUntilIdle();
    HDC dc = GetDC(hwnd);
    RECT box{20, 20, 120, 80};
    HBRUSH brush = CreateSolidBrush(RGB(200, 30, 60));
    FillRect(dc, &box, brush);
    DeleteObject(brush);
    ReleaseDC(hwnd, dc);

    Xlib x;
    if (!x.Load())
        _exit(3);
    Display* display = x.openDisplay(nullptr);
    if (!display)
        _exit(4);
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    // Give the server a moment to map and draw the window.
    for (int attempt = 0; attempt < 50; ++attempt) {
        WinplatTestRunUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        XImage* image = x.getImage(display, x.defaultRootWindow(display), 0, 0, width, height,
                                   ~0UL, ZPixmap);
        if (!image)
            continue;
        int mismatches = 0;
        int firstX = -1, firstY = -1;
        for (int y = 0; y < height; ++y) {
            for (int px = 0; px < width; ++px) {
                unsigned long pixel = image->f.get_pixel(image, px, y);
                COLORREF shown = RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
                if (shown != WinplatTestScreenPixel(px, y) && mismatches++ == 0) {
                    firstX = px;
                    firstY = y;
                }
            }
        }
        image->f.destroy_image(image);
        if (mismatches == 0) {
            x.closeDisplay(display);
            _exit(0);
        }
        if (attempt == 49)
            fprintf(stderr, "%d pixels differ, the first at %d,%d\n", mismatches, firstX, firstY);
    }
    _exit(5);
}

TEST(SdlDisplay, TheWindowShowsTheScreenAsTheHeadlessTestsSeeIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process re-runs this test with the server already up: it must
    // reach the same EXPECT_EXIT without starting another server.
    pid_t server = -1;
    if (!getenv("MARDEL_TEST_X_DISPLAY")) {
        const char* xvfb = FindXvfb();
        if (!xvfb)
            GTEST_SKIP() << "Xvfb is not installed: the SDL display test does not run";
        int number = 90 + static_cast<int>(getpid() % 100);
        std::string name = ":" + std::to_string(number);
        server = fork();
        ASSERT_GE(server, 0);
        if (server == 0) {
            execl(xvfb, "Xvfb", name.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                  "-ac", static_cast<char*>(nullptr));
            _exit(127);
        }
        std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        struct stat info;
        bool up = false;
        for (int i = 0; i < 100 && !up; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            up = stat(socket.c_str(), &info) == 0;
        }
        if (!up) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
            FAIL() << "Xvfb did not start on " << name;
        }
        setenv("MARDEL_TEST_X_DISPLAY", name.c_str(), 1);
    }
    EXPECT_EXIT(ShowWindowAndCompare(), testing::ExitedWithCode(0), "");
    if (server > 0) {
        unsetenv("MARDEL_TEST_X_DISPLAY");
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
}

} // namespace
