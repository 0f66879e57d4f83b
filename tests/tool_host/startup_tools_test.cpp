// The tool host inside a whole program run: WinMain starts the tools from the
// tool directory, the running program has their menu items, the frame's end
// idles and quits them and writes the fast-load list, and WinMain frees every
// module load once; the next run takes the table from that list.
#include "tests/tool_host/tool_host_fixture.h"

#include "shell/app/winmain.h"
#include "shell/frame/background_menu_load.h"
#include "shell/frame/frame_window.h"
#include "shell/frame/menu_numbers.h"
#include "win/user.h"

namespace {

constexpr int32_t kVarCurrentTool = 6;

struct RunNotes {
    int idleCalls = 0;
    int16_t toolCount = 0;
    BOOL fastLoaded = FALSE;
    BOOL listFileLeft = TRUE;
    bool managerItemBefore = false;
    bool managerItemAfter = false;
    uint32_t countingEntry = 1;
    int32_t countingInstance = -1;
    int16_t currentTool = 0;
    BOOL backgroundLoad = FALSE;
    std::vector<int16_t> ticks;  // the background menu counter after each tick
    bool managerItemAfterTicks = false;
    std::string listPath;
};

RunNotes gRun;

bool MenuHasItem(HMENU menu, const char* text)
{
    char item[64];
    for (int i = 0; menu != 0 && i < GetMenuItemCount(menu); ++i) {
        if (GetMenuString(menu, static_cast<UINT>(i), item, sizeof item, MF_BYPOSITION) > 0
            && strcmp(item, text) == 0)
            return true;
    }
    return false;
}

// First idle: note the started tool host, let the background menu load tick
// three times when it runs, open the Managers pop-up (which loads the tools
// that still owe it items), make the answering tool idle-worthy, then close
// the frame.
BOOL DriveProgram()
{
    ++gRun.idleCalls;
    HWND frame = FrameWindow();
    if (gRun.idleCalls != 1 || frame == 0)
        return FALSE;
    gRun.toolCount = ToolCount();
    gRun.fastLoaded = ToolListFastLoaded();
    gRun.listFileLeft = std::filesystem::exists(gRun.listPath);
    gRun.currentTool = GetAppGlobalShort(kVarCurrentTool);
    gRun.backgroundLoad = BackgroundMenuLoadRunning();
    HMENU managers = CachedMenuHandle(kMenuManagers);
    gRun.managerItemBefore = MenuHasItem(managers, "Answer Manager...");
    gRun.countingEntry = ToolRecordAt(FindToolIndex(FourCharCodeOf("MLT1")))->entry;
    gRun.countingInstance = GetToolInstanceData(FourCharCodeOf("MLT1"));
    if (gRun.backgroundLoad) {
        for (int tick = 0; tick < 3; ++tick) {
            BACKGROUNDMENULOADPROC(frame, WM_TIMER, kBackgroundMenuLoadTimer, 0);
            gRun.ticks.push_back(BackgroundMenuLoadCounter());
        }
        gRun.managerItemAfterTicks = MenuHasItem(managers, "Answer Manager...");
    }
    SendMessage(frame, WM_INITMENUPOPUP, managers, MAKELPARAM(6, 0));
    gRun.managerItemAfter = MenuHasItem(managers, "Answer Manager...");
    SetToolInstanceData(FourCharCodeOf("MLT3"), 1);
    PostMessage(frame, WM_CLOSE, 0, 0);
    return TRUE;
}

class StartupTools : public ToolHostTest {
protected:
    void Run()
    {
        // Every run starts from a fresh window system, as a new process would.
        WinplatTestResetUser();
        WriteProfileString(kProfileSection, kToolDirKey, toolDir_.c_str());
        WriteProfileString(kProfileSection, "UserDir", userDir_.c_str());
        WriteProfileString(kToolLogSection, nullptr, nullptr);
        WriteProfileString(kToolLogSection, "Record", "1");
        gRun = RunNotes{};
        gRun.listPath = FastLoadPath();
        WinplatTestSetIdleProc(DriveProgram);
        int result = WinMain(GetModuleHandle(nullptr), 0, const_cast<LPSTR>(""), SW_SHOWNORMAL);
        WinplatTestSetIdleProc(nullptr);
        WriteProfileString(kToolLogSection, "Record", nullptr);
        EXPECT_EQ(result, 0);
        ASSERT_EQ(gRun.idleCalls, 1);
    }

    // The messages a tool received during the last run.
    static std::string Received(const char* code)
    {
        char text[512] = "";
        GetProfileString(kToolLogSection, code, "", text, sizeof text);
        return text;
    }
};

TEST_F(StartupTools, ARunLoadsIdlesAndUnloadsItsToolsAndTheNextRunFastLoads)
{
    AddTool("multitool", "MULTI.MRT");

    Run();
    EXPECT_EQ(gRun.toolCount, 4); // with MOLE
    EXPECT_FALSE(gRun.fastLoaded);
    EXPECT_FALSE(gRun.backgroundLoad);
    EXPECT_TRUE(gRun.managerItemBefore) << "the manager's item was added when its tool registered";
    EXPECT_NE(gRun.countingEntry, 0u);
    EXPECT_EQ(gRun.currentTool, 1);
    // Registered (7); told to quit at the end (8). The answering tool idled.
    EXPECT_EQ(Received("MLT1"), "7,8");
    EXPECT_EQ(Received("MLT3"), "68");
    EXPECT_EQ(Received("MLT2"), "");
    EXPECT_EQ(GetModuleHandle("MULTI.MRT"), 0) << "every load of the module was freed";
    EXPECT_EQ(ToolCount(), 0);
    EXPECT_TRUE(std::filesystem::exists(FastLoadPath()));

    Run();
    EXPECT_TRUE(gRun.fastLoaded);
    EXPECT_TRUE(gRun.backgroundLoad) << "owed menu items load in the background";
    EXPECT_FALSE(gRun.listFileLeft) << "the list is deleted once read";
    EXPECT_EQ(gRun.toolCount, 4); // with MOLE
    EXPECT_EQ(gRun.countingEntry, 0u) << "no module was loaded for the table";
    // Its one call of the first run before the list was written, kept by the list.
    EXPECT_EQ(gRun.countingInstance, 1);
    // The manager item is owed until the background load reaches the
    // Managers menu (the second it serves, after Text): that tick loads its
    // tool and stays on the menu, the next finds nothing owed there.
    EXPECT_FALSE(gRun.managerItemBefore);
    EXPECT_EQ(gRun.ticks, (std::vector<int16_t>{1, 1, 2}));
    EXPECT_TRUE(gRun.managerItemAfterTicks);
    EXPECT_TRUE(gRun.managerItemAfter);
    // The manager's tool was loaded for its menu, initialised because it owed
    // items, and idled; the counting tool was loaded only to be told to
    // quit, and got its initialisation first.
    EXPECT_EQ(Received("MLT3"), "7,68");
    EXPECT_EQ(Received("MLT1"), "7,8");
    EXPECT_EQ(GetModuleHandle("MULTI.MRT"), 0);
    EXPECT_FALSE(BackgroundMenuLoadRunning()) << "stopped when the frame went";
    WinplatTestResetUser();
}

} // namespace
