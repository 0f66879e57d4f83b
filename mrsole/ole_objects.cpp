#include "mrsole/ole_objects.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/fixed.h"
#include "core/four_char_code.h"
#include "document/document_state.h"
#include "document/layer_lists.h"
#include "document/object_table.h"
#include "mrsole/clipboard_paste.h"
#include "mrsole/clipboard_state.h"
#include "mrsole/ole_core.h"
#include "mrsole/ole_status.h"
#include "win/global_memory.h"
#include "win/user.h"

namespace mrsole {

namespace {

constexpr uint8_t kKindExternal = 52;
constexpr uint32_t kOleTool = FourCharCodeOf("MOLE");
constexpr const char* kProtocol = "StdFileEditing";
constexpr const char* kNamePrefix = "Mardel #";
constexpr UINT kNameBytes = 14;
constexpr int32_t kVarCurrentLayer = 5;
constexpr int32_t kVarLayerCount = 26;
constexpr int32_t kVarSelectionState = 43;
constexpr int32_t kVarChangeCounter = 58;
constexpr int32_t kVarDocumentPath = 77;
constexpr int32_t kVarActiveDocWindow = 258;
constexpr int16_t kSelectionHasObjects = 1;
constexpr UINT kEditItem = 13;
constexpr int16_t kSavedNotLibraryString = 10038;

// The stream's place in the data of the object being saved or loaded; the
// end bounds what a damaged or short object may be read or written past.
struct StreamCursor {
    uint8_t* at = nullptr;
    uint8_t* end = nullptr;
};
StreamCursor gCursor;

OLECLIENTVTBL gClientMethods = {OleClientCallBack};
OLESTREAMVTBL gStreamMethods = {READSTREAM, WRITESTREAM};
HGLOBAL gClientBlock = 0;
HGLOBAL gStreamBlock = 0;

std::vector<LPOLEOBJECT>& ObjectTable()
{
    static std::vector<LPOLEOBJECT> table;
    return table;
}

HWND MainWindow()
{
    return OleState().mainWindow;
}

void Say(const char* text)
{
    MessageBox(MainWindow(), text, "Mardel", MB_OK);
}

LPOLESTREAM OleStream()
{
    return gStreamBlock != 0 ? static_cast<LPOLESTREAM>(GlobalLock(gStreamBlock)) : nullptr;
}

bool IsOleDrawingObject(const ServiceCaller& services, int16_t id)
{
    const ObjectRecord* record = services.GetObjectRecord(id);
    return record != nullptr && record->kind == kKindExternal && record->toolCode == kOleTool && record->parent == 0;
}

// The top-level OLE objects of the active document, layers from the last to
// the first.
std::vector<int16_t> DocumentOleObjects()
{
    std::vector<int16_t> ids;
    ServiceCaller services = OleServices();
    const auto* state = reinterpret_cast<const DocumentState*>(OleState().documentState);
    if (services.Entry() == nullptr || state == nullptr)
        return ids;
    services.SaveLayerObjectList(services.GetAppGlobalShort(kVarCurrentLayer));
    int16_t layers = services.GetAppGlobalShort(kVarLayerCount);
    int32_t tableSize = services.GetHandleSize(state->layerTable);
    for (int16_t index = static_cast<int16_t>(layers - 1); index >= 0; --index) {
        int32_t offset = static_cast<int32_t>(index) * static_cast<int32_t>(sizeof(LayerRecord));
        if (tableSize < offset + static_cast<int32_t>(sizeof(LayerRecord)))
            continue;
        const auto* table = static_cast<const uint8_t*>(services.HLock(state->layerTable));
        if (table == nullptr)
            break;
        LayerRecord layer;
        memcpy(&layer, table + offset, sizeof layer);
        if (layer.entries < 2 || services.GetHandleSize(layer.objectList) < static_cast<int32_t>(layer.entries) * 2)
            continue;
        const auto* list = static_cast<const uint16_t*>(services.HLock(layer.objectList));
        if (list == nullptr)
            continue;
        for (uint16_t slot = 1; slot < layer.entries; ++slot) {
            auto id = static_cast<int16_t>(list[slot]);
            if (IsOleDrawingObject(services, id))
                ids.push_back(id);
        }
    }
    return ids;
}

// Document units (points, 16.16) of a rectangle in points.
LongRect PointsToLongRect(const RECT& points)
{
    return LongRect{static_cast<Fixed>(points.top) << 16, static_cast<Fixed>(points.left) << 16,
                    static_cast<Fixed>(points.bottom) << 16, static_cast<Fixed>(points.right) << 16};
}

// The object's size from its server, fitted, or the empty rectangle.
RECT QueriedBounds(LPOLEOBJECT object)
{
    RECT extents{};
    OLESTATUS status = AwaitOleStatus(object, OleQueryBounds(object, &extents));
    if (status != OLE_OK)
        return RECT{};
    return FitObjectExtents(extents);
}

void ViewWindowRect(const ServiceCaller& services, int16_t id, RECT* out)
{
    LongRect bounds{};
    services.GetObjectLongRect(&bounds, id);
    services.LongRectToRect(&bounds, out);
}

HWND ActiveView(const ServiceCaller& services)
{
    HWND window = static_cast<HWND>(static_cast<uint16_t>(services.GetAppGlobalShort(kVarActiveDocWindow)));
    return window != 0 ? GetDlgItem(window, 1) : 0;
}

void SetLinkManual(LPOLEOBJECT object, bool manual)
{
    OleSetLinkUpdateOptions(object, manual ? oleupdate_oncall : oleupdate_always);
}

void UpdateLinksAfterLoad()
{
    ServiceCaller services = OleServices();
    Handle list = services.Entry() != nullptr ? _EnumSelItems() : 0;
    if (list == 0)
        return;
    const auto* ids = static_cast<const uint16_t*>(services.HLock(list));
    int32_t count = services.GetHandleSize(list) / 2;
    for (int32_t i = 0; ids != nullptr && i < count && ids[i] != 0; ++i) {
        auto id = static_cast<int16_t>(ids[i]);
        OleObjectRecord* record = OleRecordOf(id);
        LPOLEOBJECT object = CurrentOleObject(id);
        if (record == nullptr || object == nullptr)
            continue;
        if (record->updateOption == oleupdate_oncall) {
            SetLinkManual(object, true);
            continue;
        }
        SetLinkManual(object, false);
        if (AwaitOleStatus(object, OleUpdate(object)) != OLE_OK)
            Say("Failed To Update An Automatic OLE Linked Object");
    }
    services.DisposeHandle(list);
}

} // namespace

LPOLEOBJECT OleObjectOfKey(uint32_t key)
{
    std::vector<LPOLEOBJECT>& table = ObjectTable();
    return key >= 1 && key <= table.size() ? table[key - 1] : nullptr;
}

uint32_t KeyOfOleObject(LPOLEOBJECT object)
{
    if (object == nullptr)
        return 0;
    std::vector<LPOLEOBJECT>& table = ObjectTable();
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i] == object)
            return static_cast<uint32_t>(i + 1);
    }
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i] == nullptr) {
            table[i] = object;
            return static_cast<uint32_t>(i + 1);
        }
    }
    table.push_back(object);
    return static_cast<uint32_t>(table.size());
}

