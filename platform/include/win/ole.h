// OLE 1.0: the client library (containers embed and link objects of other
// programs) and the server library (programs serve their documents' objects
// to containers). Client and server are separate programs of one session;
// the libraries talk to each other over the platform's own link between
// instances, never through the programs' memory.
//
// Asynchronous calls answer OLE_WAIT_FOR_RELEASE; the client's callback then
// hears OLE_RELEASE when the operation is over, and OleQueryReleaseError
// tells how it ended. Every wait of the libraries for another program has a
// deadline: a server that does not answer, or that dies, ends the operation
// with an error and the object keeps what it had.
#pragma once

#include "win/types.h"

typedef LONG LHSERVER;
typedef LONG LHSERVERDOC;
typedef LONG LHCLIENTDOC;
typedef WORD OLECLIPFORMAT;

enum OLESTATUS {
    OLE_OK = 0,
    OLE_WAIT_FOR_RELEASE = 1,
    OLE_BUSY = 2,
    OLE_ERROR_PROTECT_ONLY = 3,
    OLE_ERROR_MEMORY = 4,
    OLE_ERROR_STREAM = 5,
    OLE_ERROR_STATIC = 6,
    OLE_ERROR_BLANK = 7,
    OLE_ERROR_DRAW = 8,
    OLE_ERROR_METAFILE = 9,
    OLE_ERROR_ABORT = 10,
    OLE_ERROR_CLIPBOARD = 11,
    OLE_ERROR_FORMAT = 12,
    OLE_ERROR_OBJECT = 13,
    OLE_ERROR_OPTION = 14,
    OLE_ERROR_PROTOCOL = 15,
    OLE_ERROR_ADDRESS = 16,
    OLE_ERROR_NOT_EQUAL = 17,
    OLE_ERROR_HANDLE = 18,
    OLE_ERROR_GENERIC = 19,
    OLE_ERROR_CLASS = 20,
    OLE_ERROR_SYNTAX = 21,
    OLE_ERROR_DATATYPE = 22,
    OLE_ERROR_PALETTE = 23,
    OLE_ERROR_NOT_LINK = 24,
    OLE_ERROR_NOT_EMPTY = 25,
    OLE_ERROR_SIZE = 26,
    OLE_ERROR_DRIVE = 27,
    OLE_ERROR_NETWORK = 28,
    OLE_ERROR_NAME = 29,
    OLE_ERROR_TEMPLATE = 30,
    OLE_ERROR_NEW = 31,
    OLE_ERROR_EDIT = 32,
    OLE_ERROR_OPEN = 33,
    OLE_ERROR_NOT_OPEN = 34,
    OLE_ERROR_LAUNCH = 35,
    OLE_ERROR_COMM = 36,
    OLE_ERROR_TERMINATE = 37,
    OLE_ERROR_COMMAND = 38,
    OLE_ERROR_SHOW = 39,
    OLE_ERROR_DOVERB = 40,
    OLE_ERROR_ADVISE_NATIVE = 41,
    OLE_ERROR_ADVISE_PICT = 42,
    OLE_ERROR_ADVISE_RENAME = 43,
    OLE_ERROR_POKE_NATIVE = 44,
    OLE_ERROR_REQUEST_NATIVE = 45,
    OLE_ERROR_REQUEST_PICT = 46,
    OLE_ERROR_SERVER_BLOCKED = 47,
    OLE_ERROR_REGISTRATION = 48,
    OLE_ERROR_ALREADY_REGISTERED = 49,
    OLE_ERROR_TASK = 50,
    OLE_ERROR_OUTOFDATE = 51,
    OLE_ERROR_CANT_UPDATE_CLIENT = 52,
    OLE_ERROR_UPDATE = 53,
    OLE_ERROR_SETDATA_FORMAT = 54,
    OLE_ERROR_STATIC_FROM_OTHER_OS = 55,
    OLE_ERROR_FILE_VER = 56,
};

// What a client's callback hears.
enum OLE_NOTIFICATION {
    OLE_CHANGED = 0,
    OLE_SAVED = 1,
    OLE_CLOSED = 2,
    OLE_RENAMED = 3,
    OLE_QUERY_PAINT = 4,
    OLE_RELEASE = 5,
    OLE_QUERY_RETRY = 6,
};

enum OLEOPT_RENDER { olerender_none = 0, olerender_draw = 1, olerender_format = 2 };
enum OLEOPT_UPDATE { oleupdate_always = 0, oleupdate_onsave = 1, oleupdate_oncall = 2, oleupdate_onclose = 3 };
enum OLE_SERVER_USE { OLE_SERVER_MULTI = 0, OLE_SERVER_SINGLE = 1 };

#define OLEVERB_PRIMARY 0

struct OLEOBJECT;
struct OLECLIENT;
struct OLESTREAM;
struct OLESERVER;
struct OLESERVERDOC;
typedef OLEOBJECT* LPOLEOBJECT;
typedef OLECLIENT* LPOLECLIENT;
typedef OLESTREAM* LPOLESTREAM;
typedef OLESERVER* LPOLESERVER;
typedef OLESERVERDOC* LPOLESERVERDOC;

