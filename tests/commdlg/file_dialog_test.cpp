#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "tests/commdlg/dialog_steps.h"
#include "tests/support/temp_dir.h"
#include "tests/user/dialog_template_writer.h"
#include "win/commdlg.h"
#include "win/dos.h"
#include "win/global_memory.h"
#include "win/module.h"
#include "win/testing/clock.h"
#include "win/testing/dialog.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

// The dialog the hook last saw, and what it saw at WM_INITDIALOG.
HWND dialogWindow = 0;
LPARAM initParam = 0;
std::vector<std::string> initialFiles;

UINT Hook(HWND hwnd, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        dialogWindow = hwnd;
        initParam = lParam;
        initialFiles.clear();
        HWND files = GetDlgItem(hwnd, lst1);
        int count = files ? static_cast<int>(SendMessage(files, LB_GETCOUNT, 0, 0)) : 0;
        for (int index = 0; index < count; index++) {
            char text[64] = "";
            SendMessage(files, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
            initialFiles.push_back(text);
        }
        return TRUE;
    }
    return 0;
}

std::vector<std::string> ListTexts(HWND hwnd, int id)
{
    std::vector<std::string> texts;
    int count = static_cast<int>(SendDlgItemMessage(hwnd, id, LB_GETCOUNT, 0, 0));
    for (int index = 0; index < count; index++) {
        char text[128] = "";
        SendDlgItemMessage(hwnd, id, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
        texts.push_back(text);
    }
    return texts;
}

// A click in the middle of item `index` of list `id`, a modifier key held.
void ClickItem(HWND hwnd, int id, int index, BYTE modifier)
{
    HWND list = GetDlgItem(hwnd, id);
    RECT item;
    SendMessage(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
    POINT point{static_cast<int16_t>(item.left + 8),
                static_cast<int16_t>((item.top + item.bottom) / 2)};
    ClientToScreen(list, &point);
    static DWORD now = 200000;
    now += 2000;  // apart, so that no two make a double click
    if (modifier)
        WinplatTestKey(modifier, TRUE, now);
    WinplatTestMouseMove(point.x, point.y, now);
    WinplatTestMouseButton(0, TRUE, now);
    WinplatTestMouseButton(0, FALSE, now);
    if (modifier)
        WinplatTestKey(modifier, FALSE, now);
}

// A double click in the middle of item `index` of list `id`.
void DoubleClickItem(HWND hwnd, int id, int index)
{
    HWND list = GetDlgItem(hwnd, id);
    RECT item;
    SendMessage(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
    POINT point{static_cast<int16_t>(item.left + 8),
                static_cast<int16_t>((item.top + item.bottom) / 2)};
    ClientToScreen(list, &point);
    WinplatTestMouseMove(point.x, point.y, 0);
    for (int click = 0; click < 2; click++) {
        WinplatTestMouseButton(0, TRUE, 0);
        WinplatTestMouseButton(0, FALSE, 0);
    }
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

const char kFilter[] = "Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";

class FileDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        WinplatTestResetUser();
        WinplatSetTestClock(100000);
        steps.clear();
        WinplatTestSetIdleProc(RunNextStep);
        dialogWindow = 0;
        drive = _getdrive();
        ASSERT_NE(_getcwd(directory, sizeof(directory)), nullptr);
        for (const char* name : {"alpha.txt", "beta.txt", "gamma.doc"})
            Touch(folder.file(name));
        ASSERT_EQ(_mkdir(folder.file("sub").c_str()), 0);
        Touch(folder.file("sub/inner.txt"));
        std::memset(&ofn, 0, sizeof(ofn));
        ofn.lStructSize = sizeof(ofn);
        ofn.lpstrFilter = kFilter;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof(file);
        ofn.lpstrFileTitle = title;
        ofn.nMaxFileTitle = sizeof(title);
        ofn.lpstrInitialDir = folder.path().c_str();
        ofn.Flags = OFN_ENABLEHOOK | OFN_HIDEREADONLY;
        ofn.lpfnHook = Hook;
    }
    void TearDown() override
    {
        WinplatTestSetIdleProc(nullptr);
        steps.clear();
        _chdrive(drive);
        _chdir(directory);
    }
    static void Touch(const std::string& path)
    {
        FILE* out = std::fopen(path.c_str(), "w");
        ASSERT_NE(out, nullptr);
        std::fputs("x", out);
        std::fclose(out);
    }
    TempDir folder;
    OPENFILENAME ofn;
    char file[256] = "";
    char title[64] = "";
    int drive = 0;
    char directory[260] = "";
};

TEST_F(FileDialogTest, OpenTakesATypedName)
{
    ofn.Flags |= OFN_FILEMUSTEXIST;
    steps.push_back([] {
        // What the dialog shows first: the files of the first type.
        EXPECT_EQ(initialFiles, (std::vector<std::string>{"alpha.txt", "beta.txt"}));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialogWindow, chx1)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialogWindow, pshHelp)));
        char text[32];
        GetDlgItemText(dialogWindow, edt1, text, sizeof(text));
        EXPECT_STREQ(text, "*.txt");
        GetWindowText(dialogWindow, text, sizeof(text));
        EXPECT_STREQ(text, "Open");
        EXPECT_EQ(GetFocus(), GetDlgItem(dialogWindow, edt1));
        std::vector<std::string> folders = ListTexts(dialogWindow, lst2);
        ASSERT_FALSE(folders.empty());
        EXPECT_EQ(folders.back(), std::string(2 * (folders.size() - 1), ' ') + "sub");
        Type("beta.txt");
        Key(VK_RETURN);
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(initParam, reinterpret_cast<LPARAM>(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    std::string path = file;
    EXPECT_TRUE(EndsWith(path, "\\beta.txt")) << path;
    EXPECT_EQ(path[1], ':');
    EXPECT_STREQ(path.c_str() + ofn.nFileOffset, "beta.txt");
    EXPECT_STREQ(path.c_str() + ofn.nFileExtension, "txt");
    EXPECT_STREQ(title, "beta.txt");
    EXPECT_EQ(ofn.nFilterIndex, 1u);
}

TEST_F(FileDialogTest, PickFromTheListsAndTypes)
{
    steps.push_back([] {
        // Into the subfolder by its directory entry...
        std::vector<std::string> folders = ListTexts(dialogWindow, lst2);
        DoubleClickItem(dialogWindow, lst2, static_cast<int>(folders.size()) - 1);
    });
    steps.push_back([] {
        EXPECT_EQ(ListTexts(dialogWindow, lst1), std::vector<std::string>{"inner.txt"});
        char shown[260];
        GetDlgItemText(dialogWindow, stc1, shown, sizeof(shown));
        EXPECT_TRUE(EndsWith(shown, "\\sub")) << shown;
        // ...and back up to the parent, the entry above the current one.
        std::vector<std::string> folders = ListTexts(dialogWindow, lst2);
        DoubleClickItem(dialogWindow, lst2, static_cast<int>(folders.size()) - 2);
    });
    steps.push_back([] {
        // All files: the type chooser by keys.
        SetFocus(GetDlgItem(dialogWindow, cmb1));
        Key(VK_DOWN);
    });
    steps.push_back([] {
        EXPECT_EQ(ListTexts(dialogWindow, lst1),
                  (std::vector<std::string>{"alpha.txt", "beta.txt", "gamma.doc"}));
        char text[32];
        GetDlgItemText(dialogWindow, edt1, text, sizeof(text));
        EXPECT_STREQ(text, "*.*");
        DoubleClickItem(dialogWindow, lst1, 2);
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_TRUE(EndsWith(file, "\\gamma.doc")) << file;
    EXPECT_EQ(ofn.nFilterIndex, 2u);
    // The folder browsed to stays current.
    char current[260];
    ASSERT_NE(_getcwd(current, sizeof(current)), nullptr);
    EXPECT_FALSE(EndsWith(current, "\\SUB") || EndsWith(current, "\\sub"));
    std::string path = file;
    EXPECT_EQ(std::string(current), path.substr(0, ofn.nFileOffset - 1));
}

TEST_F(FileDialogTest, CancelAndNoChangeDir)
{
    ofn.Flags |= OFN_NOCHANGEDIR;
    std::strcpy(file, "keep.txt");
    steps.push_back([] {
        char text[32];
        GetDlgItemText(dialogWindow, edt1, text, sizeof(text));
        EXPECT_STREQ(text, "keep.txt");  // the initial name replaces the pattern
        Type("sub");
        Key(VK_RETURN);  // a folder's name opens it
    });
    steps.push_back([] {
        EXPECT_EQ(ListTexts(dialogWindow, lst1), std::vector<std::string>{"inner.txt"});
        Key(VK_ESCAPE);
    });
    char before[260];
    ASSERT_NE(_getcwd(before, sizeof(before)), nullptr);
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    char after[260];
    ASSERT_NE(_getcwd(after, sizeof(after)), nullptr);
    EXPECT_STREQ(after, before);
}

TEST_F(FileDialogTest, SaveAsksBeforeReplacingAndAddsTheExtension)
{
    ofn.Flags |= OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    ofn.lpstrDefExt = "txt";
    steps.push_back([] {
        char caption[32];
        GetWindowText(dialogWindow, caption, sizeof(caption));
        EXPECT_STREQ(caption, "Save As");
        WinplatTestPressInNextDialog(IDNO);
        Type("alpha");
        Key(VK_RETURN);
    });
    steps.push_back([] {
        EXPECT_NE(LastMessageBox().find("already exists"), std::string::npos) << LastMessageBox();
        EXPECT_TRUE(IsWindow(dialogWindow));  // No: the dialog stays
        SetFocus(GetDlgItem(dialogWindow, edt1));
        SendDlgItemMessage(dialogWindow, edt1, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
        Type("fresh");
        Key(VK_RETURN);
    });
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_TRUE(EndsWith(file, "\\fresh.txt")) << file;
    EXPECT_EQ(ofn.Flags & OFN_EXTENSIONDIFFERENT, 0u);

    steps.push_back([] {
        WinplatTestPressInNextDialog(IDYES);
        Type("beta.txt");
        Key(VK_RETURN);
    });
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_TRUE(EndsWith(file, "\\beta.txt")) << file;
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 0);
}

TEST_F(FileDialogTest, MissingFilesAndNamesAreRefused)
{
    ofn.Flags |= OFN_FILEMUSTEXIST;
    steps.push_back([] {
        WinplatTestPressInNextDialog(IDOK);
        Type("missing.txt");
        Key(VK_RETURN);
    });
    steps.push_back([] {
        EXPECT_NE(LastMessageBox().find("File not found"), std::string::npos) << LastMessageBox();
        WinplatTestPressInNextDialog(IDOK);
        SetFocus(GetDlgItem(dialogWindow, edt1));
        SendDlgItemMessage(dialogWindow, edt1, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
        Type("toolongname.txt");
        Key(VK_RETURN);
    });
    steps.push_back([] {
        EXPECT_NE(LastMessageBox().find("invalid"), std::string::npos) << LastMessageBox();
        Key(VK_ESCAPE);
    });
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialogTest, BufferTooSmallGivesTheSizeNeeded)
{
    ofn.nMaxFile = 8;
    steps.push_back([] {
        Type("alpha.txt");
        Key(VK_RETURN);
    });
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    WORD needed;
    std::memcpy(&needed, file, sizeof(needed));
    char current[260];
    ASSERT_NE(_getcwd(current, sizeof(current)), nullptr);
    EXPECT_EQ(needed, std::strlen(current) + std::strlen("\\alpha.txt") + 1);
}

TEST_F(FileDialogTest, BadRecordsFailWithTheirCodes)
{
    OPENFILENAME bad = ofn;
    bad.lStructSize = 72;
    EXPECT_FALSE(GetOpenFileName(&bad));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
    bad = ofn;
    bad.lpfnHook = nullptr;
    EXPECT_FALSE(GetOpenFileName(&bad));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_NOHOOK));
    bad = ofn;
    bad.Flags |= OFN_ENABLETEMPLATE;
    bad.hInstance = GetModuleHandle(nullptr);
    bad.lpTemplateName = "NoSuchDialog";
    EXPECT_FALSE(GetSaveFileName(&bad));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_FINDRESFAILURE));
    EXPECT_FALSE(GetOpenFileName(nullptr));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_INITIALIZATION));
}