void ForgetOleObject(uint32_t key)
{
    std::vector<LPOLEOBJECT>& table = ObjectTable();
    if (key >= 1 && key <= table.size())
        table[key - 1] = nullptr;
}

OleObjectRecord* OleRecordOf(int16_t objectId)
{
    ServiceCaller services = OleServices();
    if (services.Entry() == nullptr || objectId < 2)
        return nullptr;
    const ObjectRecord* record = services.GetObjectRecord(objectId);
    if (record == nullptr || record->kind != kKindExternal || record->toolCode != kOleTool)
        return nullptr;
    if (services.GetObjectDataSize(objectId) < sizeof(OleObjectRecord))
        return nullptr;
    return static_cast<OleObjectRecord*>(services.GetObjectDataPtr(objectId));
}

LPOLEOBJECT CurrentOleObject(int16_t objectId)
{
    const OleObjectRecord* record = OleRecordOf(objectId);
    return record != nullptr ? OleObjectOfKey(record->currentObject) : nullptr;
}

OleClientState& ClientState()
{
    static OleClientState state;
    return state;
}

LPOLECLIENT OleClient()
{
    return gClientBlock != 0 ? static_cast<LPOLECLIENT>(GlobalLock(gClientBlock)) : nullptr;
}

int16_t InitClient()
{
    _EndClient();
    gClientBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(OLECLIENT));
    gStreamBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(OLESTREAM) + 2);
    auto* client = gClientBlock != 0 ? static_cast<LPOLECLIENT>(GlobalLock(gClientBlock)) : nullptr;
    auto* stream = gStreamBlock != 0 ? static_cast<LPOLESTREAM>(GlobalLock(gStreamBlock)) : nullptr;
    if (client == nullptr || stream == nullptr) {
        _EndClient();
        return 0;
    }
    client->lpvtbl = &gClientMethods;
    stream->lpstbl = &gStreamMethods;
    return 1;
}

