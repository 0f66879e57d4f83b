// Small interface services.
#include "render/interface_services_system.h"

#include <cstring>
#include <initializer_list>

#include "core/active_document.h"
#include "core/app_globals.h"
#include "document/document_windows.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "render/mac_primitives_input.h"
#include "render/view_mapping.h"
#include "shell/app/interface_drawing.h"
#include "win/gdi.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/system.h"
#include "win/toolhelp.h"
#include "win/user.h"

namespace {

// Answers small questions for menus and commands: string and window helpers, string-resource
// alerts, the Windows version, free resources, and the state of the active document. The version
// is read once and kept in this variable, with 0 meaning not read yet; the font and resource tests
// reach it through KeptWindowsVersion, so no call order is needed. The document queries check that
// a document, table or view exists before using it, and answer 0 or do nothing otherwise.
uint16_t gWindowsVersion = 0;

constexpr uint16_t kWindows310 = 0x030A;
constexpr int32_t kGlobalHeapEntries = 8192;
// The heap test fails from 7,893 entries on: 8192 - 7893 = 299 is below 300, while 7,892 entries
// still pass.
constexpr int32_t kFewestFreeEntries = 300;
constexpr UINT kThreshold310 = 10;
constexpr UINT kThreshold300 = 20;

typedef DWORD (*HeapSpacesProc)(HMODULE module);

// free x 100 / total of a module's local heap; 100 when it cannot be read.
UINT HeapFreePercent(HeapSpacesProc heapSpaces, LPCSTR module)
{
    HMODULE handle = GetModuleHandle(module);
    if (!handle)
        return 100;
    // The kernel packs both sizes in one DWORD, total in the high word and free in the low. With
    // 50,000 total and 6,000 free the answer is 12, which passes the 10 % threshold but not the 20
    // % one. The product stays within 32 bits, since free is at most 65,535.
    DWORD spaces = heapSpaces(handle);
    DWORD total = HIWORD(spaces), free = LOWORD(spaces);
    return total == 0 ? 100 : static_cast<UINT>(free * 100 / total);
}

} // namespace

int16_t CStringsEqual(const char* a, const char* b)
{
    return a && b && std::strcmp(a, b) == 0 ? 1 : 0;
}

int16_t EqualPStringBytes(const unsigned char* s, const uint8_t* bytes)
{
    if (!s || !bytes)
        return 0;
    // The count byte is compared too, hence the + 1: strings of different lengths differ at the
    // first byte.
    return std::memcmp(s, bytes, static_cast<size_t>(s[0]) + 1) == 0 ? 1 : 0;
}

void GetWindowTextWrapper(HWND window, char* out)
{
    if (!out)
        return;
    // Emptied first, so a null window leaves an empty string rather than old contents.
    out[0] = '\0';
    if (window)
        GetWindowText(window, out, 256);
}

void ScreenRectToClient(HWND window, RECT* rect)
{
    if (!window || !rect)
        return;
    POINT a = {rect->left, rect->top}, b = {rect->right, rect->bottom};
    ScreenToClient(window, &a);
    ScreenToClient(window, &b);
    *rect = RECT{a.x, a.y, b.x, b.y};
}

int16_t AlertFromStrings(HWND owner, int16_t textId, int16_t captionId, UINT type)
{
    // Zeroed so that a string that fails to load shows as empty text.
    char text[257] = {}, caption[101] = {};
    HINSTANCE instance = ProgramResourceInstance();
    LoadString(instance, static_cast<UINT>(textId), text, sizeof text);
    LoadString(instance, static_cast<UINT>(captionId), caption, sizeof caption);
    return static_cast<int16_t>(MessageBox(owner, text, caption, type));
}

DocumentState* GetDocGlobalsPtr()
{
    return reinterpret_cast<DocumentState*>(ActiveDocumentState());
}

