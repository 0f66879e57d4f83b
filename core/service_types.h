// The types every caller of services shares: the procedure a service number
// yields, the entry that yields it, and the callback forms of cluster iteration.
#pragma once

#include <cstdint>

#include "win/types.h"

// A service procedure as the table holds it; the caller converts it to the
// service's own procedure type (the typed stubs do) before calling it.
typedef void (*ServiceProc)();

// The service entry: the procedure of service `number`, or null for a number
// outside 0-998.
typedef ServiceProc (*ServiceEntry)(int32_t number);

constexpr int32_t kServiceCount = 999;

// What a service that is not built yet answers (after a DebugBreak).
constexpr intptr_t kServiceNotBuilt = -0x4E42;

// Cluster iteration callbacks: an element's address in the cluster's storage and
// the caller's pointer-sized argument. A test answers nonzero to stop.
typedef int8_t (*ClusterTestProc)(signed char* element, intptr_t argument);
typedef void (*ClusterItemProc)(signed char* element, intptr_t argument);

// Object-tree walker callbacks (document/object_tree.h): a child or leaf id and
// the caller's arguments; a nonzero answer stops the walk.
typedef int8_t (*ChildUntilProc)(int16_t child, int32_t data);
// The procedure of the document walks: (object, a, b), nonzero stops the walk.
typedef int16_t (*LeafUntilProc)(int16_t object, int16_t a, int16_t b);
typedef int32_t (*ChildProc)(int16_t child, intptr_t a, intptr_t b);
typedef int32_t (*LeafProc)(int16_t leaf, int32_t data);

// Drawing walker callbacks: the layer walk (render/drawing_session.h), the
// page-tile walk (render/document_draw_pages.h) and the members of a composite
// path (shapes/kinds/composite_paths.h); a nonzero answer stops the walk.
struct LayerRecord;
struct LongRect;
typedef int16_t (*LayerProc)(LayerRecord* layer, int32_t data);
typedef int16_t (*PageTileProc)(LongRect* tile, int16_t column, int16_t row, int32_t data);
typedef int16_t (*PathMemberProc)(int16_t member, int32_t data);

// The metafile player's record callback (render/metafile_player.h): a record,
// the handle table of the metafile's objects, the object counter, the table's
// slot count and the caller's data; a nonzero answer stops playing.
struct tagMETARECORD;
struct tagHANDLETABLE;
typedef int16_t (*MetafileRecordProc)(tagMETARECORD* record, tagHANDLETABLE* table, int16_t* counter,
                                      int16_t objects, int32_t data);

// Geometry callbacks (shapes/geometry/bezier.h, shapes/pointedit/point_geometry.h):
// a flattened point of a curve, a quadratic piece of a smoothed polygon, and
// the function a parameter search looks for sign changes of.
struct LongPt;
typedef void (*SubdivideCallback)(int32_t h, int32_t v, void* data);
typedef void (*SmoothedPieceCallback)(const LongPt* start, const LongPt* control, const LongPt* end, void* data);
typedef int32_t (*SearchFunction)(int32_t t, void* data);

// Printing callbacks (print/print_job.h, print/text_style_walk.h): the Print
// dialog's print callback (DC, selection only, first and last page, page
// count, page range chosen, copies the program prints), the procedure its
// hook calls first for every message, and the walk over a text object's
// styles in use.
struct TextStyle;
typedef int16_t (*PrintCallback)(HDC dc, int16_t selectionOnly, int16_t firstPage, int16_t lastPage,
                                 int16_t pageCount, int16_t pageRange, int16_t copies);
typedef UINT (*PrintDialogInitProc)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
typedef void (*TextStyleProc)(TextStyle* style, int32_t a, int32_t b);

// The multiple-choice list dialog's callbacks (shell/document/select_list_dialog.h):
// filling it (dialog, list id, OK button id, label id, data) and reading it
// before it closes (dialog, list id, data).
typedef void (*SelectListInitProc)(HWND dialog, int16_t list, int16_t ok, int16_t label, intptr_t data);
typedef void (*SelectListOkProc)(HWND dialog, int16_t list, intptr_t data);
