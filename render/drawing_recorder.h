// The drawing recorder: a copy of the port procedure table whose shape slots
// create document objects instead of drawing, each with the geometry it is
// given and the attributes the port holds at that moment. Since all drawing
// goes through the port table, anything that can be drawn can be recorded.
//
// A recorder is begun and ended around a recording and switched on and off by
// exchanging the live table (variable 260) with its own. Created objects are
// collected in a stack of lists, so one recording can end as one object or as
// a group. Recorders nest: an inner one saves and restores the outer one.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/long_geometry.h"
#include "render/port_procs.h"
#include "shapes/geometry/point_block.h"

struct PaintObjectData;

// Service 452: builds a recorder (switched off) and answers its table, null
// when memory fails (the recorder globals are then as before).
PortProcTable* BeginDrawingRecorder(int16_t reset);
// Service 976: switches the recorder on or off.
void ToggleDrawingRecorder();
// Service 454: tears the recorder down and restores the outer one.
void EndDrawingRecorder();
// True while a recorder's table is the live one.
bool DrawingRecorderIsOn();
// Service 453.
int16_t GetLastRecordedObject();
// Service 494.
void SetRecorderCollects(int16_t on);

// Service 455: opens a new, empty current list.
void BeginRecordedObjectList();
// Service 456: 0 on success or without a list, the memory error when the list
// cannot grow.
int16_t AddRecordedObject(int16_t id);
// Service 463.
int16_t CountRecordedObjectLists();
// Service 457: closes the current list; the group, the one object or 0.
int16_t EndRecordedObjectList(int16_t group);

// The recorder procedures, installed in the table's shape slots.
void RecorderResetState();
void RecordLine(const LongPt* a, const LongPt* b);
void RecordRect(int16_t verb, const LongRect* rect);
void RecordOval(int16_t verb, const LongRect* rect);
void RecordRoundRect(int16_t verb, const LongRect* rect, Fixed ovalWidth, Fixed ovalHeight);
void RecordArc(int16_t verb, const LongRect* rect, Fixed start, Fixed extent);
void RecordArcOfOval(int16_t verb, const LongRect* oval, Fixed start, Fixed extent);
void RecordPolygon(int16_t verb, const PointBlock* points);
void RecordSmoothPolygon(int16_t verb, const PointBlock* points);
void RecordBezierPath(int16_t verb, const PointBlock* points);
void RecordPixMap(int16_t verb, const LongRect* rect, const PaintObjectData* image);
Fixed RecorderDrawArrowhead(const LongPt* from, const LongPt* tip, LongRect* bounds);
// Slots 45 and 46: the drawn text becomes a text object in the port's text
// attributes, placed by the port's alignment.
void RecordText(Fixed angle, const LongPt* centre, const LongPt* position, int16_t count, const char* text);
void RecordTextAtPen(int16_t count, const char* text);

// One text object collects every text drawn until EndRecordedText (call both
// while the recorder is switched off); flag nonzero marks it begun at a point.
void BeginRecordedText(int16_t flag);
void AppendRecordedText(int16_t count, const char* text);
// Places the open text at the anchor by the port's alignment and closes it;
// its id, 0 when none was open.
int16_t EndRecordedText(const LongRect* anchor);

// Internal steps, public for the tests of their rules.
void UsePortAttributes(int16_t verb, int16_t save);
void ApplyRecordedStrokeAndColors(int16_t verb, int16_t dash, int16_t arrows);
