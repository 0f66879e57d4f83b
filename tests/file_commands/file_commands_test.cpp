#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/resource.h>

#include "core/app_globals.h"
#include "core/tool_file_types.h"
#include "document/document_state.h"
#include "document/document_windows.h"
#include "document/file_commands.h"
#include "document/file_dialogs.h"
#include "document/object_table.h"
#include "shell/document/document_window.h"
#include "shell/frame/frame_window.h"
#include "tests/file_commands/file_commands_fixture.h"
#include "win/commdlg.h"
#include "win/global_memory.h"
#include "win/profile.h"
#include "win/testing/dialog.h"
#include "win/testing/memory.h"
#include "win/user.h"

using namespace file_test;

namespace {

constexpr int32_t kVarOpenDocuments = 28;

// The file in `folder` spelt like `name` without regard to case, "" none.
std::string FindIgnoringCase(const std::string& folder, const std::string& name)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string found = entry.path().filename().string();
        if (strcasecmp(found.c_str(), name.c_str()) == 0)
            return entry.path().string();
    }
    return "";
}

LongRect ObjectBounds(int16_t id)
{
    LongRect bounds{};
    GetObjectLongRect(&bounds, id);
    return bounds;
}

// The first object listed in the active document, 0 none.
int16_t FirstObject()
{
    for (int16_t id = 2; id < TheDocumentState().objectCount; ++id) {
        const ObjectRecord* record = GetObjectRecord(id);
        if (record != nullptr && record->kind == kKindRectangle)
            return id;
    }
    return 0;
}

} // namespace

TEST_F(FileCommandsTest, SaveAsWritesTheChosenTypeAndOpenBringsTheObjectBack)
{
    AddRectangle(10, 20, 110, 70);
    HWND window = GetActiveDocWindow();
    EXPECT_EQ(WindowText(window), "Mardel : NEW_1");

    // A name typed with another extension is saved with the native one, in
    // upper case.
    ChooseInFileDialog(Dos(folder.file("drawing.txt")));
    ASSERT_EQ(SaveDocumentCommand(1), 0);
    std::string saved = FindIgnoringCase(folder.path(), "drawing.mrs");
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(std::filesystem::path(saved).filename(), "DRAWING.MRS");
    EXPECT_FALSE(Exists(folder.file("drawing.txt")));
    // The whole path in upper case.
    std::string dosPath = Dos(folder.file("drawing.mrs"));
    for (char& c : dosPath)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    EXPECT_STREQ(TheDocumentState().filePath, dosPath.c_str());
    EXPECT_EQ(WindowText(window), "Mardel : " + dosPath);
    EXPECT_EQ(TheDocumentState().changeCount, 1);
    // Save of the unchanged native document does nothing.
    EXPECT_EQ(SaveDocumentCommand(0), 1);

    SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(OpenDocumentCount(), 0);

    ChooseInFileDialog(dosPath);
    EXPECT_EQ(OpenDocumentCommand(), 1);
    ASSERT_EQ(OpenDocumentCount(), 1);
    EXPECT_EQ(CountObjects(), 1);
    int16_t id = FirstObject();
    ASSERT_NE(id, 0);
    LongRect bounds = ObjectBounds(id);
    EXPECT_EQ(bounds.left, 10 << 16);
    EXPECT_EQ(bounds.top, 20 << 16);
    EXPECT_EQ(bounds.right, 110 << 16);
    EXPECT_EQ(bounds.bottom, 70 << 16);
    // The dialog names the file as the disk spells it.
    std::string opened = TheDocumentState().filePath;
    EXPECT_EQ(strcasecmp(opened.c_str(), dosPath.c_str()), 0) << opened;
    EXPECT_EQ(WindowText(GetActiveDocWindow()), "Mardel : " + opened);
    EXPECT_EQ(TheDocumentState().changeCount, 1);
}

