#include "mrsole/link_objects.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "mrsole/clipboard_state.h"
#include "mrsole/ole_core.h"
#include "mrsole/ole_objects.h"
#include "mrsole/ole_status.h"
#include "win/global_memory.h"
#include "win/user.h"
#include "win/user_clipboard.h"

namespace mrsole {

namespace {

constexpr int16_t kUpdateOptionsFailed = 10023;
constexpr int16_t kReconnectFailed = 10025;
constexpr int16_t kDeleteFailed = 10033;
constexpr int16_t kCloneFailed = 10037;
constexpr int16_t kChangeOthersString = 10012;
constexpr UINT kNameBytes = 14;
constexpr size_t kLinkDataBytes = 500;
constexpr int32_t kVarActiveDocWindow = 258;

void Wait(LPOLEOBJECT object, OLESTATUS status)
{
    AwaitOleStatus(object, status);
}

HWND DocumentView()
{
    ServiceCaller services = OleServices();
    if (services.Entry() == nullptr)
        return 0;
    HWND window = static_cast<HWND>(static_cast<uint16_t>(services.GetAppGlobalShort(kVarActiveDocWindow)));
    return window != 0 ? GetDlgItem(window, 1) : 0;
}

} // namespace

OLECLIPFORMAT ObjectLinkFormat()
{
    return static_cast<OLECLIPFORMAT>(RegisterClipboardFormat("ObjectLink"));
}

bool ReadLinkData(HANDLE data, char* className, char* document, char* item, size_t size)
{
    className[0] = document[0] = item[0] = '\0';
    DWORD length = data != 0 ? GlobalSize(data) : 0;
    const auto* bytes = length != 0 ? static_cast<const char*>(GlobalLock(data)) : nullptr;
    if (bytes == nullptr)
        return false;
    // Three strings, each ended within the block.
    char* parts[3] = {className, document, item};
    size_t at = 0;
    bool whole = true;
    for (char* part : parts) {
        size_t n = at < length ? strnlen(bytes + at, length - at) : 0;
        if (at + n >= length) {
            whole = false;
            break;
        }
        snprintf(part, size, "%.*s", static_cast<int>(n), bytes + at);
        at += n + 1;
    }
    GlobalUnlock(data);
    return whole;
}

HANDLE MakeLinkData(const char* className, const char* document, const char* item)
{
    size_t lengths[3] = {strlen(className), strlen(document), strlen(item)};
    size_t total = lengths[0] + lengths[1] + lengths[2] + 4;
    if (total > kLinkDataBytes)
        return 0;
    HANDLE block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, kLinkDataBytes);
    auto* bytes = block != 0 ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (bytes == nullptr) {
        if (block != 0)
            GlobalFree(block);
        return 0;
    }
    size_t at = 0;
    for (const char* part : {className, document, item}) {
        size_t n = strlen(part);
        memcpy(bytes + at, part, n + 1);
        at += n + 1;
    }
    GlobalUnlock(block);
    HANDLE shrunk = GlobalReAlloc(block, total, GMEM_MOVEABLE);
    return shrunk != 0 ? shrunk : block;
}

void BackupLinkObject(int16_t objectId)
{
    OleObjectRecord* record = OleRecordOf(objectId);
    LPOLEOBJECT current = record != nullptr ? OleObjectOfKey(record->currentObject) : nullptr;
    if (current == nullptr)
        return;
    if (LPOLEOBJECT old = OleObjectOfKey(record->backupObject)) {
        uint32_t key = record->backupObject;
        Wait(old, OleDelete(old));
        ForgetOleObject(key);
        if ((record = OleRecordOf(objectId)) == nullptr)
            return;
        record->backupObject = 0;
    }
    char name[16] = "";
    NextObjectName(name);
    LPOLEOBJECT backup = nullptr;
    OLESTATUS status = OleClone(current, OleClient(), ClientState().clientDocument, name, &backup);
    if (CheckOLEStatus(static_cast<int16_t>(status)) != 0 || backup == nullptr) {
        ReportOLEError(kCloneFailed);
        return;
    }
    Wait(backup, status);
    if ((record = OleRecordOf(objectId)) == nullptr)
        return;
    record->backupObject = KeyOfOleObject(backup);
    record->backupType = record->type;
}

void RestoreLinkObject(int16_t objectId)
{
    OleObjectRecord* record = OleRecordOf(objectId);
    LPOLEOBJECT backup = record != nullptr ? OleObjectOfKey(record->backupObject) : nullptr;
    if (backup == nullptr || record->backupType == kOleEmbedded)
        return;
    LPOLEOBJECT current = OleObjectOfKey(record->currentObject);
    // The object's lasting name is the record's; a link made static in the
    // dialog got a name of its own.
    char name[kNameBytes] = "";
    snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof name - 1), record->name);
    if (current != nullptr) {
        UINT size = sizeof name;
        if (name[0] == '\0')
            OleQueryName(current, name, &size);
        uint32_t key = record->currentObject;
        OLESTATUS status = OleDelete(current);
        if (status != OLE_OK && status != OLE_WAIT_FOR_RELEASE)
            ReportOLEError(kDeleteFailed);
        else
            Wait(current, status);
        ForgetOleObject(key);
    }
    if ((record = OleRecordOf(objectId)) == nullptr)
        return;
    record->currentObject = record->backupObject;
    record->type = record->backupType;
    record->backupObject = 0;
    if (name[0] != '\0')
        Wait(backup, OleRename(backup, name));
    ServiceCaller services = OleServices();
    RECT bounds{};
    services.GetObjectDrawBounds(objectId, &bounds);
    if (HWND view = DocumentView())
        services.InvalidateWindowRect(view, &bounds, 1);
    if (record->type != kOleLinked)
        return;
    OLESTATUS status = OleReconnect(backup);
    if (status != OLE_OK && status != OLE_WAIT_FOR_RELEASE) {
        ReportOLEError(kReconnectFailed);
        return;
    }
    Wait(backup, status);
}