void _EndClient()
{
    if (gStreamBlock != 0)
        GlobalFree(gStreamBlock);
    if (gClientBlock != 0)
        GlobalFree(gClientBlock);
    gStreamBlock = 0;
    gClientBlock = 0;
}

DWORD CALLBACK READSTREAM(LPOLESTREAM, void* buffer, DWORD count)
{
    if (gCursor.at == nullptr || buffer == nullptr || count > static_cast<DWORD>(gCursor.end - gCursor.at))
        return 0;
    memcpy(buffer, gCursor.at, count);
    gCursor.at += count;
    return count;
}

DWORD CALLBACK WRITESTREAM(LPOLESTREAM, const void* buffer, DWORD count)
{
    if (gCursor.at == nullptr || buffer == nullptr || count > static_cast<DWORD>(gCursor.end - gCursor.at))
        return 0;
    memcpy(gCursor.at, buffer, count);
    gCursor.at += count;
    return count;
}

void NextObjectName(char* out)
{
    OleClientState& state = ClientState();
    // At most "Mardel #32767": 13 characters.
    char name[32];
    snprintf(name, sizeof name, "%s%04d", kNamePrefix, state.nameCounter);
    memcpy(out, name, kNameBytes - 1);
    out[kNameBytes - 1] = '\0';
    ++state.nameCounter;
}

void NoteObjectName(const char* name, size_t length)
{
    size_t prefix = strlen(kNamePrefix);
    if (length <= prefix || strncmp(name, kNamePrefix, prefix) != 0)
        return;
    int number = 0;
    for (size_t i = prefix; i < length; ++i) {
        if (name[i] < '0' || name[i] > '9' || number > 9999)
            return;
        number = number * 10 + (name[i] - '0');
    }
    if (number > 9999)
        return;
    OleClientState& state = ClientState();
    if (state.nameCounter <= number)
        state.nameCounter = static_cast<int16_t>(number + 1);
}

RECT FitObjectExtents(RECT extents)
{
    if (extents.left == 0 && extents.top == 0 && extents.right == 0 && extents.bottom == 0)
        return RECT{0, 0, 700, 500};
    int32_t width = static_cast<int32_t>(static_cast<int64_t>(extents.right < 0 ? -extents.right : extents.right) * 72 / 2540);
    int32_t height = static_cast<int32_t>(static_cast<int64_t>(extents.bottom < 0 ? -extents.bottom : extents.bottom) * 72 / 2540);
    int32_t w = width + 1;
    int32_t h = height + 1;
    if (w > 700 || h > 500 || h < 0) {
        if (w * 500 <= h * 700) {
            w = w * 500 / h;
            h = 500;
        } else {
            h = h * 700 / w;
            w = 700;
        }
    }
    return RECT{0, 0, static_cast<int16_t>(w - 1), static_cast<int16_t>(h - 1)};
}

