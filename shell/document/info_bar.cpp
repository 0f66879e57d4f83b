/*
 * Lays out, paints and fills the grey information strip at the bottom of a document window, and
 * builds the texts that describe the selection. GetInfoTextRect finds the strip and its text area,
 * and the drawing functions give up when it returns 0, which also covers a strip collapsed by
 * ShowInfoBar. Text is drawn straight onto the window and not stored, so painting ends by asking
 * the drag readout to produce it again. The measurement items are built piece by piece in a small
 * buffer by the Append helpers, which need it to hold a terminated string from the start.
 */
#include "shell/document/info_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/app_globals.h"
#include "core/counted_string.h"
#include "core/measurement.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "document/snapping.h"
#include "paint/paint_object_data.h"
#include "shapes/geometry/path_records.h"
#include "shapes/kinds/arc_geometry.h"
#include "shapes/kinds/line_objects.h"
#include "shell/app/interface_drawing.h"
#include "shell/controls/palette_background.h"
#include "shell/document/document_scrolling.h"
#include "shell/document/document_window.h"
#include "shell/document/drag_readout.h"
#include "win/gdi.h"
#include "win/gdi_font.h"
#include "win/user_dialog.h"
#include "win/user_input.h"
#include "win/user_paint.h"
#include "win/user_window.h"

