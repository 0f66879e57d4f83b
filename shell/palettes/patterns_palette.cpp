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
#include "win/gdi.h"
#include "win/user.h"

namespace {

constexpr int32_t kVarPenPattern = 4;
constexpr int32_t kVarPatternCount = 45;
constexpr int32_t kVarFillPattern = 153;
constexpr uint16_t kPatternsWindowFlags = 1045;
constexpr UINT kPatternsTitle = 128;
constexpr int32_t kPatternsPaletteId = 261;
constexpr int16_t kNoPatternBitmap = 55;
constexpr int kPenBand = 3;

char gPatternsTitle[32];


bool IsPenBox(HWND box)
{
    return box != 0 && GetWindowWord(box, GWW_ID) == static_cast<WORD>(kPenPatternBox);
}


void FillPattern(HDC dc, const RECT* rect, int16_t value)
{
    if (value == 0) {
        FillRect(dc, rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        DrawResourceBitmapCentered(dc, rect, ProgramResourceInstance(), kNoPatternBitmap, SRCAND);
        return;
    }
    HBRUSH brush = CreateFillPatternBrush(value);
    if (brush == 0)
        return;
    COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
    FillRect(dc, rect, brush);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    DeleteObject(brush);
}

void FrameOne(HDC dc, const RECT* rect, int inset, COLORREF colour)
{
    RECT r{static_cast<int16_t>(rect->left + inset), static_cast<int16_t>(rect->top + inset),
           static_cast<int16_t>(rect->right - inset), static_cast<int16_t>(rect->bottom - inset)};
    HBRUSH brush = CreateSolidBrush(colour);
    FrameRect(dc, &r, brush);
    DeleteObject(brush);
}

// Marked: two nested blue frames; unmarked: a white outer and a black inner.
void MarkCell(HWND content, int16_t cell, bool marked)
{
    RECT rect{};
    if (!PaletteGetItemRect(content, cell, &rect))
        return;
    HDC dc = GetDC(content);
    if (dc == 0)
        return;
    FrameOne(dc, &rect, 0, marked ? RGB(0, 0, 255) : RGB(255, 255, 255));
    FrameOne(dc, &rect, 1, marked ? RGB(0, 0, 255) : RGB(0, 0, 0));
    ReleaseDC(content, dc);
}

}  // namespace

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
    if (band.bottom > band.top)
        FillPattern(dc, &band, value);
}

int16_t GetPatternPopupValue(HWND box, int16_t fromSelection, int16_t* out)
{
    if (out == nullptr)
        return 0;
    if (const auto* own = static_cast<const int16_t*>(GetPopupBoxData(box))) {
        *out = *own;
        return 1;
    }
    if (fromSelection && AnyObjectSelected()) {
        const ObjectRecord* record = CountSelected() == 1 ? GetObjectRecord(GetSelectedObject(0)) : nullptr;
        if (record == nullptr)
            return 0;
        *out = IsPenBox(box) ? record->penPattern : record->fillPattern;
        return 1;
    }
    *out = GetAppGlobalShort(IsPenBox(box) ? kVarPenPattern : kVarFillPattern);
    return 1;
}

void SetPatternPopupValue(HWND box, int16_t, int16_t value)
{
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
        SetAppGlobalShort(variable, value);
        ApplyToSelection(IsPenBox(box) ? 3 : 1);
        SetAppGlobalShort(variable, current);
    } else {
        SetAppGlobalShort(IsPenBox(box) ? kVarPenPattern : kVarFillPattern, value);
        if (box != 0)
            InvalidateRect(box, nullptr, FALSE);
    }
    // The grey slider of the box's torn-off palette follows here once the
    // floating slider is built.
}

LRESULT PatternsPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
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
        GetPatternPopupValue(PaletteValueBox(window), 0, &value);
        if (layout != nullptr)
            *layout = PaletteLayout{0x215, GetAppGlobalShort(kVarPatternCount), 20, 6, 20, 20,
                                    static_cast<int16_t>(value + 1)};
        return 0;
    }
    case kPaletteDrawCell: {
        const auto* rect = reinterpret_cast<const RECT*>(lParam);
        HDC dc = GetDC(window);
        if (dc != 0 && rect != nullptr && cell >= 1) {
            if (cell == 1)
                FrameRect(dc, rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            FillPattern(dc, rect, static_cast<int16_t>(cell - 1));
            if (cell == 1)
                FrameRect(dc, rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        ReleaseDC(window, dc);
        return 0;
    }
    case kPaletteHighlight:
    case kPaletteMark:
        MarkCell(window, cell, true);
        return 0;
    case kPaletteUnhighlight:
    case kPaletteUnmark:
        MarkCell(window, cell, false);
        return 0;
    case kPaletteSetValue:
        // A palette of its own (no box) sets the current fill pattern.
        if (PaletteValueBox(window) == 0 && cell >= 1)
            SetPatternPopupValue(0, 0, static_cast<int16_t>(cell - 1));
        return DefPaletteProc(window, message, wParam, lParam);
    case kPaletteDrawBoxValue: {
        int16_t value = 0;
        if (GetPatternPopupValue(window, 1, &value))
            DrawPatternBoxFace(static_cast<HDC>(wParam), reinterpret_cast<const RECT*>(lParam), value,
                               IsPenBox(window));
        return DefPaletteProc(window, message, wParam, lParam);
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
        return in != nullptr ? *in + 1 : 0;
    }
    case kPaletteCellToVariable: {
        auto* out = reinterpret_cast<int16_t*>(lParam);
        if (out == nullptr || cell <= 0)
            return 0;
        *out = static_cast<int16_t>(cell - 1);
        return 1;
    }
    default:
        return DefPaletteProc(window, message, wParam, lParam);
    }
}

HWND ReplaceWithPatternPopup(HWND dialog, int16_t id, int16_t focusSibling, int16_t* value)
{
    return ReplaceWithPopupBox(PatternsPaletteProc, dialog, id, focusSibling, value);
}