TEST_F(FileCommandsTest, SaveAsOverAnExistingFileAsksAndKeepsTheOldOneAsBackup)
{
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    WriteBytes(folder.file("PLAN.MRS"), old);
    AddRectangle(0, 0, 50, 50);

    // No to "Overwrite Existing File ?" is a cancel: nothing is touched.
    ChooseInFileDialog(Dos(folder.file("PLAN.MRS")), {IDNO});
    EXPECT_EQ(SaveDocumentCommand(1), 1);
    EXPECT_EQ(LastMessageBoxText(), "Overwrite Existing File ?");
    EXPECT_EQ(ReadBytes(folder.file("PLAN.MRS")), old);
    EXPECT_FALSE(Exists(folder.file("PLAN.bak")));
    EXPECT_EQ(TheDocumentState().filePath[0], '\0');

    // Yes: the old file becomes PLAN.BAK and the document is written.
    ChooseInFileDialog(Dos(folder.file("PLAN.MRS")), {IDYES});
    EXPECT_EQ(SaveDocumentCommand(1), 0);
    std::string backup = FindIgnoringCase(folder.path(), "plan.bak");
    ASSERT_FALSE(backup.empty());
    EXPECT_EQ(ReadBytes(backup), old);
    std::vector<uint8_t> written = ReadBytes(folder.file("PLAN.MRS"));
    EXPECT_GT(written.size(), 100u);
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 0);
}

TEST_F(FileCommandsTest, ASaveThatFailsMidwayKeepsThePreviousFile)
{
    AddRectangle(0, 0, 50, 50);
    const std::string path = folder.file("keep.mrs");
    ASSERT_EQ(SaveInPlace(Dos(path)), 0);
    const std::vector<uint8_t> before = ReadBytes(path);
    ASSERT_GT(before.size(), 1000u);

    for (int i = 0; i < 20; ++i)
        AddRectangle(static_cast<int16_t>(i), 0, 50, 50);
    int16_t counter = TheDocumentState().changeCount;
    {
        // The disk fills up after half the old file's size.
        FileSizeLimit full(before.size() / 2);
        WinplatTestPressInNextDialog(IDOK);
        EXPECT_EQ(SaveDocumentCommand(0), 1);
    }
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 0) << "the failure was reported";
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_FALSE(Exists(folder.file("keep.bak")));
    EXPECT_EQ(TheDocumentState().changeCount, counter) << "the document still counts as changed";

    // With room again the same save goes through and keeps a backup.
    EXPECT_EQ(SaveDocumentCommand(0), 0);
    EXPECT_GT(ReadBytes(path).size(), before.size());
    EXPECT_EQ(ReadBytes(folder.file("keep.bak")), before);
}

TEST_F(FileCommandsTest, ClosingAChangedDocumentAsks)
{
    AddRectangle(0, 0, 50, 50);
    HWND window = GetActiveDocWindow();

    WinplatTestPressInNextDialog(IDCANCEL);
    SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(LastMessageBoxText(), "Save Changes To : NEW_1 ?");
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(DocumentCloseRefused(), 1);
    EXPECT_EQ(CountObjects(), 1);

    // Yes runs Save, whose dialog is cancelled: the close is cancelled too.
    WinplatTestPressInNextDialog(IDYES);
    CancelFileDialog();
    SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window));

    WinplatTestPressInNextDialog(IDNO);
    SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(OpenDocumentCount(), 0);
    EXPECT_EQ(GetActiveDocWindow(), 0);
}

TEST_F(FileCommandsTest, CloseAllStopsAtACancelledPrompt)
{
    ShowWindow(frame, SW_SHOW);
    ASSERT_EQ(NewDocument(1), 0);
    AddRectangle(0, 0, 50, 50);
    HWND changed = GetActiveDocWindow();
    ASSERT_EQ(OpenDocumentCount(), 2);

    WinplatTestPressInNextDialog(IDCANCEL);
    EXPECT_EQ(CloseAllDocuments(), 1);
    EXPECT_TRUE(IsWindow(changed));
    EXPECT_EQ(OpenDocumentCount(), 1) << "the unchanged one closed without asking";

    WinplatTestPressInNextDialog(IDNO);
    EXPECT_EQ(CloseAllDocuments(), 0);
    EXPECT_EQ(OpenDocumentCount(), 0);
}

