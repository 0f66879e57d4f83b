// Edit > Insert Object: the user picks a server class, its server makes a new
// object, and the drawing gets it once the server first reports a change.
#include <cstring>

#include "mrsole/ole_core.h"
#include "mrsole/ole_objects.h"
#include "mrsole/registration.h"
#include "win/user.h"
#include "win/user_controls.h"
#include "win/user_dialog.h"

namespace mrsole {

namespace {

constexpr int kInsertDialog = 3;
constexpr int kClassList = 300;

void Say(const char* text)
{
    MessageBox(OleState().mainWindow, text, "Mardel", MB_OK);
}

} // namespace

BOOL CALLBACK FNINSERTNEW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND list = GetDlgItem(dialog, kClassList);
    switch (message) {
    case WM_INITDIALOG:
        // The program's own class counts: with only it the list is empty
        // but the box still says what Insert Object offers.
        if (!ListServerClasses(list)) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        SendMessage(list, LB_SETCURSEL, 0, 0);
        return TRUE;
    case WM_COMMAND: {
        WORD id = LOWORD(wParam);
        bool picked = id == IDOK || (id == kClassList && HIWORD(lParam) == LBN_DBLCLK);
        if (picked) {
            EndDialog(dialog, FindServerClass(list, ClientState().lastClass) ? IDOK : IDCANCEL);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

int16_t ObjCreate()
{
    ServiceCaller services = OleServices();
    if (services.Entry() != nullptr)
        services.SpinBusyCursor();
    OleLibraryState& library = OleState();
    if (DialogBox(OleLibraryInstance(), MAKEINTRESOURCE(kInsertDialog), library.mainWindow, FNINSERTNEW) != IDOK)
        return 0;
    OleClientState& state = ClientState();
    char name[16] = "";
    NextObjectName(name);
    LPOLEOBJECT object = nullptr;
    OLESTATUS status = OleCreate("StdFileEditing", OleClient(), state.lastClass, state.clientDocument, name,
                                 &object, olerender_draw, 0);
    status = AwaitOleStatus(object, status);
    if (status == OLE_ERROR_LAUNCH) {
        Say("Unable To Launch Server Application");
        return 0;
    }
    if (status == OLE_OK && object != nullptr) {
        if (services.Entry() != nullptr)
            services.SpinBusyCursor();
        if (CreateOleDrawingObject(object, name, kOleEmbedded, 0) != 0)
            return 1;
    }
    Say("Failed To Create OLE Object");
    return 0;
}

} // namespace mrsole
