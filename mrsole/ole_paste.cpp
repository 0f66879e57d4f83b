// Objects of another OLE server from the clipboard: embedded (or a picture
// only, when the data cannot be embedded) or linked to the server's document.
#include <cstdio>
#include <cstring>

#include "mrsole/clipboard_paste.h"
#include "mrsole/ole_core.h"
#include "mrsole/ole_objects.h"
#include "mrsole/ole_status.h"
#include "win/global_memory.h"
#include "win/user.h"
#include "win/user_clipboard.h"

namespace mrsole {

namespace {

// Turns clipboard data into a live OLE object and then into a selected, placed object of the
// drawing. The client library makes the object under a fresh name, its class is noted in the
// shared client state, and a drawing object is created around it. Any failure on the way returns
// 0. A second entry point handles OLE objects that arrived as native drawing objects: it walks the
// selection and loads those that carry a record.
void Say(const char* text)
{
    MessageBox(OleState().mainWindow, text, "Mardel", MB_OK);
}

// The first string (the class) of the object's link data in the format.
void LinkClass(LPOLEOBJECT object, const char* formatName, char* out, size_t size)
{
    HANDLE data = 0;
    auto format = static_cast<OLECLIPFORMAT>(RegisterClipboardFormat(formatName));
    if (OleGetData(object, format, &data) != OLE_OK || data == 0)
        return;
    const auto* text = static_cast<const char*>(GlobalLock(data));
    // The length is capped at the memory block's size, so text without a terminator is not read
    // past its end.
    if (text != nullptr)
        snprintf(out, size, "%.*s", static_cast<int>(strnlen(text, GlobalSize(data))), text);
    GlobalUnlock(data);
}

} // namespace

int16_t PasteOleObject(int16_t embed)
{
    OleLibraryState& library = OleState();
    OleClientState& state = ClientState();
    if (!OpenClipboard(library.mainWindow))
        return 0;
    char name[16] = "";
    NextObjectName(name);
    LPOLEOBJECT object = nullptr;
    int16_t type = embed != 0 ? kOleEmbedded : kOleLinked;
    OLESTATUS status;
    if (embed != 0) {
        status = OleCreateFromClip("StdFileEditing", OleClient(), state.clientDocument, name, &object,
                                   olerender_draw, 0);
        // When embedding is refused, the same name is tried again with the Static protocol, which
        // yields a picture that no server can edit, and the type changes to match.
        if (CheckOLEStatus(static_cast<int16_t>(status)) != 0) {
            object = nullptr;
            status = OleCreateFromClip("Static", OleClient(), state.clientDocument, name, &object, olerender_draw, 0);
            type = kOleStatic;
        }
    } else {
        status = OleCreateLinkFromClip("StdFileEditing", OleClient(), state.clientDocument, name, &object,
                                       olerender_draw, 0);
    }
    // The wait comes before the clipboard is closed, because an operation still under way may need
    // its data.
    status = AwaitOleStatus(object, status);
    CloseClipboard();
    if (status != OLE_OK || object == nullptr) {
        Say("Failed To Paste OLE Object");
        return 0;
    }
    // An embedded object names its class in OwnerLink, a linked one in ObjectLink. A static object
    // matches neither branch, so lastClass keeps its earlier value.
    if (type == kOleEmbedded)
        LinkClass(object, "OwnerLink", state.lastClass, sizeof state.lastClass);
    else if (type == kOleLinked)
        LinkClass(object, "ObjectLink", state.lastClass, sizeof state.lastClass);
    int16_t id = CreateOleDrawingObject(object, name, type, 1);
    if (id == 0) {
        Say("Failed To Paste OLE Object");
        return 0;
    }
    ServiceCaller services = OleServices();
    services.DeselectAll();
    services.AddToSelection(id);
    PlaceObjectAt(POINT{}, 1, id);
    if (OleObjectRecord* record = OleRecordOf(id))
        record->placed = 1;
    return 1;
}

void LoadPastedOleObjects()
{
    ServiceCaller services = OleServices();
    int16_t count = services.CountSelected();
    for (int16_t index = 0; index < count; ++index) {
        int16_t id = services.GetSelectedObject(index);
        // Native objects in a mixed selection have no record and are skipped.
        if (OleRecordOf(id) != nullptr)
            _LoadOLEObject(id);
    }
}

} // namespace mrsole
