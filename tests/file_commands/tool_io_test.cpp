// Import and export through a tool module that publishes a file type.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/tool_file_types.h"
#include "core/tool_loading.h"
#include "core/tool_table.h"
#include "document/document_state.h"
#include "document/document_windows.h"
#include "document/file_commands.h"
#include "document/file_commands_ole.h"
#include "document/object_table.h"
#include "document/place_command.h"
#include "document/selection.h"
#include "render/view_mapping.h"
#include "shell/document/document_window.h"
#include "tests/file_commands/file_commands_fixture.h"
#include "tests/support/test_layers.h"
#include "win/testing/display.h"
#include "win/commdlg.h"
#include "win/profile.h"
#include "win/testing/dialog.h"
#include "win/user.h"

using namespace file_test;

namespace {

class ToolFileTest : public FileCommandsTest {
protected:
    void SetUp() override
    {
        FileCommandsTest::SetUp();
        const std::string tools = folder.file("tools");
        std::filesystem::create_directories(tools);
        std::filesystem::copy_file(std::string(MARDEL_FIXTURE_BUILD_DIR) + "/iotool.mrt", tools + "/IOTOOL.MRT");
        WriteProfileString(kProfileSection, kToolDirKey, tools.c_str());
        {
            DirectoryKeeper keeper;
            ASSERT_EQ(LocateToolDir(0), 1);
            ASSERT_TRUE(CreateToolTable());
            ScanToolModules();
        }
        ASSERT_EQ(BuildFileTypeLists(), 0);
        iota = FindExportTypeByExtension("iot");
        ASSERT_LT(iota, SaveTypeCount());
    }
    void TearDown() override
    {
        FileCommandsTest::TearDown();
        UnloadTools();
        DisposeFileTypeLists();
        WriteProfileString(kProfileSection, kToolDirKey, nullptr);
    }
    // Picks the type `index` in the file dialog, then the name.
    void ChooseWithType(int index, const std::string& name, std::vector<int> then = {})
    {
        Steps().push_back([index, name, then] {
            HWND dialog = GetActiveWindow();
            SendDlgItemMessage(dialog, cmb1, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
            SetDlgItemText(dialog, edt1, name.c_str());
            PostMessage(dialog, WM_COMMAND, IDOK, 0);
            for (int id : then)
                WinplatTestPressInNextDialog(id);
        });
    }

    int16_t iota = 0;
};

} // namespace

TEST_F(ToolFileTest, AFileTheToolTakesOpensAsAnImportedDocument)
{
    AddRectangle(0, 0, 10, 10);
    WriteBytes(folder.file("note.iot"), {'I', 'O', 'T', 'A', 1, 2, 3});
    ChooseInFileDialog(Dos(folder.file("note.iot")));
    EXPECT_EQ(OpenDocumentCommand(), 0) << "an import counts as not saved";
    ASSERT_EQ(OpenDocumentCount(), 2);
    std::string path = TheDocumentState().filePath;
    EXPECT_EQ(WindowText(GetActiveDocWindow()), "Iota Text : " + path);
    int32_t type = TheDocumentState().fileTypeIndex;
    EXPECT_EQ(type, iota);

    // STOP: the tool refuses; nothing opens and nothing is said.
    WriteBytes(folder.file("stop.iot"), {'S', 'T', 'O', 'P'});
    ChooseInFileDialog(Dos(folder.file("stop.iot")));
    EXPECT_EQ(OpenDocumentCommand(), 0);
    EXPECT_EQ(OpenDocumentCount(), 2);
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 0);

    // A file no one takes: "Unable To Open Document."
    WriteBytes(folder.file("other.iot"), {'x', 'y', 'z', 'w', 'v'});
    ChooseInFileDialog(Dos(folder.file("other.iot")), {IDOK});
    EXPECT_EQ(OpenDocumentCommand(), 0);
    EXPECT_EQ(OpenDocumentCount(), 2);
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 0) << "the alert was shown";
}

TEST_F(ToolFileTest, SaveAsTheToolsTypeExportsAndARefusalLeavesNoFile)
{
    AddRectangle(0, 0, 10, 10);
    ChooseWithType(iota, Dos(folder.file("out.txt")));
    EXPECT_EQ(SaveDocumentCommand(1), 0);
    std::vector<uint8_t> written = ReadBytes(folder.file("OUT.IOT"));
    EXPECT_EQ(written, (std::vector<uint8_t>{'I', 'O', 'T', 'A'}));
    EXPECT_EQ(TheDocumentState().changeCount, 2) << "exported, not saved natively";
    EXPECT_STREQ(TheDocumentState().filePath, "") << "an export does not name the document";

    // The tool refuses with 2: the file goes, the old one comes back, no alert.
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    WriteBytes(folder.file("REFUSE.IOT"), old);
    ChooseWithType(iota, Dos(folder.file("REFUSE.IOT")), {IDYES});
    EXPECT_EQ(SaveDocumentCommand(1), 1);
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 0);
    EXPECT_EQ(ReadBytes(folder.file("REFUSE.IOT")), old);
    EXPECT_FALSE(Exists(folder.file("REFUSE.bak")));
    EXPECT_FALSE(Exists(folder.file("REFUSE.BAK")));
}

