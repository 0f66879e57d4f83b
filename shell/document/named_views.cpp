/*
 * Keeps a document's named views, each a centre, a scale, a name and a mask of visible layers, and
 * mirrors them in the Views menu. AddNamedView writes a record at the end of the table, and
 * GoToNamedView restores one by index. The menu has to keep the table's order, because a menu item
 * is turned back into a table index by subtraction alone. For that reason adding a view appends
 * one item, while deleting views rebuilds the menu. Names are held as counted strings of at most
 * 19 characters and become NUL-terminated text for menus and dialogs.
 */
#include "shell/document/named_views.h"

#include <cstring>
#include <vector>

#include "core/app_globals.h"
#include "core/memory.h"
#include "core/tool_messages.h"
#include "document/document_state.h"
#include "document/drawing_area.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "print/page_grid.h"
#include "render/draw_hooks.h"
#include "render/interface_services_menus.h"
#include "render/interface_services_system.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "render/zoom.h"
#include "render/zoom_refresh.h"
#include "shell/app/interface_drawing.h"
#include "shell/dialogs/dialog_geometry.h"
#include "shell/document/actual_size_view.h"
#include "shell/document/document_window.h"
#include "shell/document/select_list_dialog.h"
#include "shell/frame/long_menus.h"
#include "shell/frame/menu_numbers.h"
#include "shell/palettes/layer_commands.h"
#include "win/resource.h"
#include "win/user.h"

