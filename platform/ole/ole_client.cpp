// The client library's calls: documents, objects made from a server, from
// the clipboard, from a file or from a stream, and what a container asks of
// them. Each call checks the handles and pointers it is given first:
// anything that is not one of this library's live objects or documents
// answers its error and changes nothing.
#include <algorithm>
#include <cstring>

#include "platform/ole/ole_client_object.h"
#include "platform/ole/ole_link.h"
#include "platform/ole/ole_presentation.h"
#include "platform/ole/ole_session.h"
#include "platform/user/clipboard.h"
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
    ClipboardFreeData(format, found->second);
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

// As CheckNew, for the calls that make an object of either protocol.
OLESTATUS CheckNewOf(LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC document, LPCSTR name, LPOLEOBJECT* out,
                     bool* isStatic)
{
    OLESTATUS status = CheckNew(client, document, name, out);
    if (status != OLE_OK)
        return status;
    *isStatic = IsProtocol(protocol, "Static");
    return *isStatic || IsProtocol(protocol, "StdFileEditing") ? OLE_OK : OLE_ERROR_PROTOCOL;
}

// As CheckNew, for the calls that make an object from one the container has.
OLESTATUS CheckCopy(LPOLEOBJECT handle, LPOLECLIENT client, LHCLIENTDOC document, LPCSTR name, LPOLEOBJECT* out,
                    ClientObject** object)
{
    OLESTATUS status = CheckNew(client, document, name, out);
    if (status != OLE_OK)
        return status;
    *object = ClientObjectOf(handle);
    return *object ? OLE_OK : OLE_ERROR_OBJECT;
}

bool ClipboardLink(UINT format, std::string* className, std::string* document, std::string* item)
{
    std::vector<uint8_t> bytes;
    return OleBlockBytes(GetClipboardData(format), &bytes) &&
           DecodeLinkData(bytes.data(), bytes.size(), className, document, item);
}

