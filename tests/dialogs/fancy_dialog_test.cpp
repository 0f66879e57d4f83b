// The custom dialog record: its table of control entries, combo box links,
// radio groups, parameter texts, the units list, alerts and the teardown.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/app_globals.h"
#include "core/memory.h"
#include "shell/dialogs/alert_box.h"
#include "shell/dialogs/fancy_controls.h"
#include "tests/dialogs/dialogs_fixture.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

// Each dialog is built from an in-memory template, and InitProc attaches the custom record where a
// test needs one. The tests then bind controls to local variables and compare record fields,
// control texts and window procedures with expected values. Binding needs the record, so it comes
// after MakeDialog has returned. From then on a check message or a click writes the variable,
// while a re-show call reads it, so the variable must live as long as the binding. The alert test
// answers a modal box from an idle callback, with file-level variables carrying the answer in and
// the texts out.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr int32_t kVarPrecision = 129;

// The controls already exist when WM_INITDIALOG arrives, so the table can be built from them. The
// creation parameter becomes the record's data value, which is how the 77 given to MakeDialog
// comes back from GetFancyDialogData. FALSE leaves every message, WM_DESTROY included, to the
// default handling.
BOOL InitProc(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        InitFancyDialog(dialog, lParam);
    return FALSE;
}

// Gives a dialog that has no custom record, for the refusal case of binding.
BOOL PlainProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// Stands in for a tool's own window procedure. It forwards everything to DefWindowProc, so its
// address is what matters to the teardown test.
LRESULT PlainProcWnd(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The buffer starts zeroed, so a control without text gives an empty string. Texts longer than 255
// characters would be cut.
std::string Text(HWND dialog, int id)
{
    char text[256] = {0};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

using FancyDialog = DialogsTest;

// The table has one entry per id in the span, whether or not a control uses that id.
TEST_F(FancyDialog, TableRunsFromTheSmallestToTheLargestId)
{
    TemplateWriter writer = Writer();
    writer.Item(kStatic, "Size:", static_cast<WORD>(-1), kChild, 4, 4, 30, 10);
    for (int id = 100; id <= 110; ++id)
        writer.Item(kButton, "b", static_cast<WORD>(id), kChild | BS_PUSHBUTTON, 40, 4 + (id - 100) * 8, 30, 8);
    writer.Item(kStatic, "Unit:", static_cast<WORD>(-1), kChild, 4, 20, 30, 10);
    HWND dialog = MakeDialog(writer, InitProc, 77);
    ASSERT_NE(dialog, 0);
    FANCYDIALOGINFO* info = GetFancyDialogInfo(dialog);
    ASSERT_NE(info, nullptr);
    // The labels' WORD id 0xFFFF is read as signed, so it sorts below 100 and becomes the first
    // id.
    EXPECT_EQ(info->firstId, -1);
    EXPECT_EQ(info->lastId, 110);
    // 110 - (-1) + 1 = 112, although the template holds only 13 controls and ids 0 to 99 are
    // unused.
    EXPECT_EQ(info->entryCount, 112);
    EXPECT_EQ(info->measurementUnit, kUnitRuler);
    EXPECT_EQ(GetFancyDialogData(dialog), 77);
    SetFancyDialogData(dialog, 5);
    EXPECT_EQ(GetFancyDialogData(dialog), 5);
    EXPECT_EQ(InitFancyDialog(dialog, 0), 0) << "a second build is refused";
    // Buttons take their group's base id as range low.
    EXPECT_EQ(FancyEntryOfId(info, 105)->rangeLow, 0);
    EXPECT_EQ(FancyEntryOfId(info, 105)->groupNumber, 1);
    DestroyWindow(dialog);
}

// The id span decides the size, not the number of controls: two buttons are enough to pass the
// limit. Ids 1 to 2183 need 2183 entries and the dialog ends with -1, while 1 to 2182 need one
// entry fewer and fit.
TEST_F(FancyDialog, ARecordLargerThanOneHandleEndsTheDialog)
{
    TemplateWriter writer = Writer();
    writer.Item(kButton, "a", 1, kChild, 4, 4, 30, 10).Item(kButton, "b", 2183, kChild, 4, 20, 30, 10);
    const std::vector<BYTE>& bytes = writer.Bytes();
    EXPECT_EQ(DialogBoxIndirectParam(kInstance, bytes.data(), static_cast<DWORD>(bytes.size()), 0, InitProc, 0),
              -1);

    TemplateWriter fits = Writer();
    fits.Item(kButton, "a", 1, kChild, 4, 4, 30, 10).Item(kButton, "b", 2182, kChild, 4, 20, 30, 10);
    HWND dialog = MakeDialog(fits, InitProc);
    ASSERT_NE(dialog, 0);
    EXPECT_EQ(GetFancyDialogInfo(dialog)->entryCount, 2182);
    DestroyWindow(dialog);
}

// A combo box needs a second entry for the edit window inside it. These extra entries lie past the
// largest template id and are handed out downwards, so the first combo box gets the last one.
TEST_F(FancyDialog, ComboBoxesTakeExtraEntriesFromTheEnd)
{
    TemplateWriter writer = Writer();
    writer.Item(kComboBoxClass, "", 101, kChild | CBS_DROPDOWN | WS_VSCROLL, 4, 4, 60, 60)
        .Item(kComboBoxClass, "", 102, kChild | CBS_DROPDOWN | WS_VSCROLL, 4, 24, 60, 60)
        .Item(kButton, "OK", 110, kChild | WS_GROUP, 80, 4, 40, 14);
    HWND dialog = MakeDialog(writer, InitProc);
    ASSERT_NE(dialog, 0);
    FANCYDIALOGINFO* info = GetFancyDialogInfo(dialog);
    ASSERT_NE(info, nullptr);
    // The largest template id is 110, and two combo boxes add two entries: 110 + 2 = 112.
    EXPECT_EQ(info->lastId, 112);
    FancyControlEntry* first = FancyEntryOfId(info, 101);
    FancyControlEntry* second = FancyEntryOfId(info, 102);
    // Links are table indexes counted from firstId, not ids. With firstId 101 the first combo box
    // holds 11, and 101 + 11 = 112.
    EXPECT_EQ(info->firstId + first->bitmapOrLink, 112);
    EXPECT_EQ(info->firstId + second->bitmapOrLink, 111);
    // The link also runs backwards, from the extra entry to its combo box. Here it is 101 - 101 =
    // 0, so index 0 is a real link.
    EXPECT_EQ(FancyEntryOfId(info, 112)->bitmapOrLink, 101 - info->firstId);
    EXPECT_EQ(FancyEntryOfId(info, 111)->bitmapOrLink, 102 - info->firstId);
    EXPECT_EQ(FancyEntryOfId(info, 112)->groupNumber, first->groupNumber);
    // WS_GROUP on the OK button starts the next group, while the extra entries stay in the group
    // of their combo box.
    EXPECT_EQ(FancyEntryOfId(info, 110)->groupNumber, first->groupNumber + 1);
    // The edit inside the first combo box finds the extra entry.
    HWND edit = GetNthChildWindow(GetDlgItem(dialog, 101), 1);
    ASSERT_NE(edit, 0);
    EXPECT_EQ(FindFancyEntry(edit, nullptr, nullptr), FancyEntryOfId(info, 112));
    EXPECT_EQ(FindFancyEntry(GetDlgItem(dialog, 102), nullptr, nullptr), second);
    DestroyWindow(dialog);
}

TEST_F(FancyDialog, BindingNeedsARecordAndAKnownKind)
{
    TemplateWriter writer = Writer();
    writer.Item(kButton, "x", 100, kChild | BS_AUTOCHECKBOX, 4, 4, 60, 10);
    HWND plain = MakeDialog(writer, PlainProc);
    int16_t flag = 1;
    // Without a record the call fails with 1 and beeps.
    EXPECT_EQ(BindFancyControl(plain, 100, kFancyCheckBox, 0, 0, 0, &flag), 1);
    EXPECT_EQ(Beeps(), 1);
    DestroyWindow(plain);

    HWND dialog = MakeDialog(writer, InitProc);
    // Beeps() counts from the previous call to it, as the run of 1, 1 and 0 in this test shows. An
    // unknown kind beeps, but an id without a control fails silently with the same result 1.
    EXPECT_EQ(BindFancyControl(dialog, 100, 0x0206, 0, 0, 0, &flag), 1) << "kind 6";
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(BindFancyControl(dialog, 300, kFancyCheckBox, 0, 0, 0, &flag), 1) << "no such control";
    EXPECT_EQ(Beeps(), 0);
    // A successful bind returns 0 and shows the variable at once, so the box is checked because
    // flag is 1.
    EXPECT_EQ(BindFancyControl(dialog, 100, kFancyCheckBox, 0, 0, 0, &flag), 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 100), 1u);
    SendDlgItemMessage(dialog, 100, BM_SETCHECK, 0, 0);
    EXPECT_EQ(flag, 0);
    flag = 1;
    // A null value pointer makes the control show the variable it is already bound to.
    SetFancyControlValue(dialog, 100, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 100), 1u);
    DestroyWindow(dialog);
}

