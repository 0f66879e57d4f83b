#include "document/place_command.h"

#include <cstring>
#include <new>
#include <vector>

#include "core/active_document.h"
#include "core/alerts.h"
#include "core/cursors.h"
#include "core/file_calls.h"
#include "core/memory.h"
#include "core/tool_file_types.h"
#include "core/tool_messages.h"
#include "document/document_state.h"
#include "document/document_windows.h"
#include "document/file_commands.h"
#include "document/file_commands_internal.h"
#include "document/file_commands_ole.h"
#include "document/groups.h"
#include "document/file_dialogs.h"
#include "document/layer_list_dialog.h"
#include "document/layer_transfer.h"
#include "document/layer_lists.h"
#include "document/native_reader.h"
#include "document/object_fields.h"
#include "document/object_table.h"
#include "document/object_bookkeeping.h"
#include "document/select_all.h"
#include "document/selection.h"
#include "document/undo_record.h"
#include "render/view_mapping.h"
#include "render/zoom.h"
#include "shapes/effects/scale_to_bounds.h"
#include "shell/app/interface_drawing.h"
#include "shell/document/document_window.h"
#include "shell/frame/frame_window.h"
#include "shell/palettes/layer_commands.h"
#include "shell/palettes/pattern_brushes.h"
#include "win/global_memory.h"
#include "win/user.h"

