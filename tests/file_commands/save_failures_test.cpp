// Save, Save As, Save Layer As and Open of a document with an object of every
// kind, with each file call and each allocation they make failing in turn: a
// failed save leaves the file, its backup and the document as they were and
// says so; a save whose backup alone failed says so and stands; a failed open
// leaves the open documents as they were; nothing leaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/alerts.h"
#include "core/file_calls.h"
#include "document/document_state.h"
#include "document/document_windows.h"
#include "document/file_dialogs.h"
#include "document/file_commands.h"
#include "core/services.h"
#include "document/file_commands_ole.h"
#include "document/native_writer.h"
#include "document/save_layer_as.h"
#include "document/selection.h"
#include "document/undo_record.h"
#include "shell/document/document_window.h"
#include "shell/frame/frame_window.h"
#include "tests/file_commands/file_commands_fixture.h"
#include "tests/support/every_kind_document.h"
#include "win/commdlg.h"
#include "win/testing/dialog.h"
#include "win/testing/file.h"
#include "win/testing/memory.h"
#include "win/toolhelp.h"
#include "win/user.h"

using namespace file_test;
using namespace every_kind;

namespace {

const char* const kWriteFailed = "Unable To Write Mardel Document.";
const char* const kSaveFailed = "Save Document Failed";
const char* const kDocumentWriteFailed = "Unable To Write Document.";
const char* const kBackupFailed = "Unable To Create Backup File";
const char* const kOpenFailed = "Unable To Open Mardel Document.";
const char* const kNewFailed = "Unable To Initialize New Document.";
const char* const kDamaged = "This file is damaged!  Will try to open.";
const char* const kOverwrite = "Overwrite Existing File ?";
const char* const kLayersOutOfMemory = "Save Layers Ran Out of Memory.";
const char* const kCannotOpenForWrite = "File Cannot Be Opened For Write Operation";

int HeapBlocks()
{
    GLOBALINFO info{};
    info.dwSize = sizeof info;
    GlobalInfo(&info);
    return info.wcItems;
}

std::string ItemText(HWND dialog, int id)
{
    char text[256] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// What the dialogs of a failed command said: each message box's text, and
// the alert's problem and information lines.
struct Told {
    std::vector<std::string> boxes;
    int asked = 0; // "Overwrite Existing File ?", answered Yes
    int alerts = 0;
    std::string problem;
    std::string info;
};

// Answers the active dialog with OK (Yes to replacing a file), noting what it
// said.
void AnswerDialog(Told* told)
{
    HWND dialog = GetActiveWindow();
    if (GetDlgItem(dialog, kAlertProblemItem) != 0) {
        ++told->alerts;
        told->problem = ItemText(dialog, kAlertProblemItem);
        told->info = ItemText(dialog, kAlertInfoItem);
    } else if (LastMessageBoxText() == kOverwrite) {
        ++told->asked;
        PostMessage(dialog, WM_COMMAND, IDYES, 0);
        return;
    } else {
        told->boxes.push_back(LastMessageBoxText());
    }
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
}

// The next few dialogs, as AnswerDialog. Steps left unused are dropped by the
// caller.
void AnswerDialogs(Told* told)
{
    for (int i = 0; i < 4; ++i)
        Steps().push_back([told] { AnswerDialog(told); });
}

std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Closes the active document (unchanged) and makes `window` active again,
// as the hidden frame does not bring another forward by itself.
void CloseActiveReturningTo(HWND window)
{
    TheDocumentState().changeCount = 0;
    SendMessage(GetActiveDocWindow(), WM_CLOSE, 0, 0);
    SendMessage(MdiClientWindow(), WM_MDIACTIVATE, window, 0);
    EXPECT_EQ(GetActiveDocWindow(), window);
}

// The records of the first `count` objects of the active document are the
// same as those of `before`.
void ExpectSameRecords(const std::vector<ObjectImage>& before, size_t count)
{
    std::vector<ObjectImage> after = Images();
    ASSERT_GE(after.size(), count);
    ASSERT_EQ(before.size(), count);
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::memcmp(&before[i].record, &after[i].record, sizeof(ObjectRecord)), 0);
    }
}

bool Injected()
{
    return WinplatGetFileCounters().injectedFailures > 0 || WinplatGetMemoryCounters().injectedFailures > 0;
}

void ResetInjections()
{
    WinplatResetFileTesting();
    WinplatResetMemoryTesting();
}

