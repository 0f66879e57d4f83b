// The port procedure table: every drawing call of the program, of basalt,
// mrsole and tool modules goes through one of its slots on the current port.
// Callers index it by number, so the slot order is fixed and checked below.
//
// Slot 0 links the copy pushed by the last save (SavePortProcs); slots 1 to 89
// hold procedures. The default procedures form the GDI back end; a pass that
// needs other behaviour saves the live table, patches slots, and restores it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/fixed.h"
#include "core/long_geometry.h"
#include "render/draw_port.h"
#include "shapes/geometry/point_block.h"
#include "win/types.h"

struct PaintObjectData;
struct TextRangeRecord; // the text engine's range: characters, offset, length, extra
struct StyleRunWalker;  // the text engine's run walker (text/text_runs.h)
struct TextLayoutState; // the text engine's working state (text/text_record.h)

// Slot 72's output.
struct PortFontMetricsRecord {
    Fixed ascent;
    Fixed descent;
    Fixed leading;
    Fixed widest;
};

struct PortProcTable;

// One type per slot, named after the default procedure.
typedef void (*PortVoidProc)();
typedef void (*PortPatternAndColorsProc)(const uint8_t* bits, const ColorStruct* fore,
                                         const ColorStruct* back);
typedef void (*PortPatternIndexAndColorsProc)(int16_t index, const ColorStruct* fore,
                                              const ColorStruct* back);
typedef void (*PortFixedPairProc)(Fixed h, Fixed v);
typedef void (*PortShortProc)(int16_t value);
typedef void (*PortByteProc)(uint8_t on);
typedef void (*PortLongProc)(int32_t value);
typedef int16_t (*PortShortQueryProc)();
typedef void (*PortDashRecordProc)(const DashRecord* dash);
typedef void (*PortArrowRecordProc)(const ArrowRecord* arrows);
typedef void (*PortArcArrowsProc)(const ArcArrowSetting* setting);
typedef void (*PortRotationProc)(TransformMatrix matrix);
typedef void (*PortSetDCProc)(HDC dc);
typedef void (*PortGetScaleProc)(Fixed* h, Fixed* v);
typedef void (*PortPointProc)(const LongPt* point);
typedef void (*PortGetPointProc)(LongPt* point);
typedef void (*PortLineProc)(const LongPt* a, const LongPt* b);
typedef void (*PortRectProc)(int16_t verb, const LongRect* rect);
typedef void (*PortRoundRectProc)(int16_t verb, const LongRect* rect, Fixed ovalWidth, Fixed ovalHeight);
typedef void (*PortArcProc)(int16_t verb, const LongRect* rect, Fixed start, Fixed extent);
typedef void (*PortPathSegmentProc)(const LongPt* points, int32_t index, int32_t count);
typedef void (*PortPathProc)(int16_t verb, const PointBlock* block);
typedef void (*PortDrawTextProc)(Fixed angle, const LongPt* centre, const LongPt* at, int16_t count,
                                 const char* text);
typedef void (*PortTextAtPenProc)(int16_t count, const char* text);
typedef Fixed (*PortTextWidthProc)(int16_t count, const char* text);
typedef void (*PortDrawPixMapProc)(int16_t verb, const LongRect* rect, const PaintObjectData* image);
typedef HRGN (*PortSaveClipProc)();
typedef void (*PortSetClipRgnProc)(HRGN region);
// One styled run of the text engine, with its run walker and working state.
typedef void (*PortDrawTextLineProc)(int16_t count, const char* text, StyleRunWalker* walker,
                                     TextLayoutState* state);
typedef Fixed (*PortMeasureTextProc)(const TextRangeRecord* range);
typedef void (*PortDrawTextRunProc)(const char* text, int16_t count);
typedef void (*PortPolygonPointsProc)(int16_t verb, const POINT* points, int16_t count);
typedef void (*PortColorProc)(const ColorStruct* color);
typedef void (*PortColorsProc)(const ColorStruct* fore, const ColorStruct* back);
typedef void (*PortPatternBitsProc)(const uint8_t* bits);
typedef void (*PortFontMetricsProc)(PortFontMetricsRecord* out);
typedef void (*PortTextOutProc)(HDC dc, int16_t x, int16_t y, const char* text, int16_t count);
// Answers how far the shaft stops short of the tip; unites the head into bounds.
typedef Fixed (*PortDrawArrowheadProc)(const LongPt* from, const LongPt* tip, LongRect* bounds);
typedef void (*PortGdiLineProc)(const POINT* a, const POINT* b);
typedef void (*PortGdiArcProc)(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t x1,
                               int16_t y1, int16_t x2, int16_t y2);
typedef void (*PortDrawBitmapProc)(const PaintObjectData* image, const RECT* source, const RECT* dest,
                                   int16_t mode);
