// The client library's calls: documents, objects made from a server, from
// the clipboard, from a file or from a stream, and what a container asks of
// them. Each call checks the handles and pointers it is given first:
// anything that is not one of this library's live objects or documents
// answers its error and changes nothing.
#include <algorithm>
#include <cstring>

#include "platform/ole/ole_client_object.h"
#include "platform/ole/ole_link.h"
#include "platform/ole/ole_session.h"
#include "platform/user/wire_bytes.h"
#include "win/gdi.h"
#include "win/gdi_metafile.h"
#include "win/global_memory.h"
#include "win/user_clipboard.h"

namespace {

constexpr uint32_t kObjectMagic = 0x4A424F57;  // "WOBJ"
constexpr LHCLIENTDOC kFirstDocument = 0x4C430001;

struct ClientDocument {
    std::string className;
    std::string name;
};

struct ClientState {
    std::vector<ClientObject*> objects;
    std::map<LHCLIENTDOC, ClientDocument> documents;
    LHCLIENTDOC nextDocument = kFirstDocument;
};

ClientState& State()
{
    static ClientState state;
    return state;
}

bool ValidName(LPCSTR name)
{
    if (!name || !*name)
        return false;
    size_t length = strnlen(name, kOleMaxName + 1);
    return length <= kOleMaxName && !memchr(name, '/', length);
}

std::string Text(LPCSTR text)
{
    return text ? std::string(text, strnlen(text, kOleMaxName)) : std::string();
}

bool IsProtocol(LPCSTR protocol, const char* name)
{
    return protocol && strncmp(protocol, name, 32) == 0;
}

void FreeHanded(ClientObject* object, OLECLIPFORMAT format)
{
    auto found = object->handed.find(format);
    if (found == object->handed.end())
        return;
    if (format == CF_METAFILEPICT) {
        if (const auto* pict = static_cast<const METAFILEPICT*>(GlobalLock(found->second))) {
            HMETAFILE metafile = pict->hMF;
            GlobalUnlock(found->second);
            if (metafile)
                DeleteMetaFile(metafile);
        }
    }
    GlobalFree(found->second);
    object->handed.erase(found);
}

void FreeAllHanded(ClientObject* object)
{
    while (!object->handed.empty())
        FreeHanded(object, object->handed.begin()->first);
}

OLEOBJECTVTBL& ObjectMethods();

ClientObject* NewObject(LPOLECLIENT client, LHCLIENTDOC document, LPCSTR name)
{
    auto* object = new ClientObject;
    object->lpvtbl = &ObjectMethods();
    object->magic = kObjectMagic;
    object->client = client;
    object->document = document;
    object->name = Text(name);
    State().objects.push_back(object);
    return object;
}

void DestroyObject(ClientObject* object)
{
    ClientDisconnect(object);
    FreeAllHanded(object);
    if (object->drawn)
        DeleteMetaFile(object->drawn);
    object->magic = 0;
    auto& objects = State().objects;
    objects.erase(std::remove(objects.begin(), objects.end(), object), objects.end());
    delete object;
}

// The arguments every call that makes an object shares.
OLESTATUS CheckNew(LPOLECLIENT client, LHCLIENTDOC document, LPCSTR name, LPOLEOBJECT* out)
{
    if (!out)
        return OLE_ERROR_ADDRESS;
    *out = nullptr;
    if (!client || !client->lpvtbl || !client->lpvtbl->CallBack)
        return OLE_ERROR_ADDRESS;
    if (!ClientDocumentValid(document))
        return OLE_ERROR_HANDLE;
    if (!ValidName(name))
        return OLE_ERROR_NAME;
    return OLE_OK;
}

bool ClipboardBytes(UINT format, std::vector<uint8_t>* bytes)
{
    HANDLE data = GetClipboardData(format);
    DWORD size = data ? GlobalSize(data) : 0;
    const uint8_t* p = size ? static_cast<const uint8_t*>(GlobalLock(data)) : nullptr;
    if (!p)
        return false;
    bytes->assign(p, p + size);
    GlobalUnlock(data);
    return true;
}

bool ClipboardLink(UINT format, std::string* className, std::string* document, std::string* item)
{
    std::vector<uint8_t> bytes;
    return ClipboardBytes(format, &bytes) && DecodeLinkData(bytes.data(), bytes.size(), className, document, item);
}

bool ClipboardPicture(OlePicture* picture)
{
    return OlePictureFromBlock(GetClipboardData(CF_METAFILEPICT), picture);
}

HGLOBAL BlockOf(const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(bytes.size()));
    void* p = block ? GlobalLock(block) : nullptr;
    if (!p) {
        if (block)
            GlobalFree(block);
        return 0;
    }
    memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

OleStoredObject StoredOf(const ClientObject* object)
{
    OleStoredObject stored;
    stored.type = object->type;
    stored.className = object->className;
    stored.document = object->linkDocument;
    stored.item = object->item;
    stored.update = static_cast<uint16_t>(object->update);
    stored.native = object->native;
    stored.picture = object->picture;
    return stored;
}

void TakeStored(ClientObject* object, const OleStoredObject& stored)
{
    object->type = stored.type;
    object->className = stored.className;
    object->linkDocument = stored.document;
    object->item = stored.item;
    object->update = static_cast<OLEOPT_UPDATE>(stored.update);
    object->native = stored.native;
    object->picture = stored.picture;
}

ClientObject* Copy(const ClientObject* from, LPOLECLIENT client, LHCLIENTDOC document, LPCSTR name)
{
    ClientObject* object = NewObject(client, document, name);
    TakeStored(object, StoredOf(from));
    object->hostApp = from->hostApp;
    object->hostObject = from->hostObject;
    return object;
}

// The methods of the library's objects: what a caller reaching an object
// through its table gets is what the library's calls do.
void* CALLBACK MethodQueryProtocol(LPOLEOBJECT object, LPCSTR protocol)
{
    return OleQueryProtocol(object, protocol);
}
OLESTATUS CALLBACK MethodRelease(LPOLEOBJECT object)
{
    return OleRelease(object);
}
OLESTATUS CALLBACK MethodShow(LPOLEOBJECT object, BOOL takeFocus)
{
    return OleActivate(object, OLEVERB_PRIMARY, TRUE, takeFocus, 0, nullptr);
}
OLESTATUS CALLBACK MethodDoVerb(LPOLEOBJECT object, UINT verb, BOOL show, BOOL takeFocus)
{
    return OleActivate(object, verb, show, takeFocus, 0, nullptr);
}
OLESTATUS CALLBACK MethodGetData(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE* data)
{
    return OleGetData(object, format, data);
}
OLESTATUS CALLBACK MethodSetData(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE data)
{
    return OleSetData(object, format, data);
}
OLESTATUS CALLBACK MethodNotSupported(LPOLEOBJECT object, HGLOBAL)
{
    return ClientObjectOf(object) ? OLE_ERROR_GENERIC : OLE_ERROR_OBJECT;
}
OLESTATUS CALLBACK MethodSetBounds(LPOLEOBJECT object, const RECT*)
{
    return ClientObjectOf(object) ? OLE_ERROR_GENERIC : OLE_ERROR_OBJECT;
}
OLECLIPFORMAT CALLBACK MethodEnumFormats(LPOLEOBJECT object, OLECLIPFORMAT format)
{
    ClientObject* client = ClientObjectOf(object);
    if (!client)
        return 0;
    if (format == 0)
        return client->picture.bits.empty() ? 0 : CF_METAFILEPICT;
    if (format == CF_METAFILEPICT && client->type == OleStoredType::Embedded)
        return static_cast<OLECLIPFORMAT>(OleNativeFormat());
    return 0;
}
OLESTATUS CALLBACK MethodSetColorScheme(LPOLEOBJECT object, const void*)
{
    return ClientObjectOf(object) ? OLE_ERROR_GENERIC : OLE_ERROR_OBJECT;
}

OLEOBJECTVTBL& ObjectMethods()
{
    static OLEOBJECTVTBL methods = {MethodQueryProtocol, MethodRelease,     MethodShow,
                                    MethodDoVerb,        MethodGetData,     MethodSetData,
                                    MethodNotSupported,  MethodSetBounds,   MethodEnumFormats,
                                    MethodSetColorScheme};
    return methods;
}

bool HasObjects(LHCLIENTDOC document)
{
    for (ClientObject* object : State().objects) {
        if (object->document == document)
            return true;
    }
    return false;
}

} // namespace

