// The OLE objects of a drawing: each is an external object of the tool 'MOLE'
// whose data is an OleObjectRecord followed by the object's saved form, so the
// drawing's file carries its objects. Creating, storing, loading, releasing
// and the client library's notifications.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "win/ole.h"
#include "win/types.h"

namespace mrsole {

#pragma pack(push, 1)
struct OleObjectRecord {
    uint32_t currentObject; // key of the live object in this run (0 none)
    int16_t type;           // 0 embedded, 1 linked, 2 static
    uint32_t backupObject;  // key of the clone the Links dialog keeps
    int16_t backupType;
    char linkPath[250];
    char name[250];
    char className[44];
    int16_t placed;
    int16_t created;        // 1
    uint8_t zero560[18];
    int16_t updateOption;   // 0 automatic, 2 manual
    uint8_t zero580[4];
    int16_t objectId;
    uint8_t zero586[8];
};
#pragma pack(pop)
static_assert(sizeof(OleObjectRecord) == 594, "OleObjectRecord is 594 bytes");

constexpr int16_t kOleEmbedded = 0;
constexpr int16_t kOleLinked = 1;
constexpr int16_t kOleStatic = 2;

// The live objects are the client library's pointers; the record keeps a
// 32-bit key of this run's table for each.
LPOLEOBJECT OleObjectOfKey(uint32_t key);
uint32_t KeyOfOleObject(LPOLEOBJECT object);
void ForgetOleObject(uint32_t key);

// The record at the head of an OLE drawing object's data, or null when the
// object is none or its data is too short.
OleObjectRecord* OleRecordOf(int16_t objectId);
// The record's live object, or null.
LPOLEOBJECT CurrentOleObject(int16_t objectId);

// Client state.
struct OleClientState {
    LHCLIENTDOC clientDocument = 0;
    int16_t nameCounter = 0;
    char lastClass[500] = {};
    int16_t manualLinks = 0;
};
OleClientState& ClientState();
LPOLECLIENT OleClient();

int16_t InitClient();
void _EndClient();

void NextObjectName(char* out);
void NoteObjectName(const char* name, size_t length);
RECT FitObjectExtents(RECT extents);

int16_t CreateOleDrawingObject(LPOLEOBJECT object, const char* name, int16_t type, int16_t saveNow);
int16_t SaveOleObjectData(int16_t objectId);
int16_t FindOleObjectId(LPOLEOBJECT object);
// Waits for the end of the object's operation when it answered
// OLE_WAIT_FOR_RELEASE, and answers how it ended.
OLESTATUS AwaitOleStatus(LPOLEOBJECT object, OLESTATUS status);

// Paste (embed 1) or Paste Link (0) of another server's object; 1 when made.
int16_t PasteOleObject(int16_t embed);
// The OLE objects among the selection just pasted as native objects.
void LoadPastedOleObjects();

int16_t _RegisterClientDoc(const char* name);
void _SaveClientDoc(int16_t saveAs);
void _CloseCompoundDocument();
int16_t ObjCreate();
// A file dropped on a drawing: a packaged object at the drop point; 1 made.
int16_t _ObjCreateWrap(HANDLE drop);
void _LoadAllOLEObjects();
void _LoadOLEObject(int16_t objectId);
void _SaveAllOLEObjects();
void ReleaseAllOleObjects();
Handle _EnumSelItems();
int16_t _LinkObjectsInDoc();
void _ActivateOLEObject(int16_t verb);
// The outcome of opening an object in its server; a server that cannot be
// started is reported.
void ReportActivation(int16_t objectId, LPOLEOBJECT object, OLESTATUS status);
void _EnableVerbMenuItem(HMENU menu);
LHCLIENTDOC _GetClientDocHandle();
void _SetClientDoc(LHCLIENTDOC handle);

int CALLBACK OleClientCallBack(LPOLECLIENT client, OLE_NOTIFICATION notification, LPOLEOBJECT object);
DWORD CALLBACK READSTREAM(LPOLESTREAM stream, void* buffer, DWORD count);
DWORD CALLBACK WRITESTREAM(LPOLESTREAM stream, const void* buffer, DWORD count);

} // namespace mrsole