namespace {

constexpr int32_t kVarCurrentUnitName = 105;
constexpr int32_t kVarScreenAngles = 135;
constexpr int32_t kVarLabelDistance = 149;
constexpr int32_t kVarLabelStep = 150;
constexpr int32_t kVarDoubleByteText = 301;
constexpr int16_t kInsetH = 6;
constexpr int16_t kInsetV = 3;
constexpr int kTextTop = 2;
constexpr COLORREF kLightGrey = RGB(0xC0, 0xC0, 0xC0);
constexpr unsigned kKindNameBase = 3510;
// The first of a run of program strings; the labels, the degree sign and the not-applicable text
// are reached by adding an offset to it.
constexpr unsigned kLengthText = 138;
// Size of an item buffer: 50 characters and the closing zero. Buffers passed to FormatInfoBarItem
// must be at least this large.
constexpr int kItemBytes = 51;
constexpr long double kAreaLimit = 10000000000.0L;

// A null window stands for the active document window; the result is 0 when there is none or it
// has no such child.
HWND InfoBarOf(HWND documentWindow)
{
    if (!documentWindow)
        documentWindow = GetActiveDocWindow();
    return documentWindow ? GetDlgItem(documentWindow, kInfoBarId) : 0;
}

void Append(char* out, const char* text)
{
    size_t used = std::strlen(out);
    // Text that does not fit is cut: with 45 characters in use, 5 more are taken. The text already
    // in the buffer must not exceed 50 characters, or this unsigned subtraction wraps.
    size_t room = kItemBytes - 1 - used;
    size_t n = std::strlen(text);
    if (n > room)
        n = room;
    std::memcpy(out + used, text, n);
    out[used + n] = 0;
}

void AppendCounted(char* out, const unsigned char* text)
{
    // A counted string holds at most 255 characters, so this has room for the longest one and its
    // zero.
    char plain[256];
    size_t n = text[0];
    std::memcpy(plain, text + 1, n);
    plain[n] = 0;
    Append(out, plain);
}

void AppendString(char* out, unsigned id)
{
    char text[80];
    LoadProgramString(id, text, sizeof text);
    Append(out, text);
}

void AppendMeasurement(char* out, Fixed distance)
{
    unsigned char text[256];
    FormatMeasurement(distance, text);
    AppendCounted(out, text);
}

void AppendDegrees(char* out, int16_t degrees)
{
    char number[12];
    std::snprintf(number, sizeof number, "%d", degrees);
    Append(out, number);
    if (GetAppGlobalByte(kVarDoubleByteText) != 0)
        Append(out, "\x81\x8B");
    else
        AppendString(out, kLengthText + 8);
}

// Angles are shown as stored, or in the angle convention of the effects.
int16_t DisplayAngle(int16_t degrees)
{
    if (GetAppGlobalShort(kVarScreenAngles) == 0)
        degrees = ScreenToMacAngle(degrees);
    degrees = static_cast<int16_t>(degrees % 360);
    // The remainder of a negative angle is negative: -90 becomes 270.
    if (degrees < 0)
        degrees = static_cast<int16_t>(degrees + 360);
    return degrees;
}

void AppendNotApplicable(char* out)
{
    AppendString(out, kLengthText + 9);
}

// Converts the area to square units by dividing it by the square of one unit's length. With a
// label distance of 72 and a step of 1, an area of 10368 is divided by 5184 and shows as 2.00.
void AppendArea(char* out, int16_t object)
{
    AppendString(out, kLengthText + 2);
    long double area = ComputeObjectArea(object);
    Fixed distance = static_cast<Fixed>(GetAppGlobalLong(kVarLabelDistance));
    int16_t step = GetAppGlobalShort(kVarLabelStep);
    // A step or distance of zero or less gives 0 here, and the next line tests for it, so neither
    // division can be by zero.
    long double perUnit = step > 0 && distance > 0 ? (distance / 65536.0L) / step : 0.0L;
    long double units = perUnit > 0 ? area / (perUnit * perUnit) : 0.0L;
    // The upper limit also keeps the number short: at most 14 characters with its two decimals,
    // well within the buffer.
    if (area == 0 || units > kAreaLimit) {
        AppendNotApplicable(out);
        return;
    }
    char number[32];
    std::snprintf(number, sizeof number, "%.2Lf", units);
    Append(out, number);
    AppendString(out, kLengthText + 10);
    const uint8_t* name = AppGlobalAddress(kVarCurrentUnitName);
    if (name && name[0] < AppGlobalSize(kVarCurrentUnitName))
        AppendCounted(out, name);
}

void AppendLength(char* out, int16_t object)
{
    // A length of 0 is treated as having no length to show, not as a measurement of zero.
    Fixed length = ComputeObjectLength(object);
    if (length == 0)
        AppendNotApplicable(out);
    else
        AppendMeasurement(out, length);
}

void AppendLineAngle(char* out, int16_t line)
{
    AppendString(out, kLengthText + 1);
    const auto* bytes = static_cast<const uint8_t*>(GetObjectDataPtr(line));
    LineData data{};
    // The stored size goes along with the bytes so that the reader can refuse data that is too
    // short; the item then shows the not-applicable text.
    if (!bytes || !ReadLineData(bytes, static_cast<int32_t>(GetObjectRecord(line)->dataSize), &data)) {
        AppendNotApplicable(out);
        return;
    }
    LongPt a{}, b{};
    LineDataPoints(&data, &a, &b);
    // The shift keeps whole points and rounds downwards, so 2.75 becomes 2 and -0.5 becomes -1.
    // The angle runs from the first end point to the second.
    int16_t dh = static_cast<int16_t>((b.h - a.h) >> 16);
    int16_t dv = static_cast<int16_t>((b.v - a.v) >> 16);
    AppendDegrees(out, DisplayAngle(VectorAngleDegrees(dh, dv)));
}

void AppendLayer(char* out, int16_t object)
{
    AppendString(out, kLengthText + 7);
    // The current layer's object list is saved before the search for the object's layer; keep this
    // order.
    SaveLayerObjectList(CurrentLayer());
    LayerRecord* layer = GetLayerRecord(FindLayerOfObject(object));
    if (!layer)
        return;
    unsigned char name[21];
    // Names of 20 characters or more are cut to 19, so the length byte and the text fit the
    // 21-byte copy. The length byte must be the reduced one, since AppendCounted trusts it.
    size_t n = layer->layerName[0] < 20 ? layer->layerName[0] : 19;
    name[0] = static_cast<unsigned char>(n);
    std::memcpy(name + 1, layer->layerName + 1, n);
    AppendCounted(out, name);
}

void SetCounted(unsigned char* out, const char* text)
{
    size_t n = std::strlen(text);
    if (n > 255)
        n = 255;
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text, n);
}