TEST_F(FileCommandsTest, ADamagedFileIsRefusedAndTheOpenDocumentStaysAsItWas)
{
    AddRectangle(5, 5, 25, 25);
    HWND window = GetActiveDocWindow();
    const int16_t counter = TheDocumentState().changeCount;
    const std::string damaged = folder.file("damaged.mrs");
    std::vector<uint8_t> bytes(600, 0xEE);
    WriteBytes(damaged, bytes);
    const std::string empty = folder.file("empty.mrs");
    WriteBytes(empty, {});

    struct Case {
        std::string path;
        std::string message; // a message box, or "" for the alert
    };
    const Case cases[] = {
        {damaged, ""},
        {empty, "File Cannot Be Opened For Read Operation"},
    };
    for (const Case& c : cases) {
        ChooseInFileDialog(Dos(c.path), {IDOK});
        EXPECT_EQ(OpenDocumentCommand(), 0) << c.path;
        EXPECT_EQ(WinplatTestPendingDialogPresses(), 0) << "something was shown for " << c.path;
        if (!c.message.empty()) {
            EXPECT_EQ(LastMessageBoxText(), c.message);
        }
        EXPECT_EQ(OpenDocumentCount(), 1);
        EXPECT_EQ(GetActiveDocWindow(), window);
        EXPECT_EQ(CountObjects(), 1);
        EXPECT_EQ(TheDocumentState().changeCount, counter);
    }
}

TEST_F(FileCommandsTest, OpeningAnOpenFileAsksForADuplicateCopy)
{
    AddRectangle(0, 0, 10, 10);
    const std::string dosPath = Dos(folder.file("twice.mrs"));
    ASSERT_EQ(SaveInPlace(dosPath), 0);
    HWND original = GetActiveDocWindow();

    ChooseInFileDialog(dosPath, {IDNO});
    EXPECT_EQ(OpenDocumentCommand(), 0);
    EXPECT_EQ(LastMessageBoxText(), "Open a Duplicate Copy of Document?");
    EXPECT_EQ(OpenDocumentCount(), 1);

    ChooseInFileDialog(dosPath, {IDYES});
    EXPECT_EQ(OpenDocumentCommand(), 1);
    ASSERT_EQ(OpenDocumentCount(), 2);
    HWND copy = GetActiveDocWindow();
    EXPECT_NE(copy, original);
    EXPECT_EQ(WindowText(copy), "Mardel Copy : " + dosPath);
    EXPECT_STREQ(TheDocumentState().filePath, "");
    EXPECT_EQ(CountObjects(), 1);
}

TEST_F(FileCommandsTest, SaveAsOntoAnotherOpenDocumentsPathMakesThatOneACopy)
{
    const std::string dosPath = Dos(folder.file("shared.mrs"));
    AddRectangle(0, 0, 10, 10);
    ASSERT_EQ(SaveInPlace(dosPath), 0);
    HWND first = GetActiveDocWindow();
    ASSERT_EQ(NewDocument(1), 0);
    AddRectangle(0, 0, 20, 20);

    ChooseInFileDialog(dosPath, {IDYES});
    ASSERT_EQ(SaveDocumentCommand(1), 0);
    std::string written = TheDocumentState().filePath;
    EXPECT_EQ(strcasecmp(written.c_str(), dosPath.c_str()), 0);
    EXPECT_STREQ(GetDocumentStatePtr(first, 0)->filePath, "");
    EXPECT_EQ(GetDocumentStatePtr(first, 0)->changeCount, 4);
    EXPECT_EQ(WindowText(first), "Mardel Copy : " + written);
}

