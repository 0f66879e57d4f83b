/*
 * Turns the clipboard's contents into part of the drawing. _PasteClipboard hands a paste to the
 * text command or to the paint code when one of those is active, and otherwise lets
 * ImportFirstFormat choose an importer. Imported objects become the selection, object 1, and the
 * later steps all work on it: layer order first, then placement, then the list of ids kept for
 * undo. Guides, rulers and points skip order and placement.
 */
#include "mrsole/clipboard_paste.h"

#include <cstring>

#include "core/long_geometry.h"
#include "document/document_state.h"
#include "document/object_table.h"
#include "mrsole/clipboard_state.h"
#include "mrsole/ole_objects.h"
#include "mrsole/native_data.h"
#include "mrsole/ole_core.h"
#include "mrsole/paint_paste.h"
#include "mrsole/paste_importers.h"
#include "render/port_procs.h"
#include "text/text_object_data.h"
#include "win/global_memory.h"
#include "win/user.h"
#include "win/user_clipboard.h"
#include "win/user_dialog.h"

namespace mrsole {

namespace {

constexpr int32_t kVarMode = 29;
constexpr int32_t kVarEditedText = 46;
constexpr int32_t kVarUndoKind = 74;
constexpr int32_t kVarUndoObject = 75;
constexpr int32_t kVarActiveDocWindow = 258;
constexpr int32_t kVarLivePortProcs = 260;
constexpr int32_t kVarProgramInstance = 273;

constexpr int16_t kSelection = 1;
constexpr int16_t kPaintEditing = 30;
constexpr int16_t kUndoTyping = 2;
constexpr int16_t kUndoCreate = 5;
constexpr int16_t kTextPaste = 1003;
constexpr int16_t kPasteWord = 2;
constexpr UINT kPasteFailed = 9019;
constexpr int16_t kPlacementCursor = 9;

constexpr int32_t kMsgSelectionChanged = 91;
constexpr uint32_t kSelectionChangedMask = 1u << 16;

// Where a successful importer leads: ordering and placement, or straight to
// the end (guides, rulers and points place themselves).
enum class Next { place, finish, failed };

// The first listed format on the clipboard decides; its importer's failure
// fails the paste without trying the others.
Next ImportFirstFormat(int16_t variant)
{
    // As Picture puts the metafile ahead of the native formats; when there is no metafile the
    // usual order below applies.
    if (variant == kVariantAsPicture && IsClipboardFormatAvailable(CF_METAFILEPICT))
        return PasteMetafileObject(1) != 0 ? Next::place : Next::failed;
    // An object copy made by this program offers both this placeholder and the native format, so
    // the placeholder is tested first; otherwise the program's own objects would go to
    // PasteOleObject.
    if (IsClipboardFormatAvailable(ClipboardFormat(kFormatMardel)))
        return _PasteMRSNative(kSelection) != 0 ? Next::place : Next::failed;
    if (IsClipboardFormatAvailable(ClipboardFormat(kFormatNative)))
        return PasteOleObject(1) != 0 ? Next::place : Next::failed;
    // This importer reports success with 0, the reverse of the others.
    if (IsClipboardFormatAvailable(CF_METAFILEPICT))
        return PasteMetafileThroughTool() == 0 ? Next::place : Next::failed;
    if (IsClipboardFormatAvailable(CF_DIB))
        return PasteDIB(1) != 0 ? Next::place : Next::failed;
    if (IsClipboardFormatAvailable(CF_BITMAP))
        return PasteBitmap(1) != 0 ? Next::place : Next::failed;
    if (IsClipboardFormatAvailable(CF_TEXT))
        return PasteTextObject(1) != 0 ? Next::place : Next::failed;
    // Reached only when no object, picture or text format is present, so guides that joined an
    // object copy are not pasted with the objects.
    if (IsClipboardFormatAvailable(ClipboardFormat(kFormatGuides)))
        return PasteGuides() != 0 ? Next::finish : Next::failed;
    if (IsClipboardFormatAvailable(ClipboardFormat(kFormatRulers)))
        return PasteRulers() != 0 ? Next::finish : Next::failed;
    if (IsClipboardFormatAvailable(ClipboardFormat(kFormatBezierPoints)))
        return PasteBezierPoints() != 0 ? Next::finish : Next::failed;
    return Next::failed;
}

// Paste In Front and In Back: every pasted object goes to the anchor's place
// in the layer, in selection order.
void OrderAtAnchor(const ServiceCaller& services, int16_t anchor, int16_t order)
{
    const ObjectRecord* record = services.GetObjectRecord(anchor);
    // Object numbers below 2 are not an anchor: 0 means that none was found, and 1 is the
    // selection itself.
    if (anchor < 2 || record == nullptr)
        return;
    // With the anchor at index 4 and three pasted objects, In Front inserts them at 5, 6 and 7,
    // and In Back at 4, 5 and 6.
    auto z = static_cast<int16_t>(record->zIndex + (order == kPasteInFront ? 1 : 0));
    // The pasted objects stand above the anchor, so taking them out leaves
    // its place; each goes above the one before to keep their stacking.
    int16_t count = services.GetChildObject(kSelection, -1);
    for (int16_t i = 0; i < count; ++i) {
        int16_t object = services.GetChildObject(kSelection, i);
        services.RemoveObjectFromLayer(object);
        services.InsertObjectInLayer(object, static_cast<int16_t>(z + i));
    }
}

void PlaceSelection(int16_t variant)
{
    ServiceCaller services = OleServices();
    if (variant == kVariantAndPlace) {
        PlaceByRubberBand();
        return;
    }
    // The selection is placed on its own top-left corner, so apart from rounding to window
    // coordinates it stays where the import put it, but still gets the recalculation and redraw of
    // PlaceObjectAt.
    if (variant == kVariantInPosition) {
        RECT bounds{};
        services.GetObjectDrawBounds(kSelection, &bounds);
        PlaceObjectAt(POINT{bounds.left, bounds.top}, 0, kSelection);
        return;
    }
    PlaceObjectAt(POINT{}, 1, kSelection);
}

// The visible drawing area; at 100% or less cut to the page (or the page
// itself when the frame is hidden).
RECT PlacementArea(const ServiceCaller& services)
{
    RECT area{};
    services.GetDrawingAreaRect(&area);
    // The variable holds the table's address; without a table or its scale procedure the view
    // counts as 100%.
    auto* procs = reinterpret_cast<PortProcTable*>(services.GetAppGlobalLong(kVarLivePortProcs));
    Fixed h = kFixedOne;
    Fixed v = kFixedOne;
    if (procs != nullptr && procs->getScale != nullptr)
        procs->getScale(&h, &v);
    if (h > kFixedOne || v > kFixedOne)
        return area;
    LongRect document{};
    services.GetDocumentRect(&document);
    RECT page{};
    services.LongRectToRect(&document, &page);
    if (!IsWindowVisible(OleState().mainWindow))
        return page;
    // When page and area do not overlap, the result is an empty rectangle of zeros, and centring
    // on it gives window point 0,0.
    RECT cut{};
    IntersectRect(&cut, &area, &page);
    return cut;
}

HWND DocumentView(const ServiceCaller& services)
{
    // The handle is kept in a signed 16-bit variable; going through uint16_t stops one above
    // 0x7FFF from being sign-extended. The view is the child with id 1.
    HWND window = static_cast<HWND>(static_cast<uint16_t>(services.GetAppGlobalShort(kVarActiveDocWindow)));
    return window != 0 ? GetDlgItem(window, 1) : 0;
}

} // namespace

int16_t _PasteMRSNative(int16_t container)
{
    ServiceCaller services = OleServices();
    if (services.Entry() == nullptr || !OpenClipboard(OleState().mainWindow))
        return 0;
    // Data from GetClipboardData belongs to the clipboard, so a copy is taken while it is open,
    // and the objects are rebuilt from that copy after it is closed.
    Handle native = CopyOfClipboardData(GetClipboardData(ClipboardFormat(kFormatNative)));
    CloseClipboard();
    int32_t put = native != 0 ? _PutNative(static_cast<int32_t>(native), 0, container) : 0;
    if (native != 0)
        services.DisposeHandle(native);
    if (put != 0)
        LoadPastedOleObjects();
    return put != 0 ? container : 0;
}

// Works by offset: the target corner is found in document coordinates, and the difference from the
// present corner is the move. Centring an object that spans 50 to 250 on 300 gives a left edge of
// 200, so it moves by 150.
void PlaceObjectAt(POINT windowPoint, int16_t centre, int16_t object)
{
    ServiceCaller services = OleServices();
    if (services.Entry() == nullptr || services.GetObjectRecord(object) == nullptr)
        return;
    POINT point = windowPoint;
    if (centre != 0) {
        RECT area = PlacementArea(services);
        point.x = static_cast<int16_t>((area.right - area.left) / 2 + area.left);
        point.y = static_cast<int16_t>((area.bottom - area.top) / 2 + area.top);
    }
    LongPt at{};
    services.PointToLongPt(point.x, point.y, &at);
    bool container = services.GetObjectKind(object) == kKindContainer;
    // A container's rectangle follows from its children, so it is recalculated before its size and
    // corner are used, and again after the move.
    if (container)
        services.RecalcGroupBounds(object);
    LongRect rect{};
    services.GetObjectLongRect(&rect, object);
    Fixed left = centre != 0 ? at.h - (rect.right - rect.left) / 2 : at.h;
    Fixed top = centre != 0 ? at.v - (rect.bottom - rect.top) / 2 : at.v;
    // The rectangle keeps its size, so scaling the object into it is a move.
    services.OffsetObject(object, left - rect.left, top - rect.top);
    if (container) {
        RECT none{};
        services.UnionAttachedBounds(object, &none, &none);
        services.RecalcGroupBounds(object);
    }
    RECT bounds{};
    services.GetObjectDrawBounds(object, &bounds);
    // The margin of 15 also repaints what is drawn just outside the bounds.
    InflateRect(&bounds, 15, 15);
    if (HWND view = DocumentView(services)) {
        services.InvalidateWindowRect(view, &bounds, 1);
        UpdateWindow(view);
    }
    // A single object placed on its own becomes the selection; the selection itself needs no such
    // step.
    if (object != kSelection) {
        services.DeselectAll();
        services.AddToSelection(object);
    }
}

void PlaceByRubberBand()
{
    ServiceCaller services = OleServices();
    HWND main = OleState().mainWindow;
    auto program = static_cast<HINSTANCE>(static_cast<uint16_t>(services.GetAppGlobalShort(kVarProgramInstance)));
    // With the capture set, mouse messages reach the main window even when the pointer is outside
    // it, until the click that ends the wait.
    SetCapture(main);
    SetCursor(LoadCursor(program, MAKEINTRESOURCE(kPlacementCursor)));
    services.PumpMessagesUntilClick();
    ReleaseCapture();
    POINT click{};
    GetCursorPos(&click);
    // GetCursorPos gives screen coordinates, while the rubber band and PlaceObjectAt are given
    // coordinates of the view.
    if (HWND view = DocumentView(services))
        ScreenToClient(view, &click);
    RECT dragged{};
    services.DragRubberBandRect(click.x, click.y, &dragged);
    // A plain click, or a drag no more than 10 high, only sets the top-left corner and keeps the
    // size. A drag of 40 by 10 counts as a click; one of 40 by 11 scales the selection into the
    // rectangle.
    if (dragged.left == dragged.right || dragged.top == dragged.bottom || dragged.bottom - dragged.top <= 10) {
        PlaceObjectAt(click, 0, kSelection);
        return;
    }
    LongRect rect{};
    services.RectToLongRect(&dragged, &rect);
    services.ScaleObjectToRect(kSelection, &rect, 1);
    InflateRect(&dragged, 5, 5);
    if (HWND view = DocumentView(services)) {
        services.InvalidateWindowRect(view, &dragged, 1);
        UpdateWindow(view);
    }
}

bool RecordPasteForUndo()
{
    ServiceCaller services = OleServices();
    int16_t undoObject = services.GetAppGlobalShort(kVarUndoObject);
    uint32_t size = services.GetObjectDataSize(kSelection);
    const void* ids = services.GetObjectDataPtr(kSelection);
    // Without an undo object there is nothing to fill in, which counts as success; with one, a
    // selection that has no ids is a failure.
    if (undoObject < 2 || size == 0 || ids == nullptr)
        return undoObject < 2;
    // The ids are available by pointer but are stored from a handle, so they pass through a
    // scratch block that is freed whether or not storing works.
    Handle scratch = services.NewHandleMoveable(static_cast<int32_t>(size));
    void* into = scratch != 0 ? services.HLock(scratch) : nullptr;
    if (into == nullptr) {
        if (scratch != 0)
            services.DisposeHandle(scratch);
        return false;
    }
    std::memcpy(into, ids, size);
    bool recorded = services.SetObjectDataFromHandle(undoObject, scratch, static_cast<int32_t>(size)) == 1;
    services.DisposeHandle(scratch);
    return recorded;
}

int16_t _PasteClipboard(int16_t order, int16_t variant)
{
    ServiceCaller services = OleServices();
    if (services.Entry() == nullptr)
        return 0;
    int16_t word = kPasteWord;
    NotifyBeforeExchange(&word);
    // The anchor is taken from the selection before the import, because the pasted objects then
    // replace that selection.
    int16_t anchor = order == kPasteInFront || order == kPasteInBack ? services.GetChildObject(kSelection, 0) : 0;
    if (services.GetAppGlobalShort(kVarEditedText) != -1) {
        // Text goes into the text being edited and creates no object. Without CF_TEXT the edit is
        // ended and the paste continues as objects.
        if (IsClipboardFormatAvailable(CF_TEXT)) {
            // The command reads no attribute for Paste, but wants a record.
            TextAttributes unused{};
            services.BeginUndo(kUndoTyping);
            services.TextEditCommand(kTextPaste, &unused);
            NotifyAfterExchange(kPasteWord);
            return 1;
        }
        services.EndTextEdit();
    }
    // The undo step is opened before the importer changes the drawing; its object is filled with
    // the pasted ids at the end.
    services.BeginUndo(kUndoCreate);
    Next next = Next::failed;
    if (services.GetAppGlobalShort(kVarMode) == kPaintEditing) {
        // The paste becomes a floating selection of the edited image, which
        // is neither placed as objects nor recorded as a creation; a failure
        // was told there.
        PasteIntoPaintObject();
        NotifyAfterExchange(kPasteWord);
        services.BroadcastToolMessage(kMsgSelectionChanged, 1, kSelectionChangedMask, nullptr, 0);
        return 1;
    } else {
        next = ImportFirstFormat(variant);
    }
    if (next == Next::place) {
        if (order == kPasteInFront || order == kPasteInBack)
            OrderAtAnchor(services, anchor, order);
        else if (order == kPasteScaled)
            PasteRulersScaled();
        PlaceSelection(variant);
    }
    bool recorded = next != Next::failed;
    // The ids are stored only while the current undo step is still a creation, since the undo
    // variables may describe another kind of step after the import.
    if (recorded && services.GetAppGlobalShort(kVarUndoKind) == kUndoCreate)
        recorded = RecordPasteForUndo();
    if (!recorded) {
        ShowLibraryMessage(kPasteFailed, MB_OK);
        NotifyAfterExchange(kPasteWord);
        return 0;
    }
    NotifyAfterExchange(kPasteWord);
    services.BroadcastToolMessage(kMsgSelectionChanged, 1, kSelectionChangedMask, nullptr, 0);
    return 1;
}

} // namespace mrsole
