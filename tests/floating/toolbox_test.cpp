// The toolbox and its buttons: which tool each commit makes current, the
// selection rules of the arrow and the point tools, the group buttons, the
// current-button mark, clicks without a document, and a tool module's own
// palette.
#include "tests/document/object_fixture.h"

#include <cstdlib>
#include <string>

#include "core/app_globals.h"
#include "core/four_char_code.h"
#include "core/tool_interface.h"
#include "core/tool_loading.h"
#include "core/tool_table.h"
#include "document/document_state.h"
#include "document/selection.h"
#include "shell/floating/float_places.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "shell/frame/frame_window.h"
#include "shell/palettes/tool_palettes.h"
#include "shell/palettes/tool_selection.h"
#include "shell/palettes/toolbox.h"
#include "tests/support/temp_dir.h"
#include "tests/tool_host/multitool_scan.h"
#include "win/testing/clock.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

constexpr int32_t kVarCurrentTool = 6;
constexpr int32_t kVarActiveDocWindow = 258;
constexpr HINSTANCE kInstance = 0x0042;

LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class Toolbox : public ObjectDocument {
protected:
    void SetUp() override
    {
        ObjectDocument::SetUp();
        WinplatSetTestClock(100000);
        WNDCLASS wc{};
        wc.lpfnWndProc = FrameProc;
        wc.hInstance = kInstance;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        wc.lpszClassName = "ToolboxFrame";
        ASSERT_NE(RegisterClass(&wc), 0);
        ASSERT_TRUE(RegisterFloatClasses(kInstance));
        frame = CreateWindow("ToolboxFrame", "Mardel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, 0, 0,
                             kInstance, nullptr);
        ASSERT_NE(frame, 0);
        SetAppGlobalShort(kAppGlobalFrameWindow, static_cast<int16_t>(frame));
        toolbox = CreateToolbox(frame);
        ASSERT_NE(toolbox, 0);
        SetToolboxDefaults();
        SetAppGlobalShort(kVarCurrentTool, 1);
        SetAppGlobalLong(kAppGlobalCurrentToolCode, 0);
        WinplatTestRunUntilIdle();
    }
    void TearDown() override
    {
        CloseAllFloatWindows();
        SetToolboxWindow(0);
        SetAppGlobalShort(kVarActiveDocWindow, 0);
        SetAppGlobalShort(kAppGlobalFrameWindow, 0);
        WinplatTestResetUser();
        WinplatUseRealClock();
        ObjectDocument::TearDown();
    }
    static int16_t Tool()
    {
        return GetAppGlobalShort(kVarCurrentTool);
    }
    int16_t ToolboxValue()
    {
        PaletteLayout layout{};
        GetPaletteWindowWords(toolbox, &layout);
        return layout.value;
    }
    static int32_t Commit(uint16_t id)
    {
        return DispatchToolButton(kPaletteCommit, id, nullptr, nullptr);
    }
    HWND frame = 0;
    HWND toolbox = 0;
};