ClientObject* ClientObjectOf(LPOLEOBJECT object)
{
    if (!object)
        return nullptr;
    for (ClientObject* known : State().objects) {
        if (known == object)
            return known->magic == kObjectMagic ? known : nullptr;
    }
    return nullptr;
}

std::vector<ClientObject*> ClientObjects()
{
    return State().objects;
}

bool ClientDocumentValid(LHCLIENTDOC document)
{
    return State().documents.count(document) != 0;
}

void ClientPictureChanged(ClientObject* object)
{
    FreeHanded(object, CF_METAFILEPICT);
    if (object->drawn) {
        DeleteMetaFile(object->drawn);
        object->drawn = 0;
    }
}

OLESTATUS OleRegisterClientDoc(LPCSTR className, LPCSTR name, LONG, LHCLIENTDOC* handle)
{
    if (!handle)
        return OLE_ERROR_ADDRESS;
    *handle = 0;
    if (!className || !*className || !ValidName(name))
        return OLE_ERROR_NAME;
    // The handle tells documents apart, not the name: a container may have
    // several untitled documents open under one name.
    ClientState& state = State();
    LHCLIENTDOC document = state.nextDocument++;
    state.documents[document] = ClientDocument{Text(className), Text(name)};
    *handle = document;
    return OLE_OK;
}