OLESTATUS AwaitOleStatus(LPOLEOBJECT object, OLESTATUS status)
{
    if (status != OLE_WAIT_FOR_RELEASE)
        return status;
    if (WaitForObjectRelease() != 0)
        return OLE_BUSY;
    return OleQueryReleaseError(object);
}

int16_t CreateOleDrawingObject(LPOLEOBJECT object, const char* name, int16_t type, int16_t saveNow)
{
    ServiceCaller services = OleServices();
    OleClientState& state = ClientState();
    if (services.Entry() == nullptr || state.clientDocument == 0 || object == nullptr)
        return 0;
    OleObjectRecord record{};
    record.currentObject = KeyOfOleObject(object);
    record.type = type;
    record.backupType = type;
    snprintf(record.name, sizeof record.name, "%s", name);
    snprintf(record.className, sizeof record.className, "%.43s", state.lastClass);
    record.created = 1;
    int16_t id = services.NewObjectId();
    if (id < 2)
        return 0;
    record.objectId = id;
    if (services.SetObjectData(id, &record, sizeof record) != 1) {
        services.DisposeObject(id);
        return 0;
    }
    ObjectRecord* drawn = services.GetObjectRecord(id);
    drawn->kind = kKindExternal;
    drawn->toolCode = kOleTool;
    drawn->penWidth = 1;
    drawn->penHeight = 1;
    services.SaveLayerObjectList(services.GetAppGlobalShort(kVarCurrentLayer));
    LongRect bounds = PointsToLongRect(QueriedBounds(object));
    services.SetObjectLongRect(&bounds, id);
    OleObjectRecord* stored = OleRecordOf(id);
    if (stored == nullptr) {
        services.DisposeObject(id);
        return 0;
    }
    if (type == kOleEmbedded) {
        char objectName[kNameBytes] = "";
        UINT size = sizeof objectName;
        OleQueryName(object, objectName, &size);
        AwaitOleStatus(object, OleSetHostNames(object, OleState().caption, objectName));
    } else if (type == kOleLinked) {
        HANDLE data = 0;
        static UINT objectLink = RegisterClipboardFormat("ObjectLink");
        if (CheckOLEStatus(static_cast<int16_t>(OleGetData(object, static_cast<OLECLIPFORMAT>(objectLink), &data))) == 0 && data != 0) {
            const auto* text = static_cast<const char*>(GlobalLock(data));
            size_t size = GlobalSize(data);
            size_t first = text != nullptr ? strnlen(text, size) : size;
            stored = OleRecordOf(id);
            if (stored != nullptr && first + 1 < size)
                snprintf(stored->linkPath, sizeof stored->linkPath, "%.*s", static_cast<int>(size - first - 1), text + first + 1);
            GlobalUnlock(data);
        }
        OLEOPT_UPDATE option = oleupdate_always;
        if (OleGetLinkUpdateOptions(object, &option) == OLE_OK && option == oleupdate_oncall) {
            ++state.manualLinks;
            if ((stored = OleRecordOf(id)) != nullptr)
                stored->updateOption = oleupdate_oncall;
        }
    }
    if (saveNow != 0 && SaveOleObjectData(id) != 0) {
        services.DisposeObject(id);
        return 0;
    }
    return id;
}

