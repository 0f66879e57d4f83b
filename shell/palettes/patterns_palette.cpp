// The Patterns palette procedure and the values of its boxes.
#include "shell/palettes/patterns_palette.h"

#include "text/attribute_changes.h"
#include "core/app_globals.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "render/interface_services_system.h"
#include "shell/app/interface_drawing.h"
#include "shell/app/three_d_objects.h"
#include "shell/dialogs/popup_box.h"
#include "shell/floating/default_palette_proc.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "shell/floating/palette_protocol.h"
#include "shell/palettes/pattern_brushes.h"
#include "shell/palettes/patterns_grey_slider.h"
#include "shell/palettes/patterns_palette_caches.h"
#include "shell/palettes/patterns_palette_header.h"
#include "shell/palettes/palette_editor_tool.h"
#include "core/four_char_code.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include <cstdio>
#include "win/gdi.h"
#include "win/user.h"

namespace {

// These are indexes for GetAppGlobalShort and SetAppGlobalShort; the 153 below is such an index
// too and has nothing to do with the grey pattern values.
constexpr int32_t kVarPenPattern = 4;
constexpr int32_t kVarPatternCount = 45;
constexpr int32_t kVarFillPattern = 153;
constexpr uint16_t kPatternsWindowFlags = 1045;
constexpr UINT kPatternsTitle = 128;
constexpr int32_t kPatternsPaletteId = 261;
constexpr int16_t kNoPatternBitmap = 55;
constexpr int kPenBand = 3;

char gPatternsTitle[32];


// No box counts as a fill box, so a palette without one reads and writes the current fill pattern.
bool IsPenBox(HWND box)
{
    return box != 0 && GetWindowWord(box, GWW_ID) == static_cast<WORD>(kPenPatternBox);
}


void FillPattern(HDC dc, const RECT* rect, int16_t value)
{
    if (value == 0) {
        FillRect(dc, rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // Combined by AND over white, the bitmap's white pixels leave the ground as it is and its
        // black ones show.
        DrawResourceBitmapCentered(dc, rect, ProgramResourceInstance(), kNoPatternBitmap, SRCAND);
        return;
    }
    HBRUSH brush = CreateFillPatternBrush(value);
    if (brush == 0)
        return;
    // A pattern brush takes its colours from the DC: set bits in the text colour, clear bits in
    // the background colour. Both are fixed here to black on white and put back afterwards, as the
    // DC belongs to the caller.
    COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
    FillRect(dc, rect, brush);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    DeleteObject(brush);
}

// Draws one frame moved inwards by inset on all four sides; MarkCell nests two by calling it with
// 0 and 1.
void FrameOne(HDC dc, const RECT* rect, int inset, COLORREF colour)
{
    RECT r{static_cast<int16_t>(rect->left + inset), static_cast<int16_t>(rect->top + inset),
           static_cast<int16_t>(rect->right - inset), static_cast<int16_t>(rect->bottom - inset)};
    HBRUSH brush = CreateSolidBrush(colour);
    FrameRect(dc, &r, brush);
    DeleteObject(brush);
}

// While the grid is painted into the cache, cells and their frames are drawn
// into its DC.
HDC gGridDC = 0;

// Answers the cache's DC while the grid is being cached, else a fresh window DC. Each call needs
// its ReleaseCellDC, which tells the two apart: the cache's DC is not from GetDC and has to stay
// open for the next cell.
HDC CellDC(HWND content)
{
    return gGridDC != 0 ? gGridDC : GetDC(content);
}

void ReleaseCellDC(HWND content, HDC dc)
{
    if (dc != gGridDC)
        ReleaseDC(content, dc);
}

// Marked: two nested blue frames; unmarked: a white outer and a black inner.
void MarkCell(HWND content, int16_t cell, bool marked)
{
    RECT rect{};
    // A cell for which the palette gives no rectangle is passed over without drawing.
    if (!PaletteGetItemRect(content, cell, &rect))
        return;
    HDC dc = CellDC(content);
    if (dc == 0)
        return;
    FrameOne(dc, &rect, 0, marked ? RGB(0, 0, 255) : RGB(255, 255, 255));
    FrameOne(dc, &rect, 1, marked ? RGB(0, 0, 255) : RGB(0, 0, 0));
    ReleaseCellDC(content, dc);
}

constexpr FourCharCode kPatternEditor = FourCharCodeOf("PEdt");

// The torn-off palette of a box, 0 when none.
HWND TornOffContent(HWND box)
{
    // Only a box with a palette procedure is asked for its palette.
    if (box == 0 || PopupBoxPaletteProc(box) == nullptr)
        return 0;
    HWND floating = static_cast<HWND>(SendMessage(box, kPaletteGetBoxPalette, 0, 0));
    // The handle the box answers may belong to a window that is gone, so it is tested before its
    // content is fetched.
    return floating != 0 && IsWindow(floating) ? FloatContentWindow(floating) : 0;
}

// Answers -1 when there is no linked box or no single value, as with several objects selected. -1
// is neither 0 (none) nor a grey, so ShowLinkedGrey then blanks the slider.
int16_t LinkedValue(HWND content)
{
    int16_t value = -1;
    HWND box = PatternsFirstBox(content);
    if (box == 0 || !GetPatternPopupValue(box, 1, &value))
        return -1;
    return value;
}

void ShowLinkedGrey(HWND content)
{
    ShowGreyOfPattern(content, LinkedValue(content));
}

// The part of the client area that the cells have to themselves: right of the left margin, below
// the header and above the slider strip. PaintPatterns caches exactly this rectangle, so the
// header and slider never enter the grid cache.
RECT GridArea(HWND content)
{
    RECT grid;
    GetClientRect(content, &grid);
    grid.left = static_cast<int16_t>(grid.left + GetWindowWord(content, kContentWordLeftMargin));
    grid.top = static_cast<int16_t>(grid.top + GetWindowWord(content, kContentWordTopMargin));
    grid.bottom = static_cast<int16_t>(grid.bottom - kPatternsSliderStrip);
    return grid;
}

// The header, then the grid: copied back from the cache when it holds this
// window's grid at this size, else drawn and kept; then the current mark.
void PaintPatterns(HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (dc == 0)
        return;
    DrawPatternsHeader(window, dc);
    const RECT grid = GridArea(window);
    const WPARAM value = static_cast<WPARAM>(PaletteGetValue(window));
    SavedBitsRecord* cache = PatternsGridCache();
    if (PatternsGridCacheWindow() != window || !RestoreChildWindowBits(cache, window, &grid)) {
        // The cache is shared by the palettes, so another window's grid is thrown away before this
        // one is drawn.
        FreePatternsGridCache();
        // The grid is drawn off the screen, so that nothing lying over the
        // palette gets into the cache.
        HDC memory = CreateWhiteOffscreenDC(cache, &grid, dc);
        if (memory != 0) {
            // Cells are drawn at their window coordinates, while the bitmap holds only the grid.
            // Moving the origin makes the two agree: with grid.top at 30, a cell at y = 30 lands
            // on row 0 of the bitmap.
            SetWindowOrg(memory, grid.left, grid.top);
            // From here the cell and frame messages draw into the bitmap, since their handlers ask
            // CellDC for their DC.
            gGridDC = memory;
        }
        SendMessage(window, kPalettePaint, 0, static_cast<LPARAM>(memory != 0 ? memory : dc));
        // Sent while gGridDC is still set, so the current cell goes into the cache with its plain
        // frame. A cached mark would come back on a later paint, after the value had moved to
        // another cell.
        SendMessage(window, kPaletteUnhighlight, value, 0);
        // Cleared before the highlight below, which has to reach the screen and not the cache.
        gGridDC = 0;
        if (memory != 0) {
            EndOffscreenDC(cache, memory, window, &grid);
            // The owner is recorded only once the bitmap is finished; later paints compare it
            // before they copy.
            SetPatternsGridCacheWindow(window);
            RestoreChildWindowBits(cache, window, &grid);
        }
    }
    // The mark is drawn last and on the screen only, on both paths, so that one cached grid serves
    // for any value.
    SendMessage(window, kPaletteHighlight, value, 0);
    EndPaint(window, &ps);
}

// A press on the other toolbox box's swatch links the palette to that box.
LRESULT OnPress(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The casts keep the sign of coordinates left of or above the window.
    POINT point{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    int16_t swatch = PatternsSwatchAt(window, point);
    if (swatch == 0)
        return DefPaletteProc(window, message, wParam, lParam);
    // Only swatch 2 stands for another box. A press on a different swatch changes nothing, but it
    // still does not reach the grid's handling.
    HWND other = swatch == 2 ? PatternsSecondBox(window) : 0;
    if (other != 0) {
        // The link is changed first, because the slider and the header are then redrawn from the
        // boxes as linked now.
        PaletteLinkControl(window, other);
        PaletteNotifyIfChanged(GetParent(window));
        ShowLinkedGrey(window);
        HDC dc = GetDC(window);
        if (dc != 0) {
            DrawPatternsHeader(window, dc);
            ReleaseDC(window, dc);
        }
    }
    // Goes to the floating window's default and not to DefPaletteProc, so the press is not taken
    // for a click on a cell.
    return DefFloatChildProc(window, message, wParam, lParam);
}

// While a click is tracked the slider answers the cell of its grey; off it,
// the slider shows the linked box's grey again.
LRESULT HitTest(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    POINT point{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    // A cell number is never 0 on the slider, so 0 can mean that the point is off it or the slider
    // has no value.
    if (int16_t grey = GreySliderCellAt(window, point))
        return grey;
    ShowLinkedGrey(window);
    return DefPaletteProc(window, message, wParam, lParam);
}

// The linked box takes the cell's value; the mark moves from the cell of the
// value it had, and the slider follows.
LRESULT SetLinkedValue(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Read before the default procedure changes the value. The unsigned type matters as well: a
    // negative value would spread its sign over the high word of the message below, where 0x10000
    // has to stand alone.
    const auto before = static_cast<uint16_t>(PaletteGetValue(window));
    DefPaletteProc(window, message, wParam, lParam);
    // The value is read back and not taken from wParam, so the mark goes to what the palette
    // really holds.
    int16_t now = PaletteGetValue(window);
    // The new cell travels in wParam and the old one in the low word of lParam: moving from cell 3
    // to cell 7 sends 7 and 0x10003.
    SendMessage(window, kPaletteMoveMark, static_cast<WPARAM>(now), 0x10000 | before);
    PaletteLayout layout{};
    // The layout is read, changed in its value alone and written back, which keeps its other
    // fields.
    GetPaletteWindowWords(window, &layout);
    layout.value = now;
    SetPaletteLayout(window, &layout);
    ShowLinkedGrey(window);
    return 0;
}

}  // namespace

// Draws the face of a box: a fill box is all pattern, a pen box shows the pattern as a band
// between two light strips. With kPenBand at 3, a face 20 high has strips of 3 and a band of 14.
void DrawPatternBoxFace(HDC dc, const RECT* rect, int16_t value, bool penBox)
{
    if (dc == 0 || rect == nullptr)
        return;
    if (!penBox) {
        FillPattern(dc, rect, value);
        return;
    }
    HBRUSH light = LightBrush() ? LightBrush() : static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    RECT above{rect->left, rect->top, rect->right, static_cast<int16_t>(rect->top + kPenBand)};
    RECT band{rect->left, static_cast<int16_t>(rect->top + kPenBand), rect->right,
              static_cast<int16_t>(rect->bottom - kPenBand)};
    RECT below{rect->left, static_cast<int16_t>(rect->bottom - kPenBand), rect->right, rect->bottom};
    FillRect(dc, &above, light);
    FillRect(dc, &below, light);
    // A face of 6 pixels or less has no room left between the strips, and an upside-down rectangle
    // must not be filled.
    if (band.bottom > band.top)
        FillPattern(dc, &band, value);
}

// Looks in three places in turn: the box's own variable, then the selected object if fromSelection
// is set, then the current pen or fill pattern. Answers 1 when out was written.
// SetPatternPopupValue goes through the same places, so a change made there is found here again.
int16_t GetPatternPopupValue(HWND box, int16_t fromSelection, int16_t* out)
{
    if (out == nullptr)
        return 0;
    if (const auto* own = static_cast<const int16_t*>(GetPopupBoxData(box))) {
        *out = *own;
        return 1;
    }
    if (fromSelection && AnyObjectSelected()) {
        // With several objects selected there is no one pattern to show; the answer is 0 and out
        // stays as it was, so callers preset it or test the result.
        const ObjectRecord* record = CountSelected() == 1 ? GetObjectRecord(GetSelectedObject(0)) : nullptr;
        if (record == nullptr)
            return 0;
        *out = IsPenBox(box) ? record->penPattern : record->fillPattern;
        return 1;
    }
    *out = GetAppGlobalShort(IsPenBox(box) ? kVarPenPattern : kVarFillPattern);
    return 1;
}

// Writes to the first place that applies: the box's own variable, the selected objects, or the
// current pattern. The unnamed second argument has no effect, and a selection takes the value even
// when the caller passed 0 for it.
void SetPatternPopupValue(HWND box, int16_t, int16_t value)
{
    // A box with its own variable reports the change and stops here, leaving selection, current
    // pattern and torn-off slider alone.
    if (auto* own = static_cast<int16_t*>(GetPopupBoxData(box))) {
        *own = value;
        NotifyPopupBoxChanged(box);
        return;
    }
    if (AnyObjectSelected()) {
        // The selection takes the value through the current pattern, which
        // stays as it was.
        int32_t variable = IsPenBox(box) ? kVarPenPattern : kVarFillPattern;
        int16_t current = GetAppGlobalShort(variable);
        // ApplyToSelection gets no pattern as an argument, so the value is lent to it through the
        // global. With 2 current and 5 chosen, the global is 5 during the call and 2 again after
        // it.
        SetAppGlobalShort(variable, value);
        ApplyToSelection(IsPenBox(box) ? 3 : 1);
        SetAppGlobalShort(variable, current);
    } else {
        SetAppGlobalShort(IsPenBox(box) ? kVarPenPattern : kVarFillPattern, value);
        if (box != 0)
            InvalidateRect(box, nullptr, FALSE);
    }
    // The box's torn-off palette may be open; its slider moves to the new grey, or goes blank for
    // any other pattern.
    if (HWND content = TornOffContent(box))
        ShowGreyOfPattern(content, value);
}

// Serves both the palette's content window and the pop-up boxes, so window is a box in the
// messages that draw a box or read and write its variable. Cells are numbered from 1 and cell 1 is
// the pattern value 0, so a cell is always its value plus one. Messages not answered here go to
// DefPaletteProc.
LRESULT PatternsPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Meaningful only for messages that carry a cell in wParam; kPaletteDrawBoxValue, for one, has
    // a DC there.
    int16_t cell = static_cast<int16_t>(wParam);
    switch (message) {
    case kPaletteFillRecord: {
        FillPaletteRecord(window, lParam, kPatternsWindowFlags, kPatternsTitle, gPatternsTitle, sizeof gPatternsTitle,
                          kPatternsPaletteId);
        if (auto* record = reinterpret_cast<FloatWindowRecord*>(lParam)) {
            record->minWidth = 120;
            record->minHeight = 80;
        }
        return 0;
    }
    case kPaletteDescribe: {
        auto* layout = reinterpret_cast<PaletteLayout*>(lParam);
        int16_t value = 0;
        // Asked without the selection, so a palette without a box variable starts on the current
        // pattern. If no value is found, the preset 0 leads to cell 1.
        GetPatternPopupValue(PaletteValueBox(window), 0, &value);
        if (layout != nullptr)
            *layout = PaletteLayout{0x215, GetAppGlobalShort(kVarPatternCount), 20, 6, 20, 20,
                                    static_cast<int16_t>(value + 1)};
        // Reserves the strip below the grid for the slider; GridArea takes off the same height,
        // and the two must stay equal.
        SetWindowWord(window, kContentWordBottomMargin, static_cast<WORD>(kPatternsSliderStrip));
        CreateGreySlider(window);
        return 0;
    }
    case kPaletteSnapSize: {
        const auto* size = reinterpret_cast<const int16_t*>(lParam);
        if (size != nullptr)
            PlacePatternsHeader(window, size[0], size[1]);
        return DefPaletteProc(window, message, wParam, lParam);
    }
    case WM_SIZE:
        // The slider is a window beside the content and does not move with it, so each new size
        // places it again.
        PlaceGreySlider(window);
        ShowLinkedGrey(window);
        return DefPaletteProc(window, message, wParam, lParam);
    case WM_PAINT:
        PaintPatterns(window);
        return 0;
    case WM_DESTROY:
        // A later window may get this one's handle (or its slider's): the
        // caches must not pass for its grid or ramp.
        if (PatternsGridCacheWindow() == window)
            FreePatternsGridCache();
        // The ramp cache is keyed by the slider's handle and not by the content's, hence the
        // separate test.
        if (HWND slider = GreySlider(window); slider != 0 && PatternsRampCacheWindow() == slider)
            FreePaletteBitCaches();
        return DefPaletteProc(window, message, wParam, lParam);
    case WM_LBUTTONDOWN:
        return OnPress(window, message, wParam, lParam);
    case WM_HSCROLL:
    case WM_VSCROLL:
        // Scrolling shows other cells in a grid of the same place and size, which the test in
        // PaintPatterns cannot notice; the old picture has to go before the default procedure
        // scrolls.
        FreePatternsGridCache();
        return DefPaletteProc(window, message, wParam, lParam);
    case kPaletteRefresh:
        // The patterns themselves may differ after a refresh, so the next paint must draw the
        // cells anew.
        FreePatternsGridCache();
        return DefPaletteProc(window, message, wParam, lParam);
    case kPaletteToolItemText:
        return EditorToolItemText(kPatternEditor, lParam);
    case kPaletteOpenTool:
        return OpenEditorTool(kPatternEditor);
    case kPaletteHitTest:
        return HitTest(window, message, wParam, lParam);
    case kSliderDrawTrack:
        DrawGreyRamp(reinterpret_cast<const SliderDrawRecord*>(lParam));
        return 0;
    case kSliderDrawThumb:
        DrawGreyThumb(reinterpret_cast<const SliderDrawRecord*>(lParam));
        return 0;
    case kSliderValueText:
        if (lParam != 0)
            snprintf(reinterpret_cast<char*>(lParam), 64, "%d", static_cast<int>(static_cast<int16_t>(wParam)));
        return 0;
    case kPaletteSetBoxPalette:
        // The toolbox's two pattern boxes share one torn-off palette.
        DefPaletteProc(window, message, wParam, lParam);
        // The other box is handled by a direct call. Sent as a message, it would come back to this
        // case, which would send it to the first box again without end.
        if (HWND other = OtherToolboxPatternBox(window))
            DefPaletteProc(other, message, wParam, lParam);
        return 0;
    case kPaletteDrawCell: {
        const auto* rect = reinterpret_cast<const RECT*>(lParam);
        HDC dc = CellDC(window);
        // Cell 0 and below have no pattern behind them and are not drawn.
        if (dc != 0 && rect != nullptr && cell >= 1) {
            if (cell == 1)
                FrameRect(dc, rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            FillPattern(dc, rect, static_cast<int16_t>(cell - 1));
            if (cell == 1)
                FrameRect(dc, rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        ReleaseCellDC(window, dc);
        return 0;
    }
    // Highlighting also previews the cell's pattern in the header's swatches, which kPaletteMark
    // does not; the two messages draw the same frame.
    case kPaletteHighlight: {
        MarkCell(window, cell, true);
        const int16_t preview = static_cast<int16_t>(cell - 1);
        if (cell >= 1)
            RedrawPatternsSwatchFills(window, &preview);
        return 0;
    }
    case kPaletteMark:
        MarkCell(window, cell, true);
        return 0;
    case kPaletteUnhighlight:
        MarkCell(window, cell, false);
        // With no preview value given, the swatches stop showing the highlighted cell.
        RedrawPatternsSwatchFills(window, nullptr);
        return 0;
    case kPaletteUnmark:
        MarkCell(window, cell, false);
        return 0;
    case kPaletteSetValue:
        // With a box the value goes through the link, and SetLinkedValue moves the mark and the
        // slider itself.
        if (PaletteValueBox(window) != 0)
            return SetLinkedValue(window, message, wParam, lParam);
        // A palette of its own (no box) sets the current fill pattern.
        if (cell >= 1)
            SetPatternPopupValue(0, 0, static_cast<int16_t>(cell - 1));
        DefPaletteProc(window, message, wParam, lParam);
        ShowLinkedGrey(window);
        return 0;
    case kPaletteDrawBoxValue: {
        int16_t value = 0;
        // For a selection without a single pattern the face is left undrawn here; the default
        // procedure still runs.
        if (GetPatternPopupValue(window, 1, &value))
            DrawPatternBoxFace(static_cast<HDC>(wParam), reinterpret_cast<const RECT*>(lParam), value,
                               IsPenBox(window));
        LRESULT result = DefPaletteProc(window, message, wParam, lParam);
        // The torn-off palette's header shows the boxes' patterns, so it is redrawn whenever the
        // box's face is.
        if (HWND content = TornOffContent(window))
            RedrawPatternsSwatchFills(content, nullptr);
        return result;
    }
    case kPaletteReadVariable: {
        auto* out = reinterpret_cast<int16_t*>(lParam);
        return out != nullptr ? GetPatternPopupValue(window, 1, out) : 0;
    }
    case kPaletteWriteVariable: {
        const auto* in = reinterpret_cast<const int16_t*>(lParam);
        if (in != nullptr)
            SetPatternPopupValue(window, 0, *in);
        return 1;
    }
    case kPaletteVariableToCell: {
        const auto* in = reinterpret_cast<const int16_t*>(lParam);
        // Value 0 gives cell 1 and grey 254 gives cell 255. A null pointer gives 0, which is no
        // cell.
        return in != nullptr ? *in + 1 : 0;
    }
    case kPaletteCellToVariable: {
        auto* out = reinterpret_cast<int16_t*>(lParam);
        // Cell 0 is refused, since it would store -1, which is no pattern value.
        if (out == nullptr || cell <= 0)
            return 0;
        *out = static_cast<int16_t>(cell - 1);
        return 1;
    }
    default:
        return DefPaletteProc(window, message, wParam, lParam);
    }
}

// Puts a pattern box in the place of a dialog control. Given a variable of its own, a box reads
// and writes that one and touches neither the selection nor the current pattern.
HWND ReplaceWithPatternPopup(HWND dialog, int16_t id, int16_t focusSibling, int16_t* value)
{
    return ReplaceWithPopupBox(PatternsPaletteProc, dialog, id, focusSibling, value);
}
