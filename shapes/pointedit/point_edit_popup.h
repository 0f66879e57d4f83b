// The pop-up menu a secondary click opens over a path in point editing:
// "Delete Point", "Add Point", "Break", "Join" and, for Bezier curves, "Cusp
// On" / "Cusp Off", "Delete Handle", "Add Handle" and "Straighten", each
// enabled by what lies under the click.
#pragma once

#include <cstdint>

#include "win/types.h"

// Item positions of the pop-up (5 is the separator before the curve items).
enum PointPopupItem : int16_t {
    kPopupDeletePoint = 1,
    kPopupAddPoint = 2,
    kPopupBreak = 3,
    kPopupJoin = 4,
    kPopupCusp = 6,
    kPopupDeleteHandle = 7,
    kPopupAddHandle = 8,
    kPopupStraighten = 9,
};

// What lies under a click: the object (0 none), its 1-based hit index (0 on
// the path between points), the state (3 a polygon point or curve anchor, 2 a
// control handle, 1 the path, 0 nothing, -1 a path too short to edit), and
// the flags the items are enabled by.
struct PointPopupTarget {
    int16_t object;
    int32_t hit;
    int16_t state;
    bool bezier;
    bool end;        // an open path's first or last point
    bool closed;
    bool addHandle;  // an anchor with a retracted handle
    bool smooth;     // the anchor of the hit handle is smooth
};
PointPopupTarget FindPointPopupTarget(POINT click);
// 1 when the item (position 1-9) is enabled for the target.
int16_t PointPopupItemEnabled(const PointPopupTarget& target, int16_t item);

// The pop-up at the window point of the active view, only while the
// selection tool is current; the chosen item is performed under one undo.
void ShowPointEditPopup(POINT click);

// The items on a curve or a polygon: `b` is the 1-based hit index (0 on the
// path), `pointer` the window point the path items act at.
void PerformBezierPointCommand(int16_t item, int16_t object, int32_t b, POINT pointer);
void PerformPolygonPointCommand(int16_t item, int16_t object, int32_t b, POINT pointer);