// An object's methods. A server fills one table for the objects of its
// documents; the client library's objects carry one of the library's own.
struct OLEOBJECTVTBL {
    void* (CALLBACK* QueryProtocol)(LPOLEOBJECT object, LPCSTR protocol);
    OLESTATUS (CALLBACK* Release)(LPOLEOBJECT object);
    OLESTATUS (CALLBACK* Show)(LPOLEOBJECT object, BOOL takeFocus);
    OLESTATUS (CALLBACK* DoVerb)(LPOLEOBJECT object, UINT verb, BOOL show, BOOL takeFocus);
    OLESTATUS (CALLBACK* GetData)(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE* data);
    OLESTATUS (CALLBACK* SetData)(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE data);
    OLESTATUS (CALLBACK* SetTargetDevice)(LPOLEOBJECT object, HGLOBAL device);
    OLESTATUS (CALLBACK* SetBounds)(LPOLEOBJECT object, const RECT* bounds);
    OLECLIPFORMAT (CALLBACK* EnumFormats)(LPOLEOBJECT object, OLECLIPFORMAT format);
    OLESTATUS (CALLBACK* SetColorScheme)(LPOLEOBJECT object, const void* palette);
};
typedef OLEOBJECTVTBL* LPOLEOBJECTVTBL;

struct OLEOBJECT {
    LPOLEOBJECTVTBL lpvtbl;
};

struct OLECLIENTVTBL {
    int (CALLBACK* CallBack)(LPOLECLIENT client, OLE_NOTIFICATION notification, LPOLEOBJECT object);
};
typedef OLECLIENTVTBL* LPOLECLIENTVTBL;

struct OLECLIENT {
    LPOLECLIENTVTBL lpvtbl;
};

// A stream the client reads saved objects from and writes them to; each
// answers the number of bytes moved (fewer ends the load or save).
struct OLESTREAMVTBL {
    DWORD (CALLBACK* Get)(LPOLESTREAM stream, void* buffer, DWORD count);
    DWORD (CALLBACK* Put)(LPOLESTREAM stream, const void* buffer, DWORD count);
};
typedef OLESTREAMVTBL* LPOLESTREAMVTBL;

struct OLESTREAM {
    LPOLESTREAMVTBL lpstbl;
};

struct OLESERVERVTBL {
    OLESTATUS (CALLBACK* Open)(LPOLESERVER server, LHSERVERDOC document, LPCSTR path, LPOLESERVERDOC* out);
    OLESTATUS (CALLBACK* Create)(LPOLESERVER server, LHSERVERDOC document, LPCSTR className, LPCSTR name,
                                 LPOLESERVERDOC* out);
    OLESTATUS (CALLBACK* CreateFromTemplate)(LPOLESERVER server, LHSERVERDOC document, LPCSTR className,
                                             LPCSTR name, LPCSTR templateName, LPOLESERVERDOC* out);
    OLESTATUS (CALLBACK* Edit)(LPOLESERVER server, LHSERVERDOC document, LPCSTR className, LPCSTR name,
                               LPOLESERVERDOC* out);
    OLESTATUS (CALLBACK* Exit)(LPOLESERVER server);
    OLESTATUS (CALLBACK* Release)(LPOLESERVER server);
    OLESTATUS (CALLBACK* Execute)(LPOLESERVER server, HGLOBAL commands);
};
typedef OLESERVERVTBL* LPOLESERVERVTBL;

struct OLESERVER {
    LPOLESERVERVTBL lpvtbl;
};

struct OLESERVERDOCVTBL {
    OLESTATUS (CALLBACK* Save)(LPOLESERVERDOC document);
    OLESTATUS (CALLBACK* Close)(LPOLESERVERDOC document);
    OLESTATUS (CALLBACK* SetHostNames)(LPOLESERVERDOC document, LPCSTR client, LPCSTR clientDocument);
    OLESTATUS (CALLBACK* SetDocDimensions)(LPOLESERVERDOC document, const RECT* bounds);
    OLESTATUS (CALLBACK* GetObject)(LPOLESERVERDOC document, LPCSTR item, LPOLEOBJECT* out, LPOLECLIENT client);
    OLESTATUS (CALLBACK* Release)(LPOLESERVERDOC document);
    OLESTATUS (CALLBACK* SetColorScheme)(LPOLESERVERDOC document, const void* palette);
    OLESTATUS (CALLBACK* Execute)(LPOLESERVERDOC document, HGLOBAL commands);
};
typedef OLESERVERDOCVTBL* LPOLESERVERDOCVTBL;

struct OLESERVERDOC {
    LPOLESERVERDOCVTBL lpvtbl;
};

// The server library.
OLESTATUS OleRegisterServer(LPCSTR className, LPOLESERVER server, LHSERVER* handle, HINSTANCE instance,
                            OLE_SERVER_USE use);
