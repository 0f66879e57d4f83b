// The object-draw table: one replaceable procedure per kind of drawing object.
// Each procedure turns one object record into calls of the current port's
// procedure table. Printing, PostScript output and the font scan save the
// table, put their own procedure into a slot and restore it afterwards; tools
// reach the live table through program variable 287.
//
// Slot 0 links the copy made by the last save (null at the bottom); slots 1 to
// 16 hold the procedures, numbered as below.
#pragma once

#include <cstdint>

#include "win/types.h"

// Every slot takes a shape verb (bit 1 frame, bit 2 fill; other bits are
// passed on to the port unchanged) and an object; callers ignore the answer.
typedef int32_t (*ObjectDrawProc)(int16_t verb, int16_t object);

constexpr int kObjectDrawSlotCount = 17;

// Slot numbers.
constexpr int kDrawSlotText = 1;
constexpr int kDrawSlotLine = 2;
constexpr int kDrawSlotRect = 3;
constexpr int kDrawSlotRoundRect = 4;
constexpr int kDrawSlotOval = 5;
constexpr int kDrawSlotArc = 6;
constexpr int kDrawSlotBezier = 7;
constexpr int kDrawSlotPolygon = 8;
constexpr int kDrawSlotSmoothPolygon = 9;
constexpr int kDrawSlotPixMap = 10;
constexpr int kDrawSlotPicture = 11;
constexpr int kDrawSlotMetafile = 12;
constexpr int kDrawSlotExternal = 13;
constexpr int kDrawSlotGroup = 14;
constexpr int kDrawSlotAttachedChain = 15; // chosen by DrawObject, never by kind
constexpr int kDrawSlotCompositePath = 16;

struct ObjectDrawTable {
    ObjectDrawTable* link;                      // 0 the copy of the last save
    ObjectDrawProc procs[kObjectDrawSlotCount - 1]; // slots 1 .. 16
};
static_assert(sizeof(ObjectDrawTable) == kObjectDrawSlotCount * sizeof(void*), "17 slots");

// Slot `slot` (1 .. 16) of a table.
inline ObjectDrawProc& ObjectDrawSlot(ObjectDrawTable* table, int slot)
{
    return table->procs[slot - 1];
}

// The live table (the one variable 287 points at after InitObjectDrawProcs).
ObjectDrawTable* LiveObjectDrawProcs();

// At start-up: the default procedures into the live table, its link null,
// variable 287 pointed at it.
void InitObjectDrawProcs();
// The default procedures over `table`, keeping its link.
void CopyDefaultObjectDrawProcs(ObjectDrawTable* table);
// A copy of the default table (link null).
ObjectDrawTable DefaultObjectDrawProcs();

// Saves a copy of the live table and answers the live table for the caller to
// patch; null (after the out-of-memory alert) when no copy could be made, and
// then the caller must not restore. Restore brings back the last saved copy;
// with none it does nothing. Saves nest, innermost restored first.
ObjectDrawTable* SaveObjectDrawProcs();
void RestoreObjectDrawProcs();

// The kind of `object` as the table sees it (a 1-bit paint object counts as a
// paint object whatever its kind byte) and the slot it dispatches to; 0 for a
// kind that draws nothing.
int ObjectDrawSlotOf(int16_t object);
// Calls the live slot of the object's kind with (verb, object) and answers its
// result; 0 for a kind without a slot or an id outside the table.
int32_t DrawObjectByKind(int16_t verb, int16_t object);

// Does nothing; the font scan puts it into slot 15 to skip attached chains.
int32_t ObjDrawNoOp(int16_t verb, int16_t object);

// While objects are drawn as drag feedback (variable 156), an object that
// would show neither pen nor fill is drawn with a 1-pixel pen of pattern 5.
// Get saves the record's pen bytes and pen pattern into `save` (6 bytes) and
// patches the record; Set puts them back. Both do nothing otherwise.
struct ObjectPenFillSave {
    int8_t penWidth;
    int8_t penHeight;
    uint8_t penWidthFrac;
    uint8_t penHeightFrac;
    int16_t penPattern;
};
static_assert(sizeof(ObjectPenFillSave) == 6, "pen and fill save area is 6 bytes");
void GetObjectPenFill(ObjectPenFillSave* save, int16_t object);
void SetObjectPenFill(const ObjectPenFillSave* save, int16_t object);

// The default procedures.
int32_t ObjDrawText(int16_t verb, int16_t object);
int32_t ObjDrawLine(int16_t verb, int16_t object);
int32_t ObjDrawRect(int16_t verb, int16_t object);
int32_t ObjDrawRoundRect(int16_t verb, int16_t object);
int32_t ObjDrawOval(int16_t verb, int16_t object);
int32_t ObjDrawArc(int16_t verb, int16_t object);
int32_t ObjDrawBezier(int16_t verb, int16_t object);
int32_t ObjDrawPolygon(int16_t verb, int16_t object);
int32_t ObjDrawSmoothPolygon(int16_t verb, int16_t object);
int32_t ObjDrawPixMap(int16_t verb, int16_t object);
int32_t ObjDrawPicture(int16_t verb, int16_t object);
int32_t ObjDrawMetafile(int16_t verb, int16_t object);
int32_t ObjDrawExternal(int16_t verb, int16_t object);
int32_t ObjDrawGroup(int16_t verb, int16_t object);
int32_t ObjDrawAttachedChain(int16_t verb, int16_t object);
int32_t ObjDrawCompositePath(int16_t verb, int16_t object);