int16_t SaveOleObjectData(int16_t objectId)
{
    ServiceCaller services = OleServices();
    LPOLEOBJECT object = CurrentOleObject(objectId);
    LPOLESTREAM stream = OleStream();
    if (object == nullptr || stream == nullptr)
        return 1;
    DWORD size = 0;
    char name[kNameBytes] = "";
    UINT nameSize = sizeof name;
    if (CheckOLEStatus(static_cast<int16_t>(OleQuerySize(object, &size))) != 0)
        return 1;
    if (CheckOLEStatus(static_cast<int16_t>(OleQueryName(object, name, &nameSize))) != 0)
        return 1;
    auto n = static_cast<uint16_t>(strnlen(name, sizeof name));
    int32_t total = static_cast<int32_t>(sizeof(OleObjectRecord) + 2 + n + size);
    if (services.ResizeObjectData(objectId, total) != 1)
        return 1;
    auto* data = static_cast<uint8_t*>(services.GetObjectDataPtr(objectId));
    if (data == nullptr || services.GetObjectDataSize(objectId) < static_cast<uint32_t>(total))
        return 1;
    uint8_t* at = data + sizeof(OleObjectRecord);
    memcpy(at, &n, 2);
    memcpy(at + 2, name, n);
    gCursor = StreamCursor{at + 2 + n, data + total};
    OLESTATUS status = OleSaveToStream(object, stream);
    gCursor = StreamCursor{};
    return status == OLE_OK ? 0 : 1;
}

int16_t FindOleObjectId(LPOLEOBJECT object)
{
    if (object == nullptr)
        return -1;
    for (int16_t id : DocumentOleObjects()) {
        if (CurrentOleObject(id) == object)
            return id;
    }
    return -1;
}

int16_t _RegisterClientDoc(const char* name)
{
    OleClientState& state = ClientState();
    // Before the set-up made the client tables there is no OLE client.
    if (gClientBlock == 0)
        return 1;
    LHCLIENTDOC handle = 0;
    OLESTATUS status = OleRegisterClientDoc(OleState().caption, name != nullptr ? name : "", 0, &handle);
    if (CheckOLEStatus(static_cast<int16_t>(status)) != 0) {
        ReportOLEError(kSavedNotLibraryString);
        state.clientDocument = 0;
        return 1;
    }
    state.clientDocument = handle;
    return 0;
}

void _SaveClientDoc(int16_t saveAs)
{
    OleClientState& state = ClientState();
    // A document the library never registered has nobody to tell.
    if (state.clientDocument == 0)
        return;
    if (OleSavedClientDoc(state.clientDocument) != OLE_OK)
        MessageBox(0, "OleSavedClientDoc failed.", "MRSOLE", MB_OK);
    if (saveAs == 0)
        return;
    char path[kDocumentPathBytes] = "";
    OleServices().AccessAppGlobal(kVarDocumentPath, path, 0);
    path[sizeof path - 1] = '\0';
    if (OleRenameClientDoc(state.clientDocument, path) != OLE_OK)
        MessageBox(0, "OleRenameClientDoc failed.", "MRSOLE", MB_OK);
}

void _CloseCompoundDocument()
{
    OleClientState& state = ClientState();
    ReleaseAllOleObjects();
    if (state.clientDocument == 0)
        return;
    CheckOLEStatus(static_cast<int16_t>(OleRevokeClientDoc(state.clientDocument)));
    state.clientDocument = 0;
}

LHCLIENTDOC _GetClientDocHandle()
{
    return ClientState().clientDocument;
}

void _SetClientDoc(LHCLIENTDOC handle)
{
    ClientState().clientDocument = handle;
}

