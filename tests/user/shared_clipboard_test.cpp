// One clipboard for every instance of a session: what one process copies,
// another pastes; formats rendered late are rendered by the process that
// copied them when another asks, and before its owner goes away.
#include "tests/user/user_fixture.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/user/clipboard_share.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_child.h"
#include "win/gdi.h"
#include "win/global_memory.h"
#include "win/user_clipboard.h"

extern char** environ;

namespace {

const char* const kLateText = "rendered when asked";
const char* const kShapeFormat = "Shape Data";

HGLOBAL TextBlock(const char* text)
{
    size_t size = strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(size));
    memcpy(GlobalLock(block), text, size);
    GlobalUnlock(block);
    return block;
}

std::string BlockText(HANDLE block)
{
    const char* text = block ? static_cast<const char*>(GlobalLock(block)) : nullptr;
    if (!text)
        return "(none)";
    std::string copy(text, strnlen(text, GlobalSize(block)));
    GlobalUnlock(block);
    return copy;
}

// The pasting process: 0 when it found the copied formats with their data.
int PasteInOtherProcess()
{
    WinplatTestResetUser();
    if (!IsClipboardFormatAvailable(CF_TEXT))
        return 2;
    if (!OpenClipboard(0))
        return 3;
    UINT shape = RegisterClipboardFormat(kShapeFormat);
    std::string text = BlockText(GetClipboardData(CF_TEXT));
    std::string shapeText = BlockText(GetClipboardData(shape));
    HBITMAP bitmap = GetClipboardData(CF_BITMAP);
    BITMAP info{};
    bool bitmapOk = bitmap && GetObject(bitmap, sizeof(info), &info) == sizeof(info) && info.bmWidth == 8 &&
                    info.bmHeight == 4;
    bool privateAbsent = !IsClipboardFormatAvailable(CF_PRIVATEFIRST);
    CloseClipboard();
    if (text != kLateText)
        return 4;
    if (shapeText != "square")
        return 5;
    if (!bitmapOk)
        return 6;
    return privateAbsent ? 0 : 7;
}
TestChildRegistration pasteChild("shared-clipboard-paste", PasteInOtherProcess);

// The copying process: copies text at once and a registered format late,
// then goes away; its owner renders what is still late as it goes.
int CopyInOtherProcess()
{
    WinplatTestResetUser();
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_RENDERFORMAT)
            SetClipboardData(wParam, TextBlock("rendered at the end"));
        if (message == WM_RENDERALLFORMATS)
            SetClipboardData(RegisterClipboardFormat(kShapeFormat), TextBlock("rendered at the end"));
        return DefWindowProc(hwnd, message, wParam, lParam);
    };
    windowClass.lpszClassName = "Copier";
    windowClass.hInstance = 0x0042;
    RegisterClass(&windowClass);
    HWND owner = CreateWindow("Copier", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0x0042, nullptr);
    if (!owner || !OpenClipboard(owner) || !EmptyClipboard())
        return 2;
    SetClipboardData(CF_TEXT, TextBlock("copied at once"));
    SetClipboardData(RegisterClipboardFormat(kShapeFormat), 0);
    CloseClipboard();
    DestroyWindow(owner);
    return 0;
}
TestChildRegistration copyChild("shared-clipboard-copy", CopyInOtherProcess);

class SharedClipboardTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        chmod(runtime_.path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
        setenv("WINPLAT_SESSION", ("clip" + std::to_string(getpid())).c_str(), 1);
        WinplatTestResetUser();
        RegisterLoggedClass("Logged");
    }
    void TearDown() override
    {
        log.handler = nullptr;
        unsetenv("WINPLAT_SESSION");
        WinplatTestResetUser();
        UserTest::TearDown();
    }

    pid_t StartChild(const char* name)
    {
        setenv("MARDEL_TEST_CHILD", name, 1);
        char self[512] = {};
        EXPECT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
        char* argv[] = {self, nullptr};
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, self, nullptr, nullptr, argv, environ), 0);
        unsetenv("MARDEL_TEST_CHILD");
        return pid;
    }

    // Serves this instance's part while the child runs; its exit status.
    int AwaitChild(pid_t pid)
    {
        for (int i = 0; i < 4000; ++i) {
            MSG msg;
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -2;
    }

    TempDir runtime_;
};

