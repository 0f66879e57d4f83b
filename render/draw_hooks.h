// The drawing-hook table: every drawing of the document passes through these
// replaceable procedures. They bracket the stages of a redraw (area, page
// tile, layer, object), decide whether and how an object is drawn, own the
// drawing session (nesting, device context, font cache, update region) and
// carry the byte sink of the PostScript writer. Printing, outline view, hit
// testing and tools replace single hooks and restore the table afterwards;
// tools reach the live table through program variable 261.
//
// Slot 0 links the copy made by the last save (null at the bottom); hooks 1
// to 17 follow in the order below.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "document/layer_lists.h"
#include "render/draw_port.h"
#include "win/types.h"

// What ForEachPageTile keeps for one walk over the page tiles.
struct PageState {
    uint32_t clipRegion;    // +0 the clip saved by hook 7, 0 none
    LongPt savedOrigin;     // +4
    uint32_t pagesVisited;  // +12
    uint32_t pagesDrawn;    // +16 pages that hold objects
};

typedef void (*HookBeginAreaProc)(RECT* area, int16_t pageFrames, int16_t erase);
typedef void (*HookEndAreaProc)(RECT* area);
typedef int16_t (*HookLayerProc)(LayerRecord* layer);
typedef int16_t (*HookBeginObjectProc)(int16_t object);
typedef void (*HookEndObjectProc)(int16_t verb, int16_t object);
typedef int16_t (*HookBeginPageProc)(int16_t column, int16_t row, LongRect* tile, PageState* state, int32_t data);
typedef int16_t (*HookEndPageProc)(int16_t column, int16_t row, PageState* state, int32_t data);
typedef void (*HookWriteBytesProc)(const void* buffer, int32_t count);
typedef int16_t (*HookAcceptObjectProc)(int16_t object);
typedef void (*HookVoidProc)();
typedef int16_t (*HookApplyPenProc)(int16_t verb, int16_t object);
typedef int16_t (*HookBeginPaintProc)(HWND window, RECT* out);

struct DrawHookTable {
    DrawHookTable* link;                 // 0
    HookBeginAreaProc beginArea;         // 1
    HookEndAreaProc endArea;             // 2
    HookLayerProc beginLayer;            // 3 0 skips the layer
    HookLayerProc endLayer;              // 4
    HookBeginObjectProc beginObject;     // 5 the shape verb
    HookEndObjectProc endObject;         // 6
    HookBeginPageProc beginPage;         // 7 nonzero when the page holds objects
    HookEndPageProc endPage;             // 8
    HookWriteBytesProc writeBytes;       // 9
    HookAcceptObjectProc acceptObject;   // 10 0 skips the object
    HookVoidProc beginSession;           // 11
    HookVoidProc endSession;             // 12
    HookVoidProc flush;                  // 13
    HookApplyPenProc applyObjectPen;     // 14 the verb that can be drawn
    HookEndObjectProc afterMember;       // 15
    HookBeginPaintProc beginPaint;       // 16
    HookVoidProc endPaint;               // 17
};
static_assert(sizeof(DrawHookTable) == 18 * sizeof(void*), "18 slots");

// The live table (variable 261 points at it after InitDrawHooks).
DrawHookTable* LiveDrawHooks();

// At start-up: the defaults into the live table (link null), variable 261
// pointed at it. Copy writes the whole default table, link included.
void InitDrawHooks();
void CopyDefaultDrawingHooks(DrawHookTable* table);
DrawHookTable DefaultDrawHooks();

// As SaveObjectDrawProcs / RestoreObjectDrawProcs, on this table.
DrawHookTable* SaveDrawHooks();
void RestoreDrawHooks();

// The default hooks.
void HookBeginDrawRect(RECT* area, int16_t pageFrames, int16_t erase);
void HookEndDrawRect(RECT* area);
int16_t HookBeginLayer(LayerRecord* layer);
int16_t HookEndLayer(LayerRecord* layer);
int16_t HookBeginObject(int16_t object);
void HookEndObject(int16_t verb, int16_t object);
int16_t HookBeginPage(int16_t column, int16_t row, LongRect* tile, PageState* state, int32_t data);
int16_t HookEndPage(int16_t column, int16_t row, PageState* state, int32_t data);
void HookNoOpWrite(const void* buffer, int32_t count);
int16_t HookAcceptObject(int16_t object);
void HookBeginSession();
void HookEndSession();
void HookNoOp();
int16_t HookApplyObjectPen(int16_t verb, int16_t object);
void HookEmpty(int16_t verb, int16_t object);
int16_t HookBeginPaint(HWND window, RECT* out);
void HookEndPaint();

// The end-object hook of a dimmed layer: a 50 % half-tone over text, picture,
// metafile and paint objects, then the hook it replaced.
void HookEndObjectDimmed(int16_t verb, int16_t object);
// The pen and brush makers of a dimmed layer: the replaced maker with both
// colours moved half-way to white.
void MakePenDimmed(PortPattern* pattern, const Fixed* width, const Fixed* height, const ColorStruct* fore,
                   const ColorStruct* back);
void MakeBrushDimmed(PortPattern* pattern, const ColorStruct* fore, const ColorStruct* back);
// The dimmed form of a colour: RGB only, each channel v * 257 with
// v = (c >> 8) / 2 + 127.
ColorStruct DimmedColor(const ColorStruct& color);
