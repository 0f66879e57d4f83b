// The "Brush Shape" and "Spray Can Nozzle" floating palettes: a grid of the
// document's shapes; choosing one makes its tool current and rebuilds the
// tool's cursors.
#include "paint/brush_shapes_palettes.h"

#include <cstring>

#include "core/four_char_code.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "core/app_globals.h"
#include "document/document_state.h"
#include "paint/brush_shapes.h"
#include "paint/brush_tools.h"
#include "paint/brush_tools_internal.h"
#include "render/drawing_session.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "shell/dialogs/popup_box.h"
#include "shell/floating/default_palette_proc.h"
#include "shell/floating/palette_protocol.h"
#include "shell/palettes/tool_selection.h"
#include "shell/palettes/toolbox.h"
#include "win/gdi.h"
#include "win/gdi_transfer.h"
#include "win/user.h"

namespace {

constexpr uint16_t kShapePaletteWindowFlags = 1173;
constexpr UINT kBrushTitleString = 122;
constexpr UINT kSprayTitleString = 131;
constexpr int32_t kBrushPaletteId = 272;
constexpr int32_t kSprayPaletteId = 271;
constexpr int16_t kShapeLayoutFlags = 21;
constexpr int16_t kBrushTool = 14;
constexpr int16_t kSprayTool = 13;
constexpr int16_t kFirstBitmapBrush = 8;
constexpr int32_t kPenModeVariable = 3;

char gBrushTitle[32];
char gSprayTitle[32];

// What the two palettes differ in.
struct ShapePalette {
    FourCharCode editor;
    UINT titleString;
    char* title;
    int32_t paletteId;
    int16_t tool;
    PaletteLayout layout;
    int16_t (*current)();
    void (*choose)(int16_t number);
    void (*drawCell)(HDC dc, const RECT& inner, int16_t index);
};

int16_t CurrentBrushNumber()
{
    return TheDocumentState().brushShapeIndex;
}

int16_t CurrentSprayNumber()
{
    return TheDocumentState().sprayShapeIndex;
}

void ChooseBrush(int16_t number)
{
    TheDocumentState().brushShapeIndex = number;
    BuildBrushCursors();
}

void ChooseSpray(int16_t number)
{
    TheDocumentState().sprayShapeIndex = number;
    BuildSprayCursors();
}

void DrawBrushInCell(HDC dc, const RECT& inner, int16_t index)
{
    DrawBrushCell(dc, static_cast<int16_t>(inner.left + 4), static_cast<int16_t>(inner.top + 4), index);
}

void DrawSprayInCell(HDC dc, const RECT& inner, int16_t index)
{
    FillRect(dc, &inner, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawSprayCell(dc, static_cast<int16_t>(inner.left + 2), static_cast<int16_t>(inner.top + 2), index);
}

const ShapePalette kBrushPalette = {
    FourCharCodeOf("BshM"), kBrushTitleString, gBrushTitle, kBrushPaletteId, kBrushTool,
    {kShapeLayoutFlags, kBrushShapeCount, 5, 8, 28, 28, 0}, CurrentBrushNumber, ChooseBrush, DrawBrushInCell,
};

const ShapePalette kSprayPalette = {
    FourCharCodeOf("SprM"), kSprayTitleString, gSprayTitle, kSprayPaletteId, kSprayTool,
    {kShapeLayoutFlags, kSprayShapeCount, 5, 4, 41, 41, 0}, CurrentSprayNumber, ChooseSpray, DrawSprayInCell,
};

LRESULT ShapePaletteProc(const ShapePalette& palette, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kPaletteFillRecord:
        FillPaletteRecord(window, lParam, kShapePaletteWindowFlags, palette.titleString, palette.title, 32,
                          palette.paletteId);
        return 0;
    case kPaletteToolItemText:
        if (lParam == 0)
            return 0;
        return GetHookedMenuItemText(palette.editor, reinterpret_cast<char*>(lParam));
    case kPaletteOpenTool:
        RunToolEditor(FindToolIndex(palette.editor));
        return 1;
    case kPaletteDescribe:
        if (auto* layout = reinterpret_cast<PaletteLayout*>(lParam)) {
            *layout = palette.layout;
            layout->value = palette.current();
        }
        return DefPaletteProc(window, message, wParam, lParam);
    case kPaletteDrawCell: {
        const RECT* inner = reinterpret_cast<const RECT*>(lParam);
        int16_t cell = static_cast<int16_t>(wParam);
        if (inner == nullptr || cell < 1 || cell > palette.layout.count)
            return 0;
        HDC dc = GetDC(window);
        if (dc != 0) {
            palette.drawCell(dc, *inner, static_cast<int16_t>(cell - 1));
            ReleaseDC(window, dc);
        }
        return 0;
    }
    case kPaletteGetValue:
        return palette.current();
    case kPaletteSetValue: {
        LRESULT result = DefPaletteProc(window, message, wParam, lParam);
        int16_t cell = static_cast<int16_t>(wParam);
        if (cell >= 1 && cell <= palette.layout.count) {
            CommitToolButton(palette.tool, nullptr);
            palette.choose(cell);
        }
        return result;
    }
    default:
        return DefPaletteProc(window, message, wParam, lParam);
    }
}

} // namespace

LRESULT BrushShapePalette(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ShapePaletteProc(kBrushPalette, window, message, wParam, lParam);
}

LRESULT SprayShapePalette(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ShapePaletteProc(kSprayPalette, window, message, wParam, lParam);
}

void DrawBrushCell(HDC dc, int16_t x, int16_t y, int16_t index)
{
    Handle shape = GetBrushShape(index);
    if (dc == 0 || shape == 0 || GetHandleSize(shape) < kBrushShapeBitsBytes)
        return;
    if (index >= kFirstBitmapBrush) {
        HBITMAP bitmap = CreateBitmap(kBrushShapeSide, kBrushShapeSide, 1, 1, HLock(shape));
        HDC source = bitmap != 0 ? CreateCompatibleDC(dc) : 0;
        if (source != 0) {
            HGDIOBJ old = SelectObject(source, bitmap);
            BitBlt(dc, x, y, kBrushShapeSide, kBrushShapeSide, source, 0, 0, SRCCOPY);
            SelectObject(source, old);
            DeleteDC(source);
        }
        if (bitmap != 0)
            DeleteObject(bitmap);
        return;
    }
    // The first shapes are shown as the brush paints them, from their
    // rectangle lists.
    BrushRect rects[256];
    int16_t count = BrushShapeRects(shape, rects, 256);
    SetDrawingDC(dc, 1, 0);
    ColorStruct black = BlackColor(), white = WhiteColor();
    SetPaintColors(black, white);
    DrawPort* port = CurrentPort();
    int16_t portMode = port != nullptr ? port->penMode : 8;
    int16_t mode = GetAppGlobalShort(kPenModeVariable);
    SetAppGlobalShort(kPenModeVariable, 8);
    if (PortProcTable* procs = LivePortProcs()) {
        procs->setPenMode(8);
        SetPaintPortColors(&black, &white, kSolidPattern);
        int32_t centre = static_cast<int32_t>(static_cast<uint16_t>(x + 8)) |
                         (static_cast<int32_t>(static_cast<uint16_t>(y + 8)) << 16);
        DrawBrushSweep(centre, centre, rects, count);
        procs->setPenMode(portMode);
    }
    SetAppGlobalShort(kPenModeVariable, mode);
    FinishDrawing(1);
}
