#include "document/file_commands_ole.h"

#include "win/module.h"
#include "win/resource.h"
#include "win/shellapi.h"

namespace {

// Export ordinals of the OLE library.
constexpr int kRenderAllFormats = 17;
constexpr int kGetDocClosedByClient = 27;
constexpr int kEndEmbedded = 43;
constexpr int kDirty = 51;
constexpr int kSaveServerDoc = 54;
constexpr int kRegisterServerDoc = 56;
constexpr int kCloseCompoundDocument = 89;
constexpr int kSaveClientDoc = 90;
constexpr int kRegisterClientDoc = 91;
constexpr int kInitOleCore = 35;
constexpr int kGetThumbnail = 45;
constexpr int kPutNative = 49;
constexpr int kGetNative = 50;
constexpr int kLoadAllOLEObjects = 93;
constexpr int kActivateOLEObject = 8;
constexpr int kLinkObjectsInDoc = 10;
constexpr int kSetClientDoc = 25;
constexpr int kEnableVerbMenuItem = 9;
constexpr int kClassName = 23;
constexpr int kRegTerm = 85;
constexpr int kLinksDialog = 95;
constexpr int kObjCreateWrap = 88;
constexpr int kGetClientDocHandle = 33;
constexpr int kInitOLEStuff = 22;
constexpr int kEndClient = 86;
constexpr int kLoadOLEObject = 92;
constexpr int kObjCreate = 101;
constexpr int kPutScrap = 120;
constexpr int kGetScrap = 121;

template <typename Proc>
Proc OleEntry(int ordinal)
{
    FARPROC proc = OleLibraryProc(ordinal);
    return proc != nullptr ? WinplatProcCast<Proc>(proc) : nullptr;
}

typedef int16_t (*PathProc)(const char*);
typedef void (*VoidProc)();
typedef void (*FlagProc)(int16_t);
typedef int16_t (*QueryProc)();

int16_t CallPath(int ordinal, const char* path)
{
    PathProc proc = OleEntry<PathProc>(ordinal);
    return proc != nullptr ? proc(path != nullptr ? path : "") : 0;
}

void CallVoid(int ordinal)
{
    if (VoidProc proc = OleEntry<VoidProc>(ordinal))
        proc();
}

void CallFlag(int ordinal, int16_t flag)
{
    if (FlagProc proc = OleEntry<FlagProc>(ordinal))
        proc(flag);
}

} // namespace

int OleInitStuff(const char* commandLine, int showCommand)
{
    typedef int16_t (*Proc)(const char*, int16_t);
    Proc proc = OleEntry<Proc>(kInitOLEStuff);
    return proc != nullptr ? proc(commandLine != nullptr ? commandLine : "", static_cast<int16_t>(showCommand))
                           : showCommand;
}

void OleEndClient()
{
    CallVoid(kEndClient);
}

void OleLoadObject(int16_t object)
{
    CallFlag(kLoadOLEObject, object);
}

int16_t OleInsertObject()
{
    QueryProc proc = OleEntry<QueryProc>(kObjCreate);
    return proc != nullptr ? proc() : 0;
}

void OleActivateObject(int16_t verb)
{
    CallFlag(kActivateOLEObject, verb);
}

int16_t OleLinkObjectsInDoc()
{
    QueryProc proc = OleEntry<QueryProc>(kLinkObjectsInDoc);
    return proc != nullptr ? proc() : 0;
}

void OleLinksDialog()
{
    CallVoid(kLinksDialog);
}

void OleObjCreateWrap(HANDLE drop)
{
    typedef int16_t (*DropProc)(HANDLE);
    if (DropProc proc = OleEntry<DropProc>(kObjCreateWrap))
        proc(drop);
    else
        DragFinish(drop);
}

void OleClassName(char* out, int16_t object)
{
    typedef void (*ClassNameProc)(char*, int16_t);
    out[0] = '\0';
    if (ClassNameProc proc = OleEntry<ClassNameProc>(kClassName))
        proc(out, object);
}