OLESTATUS OleRevokeServer(LHSERVER server);
OLESTATUS OleBlockServer(LHSERVER server);
// Serves one request that came while the server was blocked; *more says
// whether more are waiting. Once none is left the server is unblocked.
OLESTATUS OleUnblockServer(LHSERVER server, BOOL* more);
OLESTATUS OleRegisterServerDoc(LHSERVER server, LPCSTR name, LPOLESERVERDOC document, LHSERVERDOC* handle);
OLESTATUS OleRevokeServerDoc(LHSERVERDOC document);
OLESTATUS OleRenameServerDoc(LHSERVERDOC document, LPCSTR name);
OLESTATUS OleSavedServerDoc(LHSERVERDOC document);

// The client library.
OLESTATUS OleRegisterClientDoc(LPCSTR className, LPCSTR name, LONG reserved, LHCLIENTDOC* handle);
OLESTATUS OleRevokeClientDoc(LHCLIENTDOC document);
OLESTATUS OleRenameClientDoc(LHCLIENTDOC document, LPCSTR name);
OLESTATUS OleSavedClientDoc(LHCLIENTDOC document);

OLESTATUS OleCreate(LPCSTR protocol, LPOLECLIENT client, LPCSTR className, LHCLIENTDOC document, LPCSTR name,
                    LPOLEOBJECT* object, OLEOPT_RENDER render, OLECLIPFORMAT format);
OLESTATUS OleCreateFromClip(LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC document, LPCSTR name,
                            LPOLEOBJECT* object, OLEOPT_RENDER render, OLECLIPFORMAT format);
OLESTATUS OleCreateLinkFromClip(LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC document, LPCSTR name,
                                LPOLEOBJECT* object, OLEOPT_RENDER render, OLECLIPFORMAT format);
OLESTATUS OleCreateFromFile(LPCSTR protocol, LPOLECLIENT client, LPCSTR className, LPCSTR file,
                            LHCLIENTDOC document, LPCSTR name, LPOLEOBJECT* object, OLEOPT_RENDER render,
                            OLECLIPFORMAT format);
OLESTATUS OleLoadFromStream(LPOLESTREAM stream, LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC document,
                            LPCSTR name, LPOLEOBJECT* object);
OLESTATUS OleSaveToStream(LPOLEOBJECT object, LPOLESTREAM stream);
OLESTATUS OleClone(LPOLEOBJECT object, LPOLECLIENT client, LHCLIENTDOC document, LPCSTR name, LPOLEOBJECT* clone);
OLESTATUS OleObjectConvert(LPOLEOBJECT object, LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC document,
                           LPCSTR name, LPOLEOBJECT* converted);
// OleDelete takes the object out of its document; OleRelease lets go of it
// as its document closes. Both end its conversation (the server document of
// an embedded object closes with it) and free it.
OLESTATUS OleDelete(LPOLEOBJECT object);
OLESTATUS OleRelease(LPOLEOBJECT object);

// Draws the presentation into `bounds` (logical units of the DC); for a
// metafile DC being recorded `windowBounds` gives its window, and the
// picture is placed through the window alone. NULL for any other DC.
OLESTATUS OleDraw(LPOLEOBJECT object, HDC dc, const RECT* bounds, const RECT* windowBounds, HDC format);
OLESTATUS OleActivate(LPOLEOBJECT object, UINT verb, BOOL show, BOOL takeFocus, HWND hwnd, const RECT* bounds);
OLESTATUS OleUpdate(LPOLEOBJECT object);
OLESTATUS OleReconnect(LPOLEOBJECT object);
OLESTATUS OleSetHostNames(LPOLEOBJECT object, LPCSTR client, LPCSTR clientObject);
OLESTATUS OleSetData(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE data);
// The handle stays the object's: the caller neither frees nor keeps it.
OLESTATUS OleGetData(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE* data);
// The presentation's extents in its own units (HIMETRIC): right and bottom.
OLESTATUS OleQueryBounds(LPOLEOBJECT object, RECT* bounds);
OLESTATUS OleQuerySize(LPOLEOBJECT object, DWORD* size);
OLESTATUS OleQueryName(LPOLEOBJECT object, LPSTR name, UINT* size);
OLESTATUS OleRename(LPOLEOBJECT object, LPCSTR name);
void* OleQueryProtocol(LPOLEOBJECT object, LPCSTR protocol);
// OLE_BUSY while an asynchronous operation is under way, else OLE_OK.
OLESTATUS OleQueryReleaseStatus(LPOLEOBJECT object);
OLESTATUS OleQueryReleaseError(LPOLEOBJECT object);
OLESTATUS OleGetLinkUpdateOptions(LPOLEOBJECT object, OLEOPT_UPDATE* option);
OLESTATUS OleSetLinkUpdateOptions(LPOLEOBJECT object, OLEOPT_UPDATE option);
