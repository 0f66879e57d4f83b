// Open, Paste, Place and Duplicate with memory running out at each allocation
// in turn: the open documents and the files stay as they were, the user is
// told, and no memory is left behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/document_state.h"
#include "document/document_windows.h"
#include "document/file_commands.h"
#include "document/file_commands_ole.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/selection.h"
#include "core/services.h"
#include "shell/document/document_window.h"
#include "shell/frame/clipboard_commands.h"
#include "tests/file_commands/file_commands_fixture.h"
#include "tests/support/alert_answer.h"
#include "tests/support/every_kind_objects.h"
#include "tests/support/memory_walk.h"
#include "win/commdlg.h"
#include "win/testing/dialog.h"
#include "win/gdi_metafile.h"
#include "win/user.h"
#include "win/user_clipboard.h"

using namespace file_test;
using memory_walk::DescribeActiveDocument;
using memory_walk::WalkAllocationFailures;

namespace {

constexpr UINT kOpenCommand = 258;
constexpr UINT kCopyCommand = 773;
constexpr UINT kPasteCommand = 774;
constexpr UINT kPlaceCommand = 259;
constexpr UINT kDuplicateCommand = 787;

// What the user was told during the attempt under way.
std::vector<std::string>& Told()
{
    static std::vector<std::string> told;
    return told;
}

// The file dialog takes the next step; every alert and box is read and
// answered with Enter.
BOOL AnswerTheUser()
{
    HWND active = GetActiveWindow();
    if (GetDlgItem(active, edt1) != 0 && !Steps().empty())
        return RunNextStep();
    if (alert_answer::gStage == 0)
        Told().push_back(memory_walk::ToldText(active));
    return alert_answer::PressEnter();
}

class CommandsShortOfMemoryTest : public FileCommandsTest {
protected:
    void SetUp() override
    {
        FileCommandsTest::SetUp();
        // As the program's start does once the frame exists.
        OleInitCore(GetServiceEntry());
        alert_answer::gStage = 0;
        WinplatTestSetIdleProc(AnswerTheUser);
    }
    void TearDown() override
    {
        WinplatResetMemoryTesting();
        // What was copied is let go, as closing the last document does when
        // the user does not keep it.
        WinplatTestPressInNextDialog(IDNO);
        OleRenderAllFormats();
        OleInitCore(nullptr);
        FileCommandsTest::TearDown();
    }

    void Command(UINT id)
    {
        Told().clear();
        SendMessage(frame, WM_COMMAND, id, 0);
    }

    // The open documents as a failed command must leave them: how many, which
    // is active, and the active one's layers and objects.
    struct Documents {
        int16_t count;
        HWND active;
        std::vector<std::vector<uint8_t>> description;
        bool operator==(const Documents&) const = default;
    };
    static Documents Now() { return {OpenDocumentCount(), GetActiveDocWindow(), DescribeActiveDocument()}; }

    // Edit commands first try a 70,000-byte block and do nothing, silently,
    // when it is refused.
    static bool RefusedByTheMemoryGuard(DWORD nth)
    {
        return nth == 1 && memory_walk::LastAttempt().lastRequest == 70000 && Told().empty();
    }

    void ExpectToldOfMemory(DWORD nth, const std::string& expected)
    {
        if (RefusedByTheMemoryGuard(nth))
            return;
        bool found = false;
        for (const std::string& told : Told())
            found = found || told.find(expected) != std::string::npos;
        EXPECT_TRUE(found) << "told \"" << (Told().empty() ? "nothing" : Told().back()) << "\" at " << nth;
    }

    static void SelectEverything(const std::vector<int16_t>& ids)
    {
        DeselectAll();
        for (int16_t id : ids)
            AddToSelection(id);
    }

    static void PutOnClipboard(UINT format, HANDLE data)
    {
        ASSERT_TRUE(OpenClipboard(0));
        EmptyClipboard();
        SetClipboardData(format, data);
        CloseClipboard();
    }

    static HGLOBAL Block(const void* bytes, size_t size)
    {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(size));
        std::memcpy(GlobalLock(block), bytes, size);
        GlobalUnlock(block);
        return block;
    }

    // Pastes with every allocation refused in turn; answers where it completed.
    DWORD WalkPaste(int16_t variant, const std::string& told)
    {
        const Documents before = Now();
        const int objects = CountObjects();
        return WalkAllocationFailures(
            600,
            [&] {
                Told().clear();
                PasteCommand(0, variant);
                return CountObjects() > objects;
            },
            [&](DWORD nth) {
                EXPECT_TRUE(Now() == before) << "the document changed at " << nth;
                ExpectToldOfMemory(nth, told);
            });
    }
};

TEST_F(CommandsShortOfMemoryTest, DuplicateLeavesTheDocumentAsItWas)
{
    const std::vector<int16_t> ids = every_kind::AddObjects();
    SelectEverything(ids);
    const Documents before = Now();
    const int objects = CountObjects();

    const DWORD doneAt = WalkAllocationFailures(
        600,
        [&] {
            Command(kDuplicateCommand);
            return CountObjects() > objects;
        },
        [&](DWORD nth) {
            EXPECT_TRUE(Now() == before) << "the document changed at " << nth;
            ExpectToldOfMemory(nth, "-108");
        });
    EXPECT_GT(doneAt, 1u) << "a duplicate allocates";
    EXPECT_EQ(CountObjects(), objects + static_cast<int>(ids.size()));
    EXPECT_EQ(GetChildObject(kSelectionObject, -1), static_cast<int16_t>(ids.size()));
}

