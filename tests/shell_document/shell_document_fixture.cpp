#include "tests/shell_document/shell_document_fixture.h"

#include <cstring>

#include "basalt/basalt.h"
#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/record_store.h"
#include "core/services.h"
#include "document/document_windows.h"
#include "print/page_grid.h"
#include "render/draw_hooks.h"
#include "render/object_draw_table.h"
#include "render/port_procs.h"
#include "shell/controls/palette_background.h"
#include "shell/document/document_scroll_bar.h"
#include "shell/document/document_window.h"
#include "shell/document/view_window.h"
#include "win/testing/clock.h"
#include "win/testing/display.h"
#include "win/testing/memory.h"
#include "win/user.h"

namespace {

constexpr int32_t kVarMdiClient = 255;
constexpr int32_t kVarProgramInstance = 256;
constexpr int32_t kVarFrameWindow = 257;
constexpr int32_t kVarNextWindowStyle = 267;

LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND mdi = static_cast<HWND>(GetAppGlobalShort(kVarMdiClient));
    return DefFrameProc(hwnd, mdi, message, wParam, lParam);
}

} // namespace

void ShellDocumentTest::SetUp()
{
    WinplatSetTestClock(100000);
    MakeServiceThunk();
    std::memset(static_cast<void*>(&ActiveDocument()), 0, sizeof(ActiveDocumentBlock));
    TheDocRecordStore() = DocRecordStore{};
    ResetDocumentList();
    InitPortProcs();
    InitObjectDrawProcs();
    InitDrawHooks();
    SetAppGlobalShort(kVarNextWindowStyle, 0);

    WNDCLASS wc{};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = kInstance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "TestFrame";
    ASSERT_NE(RegisterClass(&wc), 0);
    ASSERT_NE(RegisterDocClass(kInstance), 0);
    ASSERT_NE(RegisterViewClass(kInstance), 0);
    ASSERT_NE(RegisterDocumentScrollBar(kInstance), 0);

    frame = CreateWindow("TestFrame", "Mardel", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                         640, 480, 0, 0, kInstance, nullptr);
    ASSERT_NE(frame, 0);
    CLIENTCREATESTRUCT ccs{0, 0x2000};
    RECT area;
    GetClientRect(frame, &area);
    client = CreateWindow("MDIClient", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, area.right,
                          area.bottom, frame, static_cast<HMENU>(1), kInstance, &ccs);
    ASSERT_NE(client, 0);
    SetAppGlobalShort(kVarFrameWindow, static_cast<int16_t>(frame));
    SetAppGlobalShort(kVarMdiClient, static_cast<int16_t>(client));
    SetAppGlobalShort(kVarProgramInstance, static_cast<int16_t>(kInstance));
    SetActiveWindow(frame);
    // As start-up makes it when the scroll-bar colour is not the patterned grey.
    background = CreateSolidBrush(GetSysColor(COLOR_SCROLLBAR));
    SetPaletteBackgroundBrush(background);
}

void ShellDocumentTest::TearDown()
{
    WinplatResetMemoryTesting();
    SetPaletteBackgroundBrush(0);
    DeleteObject(background);
    for (HWND window : documents) {
        if (LoadDocumentState(window))
            DisposeDocumentData(window);
    }
    std::memset(static_cast<void*>(&ActiveDocument()), 0, sizeof(ActiveDocumentBlock));
    WinplatTestResetUser();
    SetAppGlobalShort(258, 0);
    ResetDocumentList();
    InitBasalt(nullptr);
    FreeServiceThunk();
    WinplatUseRealClock();
}

HWND ShellDocumentTest::NewDocument(int16_t columns, int16_t rows)
{
    if (HWND active = GetActiveDocWindow())
        SaveDocumentState(active);
    ClearDocumentGlobals();
    EXPECT_EQ(InitDocumentDefaults(kMakeNewStorage), 0);
    PageGeometry page{};
    SetDefaultPage(&page);
    StoreActivePageGeometry(page);
    TheDocumentState().pageColumns = columns;
    TheDocumentState().pageRows = rows;
    HWND window = CreateDocumentWindow();
    EXPECT_NE(window, 0);
    if (window)
        documents.push_back(window);
    return window;
}

void ShellDocumentTest::SetClientSize(HWND window, int width, int height)
{
    if (IsZoomed(window))
        SendMessage(client, WM_MDIRESTORE, window, 0);
    RECT outer, inner;
    GetWindowRect(window, &outer);
    GetClientRect(window, &inner);
    int frameX = (outer.right - outer.left) - inner.right;
    int frameY = (outer.bottom - outer.top) - inner.bottom;
    SetWindowPos(window, 0, 0, 0, width + frameX, height + frameY, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

POINT ShellDocumentTest::ViewSize(HWND window)
{
    RECT area{};
    GetClientRect(GetDlgItem(window, kViewId), &area);
    return POINT{area.right, area.bottom};
}

RECT ShellDocumentTest::ChildRect(HWND window, int id)
{
    RECT r{};
    HWND child = GetDlgItem(window, id);
    if (!child)
        return r;
    GetWindowRect(child, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ScreenToClient(window, &corners[0]);
    ScreenToClient(window, &corners[1]);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}