TEST_F(Toolbox, EachButtonMakesItsToolCurrentAndTakesTheMark)
{
    struct Case {
        int16_t cell;
        int16_t tool;
    };
    const Case cases[] = {{2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {10, 8}, {11, 9}, {12, 10},
                          {13, 25}, {14, 26}, {1, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(Commit(static_cast<uint16_t>(0x0800 | c.cell)), 1) << "cell " << c.cell;
        EXPECT_EQ(Tool(), c.tool) << "cell " << c.cell;
        EXPECT_EQ(ToolboxValue(), c.cell);
    }
    EXPECT_EQ(TheDocumentState().freehandResult, 1) << "the freehand default stays";
}

TEST_F(Toolbox, TheArrowKeepsTheSelectionOnlyAfterThePointTools)
{
    struct Case {
        int16_t from;
        bool kept;
    };
    const Case cases[] = {{9, true}, {10, true}, {4, false}, {2, false}};
    for (const Case& c : cases) {
        int16_t object = MakeObject(kKindRectangle);
        AddToSelection(object);
        SetAppGlobalShort(kVarCurrentTool, c.from);
        Commit(0x0801);
        EXPECT_EQ(CountSelected() == 1, c.kept) << "from tool " << c.from;
        DeselectAll();
    }
    // SetCurrentTool never deselects.
    AddToSelection(MakeObject(kKindOval));
    SetAppGlobalShort(kVarCurrentTool, 4);
    SetCurrentTool(1);
    EXPECT_EQ(CountSelected(), 1);
    EXPECT_EQ(Tool(), 1);
    EXPECT_EQ(ToolboxValue(), 1);
}

TEST_F(Toolbox, ShapeToolsDeselectButABuiltinToolKeepsTheModuleCode)
{
    AddToSelection(MakeObject(kKindRectangle));
    SetAppGlobalLong(kAppGlobalCurrentToolCode, static_cast<intptr_t>(FourCharCodeOf("ABCD")));
    Commit(0x0806);
    EXPECT_EQ(CountSelected(), 0);
    EXPECT_EQ(Tool(), 6);
    EXPECT_EQ(static_cast<uint32_t>(GetAppGlobalLong(kAppGlobalCurrentToolCode)), FourCharCodeOf("ABCD"));
}

TEST_F(Toolbox, PaintAndVariantButtonsMoveTheGroupButton)
{
    SetAppGlobalShort(kVarCurrentTool, 4);
    EXPECT_EQ(Commit(0x1007), 1);
    EXPECT_EQ(Tool(), 17);
    EXPECT_EQ(TheDocumentState().toolBeforeEraser, 4) << "the eraser remembers the tool it replaced";
    EXPECT_EQ(TheDocumentState().paintGroupItem, 7);
    EXPECT_EQ(ToolboxValue(), 9) << "the paint group button is marked";
    Commit(0x3003);
    EXPECT_EQ(Tool(), 12);
    EXPECT_EQ(GetMarqueeVariant(), 3);
    EXPECT_EQ(TheDocumentState().paintGroupItem, 2);
    // Committing the group button commits its remembered item.
    Commit(0x0801);
    Commit(0x0809);
    EXPECT_EQ(Tool(), 12);
    EXPECT_EQ(ToolboxValue(), 9);
}

TEST_F(Toolbox, EmptyGroupButtonsDoNothing)
{
    UpdateToolKindFlags();
    EXPECT_EQ(TheDocumentState().objectGroupItem, 0);
    EXPECT_EQ(TheDocumentState().effectGroupItem, 0);
    EXPECT_EQ(DispatchToolButton(kPalettePress, 0x0808, nullptr, nullptr), 0);
    EXPECT_EQ(DispatchToolButton(kPalettePress, 0x0810, nullptr, nullptr), 0);
    EXPECT_EQ(Commit(0x0808), 0);
    EXPECT_EQ(Tool(), 1);
    EXPECT_EQ(ButtonIdForTool(8, 0), 0x080A);
    EXPECT_EQ(ButtonIdForTool(17, 0), 0x1007);
    EXPECT_EQ(ButtonIdForTool(52, 0), 0) << "a module tool needs its code";
}

TEST_F(Toolbox, ClicksNeedAnActiveDocument)
{
    POINT rectangle{13, 18 * 3 + 9};
    ClientToScreen(toolbox, &rectangle);
    WinplatTestMouseMove(rectangle.x, rectangle.y, 0);
    WinplatTestMouseButton(0, TRUE, 0);
    WinplatTestMouseButton(0, FALSE, 0);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(Tool(), 1);
    SetAppGlobalShort(kVarActiveDocWindow, static_cast<int16_t>(frame));
    WinplatTestMouseButton(0, TRUE, 0);
    WinplatTestMouseButton(0, FALSE, 0);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(Tool(), 4);
    EXPECT_EQ(ToolboxValue(), 4);
    const char* folder = std::getenv("MARDEL_PICTURES");
    if (folder != nullptr)
        WinplatTestSaveScreen((std::string(folder) + "/toolbox.png").c_str());
}

TEST_F(Toolbox, TheToolboxEntersItsPalettesInTheBuiltinTable)
{
    EXPECT_EQ(BuiltinPaletteProc(0), ToolboxPaletteProc);
    EXPECT_EQ(BuiltinPaletteProc(1), PaintToolsPaletteProc);
    EXPECT_EQ(BuiltinPaletteProc(14), MarqueePaletteProc);
    // A torn-off Paint Tools palette holds the eight built-in paint tools.
    HWND floating = CreatePaletteWindow(PaintToolsPaletteProc, POINT{200, 100});
    ASSERT_NE(floating, 0);
    HWND content = FloatContentWindow(floating);
    EXPECT_EQ(ToolPaletteContent(kGroupPaint), content);
    PaletteLayout layout{};
    GetPaletteWindowWords(content, &layout);
    EXPECT_EQ(layout.count, 8);
    EXPECT_EQ(layout.columns, 2);
    EXPECT_EQ(layout.rows, 4);
    RECT place;
    GetWindowRect(floating, &place);
    DestroyWindow(floating);
    EXPECT_EQ(ToolPaletteContent(kGroupPaint), 0);
    EXPECT_EQ(ToolPaletteLastPlace(kGroupPaint).left, place.left) << "kept for the Window menu";
}

} // namespace


namespace {

// A tool module's own palette of three cells; cell 2 has a picture. The cell
// being chosen (1076) is the one it names current (1075).
int16_t gPreparedCell = 0;

LRESULT ModulePaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kPalettePrepareTool:
        gPreparedCell = static_cast<int16_t>(wParam);
        return 0;
    case kPaletteFirstHighlight:
        return gPreparedCell;
    case kPaletteFillRecord:
        ToolModulePaletteProc(window, message, wParam, lParam);
        reinterpret_cast<FloatWindowRecord*>(lParam)->paletteId = static_cast<int32_t>(FourCharCodeOf("MLT2"));
        return 0;
    case kPaletteDescribe:
        ToolModulePaletteProc(window, message, wParam, lParam);
        reinterpret_cast<PaletteLayout*>(lParam)->count = 3;
        reinterpret_cast<PaletteLayout*>(lParam)->columns = 3;
        reinterpret_cast<PaletteLayout*>(lParam)->rows = 1;
        return 0;
    case kPaletteToolBitmap:
        return wParam == 2 ? static_cast<LRESULT>(CreateBitmap(25, 17, 1, 1, nullptr)) : 0;
    default:
        return ToolModulePaletteProc(window, message, wParam, lParam);
    }
}

