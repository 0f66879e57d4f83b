// The polygon tool (9) and the freehand tool (8): new polygons made point by
// point, and freehand strokes kept as polygons, smoothed polygons or fitted
// Bezier curves.
#pragma once

#include <cstdint>

#include "core/memory.h"

// What the freehand tool makes (the document's freehand result).
constexpr int16_t kFreehandBezierCurves = 1;
constexpr int16_t kFreehandPolygons = 2;
constexpr int16_t kFreehandSmoothPolygons = 3;

// The tools' press in the view (window point as MAKELONG(x, y)): a new path,
// or, with a path in point editing, the point-edit press (a double click
// ends point editing).
void PolygonToolMouseDown(uint32_t windowPoint);
// Makes, tracks and finishes the new path from the window click.
void CreatePathByTracking(int16_t x, int16_t y);

// The freehand stroke of `object` becomes what the freehand result asks for:
// 0 done (or nothing to do), the fit's status when the curve could not be
// fitted (the polygon stays), 1 when the object had to be disposed.
int16_t FinishFreehandPath(int16_t object);
// The point block in *points becomes the object's data, cut to MaxPathPoints
// (the cut is marked in the record); the store's result, negative on failure.
int32_t StorePathPoints(int16_t object, Handle* points);
// The most points a path made here may keep.
int16_t MaxPathPoints();

// The active document's freehand result (1 to 3).
int16_t FreehandResultMode();
