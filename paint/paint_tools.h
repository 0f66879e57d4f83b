// The paint tool procedure table (program variable 322): three procedures
// (begin, step, end) for each painting tool number and six shared
// procedures of paint editing. Tool modules read and replace its entries.
#pragma once

#include <cstdint>

struct PaintToolRecord;

typedef int16_t (*PaintToolProc)(PaintToolRecord* rec);
typedef int16_t (*PaintObjectProc)(int16_t object);
typedef int16_t (*PaintVoidProc)();

// Slot 0 holds 0; slots 1-27 three per tool 11-17, 53, 54; then the rest.
// The bucket's step (slot 14) has its own argument list and is kept as it is.
struct PaintToolProcTable {
    void* link;                 // 0
    PaintToolProc tools[27];    // 1-27
    PaintObjectProc drawObject; // 28 DrawObjectIntoPaint
    PaintObjectProc drawObjectQuiet; // 29 DrawObjectIntoPaintQuiet
    PaintVoidProc composite;    // 30 CompositeFloatingSelection
    PaintToolProc resetWords;   // 31 ResetPaintToolWords
    PaintToolProc stepSizeKeys; // 32 StepShapeSizeKeys
    PaintToolProc done;         // 33 PaintToolDone
};

// The table the program variable 322 points to; built on first use.
PaintToolProcTable* ThePaintToolProcTable();
// Index in tools[] of the begin slot of tool, or -1 for a tool without one.
int16_t PaintToolFirstSlot(int16_t tool);

// Slot 28: draws object into the current port plainly; 0.
int16_t DrawObjectIntoPaint(int16_t object);
// Slot 29: draws object with no text counted as being edited; 0.
int16_t DrawObjectIntoPaintQuiet(int16_t object);
// Slot 30: drops the floating selection's pixels into the edited map; 0.
int16_t CompositeFloatingSelection();
// Slot 31: clears the record's two reserved words.
int16_t ResetPaintToolWords(PaintToolRecord* rec);
// Slot 33: 0.
int16_t PaintToolDone(PaintToolRecord* rec);
