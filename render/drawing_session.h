// Drawing sessions: the nesting of hook 11 / hook 12 around drawing, the
// device context a session obtains or borrows, lending a foreign DC to the
// port, the paint hooks of the view, the per-layer walk and the selection
// drawing.
#pragma once

#include <cstdint>

#include "core/service_types.h"

#include "core/memory.h"
#include "document/layer_lists.h"
#include "win/types.h"

// Lends dc to the current port (after pushing the port's state). With a
// nonzero dc the port's pen, brush and update region are dropped; `fresh`
// rebuilds the port record (keeping its font cache) and gives it a pen of one
// window pixel. beginSession calls hook 11.
void SetDrawingDC(HDC dc, int16_t beginSession, int16_t fresh);
// Hook 12 when endSession, then the port state SetDrawingDC pushed comes back.
void FinishDrawing(int16_t endSession);

// Selects the stock black pen and white brush into the port's DC and deletes
// the pen and brush the port made.
void DeletePortGdiObjects();

// A new font cache in *out, then hook 11 (a drawing session begins).
void BeginDrawingNewFontCache(Handle* out);
// The cache disposed, then hook 12.
void EndDrawingFreeFontCache(Handle cache);

// callback(current-layer record, data) for each layer from `first` on, each
// made current in turn, until one answers nonzero: that answer, else 0. The
// layer current on entry is current again afterwards.
int16_t ForEachLayerFrom(int16_t first, LayerProc callback, int32_t data);

// The members of the selection container drawn with DrawObject; byLayer with
// layer filtering on and a coloured visible layer draws each inside its own
// layer's hooks.
void DrawSelectedObjects(int16_t byLayer);