TEST_F(CommandsShortOfMemoryTest, OpenLeavesTheOpenDocumentAndTheFileAsTheyWere)
{
    every_kind::AddObjects(7000);
    ASSERT_EQ(SaveInPlace(Dos(folder.file("SAVED.MRS"))), 0);
    // The same bytes under a name no open document has.
    const std::string path = folder.file("EVERY.MRS");
    WriteBytes(path, ReadBytes(folder.file("SAVED.MRS")));
    const std::vector<uint8_t> file = ReadBytes(path);
    ASSERT_EQ(NewDocument(1), 0);
    AddRectangle(5, 5, 25, 25);
    const Documents before = Now();

    const DWORD openedAt = WalkAllocationFailures(
        2000,
        [&] {
            Steps().clear();
            ChooseInFileDialog(Dos(path));
            Command(kOpenCommand);
            return OpenDocumentCount() > before.count;
        },
        [&](DWORD nth) {
            EXPECT_TRUE(Now() == before) << "the documents changed at " << nth;
            EXPECT_EQ(ReadBytes(path), file) << nth;
            EXPECT_FALSE(Told().empty()) << "nothing told at " << nth;
        });
    EXPECT_GT(openedAt, 1u) << "an open allocates";
    EXPECT_EQ(ReadBytes(path), file);
}

TEST_F(CommandsShortOfMemoryTest, PasteOfCopiedObjectsLeavesTheDocumentAsItWas)
{
    const std::vector<int16_t> ids = every_kind::AddObjects(7000);
    SelectEverything(ids);
    Command(kCopyCommand);
    ASSERT_TRUE(Told().empty()) << Told().front();
    // The copy is rendered once, when it is first asked for.
    ASSERT_TRUE(OpenClipboard(0));
    ASSERT_NE(GetClipboardData(RegisterClipboardFormat("Native")), 0);
    CloseClipboard();
    DeselectAll();
    EXPECT_GT(WalkPaste(0, "Unable To Paste"), 1u);
}

TEST_F(CommandsShortOfMemoryTest, PasteOfADibLeavesTheDocumentAsItWas)
{
    AddRectangle(5, 5, 25, 25);
    const std::vector<uint8_t> dib = SolidDib(8, 6, RGB(200, 10, 10));
    PutOnClipboard(CF_DIB, Block(dib.data(), dib.size()));
    EXPECT_GT(WalkPaste(0, "Unable To Paste"), 1u);
}

TEST_F(CommandsShortOfMemoryTest, PasteOfAPictureLeavesTheDocumentAsItWas)
{
    AddRectangle(5, 5, 25, 25);
    HDC dc = CreateMetaFile(nullptr);
    Rectangle(dc, 0, 0, 50, 50);
    METAFILEPICT picture{MM_ANISOTROPIC, 2000, 1000, CloseMetaFile(dc)};
    PutOnClipboard(CF_METAFILEPICT, Block(&picture, sizeof picture));
    EXPECT_GT(WalkPaste(1, "Unable To Paste"), 1u);
}

TEST_F(CommandsShortOfMemoryTest, PasteOfTextLeavesTheDocumentAsItWas)
{
    AddRectangle(5, 5, 25, 25);
    const char text[] = "two\r\nlines";
    PutOnClipboard(CF_TEXT, Block(text, sizeof text));
    EXPECT_GT(WalkPaste(0, "Unable To Paste"), 1u);
}

// A place makes some 650 allocations, each attempt a new document with its
// alerts: the walk is cut in two halves that run side by side.
class PlaceShortOfMemoryTest : public CommandsShortOfMemoryTest {
protected:
    // Walks Place from the nth allocation on; where it completed, 0 when not
    // by `last`.
    DWORD WalkPlace(DWORD first, DWORD last)
    {
        every_kind::AddObjects(7000);
        const std::string path = folder.file("PLACED.MRS");
        EXPECT_EQ(SaveInPlace(Dos(path)), 0);
        const std::vector<uint8_t> file = ReadBytes(path);
        EXPECT_EQ(NewDocument(1), 0);
        AddRectangle(5, 5, 25, 25);
        const Documents before = Now();
        const DWORD placedAt = WalkAllocationFailures(
            last,
            [&] {
                Steps().clear();
                ChooseInFileDialog(Dos(path));
                Command(kPlaceCommand);
                return LayerCount() > 1;
            },
            [&](DWORD nth) {
                EXPECT_TRUE(Now() == before) << "the documents changed at " << nth;
                EXPECT_EQ(ReadBytes(path), file) << nth;
                EXPECT_FALSE(Told().empty()) << "nothing told at " << nth;
            },
            first);
        EXPECT_EQ(ReadBytes(path), file);
        return placedAt;
    }
};

TEST_F(PlaceShortOfMemoryTest, FirstHalfLeavesTheDocumentAndTheFileAsTheyWere)
{
    EXPECT_EQ(WalkPlace(1, 325), 0u) << "a place makes more allocations: the halves need moving";
}

TEST_F(PlaceShortOfMemoryTest, SecondHalfLeavesTheDocumentAndTheFileAsTheyWere)
{
    EXPECT_GT(WalkPlace(326, 2000), 326u);
    EXPECT_EQ(LayerCount(), 2);
}

} // namespace