TEST_F(FileCommandsTest, RevertReadsTheSavedFileAgain)
{
    AddRectangle(0, 0, 10, 10);
    const std::string path = folder.file("revert.mrs");
    ASSERT_EQ(SaveInPlace(Dos(path)), 0);

    // Unchanged since the save: nothing to revert, nothing asked.
    EXPECT_EQ(RevertDocumentCommand(), 0);
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 0);

    AddRectangle(0, 0, 30, 30);
    AddRectangle(0, 0, 40, 40);
    ASSERT_EQ(CountObjects(), 3);
    WinplatTestPressInNextDialog(IDNO);
    EXPECT_EQ(RevertDocumentCommand(), IDNO);
    EXPECT_EQ(CountObjects(), 3);

    WinplatTestPressInNextDialog(IDYES);
    EXPECT_EQ(RevertDocumentCommand(), 1);
    EXPECT_EQ(LastMessageBoxText(), "Discard Changes To " + Dos(path) + " ?");
    EXPECT_EQ(CountObjects(), 1);
    EXPECT_EQ(TheDocumentState().changeCount, 1);

    // A file that went away: "File Not Found." and the document stays.
    AddRectangle(0, 0, 30, 30);
    std::filesystem::remove(path);
    WinplatTestPressInNextDialog(IDYES);
    WinplatTestPressInNextDialog(IDOK);
    EXPECT_EQ(RevertDocumentCommand(), 0);
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 0);
    EXPECT_EQ(CountObjects(), 2);

    // A file damaged since: the alert, and the document on screen stays whole.
    WriteBytes(path, std::vector<uint8_t>(700, 0x5A));
    WinplatTestPressInNextDialog(IDYES);
    WinplatTestPressInNextDialog(IDOK);
    EXPECT_EQ(RevertDocumentCommand(), 0);
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 0);
    EXPECT_EQ(CountObjects(), 2);
}

TEST_F(FileCommandsTest, TheFiftyFirstDocumentIsRefusedBeforeAnyDialog)
{
    int16_t open = OpenDocumentCount();
    SetAppGlobalShort(kVarOpenDocuments, kMaxDocumentWindows);
    WinplatTestPressInNextDialog(IDOK);
    EXPECT_EQ(NewDocument(1), 1);
    EXPECT_EQ(LastMessageBoxText(), "The Maximum Number of Documents has been Opened.");
    WinplatTestPressInNextDialog(IDOK);
    EXPECT_EQ(OpenDocumentCommand(), 0);
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 0) << "only the box was shown, no file dialog";
    SetAppGlobalShort(kVarOpenDocuments, open);
    EXPECT_EQ(OpenDocumentCount(), 1);
}