OLESTATUS OleRevokeClientDoc(LHCLIENTDOC document)
{
    if (!ClientDocumentValid(document))
        return OLE_ERROR_HANDLE;
    if (HasObjects(document))
        return OLE_ERROR_NOT_EMPTY;
    State().documents.erase(document);
    return OLE_OK;
}

OLESTATUS OleRenameClientDoc(LHCLIENTDOC document, LPCSTR name)
{
    if (!ClientDocumentValid(document))
        return OLE_ERROR_HANDLE;
    if (!ValidName(name))
        return OLE_ERROR_NAME;
    State().documents[document].name = Text(name);
    return OLE_OK;
}

OLESTATUS OleSavedClientDoc(LHCLIENTDOC document)
{
    return ClientDocumentValid(document) ? OLE_OK : OLE_ERROR_HANDLE;
}

OLESTATUS OleCreate(LPCSTR protocol, LPOLECLIENT client, LPCSTR className, LHCLIENTDOC document, LPCSTR name,
                    LPOLEOBJECT* out, OLEOPT_RENDER render, OLECLIPFORMAT)
{
    OLESTATUS status = CheckNew(client, document, name, out);
    if (status != OLE_OK)
        return status;
    if (!IsProtocol(protocol, "StdFileEditing"))
        return OLE_ERROR_PROTOCOL;
    if (render != olerender_draw && render != olerender_none)
        return OLE_ERROR_OPTION;
    if (!className || !*className || !OleClassRegistered(Text(className)))
        return OLE_ERROR_CLASS;
    ClientObject* object = NewObject(client, document, name);
    object->type = OleStoredType::Embedded;
    object->className = Text(className);
    *out = object;
    std::deque<ClientStep> steps;
    steps.push_back({ClientStep::Kind::Connect, OleOpenHow::Create});
    ClientStep show{ClientStep::Kind::DoVerb};
    show.verb = OLEVERB_PRIMARY;
    show.show = true;
    show.takeFocus = true;
    steps.push_back(show);
    status = ClientRun(object, steps);
    if (status != OLE_OK && status != OLE_WAIT_FOR_RELEASE) {
        DestroyObject(object);
        *out = nullptr;
    }
    return status;
}

OLESTATUS OleCreateFromClip(LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC document, LPCSTR name,
                            LPOLEOBJECT* out, OLEOPT_RENDER, OLECLIPFORMAT)
{
    OLESTATUS status = CheckNew(client, document, name, out);
    if (status != OLE_OK)
        return status;
    bool isStatic = IsProtocol(protocol, "Static");
    if (!isStatic && !IsProtocol(protocol, "StdFileEditing"))
        return OLE_ERROR_PROTOCOL;
    OlePicture picture;
    bool hasPicture = ClipboardPicture(&picture);
    std::string className, linkDocument, item;
    std::vector<uint8_t> native;
    if (isStatic) {
        if (!hasPicture)
            return OLE_ERROR_CLIPBOARD;
    } else if (!ClipboardLink(OleOwnerLinkFormat(), &className, &linkDocument, &item) ||
               !ClipboardBytes(OleNativeFormat(), &native)) {
        return OLE_ERROR_CLIPBOARD;
    }
    ClientObject* object = NewObject(client, document, name);
    object->type = isStatic ? OleStoredType::Static : OleStoredType::Embedded;
    object->className = className;
    object->item = item;
    object->native = std::move(native);
    object->picture = std::move(picture);
    *out = object;
    return OLE_OK;
}

