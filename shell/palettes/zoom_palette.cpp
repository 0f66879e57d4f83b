/*
 * Shows and sets the view scale as a percentage through a row of cells, a slider and the toolbox's
 * zoom box, with one window procedure answering for them. Cells stand for exact powers of two, the
 * slider for log2 units, and the conversion functions link both to a Fixed scale. A slider
 * position has no cell of its own: it waits in gSliderChoice and travels through the palette
 * messages as cell 0 until it is applied or forgotten. ApplyScale takes a chosen scale to the
 * view: it stores the scale, refreshes the displays that read it back, then zooms.
 */
#include "shell/palettes/zoom_palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/app_globals.h"
#include "core/events.h"
#include "core/extended.h"
#include "render/zoom_refresh.h"
#include "shell/app/interface_drawing.h"
#include "shell/dialogs/popup_box.h"
#include "shell/floating/default_palette_proc.h"
#include "shell/floating/float_slider.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "shell/floating/palette_protocol.h"
#include "shell/palettes/attribute_boxes.h"
#include "shell/palettes/toolbox.h"
#include "shell/palettes/zoom_box_track.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

constexpr uint16_t kZoomWindowFlags = 0x0411;
constexpr UINT kZoomTitle = 132;
constexpr UINT kZoomSliderCaption = 133;
constexpr int32_t kZoomPaletteId = 267;
constexpr int16_t kZoomLayoutFlags = 21;
constexpr int16_t kZoomCellWidth = 33;
constexpr int16_t kZoomCellHeight = 17;
constexpr int16_t kLabelWidth = 48;
constexpr int16_t kLabelHeight = 15;
constexpr uint16_t kSliderId = 10;
constexpr uint16_t kValueLabelId = 11;
constexpr uint16_t kCaptionLabelId = 12;
constexpr uint16_t kThumbWidth = 7;
constexpr int16_t kThumbBitmap = 350;
constexpr int16_t kMovingThumbBitmap = 351;
constexpr int16_t kMinusBitmap = 402;
constexpr int16_t kPlusBitmap = 404;
constexpr int16_t kEndBitmapWidth = 9;
// Cells 1 to 5 reduce and cells 7 to 11 enlarge.
constexpr int16_t kCellOfScaleOne = 6;
constexpr int16_t kGauges = 10;
// Counted from the slider's left edge, which PlaceSlider puts at 61: 61 + 20 = 81, the label's 48
// plus one cell of 33. The tenth gauge stands at 20 + 9 x 33 = 317. A change to the label, the
// cell width or the slider's place must be matched here.
constexpr int16_t kFirstGauge = 20;
constexpr int16_t kEndBand = 4;

char gZoomTitle[32];
// The slider value of the last press on the slider; a cell 0 stands for it.
int16_t gSliderChoice = kSliderNoValue;

// The slider is a child of the content's parent, not of the content, so it is looked up there; 0
// when a link is absent.
HWND SliderOf(HWND content)
{
    HWND parent = content != 0 ? GetParent(content) : 0;
    return parent != 0 ? GetDlgItem(parent, kSliderId) : 0;
}

HWND ToolboxZoomBox()
{
    HWND toolbox = static_cast<HWND>(GetAppGlobalShort(kAppGlobalToolboxWindow));
    return toolbox != 0 ? GetDlgItem(toolbox, kZoomBoxId) : 0;
}