namespace {

constexpr UINT kLayerString = 7001;
constexpr UINT kNativeOpenFailedString = 7009;
constexpr UINT kOutOfMemoryString = 7035;
constexpr UINT kPlaceTitleString = 7036;
constexpr UINT kNotPlacedString = 7037;
constexpr UINT kLayerQuoteString = 7038;
constexpr UINT kNotPlacedCorrectlyString = 7039;
constexpr UINT kCannotReadString = 7043;

constexpr int32_t kErrorNoMemory = -108;
constexpr int32_t kLocationDefaults = 0;
constexpr int32_t kLocationCopying = 1;
constexpr int32_t kLocationDialog = 2;
constexpr int32_t kLocationFilters = 3;

constexpr int16_t kPlaceCursor = 9;
constexpr int16_t kPlacementDragMinimum = 10;
constexpr int kRedrawMargin = 5;
constexpr uint16_t kNativeBlockFailed = 0xFFFF;

constexpr int32_t kMsgPlaceStart = 172;
constexpr int32_t kMsgPlaceEnd = 173;
constexpr int16_t kPlaceCapability = 2;
constexpr uint32_t kPlaceMask = 0x20;

// The running dialog's layers and result list (the dialog is modal).
struct SelectLayerDialog {
    const LayerRecord* table = nullptr;
    int16_t count = 0;
    std::vector<int16_t>* chosen = nullptr;
};
SelectLayerDialog g_dialog;

void AlertPlaceOutOfMemory(int32_t location)
{
    char text[64];
    LoadProgramString(kOutOfMemoryString, text, sizeof text);
    AlertWithText(text, kErrorNoMemory, location);
}

void BroadcastPlace(int32_t message, int16_t layerCount)
{
    BroadcastToolMessage(message, kPlaceCapability, kPlaceMask,
                         reinterpret_cast<void*>(static_cast<intptr_t>(layerCount)), 0);
}

// The placed document's layer records, copied so that the dialog can show
// them while the active document is back in the globals.
bool CopyLayerTable(std::vector<LayerRecord>* records)
{
    SaveLayerObjectList(CurrentLayer());
    records->clear();
    try {
        for (int16_t i = 0; i < LayerCount(); ++i) {
            const LayerRecord* layer = GetLayerRecord(i);
            if (layer == nullptr)
                return false;
            records->push_back(*layer);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The OLE objects of the placed layer (now the top one) become live objects.
void LoadPlacedOleObjects()
{
    const LayerRecord* layer = GetLayerRecord(static_cast<int16_t>(LayerCount() - 1));
    if (layer == nullptr || layer->entries < 2)
        return;
    std::vector<int16_t> ids;
    const auto* slots = static_cast<const uint16_t*>(GlobalLock(layer->objectList));
    if (slots == nullptr)
        return;
    for (uint16_t i = 1; i < layer->entries; ++i)
        ids.push_back(static_cast<int16_t>(slots[i]));
    GlobalUnlock(layer->objectList);
    for (int16_t id : ids) {
        if (GetObjectToolCode(id) == FourCharCodeOf("MOLE"))
            OleLoadObject(id);
    }
}

// Places the chosen layers of the document kept in `placed` (a copy of the
// active block) at the top of the window's document, whose state is in the
// window meanwhile.
void PlaceLayers(HWND window, void* placed, const std::vector<int16_t>& chosen)
{
    for (int16_t layer : chosen) {
        SpinBusyCursor();
        LoadActiveBlock(placed);
        LayerRecord record{};
        uint16_t block = FlattenLayer(layer, &record);
        StoreActiveBlock(placed);
        LoadDocumentState(window);
        if (block == 0 || block == kLayerNotFlattened) {
            LayerBox(kLayerString, record.layerName, kNotPlacedString);
            continue;
        }
        bool added = AddLayerOnTop(record, false);
        if (!added || PutLayerObjects(block) != 1)
            LayerBox(kLayerQuoteString, record.layerName, kNotPlacedCorrectlyString);
        DisposeHandle(block);
        if (added)
            LoadPlacedOleObjects();
        SaveDocumentState(window);
    }
}

// Waits, with the mouse captured by the window, for the click that places
// imported objects; true with the click in screen coordinates, false when
// Esc was released (or the application is quitting).
bool WaitForPlacementClick(HWND window, POINT* click)
{
    SetCapture(window);
    SetCursor(LoadCursor(ProgramResourceInstance(), MAKEINTRESOURCE(kPlaceCursor)));
    MSG message;
    for (;;) {
        if (GetMessage(&message, 0, 0, 0) <= 0) {
            PostQuitMessage(static_cast<int>(message.wParam));
            ReleaseCapture();
            return false;
        }
        const UINT m = message.message;
        if (m == WM_KEYUP && message.wParam == VK_ESCAPE) {
            TranslateMessage(&message);
            DispatchMessage(&message);
            ReleaseCapture();
            return false;
        }
        if (m == WM_LBUTTONDOWN) {
            TranslateMessage(&message);
            DispatchMessage(&message);
            click->x = static_cast<int16_t>(LOWORD(message.lParam));
            click->y = static_cast<int16_t>(HIWORD(message.lParam));
            ClientToScreen(message.hwnd, click);
            ReleaseCapture();
            return true;
        }
        if ((m >= WM_MOUSEFIRST && m <= WM_MBUTTONDBLCLK) || (m >= WM_KEYFIRST && m <= WM_KEYLAST))
            continue;
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
}

// The imported objects of a foreign file, flattened in `block`, dropped into
// the active document where the user clicks or scaled into the rectangle
// the user drags from there. 0 placed, 1 cancelled or failed; the block is
// freed either way.
int16_t PlaceImportedObjects(HWND window, uint16_t block)
{
    RefreshForActiveDocument();
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    POINT click{};
    if (!WaitForPlacementClick(window, &click)) {
        DisposeHandle(block);
        return 1;
    }
    HWND view = GetActiveView();
    if (view != 0)
        ScreenToClient(view, &click);
    RECT band{};
    DragRubberBandRect(static_cast<int16_t>(click.x), static_cast<int16_t>(click.y), &band);
    DeselectAll();
    const int32_t put = OlePutNative(block, kSelectionObject);
    DisposeHandle(block);
    if (put != 1) {
        AlertPlaceOutOfMemory(kLocationCopying);
        return 1;
    }
    RecalcGroupBounds(kSelectionObject);
    LongRect target{};
    if (band.bottom - band.top > kPlacementDragMinimum) {
        RectToLongRect(&band, &target);
    } else {
        GetObjectLongRect(&target, kSelectionObject);
        LongPt at{};
        PointToLongPt(static_cast<int16_t>(click.x), static_cast<int16_t>(click.y), &at);
        OffsetLongRect(&target, at.h - target.left, at.v - target.top);
    }
    ScaleObjectToRect(kSelectionObject, &target, 1);
    RecalcGroupBounds(kSelectionObject);
    RECT area{};
    LongRectToRect(&target, &area);
    area.left = static_cast<int16_t>(area.left - kRedrawMargin);
    area.top = static_cast<int16_t>(area.top - kRedrawMargin);
    area.right = static_cast<int16_t>(area.right + kRedrawMargin);
    area.bottom = static_cast<int16_t>(area.bottom + kRedrawMargin);
    if (view != 0) {
        InvalidateRect(view, &area, TRUE);
        UpdateWindow(view);
    }
    RefreshLayersPalette();
    TheDocumentState().changeCount = static_cast<int16_t>(TheDocumentState().changeCount + 2);
    SaveDocumentState(window);
    return 0;
}

} // namespace

BOOL SELECTLAYERDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return RunLayerListMessage(dialog, message, wParam, lParam, g_dialog.table, g_dialog.count, g_dialog.chosen);
}

int16_t RunSelectLayerDialog(const LayerRecord* table, int16_t count, std::vector<int16_t>* chosen)
{
    if (table == nullptr || chosen == nullptr || count <= 0)
        return -1;
    chosen->clear();
    g_dialog = SelectLayerDialog{table, count, chosen};
    int result = DialogBox(ProgramResourceInstance(), "SELECTLAYER", FrameWindow(), SELECTLAYERDLGPROC);
    g_dialog = SelectLayerDialog{};
    if (result == 1 && chosen->empty())
        return 0;
    return static_cast<int16_t>(result == 1 ? 1 : result == 0 ? 0 : -1);
}

int16_t PlaceCommand()
{
    HWND window = GetActiveDocWindow();
    if (window == 0)
        return 1;
    const int16_t layersBefore = LayerCount();
    int32_t type = LastOpenType();
    BroadcastPlace(kMsgPlaceStart, layersBefore);
    Handle filters = BuildOpenFilterList();
    if (filters == 0) {
        AlertPlaceOutOfMemory(kLocationFilters);
        return 1;
    }
    // The remembered type, else the native one, and its extension as the
    // initial name.
    if (type < 0)
        type = FindImportTypeByExtension("mrs");
    char path[kFileDialogPathBytes] = "*.mrs";
    FileTypeEntry entry{};
    if (GetFileTypeEntry(OpenTypeList(), OpenTypeCount(), static_cast<int16_t>(type), &entry) && entry.extension[0] != '\0') {
        CopyCString(path, sizeof path, "*.");
        AppendCString(path, sizeof path, entry.extension[0] == '.' ? entry.extension + 1 : entry.extension);
    }
    char title[64];
    LoadProgramString(kPlaceTitleString, title, sizeof title);
    SetFileDialogTitle(title);
    int16_t file = ChooseAndOpenFile(FrameWindow(), path, static_cast<const char*>(HLock(filters)), kChooseOpen, &type);
    SetFileDialogTitle("");
    DisposeHandle(filters);
    if (file == kChooseFailed || file == kChooseSetupFailed) {
        char text[96];
        char caption[64];
        LoadProgramString(kCannotReadString, text, sizeof text);
        LoadProgramString(kProgramNameString, caption, sizeof caption);
        MessageBox(FrameWindow(), text, caption, MB_OK);
        return 0;
    }
    if (file <= 0)
        return 0;

    SpinBusyCursor();
    ClearUndo();
    SaveLayerObjectList(CurrentLayer());
    SaveDocumentState(window);
    void* placed = nullptr;
    auto fail = [&](UINT alertString, int32_t location) -> int16_t {
        if (placed != nullptr) {
            LoadActiveBlock(placed);
            DisposePtr(placed);
        }
        DisposeDocumentData(0);
        LoadDocumentState(window);
        if (file > 0)
            FSClose(file);
        if (alertString != 0) {
            char text[64];
            LoadProgramString(alertString, text, sizeof text);
            AlertWithText(text, kErrorNoMemory, location);
        }
        return 1;
    };
    ClearDocumentGlobals();
    if (InitDocumentDefaults(kMakeNewStorage) != 0)
        return fail(kOutOfMemoryString, kLocationDefaults);
    LoadPatternTable();
    int16_t read = ReadDocument(file);
    if (read != 0) {
        bool foreign = read == kNotNativeDocument || read == kNativeFileTooShort;
        if (!foreign)
            return fail(kNativeOpenFailedString, kLocationDefaults);
        int16_t imported = ImportWithTool(path, file, static_cast<int16_t>(type), 1);
        if (imported < 0)
            return fail(0, 0);
        FSClose(file);
        file = 0;
        SetLastOpenType(imported);
        // The imported objects travel in their flattened form.
        SelectAll();
        uint16_t block = OleGetNative(1, kSelectionObject);
        if (block == 0 || block == kNativeBlockFailed)
            return fail(kOutOfMemoryString, kLocationCopying);
        DisposeDocumentData(0);
        LoadDocumentState(window);
        return PlaceImportedObjects(window, block);
    }
    FSClose(file);
    file = 0;
    SetLastOpenType(type);

    placed = NewPtr(DocumentStateCopySize());
    if (placed == nullptr)
        return fail(kOutOfMemoryString, kLocationCopying);
    StoreActiveBlock(placed);
    std::vector<int16_t> chosen;
    if (LayerCount() > 1) {
        // The dialog lists the placed layers while the active document is
        // back in the globals, so that its window paints itself.
        std::vector<LayerRecord> records;
        if (!CopyLayerTable(&records))
            return fail(kOutOfMemoryString, kLocationDialog);
        LoadDocumentState(window);
        int16_t answer = RunSelectLayerDialog(records.data(), static_cast<int16_t>(records.size()), &chosen);
        LoadActiveBlock(placed);
        if (answer < 0)
            return fail(kOutOfMemoryString, kLocationDialog);
        if (answer == 0)
            return fail(0, 0);
    } else {
        chosen.push_back(0);
    }
    PlaceLayers(window, placed, chosen);
    LoadActiveBlock(placed);
    DisposePtr(placed);
    placed = nullptr;
    DisposeDocumentData(0);
    LoadDocumentState(window);

    BroadcastPlace(kMsgPlaceEnd, layersBefore);
    ClearSelection();
    RefreshForActiveDocument();
    // The whole view is repainted: it holds every placed layer's area. The
    // view and the layer box are children of the document window, which an
    // invalidation of the window alone would leave stale.
    if (HWND view = GetActiveView()) {
        InvalidateRect(view, nullptr, TRUE);
        UpdateWindow(view);
    }
    UpdateLayerBox();
    TheDocumentState().changeCount = static_cast<int16_t>(TheDocumentState().changeCount + 2);
    SaveDocumentState(window);
    return 0;
}