TEST_F(FileCommandsTest, OpeningAPreferencesDocumentGivesAnUntitledNativeDocument)
{
    AddRectangle(0, 0, 10, 10);
    const std::string prefs = Dos(folder.file("default.mrp"));
    ASSERT_EQ(SaveInPlace(prefs), 0);
    TheDocumentState().filePath[0] = '\0';
    AddRectangle(0, 0, 20, 20);
    int16_t counter = GetAppGlobalShort(268);

    // Chosen under the preferences type.
    Steps().push_back([prefs] {
        HWND dialog = GetActiveWindow();
        SendDlgItemMessage(dialog, cmb1, CB_SETCURSEL, 1, 0);
        SetDlgItemText(dialog, edt1, prefs.c_str());
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(OpenDocumentCommand(), 0);
    ASSERT_EQ(OpenDocumentCount(), 2);
    EXPECT_EQ(WindowText(GetActiveDocWindow()), "Mardel : NEW_" + std::to_string(counter));
    EXPECT_STREQ(TheDocumentState().filePath, "");
    EXPECT_EQ(TheDocumentState().changeCount, 0);
    int32_t type = TheDocumentState().fileTypeIndex;
    EXPECT_EQ(type, FindExportTypeByExtension("mrs"));
    EXPECT_EQ(LastOpenType(), FindImportTypeByExtension("mrp"));
}

TEST_F(FileCommandsTest, NewFromPrefsReadsThePreferencesDocument)
{
    AddRectangle(0, 0, 10, 10);
    const std::string prefs = Dos(folder.file("start.mrp"));
    ASSERT_EQ(SaveInPlace(prefs), 0);
    WriteProfileString("Mardel", "PrefFile", prefs.c_str());

    EXPECT_EQ(NewDocumentFromPrefs(), 0);
    ASSERT_EQ(OpenDocumentCount(), 2);
    EXPECT_EQ(CountObjects(), 1);
    EXPECT_STREQ(TheDocumentState().filePath, "");
    EXPECT_EQ(TheDocumentState().changeCount, 0);

    // A preferences file that has gone: the chooser is offered, and No Prefs
    // gives an empty document.
    std::filesystem::remove(folder.file("start.mrp"));
    Steps().push_back([] {
        HWND dialog = GetActiveWindow();
        EXPECT_EQ(WindowText(dialog), "Choose a Mardel Prefs File");
        EXPECT_EQ(WindowText(GetDlgItem(dialog, IDCANCEL)), "No Prefs");
    });
    CancelFileDialog();
    EXPECT_EQ(NewDocumentFromPrefs(), 0);
    EXPECT_EQ(OpenDocumentCount(), 3);
    EXPECT_EQ(CountObjects(), 0);
    char kept[64] = "?";
    GetProfileString("Mardel", "PrefFile", "", kept, sizeof kept);
    EXPECT_STREQ(kept, "");
    WriteProfileString("Mardel", "PrefFile", nullptr);
}

TEST_F(FileCommandsTest, TheDialogsAnswerCancelFailureAndSetupFailureApart)
{
    const std::string filters = "Mardel,*.mrs,All Files,*.*";
    char path[kFileDialogPathBytes] = "";
    int32_t type = -1;

    CancelFileDialog();
    EXPECT_EQ(ChooseAndOpenFile(frame, path, filters.c_str(), kChooseOpen, &type), kChooseCancelled);
    EXPECT_EQ(DocumentCloseRefused(), 1);

    WriteBytes(folder.file("zero.mrs"), {});
    ChooseInFileDialog(Dos(folder.file("zero.mrs")));
    EXPECT_EQ(ChooseAndOpenFile(frame, path, filters.c_str(), kChooseOpen, &type), kChooseFailed);

    // Without memory for its buffers the dialog is not shown at all, and the
    // answer is neither a file handle nor the 0 of the path-only kinds.
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    int16_t result = ChooseAndOpenFile(frame, path, filters.c_str(), kChooseOpenPath, &type);
    WinplatResetMemoryTesting();
    EXPECT_EQ(result, kChooseSetupFailed);

    // The path-only kind answers 0 and the chosen path; the type stays.
    WriteBytes(folder.file("some.mrs"), {1, 2, 3});
    type = 0;
    ChooseInFileDialog(Dos(folder.file("some.mrs")));
    EXPECT_EQ(ChooseAndOpenFile(frame, path, filters.c_str(), kChooseOpenPath, &type), 0);
    EXPECT_EQ(strcasecmp(path, Dos(folder.file("some.mrs")).c_str()), 0) << path;
    EXPECT_EQ(type, 0);
}

TEST_F(FileCommandsTest, TheFileDirectoryFollowsTheGivenPath)
{
    struct Case {
        const char* given;
        const char* directory;
    };
    const Case cases[] = {
        {"C:\\X.MRS", "C:\\"},
        {"C:\\DRAWINGS\\PLANS\\X.MRS", "C:\\DRAWINGS\\PLANS"},
        {"X.MRS", "C:\\DRAWINGS\\PLANS"}, // no drive and directory: unchanged
    };
    for (const Case& c : cases) {
        char path[kFileDialogPathBytes];
        std::snprintf(path, sizeof path, "%s", c.given);
        int32_t type = -1;
        CancelFileDialog();
        ChooseAndOpenFile(frame, path, "All Files,*.*", kChooseOpenPath, &type);
        EXPECT_STREQ(FileDirectory(), c.directory) << c.given;
    }
}

TEST_F(FileCommandsTest, TypeListsAndFiltersFollowTheFileTypes)
{
    Handle open = BuildOpenFilterList();
    Handle save = BuildSaveFilterList();
    ASSERT_NE(open, 0);
    ASSERT_NE(save, 0);
    EXPECT_STREQ(static_cast<const char*>(HLock(save)), "Mardel,*.mrs,Mardel Prefs,*.mrp");
    EXPECT_STREQ(static_cast<const char*>(HLock(open)), "Mardel,*.mrs,Mardel Prefs,*.mrp,Pixlane,*.pxl,All Files,*.*");
    DisposeHandle(open);
    DisposeHandle(save);

    EXPECT_EQ(FindImportTypeByExtension(".MRP"), 1);
    EXPECT_EQ(FindImportTypeByExtension("xyz"), OpenTypeCount());
    int32_t index = 2; // Pixlane has no save type: the native one
    MapOpenTypeToSaveType(&index);
    EXPECT_EQ(index, FindExportTypeByExtension("mrs"));
    index = 1;
    MapSaveTypeToOpenType(&index);
    EXPECT_EQ(index, FindImportTypeByExtension("mrp"));
}

TEST_F(FileCommandsTest, OpenByPathReadsIntoTheCurrentDocumentOrSaysWhyNot)
{
    AddRectangle(0, 0, 10, 10);
    AddRectangle(0, 0, 20, 20);
    const std::string path = Dos(folder.file("given.mrs"));
    ASSERT_EQ(SaveInPlace(path), 0);
    TheDocumentState().filePath[0] = '\0';
    ASSERT_EQ(NewDocument(1), 0);
    HWND window = GetActiveDocWindow();

    // As the command line does it: into the untitled document just made.
    EXPECT_EQ(OpenDocumentByPath(path.c_str(), 1, 0), 0);
    EXPECT_EQ(GetActiveDocWindow(), window);
    EXPECT_EQ(OpenDocumentCount(), 2);
    EXPECT_EQ(CountObjects(), 2);
    EXPECT_STREQ(TheDocumentState().filePath, path.c_str());
    EXPECT_EQ(WindowText(window), "Mardel : " + path);
    int32_t type = TheDocumentState().fileTypeIndex;
    EXPECT_EQ(type, -1) << "its first Save asks where to";

    // A path that names nothing: the command-line message, no new document.
    WinplatTestPressInNextDialog(IDOK);
    EXPECT_EQ(OpenDocumentByPath(Dos(folder.file("nothing.mrs")).c_str(), 1, 0), 1);
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 0);
    EXPECT_EQ(OpenDocumentCount(), 2);
}

TEST_F(FileCommandsTest, TheSaveDialogWarnsOnceAboutAForeignType)
{
    ASSERT_EQ(BuildFileTypeLists(), 0);
    uint8_t published[518] = {};
    std::memcpy(published, "ZETA", 4);
    std::strcpy(reinterpret_cast<char*>(published + 4), "Zeta Picture");
    std::strcpy(reinterpret_cast<char*>(published + 260), "zet");
    ASSERT_EQ(AppendExportType(published, 0, 500), 0);
    const int zeta = SaveTypeCount() - 1;
    AddRectangle(0, 0, 10, 10);

    struct Pick {
        int from, to;
        int press;      // the answer to the warning, 0 when none may come
        int selected;   // the type selected afterwards
    };
    const Pick picks[] = {
        {0, 1, 0, 1},         // the preferences type never warns
        {1, zeta, IDNO, 1},   // refused: the previous type comes back
        {1, zeta, IDYES, zeta},
        {0, zeta, 0, zeta},   // asked once per dialog
    };
    std::vector<std::string> boxes;
    Steps().push_back([&picks, &boxes] {
        HWND dialog = GetActiveWindow();
        HWND combo = GetDlgItem(dialog, cmb1);
        for (const Pick& pick : picks) {
            SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(pick.from), 0);
            SendMessage(dialog, WM_COMMAND, cmb1, MAKELPARAM(combo, CBN_DROPDOWN));
            SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(pick.to), 0);
            if (pick.press != 0)
                WinplatTestPressInNextDialog(pick.press);
            SendMessage(dialog, WM_COMMAND, cmb1, MAKELPARAM(combo, CBN_CLOSEUP));
            EXPECT_EQ(WinplatTestPendingDialogPresses(), 0) << pick.from << " to " << pick.to;
            EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), pick.selected) << pick.from << " to " << pick.to;
            boxes.push_back(LastMessageBoxText());
        }
        PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(SaveDocumentCommand(1), 1);
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0], "");
    EXPECT_EQ(boxes[1].rfind("Saving files in formats other than\nMardel", 0), 0u) << boxes[1];
}