// Without a content window only the layout is filled in. With one, the margins keep room for the
// label and the slider row, and the slider is created.
void Describe(HWND content, LPARAM lParam)
{
    auto* layout = reinterpret_cast<PaletteLayout*>(lParam);
    if (layout == nullptr)
        return;
    // One reading serves both the cell and the slider. At 1.5 no cell matches, so the layout gets
    // cell 0, while the slider starts at round(0.585 x 3276) = 1916.
    Fixed scale = GetViewScale();
    *layout = PaletteLayout{kZoomLayoutFlags, kZoomCells, kZoomCells, 1, kZoomCellWidth, kZoomCellHeight,
                            ZoomCellOfScale(scale)};
    if (content == 0)
        return;
    SetWindowWord(content, kContentWordLeftMargin, kLabelWidth);
    SetWindowWord(content, kContentWordBottomMargin, kLabelHeight);
    SliderRecord slider{kSliderId,
                        kValueLabelId,
                        kCaptionLabelId,
                        ZoomSliderValueOfScale(scale),
                        -kZoomSliderLimit,
                        kZoomSliderLimit,
                        kThumbWidth,
                        content,
                        MAKEINTRESOURCE(kZoomSliderCaption)};
    CreateSlider(content, &slider);
}

// The slider row below the cells, in the parent's coordinates.
void PlaceSlider(HWND content)
{
    HWND parent = GetParent(content);
    if (parent == 0)
        return;
    // The slider and its labels are placed in the parent's coordinates, so the content's screen
    // position is converted before the offsets are added.
    RECT at;
    GetWindowRect(content, &at);
    RectScreenToClient(parent, &at);
    auto place = [&](uint16_t id, int x, int width) {
        if (HWND child = GetDlgItem(parent, id))
            MoveWindow(child, at.left + x, at.top + kZoomCellHeight, width, 13, TRUE);
    };
    place(kSliderId, 61, 339);
    place(kValueLabelId, 3, 30);
    place(kCaptionLabelId, 33, 12);
}

// Draws the title at the left and a dividing line down the full height. The font and background
// mode are put back because the DC is the caller's.
void PaintLabel(HWND content, HDC dc)
{
    RECT client;
    GetClientRect(content, &client);
    MoveTo(dc, kLabelWidth, 0);
    LineTo(dc, kLabelWidth, client.bottom);
    RECT label{0, 0, kLabelWidth, kLabelHeight};
    HGDIOBJ font = SelectObject(dc, GetPaletteFont());
    int mode = SetBkMode(dc, TRANSPARENT);
    LoadProgramString(kZoomTitle, gZoomTitle, sizeof gZoomTitle);
    DrawTextCentered(dc, &label, gZoomTitle, static_cast<int16_t>(std::strlen(gZoomTitle)));
    SetBkMode(dc, mode);
    SelectObject(dc, font);
}

void DrawPercent(HDC dc, const RECT* rect, Fixed scale)
{
    char text[24];
    int16_t length = FormatZoomPercent(scale, text);
    HGDIOBJ font = SelectObject(dc, GetPaletteFont());
    int mode = SetBkMode(dc, TRANSPARENT);
    DrawTextCentered(dc, rect, text, length);
    SetBkMode(dc, mode);
    SelectObject(dc, font);
}