TEST_F(FileDialogTest, ATemplateOfTheCallersOwn)
{
    TemplateWriter writer(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, 20, 20, 200, 80, "",
                          "Place", 8, "Helv");
    writer.Item(kEdit, "", edt1, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 4, 4, 100, 12)
        .Item(0x83, "", lst1, WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_SORT | LBS_NOTIFY, 4, 20,
              100, 50)
        .Item(kStatic, "", 1100, WS_CHILD | WS_VISIBLE | SS_BLACKFRAME, 110, 4, 40, 40)
        .Item(kButton, "OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 150, 50,
              40, 14);
    const std::vector<BYTE>& bytes = writer.Bytes();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    ASSERT_NE(memory, 0);
    std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
    GlobalUnlock(memory);
    ofn.Flags |= OFN_ENABLETEMPLATEHANDLE;
    ofn.hInstance = memory;
    ofn.lpstrTitle = nullptr;
    steps.push_back([] {
        EXPECT_NE(GetDlgItem(dialogWindow, 1100), 0);
        EXPECT_EQ(initialFiles, (std::vector<std::string>{"alpha.txt", "beta.txt"}));
        DoubleClickItem(dialogWindow, lst1, 0);
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_TRUE(EndsWith(file, "\\alpha.txt")) << file;
    GlobalFree(memory);
}

TEST_F(FileDialogTest, CustomFilterIsOfferedFirstAndKeepsThePatternInUse)
{
    char custom[64] = "Mine\0*.doc";
    ofn.lpstrCustomFilter = custom;
    ofn.nMaxCustFilter = sizeof custom;
    ofn.nFilterIndex = 0;
    steps.push_back([] {
        EXPECT_EQ(initialFiles, std::vector<std::string>{"gamma.doc"});
        EXPECT_EQ(SendDlgItemMessage(dialogWindow, cmb1, CB_GETCOUNT, 0, 0), 3);
        char first[32] = "";
        SendDlgItemMessage(dialogWindow, cmb1, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
        EXPECT_STREQ(first, "Mine");
        SetDlgItemText(dialogWindow, edt1, "b*.txt");  // a pattern of the user's own
        Key(VK_RETURN);
    });
    steps.push_back([] {
        EXPECT_EQ(ListTexts(dialogWindow, lst1), std::vector<std::string>{"beta.txt"});
        SendDlgItemMessage(dialogWindow, edt1, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
        Type("beta.txt");
        Key(VK_RETURN);
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_TRUE(EndsWith(file, "\\beta.txt")) << file;
    EXPECT_EQ(ofn.nFilterIndex, 0u);  // still the custom type
    EXPECT_STREQ(custom, "Mine");
    EXPECT_STREQ(custom + 5, "b*.txt");

    // The second type of the list is index 2 with the custom one before it;
    // a custom filter without a pattern yet is not offered but takes one.
    char fresh[16] = "Own\0";
    ofn.lpstrCustomFilter = fresh;
    ofn.nMaxCustFilter = sizeof fresh;
    ofn.nFilterIndex = 2;
    steps.push_back([] {
        EXPECT_EQ(SendDlgItemMessage(dialogWindow, cmb1, CB_GETCOUNT, 0, 0), 2);
        EXPECT_EQ(initialFiles.size(), 3u);  // *.*
        Type("gamma.doc");
        Key(VK_RETURN);
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(ofn.nFilterIndex, 2u);
    EXPECT_STREQ(fresh + 4, "*.*");

    // A buffer whose texts do not end inside it is left alone.
    char broken[4] = {'M', 'i', 'n', 'e'};
    ofn.lpstrCustomFilter = broken;
    ofn.nMaxCustFilter = sizeof broken;
    ofn.nFilterIndex = 1;
    steps.push_back([] {
        EXPECT_EQ(SendDlgItemMessage(dialogWindow, cmb1, CB_GETCOUNT, 0, 0), 2);
        Key(VK_ESCAPE);
    });
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(std::string(broken, 4), "Mine");
}

TEST_F(FileDialogTest, MultipleSelectionAnswersTheFolderThenTheNames)
{
    ofn.Flags |= OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST;
    ofn.nFilterIndex = 2;
    steps.push_back([] {
        ASSERT_EQ(ListTexts(dialogWindow, lst1), (std::vector<std::string>{"alpha.txt", "beta.txt", "gamma.doc"}));
        ClickItem(dialogWindow, lst1, 0, 0);
        ClickItem(dialogWindow, lst1, 2, VK_CONTROL);
    });
    steps.push_back([] {
        char text[64] = "";
        GetDlgItemText(dialogWindow, edt1, text, sizeof text);
        EXPECT_STREQ(text, "alpha.txt gamma.doc");
        Key(VK_RETURN);
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    std::string answer = file;
    EXPECT_TRUE(EndsWith(answer, " alpha.txt gamma.doc")) << answer;
    EXPECT_EQ(answer.substr(ofn.nFileOffset), "alpha.txt gamma.doc");
    EXPECT_EQ(answer[1], ':');
    EXPECT_EQ(answer[ofn.nFileOffset - 1], ' ');

    // Each typed name must exist.
    steps.push_back([] {
        WinplatTestPressInNextDialog(IDOK);
        Type("alpha.txt nothere.txt");
        Key(VK_RETURN);
    });
    steps.push_back([] {
        EXPECT_NE(LastMessageBox().find("nothere.txt"), std::string::npos) << LastMessageBox();
        Key(VK_ESCAPE);
    });
    EXPECT_FALSE(GetOpenFileName(&ofn));
}

}  // namespace