void _LoadOLEObject(int16_t objectId)
{
    ServiceCaller services = OleServices();
    OleObjectRecord* record = OleRecordOf(objectId);
    LPOLESTREAM stream = OleStream();
    if (record == nullptr || stream == nullptr)
        return;
    // What the file holds from an earlier run points at nothing of this one.
    record->currentObject = 0;
    record->backupObject = 0;
    uint32_t size = services.GetObjectDataSize(objectId);
    auto* data = static_cast<uint8_t*>(services.GetObjectDataPtr(objectId));
    uint16_t n = 0;
    if (size >= sizeof(OleObjectRecord) + 2)
        memcpy(&n, data + sizeof(OleObjectRecord), 2);
    if (size < sizeof(OleObjectRecord) + 2 || n > kNameBytes || size < sizeof(OleObjectRecord) + 2 + n) {
        Say("Failed To Read OLE Object");
        return;
    }
    NoteObjectName(reinterpret_cast<const char*>(data + sizeof(OleObjectRecord) + 2), n);
    char name[kNameBytes] = "";
    NextObjectName(name);
    OleClientState& state = ClientState();
    LPOLEOBJECT object = nullptr;
    gCursor = StreamCursor{data + sizeof(OleObjectRecord) + 2 + n, data + size};
    OLESTATUS status = OleLoadFromStream(stream, kProtocol, OleClient(), state.clientDocument, name, &object);
    gCursor = StreamCursor{};
    if (CheckOLEStatus(static_cast<int16_t>(status)) != 0 || object == nullptr) {
        Say("Failed To Read OLE Object");
        return;
    }
    if ((record = OleRecordOf(objectId)) == nullptr) {
        OleRelease(object);
        return;
    }
    record->currentObject = KeyOfOleObject(object);
    snprintf(record->name, sizeof record->name, "%s", name);
}

void _LoadAllOLEObjects()
{
    for (int16_t id : DocumentOleObjects())
        _LoadOLEObject(id);
    UpdateLinksAfterLoad();
}

void _SaveAllOLEObjects()
{
    for (int16_t id : DocumentOleObjects())
        SaveOleObjectData(id);
}

void ReleaseAllOleObjects()
{
    for (int16_t id : DocumentOleObjects()) {
        OleObjectRecord* record = OleRecordOf(id);
        LPOLEOBJECT object = record != nullptr ? OleObjectOfKey(record->currentObject) : nullptr;
        if (object == nullptr)
            continue;
        uint32_t key = record->currentObject;
        OLESTATUS status = OleRelease(object);
        if (status == OLE_WAIT_FOR_RELEASE || status == OLE_BUSY)
            WaitForObjectRelease();
        ForgetOleObject(key);
        if ((record = OleRecordOf(id)) == nullptr)
            continue;
        record->currentObject = 0;
        // The Links dialog's backup belongs to the document too: the library
        // closes a document only with none of its objects left.
        if (LPOLEOBJECT backup = OleObjectOfKey(record->backupObject)) {
            key = record->backupObject;
            if (OleRelease(backup) == OLE_WAIT_FOR_RELEASE)
                WaitForObjectRelease();
            ForgetOleObject(key);
            if ((record = OleRecordOf(id)) != nullptr)
                record->backupObject = 0;
        }
    }
}

Handle _EnumSelItems()
{
    ServiceCaller services = OleServices();
    if (services.Entry() == nullptr)
        return 0;
    std::vector<uint16_t> linked;
    for (int16_t id : DocumentOleObjects()) {
        const OleObjectRecord* record = OleRecordOf(id);
        if (record != nullptr && record->type == kOleLinked)
            linked.push_back(static_cast<uint16_t>(id));
    }
    linked.push_back(0);
    Handle list = services.NewHandle(static_cast<int32_t>(linked.size() * 2), 0);
    auto* ids = list != 0 ? static_cast<uint16_t*>(services.HLock(list)) : nullptr;
    if (ids == nullptr)
        return 0;
    memcpy(ids, linked.data(), linked.size() * 2);
    return list;
}

int16_t _LinkObjectsInDoc()
{
    Handle list = OleServices().Entry() != nullptr ? _EnumSelItems() : 0;
    if (list == 0)
        return 0;
    ServiceCaller services = OleServices();
    const auto* ids = static_cast<const uint16_t*>(services.HLock(list));
    int16_t any = ids != nullptr && ids[0] != 0 ? 1 : 0;
    services.DisposeHandle(list);
    return any;
}