TEST_F(FancyDialog, RadioGroupsBindToTheOffsetFromTheirBase)
{
    TemplateWriter writer = Writer();
    writer.Item(kButton, "0", 200, kChild | WS_GROUP | BS_AUTORADIOBUTTON, 4, 4, 40, 10);
    for (int id = 201; id <= 204; ++id)
        writer.Item(kButton, "r", static_cast<WORD>(id), kChild | BS_AUTORADIOBUTTON, 4, 4 + (id - 200) * 12, 40, 10);
    writer.Item(kButton, "other", 300, kChild | WS_GROUP | BS_AUTORADIOBUTTON, 80, 4, 40, 10);
    HWND dialog = MakeDialog(writer, InitProc);
    int16_t value = 2;
    // One bind on the base id covers the whole group up to the next WS_GROUP. The variable holds
    // id minus base, so 2 checks button 202.
    ASSERT_EQ(BindFancyControl(dialog, 200, kFancyRadioGroup, 0, 0, 0, &value), 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 202), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 200), 0u);
    // A click on button 204 stores 4; the other group's button is not bound.
    SendDlgItemMessage(dialog, 204, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    // The click is complete only with the release inside the button, so both messages are sent.
    SendDlgItemMessage(dialog, 204, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(value, 4);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 202), 0u);
    SendDlgItemMessage(dialog, 300, BM_SETCHECK, 1, 0);
    EXPECT_EQ(value, 4);
    // Re-showing follows the variable.
    value = 1;
    // Any button of the group may name it: 203 is neither the base nor the one to check, yet the
    // value 1 checks 201.
    SetFancyControlValue(dialog, 203, &value);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 201), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 204), 0u);
    DestroyWindow(dialog);
}