int16_t DocumentHasContent()
{
    if (OpenDocumentCount() <= 0)
        return 0;
    if (GetAppGlobalShort(kAppGlobalObjectCount) >= 2)
        return 1;
    // The object counter alone does not settle it: a layer with two or more entries also makes the
    // document non-empty.
    for (int16_t i = 0; i < LayerCount(); ++i) {
        const LayerRecord* layer = GetLayerRecord(i);
        if (layer && layer->entries >= 2)
            return 1;
    }
    return 0;
}

uint16_t GetWindowsVersion()
{
    WORD version = LOWORD(GetVersion());
    // GetVersion puts the major number in the low byte, so the bytes are swapped to make versions
    // compare as plain numbers: 3.10 arrives as 0x0A03 and becomes 0x030A.
    gWindowsVersion = static_cast<uint16_t>((version & 0xFF) << 8 | version >> 8);
    return gWindowsVersion;
}

uint16_t KeptWindowsVersion()
{
    return gWindowsVersion ? gWindowsVersion : GetWindowsVersion();
}

int16_t IsScalableFont(HFONT font, HDC dc)
{
    if (!font || !dc || KeptWindowsVersion() < kWindows310)
        return 0;
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRIC metrics = {};
    BOOL measured = GetTextMetrics(dc, &metrics);
    // The caller's DC gets its font back before the result is worked out, whether or not the
    // measuring succeeded.
    if (old)
        SelectObject(dc, old);
    return measured && (metrics.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE)) ? 1 : 0;
}

int16_t HasEnoughSystemResources()
{
    bool modern = KeptWindowsVersion() >= kWindows310;
    UINT threshold = modern ? kThreshold310 : kThreshold300;
    GLOBALINFO info = {};
    info.dwSize = sizeof info;
    // When GlobalInfo fails, the entry count is unknown and this test is skipped rather than
    // counted as a shortage.
    if (GlobalInfo(&info) && kGlobalHeapEntries - static_cast<int32_t>(info.wcItems) < kFewestFreeEntries)
        return 0;
    if (modern) {
        for (UINT which : {GFSR_SYSTEMRESOURCES, GFSR_GDIRESOURCES, GFSR_USERRESOURCES}) {
            if (GetFreeSystemResources(which) < threshold)
                return 0;
        }
        return 1;
    }
    HMODULE kernel = GetModuleHandle("KERNEL");
    FARPROC entry = kernel ? GetProcAddress(kernel, "GETHEAPSPACES") : nullptr;
    if (!entry)
        return 1;
    // The entry is looked up at run time and cast to its real signature before it is called.
    HeapSpacesProc heapSpaces = WinplatProcCast<HeapSpacesProc>(entry);
    if (HeapFreePercent(heapSpaces, "USER") < threshold || HeapFreePercent(heapSpaces, "GDI") < threshold)
        return 0;
    return 1;
}

int16_t CountSelectedObjects()
{
    int16_t state = GetAppGlobalShort(kAppGlobalSelectionState);
    if (state == kSelectionNone || state == kSelectionPointEdit)
        return 0;
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(kSelectionObject))
        return 0;
    // Index -1 asks for the number of children instead of one child; a negative answer is turned
    // into 0 below.
    int16_t count = GetChildObject(kSelectionObject, -1);
    return count > 0 ? count : 0;
}

int16_t HasPaintSelection()
{
    return GetAppGlobalShort(kAppGlobalPaintSelection) != 0
                   && GetAppGlobalShort(kAppGlobalEditingMode) == kEditingModePaint
                   && GetAppGlobalShort(kAppGlobalEffectHandles) == 0
               ? 1
               : 0;
}

void InvalObjectRect(int16_t id)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(id))
        return;
    HWND view = ActiveViewWindow();
    if (!view)
        return;
    LongRect bounds;
    GetObjectLongRect(&bounds, id);
    RECT r;
    LongRectToRect(&bounds, &r);
    InvalidateRect(view, &r, TRUE);
}
