/*
 * Runs the program from start to close inside a test and checks smaller parts of its start-up.
 * WinMain does not return until its loop ends, so an idle callback plays the user: it notes the
 * state in a shared record, presses keys and closes the frame, and the test judges the notes
 * afterwards. Other tests cover the clamping of the change counter, a second start that hands its
 * path to the running frame by message, and the check of the user directory. The current drive,
 * profile entries and environment outlive a test, so the fixture puts them back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "core/app_globals.h"
#include "core/services.h"
#include "document/file_commands.h"
#include "shell/app/startup.h"
#include "shell/app/three_d_objects.h"
#include "shell/app/user_dir.h"
#include "shell/app/winmain.h"
#include "shell/document/document_window.h"
#include "shell/frame/frame_window.h"
#include "shell/frame/menu_numbers.h"
#include "tests/shell_frame/frame_fixture.h"
#include "tests/support/temp_dir.h"
#include "win/dos.h"
#include "win/file.h"
#include "win/global_memory.h"
#include "win/profile.h"
#include "win/testing/dialog.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

constexpr int32_t kVarCurrentTool = 6;
constexpr int32_t kVarOpenDocuments = 28;
constexpr int32_t kVarChangeCounter = 58;
constexpr int32_t kVarGridShown = 148;
constexpr BYTE kVkShift = 0x10;
constexpr BYTE kVkF9 = 0x78;

std::string ArtifactPath(const char* name)
{
    // The folder named by the environment wins; without it files go to the folder above the
    // fixture build directory.
    const char* artifacts = getenv("MARDEL_ARTIFACT_DIR");
    std::string folder = artifacts ? artifacts : MARDEL_FIXTURE_BUILD_DIR "/..";
    return folder + "/" + name;
}

// What the running program showed, noted from inside its loop.
struct RunNotes {
    int idleCalls = 0;
    HWND frame = 0;
    // Starts at a value the test does not expect, so a note that was never taken fails its
    // comparison instead of passing as 0.
    int16_t toolAtStart = -1;
    int16_t counterAtStart = -1;
    int menuBarItems = 0;
    RECT mdiClient{};
    BOOL screenSaved = FALSE;
    uint8_t gridBefore = 0;
    uint8_t gridAfter = 0;
    int16_t counterAfter = -1;
    uint16_t menuModifiers = 0xFFFF;
    int16_t documentsAtStart = 0;
    std::string documentTitle;
};

// Global because the idle callback takes no arguments.
RunNotes gNotes;

// Runs inside WinMain's loop whenever the queue is empty: first looks at the
// started program and presses Shift+F9 (Show/Hide > Grid) with the change
// counter at 11, then notes the result and closes the frame.
BOOL DriveRunningProgram()
{
    ++gNotes.idleCalls;
    HWND frame = FrameWindow();
    if (gNotes.idleCalls == 1) {
        gNotes.frame = frame;
        gNotes.toolAtStart = GetAppGlobalShort(kVarCurrentTool);
        gNotes.counterAtStart = GetAppGlobalShort(kVarChangeCounter);
        gNotes.menuBarItems = frame != 0 ? GetMenuItemCount(GetMenu(frame)) : 0;
        if (MdiClientWindow() != 0) {
            // GetWindowRect answers in screen coordinates. Taking off the frame's client origin
            // gives the place inside the frame, where left can be compared with the toolbox width.
            GetWindowRect(MdiClientWindow(), &gNotes.mdiClient);
            POINT origin{0, 0};
            ClientToScreen(frame, &origin);
            gNotes.mdiClient.left = static_cast<int16_t>(gNotes.mdiClient.left - origin.x);
            gNotes.mdiClient.top = static_cast<int16_t>(gNotes.mdiClient.top - origin.y);
        }
        gNotes.screenSaved = WinplatTestSaveScreen(ArtifactPath("shell_frame_startup.png").c_str());
        gNotes.documentsAtStart = GetAppGlobalShort(kVarOpenDocuments);
        char title[64] = "";
        GetWindowText(GetActiveDocWindow(), title, sizeof title);
        gNotes.documentTitle = title;
        // The counter and the grid flag are dealt with before the keys. The loop handles the keys
        // only after this call returns, so their effect is read on the second idle call.
        SetAppGlobalShort(kVarChangeCounter, 11);
        gNotes.gridBefore = GetAppGlobalByte(kVarGridShown);
        WinplatTestKey(kVkShift, TRUE, 0);
        WinplatTestKey(kVkF9, TRUE, 0);
        WinplatTestKey(kVkF9, FALSE, 0);
        WinplatTestKey(kVkShift, FALSE, 0);
        return TRUE;
    }
    if (gNotes.idleCalls == 2 && frame != 0) {
        gNotes.gridAfter = GetAppGlobalByte(kVarGridShown);
        gNotes.counterAfter = GetAppGlobalShort(kVarChangeCounter);
        gNotes.menuModifiers = MenuEventState()->modifiers;
        // Posted, not sent, so the frame closes from the loop and not inside this callback.
        PostMessage(frame, WM_CLOSE, 0, 0);
        return TRUE;
    }
    return FALSE;
}

TEST(Startup, RunsTheFrameAndShutsDownCleanly)
{
    WinplatTestResetUser();
    gNotes = RunNotes{};
    WinplatTestSetIdleProc(DriveRunningProgram);
    int result = WinMain(Program(), 0, const_cast<LPSTR>(""), SW_SHOWNORMAL);
    WinplatTestSetIdleProc(nullptr);

    EXPECT_EQ(result, 0);
    // One call for each stage of the callback. With any other count the notes cannot be relied on,
    // so the test stops here.
    ASSERT_EQ(gNotes.idleCalls, 2) << "the loop ended after WM_CLOSE";
    ASSERT_NE(gNotes.frame, 0);
    EXPECT_EQ(gNotes.toolAtStart, 1);
    EXPECT_EQ(gNotes.counterAtStart, 0);
    // The untitled document comes maximised: its system menu and restore
    // button join the nine pop-ups.
    EXPECT_EQ(gNotes.documentsAtStart, 1);
    EXPECT_EQ(gNotes.documentTitle, "Mardel : NEW_1");
    EXPECT_EQ(gNotes.menuBarItems, 11);
    EXPECT_EQ(gNotes.mdiClient.left, kToolboxWidth) << "the MDI client leaves the toolbox its strip";
    EXPECT_EQ(gNotes.mdiClient.top, 0);
    EXPECT_TRUE(gNotes.screenSaved);

    // The accelerator reached Show/Hide > Grid; the loop had clamped the
    // counter (11 -> 3) before the command added 2; the menu entered through
    // the accelerator carries no modifiers.
    EXPECT_NE(gNotes.gridAfter, gNotes.gridBefore);
    EXPECT_EQ(gNotes.counterAfter, 5);
    EXPECT_EQ(gNotes.menuModifiers, 0);

    // Shut down: the frame is gone, the service entry freed, the shared
    // objects deleted.
    EXPECT_FALSE(IsWindow(gNotes.frame));
    EXPECT_EQ(FrameWindow(), 0);
    EXPECT_EQ(GetServiceEntry(), nullptr);
    EXPECT_EQ(ScrollBarBrush(), 0);
    EXPECT_EQ(LightPen(), 0);
    EXPECT_EQ(SharedOffscreenMap(), nullptr);
    WinplatTestResetUser();
}

TEST(Startup, ChangeCounterIsClampedKeepingItsParity)
{
    struct Case {
        int16_t before, after;
    };
    // Values up to 10 stay. Above that the counter becomes 2, or 3 if it was odd: 11 gives 3, 12
    // gives 2. The result is still above 1, so the drawing still counts as changed, and its parity
    // still tells whether it was saved.
    const Case cases[] = {{0, 0}, {3, 3}, {10, 10}, {11, 3}, {12, 2}, {31, 3}, {32000, 2}};
    for (const Case& c : cases) {
        SetAppGlobalShort(kVarChangeCounter, c.before);
        ClampChangeCounter();
        EXPECT_EQ(GetAppGlobalShort(kVarChangeCounter), c.after) << c.before;
    }
    // The last case leaves 2, which would tell later tests of unsaved changes.
    SetAppGlobalShort(kVarChangeCounter, 0);
}

class RunningInstanceTest : public FrameTest {
protected:
    // Stands in front of the frame's own procedure and notes the path in each kMessageOpenPath.
    // The low word of lParam is a global memory handle; the text is copied while it is locked,
    // because the pointer is good only until the unlock. Every message is then passed on, so the
    // frame still opens the document. It is static, as a window procedure gets no object.
    static LRESULT Capture(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == kMessageOpenPath) {
            ++received;
            const char* text = static_cast<const char*>(GlobalLock(LOWORD(lParam)));
            path = text != nullptr ? text : "";
            GlobalUnlock(LOWORD(lParam));
        }
        return CallWindowProc(previous, hwnd, message, wParam, lParam);
    }
    static inline WNDPROC previous = nullptr;
    static inline int received = 0;
    static inline std::string path;
};

TEST_F(RunningInstanceTest, ASecondStartHandsItsPathOverAndEnds)
{
    MakeFrame();
    received = 0;
    // The old procedure has to be stored before Capture goes in, since Capture calls it from its
    // first message on.
    previous = reinterpret_cast<WNDPROC>(GetWindowLongPtr(frame, GWL_WNDPROC));
    SetWindowLongPtr(frame, GWL_WNDPROC, reinterpret_cast<intptr_t>(&Capture));

    // Each path is opened in a new document; these files do not exist, which
    // the running instance says.
    WinplatTestPressInNextDialog(IDOK);
    // One press is for PLAN.MRS and one for B.MRS. They are queued beforehand because the dialogs
    // come up inside the calls below.
    WinplatTestPressInNextDialog(IDOK);
    EXPECT_TRUE(ActivateRunningInstance("C:\\DRAWINGS\\PLAN.MRS"));
    EXPECT_EQ(received, 1);
    EXPECT_EQ(path, "C:\\DRAWINGS\\PLAN.MRS");
    // An empty command line only activates the running instance.
    EXPECT_TRUE(ActivateRunningInstance(""));
    // Blanks alone count as an empty command line: no path is sent and received stays 1.
    EXPECT_TRUE(ActivateRunningInstance("   "));
    EXPECT_EQ(received, 1);

    // The whole second start ends at once, leaving the first frame alone.
    EXPECT_EQ(WinMain(Program(), 0, const_cast<LPSTR>("C:\\B.MRS"), SW_SHOWNORMAL), 0);
    EXPECT_EQ(received, 2);
    EXPECT_EQ(path, "C:\\B.MRS");
    EXPECT_EQ(FrameWindow(), frame);
    EXPECT_TRUE(IsWindow(frame));
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 0);
    EXPECT_EQ(GetAppGlobalShort(kVarOpenDocuments), 2);
    SetWindowLongPtr(frame, GWL_WNDPROC, reinterpret_cast<intptr_t>(previous));
    EXPECT_EQ(CloseAllDocuments(), 0);
    EXPECT_EQ(GetAppGlobalShort(kVarOpenDocuments), 0);
}

TEST(RunningInstance, NoneRunningAnswersZero)
{
    WinplatTestResetUser();
    EXPECT_FALSE(ActivateRunningInstance("C:\\A.MRS"));
}

TEST(UserDir, StripFileNameCutsAfterTheLastBackslash)
{
    struct Case {
        const char* path;
        const char* stripped;
    };
    // The cut comes after the last backslash, so a root keeps its own and C:\MARDEL.EXE gives C:\.
    // A name without a backslash is left whole, not emptied.
    const Case cases[] = {{"C:\\MARDEL\\MARDEL.EXE", "C:\\MARDEL\\"},
                          {"C:\\MARDEL.EXE", "C:\\"},
                          {"MARDEL.EXE", "MARDEL.EXE"},
                          {"C:\\DIR\\", "C:\\DIR\\"},
                          {"", ""}};
    for (const Case& c : cases) {
        char path[64];
        strcpy(path, c.path);
        StripFileName(path);
        EXPECT_STREQ(path, c.stripped) << c.path;
    }
    // Null must be accepted; the call has only to return.
    StripFileName(nullptr);
}

class UserDirTest : public testing::Test {
protected:
    void SetUp() override
    {
        // An environment variable makes the temporary folder drive U. The drive current now is
        // noted as well, since the tested function can change it for the whole process.
        setenv("WINPLAT_DRIVE_U", dir.path().c_str(), 1);
        _dos_getdrive(&startDrive);
    }
    void TearDown() override
    {
        unsigned drives = 0;
        _dos_setdrive(startDrive, &drives);
        WriteProfileString("Mardel", "UserDir", nullptr);
        unsetenv("WINPLAT_DRIVE_U");
    }
    unsigned CurrentDrive() const
    {
        unsigned drive = 0;
        _dos_getdrive(&drive);
        return drive;
    }
    TempDir dir;
    unsigned startDrive = 0;
};

TEST_F(UserDirTest, WithoutAUserDirNoDriveIsPicked)
{
    // Null removes the entry, so the default text is used; the empty string further down is an
    // entry that is present but blank. Both answer 3 and leave the drive alone.
    WriteProfileString("Mardel", "UserDir", nullptr);
    EXPECT_EQ(TestUserDirWritable(), 3);
    EXPECT_EQ(CurrentDrive(), startDrive) << "the default text names no drive";
    WriteProfileString("Mardel", "UserDir", "");
    EXPECT_EQ(TestUserDirWritable(), 3);
    EXPECT_EQ(CurrentDrive(), startDrive);
}

TEST_F(UserDirTest, AnswersWhichStepFailed)
{
    ASSERT_EQ(mkdir(dir.file("USER").c_str(), 0755), 0);
    WriteProfileString("Mardel", "UserDir", "u:\\user");
    // The answers tell the steps apart: 0 for a writable directory, 2 for a missing one, 3 for a
    // drive that cannot be made current. Drives count from A as 1, so U is 21.
    EXPECT_EQ(TestUserDirWritable(), 0);
    EXPECT_EQ(CurrentDrive(), 21u) << "the user directory's drive stays current";
    char cwd[260];
    ASSERT_NE(_getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_STREQ(cwd, "U:\\USER");
    struct stat info;
    EXPECT_NE(stat(dir.file("USER/JUNK.TMP").c_str(), &info), 0) << "the trial file is deleted";

    WriteProfileString("Mardel", "UserDir", "U:\\MISSING");
    EXPECT_EQ(TestUserDirWritable(), 2);

    // A host folder, as the Windows directory is named, on the current drive.
    WriteProfileString("Mardel", "UserDir", dir.file("USER").c_str());
    EXPECT_EQ(TestUserDirWritable(), 0);
    // Compares the directories themselves, not their spelling, as links can give one folder two
    // paths.
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), dir.file("USER")));
    EXPECT_NE(stat(dir.file("USER/JUNK.TMP").c_str(), &info), 0);
    WriteProfileString("Mardel", "UserDir", dir.file("MISSING").c_str());
    EXPECT_EQ(TestUserDirWritable(), 2);

    setenv("WINPLAT_DRIVE_W", "", 1);  // an absent drive
    unsigned drives = 0;
    // An earlier check left U current. Going back first lets the comparison below show that an
    // absent drive changes nothing.
    _dos_setdrive(startDrive, &drives);
    WriteProfileString("Mardel", "UserDir", "W:\\DATA");
    EXPECT_EQ(TestUserDirWritable(), 3);
    EXPECT_EQ(CurrentDrive(), startDrive);
    // TearDown removes only drive U, so W is taken away here.
    unsetenv("WINPLAT_DRIVE_W");
}

TEST_F(UserDirTest, NetworkCopyLeavesAnExistingSettingsFileAlone)
{
    char windows[260];
    ASSERT_GT(GetWindowsDirectory(windows, sizeof windows), 0u);
    std::string target = std::string(windows) + "\\MARDEL.INI";
    HFILE file = _lcreat(target.c_str(), 0);
    ASSERT_NE(file, HFILE_ERROR);
    // A four-byte mark: if the copy replaced the file, its size or text would differ. The read
    // below has room for 8, so a longer file shows too.
    _lwrite(file, "kept", 4);
    _lclose(file);

    // The Windows directory becomes the user directory even though the settings file already there
    // is not replaced.
    CopyIniToWindowsDir();
    char userDir[260];
    GetProfileString("Mardel", "UserDir", "", userDir, sizeof userDir);
    EXPECT_STREQ(userDir, windows);
    file = _lopen(target.c_str(), OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    char bytes[8] = "";
    EXPECT_EQ(_lread(file, bytes, sizeof bytes), 4u);
    _lclose(file);
    EXPECT_EQ(std::string(bytes, 4), "kept");
    _unlink(target.c_str());
}

} // namespace
