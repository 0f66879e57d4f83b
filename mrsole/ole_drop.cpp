// A file dropped on a drawing becomes a packaged OLE object where it fell.
#include <cstring>

#include "mrsole/clipboard_paste.h"
#include "mrsole/ole_core.h"
#include "mrsole/ole_objects.h"
#include "win/shellapi.h"
#include "win/user.h"

namespace mrsole {

namespace {

constexpr UINT kDroppedPathBytes = 251;
constexpr int32_t kVarActiveDocWindow = 258;

} // namespace

int16_t _ObjCreateWrap(HANDLE drop)
{
    POINT at{};
    DragQueryPoint(drop, &at);
    char file[kDroppedPathBytes] = "";
    DragQueryFile(drop, 0, file, sizeof file);
    DragFinish(drop);
    OleClientState& state = ClientState();
    char name[16] = "";
    NextObjectName(name);
    LPOLEOBJECT object = nullptr;
    OLESTATUS status = OleCreateFromFile("StdFileEditing", OleClient(), "Package", file, state.clientDocument, name,
                                         &object, olerender_draw, 0);
    status = AwaitOleStatus(object, status);
    int16_t id = 0;
    if (status == OLE_OK && object != nullptr) {
        strcpy(state.lastClass, "Package");
        id = CreateOleDrawingObject(object, name, kOleEmbedded, 1);
    }
    if (id == 0) {
        MessageBox(OleState().mainWindow, "Failed To Create Wrapped OLE Object", "Mardel", MB_OK);
        return 0;
    }
    // The drop point is the document window's; the object goes there in its
    // view, keeping the size its server gave it.
    ServiceCaller services = OleServices();
    HWND window = static_cast<HWND>(static_cast<uint16_t>(services.GetAppGlobalShort(kVarActiveDocWindow)));
    HWND view = window != 0 ? GetDlgItem(window, 1) : 0;
    if (view != 0)
        MapWindowPoints(window, view, &at, 1);
    PlaceObjectAt(at, 0, id);
    // The placed object is the selection now: its handles show it.
    services.RedrawSelectionHandles();
    if (OleObjectRecord* record = OleRecordOf(id))
        record->placed = 1;
    if (window != 0)
        UpdateWindow(window);
    return 1;
}

} // namespace mrsole
