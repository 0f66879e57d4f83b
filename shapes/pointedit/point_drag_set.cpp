// PointDragSet.
#include "shapes/pointedit/point_drag_set.h"

#include <cstring>
#include <new>

#include "core/memory.h"
#include "shapes/geometry/path_records.h"

namespace {

// Gathers the points one drag touches as records in a cluster, where a record holds a kind, flags
// and the address of its first point. Kind and flags together decide how many points lie behind
// that address, and the bounds, the snapshot and the copy back take their sizes from that one
// answer. A set built with AddPiece borrows point memory while a snapshot holds copies, so the two
// are released differently. Pieces count from 1 and are handled as local copies, so a changed
// record has to be stored again.
constexpr int16_t kGrowBy = 40;

} // namespace

// The result counts only the points stored behind the address: a smooth vertex with kPieceUseExtra
// gives 2, since its third point sits in the record. An unknown kind gives 0 and so adds nothing
// to bounds or copies.
int16_t PointsPerPiece(int16_t kind, uint16_t flags)
{
    switch (kind) {
    case kPieceEdge:
        return (flags & 0x01) ? 1 : 2;
    case kPieceSinglePoint:
        return 1;
    case kPieceSmoothVertex:
        return (flags & kPieceUseExtra) ? 2 : 3;
    case kPieceSegment:
        return 4;
    case kPieceControlLine:
        return 2;
    default:
        return 0;
    }
}

LongPt ReadPiecePoint(const DragPiece& piece, int16_t k)
{
    LongPt p{};
    if (piece.points != nullptr)
        std::memcpy(&p, piece.points + 8 * k, sizeof p);
    return p;
}

void WritePiecePoint(const DragPiece& piece, int16_t k, const LongPt& point)
{
    if (piece.points != nullptr)
        std::memcpy(piece.points + 8 * k, &point, sizeof point);
}

bool PointDragSet::PieceAt(int32_t index, DragPiece* out)
{
    return out != nullptr && GetObject(index, reinterpret_cast<signed char*>(out)) == 0;
}

void PointDragSet::SetPieceAt(int32_t index, const DragPiece& piece)
{
    DragPiece copy = piece;
    SetObject(index, reinterpret_cast<signed char*>(&copy));
}

void PointDragSet::Reserved() {}

int16_t PointDragSet::IPointDragSet(int16_t blockSize)
{
    if (ICluster(sizeof(DragPiece), blockSize) != 0)
        return 1;
    SetBlockSize(kGrowBy);
    return 0;
}

int16_t PointDragSet::AddPiece(int16_t kind, uint16_t flags, int16_t object, uint8_t* points)
{
    DragPiece piece{kind, object, LongPt{}, LongPt{}, flags, points};
    if (object != 0)
        GetPenHalfWidth(object, &piece.penExtent);
    int32_t before = GetNumItems();
    Add(reinterpret_cast<signed char*>(&piece));
    return GetNumItems() > before ? 1 : 0;
}

void PointDragSet::AddPiecePair(int16_t kind, int16_t object, uint8_t* points1, uint8_t* points2)
{
    AddPiece(kind, 1, object, points1);
    AddPiece(kind, 2, object, points2);
}

int32_t PointDragSet::FindPieceByPoints(const uint8_t* points)
{
    int32_t count = GetNumItems();
    for (int32_t i = 1; i <= count; ++i) {
        DragPiece piece;
        if (PieceAt(i, &piece) && piece.points == points)
            return i;
    }
    return 0;
}

void PointDragSet::AddFixedLines(uint8_t* points1, uint8_t* points2)
{
    AddPiece(kPieceControlLine, 0, 0, points1);
    AddPiece(kPieceControlLine, 0, 0, points2);
}

int16_t PointDragSet::GetPiecesBounds(LongRect* out)
{
    bool any = false;
    LongRect all{};
    int32_t count = GetNumItems();
    for (int32_t i = 1; i <= count; ++i) {
        DragPiece piece;
        if (!PieceAt(i, &piece))
            continue;
        int16_t n = PointsPerPiece(piece.kind, piece.flags);
        // The loop runs one step past the stored points to pick up extraPoint. For a smooth vertex
        // with kPieceUseExtra n is 2, so k = 0 and 1 read memory and k = 2 takes the record's
        // point; other pieces leave at k = n.
        for (int16_t k = 0; k <= n; ++k) {
            LongPt p;
            if (k < n)
                p = ReadPiecePoint(piece, k);
            else if (piece.kind == kPieceSmoothVertex && (piece.flags & kPieceUseExtra))
                p = piece.extraPoint;
            else
                break;
            LongRect r{p.v - piece.penExtent.v, p.h - piece.penExtent.h, p.v + piece.penExtent.v,
                       p.h + piece.penExtent.h};
            // The first rectangle replaces the zeroed one, because a union with that would pull
            // the origin into the bounds.
            if (!any) {
                all = r;
                any = true;
            } else {
                UnionLongRect(&all, &r, &all);
            }
        }
    }
    if (any && out != nullptr)
        *out = all;
    return any ? 1 : 0;
}

