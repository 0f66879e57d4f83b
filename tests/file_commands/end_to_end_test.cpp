// The whole program, started headless with WinMain: a document made, saved,
// closed, opened again, closed with its prompt, and a damaged file refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/alerts.h"
#include "core/app_globals.h"
#include "core/services.h"
#include "document/document_state.h"
#include "document/document_windows.h"
#include "document/file_commands.h"
#include "document/native_writer.h"
#include "document/object_table.h"
#include "document/open_preview.h"
#include "shell/app/winmain.h"
#include "shell/document/document_window.h"
#include "shell/frame/frame_window.h"
#include "tests/file_commands/file_commands_fixture.h"
#include "tests/support/temp_dir.h"
#include "win/commdlg.h"
#include "win/gdi.h"
#include "win/global_memory.h"
#include "win/module.h"
#include "win/testing/dialog.h"
#include "win/testing/display.h"
#include "win/user.h"

using namespace file_test;

namespace {

constexpr WPARAM kNewCommand = 257;
constexpr WPARAM kOpenCommand = 258;
constexpr WPARAM kCloseCommand = 261;
constexpr WPARAM kSaveAsCommand = 263;

std::string ArtifactPath(const char* name)
{
    const char* artifacts = getenv("MARDEL_ARTIFACT_DIR");
    std::string folder = artifacts ? artifacts : MARDEL_FIXTURE_BUILD_DIR "/..";
    return folder + "/" + name;
}

// A 30 x 50 blue thumbnail for the saved documents.
HGLOBAL BlueThumbnail()
{
    std::vector<uint8_t> dib = SolidDib(30, 50, RGB(0, 0, 255));
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(dib.size()));
    void* bytes = GlobalLock(block);
    if (bytes != nullptr)
        std::memcpy(bytes, dib.data(), dib.size());
    GlobalUnlock(block);
    return block;
}

int16_t AddRectangleToActiveDocument()
{
    int16_t id = NewObjectId();
    if (id < 2 || InitObjectRecord(kKindRectangle, id) != 0)
        return 0;
    LongRect bounds{20 << 16, 30 << 16, 120 << 16, 200 << 16};
    SetObjectLongRect(&bounds, id);
    return id;
}

int16_t RectanglesInActiveDocument()
{
    int16_t count = 0;
    for (int16_t id = 2; id < TheDocumentState().objectCount; ++id) {
        const ObjectRecord* record = GetObjectRecord(id);
        if (record != nullptr && record->kind == kKindRectangle)
            ++count;
    }
    return count;
}

struct Notes {
    int16_t documentsAtStart = -1;
    std::string untitledTitle;
    bool untitledShot = false;
    bool saveDialogShot = false;
    std::string savedPath;
    std::string savedTitle;
    int16_t counterAfterSave = -1;
    int16_t documentsAfterClose = -1;
    bool openDialogShot = false;
    COLORREF previewCentre = 0;
    int16_t documentsAfterOpen = -1;
    int16_t rectanglesAfterOpen = -1;
    std::string closePrompt;
    int16_t documentsAfterPromptedClose = -1;
    int16_t documentsAfterDamagedOpen = -1;
    std::string titleAfterDamagedOpen;
    int16_t rectanglesAfterDamagedOpen = -1;
    int pendingPresses = -1;
};

Notes gNotes;
TempDir* gFolder = nullptr;

void Command(WPARAM id)
{
    PostMessage(FrameWindow(), WM_COMMAND, id, 0);
}