OLESTATUS OleCreateLinkFromClip(LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC document, LPCSTR name,
                                LPOLEOBJECT* out, OLEOPT_RENDER, OLECLIPFORMAT)
{
    OLESTATUS status = CheckNew(client, document, name, out);
    if (status != OLE_OK)
        return status;
    if (!IsProtocol(protocol, "StdFileEditing"))
        return OLE_ERROR_PROTOCOL;
    std::string className, linkDocument, item;
    if (!ClipboardLink(OleObjectLinkFormat(), &className, &linkDocument, &item) || linkDocument.empty())
        return OLE_ERROR_CLIPBOARD;
    ClientObject* object = NewObject(client, document, name);
    object->type = OleStoredType::Link;
    object->className = className;
    object->linkDocument = linkDocument;
    object->item = item;
    ClipboardPicture(&object->picture);
    *out = object;
    // A source open in its server keeps the link up to date from now on.
    if (!OleFindDocumentServer(linkDocument))
        return OLE_OK;
    std::deque<ClientStep> steps;
    steps.push_back({ClientStep::Kind::Connect, OleOpenHow::Link});
    status = ClientRun(object, steps);
    return status == OLE_WAIT_FOR_RELEASE ? status : OLE_OK;
}

OLESTATUS OleCreateFromFile(LPCSTR protocol, LPOLECLIENT client, LPCSTR className, LPCSTR file,
                            LHCLIENTDOC document, LPCSTR name, LPOLEOBJECT* out, OLEOPT_RENDER, OLECLIPFORMAT)
{
    OLESTATUS status = CheckNew(client, document, name, out);
    if (status != OLE_OK)
        return status;
    if (!IsProtocol(protocol, "StdFileEditing"))
        return OLE_ERROR_PROTOCOL;
    if (!file || !*file)
        return OLE_ERROR_NAME;
    std::string path = Text(file);
    std::string classOf = (className && *className) ? Text(className) : OleClassOfFile(path);
    if (classOf.empty() || !OleClassRegistered(classOf))
        return OLE_ERROR_CLASS;
    ClientObject* object = NewObject(client, document, name);
    object->type = OleStoredType::Embedded;
    object->className = classOf;
    object->linkDocument = path;
    *out = object;
    // The file's document gives the object its data; then the object is the
    // container's own.
    std::deque<ClientStep> steps;
    steps.push_back({ClientStep::Kind::Connect, OleOpenHow::Open});
    steps.push_back({ClientStep::Kind::Request});
    steps.push_back({ClientStep::Kind::Drop});
    status = ClientRun(object, steps);
    if (status != OLE_OK && status != OLE_WAIT_FOR_RELEASE) {
        DestroyObject(object);
        *out = nullptr;
    }
    return status;
}

OLESTATUS OleLoadFromStream(LPOLESTREAM stream, LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC document,
                            LPCSTR name, LPOLEOBJECT* out)
{
    OLESTATUS status = CheckNew(client, document, name, out);
    if (status != OLE_OK)
        return status;
    bool isStatic = IsProtocol(protocol, "Static");
    if (!isStatic && !IsProtocol(protocol, "StdFileEditing"))
        return OLE_ERROR_PROTOCOL;
    if (!stream || !stream->lpstbl || !stream->lpstbl->Get)
        return OLE_ERROR_STREAM;
    OleStoredObject stored;
    auto get = [stream](void* buffer, size_t size) {
        return stream->lpstbl->Get(stream, buffer, static_cast<DWORD>(size)) == size;
    };
    if (!DecodeStoredObject(get, &stored))
        return OLE_ERROR_STREAM;
    if (isStatic && stored.type != OleStoredType::Static)
        return OLE_ERROR_PROTOCOL;
    ClientObject* object = NewObject(client, document, name);
    TakeStored(object, stored);
    *out = object;
    return OLE_OK;
}

OLESTATUS OleSaveToStream(LPOLEOBJECT handle, LPOLESTREAM stream)
{
    ClientObject* object = ClientObjectOf(handle);
    if (!object)
        return OLE_ERROR_OBJECT;
    if (!stream || !stream->lpstbl || !stream->lpstbl->Put)
        return OLE_ERROR_STREAM;
    std::vector<uint8_t> bytes = EncodeStoredObject(StoredOf(object));
    if (stream->lpstbl->Put(stream, bytes.data(), static_cast<DWORD>(bytes.size())) != bytes.size())
        return OLE_ERROR_STREAM;
    return OLE_OK;
}

