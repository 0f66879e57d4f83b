// Paste Special: the list of formats this program can paste, in the
// clipboard's order, the choice of one, and the list's double-click.
#include <gtest/gtest.h>

#include "clipboard_fixture.h"
#include "mrsole/clipboard_copy.h"
#include "mrsole/paste_special.h"
#include "win/gdi_metafile.h"
#include "win/module.h"
#include "win/user_controls.h"
#include "win/user_dialog.h"

using namespace clipboard_test;

namespace {

class PasteSpecialTest : public ClipboardTest {
protected:
    // A copy of one rectangle, then a picture and a format nobody here reads.
    void FillClipboard()
    {
        rect_ = MakeShape(kKindRectangle, 0, 0, 40, 30);
        AddToSelection(rect_);
        SetAppGlobalShort(43, 1);
        ASSERT_EQ(mrsole::_CopyMRSNative(0, 0), 1);
        HDC dc = CreateMetaFile(nullptr);
        Rectangle(dc, 0, 0, 10, 10);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(METAFILEPICT));
        auto* picture = static_cast<METAFILEPICT*>(GlobalLock(block));
        *picture = METAFILEPICT{MM_ANISOTROPIC, 1270, 1270, CloseMetaFile(dc)};
        GlobalUnlock(block);
        ASSERT_TRUE(OpenClipboard(0));
        SetClipboardData(CF_METAFILEPICT, block);
        CloseClipboard();
        Put(RegisterClipboardFormat("Other Program Data"), {1}, false);
    }

    HWND OpenDialog()
    {
        HINSTANCE library = static_cast<HINSTANCE>(GetModuleHandle("MRSOLE"));
        HWND dialog = CreateDialog(library, MAKEINTRESOURCE(mrsole::kPasteSpecialDialog), main_,
                                   mrsole::FNPASTESPECIAL);
        EXPECT_NE(dialog, 0);
        return dialog;
    }

    static std::vector<std::string> Entries(HWND dialog)
    {
        std::vector<std::string> entries;
        HWND list = GetDlgItem(dialog, mrsole::kFormatList);
        auto count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[80] = "";
            SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            entries.push_back(text);
        }
        return entries;
    }

    int16_t rect_ = 0;
};

TEST_F(PasteSpecialTest, ListsThePastableFormatsInTheClipboardsOrder)
{
    FillClipboard();
    HWND dialog = OpenDialog();
    EXPECT_EQ(Entries(dialog), (std::vector<std::string>{"Mardel Objects", "Picture", "Bitmap",
                                                          "Device Independent Bitmap"}));
    char source[80] = "";
    GetDlgItemText(dialog, mrsole::kSourceText, source, sizeof source);
    EXPECT_STREQ(source, "Source: Mardel");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, mrsole::kPasteLinkButton)));
    EXPECT_EQ(SendDlgItemMessage(dialog, mrsole::kFormatList, LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(GetOpenClipboardWindow(), 0);
    DestroyWindow(dialog);
}

TEST_F(PasteSpecialTest, DoubleClickChoosesTheRowUnderTheMouseAndBelowTheLastDoesNothing)
{
    FillClipboard();
    HWND dialog = OpenDialog();
    HWND list = GetDlgItem(dialog, mrsole::kFormatList);
    RECT item{};
    SendMessage(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    int height = item.bottom - item.top;
    ASSERT_GT(height, 0);
    SendMessage(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, height * 5 + 1));
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0);
    SendMessage(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, height + 1));
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
    DestroyWindow(dialog);
}

TEST_F(PasteSpecialTest, ThePictureEntryPastesAMetafileObjectEvenBesideNativeObjects)
{
    FillClipboard();
    HWND dialog = OpenDialog();
    DestroyWindow(dialog);
    ASSERT_EQ(mrsole::PasteSpecialFormat(1), 0);
    ASSERT_EQ(GetChildObject(kSelectionObject, -1), 1);
    int16_t picture = GetChildObject(kSelectionObject, 0);
    EXPECT_EQ(GetObjectRecord(picture)->kind, kKindMetafile);
    LongRect r = BoundsOf(picture);
    EXPECT_EQ(r.right - r.left, Pts(36));  // half an inch

    // An index outside the list fails with the paste message.
    WinplatTestPressInNextDialog(IDOK);
    EXPECT_EQ(mrsole::PasteSpecialFormat(7), 1);
    EXPECT_EQ(LastMessage(), "Unable To Paste Contents of Clipboard");
}

TEST_F(PasteSpecialTest, PasteRunsTheChosenEntryAndCancelPastesNothing)
{
    FillClipboard();
    size_t before = LayerIds(0).size();
    WinplatTestPressInNextDialog(IDCANCEL);
    EXPECT_EQ(mrsole::_PasteSpecial(0), 0);
    EXPECT_EQ(LayerIds(0).size(), before);

    WinplatTestPressInNextDialog(mrsole::kPasteButton);
    EXPECT_EQ(mrsole::_PasteSpecial(0), 0);
    EXPECT_EQ(LayerIds(0).size(), before + 1);
    ASSERT_EQ(GetChildObject(kSelectionObject, -1), 1);
    EXPECT_EQ(GetObjectRecord(GetChildObject(kSelectionObject, 0))->kind, kKindRectangle);
}

} // namespace