COLORREF PreviewCentre(HWND dialog)
{
    RECT frame{};
    GetWindowRect(GetDlgItem(dialog, kPreviewFrameId), &frame);
    return WinplatTestScreenPixel((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
}

void Script()
{
    const std::string drawing = Dos(gFolder->file("drawing.mrs"));
    const std::string damaged = gFolder->file("damaged.mrs");
    auto& steps = Steps();
    steps.push_back([] {
        // In place of the program's own picture of the drawing, which it
        // sets up at start.
        SetDocumentThumbnailProc(BlueThumbnail);
        gNotes.documentsAtStart = OpenDocumentCount();
        gNotes.untitledTitle = WindowText(GetActiveDocWindow());
        AddRectangleToActiveDocument();
        InvalidateRect(GetActiveDocWindow(), nullptr, TRUE);
    });
    steps.push_back([] {
        gNotes.untitledShot = WinplatTestSaveScreen(ArtifactPath("file_commands_untitled.png").c_str()) != FALSE;
        Command(kSaveAsCommand);
    });
    steps.push_back([drawing] {
        HWND dialog = GetActiveWindow();
        SetDlgItemText(dialog, edt1, drawing.c_str());
        gNotes.saveDialogShot = WinplatTestSaveScreen(ArtifactPath("file_commands_save_dialog.png").c_str()) != FALSE;
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    steps.push_back([] {
        gNotes.savedPath = TheDocumentState().filePath;
        gNotes.savedTitle = WindowText(GetActiveDocWindow());
        gNotes.counterAfterSave = TheDocumentState().changeCount;
        Command(kCloseCommand);
    });
    steps.push_back([] {
        gNotes.documentsAfterClose = OpenDocumentCount();
        Command(kOpenCommand);
    });
    steps.push_back([] {
        // The file picked in the list shows its thumbnail.
        HWND dialog = GetActiveWindow();
        HWND list = GetDlgItem(dialog, lst1);
        LRESULT index = SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>("drawing.mrs"));
        SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessage(dialog, WM_COMMAND, lst1, MAKELPARAM(list, LBN_SELCHANGE));
    });
    steps.push_back([] {
        HWND dialog = GetActiveWindow();
        SendMessage(dialog, WM_COMMAND, lst1, MAKELPARAM(GetDlgItem(dialog, lst1), LBN_SELCHANGE));
        gNotes.previewCentre = PreviewCentre(dialog);
        gNotes.openDialogShot = WinplatTestSaveScreen(ArtifactPath("file_commands_open_dialog.png").c_str()) != FALSE;
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    steps.push_back([] {
        gNotes.documentsAfterOpen = OpenDocumentCount();
        gNotes.rectanglesAfterOpen = RectanglesInActiveDocument();
        AddRectangleToActiveDocument();
        WinplatTestPressInNextDialog(IDNO);
        Command(kCloseCommand);
    });
    steps.push_back([damaged] {
        gNotes.closePrompt = LastMessageBoxText();
        gNotes.documentsAfterPromptedClose = OpenDocumentCount();
        WriteBytes(damaged, std::vector<uint8_t>(900, 0xC3));
        Command(kNewCommand);
    });
    steps.push_back([] {
        AddRectangleToActiveDocument();
        Command(kOpenCommand);
    });
    steps.push_back([damaged] {
        HWND dialog = GetActiveWindow();
        SetDlgItemText(dialog, edt1, Dos(damaged).c_str());
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
        WinplatTestPressInNextDialog(IDOK); // the alert
    });
    steps.push_back([] {
        gNotes.documentsAfterDamagedOpen = OpenDocumentCount();
        gNotes.titleAfterDamagedOpen = WindowText(GetActiveDocWindow());
        gNotes.rectanglesAfterDamagedOpen = RectanglesInActiveDocument();
        gNotes.pendingPresses = WinplatTestPendingDialogPresses();
        // Exit asks about the changed document; No lets the program end.
        WinplatTestPressInNextDialog(IDNO);
        PostMessage(FrameWindow(), WM_CLOSE, 0, 0);
    });
}

} // namespace

TEST(FileCommandsProgram, OpenEditSaveCloseAndReopenInTheRunningProgram)
{
    WinplatTestResetUser();
    TempDir folder;
    gFolder = &folder;
    gNotes = Notes{};
    Steps().clear();
    Script();
    WinplatTestSetIdleProc(RunNextStep);
    int result = WinMain(GetModuleHandle(nullptr), 0, const_cast<LPSTR>(""), SW_SHOWNORMAL);
    WinplatTestSetIdleProc(nullptr);
    SetDocumentThumbnailProc(nullptr);
    gFolder = nullptr;

    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Steps().empty()) << Steps().size() << " steps were not reached";
    EXPECT_EQ(gNotes.documentsAtStart, 1);
    EXPECT_EQ(gNotes.untitledTitle, "Mardel : NEW_1");
    EXPECT_TRUE(gNotes.untitledShot);
    EXPECT_TRUE(gNotes.saveDialogShot);

    EXPECT_EQ(strcasecmp(gNotes.savedPath.c_str(), Dos(folder.file("drawing.mrs")).c_str()), 0) << gNotes.savedPath;
    EXPECT_EQ(gNotes.savedTitle, "Mardel : " + gNotes.savedPath);
    EXPECT_EQ(gNotes.counterAfterSave, 1);
    EXPECT_EQ(gNotes.documentsAfterClose, 0) << "an unchanged document closes without asking";

    EXPECT_TRUE(gNotes.openDialogShot);
    EXPECT_EQ(gNotes.previewCentre, RGB(0, 0, 255)) << "the thumbnail in the preview frame";
    EXPECT_EQ(gNotes.documentsAfterOpen, 1);
    EXPECT_EQ(gNotes.rectanglesAfterOpen, 1);

    EXPECT_EQ(strcasecmp(gNotes.closePrompt.c_str(), ("Save Changes To : " + gNotes.savedPath + " ?").c_str()), 0)
        << gNotes.closePrompt;
    EXPECT_EQ(gNotes.documentsAfterPromptedClose, 0);

    EXPECT_EQ(gNotes.documentsAfterDamagedOpen, 1);
    EXPECT_EQ(gNotes.titleAfterDamagedOpen, "Mardel : NEW_2");
    EXPECT_EQ(gNotes.rectanglesAfterDamagedOpen, 1) << "the open document kept its object";
    EXPECT_EQ(gNotes.pendingPresses, 0) << "the damaged file's alert was shown";
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 0) << "Exit asked about the changed document";
    EXPECT_EQ(FrameWindow(), 0);
    EXPECT_EQ(OpenDocumentCount(), 0);
    WinplatTestResetUser();
}

namespace {

// Files that once broke the program: some a read refuses, others it opens
// and the view then draws.
constexpr const char* kRefusedFiles[] = {"read_document/open_heap_oob_release_object_id.mrs",
                                         "read_document/container_misaligned_read.mrs"};
constexpr const char* kDrawnFiles[] = {"read_draw/guide_signed_overflow.mrs", "read_draw/read_draw_1.mrs",
                                       "read_draw/read_draw_2.mrs"};

struct CraftedNotes {
    std::string titleBefore;
    int16_t objectsBefore = -1;
    std::vector<std::string> refusedAlerts;
    std::vector<std::string> titlesAfterRefusal;
    std::vector<int16_t> objectsAfterRefusal;
    std::vector<int16_t> rectanglesAfterRefusal;
    std::vector<std::string> drawnAlerts;
    std::vector<int16_t> documentsAfterDrawing;
};

CraftedNotes gCrafted;

// A copy of the corpus file in the test's folder under a name the dialog
// takes (eight letters at most).
std::string CorpusPath(const char* name)
{
    static int copies = 0;
    const std::string copy = gFolder->file("crafted" + std::to_string(++copies) + ".mrs");
    WriteBytes(copy, ReadBytes(std::string(MARDEL_FIXTURE_SOURCE_DIR) + "/corpus/" + name));
    return Dos(copy);
}

// Answers each alert that is up with OK, noting its problem text, and then
// does `then`.
void AnswerAlertsThen(std::vector<std::string>* texts, std::function<void()> then)
{
    HWND active = GetActiveWindow();
    if (GetDlgItem(active, kAlertProblemItem) == 0) {
        then();
        return;
    }
    char text[128] = "";
    GetDlgItemText(active, kAlertProblemItem, text, sizeof text);
    texts->push_back(text);
    PostMessage(active, WM_COMMAND, IDOK, 0);
    Steps().push_front([texts, then] { AnswerAlertsThen(texts, then); });
}

// Types the path into the open dialog that the next step finds up; the
// alerts the open shows are answered, then `then` runs.
void OpenInDialog(const std::string& path, std::vector<std::string>* alerts, std::function<void()> then)
{
    Steps().push_back([path] {
        HWND dialog = GetActiveWindow();
        SetDlgItemText(dialog, edt1, path.c_str());
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    Steps().push_back([alerts, then] { AnswerAlertsThen(alerts, then); });
}

void CraftedScript()
{
    Steps().push_back([] {
        AddRectangleToActiveDocument();
        gCrafted.titleBefore = WindowText(GetActiveDocWindow());
        gCrafted.objectsBefore = TheDocumentState().objectCount;
        Command(kOpenCommand);
    });
    for (const char* name : kRefusedFiles) {
        OpenInDialog(CorpusPath(name), &gCrafted.refusedAlerts, [] {
            gCrafted.titlesAfterRefusal.push_back(WindowText(GetActiveDocWindow()));
            gCrafted.objectsAfterRefusal.push_back(TheDocumentState().objectCount);
            gCrafted.rectanglesAfterRefusal.push_back(RectanglesInActiveDocument());
            Command(kOpenCommand);
        });
    }
    for (size_t i = 0; i < std::size(kDrawnFiles); ++i) {
        const bool last = i + 1 == std::size(kDrawnFiles);
        OpenInDialog(CorpusPath(kDrawnFiles[i]), &gCrafted.drawnAlerts, [last] {
            HWND view = GetDlgItem(GetActiveDocWindow(), 1);
            InvalidateRect(view, nullptr, TRUE);
            UpdateWindow(view);
            gCrafted.documentsAfterDrawing.push_back(OpenDocumentCount());
            if (!last) {
                Command(kOpenCommand);
                return;
            }
            // Exit asks about the changed untitled document only.
            WinplatTestPressInNextDialog(IDNO);
            PostMessage(FrameWindow(), WM_CLOSE, 0, 0);
        });
    }
}

} // namespace

// File > Open of crafted documents in the running program: the ones a read
// refuses show the alert and leave the open document as it was; the others
// open and their views draw.
TEST(FileCommandsProgram, CraftedDocumentsAreRefusedOrOpenAndDraw)
{
    WinplatTestResetUser();
    TempDir folder;
    gFolder = &folder;
    gCrafted = CraftedNotes{};
    Steps().clear();
    CraftedScript();
    WinplatTestSetIdleProc(RunNextStep);
    int result = WinMain(GetModuleHandle(nullptr), 0, const_cast<LPSTR>(""), SW_SHOWNORMAL);
    WinplatTestSetIdleProc(nullptr);
    gFolder = nullptr;

    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Steps().empty()) << Steps().size() << " steps were not reached";
    const std::vector<std::string> refused(std::size(kRefusedFiles), "Unable To Open Document.");
    EXPECT_EQ(gCrafted.refusedAlerts, refused);
    for (size_t i = 0; i < gCrafted.titlesAfterRefusal.size(); ++i) {
        SCOPED_TRACE(kRefusedFiles[i]);
        EXPECT_EQ(gCrafted.titlesAfterRefusal[i], gCrafted.titleBefore);
        EXPECT_EQ(gCrafted.objectsAfterRefusal[i], gCrafted.objectsBefore);
        EXPECT_EQ(gCrafted.rectanglesAfterRefusal[i], 1) << "the open document kept its object";
    }
    EXPECT_EQ(gCrafted.documentsAfterDrawing, (std::vector<int16_t>{2, 3, 4}));
    // Damage after the object table opens with defaults, after its alert.
    for (const std::string& alert : gCrafted.drawnAlerts)
        EXPECT_EQ(alert, "This file is damaged!  Will try to open.");
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 0) << "Exit asked about the changed document";
    EXPECT_EQ(FrameWindow(), 0);
    EXPECT_EQ(OpenDocumentCount(), 0);
    WinplatTestResetUser();
}
