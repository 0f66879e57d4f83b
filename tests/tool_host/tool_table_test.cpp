#include "tests/tool_host/tool_host_fixture.h"

#include <cstring>

#include "core/alerts.h"
#include "win/testing/dialog.h"
#include "win/user.h"

namespace {

using ToolTable = ToolHostTest;

// The OLE library is listed under its DOS name and sorted among the tool
// files by byte order; the table then holds the tools in group order, each
// group in registration order.
TEST_F(ToolTable, ScanListsModulesByNameAndGroupsTheTools)
{
    AddTool("typetool", "Z.MRT");
    AddTool("multitool", "A.MRT");
    HINSTANCE ole = LoadLibrary(MrsolePath().c_str());
    ASSERT_GE(ole, 32);
    {
        DirectoryKeeper keeper;
        LocateToolDir(0);
        EXPECT_EQ(CountToolFiles(), 2);
        Handle list = 0;
        ASSERT_EQ(ListToolModules(&list), 3);
        const auto* entries = static_cast<const ToolModuleEntry*>(HLock(list));
        EXPECT_STREQ(entries[0].name, "A.MRT");
        EXPECT_STREQ(entries[1].name, "MRSOLE.DLL");
        EXPECT_STREQ(entries[2].name, "Z.MRT");
        EXPECT_NE(Value(entries[1].date), 0);
        DisposeHandle(list);
    }
    Scan();
    FreeLibrary(ole);

    // A.MRT: MLT1 kind 0 (group 4), MLT2 kind 1 (group 2), MLT3 kind 2 (group
    // 3); the OLE library's MOLE (kind 0) next; Z.MRT: three kind-0x10/0x18
    // tools (group 4) last.
    EXPECT_EQ(Codes(), (std::vector<std::string>{"MLT2", "MLT3", "MLT1", "MOLE", "IMPT", "EXPT", "NOPB"}));
    ToolGroupEnds ends = GetToolGroupEnds();
    EXPECT_EQ(ends.group1, 0);
    EXPECT_EQ(ends.group2, 1);
    EXPECT_EQ(ends.group3, 2);
    EXPECT_EQ(ToolCount(), 7);
    EXPECT_EQ(FindTool(FourCharCodeOf("MLT1")), 3);
    const ToolRecord* oleTool = ToolRecordAt(IndexOf("MOLE"));
    EXPECT_STREQ(oleTool->fileName, "MRSOLE.DLL");
    EXPECT_EQ(Value(oleTool->ordinal), 1);
    EXPECT_EQ(Value(oleTool->descriptor.capability[1]), 0x4080Eu);
    EXPECT_EQ(FindTool(FourCharCodeOf("NONE")), 0);
    EXPECT_EQ(FindToolIndex(FourCharCodeOf("NONE")), -1);

    const ToolRecord* mouse = ToolRecordAt(IndexOf("MLT2"));
    EXPECT_STREQ(mouse->name, "Mouse Tool");
    EXPECT_STREQ(mouse->menuText, "Mouse");
    EXPECT_STREQ(mouse->fileName, "A.MRT");
    EXPECT_EQ(Value(mouse->ordinal), 2);
    EXPECT_NE(Value(mouse->icon), 0u);
    EXPECT_EQ(Value(ToolRecordAt(IndexOf("MLT1"))->icon), 0u);
    EXPECT_NE(Value(mouse->entry), 0u);
    EXPECT_GE(Value(mouse->module), 32);
    EXPECT_EQ(ToolCapabilityMaskLong(0), 0x30000000u | 0x3000u | 0x400u | 0x20000000u | 0x10444102u);
    EXPECT_EQ(ToolCapabilityMaskLong(1), 0x4u | 0x20u | 0x8u | 0x4080Eu);
    // The paint-type tool (kind 2) takes a toolbox mode.
    EXPECT_TRUE(ToolboxToolLoaded());
}

// Registration sends message 7 at once to tools that ask for it when
// registered, and only to them.
TEST_F(ToolTable, ToolsAskingForItAreInitialisedWhenRegistered)
{
    AddTool("multitool", "MULTI.MRT");
    Scan();
    EXPECT_EQ(Messages("MULTI.MRT", "MLT1"), std::vector<int32_t>{kToolMsgInit});
    EXPECT_TRUE(Messages("MULTI.MRT", "MLT2").empty());
    // The instance long the tool changed was taken back into its record.
    EXPECT_EQ(GetToolInstanceData(FourCharCodeOf("MLT1")), 1);
}

// A duplicate code stops the module's registration with a warning, and the
// module stays loaded for the tools registered before it.
TEST_F(ToolTable, DuplicateCodeRegistersOnlyTheToolsBeforeIt)
{
    AddTool("multitool", "A.MRT");
    AddTool("dupetool", "B.MRT");
    WinplatTestPressInNextDialog(IDOK);
    Scan();
    EXPECT_EQ(Codes(), (std::vector<std::string>{"MLT2", "MLT3", "MLT1", "DUP1", "MOLE"}));
    char text[128];
    char caption[64];
    UINT type = 0;
    ASSERT_TRUE(WinplatTestLastMessageBox(text, sizeof text, caption, sizeof caption, &type));
    EXPECT_STREQ(text, "Tool Counting Tool Has Already Been Loaded");
    EXPECT_STREQ(caption, "Mardel Tool Error");
    EXPECT_EQ(type, UINT(MB_OK | MB_ICONEXCLAMATION));

    // DUP1 still reaches its module.
    EXPECT_EQ(SendToolMessage(IndexOf("DUP1"), nullptr, 40, 0), 2040);
    HINSTANCE dupes = ToolRecordAt(IndexOf("DUP1"))->module;
    EXPECT_EQ(GetModuleUsage(dupes), 1);
    UnloadTools();
    EXPECT_EQ(GetModuleUsage(dupes), 0);
}

// A descriptor shorter than 28 bytes is skipped with an alert; the module's
// sound tool registers.
TEST_F(ToolTable, ShortDescriptorIsSkippedWithAnAlert)
{
    AddTool("badtool", "BAD.MRT");
    ClearAlertShown();
    WinplatTestPressInNextDialog(IDOK);
    Scan();
    EXPECT_TRUE(AlertWasShown());
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 0);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"GUD2", "MOLE"}));
}