void SetLinkUpdateOption(int16_t objectId, int16_t button)
{
    LPOLEOBJECT object = CurrentOleObject(objectId);
    if (object == nullptr)
        return;
    auto option = button == kManualButton ? oleupdate_oncall : oleupdate_always;
    OLESTATUS status = OleSetLinkUpdateOptions(object, option);
    if (CheckOLEStatus(static_cast<int16_t>(status)) != 0) {
        ReportOLEError(kUpdateOptionsFailed);
        return;
    }
    if (OleObjectRecord* record = OleRecordOf(objectId))
        record->updateOption = static_cast<int16_t>(option);
    Wait(object, status);
}

int16_t GetLinkUpdateOption(int16_t objectId)
{
    const OleObjectRecord* record = OleRecordOf(objectId);
    LPOLEOBJECT object = CurrentOleObject(objectId);
    if (record == nullptr || object == nullptr || record->type != kOleLinked)
        return 0;
    OLEOPT_UPDATE option = oleupdate_always;
    if (CheckOLEStatus(static_cast<int16_t>(OleGetLinkUpdateOptions(object, &option))) != 0)
        return -1;
    return static_cast<int16_t>(option);
}

HANDLE GetOleObjectData(int16_t objectId, OLECLIPFORMAT format, int16_t fromBackup)
{
    const OleObjectRecord* record = OleRecordOf(objectId);
    if (record == nullptr)
        return 0;
    LPOLEOBJECT object = OleObjectOfKey(fromBackup != 0 ? record->backupObject : record->currentObject);
    if (object == nullptr)
        return 0;
    HANDLE data = 0;
    if (CheckOLEStatus(static_cast<int16_t>(OleGetData(object, format, &data))) != 0)
        return 0;
    return data;
}

int16_t SetOleObjectData(int16_t objectId, OLECLIPFORMAT format, HANDLE data)
{
    LPOLEOBJECT object = CurrentOleObject(objectId);
    if (object == nullptr || data == 0)
        return 0;
    if (CheckOLEStatus(static_cast<int16_t>(OleSetData(object, format, data))) != 0)
        return 0;
    if (format != ObjectLinkFormat())
        return 1;
    char className[kLinkDataBytes], document[kLinkDataBytes], item[kLinkDataBytes];
    OleObjectRecord* record = OleRecordOf(objectId);
    if (record != nullptr && ReadLinkData(data, className, document, item, sizeof className))
        snprintf(record->linkPath, sizeof record->linkPath, "%s", document);
    return 1;
}

HANDLE ReplaceLinkDocument(HANDLE linkData, const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return 0;
    char className[kLinkDataBytes], document[kLinkDataBytes], item[kLinkDataBytes];
    if (!ReadLinkData(linkData, className, document, item, sizeof className))
        return 0;
    return MakeLinkData(className, path, item);
}

void ChangeOtherLinkOccurrences(const char* previousPath, const char* newPath)
{
    bool asked = false;
    for (int16_t id : DocumentLinkedObjects()) {
        const OleObjectRecord* record = OleRecordOf(id);
        if (record == nullptr || strcasecmp(record->linkPath, previousPath) != 0)
            continue;
        if (!asked) {
            char question[200] = "";
            LoadString(OleLibraryInstance(), kChangeOthersString, question, sizeof question);
            if (MessageBox(OleState().mainWindow, question, "Mardel", MB_ICONQUESTION | MB_YESNO) != IDYES)
                return;
            asked = true;
        }
        HANDLE data = GetOleObjectData(id, ObjectLinkFormat(), 0);
        HANDLE changed = data != 0 ? ReplaceLinkDocument(data, newPath) : 0;
        int16_t set = changed != 0 ? SetOleObjectData(id, ObjectLinkFormat(), changed) : 0;
        if (changed != 0)
            GlobalFree(changed);
        if (set == 0) {
            ReportOLEError(kUpdateOptionsFailed);
            continue;
        }
        if (OleObjectRecord* changedRecord = OleRecordOf(id))
            snprintf(changedRecord->linkPath, sizeof changedRecord->linkPath, "%s", newPath);
    }
}

// The linked objects of the drawing, in the order _EnumSelItems lists them.
std::vector<int16_t> DocumentLinkedObjects()
{
    std::vector<int16_t> ids;
    ServiceCaller services = OleServices();
    Handle list = services.Entry() != nullptr ? _EnumSelItems() : 0;
    if (list == 0)
        return ids;
    const auto* at = static_cast<const uint16_t*>(services.HLock(list));
    int32_t count = services.GetHandleSize(list) / 2;
    for (int32_t i = 0; at != nullptr && i < count && at[i] != 0; ++i)
        ids.push_back(static_cast<int16_t>(at[i]));
    services.DisposeHandle(list);
    return ids;
}

} // namespace mrsole
