#include "render/drawing_session.h"

#include <cstring>

#include "core/app_globals.h"
#include "document/object_bookkeeping.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "paint/screen_palette.h"
#include "render/document_draw.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "render/port_text_state.h"
#include "render/state_procs.h"
#include "render/view_mapping.h"
#include "shell/document/document_window.h"
#include "win/gdi.h"
#include "win/user_paint.h"

namespace {

constexpr int32_t kAppGlobalToolOutput = 315;
constexpr int32_t kAppGlobalActiveDocWindow = 258;
constexpr int32_t kAppGlobalCurrentLayerRecord = 64;
constexpr int32_t kAppGlobalLayerFiltering = 174;

PortProcTable& Procs()
{
    return *LivePortProcs();
}

// The window a session draws into: the active document's view, else the
// active document window, else the frame.
HWND SessionWindow()
{
    HWND window = GetActiveView();
    if (window == 0)
        window = static_cast<HWND>(GetAppGlobalShort(kAppGlobalActiveDocWindow));
    if (window == 0)
        window = static_cast<HWND>(GetAppGlobalShort(kAppGlobalFrameWindow));
    return window;
}

PAINTSTRUCT gPaint;
HWND gPaintWindow = 0;

} // namespace

void DeletePortGdiObjects()
{
    DrawPort* port = CurrentPort();
    if (!port)
        return;
    if (port->dc) {
        SelectObject(port->dc, GetStockObject(BLACK_PEN));
        SelectObject(port->dc, GetStockObject(WHITE_BRUSH));
    }
    uint16_t pen = port->penPattern.gdiObject;
    if (pen > 1)
        DeleteObject(pen);
    port->penPattern.gdiObject = 0;
    uint16_t brush = port->fillPattern.gdiObject;
    if (brush > 1 && port->fillPattern.index != 0)
        DeleteObject(brush);
    port->fillPattern.gdiObject = 0;
}

void HookBeginSession()
{
    DrawPort* port = CurrentPort();
    if (!port)
        return;
    port->sessionDepth = static_cast<int16_t>(port->sessionDepth + 1);
    if (port->sessionDepth != 1)
        return;
    NewPortFontCache();
    if (port->dcBorrowed == 0) {
        HWND window = SessionWindow();
        HDC dc = window ? GetDC(window) : 0;
        port->window = dc ? window : 0;
        Procs().setDC(dc);
        port->dcBorrowed = 0; // obtained here: the session's last end releases it
    }
    if (GetAppGlobalShort(kAppGlobalToolOutput) == 0 && port->dc)
        RealizeAppPalette(port->dc);
}

void HookEndSession()
{
    DrawPort* port = CurrentPort();
    if (!port || port->sessionDepth <= 0)
        return;
    port->sessionDepth = static_cast<int16_t>(port->sessionDepth - 1);
    if (port->sessionDepth != 0)
        return;
    Procs().resetState();
    DisposePortFontCache();
    DeletePortGdiObjects();
    if (port->dcBorrowed == 0 && port->dc) {
        ReleaseDC(port->window, port->dc);
        port->window = 0;
        port->dc = 0;
    }
    if (port->clipRegion) {
        DeleteObject(port->clipRegion);
        port->clipRegion = 0;
    }
}

void SetDrawingDC(HDC dc, int16_t beginSession, int16_t fresh)
{
    DrawPort* port = CurrentPort();
    if (!port || !LivePortProcs())
        return;
    Procs().pushState();
    if (dc) {
        DeletePortGdiObjects();
        if (port->clipRegion)
            DeleteObject(port->clipRegion);
        port->clipRegion = 0;
        if (fresh) {
            // The rebuilt record keeps its font cache and the chain of pushed
            // states, or FinishDrawing could not bring the port back.
            Handle cache = port->fontCache;
            Handle saved = port->savedStates;
            OpenDrawPort(port, 0);
            port->fontCache = cache;
            port->savedStates = saved;
        } else {
            port->sessionDepth = 0;
            port->fontCache = 0;
            port->window = 0;
            port->penPattern.gdiObject = 0;
            port->fillPattern.gdiObject = 0;
        }
        Procs().setDC(dc);
    }
    if (beginSession)
        LiveDrawHooks()->beginSession();
    if (fresh) {
        Procs().resetState();
        Procs().setPenSize(WindowLengthToDocH(1), WindowLengthToDocV(1));
    }
}