// One free per load: a scanned module with three tools is freed once, a
// module loaded on first use once per tool that loaded it.
TEST_F(ToolTable, UnloadFreesEachLoadOnce)
{
    AddTool("multitool", "MULTI.MRT");
    Scan();
    HINSTANCE module = ToolRecordAt(0)->module;
    EXPECT_EQ(GetModuleUsage(module), 1);
    UnloadTools();
    EXPECT_EQ(GetModuleUsage(module), 0);
    EXPECT_EQ(ToolTableHandle(), 0u);
    EXPECT_EQ(ToolCount(), 0);
}

TEST_F(ToolTable, SendsBuildTheBlockAndKeepTheInstanceLong)
{
    AddTool("multitool", "MULTI.MRT");
    Scan();
    int16_t counting = IndexOf("MLT1");
    int32_t data = 5;
    EXPECT_EQ(SendToolMessage(counting, &data, 44, 99), 44);
    EXPECT_EQ(GetToolInstanceData(FourCharCodeOf("MLT1")), 2);
    const ToolLogEntry last = Log("MULTI.MRT").back();
    EXPECT_EQ(Value(last.message), 44);
    EXPECT_EQ(Value(last.argument), 99);
    EXPECT_EQ(Value(last.instance), 1u);
    EXPECT_EQ(last.data, &data);
    // Without data the tool gets the default tool event.
    SendToolMessage(counting, nullptr, 45, 0);
    EXPECT_EQ(Log("MULTI.MRT").back().data, AppGlobalAddress(kAppGlobalDefaultToolData));

    SetToolInstanceData(FourCharCodeOf("MLT1"), 70);
    EXPECT_EQ(GetToolInstanceData(FourCharCodeOf("MLT1")), 70);
    SetToolInstanceData(FourCharCodeOf("NONE"), 70);
    EXPECT_EQ(GetToolInstanceData(FourCharCodeOf("NONE")), 0);
    EXPECT_EQ(SendToolMessage(-1, nullptr, 44, 0), -1);
    EXPECT_EQ(SendToolMessage(ToolCount(), nullptr, 44, 0), -1);
}