void _ActivateOLEObject(int16_t verb)
{
    ServiceCaller services = OleServices();
    if (services.Entry() == nullptr || services.GetAppGlobalShort(kVarSelectionState) != kSelectionHasObjects)
        return;
    int16_t id = services.GetSelectedObject(0);
    const OleObjectRecord* record = OleRecordOf(id);
    LPOLEOBJECT object = record != nullptr ? OleObjectOfKey(record->currentObject) : nullptr;
    if (object == nullptr || record->type == kOleStatic)
        return;
    RECT rect{};
    ViewWindowRect(services, id, &rect);
    OLESTATUS status = OleActivate(object, static_cast<UINT>(verb), TRUE, TRUE, 0, &rect);
    ReportActivation(id, object, status);
}

void ReportActivation(int16_t objectId, LPOLEOBJECT object, OLESTATUS status)
{
    OleState().lastOleStatus = static_cast<int16_t>(status);
    if (CheckOLEStatus(static_cast<int16_t>(status)) != 0) {
        if (OleQueryReleaseError(object) == OLE_ERROR_LAUNCH)
            ReportLaunchFailure(objectId);
        return;
    }
    // A server being started answers later: one that cannot start is told
    // of then, and the drawing keeps the picture it has.
    if (status != OLE_WAIT_FOR_RELEASE)
        return;
    status = AwaitOleStatus(object, status);
    OleState().lastOleStatus = static_cast<int16_t>(status);
    if (status == OLE_ERROR_LAUNCH)
        ReportLaunchFailure(objectId);
}

void _EnableVerbMenuItem(HMENU menu)
{
    ServiceCaller services = OleServices();
    if (services.Entry() == nullptr || services.CountSelected() != 1)
        return;
    const OleObjectRecord* record = OleRecordOf(services.GetSelectedObject(0));
    if (record == nullptr)
        return;
    // The string table's 9029 is the clipboard's "Copy Colors Failed".
    char text[128] = "";
    snprintf(text, sizeof text, "Edit%.*s", static_cast<int>(sizeof record->className), record->className);
    ModifyMenu(menu, kEditItem, MF_BYCOMMAND | MF_STRING, kEditItem, text);
    EnableMenuItem(menu, kEditItem, MF_BYCOMMAND | MF_ENABLED);
}

int CALLBACK OleClientCallBack(LPOLECLIENT, OLE_NOTIFICATION notification, LPOLEOBJECT object)
{
    OleLibraryState& library = OleState();
    switch (notification) {
    case OLE_CHANGED:
    case OLE_SAVED:
        break;
    case OLE_CLOSED:
    case OLE_QUERY_PAINT:
    case OLE_QUERY_RETRY:
        return 1;
    case OLE_RELEASE:
        library.releaseFlag = 1;
        if (library.pendingReleases > 0)
            --library.pendingReleases;
        return 0;
    default:
        return 0;
    }
    int16_t id = FindOleObjectId(object);
    if (id < 0)
        return 0;
    ServiceCaller services = OleServices();
    if (SaveOleObjectData(id) != 0) {
        services.DisposeObject(id);
        return 0;
    }
    services.SetAppGlobalShort(kVarChangeCounter, static_cast<int16_t>(services.GetAppGlobalShort(kVarChangeCounter) + 2));
    LongRect bounds = PointsToLongRect(QueriedBounds(object));
    OleObjectRecord* record = OleRecordOf(id);
    if (record == nullptr)
        return 0;
    if (record->placed == 0) {
        services.SetObjectLongRect(&bounds, id);
        if (strcmp(ClientState().lastClass, "Package") != 0) {
            PlaceObjectAt(POINT{}, 1, id);
            // The placed object is the selection now: its handles show it.
            services.RedrawSelectionHandles();
        }
        if ((record = OleRecordOf(id)) != nullptr)
            record->placed = 1;
        return 0;
    }
    RECT rect{};
    ViewWindowRect(services, id, &rect);
    InflateRect(&rect, 5, 5);
    if (HWND view = ActiveView(services)) {
        services.InvalidateWindowRect(view, &rect, 1);
        UpdateWindow(view);
    }
    return 0;
}

} // namespace mrsole