typedef void (*PortMakePenProc)(PortPattern* pattern, const Fixed* width, const Fixed* height,
                                const ColorStruct* fore, const ColorStruct* back);
typedef void (*PortMakeBrushProc)(PortPattern* pattern, const ColorStruct* fore, const ColorStruct* back);

struct PortProcTable {
    PortProcTable* link;                                    // 0  the copy of the last save
    PortVoidProc resetState;                                // 1
    PortPatternAndColorsProc setPenPatternAndColors;        // 2
    PortPatternIndexAndColorsProc setPenPatternIndexAndColors;  // 3
    PortPatternAndColorsProc setFillPatternAndColors;       // 4
    PortPatternIndexAndColorsProc setFillPatternIndexAndColors; // 5
    PortFixedPairProc setPenSize;                           // 6
    PortShortProc setPenMode;                               // 7
    PortByteProc setDashOn;                                 // 8
    PortLongProc setDashPhase;                              // 9
    PortDashRecordProc setDashRecord;                       // 10
    PortByteProc setArrowsOn;                               // 11
    PortShortProc setArrowEnds;                             // 12
    PortArrowRecordProc setLineArrows;                      // 13
    PortArcArrowsProc setArcArrows;                         // 14
    PortByteProc setRotationOn;                             // 15
    PortRotationProc setRotation;                           // 16
    PortShortProc setTextFont;                              // 17
    PortShortProc setTextSize;                              // 18
    PortShortProc setTextFace;                              // 19
    PortShortProc setTextAlign;                             // 20
    PortVoidProc setDefaultText;                            // 21
    PortSetDCProc setDC;                                    // 22
    PortShortProc setDeviceKind;                            // 23
    PortShortQueryProc getDeviceKind;                       // 24
    PortShortProc setPortType;                              // 25
    PortShortQueryProc getPortType;                         // 26
    PortFixedPairProc setScale;                             // 27
    PortGetScaleProc getScale;                              // 28
    PortPointProc moveTo;                                   // 29
    PortGetPointProc getPen;                                // 30
    PortPointProc setOrigin;                                // 31
    PortGetPointProc getOrigin;                             // 32
    PortPointProc lineTo;                                   // 33
    PortLineProc line;                                      // 34
    PortRectProc rect;                                      // 35
    PortRoundRectProc roundRect;                            // 36
    PortRectProc oval;                                      // 37
    PortArcProc arc;                                        // 38
    PortArcProc arcNormalized;                              // 39
    PortPathSegmentProc arrowSegment;                       // 40
    PortPathProc polygon;                                   // 41
    PortPathProc smoothPolygon;                             // 42
    PortPathSegmentProc bezierSegment;                      // 43
    PortPathProc bezierPath;                                // 44
    PortDrawTextProc drawText;                              // 45
    PortTextAtPenProc drawTextAtPen;                        // 46
    PortTextWidthProc textWidth;                            // 47
    PortDrawPixMapProc drawPixMap;                          // 48
    PortSaveClipProc saveClip;                              // 49
    PortVoidProc applyClip;                                 // 50
    PortSetClipRgnProc setClipRgn;                          // 51
    PortVoidProc pushState;                                 // 52
    PortVoidProc popState;                                  // 53
    PortDrawTextLineProc drawTextLine;                      // 54
    PortVoidProc noOp55;                                    // 55
    PortVoidProc resetTextExtra;                            // 56
    PortVoidProc noOp57;                                    // 57
    PortMeasureTextProc measureText;                        // 58
    PortMeasureTextProc measureText2;                       // 59
    PortDrawTextRunProc drawTextRun;                        // 60
    PortPolygonPointsProc polygonPoints;                    // 61
    PortVoidProc noOp62;                                    // 62
    PortVoidProc noOp63;                                    // 63
    PortShortProc setFontNumber;                            // 64
    PortColorProc setForeColor;                             // 65
    PortColorProc setBackColor;                             // 66
    PortColorsProc setColors;                               // 67
    PortPatternBitsProc setPenPatternBits;                  // 68
    PortShortProc setPenPatternIndex;                       // 69
    PortPatternBitsProc setFillPatternBits;                 // 70
    PortShortProc setFillPatternIndex;                      // 71
    PortFontMetricsProc fontMetrics;                        // 72
    PortTextOutProc textOut;                                // 73
    PortDrawArrowheadProc drawArrowhead;                    // 74
    PortArcProc wedge;                                      // 75
    PortFixedPairProc setTextScale;                         // 76
    PortShortProc setFillRule;                              // 77
    PortLongProc setAuxLong;                                // 78
    PortVoidProc nullQuery1;                                // 79
    PortVoidProc nullQuery2;                                // 80
    PortShortProc setLineCap;                               // 81
    PortShortProc setLineJoin;                              // 82
    PortVoidProc noOp83;                                    // 83
    PortVoidProc noOp84;                                    // 84
    PortGdiLineProc gdiLine;                                // 85
    PortGdiArcProc gdiArc;                                  // 86
    PortDrawBitmapProc drawBitmap;                          // 87
    PortMakePenProc makePen;                                // 88
    PortMakeBrushProc makeBrush;                            // 89
};