OLESTATUS OleQuerySize(LPOLEOBJECT handle, DWORD* size)
{
    ClientObject* object = ClientObjectOf(handle);
    if (!object)
        return OLE_ERROR_OBJECT;
    if (!size)
        return OLE_ERROR_ADDRESS;
    *size = static_cast<DWORD>(EncodeStoredObject(StoredOf(object)).size());
    return OLE_OK;
}

OLESTATUS OleClone(LPOLEOBJECT handle, LPOLECLIENT client, LHCLIENTDOC document, LPCSTR name, LPOLEOBJECT* out)
{
    OLESTATUS status = CheckNew(client, document, name, out);
    if (status != OLE_OK)
        return status;
    ClientObject* object = ClientObjectOf(handle);
    if (!object)
        return OLE_ERROR_OBJECT;
    *out = Copy(object, client, document, name);
    return OLE_OK;
}

OLESTATUS OleObjectConvert(LPOLEOBJECT handle, LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC document,
                           LPCSTR name, LPOLEOBJECT* out)
{
    OLESTATUS status = CheckNew(client, document, name, out);
    if (status != OLE_OK)
        return status;
    ClientObject* object = ClientObjectOf(handle);
    if (!object)
        return OLE_ERROR_OBJECT;
    if (!IsProtocol(protocol, "Static"))
        return OLE_ERROR_PROTOCOL;
    if (object->picture.bits.empty())
        return OLE_ERROR_BLANK;
    ClientObject* converted = NewObject(client, document, name);
    converted->type = OleStoredType::Static;
    converted->picture = object->picture;
    *out = converted;
    return OLE_OK;
}

OLESTATUS OleDelete(LPOLEOBJECT handle)
{
    ClientObject* object = ClientObjectOf(handle);
    if (!object)
        return OLE_ERROR_OBJECT;
    DestroyObject(object);
    return OLE_OK;
}

OLESTATUS OleRelease(LPOLEOBJECT handle)
{
    return OleDelete(handle);
}

OLESTATUS OleDraw(LPOLEOBJECT handle, HDC dc, const RECT* bounds, const RECT* windowBounds, HDC)
{
    ClientObject* object = ClientObjectOf(handle);
    if (!object)
        return OLE_ERROR_OBJECT;
    if (!bounds)
        return OLE_ERROR_ADDRESS;
    if (object->picture.bits.empty())
        return OLE_ERROR_BLANK;
    if (!object->drawn) {
        HGLOBAL bits = BlockOf(object->picture.bits);
        object->drawn = bits ? SetMetaFileBits(bits) : 0;
        if (!object->drawn) {
            if (bits)
                GlobalFree(bits);
            return OLE_ERROR_METAFILE;
        }
    }
    int saved = SaveDC(dc);
    if (!saved)
        return OLE_ERROR_HANDLE;
    // The picture's own records set its window; the viewport fits that window
    // into the bounds, on a screen or printer and inside a metafile being
    // recorded alike (whose window the caller gives and nothing here changes).
    (void)windowBounds;
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrg(dc, 0, 0);
    SetWindowExt(dc, object->picture.xExt ? object->picture.xExt : 1, object->picture.yExt ? object->picture.yExt : 1);
    SetViewportOrg(dc, bounds->left, bounds->top);
    SetViewportExt(dc, bounds->right - bounds->left, bounds->bottom - bounds->top);
    BOOL played = PlayMetaFile(dc, object->drawn);
    RestoreDC(dc, saved);
    return played ? OLE_OK : OLE_ERROR_DRAW;
}

OLESTATUS OleActivate(LPOLEOBJECT handle, UINT verb, BOOL show, BOOL takeFocus, HWND, const RECT*)
{
    ClientObject* object = ClientObjectOf(handle);
    if (!object)
        return OLE_ERROR_OBJECT;
    if (object->type == OleStoredType::Static)
        return OLE_ERROR_STATIC;
    std::deque<ClientStep> steps;
    bool connected = object->connection >= 0;
    if (object->type == OleStoredType::Link) {
        steps.push_back({ClientStep::Kind::Connect, OleOpenHow::Link});
    } else {
        steps.push_back({ClientStep::Kind::Connect, OleOpenHow::Edit});
        if (!connected) {
            steps.push_back({ClientStep::Kind::SetNative});
        }
    }
    ClientStep doVerb{ClientStep::Kind::DoVerb};
    doVerb.verb = verb;
    doVerb.show = show != 0;
    doVerb.takeFocus = takeFocus != 0;
    steps.push_back(doVerb);
    return ClientRun(object, steps);
}