// Binding a static stores its text as a template, and each FancyParamText call forms the shown
// text from that template again. Markers ^0 to ^3 take the four arguments, and other carets such
// as ^x stay as they are.
TEST_F(FancyDialog, ParameterTextsReplaceTheMarkersOfStatics)
{
    TemplateWriter writer = Writer();
    writer.Item(kStatic, "Save ^0 to ^1?", 100, kChild, 4, 4, 150, 10)
        .Item(kStatic, "^2 and ^3 and ^x", 101, kChild, 4, 20, 150, 10);
    HWND dialog = MakeDialog(writer, InitProc);
    ASSERT_EQ(BindFancyControl(dialog, 100, kFancyStatic, 0, 0, 0, nullptr), 0);
    ASSERT_EQ(BindFancyControl(dialog, 101, kFancyStatic, 0, 0, 0, nullptr), 0);
    FancyParamText(dialog, "Layer", "disk", "two", "three");
    EXPECT_EQ(Text(dialog, 100), "Save Layer to disk?");
    EXPECT_EQ(Text(dialog, 101), "two and three and ^x");
    FANCYDIALOGINFO* info = GetFancyDialogInfo(dialog);
    // A kept text must keep the very same handle, so the handles are noted before the second call.
    // There a null pointer keeps a text and an empty string frees it.
    Handle second = info->paramStrings[1];
    Handle fourth = info->paramStrings[3];
    // Set, keep, free, keep.
    FancyParamText(dialog, "Picture", nullptr, "", nullptr);
    EXPECT_NE(info->paramStrings[0], 0u);
    EXPECT_EQ(info->paramStrings[1], second);
    EXPECT_EQ(info->paramStrings[2], 0u);
    EXPECT_EQ(info->paramStrings[3], fourth);
    EXPECT_EQ(Text(dialog, 100), "Save Picture to disk?");
    EXPECT_EQ(Text(dialog, 101), "^2 and three and ^x") << "an unset text leaves its marker";
    // Binding again keeps the template rather than the formed text.
    ASSERT_EQ(BindFancyControl(dialog, 100, kFancyStatic, 0, 0, 0, nullptr), 0);
    // Had the second bind taken the shown "Save Picture to disk?" as its template, no ^0 would be
    // left to replace and "Picture" would stay.
    FancyParamText(dialog, "Text", nullptr, nullptr, nullptr);
    EXPECT_EQ(Text(dialog, 100), "Save Text to disk?");
    DestroyWindow(dialog);
}

