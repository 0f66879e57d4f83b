// Point operations on polygons in point editing: inserting a point after a
// vertex or on an edge, deleting a vertex (never below the polygon's minimum),
// closing an open polygon and opening a closed one at a vertex, and the
// inverting feedback of a whole polygon or one edge.
//
// Vertex indexes here are 0-based (i names point i + 1 of the block); a closed
// polygon repeats its first point as its last. Operations that add a point
// expect the caller to have made room for it in the object's data.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "shapes/geometry/point_block.h"
#include "win/types.h"

// Inverting drawing of the whole path (smoothed or plain) in every page tile
// with the given pen extent in window pixels (h, v).
void XorPolygonPath(const PointBlock* points, const int16_t pen[2], int16_t smoothed);
// XorPolygonPath of a plain polygon's handle.
void XorPolygonPathOfHandle(Handle points, const int16_t pen[2]);
// One edge, from point `edgeStart` (1-based) to the next.
void XorPolygonEdge(const PointBlock* points, int32_t edgeStart, const int16_t pen[2]);

// A point on the edge within reach of the window point, with the edge redrawn;
// its 0-based index, or -1 when no edge is hit or the insertion fails.
int32_t InsertPointOnEdge(PointBlock* points, POINT pointer, const int16_t pen[2]);
// Point i + 1 duplicated (i = count is taken as count - 1); the copy becomes
// point i + 2. 0.
int16_t InsertPolygonPointAfter(PointBlock* points, int32_t i, int16_t smoothed, const int16_t pen[2]);

// The fewest points a polygon may keep when one is deleted.
int32_t MinimumPolygonPoints(int16_t closed, int16_t smoothed);
// Removes point i + 1 unless that would go below the minimum (-1); a closed
// polygon that lost its last point copies the new last point into point 1. 0.
int16_t DeletePolygonPointAt(int32_t i, PointBlock* points, int16_t smoothed);
// DeletePolygonPointAt with the point that takes the deleted one's place
// selected and the path redrawn; beeps on refusal.
int16_t DeletePolygonPoint(PointBlock* points, int16_t object, int32_t i, int16_t smoothed,
                           const int16_t pen[2]);

// Appends a copy of point 1 when the polygon has at least 3 points and i is
// its first or last point (the caller made room); 0, else a beep and -1. With
// the polygon tool current the selection tool becomes current.
int16_t ClosePolygonPath(PointBlock* points, int32_t i, int32_t count);
// n times: point 1 goes to the end and the last point then repeats the new
// first, so a closed polygon starts n points later; with pullBack the end then moves 5.0 back toward the point before it.
void RotatePolygonStart(PointBlock* points, int32_t n, int16_t pullBack);
// RotatePolygonStart on a handle's checked block.
void RotatePathStartInHandle(Handle points, int16_t n, int16_t pullBack);
// A closed polygon opened at point i + 1 (it then starts and ends there, its
// end 5.0 short), an open one closed; every point deselected and the path
// redrawn.
void OpenOrClosePolygonAt(PointBlock* points, int32_t i, int16_t closed, int16_t smoothed,
                          const int16_t pen[2]);
