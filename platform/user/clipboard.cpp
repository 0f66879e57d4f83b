// The clipboard: one list of formats with their data, an owner that may render
// data late, the window that has it open, and the head of the viewer chain.
// In a session the list is the session's (clipboard_share.h): what another
// instance published replaces it the next time it is looked at, and what
// this instance puts on it is published when the clipboard closes.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/user/clipboard.h"
#include "platform/user/clipboard_share.h"
#include "platform/user/clipboard_names.h"
#include "platform/user/clipboard_text.h"
#include "platform/user/peer_link.h"
#include "platform/user/window_record.h"
#include "win/gdi.h"
#include "win/gdi_metafile.h"
#include "win/global_memory.h"
#include "win/user.h"

namespace {

struct ClipboardEntry {
    UINT format = 0;
    HANDLE data = 0;   // 0 while rendering is delayed
    bool remote = false;  // delayed by another instance, which renders it
};

struct Clipboard {
    std::vector<ClipboardEntry> entries;  // in the order they were set
    bool open = false;
    HWND opener = 0;                      // may be 0: opened for the task
    HWND owner = 0;
    HWND viewer = 0;
    bool changed = false;                 // WM_DRAWCLIPBOARD is due at close
    int rendering = 0;                    // WM_RENDERFORMAT or WM_RENDERALLFORMATS under way
    std::string desktopText;              // the desktop's text when last seen or set
    uint32_t sequence = 0;                // the session's publication the list is
    uint32_t publisher = 0;               // the instance that published it (0: none)
};

Clipboard& State()
{
    static Clipboard clipboard;
    return clipboard;
}

ClipboardEntry* FindEntry(UINT format)
{
    for (ClipboardEntry& entry : State().entries) {
        if (entry.format == format)
            return &entry;
    }
    return nullptr;
}

bool IsGdiFormat(UINT format)
{
    return format == CF_BITMAP || format == CF_DSPBITMAP || format == CF_PALETTE ||
           (format >= CF_GDIOBJFIRST && format <= CF_GDIOBJLAST);
}

// The metafile a METAFILEPICT block names goes with the block. A block too
// small to hold the structure names no metafile.
void FreeMetaFilePict(HANDLE data)
{
    if (GlobalSize(data) >= sizeof(METAFILEPICT)) {
        if (const auto* pict = static_cast<const METAFILEPICT*>(GlobalLock(data))) {
            HMETAFILE metafile = pict->hMF;
            GlobalUnlock(data);
            if (metafile)
                DeleteMetaFile(metafile);
        }
    }
    GlobalFree(data);
}

// What the clipboard owns is freed with it; owner display and private data
// belong to the owner, who hears WM_DESTROYCLIPBOARD.
void FreeData(UINT format, HANDLE data)
{
    if (!data)
        return;
    if (format == CF_OWNERDISPLAY || (format >= CF_PRIVATEFIRST && format <= CF_PRIVATELAST))
        return;
    if (IsGdiFormat(format)) {
        DeleteObject(data);
        return;
    }
    if (format == CF_METAFILEPICT || format == CF_DSPMETAFILEPICT) {
        FreeMetaFilePict(data);
        return;
    }
    GlobalFree(data);
}

void FreeAllData()
{
    for (const ClipboardEntry& entry : State().entries)
        FreeData(entry.format, entry.data);
    State().entries.clear();
}

bool IsLiveWindow(HWND hwnd)
{
    return hwnd && UserWindowFromHandle(hwnd);
}

void SendToOwner(UINT message, WPARAM wParam)
{
    Clipboard& clipboard = State();
    if (!IsLiveWindow(clipboard.owner))
        return;
    ++clipboard.rendering;
    SendMessage(clipboard.owner, message, wParam, 0);
    --clipboard.rendering;
}

bool HasDelayedFormats()
{
    for (const ClipboardEntry& entry : State().entries) {
        if (!entry.data)
            return true;
    }
    return false;
}

// Delayed formats the owner did not render when asked to render them all are
// dropped: nobody is left to render them.
void DropDelayedFormats()
{
    std::vector<ClipboardEntry>& entries = State().entries;
    std::vector<ClipboardEntry> kept;
    for (const ClipboardEntry& entry : entries) {
        if (entry.data)
            kept.push_back(entry);
    }
    entries = kept;
}

// CF_TEXT that is on the clipboard now (not delayed), up to its zero.
bool StoredText(std::string* text)
{
    ClipboardEntry* entry = FindEntry(CF_TEXT);
    if (!entry || !entry->data)
        return false;
    DWORD size = GlobalSize(entry->data);
    const char* bytes = static_cast<const char*>(GlobalLock(entry->data));
    if (!bytes)
        return false;
    const void* end = memchr(bytes, 0, size);
    text->assign(bytes, end ? static_cast<const char*>(end) - bytes : size);
    GlobalUnlock(entry->data);
    return true;
}

void ExportDesktopText()
{
    std::string text;
    if (!StoredText(&text))
        return;
    State().desktopText = ClipboardTextToUtf8(text);
    DisplaySetClipboardText(State().desktopText);
}

// Text another desktop program copied becomes the clipboard's contents, owned
// by no window, the first time the clipboard is looked at after the copy.
void ImportDesktopText()
{
    Clipboard& clipboard = State();
    std::string utf8;
    if (clipboard.open || !DisplayGetClipboardText(&utf8) || utf8 == clipboard.desktopText)
        return;
    clipboard.desktopText = utf8;
    std::string text = ClipboardTextFromUtf8(utf8);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(text.size() + 1));
    char* bytes = static_cast<char*>(GlobalLock(block));
    if (!bytes) {
        GlobalFree(block);
        return;
    }
    memcpy(bytes, text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    if (IsLiveWindow(clipboard.owner))
        SendMessage(clipboard.owner, WM_DESTROYCLIPBOARD, 0, 0);
    FreeAllData();
    clipboard.owner = 0;
    clipboard.entries.push_back({CF_TEXT, block});
    if (IsLiveWindow(clipboard.viewer))
        SendMessage(clipboard.viewer, WM_DRAWCLIPBOARD, 0, 0);
}


constexpr int kRenderMilliseconds = 3000;  // another instance's late rendering

std::string FormatName(UINT format)
{
    if (format < 0xC000)
        return {};
    const std::string* name = UserRegisteredName(format);
    return name ? *name : std::string();
}

// This process's number of a published format.
UINT LocalFormat(UINT format, const std::string& name)
{
    if (format < 0xC000)
        return format;
    return UserRegisterName(name.c_str());
}

void ServeRender(int connection, const std::vector<uint8_t>& payload);

void ListenForRenders()
{
    PeerSetChannelHandler(kPeerChannelClipboard, ServeRender, nullptr);
}

// Publishes the list as this instance has it: rendered data travels, delayed
// formats of this instance's owner stay here until asked for. Formats another
// instance delays cannot be rendered by this one and are left out.
void Publish()
{
    Clipboard& clipboard = State();
    if (!ClipboardShareActive())
        return;
    ListenForRenders();
    SharedClipboard shared;
    for (const ClipboardEntry& entry : clipboard.entries) {
        if (entry.remote || !ClipboardFormatCrosses(entry.format))
            continue;
        SharedFormat format;
        format.format = entry.format;
        format.name = FormatName(entry.format);
        if (entry.format >= 0xC000 && format.name.empty())
            continue;
        if (!entry.data) {
            format.delayed = true;
        } else if (!ClipboardDataToBytes(entry.format, entry.data, &format.kind, &format.bytes) ||
                   format.bytes.empty()) {
            continue;
        }
        shared.formats.push_back(std::move(format));
    }
    if (PublishSharedClipboard(&shared)) {
        clipboard.sequence = shared.sequence;
        clipboard.publisher = shared.owner;
    }
}

// Another instance's publication becomes the list; this instance's owner
// hears that it lost the clipboard.
void SyncShared()
{
    Clipboard& clipboard = State();
    if (clipboard.open || clipboard.rendering || !ClipboardShareActive())
        return;
    ListenForRenders();
    SharedClipboard shared;
    if (!ReadSharedClipboardIfChanged(&shared))
        return;
    if (shared.sequence == clipboard.sequence && shared.owner == clipboard.publisher)
        return;
    if (shared.owner == PeerSelf())
        return;  // a publication of this process that it already replaced
    if (IsLiveWindow(clipboard.owner))
        SendMessage(clipboard.owner, WM_DESTROYCLIPBOARD, 0, 0);
    FreeAllData();
    clipboard.owner = 0;
    clipboard.sequence = shared.sequence;
    clipboard.publisher = shared.owner;
    for (const SharedFormat& format : shared.formats) {
        UINT local = LocalFormat(format.format, format.name);
        if (!local || FindEntry(local))
            continue;
        if (format.delayed) {
            clipboard.entries.push_back({local, 0, true});
            continue;
        }
        if (HANDLE data = ClipboardDataFromBytes(local, format.kind, format.bytes))
            clipboard.entries.push_back({local, data, false});
    }
    if (IsLiveWindow(clipboard.viewer))
        SendMessage(clipboard.viewer, WM_DRAWCLIPBOARD, 0, 0);
}

// The publisher renders a delayed format for another instance.
HANDLE FetchRemote(ClipboardEntry* entry)
{
    Clipboard& clipboard = State();
    RenderRequest request;
    request.sequence = clipboard.sequence;
    request.format = entry->format;
    request.name = FormatName(entry->format);
    std::vector<uint8_t> reply;
    uint8_t kind = 0;
    std::vector<uint8_t> bytes;
    if (!PeerTransact(clipboard.publisher, kPeerChannelClipboard, EncodeRenderRequest(request), &reply,
                      kRenderMilliseconds) ||
        !DecodeRenderReply(reply, &kind, &bytes))
        return 0;
    return ClipboardDataFromBytes(entry->format, kind, bytes);
}

void ServeRender(int connection, const std::vector<uint8_t>& payload)
{
    Clipboard& clipboard = State();
    RenderRequest request;
    uint8_t kind = 0;
    std::vector<uint8_t> bytes;
    bool rendered = false;
    if (DecodeRenderRequest(payload, &request) && request.sequence == clipboard.sequence &&
        clipboard.publisher == PeerSelf()) {
        UINT local = request.format >= 0xC000 ? UserRegisterName(request.name.c_str()) : request.format;
        ClipboardEntry* entry = local ? FindEntry(local) : nullptr;
        if (entry && !entry->remote && !entry->data) {
            SendToOwner(WM_RENDERFORMAT, local);
            entry = FindEntry(local);
        }
        rendered = entry && entry->data && ClipboardDataToBytes(local, entry->data, &kind, &bytes);
    }
    PeerSend(connection, kPeerChannelClipboard, EncodeRenderReply(rendered, kind, bytes));
}

}  // namespace