// "Paint: 8 Bit  300 DPI": the resolution is pixels per 72 points of width.
void DescribePaintObject(int16_t object, char* out, size_t room)
{
    const auto* data = static_cast<const PaintObjectData*>(GetObjectDataPtr(object));
    int depth = 0;
    long width = 0;
    // Data smaller than the header is not read; depth and width then stay 0 and so does the
    // resolution.
    if (data && GetObjectRecord(object)->dataSize >= sizeof(PaintObjectData)) {
        depth = data->info.biBitCount;
        width = data->info.biWidth;
    }
    LongRect bounds{};
    GetObjectLongRect(&bounds, object);
    long double points = (bounds.right - bounds.left) / 65536.0L;
    // An image 1250 pixels wide shown across 300 points gives 1250 * 72 / 300 = 300. An object
    // without width gives 0 instead of a division by zero.
    long dpi = points > 0 ? std::lround(static_cast<double>(width * 72.0L / points)) : 0;
    std::snprintf(out, room, "%s: %d %s  %ld %s", "Paint", depth, "Bit", dpi, "DPI");
}

// Writes a short name for one object, chosen by its kind and, for paint objects and containers, by
// what is attached to it. Kinds that match no case give an empty text, which
// ShowSelectionDescription takes as nothing to draw.
void DescribeObject(int16_t object, char* out, size_t room)
{
    ObjectRecord* record = GetObjectRecord(object);
    uint8_t kind = record->kind;
    bool attached = record->nextAttached > kSelectionObject && record->attachFlag == 0;
    // The string id is the base plus the kind, so the kind numbers and the order of these strings
    // must stay in step.
    if ((kind >= kKindText && kind <= kKindArc) || kind == kKindPolygon || kind == kKindBezier) {
        LoadProgramString(kKindNameBase + kind, out, static_cast<int>(room));
        return;
    }
    if (kind == kKindPicture || kind == kKindMetafile) {
        std::snprintf(out, room, "%s", "Metafile");
        return;
    }
    if (kind == kKindExternal) {
        const ToolRecord* tool = ToolRecordAt(ToolIndexOfObject(object));
        if (tool) {
            // One byte longer than the name field, so that a name filling the whole field still
            // gets a closing zero.
            char name[sizeof tool->name + 1];
            std::memcpy(name, tool->name, sizeof tool->name);
            name[sizeof tool->name] = 0;
            std::snprintf(out, room, "%s", name);
        } else {
            std::snprintf(out, room, "%s", "External Object");
        }
        return;
    }
    if (kind == kKindPaint) {
        if (attached)
            std::snprintf(out, room, "%s", "Rotated Text");
        else
            DescribePaintObject(object, out, room);
        return;
    }
    if (kind == kKindContainer) {
        // The attachment is tested before the composite flag, so a container with both is named by
        // its attachment. Unlike the paint case above, attachFlag plays no part here.
        if (record->nextAttached > kSelectionObject)
            std::snprintf(out, room, "%s", "Effected Text");
        else if (record->flags & kObjectCompositePath)
            std::snprintf(out, room, "%s", "Composite Object");
        else
            std::snprintf(out, room, "%s %d %s", "Group Of", GetChildObject(object, -1), "Objects");
        return;
    }
    out[0] = 0;
}

} // namespace

ATOM RegisterInfoClass(HINSTANCE instance)
{
    // No background brush is set; the window procedure fills the background itself in
    // WM_ERASEBKGND.
    WNDCLASS wc{};
    wc.lpfnWndProc = INFOWINDOWPROC;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "InfoClass";
    return RegisterClass(&wc);
}

// Divides the bottom strip between the layer box, the information bar and the horizontal scroll
// bar. Hiding the bar gives it zero width and lets the scroll bar start where it stood, so the
// bar's window goes on existing.
void ShowInfoBar(HWND documentWindow, int16_t shown)
{
    if (!documentWindow)
        return;
    HWND bar = GetDlgItem(documentWindow, kInfoBarId);
    HWND scroll = GetDlgItem(documentWindow, kHorizontalScrollBarId);
    if (!bar || !scroll)
        return;
    RECT client;
    GetClientRect(documentWindow, &client);
    // The bottom strip as the window's layout places it.
    const int v = GetSystemMetrics(SM_CXVSCROLL);
    const int s = GetSystemMetrics(SM_CYHSCROLL);
    // The added 1 pushes the strip one pixel past the client edge, so its last row and column fall
    // outside the visible area.
    const int x = client.right - v + 1;
    const int y = client.bottom - s + 1;
    // Both edges are limited to x, where the vertical scroll bar's column begins. In a window so
    // narrow that x is less than the layer box's width, a and b both equal x, so the bar has no
    // width and the scroll bar is one pixel wide.
    const int a = std::min(std::min(0, x) + kLayerBoxWidth, x);
    const int b = std::min(a + (shown ? kInfoBarWidth : 0), x);
    MoveWindow(bar, a, y, b - a, s, TRUE);
    MoveWindow(scroll, b, y, x - b + 1, s, TRUE);
    UpdateDocumentScrollBars(documentWindow);
}

