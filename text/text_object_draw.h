// Text objects in the object-draw table: the text being edited from the edit
// record, plain text from the object's data, rotated text through the port's
// rotation, and flipped text rendered into the shared rotating pixel map,
// which is then flipped, turned and copied onto the drawing.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/memory.h"
#include "text/rotating_pixmap.h"
#include "text/text_record.h"
#include "win/types.h"

// Transform kinds of a text object (data head +22).
constexpr int16_t kTextTransformNone = 0;
constexpr int16_t kTextTransformFlipH = 1;
constexpr int16_t kTextTransformFlipV = 2;
constexpr int16_t kTextTransformFlipBoth = 3;
constexpr int16_t kTextTransformRawPostScript = 35;

// Program variables.
constexpr int32_t kAppGlobalTextDrawHook = 39;
constexpr int32_t kAppGlobalTextInMode1 = 53;

// The kind-2 object-draw procedure. Service 160.
void DrawTextObject(RECT* rect, int16_t object);
// Draws all lines of the object unrotated; the draw mode follows the object
// when portId is the document's own port. Service 49.
void DrawTextObjectBody(RECT* rect, int16_t object, int16_t portId);
// The body drawn with a one-pixel clip: only into the offscreen map.
void DrawTextObjectOffscreen(RECT* rect, int16_t object);

// The shared map, ready for the window rectangle at the view scale (reused
// when made for the same scale); false when it cannot be made.
bool PrepareRotatingPixMap(RECT* rect, Fixed viewScale);
RotatingPixMap* SharedRotatingPixMap();
void DisposeSharedRotatingPixMap();

// Around drawing lines into the map: its DC aligned and transparent, the
// state's font selected into it and the port's text settings copied.
void BeginTextInPixMap(RotatingPixMap* map, TextLayoutState* state, void* documentPort);
void EndTextInPixMap(RotatingPixMap* map, TextLayoutState* state);

// The offset that moves r to its mirror place in box: kinds 1 and 3
// horizontally, 2 and 3 vertically; (0, 0) for kind 0.
POINT OffsetForFlip(int16_t kind, const RECT* r, const RECT* box);
// r replaced by the bounds of r turned by degrees about box's centre; 0 when
// memory is short.
int16_t RotateRectAboutCentre(int16_t degrees, RECT* r, const RECT* box);
// Widens the clip so that the whole untransformed text is drawn into the map.
void ClipRectForTransformedText(RECT* clip, const RECT* box, const TextLayoutState* state);

// A text drawing pass through the map while a transform is rendered.
struct TextRenderPass {
    bool active;
    RotatingPixMap* map;
};
void TEBeginRenderPass(TextRenderPass* pass, TextLayoutState* state, bool fill);
void TEEndRenderPass(TextRenderPass* pass, TextLayoutState* state);

// The data head's transform kind and rotation of a text object; false when
// the data is too short to hold them.
bool TextObjectTransform(int16_t object, int16_t* kind, int16_t* rotation);