struct Fault {
    const char* name;
    std::function<void(DWORD)> inject;
    bool alwaysFails;        // false: the command may cope and succeed
    const char* coping = ""; // the alert a command that copes shows, "" none
};

// The file calls a save makes, failing in turn. The document's own file is
// written, committed and moved first; the copy of the old file that becomes
// its backup after, and a failure there leaves the save standing without one.
std::vector<Fault> SaveFaults()
{
    return {
        {"write fails", [](DWORD n) { WinplatFailFileCall(WINPLAT_FILE_WRITE, n); }, false},
        {"write is short", [](DWORD n) { WinplatShortenFileWrite(n); }, false},
        {"commit fails", [](DWORD n) { WinplatFailFileCall(WINPLAT_FILE_COMMIT, n); }, false},
        {"rename fails", [](DWORD n) { WinplatFailFileCall(WINPLAT_FILE_RENAME, n); }, false},
        {"open fails", [](DWORD n) { WinplatFailFileCall(WINPLAT_FILE_OPEN, n); }, false},
        {"allocation fails", [](DWORD n) { WinplatFailAllocation(n, 3); }, false},
    };
}

// How the save is asked for: File > Save of a native document with its path,
// Save As answered with a name (an existing file is replaced when asked), or
// Save Layer As of every layer answered with a name.
enum class SaveKind { kInPlace, kAs, kLayersAs };

struct SaveRun {
    int16_t result = -1;
    bool injected = false;
    Told told;
};

class SaveFailuresTest : public FileCommandsTest {
protected:
    void TearDown() override
    {
        ResetInjections();
        OleInitCore(nullptr);
        FileCommandsTest::TearDown();
    }

    // The bytes WriteDocument gives for the active document now, written
    // outside the document's folder.
    std::vector<uint8_t> WrittenNow()
    {
        const std::string path = scratch.file("now.mrs");
        EXPECT_EQ(FSCreate(path.c_str(), 0, 0, 0, 0), 0);
        int16_t file = -1;
        EXPECT_EQ(FSOpen(path.c_str(), 0, &file), 0);
        uint8_t record[80];
        EXPECT_EQ(WriteDocument(file, record), 0);
        FSClose(file);
        std::vector<uint8_t> bytes = ReadBytes(path);
        std::filesystem::remove(path);
        return bytes;
    }

    // The file opens in a document of its own with these objects.
    // With `recordsOnly`, the objects' data are left out.
    void ExpectReadsBack(const std::string& path, const std::vector<ObjectImage>& images, bool recordsOnly = false)
    {
        const HWND window = GetActiveDocWindow();
        const int16_t count = OpenDocumentCount();
        EXPECT_EQ(OpenDocumentByPath(Dos(path).c_str(), 0, 0), 0);
        ASSERT_EQ(OpenDocumentCount(), count + 1);
        if (recordsOnly) {
            EXPECT_EQ(Images().size(), images.size());
            ExpectSameRecords(images, images.size());
        } else {
            ExpectSameObjects(images, Images());
        }
        CloseActiveReturningTo(window);
    }

    // One save with `inject` armed as it starts (for Save As, as the file
    // dialog's OK is pressed, so that the dialog itself comes up whole).
    SaveRun Save(SaveKind kind, const std::string& target, const std::function<void()>& inject)
    {
        if (kind == SaveKind::kLayersAs)
            return SaveLayers(target, inject);
        SaveRun run;
        if (kind == SaveKind::kAs) {
            Steps().push_back([target, inject] {
                HWND dialog = GetActiveWindow();
                ASSERT_NE(GetDlgItem(dialog, edt1), 0) << "no file dialog is up";
                SetDlgItemText(dialog, edt1, Dos(target).c_str());
                inject();
                PostMessage(dialog, WM_COMMAND, IDOK, 0);
            });
        } else {
            inject();
        }
        AnswerDialogs(&run.told);
        run.result = SaveDocumentCommand(kind == SaveKind::kAs ? 1 : 0);
        run.injected = Injected();
        ResetInjections();
        Steps().clear();
        return run;
    }