TEST_F(FileCommandsTest, ExitIsStoppedByACancelledPromptAndASecondStartsPathIsOpened)
{
    AddRectangle(0, 0, 10, 10);
    const std::string path = Dos(folder.file("handed.mrs"));
    ASSERT_EQ(SaveInPlace(path), 0);
    TheDocumentState().filePath[0] = '\0';
    AddRectangle(0, 0, 30, 30);

    WinplatTestPressInNextDialog(IDCANCEL);
    SendMessage(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(frame));
    EXPECT_EQ(OpenDocumentCount(), 1);

    // The path a second start hands over: a new document reads it.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(path.size() + 1));
    std::memcpy(GlobalLock(block), path.c_str(), path.size() + 1);
    GlobalUnlock(block);
    SendMessage(frame, kMessageOpenPath, 0, MAKELPARAM(block, 0));
    ASSERT_EQ(OpenDocumentCount(), 2);
    EXPECT_EQ(CountObjects(), 1);
    EXPECT_STREQ(TheDocumentState().filePath, path.c_str());
}

// The new document is whole on the disk before the old file is touched, so
// a backup that cannot be made is said and the save goes on without it.
TEST_F(FileCommandsTest, AFileWhoseBackupCannotBeMadeIsReplacedAfterTheBoxSaysSo)
{
    AddRectangle(0, 0, 10, 10);
    const std::string path = folder.file("locked.mrs");
    ASSERT_EQ(SaveInPlace(Dos(path)), 0);
    const std::vector<uint8_t> before = ReadBytes(path);
    // A folder holds the backup's name, so no file can move there.
    std::filesystem::create_directories(folder.file("locked.bak/inside"));
    const auto names = [this] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    };
    const std::vector<std::string> kept = {"locked.bak", "locked.mrs"};

    // In place: the backup box, and the document is saved.
    AddRectangle(0, 0, 20, 20);
    WinplatTestPressInNextDialog(IDOK);
    EXPECT_EQ(SaveDocumentCommand(0), 0);
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 0);
    EXPECT_EQ(LastMessageBoxText(), "Unable To Create Backup File");
    const std::vector<uint8_t> saved = ReadBytes(path);
    EXPECT_NE(saved, before);
    EXPECT_EQ(TheDocumentState().changeCount, 1);
    EXPECT_EQ(BackupFlag(), 0);
    EXPECT_EQ(names(), kept) << "no temporary file is left";
    EXPECT_TRUE(Exists(folder.file("locked.bak/inside")));

    // Through Save As: overwrite Yes, the backup box, saved.
    AddRectangle(0, 0, 30, 30);
    ChooseInFileDialog(Dos(path), {IDYES, IDOK});
    EXPECT_EQ(SaveDocumentCommand(1), 0);
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 0);
    EXPECT_NE(ReadBytes(path), saved);
    EXPECT_EQ(names(), kept);
}