PointDragSet* PointDragSet::SnapshotPieces(int16_t blockSize, uint8_t** pool, uint8_t* poolEnd)
{
    PointDragSet* copy = NewPointDragSet(blockSize);
    if (copy == nullptr)
        return nullptr;
    // Taken before the loop advances *pool, so the range covers the copies made here and
    // DisposeWithCopies can tell them from separate blocks.
    copy->poolStart = pool != nullptr ? *pool : nullptr;
    copy->poolEnd = poolEnd;
    int32_t count = GetNumItems();
    for (int32_t i = 1; i <= count; ++i) {
        DragPiece piece;
        if (!PieceAt(i, &piece))
            continue;
        size_t bytes = 8 * static_cast<size_t>(PointsPerPiece(piece.kind, piece.flags));
        uint8_t* points = nullptr;
        // A curve segment needs 8 * 4 = 32 bytes. With 24 left in the pool it gets its own block,
        // and a later, smaller piece may still use the rest.
        if (pool != nullptr && *pool != nullptr && poolEnd != nullptr
            && static_cast<size_t>(poolEnd - *pool) >= bytes) {
            points = *pool;
            *pool += bytes;
        } else {
            points = static_cast<uint8_t*>(NewPtr(static_cast<int32_t>(bytes ? bytes : 8)));
            if (points == nullptr) {
                copy->DisposeWithCopies();
                return nullptr;
            }
        }
        if (bytes != 0)
            std::memcpy(points, piece.points, bytes);
        DragPiece snap = piece;
        snap.points = points;
        int32_t before = copy->GetNumItems();
        copy->Add(reinterpret_cast<signed char*>(&snap));
        if (copy->GetNumItems() == before) {
            // This copy never entered the set, so DisposeWithCopies would miss it; it is freed
            // here unless it lies in the pool.
            if (points < copy->poolStart || points >= copy->poolEnd)
                DisposePtr(points);
            copy->DisposeWithCopies();
            return nullptr;
        }
    }
    return copy;
}

// Pairs pieces by position, so both sets must hold the same pieces in the same order. extraPoint
// is copied separately because it is not among the bytes behind the address.
void PointDragSet::CopyPointsFrom(PointDragSet* other)
{
    if (other == nullptr)
        return;
    int32_t count = GetNumItems();
    for (int32_t i = 1; i <= count; ++i) {
        DragPiece mine, theirs;
        if (!PieceAt(i, &mine) || !other->PieceAt(i, &theirs))
            continue;
        size_t bytes = 8 * static_cast<size_t>(PointsPerPiece(theirs.kind, theirs.flags));
        if (bytes != 0 && mine.points != nullptr && theirs.points != nullptr)
            std::memmove(mine.points, theirs.points, bytes);
        mine.extraPoint = theirs.extraPoint;
        SetPieceAt(i, mine);
    }
}

void PointDragSet::ForEachPiece(int16_t kind, PieceProc fn, intptr_t a, intptr_t b)
{
    if (fn == nullptr)
        return;
    int32_t count = GetNumItems();
    for (int32_t i = 1; i <= count; ++i) {
        DragPiece piece;
        if (!PieceAt(i, &piece) || (kind != 0 && piece.kind != kind))
            continue;
        // fn works on the local copy, and its changes to the record last only through SetPieceAt.
        // Pieces it appends are not visited, because the count was read beforehand.
        fn(&piece, a, b);
        SetPieceAt(i, piece);
    }
}

// Meant for snapshots only: in a set built with AddPiece the addresses usually point into object
// data, and this would hand them to DisposePtr.
void PointDragSet::DisposeWithCopies()
{
    int32_t count = GetNumItems();
    for (int32_t i = 1; i <= count; ++i) {
        DragPiece piece;
        if (!PieceAt(i, &piece) || piece.points == nullptr)
            continue;
        bool inPool = poolStart != nullptr && piece.points >= poolStart && piece.points < poolEnd;
        if (!inPool)
            DisposePtr(piece.points);
    }
    Dispose();
}

PointDragSet* NewPointDragSet(int16_t blockSize)
{
    void* block = NewPtrClear(sizeof(PointDragSet));
    if (block == nullptr)
        return nullptr;
    PointDragSet* set = new (block) PointDragSet();
    if (set->IPointDragSet(blockSize) != 0) {
        set->Dispose();
        return nullptr;
    }
    return set;
}
