// The default Open and Save As templates, laid out in dialog units: the name
// field over the file list at the left, the current directory over the
// directory list in the middle, the type and drive choosers below them and the
// buttons at the right.
#include <string>

#include "platform/commdlg/file_dialog.h"
#include "platform/commdlg/template_writer.h"
#include "win/commdlg.h"
#include "win/user.h"


std::vector<BYTE> CommdlgFileTemplate(bool save, bool multiple)
{
    TemplateWriter writer(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 264, 134,
                  save ? "Save As" : "Open");
    DWORD list = WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | LBS_NOTIFY | LBS_DISABLENOSCROLL;
    DWORD choice = WS_BORDER | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST;
    writer.Item(kStatic, "File &Name:", stc3, SS_LEFT, 6, 6, 76, 10)
        .Item(kEdit, "", edt1, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 6, 16, 90, 12)
        .Item(kListBox, "", lst1, list | (multiple ? LBS_EXTENDEDSEL : 0), 6, 32, 90, 68)
        .Item(kStatic, "&Directories:", -1, SS_LEFT, 110, 6, 92, 9)
        .Item(kStatic, "", stc1, SS_LEFT | SS_NOPREFIX, 110, 18, 92, 9)
        .Item(kListBox, "", lst2, list & ~LBS_SORT, 110, 32, 92, 68)
        .Item(kStatic, save ? "Save File as &Type:" : "List Files of &Type:", stc2, SS_LEFT, 6,
              104, 90, 9)
        .Item(kComboBox, "", cmb1, choice, 6, 114, 90, 36)
        .Item(kStatic, "Dri&ves:", stc4, SS_LEFT, 110, 104, 92, 9)
        .Item(kComboBox, "", cmb2, choice | CBS_SORT, 110, 114, 92, 68)
        .Item(kButton, "OK", IDOK, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 208, 6, 50, 14)
        .Item(kButton, "Cancel", IDCANCEL, WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 208, 24, 50, 14)
        .Item(kButton, "&Help", pshHelp, WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 208, 46, 50, 14)
        .Item(kButton, "&Read Only", chx1, WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 208, 68, 50,
              12);
    return writer.Take();
}