TEST_F(SharedClipboardTest, AnotherProcessPastesWhatThisOneCopiedAndRendersLateFormatsWhenAsked)
{
    HWND owner = MakeTopLevel(0, 0, 10, 10);
    UINT shape = RegisterClipboardFormat(kShapeFormat);
    int renders = 0;
    log.handler = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
        if (hwnd != owner || message != WM_RENDERFORMAT)
            return false;
        ++renders;
        SetClipboardData(wParam, TextBlock(wParam == CF_TEXT ? kLateText : "square"));
        *result = 0;
        return true;
    };
    HBITMAP bitmap = CreateBitmap(8, 4, 1, 1, nullptr);
    ASSERT_TRUE(OpenClipboard(owner));
    ASSERT_TRUE(EmptyClipboard());
    SetClipboardData(CF_TEXT, 0);
    SetClipboardData(shape, 0);
    SetClipboardData(CF_BITMAP, bitmap);
    SetClipboardData(CF_PRIVATEFIRST, TextBlock("stays here"));
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(renders, 0);

    EXPECT_EQ(AwaitChild(StartChild("shared-clipboard-paste")), 0);
    EXPECT_EQ(renders, 2);
    // The data rendered for the other process is on this one's clipboard too.
    ASSERT_TRUE(OpenClipboard(owner));
    EXPECT_EQ(BlockText(GetClipboardData(CF_TEXT)), kLateText);
    CloseClipboard();
    EXPECT_EQ(renders, 2);
}

TEST_F(SharedClipboardTest, WhatAProcessCopiedStaysPastableAfterItsOwnerWentAway)
{
    HWND owner = MakeTopLevel(0, 0, 10, 10);
    ASSERT_TRUE(OpenClipboard(owner));
    ASSERT_TRUE(EmptyClipboard());
    SetClipboardData(CF_TEXT, TextBlock("mine"));
    ASSERT_TRUE(CloseClipboard());
    log.Clear();

    ASSERT_EQ(AwaitChild(StartChild("shared-clipboard-copy")), 0);
    // This process's owner lost the clipboard to the other process.
    EXPECT_EQ(CountClipboardFormats(), 2);
    EXPECT_EQ(log.Count(owner, WM_DESTROYCLIPBOARD), 1);
    ASSERT_TRUE(OpenClipboard(owner));
    EXPECT_EQ(BlockText(GetClipboardData(CF_TEXT)), "copied at once");
    EXPECT_EQ(BlockText(GetClipboardData(RegisterClipboardFormat(kShapeFormat))), "rendered at the end");
    EXPECT_EQ(GetClipboardOwner(), 0);
    CloseClipboard();
}

TEST(SharedClipboardCoding, DamagedPublicationsAreRefusedWhole)
{
    SharedClipboard clipboard;
    clipboard.sequence = 7;
    clipboard.owner = 1234;
    clipboard.formats.push_back({CF_TEXT, "", false, 1, {'h', 'i', 0}});
    clipboard.formats.push_back({0xC123, "Shape Data", true, 0, {}});
    std::vector<uint8_t> bytes = EncodeSharedClipboard(clipboard);
    SharedClipboard decoded;
    ASSERT_TRUE(DecodeSharedClipboard(bytes.data(), bytes.size(), &decoded));
    EXPECT_EQ(decoded.sequence, 7u);
    ASSERT_EQ(decoded.formats.size(), 2u);
    EXPECT_EQ(decoded.formats[1].name, "Shape Data");
    EXPECT_TRUE(decoded.formats[1].delayed);

    // Every cut short, and a few lies about lengths and flags.
    for (size_t size = 0; size < bytes.size(); ++size)
        EXPECT_FALSE(DecodeSharedClipboard(bytes.data(), size, &decoded)) << size;
    struct Damage {
        size_t offset;
        uint8_t value;
    } damages[] = {{0, 'X'}, {4, 9}, {14, 0xFF}, {23, 0xFF}, {20, 2}};
    for (const Damage& damage : damages) {
        std::vector<uint8_t> damaged = bytes;
        damaged[damage.offset] = damage.value;
        EXPECT_FALSE(DecodeSharedClipboard(damaged.data(), damaged.size(), &decoded)) << damage.offset;
    }
    // Data that does not make its format's kind of data makes nothing.
    EXPECT_EQ(ClipboardDataFromBytes(CF_BITMAP, 3, {1, 2, 3}), 0);
    EXPECT_EQ(ClipboardDataFromBytes(CF_METAFILEPICT, 1, {1, 2, 3}), 0);
    EXPECT_EQ(ClipboardDataFromBytes(CF_OWNERDISPLAY, 1, {1, 2, 3}), 0);
}

} // namespace