void OleEnableVerbMenuItem(HMENU menu)
{
    typedef void (*MenuProc)(HMENU);
    if (MenuProc proc = OleEntry<MenuProc>(kEnableVerbMenuItem))
        proc(menu);
}

void OleRegTerm()
{
    CallVoid(kRegTerm);
}

int32_t OleGetClientDocHandle()
{
    typedef int32_t (*HandleProc)();
    HandleProc proc = OleEntry<HandleProc>(kGetClientDocHandle);
    return proc != nullptr ? proc() : 0;
}

void OleSetClientDoc(int32_t handle)
{
    typedef void (*SetProc)(int32_t);
    if (SetProc proc = OleEntry<SetProc>(kSetClientDoc))
        proc(handle);
}

FARPROC OleLibraryProc(int ordinal)
{
    HMODULE library = GetModuleHandle("MRSOLE");
    return library != 0 ? GetProcAddress(library, MAKEINTRESOURCE(ordinal)) : nullptr;
}

int16_t OleRegisterClientDoc(const char* path)
{
    return CallPath(kRegisterClientDoc, path);
}

int16_t OleRegisterServerDoc(const char* path)
{
    return CallPath(kRegisterServerDoc, path);
}

void OleLoadAllObjects()
{
    CallVoid(kLoadAllOLEObjects);
}

void OleDirty()
{
    CallVoid(kDirty);
}

void OleEndEmbedded()
{
    CallVoid(kEndEmbedded);
}

void OleCloseCompoundDocument()
{
    CallVoid(kCloseCompoundDocument);
}

void OleRenderAllFormats()
{
    CallVoid(kRenderAllFormats);
}

void OleSaveClientDoc(int16_t newName)
{
    CallFlag(kSaveClientDoc, newName);
}

void OleSaveServerDoc(int16_t newName)
{
    CallFlag(kSaveServerDoc, newName);
}

int16_t OleDocClosedByClient()
{
    QueryProc proc = OleEntry<QueryProc>(kGetDocClosedByClient);
    return proc != nullptr ? proc() : 0;
}

void OleInitCore(ServiceEntry serviceEntry)
{
    typedef void (*InitProc)(ServiceEntry);
    if (InitProc proc = OleEntry<InitProc>(kInitOleCore))
        proc(serviceEntry);
}

HGLOBAL OleGetThumbnail()
{
    typedef HGLOBAL (*ThumbnailProc)();
    ThumbnailProc proc = OleEntry<ThumbnailProc>(kGetThumbnail);
    return proc != nullptr ? proc() : 0;
}

uint16_t OleGetNative(int16_t selectionOnly, int16_t object)
{
    typedef uint16_t (*GetNativeProc)(int16_t, int16_t);
    GetNativeProc proc = OleEntry<GetNativeProc>(kGetNative);
    return proc != nullptr ? proc(selectionOnly, object) : 0xFFFF;
}

int32_t OlePutNative(uint32_t handle, int16_t container)
{
    typedef int32_t (*PutNativeProc)(int32_t, int16_t, int16_t);
    PutNativeProc proc = OleEntry<PutNativeProc>(kPutNative);
    return proc != nullptr ? proc(static_cast<int32_t>(handle), 0, container) : 0;
}

int32_t OlePutScrap(int32_t length, uint32_t type, const void* data)
{
    typedef int32_t (*PutScrapProc)(int32_t, uint32_t, const void*);
    PutScrapProc proc = OleEntry<PutScrapProc>(kPutScrap);
    return proc != nullptr ? proc(length, type, data) : 1;
}

int32_t OleGetScrap(uint32_t* destination, uint32_t type)
{
    typedef int32_t (*GetScrapProc)(uint32_t*, uint32_t);
    GetScrapProc proc = OleEntry<GetScrapProc>(kGetScrap);
    return proc != nullptr ? proc(destination, type) : -1;
}