TEST_F(FancyDialog, UnitsListShowsEveryMeasurementFieldInTheChosenUnit)
{
    TemplateWriter writer = Writer();
    writer.Item(kComboBoxClass, "", 100, kChild | CBS_DROPDOWNLIST | WS_VSCROLL, 4, 4, 80, 60)
        .Item(kEdit, "", 101, kChild | WS_BORDER | ES_AUTOHSCROLL, 4, 24, 60, 12)
        .Item(kEdit, "", 102, kChild | WS_BORDER | ES_AUTOHSCROLL, 4, 40, 60, 12);
    HWND dialog = MakeDialog(writer, InitProc);
    // A scale of 100 gives the two decimals in the expected texts.
    SetAppGlobalShort(kVarPrecision, 100);
    Fixed width = 144 << 16;   // two inches
    Fixed height = 36 << 16;   // half an inch
    // No variable is bound to the list; the choice is kept in the record's measurementUnit.
    ASSERT_EQ(BindFancyPopupList(dialog, 100, kFancyList, 0, 0, 310, 5, nullptr), 0);
    ASSERT_EQ(BindFancyControl(dialog, 101, 0x0603, 0, 0, 1000 << 16, &width), 0);
    ASSERT_EQ(BindFancyControl(dialog, 102, 0x0603, 0, 0, 1000 << 16, &height), 0);
    HWND list = GetDlgItem(dialog, 100);
    EXPECT_EQ(SendMessage(list, CB_GETCOUNT, 0, 0), 5);
    char item[32] = {0};
    SendMessage(list, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(item));
    EXPECT_STREQ(item, "Inches");
    EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), 0) << "the ruler unit";

    struct Case {
        int index;
        const char* width;
        const char* height;
    };
    // Values are stored in points, 72 to the inch. A width of 144 shows as 144 / 72 = 2.00 inches,
    // 144 / 12 = 12.00 picas or 2 x 2.54 = 5.08 centimetres. The stored Fixed does not change with
    // the unit.
    const Case cases[] = {{2, "2.00", "0.50"}, {4, "144.00", "36.00"}, {3, "12.00", "3.00"}, {1, "5.08", "1.27"}};
    for (const Case& c : cases) {
        // The user picks the unit from the list.
        SendMessage(list, WM_KEYDOWN, VK_HOME, 0);
        // Keys are used because CB_SETCURSEL sends no selection notice to the dialog. Home first
        // makes the count of Down presses equal the list index, whatever the previous case chose.
        for (int i = 0; i < c.index; ++i)
            SendMessage(list, WM_KEYDOWN, VK_DOWN, 0);
        WinplatTestRunUntilIdle();
        EXPECT_EQ(GetFancyDialogInfo(dialog)->measurementUnit, c.index + 1);
        EXPECT_EQ(Text(dialog, 101), c.width) << c.index;
        EXPECT_EQ(Text(dialog, 102), c.height) << c.index;
    }
    DestroyWindow(dialog);
}