    // Save Layer As with every layer chosen and `inject` armed as the layer
    // dialog's OK is pressed, so that it covers the new document's making and
    // the file dialog (which may then not come up at all). The command ends
    // the same way whatever happened: a failure is known by what it said.
    SaveRun SaveLayers(const std::string& target, const std::function<void()>& inject)
    {
        SaveRun run;
        Steps().push_back([inject] {
            HWND dialog = GetActiveWindow();
            ASSERT_NE(GetDlgItem(dialog, 100), 0) << "no layer dialog is up";
            SendMessage(dialog, WM_COMMAND, 101, 0); // Select All
            inject();
            PostMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        Told* told = &run.told;
        Steps().push_back([target, told] {
            HWND dialog = GetActiveWindow();
            if (GetDlgItem(dialog, edt1) == 0) {
                AnswerDialog(told);
                return;
            }
            SetDlgItemText(dialog, edt1, Dos(target).c_str());
            PostMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        AnswerDialogs(&run.told);
        EXPECT_EQ(SaveLayerAsCommand(), 0);
        run.injected = Injected();
        ResetInjections();
        Steps().clear();
        const bool reported = run.told.alerts > 0
                              || std::find(run.told.boxes.begin(), run.told.boxes.end(), kCannotOpenForWrite)
                                     != run.told.boxes.end();
        run.result = reported ? 1 : 0;
        return run;
    }

    // A document of every kind saved twice at `path_`, so that it has a file
    // and a backup, and changed again; what a save of it writes now.
    void SetUpSavedTwice(int32_t paintBytes = 70000)
    {
        std::vector<int16_t> ids;
        BuildDocumentOfEveryKind(&ids, paintBytes);
        ASSERT_EQ(SaveInPlace(Dos(path_)), 0);
        AddRectangle(5, 5, 40, 40);
        ASSERT_EQ(SaveDocumentCommand(0), 0);
        first_ = ReadBytes(backup_);
        second_ = ReadBytes(path_);
        ASSERT_GT(first_.size(), static_cast<size_t>(paintBytes));
        ASSERT_NE(first_, second_);
        names_ = Names(folder.path());
        ASSERT_EQ(names_, (std::set<std::string>{"PLAN.MRS", "PLAN.bak"}));
        AddRectangle(50, 5, 90, 40);
        counter_ = TheDocumentState().changeCount;
        ClearUndo();
        ClearSelection();
        fresh_ = WrittenNow();
        images_ = Images();
    }

    // The files and the document as SetUpSavedTwice left them.
    void PutBack()
    {
        for (const std::string& name : Names(folder.path())) {
            if (names_.count(name) == 0)
                std::filesystem::remove(folder.file(name));
        }
        WriteBytes(path_, second_);
        WriteBytes(backup_, first_);
        std::snprintf(TheDocumentState().filePath, sizeof TheDocumentState().filePath, "%s", Dos(path_).c_str());
        TheDocumentState().changeCount = counter_;
    }

    // Every file call (or allocation) of the save failing in turn, each
    // kind until a save makes no call of it: a save that fails leaves every
    // file, the document and the heap as they were and says so once; a save
    // that copes has put the whole new document in place, and either made
    // the backup or said that it could not.
    void WalkEveryFailure(SaveKind kind, const std::string& target)
    {
        const bool replacing = target == path_;
        const bool layers = kind == SaveKind::kLayersAs;
        const std::string targetBackup = target.substr(0, target.size() - 3) + "bak";
        // The layers go through the OLE library's native form, there once
        // the program has started.
        if (layers)
            OleInitCore(GetServiceEntry());
        // The alerts' first showings load what they keep, and so does the
        // file dialog's: blocks are counted after one of each. A save that
        // coped may leave the document's blocks cut otherwise, so each
        // failure is measured against the blocks just before it.
        Save(kind, target, [] { WinplatFailFileCall(WINPLAT_FILE_WRITE, 1); });
        PutBack();
        if (replacing) {
            Save(kind, target, [] { WinplatFailFileCall(WINPLAT_FILE_RENAME, 2); });
            PutBack();
        }
        // What the save writes: the document itself, or for its layers a new
        // document made of them.
        std::vector<uint8_t> expected = fresh_;
        std::vector<ObjectImage> expectedImages = images_;
        const size_t objects = images_.size();
        if (layers) {
            ASSERT_EQ(Save(kind, target, [] {}).result, 0);
            expected = ReadBytes(target);
            ASSERT_FALSE(expected.empty());
            PutBack();
            expectedImages = ImagesOf(expected);
            ASSERT_FALSE(expectedImages.empty());
            // The layers are taken out through a container made in the
            // document and disposed again: the first save leaves its entry
            // in the table, which every later one takes again. The
            // document's own records are compared, and its data through
            // what a save of it writes.
            fresh_ = WrittenNow();
            images_ = Images();
            images_.resize(objects);
        }

        for (const Fault& fault : SaveFaults()) {
            SCOPED_TRACE(fault.name);
            const bool fileFault = std::string(fault.name) != "allocation fails";
            // Every allocation of Save Layer As failing in turn is thousands
            // of whole commands, too many for the suite: its file calls are
            // walked.
            if (layers && !fileFault)
                continue;
            DWORD failures = 0;
            DWORD backupsLost = 0;
            for (DWORD n = 1; n < 100000; ++n) {
                SCOPED_TRACE(n);
                const int blocks = HeapBlocks();
                const SaveRun run = Save(kind, target, [&fault, n] { fault.inject(n); });
                EXPECT_EQ(run.told.asked, kind != SaveKind::kInPlace && replacing ? 1 : 0);
                if (layers) {
                    // Saving layers leaves the document as it was, whatever
                    // becomes of the file.
                    EXPECT_LE(Images().size(), objects + 1) << "an object was left behind";
                    EXPECT_EQ(TheDocumentState().changeCount, counter_);
                    EXPECT_STREQ(TheDocumentState().filePath, Dos(path_).c_str());
                    ExpectSameRecords(images_, objects);
                    if (fileFault) {
                        EXPECT_TRUE(WrittenNow() == fresh_) << "the document in memory changed";
                    }
                }
                if (run.result == 0) {
                    // Nothing failed, or the save coped: the new document is
                    // in place.
                    EXPECT_EQ(run.told.alerts, 0) << run.told.problem;
                    // After saves that coped with too little memory the
                    // store may hold free entries, which are written too.
                    // A layer document written after a failed one may be laid
                    // out differently, and the unused room of a container's
                    // data differ; its objects are the same.
                    if (fileFault && !layers) {
                        EXPECT_TRUE(ReadBytes(target) == expected);
                    } else {
                        ExpectReadsBack(target, expectedImages, layers);
                    }
                    std::set<std::string> names = names_;
                    if (!replacing) {
                        names.insert(std::filesystem::path(target).filename().string());
                        EXPECT_FALSE(Exists(targetBackup)) << "a new file has nothing to keep";
                        EXPECT_TRUE(run.told.boxes.empty());
                    } else if (run.told.boxes.empty()) {
                        EXPECT_TRUE(ReadBytes(backup_) == second_) << "the old file is the backup";
                    } else {
                        ++backupsLost;
                        EXPECT_EQ(run.told.boxes, std::vector<std::string>{kBackupFailed});
                        EXPECT_TRUE(ReadBytes(backup_) == first_) << "a backup that failed replaced the older one";
                    }
                    EXPECT_EQ(Names(folder.path()), names) << "no temporary file is left";
                    EXPECT_TRUE(run.injected || run.told.boxes.empty());
                    PutBack();
                    if (!run.injected)
                        break;
                    continue;
                }
                ++failures;
                EXPECT_TRUE(run.injected) << "the save failed by itself";
                EXPECT_EQ(run.result, 1);
                EXPECT_TRUE(ReadBytes(path_) == second_) << "the document's file changed";
                EXPECT_TRUE(ReadBytes(backup_) == first_) << "the backup changed";
                EXPECT_EQ(Names(folder.path()), names_) << "no temporary file is left";
                EXPECT_EQ(TheDocumentState().changeCount, counter_);
                EXPECT_STREQ(TheDocumentState().filePath, Dos(path_).c_str());
                if (layers) {
                    ExpectSameRecords(images_, objects);
                } else {
                    ExpectSameObjects(images_, Images());
                }
                // A record store that could not be compacted in the cold keeps
                // free entries, which are written too; the rest is exact.
                if (fileFault) {
                    EXPECT_TRUE(WrittenNow() == fresh_) << "the document in memory changed";
                }
                EXPECT_EQ(HeapBlocks(), blocks);
                if (layers) {
                    ExpectLayersFailureSaid(run.told);
                    if (HasFailure())
                        return;
                    PutBack();
                    continue;
                }
                EXPECT_EQ(run.told.alerts, 1);
                // A Save As whose file cannot be made says so as a failed
                // creation; every other failure is a failed write.
                if (run.told.problem == kDocumentWriteFailed) {
                    EXPECT_EQ(kind, SaveKind::kAs);
                    EXPECT_EQ(run.told.info, "-115 / 0");
                } else {
                    EXPECT_TRUE(run.told.problem == kWriteFailed || run.told.problem == kSaveFailed) << run.told.problem;
                    EXPECT_EQ(run.told.info, "-33 / 0");
                }
                EXPECT_TRUE(run.told.boxes.empty());
                if (HasFailure())
                    return;
                PutBack();
            }
            EXPECT_GT(failures, 0u);
            if (replacing && fileFault) {
                EXPECT_GT(backupsLost, 0u) << "no call of the backup's failed";
            }
        }
    }

    // Save Layer As says why it failed once: a file that cannot be begun in
    // a box, running out of memory or a failed write in an alert.
    static void ExpectLayersFailureSaid(const Told& told)
    {
        if (told.alerts == 0) {
            EXPECT_EQ(told.boxes, std::vector<std::string>{kCannotOpenForWrite});
            return;
        }
        EXPECT_EQ(told.alerts, 1);
        EXPECT_TRUE(told.boxes.empty());
        if (told.problem == kLayersOutOfMemory) {
            EXPECT_TRUE(told.info == "-108 / 0" || told.info == "-108 / 1") << told.info;
        } else {
            EXPECT_EQ(told.problem, kWriteFailed);
            EXPECT_EQ(told.info, "-108 / 0");
        }
    }

    // The objects of a document file of these bytes, opened and closed again.
    std::vector<ObjectImage> ImagesOf(const std::vector<uint8_t>& bytes)
    {
        const std::string path = scratch.file("READ.MRS");
        WriteBytes(path, bytes);
        const HWND window = GetActiveDocWindow();
        const int16_t count = OpenDocumentCount();
        EXPECT_EQ(OpenDocumentByPath(Dos(path).c_str(), 0, 0), 0);
        std::vector<ObjectImage> images;
        if (OpenDocumentCount() == count + 1) {
            images = Images();
            CloseActiveReturningTo(window);
        }
        std::filesystem::remove(path);
        return images;
    }

    TempDir scratch;
    std::string path_ = folder.file("PLAN.MRS");
    std::string backup_ = folder.file("PLAN.bak");
    std::vector<uint8_t> first_, second_, fresh_;
    std::set<std::string> names_;
    int16_t counter_ = 0;
    std::vector<ObjectImage> images_;
};

TEST_F(SaveFailuresTest, EveryFailedCallOfASaveLeavesTheFilesAndTheDocumentAsTheyWere)
{
    SetUpSavedTwice();
    WalkEveryFailure(SaveKind::kInPlace, path_);
}

TEST_F(SaveFailuresTest, EveryFailedCallOfASaveAsOverTheFileLeavesTheFilesAndTheDocumentAsTheyWere)
{
    SetUpSavedTwice();
    WalkEveryFailure(SaveKind::kAs, path_);
}

TEST_F(SaveFailuresTest, EveryFailedCallOfASaveAsUnderANewNameLeavesNoFileBehind)
{
    SetUpSavedTwice();
    WalkEveryFailure(SaveKind::kAs, folder.file("COPY.MRS"));
}

// Layers travel as one native block, which holds less than 64 KB.
constexpr int32_t kLayerPaintBytes = 30000;

TEST_F(SaveFailuresTest, EveryFailedCallOfASaveLayerAsUnderANewNameLeavesNoFileAndTheDocumentAsItWas)
{
    SetUpSavedTwice(kLayerPaintBytes);
    WalkEveryFailure(SaveKind::kLayersAs, folder.file("LAYERS.MRS"));
}

TEST_F(SaveFailuresTest, EveryFailedCallOfASaveLayerAsOverAFileLeavesTheFilesAndTheDocumentAsTheyWere)
{
    SetUpSavedTwice(kLayerPaintBytes);
    WalkEveryFailure(SaveKind::kLayersAs, path_);
}

TEST_F(SaveFailuresTest, TheDocumentIsMovedInPlaceBeforeTheOldFileBecomesItsBackup)
{
    SetUpSavedTwice();

    // The first move puts the document in place: its failure keeps both
    // files and says that the document was not written.
    SaveRun run = Save(SaveKind::kInPlace, path_, [] { WinplatFailFileCall(WINPLAT_FILE_RENAME, 1); });
    EXPECT_EQ(run.result, 1);
    EXPECT_TRUE(run.told.boxes.empty());
    EXPECT_EQ(run.told.problem, kWriteFailed);
    EXPECT_TRUE(ReadBytes(path_) == second_);
    EXPECT_TRUE(ReadBytes(backup_) == first_);
    EXPECT_EQ(BackupFlag(), 0);

    // The second keeps the old file as the backup; its failure is said, and
    // the save stands without a new backup.
    run = Save(SaveKind::kInPlace, path_, [] { WinplatFailFileCall(WINPLAT_FILE_RENAME, 2); });
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.told.boxes, std::vector<std::string>{kBackupFailed});
    EXPECT_EQ(run.told.alerts, 0);
    EXPECT_TRUE(ReadBytes(path_) == fresh_);
    EXPECT_TRUE(ReadBytes(backup_) == first_);
    EXPECT_EQ(BackupFlag(), 0);
    EXPECT_EQ(Names(folder.path()), names_);
    EXPECT_EQ(TheDocumentState().changeCount, 1) << "the document is saved";
}

TEST_F(SaveFailuresTest, EveryFailedReadOrAllocationOfAnOpenLeavesTheOpenDocumentsAsTheyWere)
{
    std::vector<int16_t> ids;
    BuildDocumentOfEveryKind(&ids);
    const std::string path = folder.file("PLAN.MRS");
    ASSERT_EQ(SaveInPlace(Dos(path)), 0);
    const std::vector<ObjectImage> saved = Images();
    // Untitled again, so that opening the file is not opening a copy; the
    // open comes into a second document with content of its own.
    TheDocumentState().filePath[0] = '\0';
    ASSERT_EQ(NewDocument(1), 0);
    AddRectangle(1, 2, 3, 4);
    const HWND window = GetActiveDocWindow();
    const int16_t counter = TheDocumentState().changeCount;
    const std::vector<ObjectImage> images = Images();
    const std::vector<uint8_t> bytes = ReadBytes(path);

    auto open = [&](const std::function<void()>& inject, Told* told) {
        // The failure is armed as OK is pressed, so that the dialog itself
        // comes up whole.
        Steps().push_back([&path, inject] {
            HWND dialog = GetActiveWindow();
            ASSERT_NE(GetDlgItem(dialog, edt1), 0) << "no file dialog is up";
            SetDlgItemText(dialog, edt1, Dos(path).c_str());
            inject();
            PostMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        AnswerDialogs(told);
        int16_t result = OpenDocumentCommand();
        Steps().clear();
        return result;
    };
    // One open and close first, for what the first showing of each loads.
    {
        Told told;
        open([] {}, &told);
        ASSERT_EQ(OpenDocumentCount(), 3);
        CloseActiveReturningTo(window);
        open([] { WinplatFailFileCall(WINPLAT_FILE_READ, 1); }, &told);

        ResetInjections();
        ASSERT_EQ(OpenDocumentCount(), 2);
    }
    const int blocks = HeapBlocks();

    const std::vector<Fault> faults = {
        // A section that cannot be read is a damaged file, which the reader
        // repairs where it can, saying so.
        {"read fails", [](DWORD n) { WinplatFailFileCall(WINPLAT_FILE_READ, n); }, false, kDamaged},
        // The dialog's look at whether the chosen file exists may fail alone.
        {"open fails", [](DWORD n) { WinplatFailFileCall(WINPLAT_FILE_OPEN, n); }, false},
        {"allocation fails", [](DWORD n) { WinplatFailAllocation(n, 3); }, false},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        DWORD failures = 0;
        for (DWORD n = 1; n < 100000; ++n) {
            SCOPED_TRACE(n);
            Told told;
            open([&fault, n] { fault.inject(n); }, &told);
            const bool injected = Injected();
            ResetInjections();
            if (!injected || OpenDocumentCount() == 3) {
                EXPECT_TRUE(!injected || !fault.alwaysFails) << "a failure was taken for success";
                if (injected && fault.coping[0] != '\0') {
                    EXPECT_EQ(told.problem, fault.coping);
                }
                ASSERT_EQ(OpenDocumentCount(), 3);
                ExpectSameObjects(saved, Images());
                CloseActiveReturningTo(window);
                if (!injected)
                    break;
                continue;
            }
            ++failures;
            EXPECT_EQ(OpenDocumentCount(), 2);
            EXPECT_EQ(GetActiveDocWindow(), window);
            EXPECT_EQ(TheDocumentState().changeCount, counter);
            ExpectSameObjects(images, Images());
            EXPECT_TRUE(ReadBytes(path) == bytes);
            EXPECT_EQ(HeapBlocks(), blocks);
            EXPECT_GE(told.alerts + static_cast<int>(told.boxes.size()), 1) << "the failure was not reported";
            EXPECT_TRUE(told.problem == kOpenFailed || told.problem == kNewFailed || !told.boxes.empty())
                << told.problem;
            if (HasFailure())
                return;
        }
        EXPECT_GT(failures, 0u);
    }
}

} // namespace