class ModulePalette : public Toolbox {
protected:
    void SetUp() override
    {
        Toolbox::SetUp();
        ScanMultitool(dirs.file("tools"));
    }
    void TearDown() override
    {
        CloseAllFloatWindows();
        UnloadTools();
        Toolbox::TearDown();
    }
    TempDir dirs;
};

TEST_F(ModulePalette, ACommittedCellMakesTheToolCurrentWithTheCellsPicture)
{
    HWND floating = CreatePaletteWindow(ModulePaletteProc, POINT{200, 100});
    ASSERT_NE(floating, 0);
    HWND content = FloatContentWindow(floating);
    ToolRecord* record = ToolRecordAt(FindToolIndex(FourCharCodeOf("MLT2")));
    ASSERT_NE(record, nullptr);
    uint32_t before = record->icon;
    AddToSelection(MakeObject(kKindRectangle));
    EXPECT_EQ(SendMessage(content, kPaletteCommit, 2, 0), 1);
    // The record is packed: its fields are read by value.
    uint32_t after = record->icon;
    EXPECT_NE(after, before) << "the cell's picture becomes the tool's icon";
    EXPECT_NE(after, 0u);
    EXPECT_EQ(static_cast<uint32_t>(GetAppGlobalLong(kAppGlobalCurrentToolCode)), FourCharCodeOf("MLT2"));
    EXPECT_EQ(CountSelected(), 0);
    EXPECT_EQ(PaletteGetValue(content), 2);
    // A cell without a picture keeps the icon but still makes the tool current.
    SetAppGlobalShort(kVarCurrentTool, 1);
    EXPECT_EQ(SendMessage(content, kPaletteCommit, 3, 0), 1);
    uint32_t kept = record->icon;
    EXPECT_EQ(kept, after);
    EXPECT_NE(Tool(), 1);
    EXPECT_EQ(SendMessage(content, kPaletteCommit, 0, 0), 0) << "cell 0 commits nothing";
}

} // namespace
