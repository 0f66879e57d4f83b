/*
 * Offers an object's measurements in a pop-up palette and carries out a chosen row.
 * TrackInfoItemsPopup fills the shared gPopup before it starts the palette, since
 * InfoItemsPaletteProc reads the object, row count and width from there, and clears it when
 * tracking ends. PlaceInfoItem needs no open pop-up: it maps the row with the same ItemOfRow that
 * the drawing used, so the row acted on is the row shown. It then either switches the layer or
 * records a text, moves it beside the object, draws it and makes it undoable, in that order.
 */
#include "shell/document/info_items.h"

#include <cstring>

#include "core/fixed.h"
#include "document/layer_lists.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "document/undo_record.h"
#include "render/document_draw.h"
#include "render/drawing_recorder.h"
#include "render/port_procs.h"
#include "shell/app/interface_drawing.h"
#include "shell/document/info_bar.h"
#include "shell/floating/default_palette_proc.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_popup.h"
#include "shell/floating/palette_protocol.h"
#include "shell/palettes/layer_commands.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

constexpr int16_t kRowHeight = 17;
constexpr int16_t kPopupAbove = 88;
constexpr int16_t kRotationItem = 5;
constexpr int16_t kLayerItem = 6;
constexpr int16_t kPlainItems = 5;
constexpr int16_t kLayoutFlags = 0x0025; // framed cells, rows, inverted marks
constexpr Fixed kBelowGap = 2 << 16;
constexpr Fixed kBesideGap = 3 << 16;

// What the pop-up shows while it is open.
struct InfoItemsPopup {
    int16_t object;
    int16_t rows;
    int16_t width;
};

// Filled just for the time of tracking; with rows at 0, DrawRow turns down any row.
InfoItemsPopup gPopup{0, 0, 0};

// Row r shows item r, but for an object that is not rotated row 5 is the
// layer.
int16_t ItemOfRow(int16_t object, int16_t row)
{
    // An unrotated object has five rows, so its row 5 becomes item 6. A rotated one has six, and
    // row 5 stays the rotation while row 6 is the layer.
    if (row == kRotationItem && !IsRotated(object))
        return kLayerItem;
    return row;
}

void DrawRow(HWND content, int16_t row, const RECT* rect)
{
    if (rect == nullptr || row < 1 || row > gPopup.rows)
        return;
    char text[64] = "";
    int16_t length = FormatInfoBarItem(ItemOfRow(gPopup.object, row), text);
    HDC dc = GetDC(content);
    if (dc == 0)
        return;
    // The cell is filled first because the text is drawn transparently and would otherwise lie
    // over the old contents.
    FillRect(dc, rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HGDIOBJ font = SelectObject(dc, GetPaletteFont());
    int mode = SetBkMode(dc, TRANSPARENT);
    DrawTextCentered(dc, rect, text, length);
    // The old mode and font go back in before the device context is released.
    SetBkMode(dc, mode);
    SelectObject(dc, font);
    ReleaseDC(content, dc);
}

LRESULT InfoItemsPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kPaletteDescribe: {
        auto* layout = reinterpret_cast<PaletteLayout*>(lParam);
        // The row count and width come from gPopup, so it must be set before the palette asks for
        // its layout.
        if (layout != nullptr)
            *layout = PaletteLayout{kLayoutFlags, gPopup.rows, 1, gPopup.rows, gPopup.width, kRowHeight, 0};
        return 0;
    }
    case kPaletteDrawCell:
        DrawRow(window, static_cast<int16_t>(wParam), reinterpret_cast<const RECT*>(lParam));
        return 0;
    default:
        return DefPaletteProc(window, message, wParam, lParam);
    }
}

// Adds half the extent to the near edge instead of halving the sum of both edges, which could
// overflow for large fixed-point coordinates.
LongPt CentreOf(const LongRect& r)
{
    return LongPt{r.top + (r.bottom - r.top) / 2, r.left + (r.right - r.left) / 2};
}