TEST_F(FancyDialog, TeardownGivesControlsTheirProceduresBack)
{
    TemplateWriter writer = Writer();
    writer.Item(kEdit, "", 100, kChild | WS_BORDER, 4, 4, 60, 12)
        .Item(kComboBoxClass, "", 101, kChild | CBS_DROPDOWN | WS_VSCROLL, 4, 24, 60, 60)
        .Item(kStatic, "^0", 102, kChild, 4, 44, 60, 12);
    HWND dialog = MakeDialog(writer, InitProc);
    HWND edit = GetDlgItem(dialog, 100);
    HWND comboEdit = GetNthChildWindow(GetDlgItem(dialog, 101), 1);
    // The procedures must be read before binding, because binding replaces them, also for the edit
    // inside the combo box.
    intptr_t editProc = GetWindowLongPtr(edit, GWL_WNDPROC);
    intptr_t comboEditProc = GetWindowLongPtr(comboEdit, GWL_WNDPROC);
    int16_t a = 3;
    int16_t b = 4;
    ASSERT_EQ(BindFancyControl(dialog, 100, 0x0103, 0, 0, 100, &a), 0);
    ASSERT_EQ(BindFancyPopupList(dialog, 101, 0x0102, 0, 100, 0, 0, &b), 0);
    ASSERT_EQ(BindFancyControl(dialog, 102, kFancyStatic, 0, 0, 0, nullptr), 0);
    EXPECT_NE(GetWindowLongPtr(edit, GWL_WNDPROC), editProc);
    EXPECT_NE(GetWindowLongPtr(comboEdit, GWL_WNDPROC), comboEditProc);
    EXPECT_EQ(Text(dialog, 100), "3");
    // Index 0 returns the number of child windows as a handle value, here 3. Real children count
    // from 1.
    EXPECT_EQ(GetNthChildWindow(dialog, 0), static_cast<HWND>(3));
    // A tool's own procedure leaves the saved one in place.
    EXPECT_EQ(SubclassFancyControl(dialog, 100, PlainProcWnd), GetFancyDialogInfo(dialog)->kindProcs[kFancyEdit]);
    // Sending the message by hand runs the teardown while the controls still exist, so their
    // procedures can be read. DestroyWindow then sends WM_DESTROY again, this time to a dialog
    // without a record.
    SendMessage(dialog, WM_DESTROY, 0, 0);
    EXPECT_EQ(GetFancyDialogInfo(dialog), nullptr);
    EXPECT_EQ(GetWindowLongPtr(edit, GWL_WNDPROC), editProc);
    EXPECT_EQ(GetWindowLongPtr(comboEdit, GWL_WNDPROC), comboEditProc);
    DestroyWindow(dialog);
}

// The alert's statics while it waits, then OK or Cancel.
std::string gAlertText;
// The idle callback takes no arguments, so the answer and the stage reach it through these
// variables.
int gAlertAnswer = IDOK;
int gAlertStage = 0;

BOOL AnswerAlert()
{
    HWND alert = GetActiveWindow();
    // The stage moves on before the command is sent, so an idle call made during that command
    // cannot answer a second time.
    switch (gAlertStage++) {
    case 0:
        gAlertText = Text(alert, 100) + "|" + Text(alert, 101);
        SendMessage(alert, WM_COMMAND, static_cast<WPARAM>(gAlertAnswer), 0);
        return TRUE;
    default:
        return FALSE;
    }
}

TEST_F(FancyDialog, AlertBoxesShowTheirTextsAndAnswerOkOrCancel)
{
    struct Case {
        uint16_t templateId;
        int answer;
        int16_t result;
        const char* texts;
    };
    // The short template joins all four pieces in control 100, and 101 reads empty. The long one
    // puts the first two pieces in 100 and the last two in 101. The bar marks the border between
    // them.
    const Case cases[] = {
        {kAlertTemplateShort, IDOK, 1, "Layer 2 is locked.|"},
        {kAlertTemplateLong, IDCANCEL, 0, "Layer 2| is locked."},
    };
    for (const Case& c : cases) {
        gAlertStage = 0;
        gAlertAnswer = c.answer;
        // RunAlertBox does not return until the box is answered, so the callback has to be in
        // place before the call.
        WinplatTestSetIdleProc(AnswerAlert);
        int16_t result = RunAlertBox(MAKEINTRESOURCE(c.templateId), kInstance, "Layer ", "2", " is ", "locked.");
        WinplatTestSetIdleProc(nullptr);
        EXPECT_EQ(result, c.result) << c.templateId;
        EXPECT_EQ(gAlertText, c.texts) << c.templateId;
    }
    // A template that cannot be found gives -1, distinct from the 0 of Cancel.
    EXPECT_EQ(RunAlertBox(MAKEINTRESOURCE(8999), kInstance, nullptr, nullptr, nullptr, nullptr), -1);
}

}  // namespace
