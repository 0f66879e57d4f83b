/*
 * Runs a modal list dialog whose content and result belong to the caller. RunSelectListDialog puts
 * the caller's two procedures and their data in a record that gRun points to, and the dialog
 * procedure calls one when the dialog opens and the other on OK. The chosen items are never
 * returned, only the way the dialog closed, so the OK procedure has to read them. A nested run
 * hides the outer record until it ends.
 */
#include "shell/document/select_list_dialog.h"

#include "core/app_globals.h"
#include "shell/app/interface_drawing.h"
#include "shell/dialogs/dialog_geometry.h"
#include "win/resource.h"
#include "win/user.h"

namespace {

constexpr int32_t kVarFrameWindow = 257;

struct SelectListRun {
    SelectListInitProc init;
    intptr_t initData;
    SelectListOkProc ok;
    intptr_t okData;
};

// The run whose dialog is open; runs nest when an OK procedure opens another.
SelectListRun* gRun = nullptr;

void SelectEvery(HWND dialog, BOOL on)
{
    // Index -1 makes LB_SETSEL apply to every item of a multiple-selection list.
    SendDlgItemMessage(dialog, kSelectListBox, LB_SETSEL, static_cast<WPARAM>(on), -1);
}

} // namespace

BOOL SELECTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    switch (message) {
    case WM_INITDIALOG:
        CenterWindow(dialog, static_cast<HWND>(GetAppGlobalShort(kVarFrameWindow)));
        if (gRun && gRun->init)
            gRun->init(dialog, kSelectListBox, kSelectListOk, kSelectListLabel, gRun->initData);
        return TRUE;
    case WM_COMMAND:
        switch (static_cast<int16_t>(wParam)) {
        case kSelectListAll:
            SelectEvery(dialog, TRUE);
            return TRUE;
        case kSelectListNone:
            SelectEvery(dialog, FALSE);
            return TRUE;
        case kSelectListOk:
            // Must come before EndDialog, while the list box still holds the selection.
            if (gRun && gRun->ok)
                gRun->ok(dialog, kSelectListBox, gRun->okData);
            EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

int16_t RunSelectListDialog(HWND owner, SelectListInitProc init, intptr_t initData, SelectListOkProc ok,
                            intptr_t okData)
{
    // The record can live on the stack because DialogBoxParam returns only after the dialog has
    // closed.
    SelectListRun run{init, initData, ok, okData};
    SelectListRun* outer = gRun;
    gRun = &run;
    int result = DialogBoxParam(ProgramResourceInstance(), MAKEINTRESOURCE(kSelectListDialog), owner,
                                SELECTDLGPROC, 0);
    gRun = outer;
    return static_cast<int16_t>(result);
}