BOOL OpenClipboard(HWND hwnd)
{
    Clipboard& clipboard = State();
    if (clipboard.open)
        return FALSE;
    SyncShared();
    ImportDesktopText();
    if (hwnd && !IsLiveWindow(hwnd))
        return FALSE;
    clipboard.open = true;
    clipboard.opener = hwnd;
    clipboard.changed = false;
    return TRUE;
}

BOOL CloseClipboard()
{
    Clipboard& clipboard = State();
    if (!clipboard.open)
        return FALSE;
    clipboard.open = false;
    clipboard.opener = 0;
    if (clipboard.changed) {
        clipboard.changed = false;
        ExportDesktopText();
        Publish();
        if (IsLiveWindow(clipboard.viewer))
            SendMessage(clipboard.viewer, WM_DRAWCLIPBOARD, 0, 0);
    }
    return TRUE;
}

BOOL EmptyClipboard()
{
    Clipboard& clipboard = State();
    if (!clipboard.open)
        return FALSE;
    if (IsLiveWindow(clipboard.owner))
        SendMessage(clipboard.owner, WM_DESTROYCLIPBOARD, 0, 0);
    FreeAllData();
    clipboard.owner = clipboard.opener;
    clipboard.changed = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    Clipboard& clipboard = State();
    if (!format)
        return 0;
    // The owner renders a delayed format without opening the clipboard.
    if (!clipboard.open && !clipboard.rendering)
        return 0;
    if (!data && !IsLiveWindow(clipboard.owner))
        return 0;
    if (ClipboardEntry* entry = FindEntry(format)) {
        if (entry->data != data)
            FreeData(format, entry->data);
        entry->data = data;
    } else {
        clipboard.entries.push_back({format, data});
    }
    if (clipboard.open)
        clipboard.changed = true;
    return data;
}