// Returns the bar's window and its client area less the insets; a bar of 200 by 17 gives 6, 3,
// 194, 14. The result is 0 with an empty rectangle when there is no bar or nothing is left inside
// the insets, as with a hidden bar of zero width.
HWND GetInfoTextRect(HWND documentWindow, RECT* out)
{
    if (!out)
        return 0;
    *out = RECT{0, 0, 0, 0};
    HWND bar = InfoBarOf(documentWindow);
    if (!bar)
        return 0;
    RECT client;
    GetClientRect(bar, &client);
    RECT area = client;
    area.left = static_cast<int16_t>(area.left + kInsetH);
    area.top = static_cast<int16_t>(area.top + kInsetV);
    area.right = static_cast<int16_t>(area.right - kInsetH);
    area.bottom = static_cast<int16_t>(area.bottom - kInsetV);
    if (area.right <= area.left || area.bottom <= area.top)
        return 0;
    *out = area;
    return bar;
}

void EraseInfoBar(HWND documentWindow)
{
    RECT area;
    HWND bar = GetInfoTextRect(documentWindow, &area);
    if (!bar)
        return;
    HDC dc = GetDC(bar);
    if (!dc)
        return;
    HBRUSH brush = CreateSolidBrush(kLightGrey);
    FillRect(dc, &area, brush);
    DeleteObject(brush);
    ReleaseDC(bar, dc);
}

// Draws in the active document's bar, within the area the caller passes; the rectangle fetched
// here only proves that the bar has room. The opaque option fills the area in the same call, so
// the previous text needs no separate erasing.
void ShowInfoText(const unsigned char* text, const RECT* area)
{
    RECT inside;
    HWND bar = GetInfoTextRect(0, &inside);
    if (!bar || !text || !area)
        return;
    HDC dc = GetDC(bar);
    if (!dc)
        return;
    HFONT font = GetPaletteFont();
    // Without a palette font the device context keeps its own font, and the null `old` skips the
    // restore below.
    HGDIOBJ old = font ? SelectObject(dc, font) : 0;
    SetBkColor(dc, kLightGrey);
    SetTextColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    const char* chars = reinterpret_cast<const char*>(text + 1);
    // With centred alignment this is the middle of the text and not its left edge: an area from 6
    // to 194 gives 100.
    int x = (area->left + area->right) / 2;
    ExtTextOut(dc, x, kTextTop, ETO_OPAQUE | ETO_CLIPPED, area, chars, text[0], nullptr);
    if (old)
        SelectObject(dc, old);
    ReleaseDC(bar, dc);
}

// An object with attachFlag set counts as unrotated even if it stores an angle. The answer decides
// whether item 5 shows the angle or the layer.
int16_t IsRotated(int16_t object)
{
    if (object < 2 || !IsObjectIdInUse(object))
        return 0;
    ObjectRecord* record = GetObjectRecord(object);
    return record->rotation != 0 && record->attachFlag == 0 ? 1 : 0;
}

// One selected object is described by its kind, several by their number, such as "3 Objects". The
// result is an empty counted string when nothing is selected or the kind has no name.
void DescribeSelection(unsigned char* out)
{
    if (!out)
        return;
    out[0] = 0;
    if (GetSelectionState() == kSelectionNone)
        return;
    int16_t count = CountSelected();
    char text[256] = {0};
    if (count == 1)
        DescribeObject(GetSelectedObject(0), text, sizeof text);
    else if (count > 1)
        std::snprintf(text, sizeof text, "%d %s", count, "Objects");
    SetCounted(out, text);
}