TEST_F(ToolTable, WithoutATableEveryLookupAnswersAbsent)
{
    EXPECT_EQ(ToolTableHandle(), 0u);
    EXPECT_EQ(FindToolIndex(FourCharCodeOf("MLT1")), -1);
    EXPECT_EQ(FindTool(FourCharCodeOf("MLT1")), 0);
    EXPECT_EQ(LockToolTable(), nullptr);
    EXPECT_EQ(SendToolMessage(0, nullptr, 7, 0), -1);
    EXPECT_EQ(BroadcastToolMessage(7, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(ActivateToolModule(0), 0);
    EXPECT_EQ(InitTools(), 1);
}

// With variables 341 = a and 342 = b a message to tool a first reaches tool b
// as the message plus 6000.
TEST_F(ToolTable, PairedToolGetsTheMessagePlus6000First)
{
    AddTool("multitool", "MULTI.MRT");
    Scan();
    int16_t counting = IndexOf("MLT1");
    int16_t answering = IndexOf("MLT3");
    SetAppGlobalShort(kAppGlobalPairedSource, counting);
    SetAppGlobalShort(kAppGlobalPairedTarget, answering);
    EXPECT_EQ(SendToolMessage(counting, nullptr, 36, 8), 36);
    std::vector<ToolLogEntry> log = Log("MULTI.MRT");
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2].code, FourCharCodeOf("MLT3"));
    EXPECT_EQ(log[log.size() - 2].message, 6036);
    EXPECT_EQ(log[log.size() - 2].argument, 8);
    EXPECT_EQ(log.back().code, FourCharCodeOf("MLT1"));
    EXPECT_EQ(log.back().message, 36);
}

TEST_F(ToolTable, BroadcastGoesToTheToolsWithTheBit)
{
    AddTool("multitool", "MULTI.MRT");
    Scan();
    size_t before = Log("MULTI.MRT").size();
    // Long 1 bit 0x20: only MLT3.
    EXPECT_EQ(BroadcastToolMessage(50, 1, 0x20, nullptr, 0), 1050);
    std::vector<ToolLogEntry> log = Log("MULTI.MRT");
    ASSERT_EQ(log.size(), before + 1);
    EXPECT_EQ(log.back().code, FourCharCodeOf("MLT3"));
    // A mask no tool has touches no record.
    EXPECT_EQ(BroadcastToolMessage(51, 2, 0x4, nullptr, 0), 0);
    EXPECT_EQ(Log("MULTI.MRT").size(), before + 1);
    // Mask 0: every tool, in table order; the answer is the last tool's.
    EXPECT_EQ(BroadcastToolMessage(52, 0, 0, nullptr, 0), 52);
    EXPECT_EQ(Log("MULTI.MRT").size(), before + 4);
}

TEST_F(ToolTable, MouseMovesAndPointOffersGoToTheToolsThatTakeThem)
{
    AddTool("multitool", "MULTI.MRT");
    Scan();
    POINT point = {0, 0};
    EXPECT_TRUE(OfferMouseMoveToTools(&point));
    EXPECT_EQ(point.x, 12);
    EXPECT_EQ(point.y, 34);

    LongPt tracked = {1, 2};
    OfferPointToTools(&tracked);
    EXPECT_EQ(Log("MULTI.MRT").back().message, kToolMsgPointOffer);
    EXPECT_EQ(Log("MULTI.MRT").back().argument, reinterpret_cast<intptr_t>(&tracked));
    EXPECT_NE(ToolCapabilityMaskLong(0) & kCap0PointOffers, 0u);
}

TEST_F(ToolTable, PointOffersClearTheirBitWhenNoToolTakesThem)
{
    AddTool("typetool", "TYPES.MRT");
    Scan();
    SetToolCapabilityMaskLong(0, ToolCapabilityMaskLong(0) | kCap0PointOffers);
    LongPt tracked = {1, 2};
    OfferPointToTools(&tracked);
    EXPECT_EQ(ToolCapabilityMaskLong(0) & kCap0PointOffers, 0u);
}