HANDLE GetClipboardData(UINT format)
{
    Clipboard& clipboard = State();
    if (!clipboard.open)
        return 0;
    ClipboardEntry* entry = FindEntry(format);
    if (!entry)
        return 0;
    if (!entry->data && entry->remote) {
        HANDLE data = FetchRemote(entry);
        entry = FindEntry(format);
        if (!entry || !data) {
            if (data)
                FreeData(format, data);
            return 0;
        }
        entry->data = data;
        entry->remote = false;
    }
    if (!entry->data) {
        SendToOwner(WM_RENDERFORMAT, format);
        entry = FindEntry(format);
        if (!entry)
            return 0;
    }
    return entry->data;
}

UINT EnumClipboardFormats(UINT format)
{
    Clipboard& clipboard = State();
    if (!clipboard.open)
        return 0;
    const std::vector<ClipboardEntry>& entries = clipboard.entries;
    if (format == 0)
        return entries.empty() ? 0 : entries.front().format;
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        if (entries[i].format == format)
            return entries[i + 1].format;
    }
    return 0;
}

int CountClipboardFormats()
{
    SyncShared();
    ImportDesktopText();
    return static_cast<int>(State().entries.size());
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    SyncShared();
    ImportDesktopText();
    return FindEntry(format) ? TRUE : FALSE;
}