OLESTATUS OleUpdate(LPOLEOBJECT handle)
{
    ClientObject* object = ClientObjectOf(handle);
    if (!object)
        return OLE_ERROR_OBJECT;
    if (object->type == OleStoredType::Static)
        return OLE_ERROR_STATIC;
    // An embedded object without its server is as new as it can be.
    if (object->type == OleStoredType::Embedded && object->connection < 0)
        return OLE_OK;
    std::deque<ClientStep> steps;
    steps.push_back({ClientStep::Kind::Connect, OleOpenHow::Link});
    steps.push_back({ClientStep::Kind::Request});
    return ClientRun(object, steps);
}

OLESTATUS OleReconnect(LPOLEOBJECT handle)
{
    ClientObject* object = ClientObjectOf(handle);
    if (!object)
        return OLE_ERROR_OBJECT;
    if (object->type != OleStoredType::Link)
        return OLE_ERROR_NOT_LINK;
    if (object->connection >= 0)
        return OLE_OK;
    std::deque<ClientStep> steps;
    steps.push_back({ClientStep::Kind::Connect, OleOpenHow::Link});
    steps.push_back({ClientStep::Kind::Request});
    return ClientRun(object, steps);
}

OLESTATUS OleSetHostNames(LPOLEOBJECT handle, LPCSTR client, LPCSTR clientObject)
{
    ClientObject* object = ClientObjectOf(handle);
    if (!object)
        return OLE_ERROR_OBJECT;
    if (!client || !clientObject)
        return OLE_ERROR_ADDRESS;
    if (object->type == OleStoredType::Static)
        return OLE_ERROR_STATIC;
    object->hostApp = Text(client);
    object->hostObject = Text(clientObject);
    if (object->connection < 0 || object->type != OleStoredType::Embedded)
        return OLE_OK;
    std::deque<ClientStep> steps;
    steps.push_back({ClientStep::Kind::HostNames});
    return ClientRun(object, steps);
}

OLESTATUS OleSetData(LPOLEOBJECT handle, OLECLIPFORMAT format, HANDLE data)
{
    ClientObject* object = ClientObjectOf(handle);
    if (!object)
        return OLE_ERROR_OBJECT;
    DWORD size = data ? GlobalSize(data) : 0;
    const uint8_t* p = size ? static_cast<const uint8_t*>(GlobalLock(data)) : nullptr;
    if (!p)
        return OLE_ERROR_HANDLE;
    std::vector<uint8_t> bytes(p, p + size);
    GlobalUnlock(data);
    if (format == OleObjectLinkFormat()) {
        std::string className, linkDocument, item;
        if (object->type != OleStoredType::Link)
            return OLE_ERROR_NOT_LINK;
        if (!DecodeLinkData(bytes.data(), bytes.size(), &className, &linkDocument, &item) || linkDocument.empty())
            return OLE_ERROR_DATATYPE;
        // Another source: the conversation with the old one ends.
        ClientDisconnect(object);
        object->className = className;
        object->linkDocument = linkDocument;
        object->item = item;
        FreeHanded(object, format);
        return OLE_OK;
    }
    if (format == OleNativeFormat()) {
        if (object->type != OleStoredType::Embedded)
            return OLE_ERROR_FORMAT;
        object->native = std::move(bytes);
        FreeHanded(object, format);
        if (object->connection < 0)
            return OLE_OK;
        std::deque<ClientStep> steps;
        steps.push_back({ClientStep::Kind::SetNative});
        return ClientRun(object, steps);
    }
    if (format == CF_METAFILEPICT) {
        OlePicture picture;
        if (!OlePictureFromBlock(data, &picture))
            return OLE_ERROR_METAFILE;
        object->picture = std::move(picture);
        ClientPictureChanged(object);
        return OLE_OK;
    }
    return OLE_ERROR_FORMAT;
}