constexpr int kPortProcSlotCount = 90;

// Every slot is one pointer, at its number times a pointer's size.
#define MARDEL_PORT_SLOT(field, number) \
    static_assert(offsetof(PortProcTable, field) == (number) * sizeof(void*), #field " is slot " #number)
MARDEL_PORT_SLOT(resetState, 1);
MARDEL_PORT_SLOT(setPenSize, 6);
MARDEL_PORT_SLOT(setDashRecord, 10);
MARDEL_PORT_SLOT(setRotation, 16);
MARDEL_PORT_SLOT(setDC, 22);
MARDEL_PORT_SLOT(setScale, 27);
MARDEL_PORT_SLOT(lineTo, 33);
MARDEL_PORT_SLOT(line, 34);
MARDEL_PORT_SLOT(rect, 35);
MARDEL_PORT_SLOT(arcNormalized, 39);
MARDEL_PORT_SLOT(bezierPath, 44);
MARDEL_PORT_SLOT(drawText, 45);
MARDEL_PORT_SLOT(saveClip, 49);
MARDEL_PORT_SLOT(pushState, 52);
MARDEL_PORT_SLOT(popState, 53);
MARDEL_PORT_SLOT(drawTextLine, 54);
MARDEL_PORT_SLOT(measureText, 58);
MARDEL_PORT_SLOT(polygonPoints, 61);
MARDEL_PORT_SLOT(setFontNumber, 64);
MARDEL_PORT_SLOT(setColors, 67);
MARDEL_PORT_SLOT(setFillPatternIndex, 71);
MARDEL_PORT_SLOT(textOut, 73);
MARDEL_PORT_SLOT(wedge, 75);
MARDEL_PORT_SLOT(setTextScale, 76);
MARDEL_PORT_SLOT(setLineJoin, 82);
MARDEL_PORT_SLOT(gdiLine, 85);
MARDEL_PORT_SLOT(drawBitmap, 87);
MARDEL_PORT_SLOT(makeBrush, 89);
#undef MARDEL_PORT_SLOT
static_assert(sizeof(PortProcTable) == kPortProcSlotCount * sizeof(void*), "90 slots");

// The live table (program variable 260). Null before InitPortProcs.
PortProcTable* LivePortProcs();
void SetLivePortProcs(PortProcTable* table);

// The default procedures: the state procedures of this program and the GDI
// shape, text, bitmap and clip procedures; slots 55, 57, 62, 63, 83 and 84 are
// the table's own no-operations. Slot 0 of the result is 0.
PortProcTable DefaultPortProcs();
// Copies the 89 default procedures over table, keeping its slot 0.
void CopyDefaultPortProcs(PortProcTable* table);

// At start-up, before any drawing: InitPortGlobals, the defaults into the
// live table (variable 260), slot 0 = 0, slot 27 (1.0, 1.0), the shared null
// pen and null brush.
void InitPortProcs();
// The shared null pen (CreatePen(PS_NULL, 0, 0)) and null brush (stock NULL_BRUSH).
HPEN NullPortPen();
HBRUSH NullPortBrush();

// The save and restore protocol of the procedure tables (this one, the
// object-draw table and the hook table). `size` is the table's own length in
// bytes; its first pointer is the link.
//
// Save copies the whole table into a new block and links the block from slot
// 0; it answers the table (for the caller to patch) or null when no block
// could be had (the out-of-memory alert is shown, and the caller must neither
// patch nor restore). Restore copies the linked block back (the link included)
// and frees it; with no link it does nothing.
void* SaveProcTable(void* table, int32_t size);
void RestoreProcTable(void* table, int32_t size);

// The same on the live port procedure table.
PortProcTable* SavePortProcs();
void RestorePortProcs();
// A save whose drawing slots then do nothing, for passes that only measure
// and change state; null when the save failed (then do not restore).
PortProcTable* SaveNullPortProcs();

// A procedure that does nothing, of any slot's type (slot 49's answers 0).
template <typename Result, typename... Args>
Result PortNoOpOf(Args...)
{
    return Result();
}
template <typename Result, typename... Args>
void SetPortNoOp(Result (*&slot)(Args...))
{
    slot = &PortNoOpOf<Result, Args...>;
}
void PortNoOp();