// The clipboard's picture, in the order of preference: a metafile, a DIB, a bitmap.
bool ClipboardPicture(OlePicture* picture)
{
    for (UINT format : {CF_METAFILEPICT, CF_DIB, CF_BITMAP}) {
        if (IsClipboardFormatAvailable(format) && OlePictureFromData(format, GetClipboardData(format), picture))
            return true;
    }
    return false;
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

ClientStep Connect(OleOpenHow how)
{
    return {ClientStep::Kind::Connect, how};
}

ClientStep Plain(ClientStep::Kind kind)
{
    return {kind};
}

ClientStep Verb(UINT verb, BOOL show, BOOL takeFocus)
{
    ClientStep step{ClientStep::Kind::DoVerb};
    step.verb = verb;
    step.show = show != 0;
    step.takeFocus = takeFocus != 0;
    return step;
}

OLESTATUS Run(ClientObject* object, std::initializer_list<ClientStep> steps)
{
    return ClientRun(object, std::deque<ClientStep>(steps));
}

// A new object's first operation with its server: an object that cannot
// even start it is not made.
OLESTATUS RunNew(ClientObject* object, LPOLEOBJECT* out, std::initializer_list<ClientStep> steps)
{
    *out = object;
    OLESTATUS status = Run(object, steps);
    if (status != OLE_OK && status != OLE_WAIT_FOR_RELEASE) {
        DestroyObject(object);
        *out = nullptr;
    }
    return status;
}

// The data of a link's source, or of an embedded object's open server, now.
OLESTATUS RequestData(ClientObject* object)
{
    return Run(object, {Connect(OleOpenHow::Link), Plain(ClientStep::Kind::Request)});
}

// The live object behind a handle, for a call that answers through `answer`;
// the error when either is not usable.
OLESTATUS Answering(LPOLEOBJECT handle, const void* answer, ClientObject** object)
{
    *object = ClientObjectOf(handle);
    if (!*object)
        return OLE_ERROR_OBJECT;
    return answer ? OLE_OK : OLE_ERROR_ADDRESS;
}

// A presentation the container gives: a bitmap is a GDI object, the other
// formats global blocks.
OLESTATUS SetPicture(ClientObject* object, OLECLIPFORMAT format, HANDLE data)
{
    if (!data)
        return OLE_ERROR_HANDLE;
    OlePicture picture;
    if (!OlePictureFromData(format, data, &picture))
        return format == CF_METAFILEPICT ? OLE_ERROR_METAFILE : OLE_ERROR_DATATYPE;
    object->picture = std::move(picture);
    ClientPictureChanged(object);
    return OLE_OK;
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
        return client->picture.bits.empty() ? 0 : client->picture.format;
    if (format == client->picture.format && client->type == OleStoredType::Embedded)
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
    for (UINT format : {CF_METAFILEPICT, CF_DIB, CF_BITMAP})
        FreeHanded(object, static_cast<OLECLIPFORMAT>(format));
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
    return RunNew(object, out, {Connect(OleOpenHow::Create), Verb(OLEVERB_PRIMARY, TRUE, TRUE)});
}

OLESTATUS OleCreateFromClip(LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC document, LPCSTR name,
                            LPOLEOBJECT* out, OLEOPT_RENDER, OLECLIPFORMAT)
{
    bool isStatic = false;
    if (OLESTATUS status = CheckNewOf(protocol, client, document, name, out, &isStatic))
        return status;
    OlePicture picture;
    bool hasPicture = ClipboardPicture(&picture);
    std::string className, linkDocument, item;
    std::vector<uint8_t> native;
    if (isStatic) {
        if (!hasPicture)
            return OLE_ERROR_CLIPBOARD;
    } else if (!ClipboardLink(OleOwnerLinkFormat(), &className, &linkDocument, &item) ||
               !OleBlockBytes(GetClipboardData(OleNativeFormat()), &native)) {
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
    status = Run(object, {Connect(OleOpenHow::Link)});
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
    // The file's document gives the object its data; then the object is the
    // container's own.
    return RunNew(object, out,
                  {Connect(OleOpenHow::Open), Plain(ClientStep::Kind::Request), Plain(ClientStep::Kind::Drop)});
}

OLESTATUS OleLoadFromStream(LPOLESTREAM stream, LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC document,
                            LPCSTR name, LPOLEOBJECT* out)
{
    bool isStatic = false;
    if (OLESTATUS status = CheckNewOf(protocol, client, document, name, out, &isStatic))
        return status;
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
    ClientObject* object = nullptr;
    if (OLESTATUS status = Answering(handle, size, &object))
        return status;
    *size = static_cast<DWORD>(EncodeStoredObject(StoredOf(object)).size());
    return OLE_OK;
}

OLESTATUS OleClone(LPOLEOBJECT handle, LPOLECLIENT client, LHCLIENTDOC document, LPCSTR name, LPOLEOBJECT* out)
{
    ClientObject* object = nullptr;
    if (OLESTATUS status = CheckCopy(handle, client, document, name, out, &object))
        return status;
    *out = Copy(object, client, document, name);
    return OLE_OK;
}

OLESTATUS OleObjectConvert(LPOLEOBJECT handle, LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC document,
                           LPCSTR name, LPOLEOBJECT* out)
{
    ClientObject* object = nullptr;
    if (OLESTATUS status = CheckCopy(handle, client, document, name, out, &object))
        return status;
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
    ClientObject* object = nullptr;
    if (OLESTATUS status = Answering(handle, bounds, &object))
        return status;
    return OlePictureDraw(object->picture, &object->drawn, dc, bounds, windowBounds);
}

OLESTATUS OleActivate(LPOLEOBJECT handle, UINT verb, BOOL show, BOOL takeFocus, HWND, const RECT*)
{
    ClientObject* object = ClientObjectOf(handle);
    if (!object)
        return OLE_ERROR_OBJECT;
    if (object->type == OleStoredType::Static)
        return OLE_ERROR_STATIC;
    if (object->type == OleStoredType::Link)
        return Run(object, {Connect(OleOpenHow::Link), Verb(verb, show, takeFocus)});
    // A server opened for the object first gets the object's own data.
    if (object->connection < 0)
        return Run(object,
                   {Connect(OleOpenHow::Edit), Plain(ClientStep::Kind::SetNative), Verb(verb, show, takeFocus)});
    return Run(object, {Connect(OleOpenHow::Edit), Verb(verb, show, takeFocus)});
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
    return RequestData(object);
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
    return RequestData(object);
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
    return Run(object, {Plain(ClientStep::Kind::HostNames)});
}

OLESTATUS OleSetData(LPOLEOBJECT handle, OLECLIPFORMAT format, HANDLE data)
{
    ClientObject* object = ClientObjectOf(handle);
    if (!object)
        return OLE_ERROR_OBJECT;
    if (OleIsPictureFormat(format))
        return SetPicture(object, format, data);
    std::vector<uint8_t> bytes;
    if (!OleBlockBytes(data, &bytes))
        return OLE_ERROR_HANDLE;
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
        return Run(object, {Plain(ClientStep::Kind::SetNative)});
    }
    return OLE_ERROR_FORMAT;
}

OLESTATUS OleGetData(LPOLEOBJECT handle, OLECLIPFORMAT format, HANDLE* data)
{
    ClientObject* object = nullptr;
    if (OLESTATUS status = Answering(handle, data, &object))
        return status;
    *data = 0;
    HANDLE made = 0;
    bool link = format == OleObjectLinkFormat() || format == OleOwnerLinkFormat();
    if (OleIsPictureFormat(format)) {
        if (object->picture.bits.empty())
            return OLE_ERROR_BLANK;
        if (format != object->picture.format)
            return OLE_ERROR_FORMAT;
        made = OlePictureToData(object->picture);
    } else if (link && object->type != OleStoredType::Static) {
        made = OleBlockOf(EncodeLinkData(object->className, object->linkDocument, object->item));
    } else if (format == OleNativeFormat() && object->type == OleStoredType::Embedded) {
        made = OleBlockOf(object->native);
    } else {
        return OLE_ERROR_FORMAT;
    }
    if (!made)
        return OLE_ERROR_MEMORY;
    FreeHanded(object, format);
    object->handed[format] = made;
    *data = made;
    return OLE_OK;
}

OLESTATUS OleQueryBounds(LPOLEOBJECT handle, RECT* bounds)
{
    ClientObject* object = nullptr;
    if (OLESTATUS status = Answering(handle, bounds, &object))
        return status;
    return OlePictureExtents(object->picture, bounds) ? OLE_OK : OLE_ERROR_BLANK;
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
    ClientObject* object = nullptr;
    if (OLESTATUS status = Answering(handle, option, &object))
        return status;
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
