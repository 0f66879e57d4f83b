// PointDragSet: the pieces of path that one point drag moves and redraws.
// A piece names a few consecutive points, usually inside an object's point
// data, by the address of its first point; the points follow at 8-byte steps.
// Object data sit on 2-byte boundaries, so a piece's points are read and
// written through ReadPiecePoint / WritePiecePoint only.
#pragma once

#include <cstdint>

#include "basalt/dcluster.h"
#include "core/long_geometry.h"

constexpr int16_t kPieceEdge = 1;          // a polygon edge
constexpr int16_t kPieceSinglePoint = 2;   // one point
constexpr int16_t kPieceSmoothVertex = 3;  // a smoothed polygon's vertex with its neighbours
constexpr int16_t kPieceSegment = 4;       // a curve segment
constexpr int16_t kPieceControlLine = 5;   // a control line

// Flags of kind 3.
constexpr uint16_t kPieceFirstCurve = 0x04;
constexpr uint16_t kPieceLastCurve = 0x08;
constexpr uint16_t kPieceUseExtra = 0x10;

#pragma pack(push, 1)
struct DragPiece {
    int16_t kind;
    int16_t object;     // the object whose pen widens the bounds; 0 for none
    LongPt penExtent;   // half the pen of that object
    LongPt extraPoint;  // kind 3 with kPieceUseExtra: the third point
    uint16_t flags;     // 0: only drawn; else the move callback's role bits
    uint8_t* points;    // the first point
};
#pragma pack(pop)

// Points a piece holds.
int16_t PointsPerPiece(int16_t kind, uint16_t flags);
LongPt ReadPiecePoint(const DragPiece& piece, int16_t k);
void WritePiecePoint(const DragPiece& piece, int16_t k, const LongPt& point);

class PointDragSet;
typedef void (*PieceProc)(DragPiece* piece, intptr_t a, intptr_t b);

class PointDragSet : public DCluster {
public:
    // slot 25: does nothing
    virtual void Reserved();
    // slot 26: 0, or 1 when no storage could be had
    virtual int16_t IPointDragSet(int16_t blockSize);
    // slot 27: appends a piece (pen extent from the object); 0 when it could
    // not grow
    virtual int16_t AddPiece(int16_t kind, uint16_t flags, int16_t object, uint8_t* points);
    // slot 28: AddPiece (kind, 1, ...) then (kind, 2, ...)
    virtual void AddPiecePair(int16_t kind, int16_t object, uint8_t* points1, uint8_t* points2);
    // slot 29: the position of the piece whose points start there, 0 when none
    virtual int32_t FindPieceByPoints(const uint8_t* points);
    // slot 30: two fixed control lines
    virtual void AddFixedLines(uint8_t* points1, uint8_t* points2);
    // slot 31: the union of the pieces' points, each outset by its pen extent;
    // 0 when there are no pieces
    virtual int16_t GetPiecesBounds(LongRect* out);
    // slot 32: a set of the same pieces over copies of their points, taken from
    // the pool while they fit (*pool advances), else from their own blocks;
    // null when it cannot be made
    virtual PointDragSet* SnapshotPieces(int16_t blockSize, uint8_t** pool, uint8_t* poolEnd);
    // slot 33: this set's points take the other set's positions (a set and its
    // snapshot)
    virtual void CopyPointsFrom(PointDragSet* other);
    // slot 34: fn for every piece of `kind` (0: every piece)
    virtual void ForEachPiece(int16_t kind, PieceProc fn, intptr_t a, intptr_t b);
    // slot 35: frees the copies SnapshotPieces took from their own blocks,
    // then the set
    virtual void DisposeWithCopies();

    bool PieceAt(int32_t index, DragPiece* out);
    void SetPieceAt(int32_t index, const DragPiece& piece);

    // The pool of the snapshot this set came from: copies inside it are not
    // freed one by one.
    uint8_t* poolStart = nullptr;
    uint8_t* poolEnd = nullptr;
};

// A new empty set, null on failure; disposed with Dispose (or
// DisposeWithCopies for a snapshot).
PointDragSet* NewPointDragSet(int16_t blockSize);