TEST_F(FileCommandsTest, ADocumentNamedLikeItsBackupIsSavedWithoutOne)
{
    AddRectangle(0, 0, 10, 10);
    const std::string path = folder.file("PLAN.BAK");
    ASSERT_EQ(SaveInPlace(Dos(path)), 0);
    const std::vector<uint8_t> before = ReadBytes(path);
    AddRectangle(0, 0, 20, 20);
    WinplatTestPressInNextDialog(IDOK);
    EXPECT_EQ(SaveDocumentCommand(0), 0);
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 0);
    EXPECT_EQ(LastMessageBoxText(), "Unable To Create Backup File");
    const std::vector<uint8_t> after = ReadBytes(path);
    EXPECT_NE(after, before) << "the old document took the new one's place";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()), 1);
}

TEST_F(FileCommandsTest, TheDocumentPathServiceFillsAPathSizedBuffer)
{
    const std::string path = "C:\\" + std::string(70, 'D') + "\\PLAN.MRS";
    std::snprintf(TheDocumentState().filePath, sizeof TheDocumentState().filePath, "%s", path.c_str());
    char buffer[80];
    std::memset(buffer, '#', sizeof buffer);
    GetDocPathAt(buffer, 0);
    EXPECT_EQ(std::string(buffer), path.substr(0, 63));
    EXPECT_EQ(buffer[64], '#') << "nothing past the 64 bytes";
    char whole[kDocumentPathBytes];
    CopyDocPathAt(whole, sizeof whole, 0);
    EXPECT_EQ(std::string(whole), path);
}
