// The default Print and Print Setup templates, in dialog units: the choices
// at the left, the buttons down the right.
#include "platform/commdlg/print_dialog.h"
#include "platform/commdlg/template_writer.h"
#include "win/commdlg.h"

std::vector<BYTE> CommdlgPrintTemplate()
{
    TemplateWriter writer(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 256, 122, "Print");
    writer.Item(kStatic, "Printer:", -1, SS_LEFT, 6, 6, 32, 9)
        .Item(kStatic, "", stc1, SS_LEFT | SS_NOPREFIX, 40, 6, 150, 9)
        .Item(kButton, "Print Range", -1, BS_GROUPBOX, 6, 18, 132, 64)
        .Item(kButton, "&All", rad1, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 12, 30, 76, 12)
        .Item(kButton, "S&election", rad2, BS_AUTORADIOBUTTON, 12, 42, 76, 12)
        .Item(kButton, "&Pages", rad3, BS_AUTORADIOBUTTON, 12, 54, 76, 12)
        .Item(kStatic, "&From:", stc5, SS_RIGHT, 18, 68, 22, 9)
        .Item(kEdit, "", edt1, WS_BORDER | WS_TABSTOP | WS_GROUP, 42, 66, 26, 12)
        .Item(kStatic, "&To:", stc6, SS_RIGHT, 72, 68, 16, 9)
        .Item(kEdit, "", edt2, WS_BORDER | WS_TABSTOP, 90, 66, 26, 12)
        .Item(kStatic, "Print &Quality:", -1, SS_LEFT, 6, 88, 56, 9)
        .Item(kComboBox, "", cmb1, WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_GROUP | CBS_DROPDOWNLIST, 62, 86,
              76, 48)
        .Item(kStatic, "&Copies:", -1, SS_LEFT, 146, 88, 30, 9)
        .Item(kEdit, "", edt3, WS_BORDER | WS_TABSTOP | WS_GROUP, 176, 86, 18, 12)
        .Item(kButton, "Print to Fi&le", chx1, WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 6, 104, 76, 12)
        .Item(kButton, "Collate Cop&ies", chx2, WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 140, 104, 64, 12)
        .Item(kButton, "OK", IDOK, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 200, 6, 50, 14)
        .Item(kButton, "Cancel", IDCANCEL, WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 200, 24, 50, 14)
        .Item(kButton, "&Setup...", psh1, WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 200, 46, 50, 14)
        .Item(kButton, "&Help", pshHelp, WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 200, 64, 50, 14);
    return writer.Take();
}

std::vector<BYTE> CommdlgPrintSetupTemplate()
{
    TemplateWriter writer(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 262, 130,
                          "Print Setup");
    writer.Item(kButton, "Printer", -1, BS_GROUPBOX, 6, 3, 188, 68)
        .Item(kButton, "&Default Printer", rad3, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 12, 14, 120, 12)
        .Item(kStatic, "", stc1, SS_LEFT | SS_NOPREFIX, 24, 26, 164, 9)
        .Item(kButton, "Specific &Printer:", rad4, BS_AUTORADIOBUTTON, 12, 38, 120, 12)
        .Item(kComboBox, "", cmb1, WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_GROUP | CBS_DROPDOWNLIST, 24, 52,
              164, 80)
        .Item(kButton, "Orientation", -1, BS_GROUPBOX, 6, 74, 62, 50)
        .Item(kButton, "Po&rtrait", rad1, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 12, 88, 52, 12)
        .Item(kButton, "&Landscape", rad2, BS_AUTORADIOBUTTON, 12, 104, 52, 12)
        .Item(kButton, "Paper", -1, BS_GROUPBOX, 72, 74, 122, 50)
        .Item(kStatic, "Si&ze:", -1, SS_LEFT, 78, 88, 24, 9)
        .Item(kComboBox, "", cmb2, WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_GROUP | CBS_DROPDOWNLIST, 104, 86,
              86, 60)
        .Item(kStatic, "&Source:", -1, SS_LEFT, 78, 106, 24, 9)
        .Item(kComboBox, "", cmb3, WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_GROUP | CBS_DROPDOWNLIST, 104, 104,
              86, 40)
        .Item(kButton, "OK", IDOK, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 206, 6, 50, 14)
        .Item(kButton, "Cancel", IDCANCEL, WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 206, 24, 50, 14)
        .Item(kButton, "&Options...", psh1, WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 206, 46, 50, 14)
        .Item(kButton, "&Help", pshHelp, WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 206, 64, 50, 14);
    return writer.Take();
}