int GetPriorityClipboardFormat(UINT* list, int count)
{
    SyncShared();
    ImportDesktopText();
    if (State().entries.empty())
        return 0;
    if (!list || count <= 0)
        return -1;
    for (int i = 0; i < count; ++i) {
        if (FindEntry(list[i]))
            return list[i];
    }
    return -1;
}

UINT RegisterClipboardFormat(LPCSTR name)
{
    return UserRegisterName(name);
}

int GetClipboardFormatName(UINT format, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    const std::string* name = UserRegisteredName(format);
    if (!name)
        return 0;
    size_t length = std::min(name->size(), static_cast<size_t>(size - 1));
    memcpy(buffer, name->data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

HWND GetClipboardOwner()
{
    return IsLiveWindow(State().owner) ? State().owner : 0;
}

HWND GetOpenClipboardWindow()
{
    return State().open ? State().opener : 0;
}

HWND SetClipboardViewer(HWND hwnd)
{
    Clipboard& clipboard = State();
    if (!IsLiveWindow(hwnd))
        return 0;
    HWND previous = clipboard.viewer;
    clipboard.viewer = hwnd;
    SendMessage(hwnd, WM_DRAWCLIPBOARD, 0, 0);
    return previous;
}

HWND GetClipboardViewer()
{
    return IsLiveWindow(State().viewer) ? State().viewer : 0;
}

// The head of the chain hears of the change and passes it on down the chain;
// when the head itself leaves, the next window becomes the head.
BOOL ChangeClipboardChain(HWND remove, HWND next)
{
    Clipboard& clipboard = State();
    if (!remove)
        return FALSE;
    HWND head = clipboard.viewer;
    if (head == remove)
        clipboard.viewer = next;
    if (!IsLiveWindow(head))
        return FALSE;
    return SendMessage(head, WM_CHANGECBCHAIN, remove, MAKELPARAM(next, 0)) ? TRUE : FALSE;
}

void UserClipboardWindowDestroyed(HWND hwnd)
{
    Clipboard& clipboard = State();
    if (!hwnd)
        return;
    if (clipboard.owner == hwnd) {
        bool delayed = HasDelayedFormats();
        if (delayed)
            SendToOwner(WM_RENDERALLFORMATS, 0);
        DropDelayedFormats();
        clipboard.owner = 0;
        // The other instances get the rendered data before the renderer goes.
        if (delayed && clipboard.publisher == PeerSelf() && !clipboard.open)
            Publish();
    }
    if (clipboard.open && clipboard.opener == hwnd)
        CloseClipboard();
    if (clipboard.viewer == hwnd)
        clipboard.viewer = 0;
}

void ClipboardFreeData(UINT format, HANDLE data)
{
    FreeData(format, data);
}

void UserResetClipboard()
{
    Clipboard& clipboard = State();
    FreeAllData();
    clipboard = Clipboard{};
    ForgetSharedClipboard();
}