// Quit goes to the tools with long 0 bit 0x10000000; idle to those with long
// 1 bit 0x20 and a nonzero instance long.
TEST_F(ToolTable, IdleAndQuitReachTheirTools)
{
    AddTool("multitool", "MULTI.MRT");
    Scan();
    EXPECT_EQ(SendToolsIdle(), 0);
    EXPECT_TRUE(Messages("MULTI.MRT", "MLT3").empty()); // instance long 0
    SetToolInstanceData(FourCharCodeOf("MLT3"), 1);
    EXPECT_EQ(SendToolsIdle(), 0);
    EXPECT_EQ(Messages("MULTI.MRT", "MLT3"), std::vector<int32_t>{kToolMsgIdle});
    SendToolsQuit();
    EXPECT_EQ(Messages("MULTI.MRT", "MLT1").back(), kToolMsgQuit);
    EXPECT_EQ(Messages("MULTI.MRT", "MLT2"), std::vector<int32_t>{});
}

TEST_F(ToolTable, ToolModesFollowTheKindBits)
{
    AddTool("multitool", "MULTI.MRT");
    Scan();
    EXPECT_EQ(ActivateToolModule(IndexOf("MLT2")), 52);
    EXPECT_EQ(static_cast<uint32_t>(GetAppGlobalLong(kAppGlobalCurrentToolCode)), FourCharCodeOf("MLT2"));
    EXPECT_EQ(SendMouseDownToCurrentTool(), 0);
    EXPECT_EQ(Messages("MULTI.MRT", "MLT2").back(), kToolMsgViewMouseDown);
    EXPECT_EQ(ActivateToolModule(IndexOf("MLT3")), 53);
    EXPECT_EQ(ActivateToolModule(IndexOf("MLT1")), 0);
    // The manager opens only for a tool with one.
    EXPECT_EQ(RunToolEditor(IndexOf("MLT3")), 1000 + kToolMsgManager);
    EXPECT_EQ(RunToolEditor(IndexOf("MLT1")), 0);
    EXPECT_EQ(RunToolEditor(-1), 0);
}

// Every tool sees the program through the one service entry: a tool can look
// itself up through it.
TEST_F(ToolTable, ServicesReachTheTable)
{
    AddTool("multitool", "MULTI.MRT");
    Scan();
    ServiceCaller services(GetServiceEntry());
    EXPECT_EQ(services.FindToolIndex(FourCharCodeOf("MLT3")), IndexOf("MLT3"));
    EXPECT_EQ(services.LockToolTable(), LockToolTable());
    EXPECT_EQ(services.SendToolMessage(IndexOf("MLT3"), nullptr, 5, 0), 1005);
}

TEST_F(ToolTable, EllipsisIsAddedOnceAndOnlyWhenItFits)
{
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"Manager", "Manager..."},
        {"Manager...", "Manager..."},
        {"Man...ager", "Man...ager"},
        {std::string(28, 'x'), std::string(28, 'x') + "..."}, // 31 characters: below 32
        {std::string(29, 'x'), std::string(29, 'x')},
    };
    for (const Case& c : cases) {
        char text[40];
        strcpy(text, c.text.c_str());
        AppendEllipsis(text);
        EXPECT_EQ(std::string(text), c.expected) << c.text;
    }
}

// The picker is started before the scan with action 1 and the service entry,
// and ended at exit with action 2.
TEST_F(ToolTable, PickerIsStartedAndEnded)
{
    AddTool("picker", "SELVANE.DLL");
    AddTool("multitool", "MULTI.MRT");
    Scan();
    std::vector<ToolLogEntry> log = Log("SELVANE.DLL");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(Value(log[0].message), kToolMsgInit);
    EXPECT_EQ(Value(log[0].argument), kPickerStart);
    EXPECT_EQ(ToolCount(), 4); // with MOLE
    EXPECT_EQ(EndSelvaner(), 1);
    EXPECT_EQ(GetModuleHandle("SELVANE.DLL"), 0);
    EXPECT_EQ(EndSelvaner(), 0);
}

// With a picker and no module the scan registers nothing and does not ask.
TEST_F(ToolTable, PickerWithoutModulesRegistersNothing)
{
    AddTool("picker", "SELVANE.DLL");
    Scan();
    EXPECT_EQ(ToolCount(), 0);
    char dir[256];
    GetToolDir(dir, sizeof dir);
    EXPECT_EQ(std::string(dir), toolDir_);
}

} // namespace