namespace {

// Queues a step that, once Place waits for its click (the document window
// holds the mouse), sends the input `send` makes; the step waits a few idle
// turns for the capture.
void WhenPlaceWaits(std::function<void()> send, int turns = 20)
{
    Steps().push_back([send, turns] {
        if (GetCapture() == 0) {
            if (turns > 0)
                WhenPlaceWaits(send, turns - 1);
            return;
        }
        send();
    });
}

void Gesture(POINT from, POINT to)
{
    WinplatTestMouseMove(from.x, from.y, 0);
    WinplatTestMouseButton(0, TRUE, 0);
    WinplatTestMouseMove(to.x, to.y, 0);
    WinplatTestMouseButton(0, FALSE, 0);
}

// The OLE library's entries, as the program's start makes them usable once
// the frame exists: the placed objects travel through its native form.
struct OleLibrary {
    OleLibrary() { OleInitCore(GetServiceEntry()); }
    ~OleLibrary() { OleInitCore(nullptr); }
};

POINT OnScreen(HWND view, int x, int y)
{
    POINT p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    ClientToScreen(view, &p);
    return p;
}

} // namespace

TEST_F(ToolFileTest, PlacedImportsLandAtTheClickOrFillTheDraggedRectangle)
{
    OleLibrary ole;
    WriteBytes(folder.file("shape.iot"), {'I', 'O', 'T', 'A', 'R'});
    struct Case {
        const char* what;
        POINT from, to;
        bool scaled;
    } cases[] = {
        {"a click places the shape at its size", {40, 30}, {40, 30}, false},
        {"a drag taller than 10 pixels scales it", {30, 20}, {130, 80}, true},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(NewDocument(1), 0);
        HWND view = GetActiveView();
        ASSERT_NE(view, 0);
        ChooseInFileDialog(Dos(folder.file("shape.iot")));
        const POINT from = OnScreen(view, c.from.x, c.from.y), to = OnScreen(view, c.to.x, c.to.y);
        bool sent = false;
        WhenPlaceWaits([from, to, &sent] {
            Gesture(from, to);
            sent = true;
        });
        EXPECT_EQ(PlaceCommand(), 0) << c.what;
        EXPECT_TRUE(sent) << c.what;
        ASSERT_EQ(CountSelected(), 1) << c.what;
        int16_t placed = GetSelectedObject(0);
        EXPECT_EQ(GetObjectRecord(placed)->kind, kKindRectangle);
        LongRect b;
        GetObjectLongRect(&b, placed);
        LongPt at;
        PointToLongPt(static_cast<int16_t>(c.from.x), static_cast<int16_t>(c.from.y), &at);
        EXPECT_EQ(b.left, at.h) << c.what;
        EXPECT_EQ(b.top, at.v) << c.what;
        if (c.scaled) {
            RECT band{static_cast<int16_t>(c.from.x), static_cast<int16_t>(c.from.y), static_cast<int16_t>(c.to.x),
                      static_cast<int16_t>(c.to.y)};
            LongRect target;
            RectToLongRect(&band, &target);
            EXPECT_EQ(b.right, target.right) << c.what;
            EXPECT_EQ(b.bottom, target.bottom) << c.what;
        } else {
            EXPECT_EQ(b.right - b.left, 40 << 16) << c.what;
            EXPECT_EQ(b.bottom - b.top, 20 << 16) << c.what;
        }
    }
}

TEST_F(ToolFileTest, EscWhileWaitingForThePlacementClickChangesNothing)
{
    OleLibrary ole;
    WriteBytes(folder.file("shape.iot"), {'I', 'O', 'T', 'A', 'R'});
    ASSERT_EQ(NewDocument(1), 0);
    TheDocumentState().changeCount = 0;
    ChooseInFileDialog(Dos(folder.file("shape.iot")));
    WhenPlaceWaits([] {
        SetFocus(GetCapture()); // the keys go to the document window
        WinplatTestKey(VK_ESCAPE, TRUE, 0);
        WinplatTestKey(VK_ESCAPE, FALSE, 0);
    });
    EXPECT_EQ(PlaceCommand(), 1);
    EXPECT_EQ(CountSelected(), 0);
    EXPECT_EQ(TestLayerIds(0).size(), 0u);
    EXPECT_EQ(TheDocumentState().changeCount, 0);
    EXPECT_EQ(GetCapture(), 0);
}