// The item's text recorded as a new object at the document's origin.
int16_t RecordItemText(const char* text, int16_t length)
{
    PortProcTable* procs = LivePortProcs();
    if (procs == nullptr || BeginDrawingRecorder(1) == nullptr)
        return 0;
    // Unit scale and zero origin hold just between pushState and popState, so the recording does
    // not depend on the current zoom or scroll position.
    procs->pushState();
    procs->setScale(kFixedOne, kFixedOne);
    const LongPt origin{0, 0};
    procs->setOrigin(&origin);
    BeginRecordedObjectList();
    RecordText(0, nullptr, &origin, length, text);
    int16_t made = EndRecordedObjectList(1);
    procs->popState();
    EndDrawingRecorder();
    return made;
}

// The text centred on the object, then moved to the item's side.
void PlaceBeside(int16_t text, int16_t object, int16_t item)
{
    LongRect around{};
    LongRect own{};
    GetObjectLongRect(&around, object);
    GetObjectLongRect(&own, text);
    LongPt a = CentreOf(around);
    LongPt b = CentreOf(own);
    // The offset that brings the two centres together; item 1 uses it unchanged. With centres at
    // 100 and 30 the text moves by 70.
    Fixed dh = a.h - b.h;
    Fixed dv = a.v - b.v;
    Fixed height = own.bottom - own.top;
    switch (item) {
    // Items 2 and 5 lie one text height above and below the centre, so they do not cover item 1
    // when the texts are of equal height.
    case 2:
        dv -= height;
        break;
    // Measured from edges, not centres: with the object's bottom at 200 and the text's top at 10,
    // dv is 192 and the text starts at 202, 2 units below the object.
    case 3:
        dv = around.bottom + kBelowGap - own.top;
        break;
    case 4:
        dh = around.right + kBesideGap - own.left;
        break;
    case kRotationItem:
        dv += height;
        break;
    default:
        break;
    }
    OffsetObject(text, dh, dv);
}

// Undo takes the new text away again; the object stays selected.
void RecordUndo(int16_t text, int16_t object)
{
    // The text must be the whole selection when BeginUndo is called, so that the creation is
    // recorded for it and not for the measured object, which is selected again afterwards.
    ClearSelection();
    AddToSelection(text);
    SetSelectionState(kSelectionObjects);
    BeginUndo(kUndoCreate);
    ClearSelection();
    AddToSelection(object);
    SetSelectionState(kSelectionObjects);
}

} // namespace

int16_t InfoItemCount(int16_t object)
{
    // The layer is the last item, so its number is also the row count of a rotated object.
    return IsRotated(object) ? kLayerItem : kPlainItems;
}

int16_t TrackInfoItemsPopup(HWND infoBar, int16_t object)
{
    if (infoBar == 0 || !IsObjectIdInUse(object))
        return 0;
    RECT area{};
    GetInfoTextRect(GetParent(infoBar), &area);
    RECT bar;
    GetWindowRect(infoBar, &bar);
    gPopup = InfoItemsPopup{object, InfoItemCount(object), static_cast<int16_t>(area.right - area.left - 3)};
    // Five rows of 17 take 85 of the 88 pixels; a sixth row lifts the top by 17 more. For a bar at
    // 600 the pop-up starts at 512 or 495.
    int16_t top = static_cast<int16_t>(bar.top - kPopupAbove - (gPopup.rows > kPlainItems ? kRowHeight : 0));
    int16_t chosen = TrackPalettePopupAt(InfoItemsPaletteProc, bar.left, top, 0, &bar);
    gPopup = InfoItemsPopup{0, 0, 0};
    return chosen;
}

void PlaceInfoItem(int16_t item, int16_t object)
{
    if (item < 1 || item > kLayerItem || !IsObjectIdInUse(object))
        return;
    item = ItemOfRow(object, item);
    if (item == kLayerItem) {
        int16_t layer = FindLayerOfObject(object);
        // A negative layer means the object was found in no layer, and the current one stays.
        if (layer < 0)
            return;
        SelectLayer(layer);
        UpdateLayerBox();
        return;
    }
    char text[64] = "";
    int16_t length = FormatInfoBarItem(item, text);
    if (length <= 0)
        return;
    int16_t made = RecordItemText(text, length);
    // Ids up to 1 are not taken as a new object, which also covers the 0 of a failed recording.
    if (made <= 1 || !IsObjectIdInUse(made))
        return;
    // Moved before it is drawn, so the text does not appear at the origin first.
    PlaceBeside(made, object, item);
    DrawObjectOnPages(made);
    RecordUndo(made, object);
}