namespace {

constexpr int32_t kVarChangeCounter = 58;
constexpr int32_t kVarUnreadLong = 195;
constexpr int32_t kVarFrameWindow = 257;
constexpr int32_t kVarViewOptions = 293;
constexpr uint8_t kViewsIgnoreLayers = 0x08;
// Item numbers count from 1: the four fixed items, then 5 for deleting, then the views from 6 on.
constexpr int16_t kFixedItems = 4;
constexpr int16_t kDeleteViewItem = 5;
constexpr int16_t kFirstViewItem = 6;
constexpr uint16_t kDeleteViewId = 5381;
constexpr unsigned kUntitledView = 7074;
constexpr unsigned kDeleteViewMenuText = 3505;
constexpr unsigned kDeleteViewTitle = 7050;
constexpr unsigned kDeleteViewButton = 7051;
constexpr unsigned kDeleteViewLabel = 7052;
// With a length byte in front or a NUL behind, 19 characters fill exactly 20 bytes.
constexpr int kNameChars = 19;

// How many views the menu shows. RebuildViewsMenu sets it from the table and the new-view dialog
// raises it by one.
int16_t gMenuViews = 0;

// Asked both when a view is stored and when it is shown; with the option on, views neither record
// nor change which layers are visible.
bool IgnoreLayers()
{
    return (GetAppGlobalByte(kVarViewOptions) & kViewsIgnoreLayers) != 0;
}

// The document's view records, null when the table is shorter than its count.
ViewRecord* ViewTable(int16_t* count)
{
    DocumentState& doc = TheDocumentState();
    *count = doc.viewCount;
    Handle table = doc.viewTable;
    // The count is zeroed along with the null answer, so a loop over it does not run. A table
    // longer than its count is accepted.
    if (*count <= 0 || !table || GetHandleSize(table) < *count * static_cast<int32_t>(sizeof(ViewRecord))) {
        *count = 0;
        return nullptr;
    }
    // Points into the table itself, so it must not be used after the table is resized or replaced.
    return static_cast<ViewRecord*>(HLock(table));
}

HMENU ViewsMenu()
{
    return GetMenuHandleByNumber(kMenuViews);
}

// The output needs 20 bytes; a count above 19 is cut to 19, leaving room for the NUL.
void CountedToText(const uint8_t* counted, char* out)
{
    size_t n = counted[0] <= kNameChars ? counted[0] : kNameChars;
    std::memcpy(out, counted + 1, n);
    out[n] = 0;
}

void TextToCounted(const char* text, uint8_t* out)
{
    size_t n = std::strlen(text);
    if (n > kNameChars)
        n = kNameChars;
    // Clearing all 20 bytes keeps leftovers of the caller's buffer out of the stored record.
    std::memset(out, 0, 20);
    out[0] = static_cast<uint8_t>(n);
    std::memcpy(out + 1, text, n);
}

// The conversion uses the view's present scale and origin, so the result is what is visible right
// now.
void DrawingAreaInDocument(LongRect* out)
{
    RECT window;
    GetDrawingAreaRect(&window);
    RectToLongRect(&window, out);
}

// The view's origin so that `center` lies in the middle of the drawing area.
void CenterAt(Fixed h, Fixed v, Fixed scaleH, Fixed scaleV)
{
    PortProcTable* procs = LivePortProcs();
    // The scales are divisors below, so zero or less leaves the origin as it is.
    if (!procs || scaleH <= 0 || scaleV <= 0)
        return;
    RECT area;
    GetDrawingAreaRect(&area);
    // Half the area in pixels divided by the scale gives document units: 400 pixels at scale 2 is
    // 200 / 2 = 100, so the origin lies 100 left of the centre.
    Fixed halfWidth = FixDiv(static_cast<Fixed>((area.right - area.left) / 2) << 16, scaleH);
    Fixed halfHeight = FixDiv(static_cast<Fixed>((area.bottom - area.top) / 2) << 16, scaleV);
    LongPt origin{v - halfHeight, h - halfWidth};
    procs->setOrigin(&origin);
}

void DeleteViewsInit(HWND dialog, int16_t list, int16_t ok, int16_t label, intptr_t /*data*/)
{
    char text[80];
    LoadProgramString(kDeleteViewTitle, text, sizeof text);
    SetWindowText(dialog, text);
    LoadProgramString(kDeleteViewButton, text, sizeof text);
    SetDlgItemText(dialog, ok, text);
    LoadProgramString(kDeleteViewLabel, text, sizeof text);
    SetDlgItemText(dialog, label, text);
    int16_t count = 0;
    ViewRecord* views = ViewTable(&count);
    // Names are added in table order because DeleteViewsOk takes list row i to be record i.
    for (int16_t i = 0; views && i < count && i < gMenuViews; ++i) {
        char name[kNameChars + 1];
        CountedToText(views[i].name, name);
        SendDlgItemMessage(dialog, list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
}

void DeleteViewsOk(HWND dialog, int16_t list, intptr_t /*data*/)
{
    int16_t count = 0;
    ViewRecord* views = ViewTable(&count);
    if (!views)
        return;
    // The survivors are gathered first and the document is changed only when the new block is
    // ready.
    std::vector<ViewRecord> kept;
    for (int16_t i = 0; i < count; ++i) {
        // An error from the list box is negative and counts as not chosen, so the view is kept.
        bool chosen = SendDlgItemMessage(dialog, list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0;
        if (!chosen)
            kept.push_back(views[i]);
    }
    // Nothing was chosen, so the table and menu stay untouched.
    if (kept.size() == static_cast<size_t>(count))
        return;
    // With no view left a one-byte block is still allocated, so the document has a real handle;
    // the count of 0 makes ViewTable answer null.
    Handle block = NewHandle(static_cast<int32_t>(kept.empty() ? 1 : kept.size() * sizeof(ViewRecord)),
                             GMEM_MOVEABLE);
    void* bytes = block ? HLock(block) : nullptr;
    // On failure the old table is still in place and no view is lost.
    if (!bytes) {
        if (block)
            DisposeHandle(block);
        return;
    }
    if (!kept.empty())
        std::memcpy(bytes, kept.data(), kept.size() * sizeof(ViewRecord));
    DocumentState& doc = TheDocumentState();
    if (doc.viewTable)
        DisposeHandle(doc.viewTable);
    doc.viewTable = block;
    doc.viewCount = static_cast<int16_t>(kept.size());
    // Later views have moved down in the table, so their menu items need new numbers.
    RebuildViewsMenu();
}

} // namespace

int16_t ViewsMenuCount()
{
    return gMenuViews;
}

uint16_t ViewMenuId(int16_t k)
{
    return static_cast<uint16_t>(0x1500 | ((k + kFixedItems) & 0xFF));
}

void StoreLayerVisibilityMask(ViewRecord* view, int16_t allVisible)
{
    if (!view)
        return;
    // Starts with every layer visible; bits for layers that do not exist yet stay set, so a layer
    // added later shows in this view.
    for (uint32_t& word : view->visible)
        word = 0xFFFFFFFFu;
    if (allVisible || IgnoreLayers())
        return;
    SaveLayerObjectList(CurrentLayer());
    int16_t layers = LayerCount() < kViewMaskLayers ? LayerCount() : kViewMaskLayers;
    for (int16_t i = 0; i < layers; ++i) {
        LayerRecord* layer = GetLayerRecord(i);
        // One bit for each layer, 32 to a word: layer 37 is bit 5 of word 1.
        if (layer && layer->active == 0)
            view->visible[i / 32] &= ~(1u << (i % 32));
    }
}

void ApplyLayerVisibilityMask(const ViewRecord* view)
{
    if (!view)
        return;
    // Layers past the mask's capacity keep the visibility they have.
    int16_t layers = LayerCount() < kViewMaskLayers ? LayerCount() : kViewMaskLayers;
    for (int16_t i = 0; i < layers; ++i) {
        LayerRecord* layer = GetLayerRecord(i);
        if (layer)
            layer->active = (view->visible[i / 32] >> (i % 32)) & 1 ? 1 : 0;
    }
    LayerRecord* current = GetLayerRecord(CurrentLayer());
    // If the current layer is still visible there is nothing more to do.
    if (!current || current->active)
        return;
    // The current layer has just been hidden, so the selection is dropped before another layer
    // takes over.
    DeselectAll();
    // Searched from the highest number down, so the last visible layer becomes current. If none is
    // visible, the current layer stays.
    for (int16_t i = static_cast<int16_t>(LayerCount() - 1); i >= 0; --i) {
        LayerRecord* layer = GetLayerRecord(i);
        if (layer && layer->active) {
            SelectLayer(i);
            return;
        }
    }
}

int16_t AddNamedView(const uint8_t* name)
{
    if (!name)
        return 0;
    DocumentState& doc = TheDocumentState();
    PortProcTable* procs = LivePortProcs();
    int16_t count = doc.viewCount < 0 ? static_cast<int16_t>(0) : doc.viewCount;
    int32_t bytes = (count + 1) * static_cast<int32_t>(sizeof(ViewRecord));
    // The table grows before anything is written, and viewCount rises only after the record is in
    // place, so a failure leaves the existing views valid.
    if (!procs || ResizeStateHandle(offsetof(DocumentState, viewTable), bytes) != 0) {
        MessageBeep(0);
        return 0;
    }
    ViewRecord view{};
    LongRect area{};
    DrawingAreaInDocument(&area);
    // The centre is stored, not the origin, so the view can be centred again in a window of
    // another size.
    view.centerV = area.top + (area.bottom - area.top) / 2;
    view.centerH = area.left + (area.right - area.left) / 2;
    procs->getScale(&view.scaleH, &view.scaleV);
    char text[kNameChars + 1];
    // Going through plain text and back cuts the name to 19 characters and clears the unused
    // bytes.
    CountedToText(name, text);
    TextToCounted(text, view.name);
    StoreLayerVisibilityMask(&view, 0);
    auto* table = static_cast<ViewRecord*>(HLock(doc.viewTable));
    if (!table)
        return 0;
    table[count] = view;
    doc.viewCount = static_cast<int16_t>(count + 1);
    SetAppGlobalShort(kVarChangeCounter, static_cast<int16_t>(GetAppGlobalShort(kVarChangeCounter) + 2));
    return 1;
}

void GoToNamedView(int16_t index)
{
    int16_t count = 0;
    ViewRecord* views = ViewTable(&count);
    PortProcTable* procs = LivePortProcs();
    if (!views || index < 0 || index >= count || !procs)
        return;
    // Worked on as a copy, so the layer and zoom calls below cannot pull the record away.
    ViewRecord view = views[index];
    if (!IgnoreLayers()) {
        ApplyLayerVisibilityMask(&view);
        // The view may have made another layer current.
        UpdateLayerBox();
    }
    // Read after the layer mask is applied, since that can drop the selection. The state is none
    // while scale and origin change, and is put back before the handles are redrawn.
    int16_t state = GetSelectionState();
    SetSelectionState(kSelectionNone);
    SetAppGlobalLong(kVarUnreadLong, 0);
    procs->setScale(view.scaleH, view.scaleV);
    if (TheDocumentState().mode == kEditingModePaint)
        ShowActualSizeView(1);
    // The drawing area is measured at this point, so the stored centre lands in the middle of the
    // window as it is now.
    CenterAt(view.centerH, view.centerV, view.scaleH, view.scaleV);
    RefreshAfterZoom();
    SetSelectionState(state);
    RedrawSelectionHandles();
    if (HWND window = GetActiveDocWindow())
        InvalidateRect(window, nullptr, TRUE);
    RefreshAfterZoom();
}

void AddViewMenuItem(const char* name, int16_t k)
{
    HMENU menu = ViewsMenu();
    if (!menu || !name || k < 1)
        return;
    // The first view brings the surroundings with it: after the four fixed items come a separator,
    // the view as item 6, another separator and the delete command.
    if (k == 1) {
        AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        InsertMenuItemAt(menu, MF_STRING, kDeleteViewId + 1, name, kFixedItems + 2);
        AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        char text[80];
        LoadProgramString(kDeleteViewMenuText, text, sizeof text);
        AppendMenu(menu, MF_STRING, kDeleteViewId, text);
        return;
    }
    // Later views go in behind the previous one, ahead of the second separator: view 2 gets id
    // 5383 and position 7.
    InsertMenuItemAt(menu, MF_STRING, static_cast<UINT>(kDeleteViewId + k), name,
                     static_cast<int16_t>(k + kFixedItems + 1));
}

// Brings the menu in line with the table: removes what follows the fixed items, then adds each
// view again, numbered from 1.
void RebuildViewsMenu()
{
    HMENU menu = ViewsMenu();
    if (menu) {
        // Deleting from the end keeps the positions of the remaining items unchanged.
        for (int n = GetMenuItemCount(menu); n > kFixedItems; --n)
            DeleteMenu(menu, static_cast<UINT>(n - 1), MF_BYPOSITION);
        RemoveMenuRecord(menu, 0);
    }
    int16_t count = 0;
    ViewRecord* views = ViewTable(&count);
    gMenuViews = count;
    for (int16_t i = 0; views && i < count; ++i) {
        char name[kNameChars + 1];
        CountedToText(views[i].name, name);
        AddViewMenuItem(name, static_cast<int16_t>(i + 1));
        // The table is looked up again after each menu change, so the next pass does not rely on
        // an older pointer. A null answer ends the loop.
        views = ViewTable(&count);
    }
}

// Item numbers match the low byte of the command ids: 5381 is 0x1505, item 5, and 5383 is item 7,
// which is view index 1. Items below 5 do nothing here.
void DoViewsMenuItem(int16_t item)
{
    if (item == kDeleteViewItem)
        DeleteViewsCommand();
    else if (item >= kFirstViewItem)
        GoToNamedView(static_cast<int16_t>(item - kFirstViewItem));
}

void ReduceToFit()
{
    PortProcTable* procs = LivePortProcs();
    if (!procs)
        return;
    // Scale one and origin zero give the first measurement the same starting point whatever the
    // view was before.
    procs->setScale(kFixedOne, kFixedOne);
    LongPt zero{0, 0};
    procs->setOrigin(&zero);
    // Twice: the first zoom can change the page grid's extent on the screen.
    for (int pass = 0; pass < 2; ++pass) {
        LongRect extent{};
        GetDocumentRect(&extent);
        ZoomToRect(&extent);
    }
    RefreshAfterZoom();
    if (TheDocumentState().mode == kEditingModePaint)
        ShowActualSizeView(1);
}

void DeleteViewsCommand()
{
    RunSelectListDialog(static_cast<HWND>(GetAppGlobalShort(kVarFrameWindow)), DeleteViewsInit, 0, DeleteViewsOk, 0);
}

BOOL NEWVIEWDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    char untitled[40];
    switch (message) {
    case WM_INITDIALOG:
        CenterWindow(dialog, static_cast<HWND>(GetAppGlobalShort(kVarFrameWindow)));
        LoadProgramString(kUntitledView, untitled, sizeof untitled);
        SetDlgItemText(dialog, kNewViewName, untitled);
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK) {
            char text[kNameChars + 1] = {0};
            GetDlgItemText(dialog, kNewViewName, text, sizeof text);
            // An empty field gets the default name, cut to 19 characters, so no view is left
            // without a name.
            if (text[0] == 0) {
                LoadProgramString(kUntitledView, untitled, sizeof untitled);
                size_t n = std::strlen(untitled);
                n = n < kNameChars ? n : kNameChars;
                std::memcpy(text, untitled, n);
                text[n] = 0;
            }
            // EndDialog just marks the dialog for closing, so the code after it still runs; the
            // name has already been fetched from the field.
            EndDialog(dialog, IDOK);
            uint8_t name[20];
            TextToCounted(text, name);
            // The menu grows only if the view was stored. The count is raised first, so the new
            // item's number is that of the last record.
            if (AddNamedView(name)) {
                ++gMenuViews;
                AddViewMenuItem(text, gMenuViews);
            }
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// The dialog's result is not needed, because its procedure adds the view and the menu item itself.
void NewViewCommand()
{
    DialogBoxParam(ProgramResourceInstance(), MAKEINTRESOURCE(kNewViewDialog),
                   static_cast<HWND>(GetAppGlobalShort(kVarFrameWindow)), NEWVIEWDLGPROC, 0);
}