OLESTATUS OleGetData(LPOLEOBJECT handle, OLECLIPFORMAT format, HANDLE* data)
{
    ClientObject* object = ClientObjectOf(handle);
    if (!object)
        return OLE_ERROR_OBJECT;
    if (!data)
        return OLE_ERROR_ADDRESS;
    *data = 0;
    HANDLE made = 0;
    bool link = format == OleObjectLinkFormat() || format == OleOwnerLinkFormat();
    if (format == CF_METAFILEPICT) {
        made = OlePictureToBlock(object->picture);
    } else if (link && object->type != OleStoredType::Static) {
        made = BlockOf(EncodeLinkData(object->className, object->linkDocument, object->item));
    } else if (format == OleNativeFormat() && object->type == OleStoredType::Embedded) {
        made = BlockOf(object->native);
    } else {
        return OLE_ERROR_FORMAT;
    }
    if (!made)
        return format == CF_METAFILEPICT ? OLE_ERROR_BLANK : OLE_ERROR_MEMORY;
    FreeHanded(object, format);
    object->handed[format] = made;
    *data = made;
    return OLE_OK;
}

OLESTATUS OleQueryBounds(LPOLEOBJECT handle, RECT* bounds)
{
    ClientObject* object = ClientObjectOf(handle);
    if (!object)
        return OLE_ERROR_OBJECT;
    if (!bounds)
        return OLE_ERROR_ADDRESS;
    if (object->picture.bits.empty())
        return OLE_ERROR_BLANK;
    bounds->left = 0;
    bounds->top = 0;
    bounds->right = object->picture.xExt;
    bounds->bottom = object->picture.yExt;
    return OLE_OK;
}

OLESTATUS OleQueryName(LPOLEOBJECT handle, LPSTR name, UINT* size)
{
    ClientObject* object = ClientObjectOf(handle);
    if (!object)
        return OLE_ERROR_OBJECT;
    if (!name || !size || *size == 0)
        return OLE_ERROR_ADDRESS;
    size_t length = std::min<size_t>(object->name.size(), *size - 1);
    memcpy(name, object->name.data(), length);
    name[length] = '\0';
    *size = static_cast<UINT>(length);
    return OLE_OK;
}

OLESTATUS OleRename(LPOLEOBJECT handle, LPCSTR name)
{
    ClientObject* object = ClientObjectOf(handle);
    if (!object)
        return OLE_ERROR_OBJECT;
    if (!ValidName(name))
        return OLE_ERROR_NAME;
    object->name = Text(name);
    return OLE_OK;
}

void* OleQueryProtocol(LPOLEOBJECT handle, LPCSTR protocol)
{
    ClientObject* object = ClientObjectOf(handle);
    if (!object)
        return nullptr;
    if (IsProtocol(protocol, "Static"))
        return object;
    if (IsProtocol(protocol, "StdFileEditing") && object->type != OleStoredType::Static)
        return object;
    return nullptr;
}

OLESTATUS OleQueryReleaseStatus(LPOLEOBJECT handle)
{
    ClientObject* object = ClientObjectOf(handle);
    if (!object)
        return OLE_ERROR_OBJECT;
    return object->busy ? OLE_BUSY : OLE_OK;
}

OLESTATUS OleQueryReleaseError(LPOLEOBJECT handle)
{
    ClientObject* object = ClientObjectOf(handle);
    if (!object)
        return OLE_ERROR_OBJECT;
    return object->releaseError;
}

OLESTATUS OleGetLinkUpdateOptions(LPOLEOBJECT handle, OLEOPT_UPDATE* option)
{
    ClientObject* object = ClientObjectOf(handle);
    if (!object)
        return OLE_ERROR_OBJECT;
    if (!option)
        return OLE_ERROR_ADDRESS;
    if (object->type != OleStoredType::Link)
        return OLE_ERROR_NOT_LINK;
    *option = object->update;
    return OLE_OK;
}

OLESTATUS OleSetLinkUpdateOptions(LPOLEOBJECT handle, OLEOPT_UPDATE option)
{
    ClientObject* object = ClientObjectOf(handle);
    if (!object)
        return OLE_ERROR_OBJECT;
    if (object->type != OleStoredType::Link)
        return OLE_ERROR_NOT_LINK;
    if (option != oleupdate_always && option != oleupdate_onsave && option != oleupdate_oncall)
        return OLE_ERROR_OPTION;
    object->update = option;
    return OLE_OK;
}