void ShowSelectionDescription()
{
    RECT area;
    if (!GetInfoTextRect(0, &area))
        return;
    unsigned char text[256];
    DescribeSelection(text);
    // An empty description leaves the text already in the bar untouched.
    if (text[0] != 0)
        ShowInfoText(text, &area);
}

// Builds one of six measurement texts for a single selected object and returns its length, or 0
// when the item number is out of range or the selection is not exactly one usable object. A line
// shows its length and angle in items 1 and 2, where other objects show area and length.
int16_t FormatInfoBarItem(int16_t item, char* out)
{
    if (!out)
        return 0;
    out[0] = 0;
    if (item < 1 || item > 6 || GetSelectionState() == kSelectionNone || CountSelected() != 1)
        return 0;
    int16_t object = GetSelectedObject(0);
    if (object < 2 || !IsObjectIdInUse(object))
        return 0;
    bool line = GetObjectRecord(object)->kind == kKindLine;
    LongRect bounds{};
    GetObjectLongRect(&bounds, object);
    switch (item) {
    case 1:
        if (line) {
            AppendString(out, kLengthText);
            AppendLength(out, object);
        } else {
            AppendArea(out, object);
        }
        break;
    case 2:
        if (line) {
            AppendLineAngle(out, object);
        } else {
            AppendString(out, kLengthText + 3);
            AppendLength(out, object);
        }
        break;
    case 3:
        AppendString(out, kLengthText + 4);
        AppendMeasurement(out, LongAbs(bounds.right - bounds.left));
        break;
    case 4:
        AppendString(out, kLengthText + 5);
        AppendMeasurement(out, LongAbs(bounds.bottom - bounds.top));
        break;
    case 5:
        // An unrotated object has no angle to show, so item 5 then gives the same layer text as
        // item 6.
        if (!IsRotated(object)) {
            AppendLayer(out, object);
            break;
        }
        AppendString(out, kLengthText + 6);
        AppendDegrees(out, DisplayAngle(GetObjectRecord(object)->rotation));
        break;
    default:
        AppendLayer(out, object);
        break;
    }
    return static_cast<int16_t>(std::strlen(out));
}

LRESULT INFOWINDOWPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        RECT client;
        GetClientRect(hwnd, &client);
        HPEN dark = CreatePen(PS_SOLID, 1, RGB(0x80, 0x80, 0x80));
        HPEN light = CreatePen(PS_SOLID, 1, RGB(0xFF, 0xFF, 0xFF));
        HGDIOBJ old = SelectObject(dc, dark);
        MoveTo(dc, client.left, client.top);
        LineTo(dc, client.right, client.top);
        HWND parent = GetParent(hwnd);
        RECT area;
        if (GetInfoTextRect(parent, &area)) {
            // The frame runs one pixel outside the text area, so filling that area with new text
            // never wipes it. Dark left and top edges with light right and bottom ones make it
            // look sunken. Each LineTo continues from the last point, also across the change of
            // pen.
            MoveTo(dc, area.left - 1, area.bottom);
            LineTo(dc, area.left - 1, area.top - 1);
            LineTo(dc, area.right, area.top - 1);
            SelectObject(dc, light);
            LineTo(dc, area.right, area.bottom);
            LineTo(dc, area.left - 1, area.bottom);
        }
        // The old pen goes back first, because GDI must not delete a pen that is still selected.
        SelectObject(dc, old);
        DeleteObject(dark);
        DeleteObject(light);
        EndPaint(hwnd, &paint);
        // The background was erased, so the text has to be drawn again, after the painting is
        // finished. This is limited to the active document because ShowInfoText draws only in that
        // window's bar.
        if (parent == GetActiveDocWindow())
            FinishDragReadout();
        return 0;
    }
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH brush = CreateSolidBrush(kLightGrey);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        DeleteObject(brush);
        // A nonzero answer tells Windows that the background is already erased.
        return 1;
    }
    case WM_LBUTTONDOWN:
        // With one object selected its description is shown and the pop-up
        // of its measurements (TrackPalettePopupAt) opens here, its choice
        // placed as text (PlaceInfoItem), once the palette pop-ups are built.
        if (GetSelectionState() != kSelectionNone && CountSelected() == 1)
            ShowSelectionDescription();
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