void FinishDrawing(int16_t endSession)
{
    if (endSession)
        LiveDrawHooks()->endSession();
    if (LivePortProcs())
        Procs().popState();
}

void BeginDrawingNewFontCache(Handle* out)
{
    NewFontCache(out);
    LiveDrawHooks()->beginSession();
}

void EndDrawingFreeFontCache(Handle cache)
{
    DisposeFontCache(cache);
    LiveDrawHooks()->endSession();
}

int16_t HookBeginPaint(HWND window, RECT* out)
{
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    if (update)
        GetUpdateRgn(window, update, FALSE);
    HDC dc = BeginPaint(window, &gPaint);
    gPaintWindow = window;
    SetDrawingDC(dc, 0, 0);
    if (DrawPort* port = CurrentPort()) {
        if (port->clipRegion)
            DeleteObject(port->clipRegion);
        port->clipRegion = update;
        port->window = window;
    } else if (update) {
        DeleteObject(update);
    }
    LiveDrawHooks()->beginSession();
    if (out)
        *out = gPaint.rcPaint;
    return 1;
}

void HookEndPaint()
{
    FinishDrawing(1);
    if (gPaintWindow)
        EndPaint(gPaintWindow, &gPaint);
    gPaintWindow = 0;
}

int16_t ForEachLayerFrom(int16_t first, LayerProc callback, int32_t data)
{
    if (!callback)
        return 0;
    int16_t entry = CurrentLayer();
    SaveLayerObjectList(entry);
    int16_t result = 0;
    for (int16_t layer = first < 0 ? 0 : first; layer < LayerCount(); ++layer) {
        SelectLayer(layer);
        auto* record = reinterpret_cast<LayerRecord*>(AppGlobalAddress(kAppGlobalCurrentLayerRecord));
        result = callback(record, data);
        if (result != 0)
            break;
    }
    if (CurrentLayer() != entry)
        SelectLayer(entry);
    return result;
}

namespace {

bool AnyVisibleLayerColored()
{
    for (int16_t i = 0; i < LayerCount(); ++i) {
        const LayerRecord* layer = GetLayerRecord(i);
        if (layer && layer->active != 0 && layer->colorOverride != 0)
            return true;
    }
    return false;
}

void DrawSelectedObjectInLayer(int16_t object)
{
    int16_t layer = FindLayerOfObject(object);
    if (layer < 0 || layer == CurrentLayer()) {
        DrawObject(object);
        return;
    }
    SaveLayerObjectList(CurrentLayer());
    SelectLayer(layer);
    auto* record = reinterpret_cast<LayerRecord*>(AppGlobalAddress(kAppGlobalCurrentLayerRecord));
    DrawHookTable* hooks = LiveDrawHooks();
    if (hooks->beginLayer(record)) {
        DrawObject(object);
        hooks->endLayer(record);
    }
}

} // namespace

void DrawSelectedObjects(int16_t byLayer)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(kSelectionObject))
        return;
    DrawHookTable* hooks = LiveDrawHooks();
    hooks->beginSession();
    bool perLayer = byLayer && GetAppGlobalByte(kAppGlobalLayerFiltering) != 0 && AnyVisibleLayerColored();
    int16_t entry = CurrentLayer();
    int16_t count = GetChildObject(kSelectionObject, -1);
    for (int16_t i = 0; i < count; ++i) {
        int16_t member = GetChildObject(kSelectionObject, i);
        if (!IsObjectIdInUse(member) || member < 2)
            continue;
        if (perLayer)
            DrawSelectedObjectInLayer(member);
        else
            DrawObject(member);
    }
    if (perLayer && CurrentLayer() != entry) {
        SaveLayerObjectList(CurrentLayer());
        SelectLayer(entry);
    }
    hooks->endSession();
}