void DrawCell(HWND content, int16_t cell, const RECT* rect)
{
    if (rect == nullptr || cell < 1 || cell > kZoomCells)
        return;
    HDC dc = GetDC(content);
    if (dc == 0)
        return;
    FillRect(dc, rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawPercent(dc, rect, ZoomScaleOfCell(cell));
    ReleaseDC(content, dc);
}

// The box's face: the minus and plus ends and the scale between them.
void DrawBoxFace(HWND box, HDC dc, const RECT* rect)
{
    if (dc == 0 || rect == nullptr)
        return;
    DrawZoomBoxEnd(dc, rect, kZoomBoxMinusEnd, false);
    DrawZoomBoxEnd(dc, rect, kZoomBoxPlusEnd, false);
    RECT middle{static_cast<int16_t>(rect->left + kEndBitmapWidth), rect->top,
                static_cast<int16_t>(rect->right - kEndBitmapWidth), rect->bottom};
    FillRect(dc, &middle, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Selecting the stock pen yields the DC's own pen, which has to be back in the DC before the
    // grey pen can be deleted.
    HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    SelectObject(dc, grey);
    MoveTo(dc, middle.left, middle.bottom - 2);
    LineTo(dc, middle.right, middle.bottom - 2);
    SelectObject(dc, pen);
    DeleteObject(grey);
    // The number is centred in the space above the grey line.
    RECT text = middle;
    text.bottom = static_cast<int16_t>(text.bottom - 2);
    DrawPercent(dc, &text, GetViewScale());
    (void)box;
}

// The slider's track: a white frame and end bands with a gauge below each
// boundary between two cells.
void DrawTrack(const SliderDrawRecord* record)
{
    if (record == nullptr || record->dc == 0)
        return;
    HDC dc = record->dc;
    // Lets RestoreDC undo the narrowed clip region, so the caller's DC comes back as it was.
    SaveDC(dc);
    IntersectClipRect(dc, record->clip.left, record->clip.top, record->clip.right, record->clip.bottom);
    const RECT& client = record->client;
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    FrameRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT band{client.left, client.top, static_cast<int16_t>(client.left + kEndBand), client.bottom};
    FillRect(dc, &band, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    band = RECT{static_cast<int16_t>(client.right - kEndBand), client.top, client.right, client.bottom};
    FillRect(dc, &band, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    int middle = (client.top + client.bottom) / 2;
    for (int i = 0; i < kGauges; ++i) {
        // For x = 20 the black frame covers columns 18 to 21, with a white column at 19 and a grey
        // one at 20 inside. In a track 13 high the middle is 6 and the frame takes rows 3 to 9.
        int x = kFirstGauge + i * kZoomCellWidth;
        RECT gauge{static_cast<int16_t>(x - 2), static_cast<int16_t>(middle - 3), static_cast<int16_t>(x + 2),
                   static_cast<int16_t>(middle + 4)};
        FrameRect(dc, &gauge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        RECT white{static_cast<int16_t>(x - 1), static_cast<int16_t>(middle - 2), static_cast<int16_t>(x),
                   static_cast<int16_t>(middle + 3)};
        FillRect(dc, &white, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        RECT grey{static_cast<int16_t>(x), white.top, static_cast<int16_t>(x + 1), white.bottom};
        FillRect(dc, &grey, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    }
    RestoreDC(dc, -1);
}

void DrawThumb(const SliderDrawRecord* record, bool moving)
{
    if (record == nullptr || record->dc == 0)
        return;
    RECT thumb;
    if (!GetSliderThumbRect(record->slider, &thumb))
        return;
    DrawResourceBitmapAt(record->dc, POINT{thumb.left, thumb.top}, moving ? kMovingThumbBitmap : kThumbBitmap);
}

// A hit test over the slider moves it and stands for cell 0 with the
// slider's value; anywhere else the slider's choice is forgotten.
LRESULT HitTest(HWND content, LPARAM lParam)
{
    // The halves are read as signed, so a point left of or above the window stays negative instead
    // of turning into a large coordinate.
    POINT point{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    HWND slider = SliderOf(content);
    if (slider != 0 && IsWindowVisible(slider)) {
        RECT rect;
        GetWindowRect(slider, &rect);
        RectScreenToClient(content, &rect);
        // Only the height is checked here; SliderTrackPoint judges the rest. A point it refuses
        // goes on to the default hit test and drops the choice.
        if (point.y >= rect.top && point.y < rect.bottom) {
            POINT inSlider{static_cast<int16_t>(point.x - rect.left), static_cast<int16_t>(point.y - rect.top)};
            if (SliderTrackPoint(slider, inSlider)) {
                gSliderChoice = GetSliderValue(slider);
                return 0;
            }
        }
    }
    gSliderChoice = kSliderNoValue;
    return DefPaletteProc(content, kPaletteHitTest, 0, lParam);
}

// A cell, or cell 0 for the slider's choice, as a scale; 0 for none.
Fixed ScaleOfChoice(int16_t cell)
{
    if (cell >= 1 && cell <= kZoomCells)
        return ZoomScaleOfCell(cell);
    // A choice of 4914 is 4914 / 3276 = 1.5 powers of two, a scale of about 2.83.
    if (cell == 0 && gSliderChoice != kSliderNoValue)
        return ZoomScaleOfSliderValue(gSliderChoice);
    return 0;
}

// The scale is stored first because UpdateZoomBoxDisplay reads it back from the view. Zero, the
// answer for no choice, changes nothing.
void ApplyScale(Fixed scale)
{
    if (scale <= 0)
        return;
    SetViewScale(scale);
    UpdateZoomBoxDisplay();
    ZoomAboutCenter(scale);
}

LRESULT SetValue(HWND content, WPARAM wParam, LPARAM lParam)
{
    // With a linked window the default procedure takes over and the slider's choice is left
    // standing. Otherwise the choice is used once and cleared, so a later cell 0 sets nothing.
    if (PaletteGetLinkedWindow(content) != 0)
        return DefPaletteProc(content, kPaletteSetValue, wParam, lParam);
    ApplyScale(ScaleOfChoice(static_cast<int16_t>(wParam)));
    gSliderChoice = kSliderNoValue;
    return 0;
}

// A press on the slider of a floating zoom palette: the slider follows the
// pointer until the release, and a release on it sets its scale.
void TrackSliderPress(HWND content)
{
    HWND slider = SliderOf(content);
    if (slider == 0)
        return;
    HWND previous = SetCapture(content);
    gSliderChoice = kSliderNoValue;
    do {
        POINT cursor;
        GetCursorPos(&cursor);
        ScreenToClient(slider, &cursor);
        // Judged anew on each pass, so the last position before the release counts: moving off the
        // slider drops the choice, moving back makes a new one.
        gSliderChoice = SliderTrackPoint(slider, cursor) ? GetSliderValue(slider) : kSliderNoValue;
    } while (PumpMessagesUntilClick() != 0);
    ReleaseCapture();
    if (previous != 0)
        SetCapture(previous);
    if (gSliderChoice == kSliderNoValue) {
        // Released off the slider: the thumb returns to the view's current scale.
        SetSliderValue(slider, ZoomSliderValueOfScale(GetViewScale()), TRUE);
        return;
    }
    // Cell 0 makes ScaleOfChoice read gSliderChoice, which therefore must still be set here.
    SendMessage(content, kPaletteSetValue, 0, 0);
}

bool OnSlider(HWND content, LPARAM lParam)
{
    HWND slider = SliderOf(content);
    if (slider == 0 || !IsWindowVisible(slider))
        return false;
    RECT rect;
    GetWindowRect(slider, &rect);
    // The slider is the content's sibling, so its rectangle goes through screen coordinates before
    // it is compared with the content's point.
    RectScreenToClient(content, &rect);
    POINT point{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    return PtInRect(&rect, point) != 0;
}

// A pop-up palette ends without a value for the slider (it names no cell):
// a slider choice still standing when the pop-up goes is applied then.
void ApplyPopupSliderChoice(HWND content)
{
    if (gSliderChoice == kSliderNoValue || !IsPopupMenuWindow(GetParent(content)))
        return;
    Fixed scale = ZoomScaleOfSliderValue(gSliderChoice);
    // Cleared before the scale is applied, so that whatever runs inside ApplyScale finds no choice
    // standing.
    gSliderChoice = kSliderNoValue;
    ApplyScale(scale);
}

} // namespace

// Only an exact match counts: 2 gives cell 7, but 1.5 gives 0 although it lies between cells 6 and
// 7.
int16_t ZoomCellOfScale(Fixed scale)
{
    if (scale <= 0)
        return 0;
    for (int16_t cell = 1; cell <= kZoomCells; ++cell)
        if (ZoomScaleOfCell(cell) == scale)
            return cell;
    return 0;
}

Fixed ZoomScaleOfCell(int16_t cell)
{
    // Cell 8 shifts left by 2 for a scale of 4, cell 3 right by 3 for 0.125. The caps bound the
    // shift for numbers outside the palette's cells.
    int shift = cell - kCellOfScaleOne;
    if (shift >= 0)
        return kFixedOne << std::min(shift, 14);
    return kFixedOne >> std::min(-shift, 16);
}

int16_t ZoomSliderValueOfScale(Fixed scale)
{
    // Zero and negative scales have no logarithm and take the slider's low end.
    if (scale <= 0)
        return -kZoomSliderLimit;
    // Scale 2 gives 3276 and 0.5 gives -3276. Scale 64 would give 19656 and is held at 16380, the
    // value of cell 11; the clamp must precede the narrowing to int16_t.
    long double value = std::round(Fix2X(Log2OfScale(scale)) * kZoomSliderUnits);
    value = std::clamp<long double>(value, -kZoomSliderLimit, kZoomSliderLimit);
    return static_cast<int16_t>(value);
}

Fixed ZoomScaleOfSliderValue(int16_t value)
{
    // The division is done in long double to keep the fraction: 1638 gives 0.5 and a scale of
    // about 1.414, where an integer division would give 0.
    return ScaleFromLog2(X2Fix(static_cast<long double>(value) / kZoomSliderUnits));
}

int16_t FormatZoomPercent(Fixed scale, char* out)
{
    if (out == nullptr)
        return 0;
    long double percent = Fix2X(scale) * 100;
    // A hundred times the scale can exceed what a Fixed holds, so the percentage is capped before
    // it is converted.
    Fixed value = X2Fix(std::min<long double>(percent, 32767));
    FixedToText(value, out, 10000, 0);
    int16_t length = TrimDecimalZeros(out);
    bool separator = false;
    int digits = 0;
    int16_t cut = length;
    for (int16_t i = 0; i < length; ++i) {
        bool digit = out[i] >= '0' && out[i] <= '9';
        // Whatever is neither a digit nor a minus counts as the separator, so a comma works like a
        // point.
        if (!digit && out[i] != '-')
            separator = true;
        if (digit)
            ++digits;
        // Digits on both sides count. 1.5625 is cut to 1.562 without rounding; 1131.37 is cut
        // right after its separator, since four digits have already passed.
        if (separator && digits >= 4) {
            cut = static_cast<int16_t>(i + 1);
            break;
        }
    }
    out[cut] = '\0';
    // Turns the 1131. of such a cut into 1131.
    if (cut > 0 && separator && !(out[cut - 1] >= '0' && out[cut - 1] <= '9'))
        out[--cut] = '\0';
    return cut;
}

// Both displays take the scale from the view, so it must be stored before this call.
void UpdateZoomBoxDisplay()
{
    if (HWND box = ToolboxZoomBox())
        NotifyPopupBoxChanged(box);
    if (HWND content = FindPaletteContent(ZoomBoxPaletteProc))
        SetSliderValue(SliderOf(content), ZoomSliderValueOfScale(GetViewScale()), TRUE);
}

LRESULT ZoomBoxPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Holds a cell only for the messages that pass one; others carry a DC, a flag or a slider
    // value in wParam.
    int16_t cell = static_cast<int16_t>(wParam);
    switch (message) {
    case kPaletteFillRecord:
        FillPaletteRecord(window, lParam, kZoomWindowFlags, kZoomTitle, gZoomTitle, sizeof gZoomTitle,
                          kZoomPaletteId);
        return 0;
    case kPaletteDescribe:
        Describe(window, lParam);
        return 0;
    case WM_SIZE: {
        LRESULT result = DefPaletteProc(window, message, wParam, lParam);
        // Placed after the default handling, from the rectangle the content then has.
        PlaceSlider(window);
        return result;
    }
    case kPalettePaint: {
        LRESULT result = DefPaletteProc(window, message, wParam, lParam);
        HDC dc = static_cast<HDC>(LOWORD(lParam));
        if (dc != 0)
            PaintLabel(window, dc);
        return result;
    }
    case kPaletteDrawCell:
        DrawCell(window, cell, reinterpret_cast<const RECT*>(lParam));
        return 0;
    case kPaletteTrackHighlight: {
        LRESULT result = DefPaletteProc(window, message, wParam, lParam);
        // The slider follows the highlighted cell: cell 8 gives 2 x 3276 = 6552, and cells 1 and
        // 11 give exactly the two limits.
        if (cell >= 1 && cell <= kZoomCells)
            SetSliderValue(SliderOf(window), static_cast<int16_t>((cell - kCellOfScaleOne) * kZoomSliderUnits), TRUE);
        return result;
    }
    case kPaletteHitTest:
        return HitTest(window, lParam);
    case WM_LBUTTONDOWN:
        if (!OnSlider(window, lParam))
            return DefPaletteProc(window, message, wParam, lParam);
        // A press on the slider goes to DefFloatChildProc instead of the palette's default, then
        // stays in the tracking loop until the release.
        DefFloatChildProc(window, message, wParam, lParam);
        TrackSliderPress(window);
        return 0;
    case WM_DESTROY:
        // Runs before the default handling, while the parent can still be asked whether it is a
        // pop-up.
        ApplyPopupSliderChoice(window);
        return DefPaletteProc(window, message, wParam, lParam);
    case kPaletteGetValue:
        if (PaletteGetLinkedWindow(window) != 0)
            return DefPaletteProc(window, message, wParam, lParam);
        // A scale between two powers of two answers 0, no cell.
        return ZoomCellOfScale(GetViewScale());
    case kPaletteSetValue:
        return SetValue(window, wParam, lParam);
    case kPaletteRefresh:
        if (HWND floating = GetParent(window))
            PaletteNotifyIfChanged(floating);
        // Moved whether or not the cell changed: going from 1.3 to 1.4 keeps cell 0 but shifts the
        // slider.
        SetSliderValue(SliderOf(window), ZoomSliderValueOfScale(GetViewScale()), TRUE);
        return 0;
    case kPaletteReadVariable: {
        auto* out = reinterpret_cast<Fixed*>(lParam);
        if (out == nullptr)
            return 0;
        *out = GetViewScale();
        return 1;
    }
    case kPaletteWriteVariable: {
        const auto* in = reinterpret_cast<const Fixed*>(lParam);
        if (in != nullptr)
            ApplyScale(*in);
        return 1;
    }
    case kPaletteVariableToCell: {
        const auto* in = reinterpret_cast<const Fixed*>(lParam);
        return in != nullptr ? ZoomCellOfScale(*in) : 0;
    }
    case kPaletteCellToVariable: {
        auto* out = reinterpret_cast<Fixed*>(lParam);
        // The choice is read before it is cleared, and it is used up even when nothing gets
        // stored. The answer is 1 only when a scale was written.
        Fixed scale = ScaleOfChoice(cell);
        gSliderChoice = kSliderNoValue;
        if (out == nullptr || scale == 0)
            return 0;
        *out = scale;
        return 1;
    }
    case kPaletteDrawBoxValue:
        DrawBoxFace(window, static_cast<HDC>(wParam), reinterpret_cast<const RECT*>(lParam));
        return DefPaletteProc(window, message, wParam, lParam);
    case kPaletteBoxClick:
        TrackZoomBox(window, POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))});
        return 0;
    case kSliderDrawTrack:
        DrawTrack(reinterpret_cast<const SliderDrawRecord*>(lParam));
        return 0;
    case kSliderDrawThumb:
        // A nonzero wParam asks for the thumb as it looks while moving.
        DrawThumb(reinterpret_cast<const SliderDrawRecord*>(lParam), wParam != 0);
        return 0;
    case kSliderValueText: {
        // The buffer must have the 24 characters that FormatZoomPercent needs.
        char* text = reinterpret_cast<char*>(lParam);
        if (text != nullptr)
            FormatZoomPercent(ZoomScaleOfSliderValue(static_cast<int16_t>(wParam)), text);
        return 0;
    }
    default:
        return DefPaletteProc(window, message, wParam, lParam);
    }
}
