// The object table: every drawing object of the active document is one 86-byte
// ObjectRecord addressed by its ObjectId, the record's index.
//
// The table is one memory handle made of 64 KB pieces of 762 records (65,532
// bytes) and 4 spare bytes, so no record straddles a piece. Its handle and
// counters belong to the active document; the locked base address is a working
// value refreshed whenever the table is locked anew.
//
// Pointers into the table are short-lived: any call that may create an object
// may grow the table and move it, so callers fetch a record again after such a
// call instead of keeping the pointer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/long_geometry.h"
#include "win/types.h"

typedef int16_t ObjectId;

// Object kinds (the record's kind byte).
constexpr uint8_t kKindText = 2;
constexpr uint8_t kKindLine = 3;
constexpr uint8_t kKindRectangle = 4;
constexpr uint8_t kKindRoundRect = 5;
constexpr uint8_t kKindOval = 6;
constexpr uint8_t kKindArc = 7;
constexpr uint8_t kKindPolygon = 9;
constexpr uint8_t kKindBezier = 10;
constexpr uint8_t kKindPicture = 18;
constexpr uint8_t kKindMetafile = 19;
constexpr uint8_t kKindExternal = 52;
constexpr uint8_t kKindPaint = 55;
constexpr uint8_t kKindToolPrivate = 59;
constexpr uint8_t kKindEffectData = 96;
constexpr uint8_t kKindPolygonVariant = 97;
constexpr uint8_t kKindContainer = 99;
constexpr uint8_t kKindFree = 100;
// Added to a kind while the object is hidden for a redraw or a measurement.
constexpr uint8_t kKindHiddenOffset = 100;

// Flag bits of the record's flags word.
constexpr uint16_t kObjectSmoothed = 0x0001;
constexpr uint16_t kObjectPointEdit = 0x0002;
constexpr uint16_t kObjectCompositePath = 0x0010;
constexpr uint16_t kObjectRoundJoin = 0x0020;
constexpr uint16_t kObjectWindingFill = 0x0040;
constexpr uint16_t kObjectSharedArrowhead = 0x0800;
constexpr uint16_t kObjectHasDash = 0x1000;
constexpr uint16_t kObjectEffect = 0x2000;
constexpr uint16_t kObjectGuide = 0x4000;
constexpr uint16_t kObjectLocked = 0x8000;

// Fixed ids.
constexpr ObjectId kScratchObject = 0;
constexpr ObjectId kSelectionObject = 1;

#pragma pack(push, 2)
struct ObjectRecord {
    int16_t bounds[4];        // integer parts: left, top, right, bottom
    uint8_t kind;
    int8_t penWidth;          // integer part of the 8.8 pen width
    int8_t penHeight;         // integer part of the 8.8 pen height
    uint8_t penWidthFrac;
    uint8_t penHeightFrac;
    uint8_t drawMode;
    uint8_t penPattern;       // 0 = none
    uint8_t fillPattern;
    uint16_t flags;
    uint16_t dataOffset;      // in the data block
    uint16_t dataBlock;       // index in the block table
    uint32_t dataSize;        // even; 0 = no data
    int16_t param1;           // kind-specific; next free id in a free record
    int16_t param2;
    int16_t param3;           // dash index with kObjectHasDash; 1 at creation
    int16_t parent;           // holding container, 0 in a layer
    int16_t zIndex;           // layer slot, or ordering key among children
    int16_t nextAttached;
    int16_t linked;
    int16_t effectData;
    int16_t companion;
    int16_t colorPair;        // 0 = the colours below apply
    uint16_t foreColor[3];    // RGBColor
    uint16_t backColor[3];
    int16_t rotation;         // degrees
    int16_t attachFlag;       // 0 when the linked text is bound
    uint16_t boundsFrac[4];   // fraction words in the order of bounds
    int32_t reserved70;
    int32_t linkOffset[2];    // a 16.16 point carried with the object
    uint32_t toolCode;
};
#pragma pack(pop)
static_assert(sizeof(ObjectRecord) == 86, "ObjectRecord is 86 bytes");
static_assert(offsetof(ObjectRecord, kind) == 8 && offsetof(ObjectRecord, flags) == 16
                  && offsetof(ObjectRecord, dataOffset) == 18 && offsetof(ObjectRecord, dataBlock) == 20
                  && offsetof(ObjectRecord, dataSize) == 22 && offsetof(ObjectRecord, param1) == 26
                  && offsetof(ObjectRecord, parent) == 32 && offsetof(ObjectRecord, zIndex) == 34
                  && offsetof(ObjectRecord, nextAttached) == 36 && offsetof(ObjectRecord, linked) == 38
                  && offsetof(ObjectRecord, effectData) == 40 && offsetof(ObjectRecord, companion) == 42
                  && offsetof(ObjectRecord, colorPair) == 44 && offsetof(ObjectRecord, foreColor) == 46
                  && offsetof(ObjectRecord, backColor) == 52 && offsetof(ObjectRecord, rotation) == 58
                  && offsetof(ObjectRecord, attachFlag) == 60 && offsetof(ObjectRecord, boundsFrac) == 62
                  && offsetof(ObjectRecord, reserved70) == 70 && offsetof(ObjectRecord, linkOffset) == 74
                  && offsetof(ObjectRecord, toolCode) == 82,
              "ObjectRecord layout");

// Table geometry.
constexpr int32_t kRecordsPerPiece = 762;
constexpr int32_t kTablePieceBytes = 65536;
constexpr int16_t kObjectTableLimit = 32760;
constexpr int16_t kObjectTableGrowth = 50;

// Bytes the table takes for `capacity` records.
inline int32_t ObjectTableBytes(int32_t capacity)
{
    return capacity / kRecordsPerPiece * kTablePieceBytes + capacity % kRecordsPerPiece * 86;
}

// Locks the active document's table and keeps its address as the current
// table; 0 when there is no table or it cannot be locked. Called after a new
// document's table is made and whenever another document becomes active.
void* MakeCurrentObjectTable();
// The current table's locked address (null when none).
void* CurrentObjectTableBase();

// The record of `id` (no range check).
ObjectRecord* GetObjectRecord(int16_t id);
// True for ids 0 .. count - 1.
bool IsObjectIdInUse(int16_t id);

// A new id appended to the current layer as an empty rectangle with the
// current attributes; -1 when memory or the table's room ran out.
int16_t NewObjectId();
// Sets the record up as a fresh object of `kind`; 0, or -1 on failure.
int16_t InitObjectRecord(int16_t kind, int16_t id);

// proc(id, record, data) for ids 1 .. count - 1 until one answers nonzero; 1
// when one did (or the table cannot be locked), else 0.
typedef int16_t (*ObjectRecordProc)(int16_t id, ObjectRecord* record, intptr_t data);
int16_t ForEachObjectRecord(ObjectRecordProc proc, intptr_t data);

// 50 more records (at most 32,760 in all); 0 ok, 1 refused.
int16_t GrowObjectTable();
// The free chain rebuilt from the kinds, in ascending id order.
void RebuildFreeObjectList();
// Puts a record the caller has made free (kind 100, counted) on the chain.
void ReleaseObjectId(int16_t id);

// Bounds as LongRect (top, left, bottom, right), integer part << 16 plus the
// fraction word.
void GetObjectLongRect(LongRect* out, int16_t id);
void SetObjectLongRect(LongRect* in, int16_t id);
void MakeLongRect(LongRect* out, RECT* whole, RECT* fraction);
void SplitLongRect(LongRect* in, RECT* whole, RECT* fraction);
