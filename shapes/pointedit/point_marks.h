// Point marks of paths in point editing: small inverted boxes on the points
// the on-screen walker visits, larger ones on the selected points, control
// marks and control lines (anchor to control handle, with a circle at each
// end) for the selected anchors of a curve, and the hit tests of those marks.
// Everything is drawn in an inverting mode, so drawing the same marks again
// removes them.
#pragma once

struct PointBlock;

#include <cstdint>
#include <vector>

#include "core/long_geometry.h"
#include "win/types.h"

// callback(point index, its window position, data).
typedef void (*PathPointProc)(int16_t index, POINT window, intptr_t data);
// callback(control, anchor, control index, anchor index, data).
typedef void (*EditedPointProc)(const LongPt* control, const LongPt* anchor, int16_t controlIndex,
                                int16_t anchorIndex, intptr_t data);

// The walker over points[1 .. n] (points[0] unused) with step 1 (polygons) or
// 4 (curves, whose final anchor is visited too). A closed path skips point 1;
// a point on the pixel of the first visited point, or (step 1) of the previous
// visited point, is skipped.
void ForEachPathPointOnScreen(const std::vector<LongPt>& points, int16_t step, PathPointProc callback,
                              intptr_t data);
// The walker over an object's points, step 4 for curves.
void ForEachObjectPathPoint(int16_t object, PathPointProc callback, intptr_t data);
// For each selected anchor of a curve, each of its control handles.
void ForEachEditedPoint(int16_t object, EditedPointProc callback, intptr_t data);

// The marks of one object in point editing.
void DrawObjectPointMarks(int16_t object);
// Point marks for an object in point editing, else its box handles.
void DrawPointOrBoxHandles(int16_t object);
// Control marks on the control handles of the selected anchors that lie at
// least 2 pixels from their anchor.
void DrawControlMarks(int16_t object);
// The 8 x 8 inverted boxes of the selected points.
void DrawSelectedPointMarks(int16_t object);
// The control lines of the object's selected anchors.
void DrawSelectedAnchorHandles(int16_t object, int16_t tiled);
// The control lines of every object of the point-edit list, shown or hidden.
void RedrawAllPointHandles();
// An inverting line from a to b with a circle at each end in the control
// colour; nothing while feedback is suspended or when a equals b. 1 when drawn.
int16_t DrawControlLine(const LongPt* a, const LongPt* b);
void SuspendHandleFeedback();
// Also shows the control lines again.
void ResumeHandleFeedback();

// Bounds of the control handles of the object's selected anchors; 1 when
// there were any.
int16_t GetObjectHandleBounds(int16_t object, LongRect* out);
// The same in window coordinates.
int16_t GetPointHandlesRect(int16_t object, RECT* out);
// The union over the selected objects.
int16_t GetSelectionHandleBounds(LongRect* out);
// 1 when every point the walker visits is selected.
int16_t AllVisitedPointsSelected(int16_t object);

// The curve's point or control handle under the click, 0-based, -1 for none.
int16_t HitTestPathPoint(POINT click, const std::vector<LongPt>& points, int16_t object);
// The polygon's point under the click, 0-based, -1 for none.
int16_t HitTestPointList(POINT click, const std::vector<LongPt>& points);
int16_t HitTestObjectPoint(int16_t object, POINT click);
// HitTestObjectPoint for an object in point editing, else the box handle hit.
int16_t HitObjectMark(int16_t object, POINT click);

// Default colours of the marks: anchors black, controls blue.
constexpr COLORREF kAnchorMarkColour = 0x000000;
constexpr COLORREF kControlMarkColour = 0xFF0000;

struct RGBColor;
// A custom anchor or control colour replaces the default until cleared.
void SetAnchorHandleCustomColour(const RGBColor* color);
void SetControlHandleCustomColour(const RGBColor* color);
void ClearAnchorHandleCustomColour();
void ClearControlHandleCustomColour();
// The colour in use (custom while its flag is set, else the default).
COLORREF AnchorHandleColour();
COLORREF ControlHandleColour();
// The port's fore colour set to it.
void SetAnchorHandleColour();
void SetControlHandleColour();

// The polygon or curve forms the tool modules call: the points as a block.
int16_t HitTestPathPoint(POINT click, const PointBlock* points, int16_t object);
int16_t HitTestPointList(POINT click, const PointBlock* points);