namespace {

// Without a tool directory the Open dialog asks for one; its Cancel button is
// "No Tools", and the program then runs without tools.
TEST_F(ToolTable, NoToolsChosenWhenTheDirectoryIsMissing)
{
    WriteProfileString(kProfileSection, kToolDirKey, nullptr);
    WriteProfileString(kProfileSection, "HelpFile", "mardel.hlp");
    WinplatTestPressInNextDialog(2);
    EXPECT_EQ(LocateToolDir(1), 0);
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 0);
    char help[64];
    GetProfileString(kProfileSection, "HelpFile", "", help, sizeof help);
    EXPECT_STREQ(help, "mardel.hlp");
    // A headless start has no user to answer: it asks nothing and runs
    // without tools.
    WinplatTestPressInNextDialog(2);
    StartTools();
    EXPECT_EQ(ToolCount(), 0);
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 1);
    WinplatTestResetUser();
}

} // namespace

namespace {

// Service 845 reaches the Open dialog with a tool's hook: the hook sees the
// dialog, the template comes back filled, and a cancel answers 0.
UINT gHookMessages = 0;
UINT CountingHook(HWND, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG)
        ++gHookMessages;
    return 0;
}

TEST_F(ToolTable, OpenDialogServiceTakesAHook)
{
    ServiceCaller services(GetServiceEntry());
    OPENFILENAME ofn = {};
    char file[256] = "stale";
    char title[256] = "Pick";
    const char filter[] = "Tools\0*.mrt\0";
    gHookMessages = 0;
    WinplatTestPressInNextDialog(IDCANCEL);
    EXPECT_EQ(services.ShowOpenFileDialog(&ofn, toolDir_.c_str(), file, title, filter, &CountingHook), 0);
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 0);
    EXPECT_EQ(gHookMessages, 1u);
    EXPECT_EQ(ofn.lStructSize, sizeof(OPENFILENAME));
    EXPECT_EQ(ofn.Flags & OFN_ENABLEHOOK, static_cast<DWORD>(OFN_ENABLEHOOK));
    EXPECT_STREQ(file, "");
    WinplatTestResetUser();
}

} // namespace

namespace {

// The OLE library's tool keeps its menu item usable only while a document is
// open (message 18 names the item by its hook-table entry).
TEST_F(ToolTable, OleToolEnablesItsItemWithOpenDocuments)
{
    HINSTANCE ole = LoadLibrary(MrsolePath().c_str());
    ASSERT_GE(ole, 32);
    AddTool("multitool", "A.MRT");
    Scan();
    int16_t mole = IndexOf("MOLE");
    ASSERT_GE(mole, 0);
    HMENU menu = CreatePopupMenu();
    for (UINT id : {1u, 2u, 3u})
        AppendMenu(menu, MF_STRING | MF_GRAYED, id, "Item");
    MenuHookEntry entries[2] = {{FourCharCodeOf("MLT1"), 0, 5, 1},
                                {FourCharCodeOf("MOLE"), static_cast<uint32_t>(menu), 5, 2}};
    Handle table = NewHandle(sizeof entries, GMEM_MOVEABLE);
    memcpy(HLock(table), entries, sizeof entries);
    void* data = reinterpret_cast<void*>(static_cast<uintptr_t>(table));

    SetAppGlobalShort(28, 0);
    EXPECT_EQ(SendToolMessage(mole, data, kToolMsgMenuState, 1), 0);
    EXPECT_NE(GetMenuState(menu, 1, MF_BYPOSITION) & MF_GRAYED, 0u);
    SetAppGlobalShort(28, 1);
    SendToolMessage(mole, data, kToolMsgMenuState, 1);
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION) & MF_GRAYED, 0u);
    EXPECT_NE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED, 0u);
    // An entry index past the table touches nothing.
    SendToolMessage(mole, data, kToolMsgMenuState, 2);
    SetAppGlobalShort(28, 0);
    DisposeHandle(table);
    DestroyMenu(menu);
    ResetHost();
    FreeLibrary(ole);
}

} // namespace
