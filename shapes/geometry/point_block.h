// PointBlock, the point data of polygons and Bezier curves, and the small
// operations on it that the editor, the converters and the drawing port share:
// the closed test, distances, mirrored handles, point insertion, re-starting a
// path, the joining segment, bounds, and the one shared point buffer that
// flattening fills.
//
// A block is an 8-byte header (status, count) followed by `count` LongPt. The
// header takes the place of a point 0, so point i (1-based) sits at byte 8*i and
// loops run i = 1 .. count. Blocks travel in documents and on the clipboard.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/long_geometry.h"
#include "core/memory.h"
#include "win/types.h"

struct PointBlock {
    int32_t status;  // written only by the curve fit; copied as found elsewhere
    uint32_t count;  // number of points, compared as a signed long
};
static_assert(sizeof(PointBlock) == 8 && offsetof(PointBlock, count) == 4,
              "PointBlock header is status then count");

// The points of a block, indexed 1 .. count (index 0 is the header).
inline LongPt* BlockPoints(PointBlock* block)
{
    return reinterpret_cast<LongPt*>(block);
}
inline const LongPt* BlockPoints(const PointBlock* block)
{
    return reinterpret_cast<const LongPt*>(block);
}
inline int32_t BlockCount(const PointBlock* block)
{
    return static_cast<int32_t>(block->count);
}
// Bytes a block of `count` points takes.
inline int32_t PointBlockSize(int32_t count)
{
    return 8 + 8 * count;
}

// Reads the block of a handle only after checking that the handle holds the
// header and every point that the header claims; null otherwise. Data from
// documents and the clipboard goes through here before any loop trusts count.
PointBlock* LockCheckedPointBlock(Handle handle);

// 1 when the block has at least two points and its last equals its first.
int16_t IsPathClosed(const PointBlock* block);
// IsPathClosed of a handle's block; 0 for a handle whose size cannot hold its
// points.
int16_t IsPathHandleClosed(Handle handle);

// The distance of two points with its low 8 bits clear; exact along an axis.
Fixed PointDistance(LongPt a, LongPt b);

// out = 2 * centre - p per coordinate, wrapping in 32 bits.
void MirrorPointAbout(LongPt* out, const LongPt* centre, const LongPt* p);

// Moves window point a by d towards b.
void MovePointToward(POINT* a, POINT b, Fixed d);

// Adds dh and dv to every point. 0.
int16_t OffsetPointList(PointBlock* block, Fixed dh, Fixed dv);

// Inserts a point on the edge after point `index` at the fraction t of it. The
// caller has grown the handle by 8 bytes. 0 done, 1 refused (index outside
// 1 .. count - 1).
int16_t InsertPolygonPointAt(PointBlock* block, int32_t index, Fixed t);

// Moves the last point 5.0 towards the one before it; `last3` points at point
// count - 3 (so that the last is last3[3] and the one before it last3[2]).
void PullEndPointBack(LongPt* last3);

// The polygon edge nearest to a click already in document points, given the
// size of one window pixel (pixelH, pixelV): edges whose bounds, grown by 8
// pixels, hold the click compete within 10.0 points. *index gets the edge (its
// first point) and the answer is the fraction t along it (the ratio of the
// distances to its ends); no edge gives -1.0 and index 1. HitTestPolygonEdge is
// this for a window point mapped through the view.
Fixed HitTestPolygonEdgeAt(const PointBlock* block, const LongPt* click, Fixed pixelH, Fixed pixelV,
                           int32_t* index);

// Re-orders the points so that `index` comes first; with openFlag the end is
// pulled back. 1 done, 0 out of memory (nothing changed).
int16_t StartPathAtPoint(PointBlock* block, int16_t index, int16_t openFlag);

// The cubic segment from a's end anchor to b's start anchor, continuing a's
// last tangent and b's first one.
void MakeJoiningSegment(const LongPt* a, LongPt* out, const LongPt* b);

// Bounds of the points; one point gives the square +-4.0 around it. A block
// without points leaves out unchanged.
void GetPointListBounds(const PointBlock* block, LongRect* out);

// The flattening record one flattening call hands its callbacks.
struct FlattenRecord {
    POINT lastWindowPoint;  // the last point given to the screen or the buffer
    int16_t xorDrawing;     // nonzero while drawing in XOR
    void* walker;           // the path walker, or null
    LongPt* segment;        // the working copy below
    LongPt working[4];
    LongPt start;
    Fixed flatness;
};

// The one point buffer: short mode (1) keeps 4-byte window points, long mode (0)
// a PointBlock of LongPt in document units.
struct PointBuffer {
    Handle handle;  // 0 while closed
    int32_t count;  // entries, the header's place included in long mode
    int16_t mode;
};

constexpr int16_t kPointBufferLong = 0;
constexpr int16_t kPointBufferShort = 1;

// The buffer's state, for the port procedures that read it.
const PointBuffer& CurrentPointBuffer();

// Opens the buffer: 4096 bytes and count 0 in short mode, 8192 bytes and count 1
// in long mode. Without memory the buffer stays closed.
void BeginPointBuffer(int16_t mode);

// Trims the buffer, hands its handle out (0 when it never opened) and closes it.
// Returns the number of points.
int32_t EndPointBuffer(Handle* out);

// Subdivision callback that appends (h, v) to the open buffer; `data` is the
// FlattenRecord. Points that cannot be stored are dropped.
void AppendBufferPoint(Fixed h, Fixed v, void* data);

// Integer part plus one when bit 15 of the fraction is set.
inline int16_t RoundFixedHalfUp(Fixed x)
{
    return static_cast<int16_t>((x >> 16) + ((x & 0x8000) ? 1 : 0));
}
