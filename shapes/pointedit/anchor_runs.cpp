// CopySelectedAnchorRuns, MakeObjectsFromAnchorRuns and the run walk.
#include "shapes/pointedit/anchor_runs.h"

#include <cstring>
#include <vector>

#include "document/object_data.h"
#include "document/object_disposal.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/geometry/point_block.h"
#include "shapes/pointedit/point_edit_list.h"
#include "win/global_memory.h"

namespace {

constexpr int32_t kRunHeaderBytes = 8;
constexpr int32_t kBlockHeaderBytes = 8;

struct RunHeader {
    int32_t kind;
    int32_t count;
};
static_assert(sizeof(RunHeader) == kRunHeaderBytes, "a run header is kind then count");

int32_t RoundDownTo8(int32_t n)
{
    return n & ~7;
}

bool IsClosed(const std::vector<LongPt>& points)
{
    size_t count = points.size() - 1;
    return count >= 2 && points[1].h == points[count].h && points[1].v == points[count].v;
}

// Puts points first .. last in front of the run that starts at `offset`, so
// that the two form one run across the closing point.
int16_t PrependToRun(Handle* block, int32_t offset, const LongPt* points, int32_t first, int32_t last)
{
    int32_t n = last - first + 1;
    if (InsertHandleBytes(block, offset + kRunHeaderBytes, 8 * n) != 0)
        return MemError();
    auto* base = static_cast<uint8_t*>(HLock(*block));
    RunHeader header;
    std::memcpy(&header, base + offset, sizeof header);
    header.count += n;
    std::memcpy(base + offset, &header, sizeof header);
    std::memcpy(base + offset + kRunHeaderBytes, &points[first], 8 * static_cast<size_t>(n));
    return 0;
}

} // namespace

int16_t AppendRun(const LongPt* points, int32_t count, int32_t kind, int32_t first, int32_t last,
                  Handle* block)
{
    if (points == nullptr || block == nullptr || first < 1 || last > count || first > last)
        return -1;
    LongPt single[2];
    const LongPt* source = &points[first];
    if (kind == kKindBezier) {
        if (first == last) {
            // One anchor: it and one control, the anchor first.
            if (first == count && count >= 2) {
                single[0] = points[count];
                single[1] = points[count - 1];
            } else if (first + 1 <= count) {
                single[0] = points[first];
                single[1] = points[first + 1];
            } else {
                return -1;
            }
            source = single;
            last = first + 1;
        } else if (last != count) {
            last -= 1;  // the repeated end anchor of the segment before `last`
        }
    }
    int32_t n = last - first + 1;
    int32_t old = *block != 0 ? GetHandleSize(*block) : 0;
    int32_t at = RoundDownTo8(old);
    int32_t size = at + 8 * (n + 1);
    if (*block == 0) {
        *block = NewHandleMoveable(size);
        if (*block == 0)
            return MemError();
    } else if (SetHandleSizeByRef(block, size) != 0) {
        return MemError();
    }
    auto* base = static_cast<uint8_t*>(HLock(*block));
    RunHeader header{kind, n};
    std::memcpy(base + at, &header, sizeof header);
    std::memcpy(base + at + kRunHeaderBytes, source, 8 * static_cast<size_t>(n));
    return 0;
}

void CollectRunsOfObject(int16_t object, Handle* block, uint32_t* runs)
{
    if (block == nullptr || runs == nullptr || !IsPointEditPath(object))
        return;
    std::vector<LongPt> points = ReadPathPoints(object);
    int32_t count = static_cast<int32_t>(points.size()) - 1;
    if (count < 1)
        return;
    int32_t kind = GetObjectRecord(object)->kind;
    bool bezier = kind == kKindBezier;
    bool closed = IsClosed(points);
    int32_t step = bezier ? 4 : 1;
    int32_t end = bezier ? count + 1 : count;

    auto selected = [&](int32_t index) {
        if (bezier && closed && index == 1)
            return IsPointSelected(object, 5) && IsPointSelected(object, static_cast<int16_t>(count));
        return IsPointSelected(object, static_cast<int16_t>(index)) != 0;
    };

    int32_t firstRunOffset = -1;
    auto append = [&](int32_t first, int32_t last) {
        int32_t at = *block != 0 ? RoundDownTo8(GetHandleSize(*block)) : 0;
        if (AppendRun(points.data(), count, kind, first, last, block) != 0)
            return;
        if (firstRunOffset < 0)
            firstRunOffset = at;
        ++*runs;
    };

    bool whole = true;
    int32_t runFirst = 0, runLast = 0;
    for (int32_t i = 1; i <= end; i += step) {
        int32_t index = (bezier && i == count + 1) ? count : i;
        if (!bezier && closed && index == 1)
            continue;  // the last point stands for it
        if (selected(index)) {
            if (runFirst == 0)
                runFirst = index;
            runLast = index;
            continue;
        }
        whole = false;
        if (runFirst != 0)
            append(runFirst, runLast);
        runFirst = 0;
    }
    if (runFirst == 0)
        return;
    if (whole) {
        append(1, count);
        return;
    }
    int32_t afterFirst = bezier ? 5 : 2;
    if (!closed || afterFirst > count || !selected(afterFirst) || firstRunOffset < 0) {
        append(runFirst, runLast);
        return;
    }
    if (bezier && runFirst == count)
        return;  // anchor 1 already began the first run
    PrependToRun(block, firstRunOffset, points.data(), runFirst, runLast);
}

Handle CopySelectedAnchorRuns()
{
    Handle runs = 0;
    uint32_t count = 0;
    for (int16_t object : PointEditObjects())
        CollectRunsOfObject(object, &runs, &count);
    int32_t size = runs != 0 ? GetHandleSize(runs) : 0;
    Handle result = NewHandleCore(kBlockHeaderBytes + size, GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT);
    if (result == 0) {
        if (runs != 0)
            DisposeHandle(runs);
        return 0;
    }
    auto* base = static_cast<uint8_t*>(HLock(result));
    std::memcpy(base + 4, &count, sizeof count);
    if (size > 0)
        std::memcpy(base + kBlockHeaderBytes, HLock(runs), static_cast<size_t>(size));
    if (runs != 0)
        DisposeHandle(runs);
    return result;
}

int16_t MakeObjectsFromAnchorRuns(Handle block)
{
    if (block == 0)
        return 0;
    int32_t size = GetHandleSize(block);
    if (size < kBlockHeaderBytes)
        return 0;
    // The block may come from the clipboard: every run is checked against it
    // and copied out before objects are made, since making them can move it.
    std::vector<std::vector<uint8_t>> runs;
    {
        const auto* base = static_cast<const uint8_t*>(HLock(block));
        uint32_t count;
        std::memcpy(&count, base + 4, sizeof count);
        int64_t at = kBlockHeaderBytes;
        for (uint32_t i = 0; i < count; ++i) {
            if (at + kRunHeaderBytes > size)
                break;
            RunHeader header;
            std::memcpy(&header, base + at, sizeof header);
            int64_t bytes = 8 * (static_cast<int64_t>(header.count) + 1);
            if (header.count < 1 || at + bytes > size)
                break;
            if (header.kind == kKindPolygon || header.kind == kKindBezier)
                runs.emplace_back(base + at, base + at + bytes);
            at += bytes;
        }
        // The clipboard owns the block: left locked, it could never be freed.
        GlobalUnlock(static_cast<HGLOBAL>(block));
    }
    for (std::vector<uint8_t>& run : runs) {
        int16_t id = NewObjectId();
        if (id < 0)
            continue;
        int32_t kind;
        std::memcpy(&kind, run.data(), sizeof kind);
        if (InitObjectRecord(static_cast<int16_t>(kind), id) != 0
            || SetObjectData(id, run.data(), static_cast<int32_t>(run.size())) != 1) {
            DisposeObject(id);
            continue;
        }
        RecalcPolyOrBezierBounds(id);
        AddToSelection(id);
    }
    return 0;
}
