// Stretching and shrinking: each destination column and row takes a run of
// source columns and rows; the stretch mode keeps one of them or combines them
// with AND or OR. Negative extents mirror.
#include "platform/gdi/stretch.h"

#include <algorithm>
#include <new>
#include <vector>

namespace blit {

namespace {

// The source columns (or rows) that each destination column (or row) of a stretch
// takes: [start, end), absolute, clipped to the source; empty when none. Only the
// positions [origin, origin + size) that can show on the destination are kept.
struct Mapping {
    int32_t origin = 0;
    std::vector<int32_t> start;
    std::vector<int32_t> end;
    int32_t Start(int32_t position) const { return start[position - origin]; }
    int32_t End(int32_t position) const { return end[position - origin]; }
};

// Destination positions [dstStart, dstStart + dstLength) map onto source
// positions [srcStart, srcStart + srcLength); only [visibleFrom, visibleTo) are
// computed.
bool BuildMapping(Mapping& mapping, int32_t dstStart, int32_t dstLength, int32_t visibleFrom, int32_t visibleTo,
                  int32_t srcStart, int32_t srcLength, bool mirror, int32_t srcLimit)
{
    int32_t count = visibleTo - visibleFrom;
    mapping.origin = visibleFrom;
    try {
        mapping.start.resize(count);
        mapping.end.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int32_t n = 0; n < count; ++n) {
        int64_t i = visibleFrom + n - dstStart;
        int64_t k = mirror ? dstLength - 1 - i : i;
        int64_t a = k * srcLength / dstLength;
        int64_t b = (k + 1) * srcLength / dstLength;
        if (b <= a)
            b = a + 1;
        int64_t from = std::max<int64_t>(srcStart + a, 0);
        int64_t to = std::min<int64_t>(srcStart + b, srcLimit);
        from = std::min<int64_t>(from, srcLimit);
        mapping.start[n] = static_cast<int32_t>(from);
        mapping.end[n] = static_cast<int32_t>(std::max(from, to));
    }
    return true;
}

// The destination positions [first, last) whose source range is not empty (the
// mapping is monotonic, so they are one run).
void ValidRun(const Mapping& mapping, int32_t& first, int32_t& last)
{
    int32_t n = static_cast<int32_t>(mapping.start.size());
    int32_t i = 0;
    while (i < n && mapping.start[i] >= mapping.end[i])
        ++i;
    int32_t j = n;
    while (j > i && mapping.start[j - 1] >= mapping.end[j - 1])
        --j;
    first = mapping.origin + i;
    last = mapping.origin + j;
}

void StretchedSourceRow(Job& job, const Span& span, const uint8_t* srcRow, const Mapping& columns,
                        bool singleColumns, uint8_t* out)
{
    int mode = job.request->stretchMode;
    int bits = job.dstBits;
    int srcBits = job.src->bitsPerPixel;
    if (singleColumns && job.converter.Raw() && bits == 24) {
        const int32_t* start = columns.start.data() + (span.x0 - columns.origin);
        for (int32_t i = 0; i < span.x1 - span.x0; ++i) {
            const uint8_t* p = srcRow + 3 * static_cast<size_t>(start[i]);
            out[3 * i] = p[0];
            out[3 * i + 1] = p[1];
            out[3 * i + 2] = p[2];
        }
        return;
    }
    const uint32_t* table = job.converter.Table();
    if (singleColumns && table && srcBits == 8 && bits == 24) {
        const int32_t* start = columns.start.data() + (span.x0 - columns.origin);
        for (int32_t i = 0; i < span.x1 - span.x0; ++i)
            StorePixel24(out + 3 * static_cast<size_t>(i), table[srcRow[start[i]]]);
        return;
    }
    if (singleColumns && job.converter.Raw() && bits == 8) {
        const int32_t* start = columns.start.data() + (span.x0 - columns.origin);
        for (int32_t i = 0; i < span.x1 - span.x0; ++i)
            out[i] = srcRow[start[i]];
        return;
    }
    size_t bit = span.bitOffset;
    for (int32_t x = span.x0; x < span.x1; ++x, bit += bits) {
        int32_t from = columns.Start(x);
        int32_t to = columns.End(x);
        uint32_t value = job.converter.Convert(GetPixel(srcRow, from, srcBits));
        if (mode == kStretchAndScans) {
            for (int32_t s = from + 1; s < to; ++s)
                value &= job.converter.Convert(GetPixel(srcRow, s, srcBits));
        } else if (mode == kStretchOrScans) {
            for (int32_t s = from + 1; s < to; ++s)
                value |= job.converter.Convert(GetPixel(srcRow, s, srcBits));
        }
        PutPixel(out, bit, bits, value);
    }
}

} // namespace

bool TransferStretched(Job& job, PixelRect dstRect, PixelRect bounds, PixelRect srcRect, bool mirrorX, bool mirrorY,
                       const PixelRect* clips, size_t clipCount)
{
    const TransferRequest& request = *job.request;
    Mapping columns;
    Mapping rows;
    int32_t width = dstRect.right - dstRect.left;
    int32_t height = dstRect.bottom - dstRect.top;
    if (!BuildMapping(columns, dstRect.left, width, bounds.left, bounds.right, srcRect.left,
                      srcRect.right - srcRect.left, mirrorX, job.src->width) ||
        !BuildMapping(rows, dstRect.top, height, bounds.top, bounds.bottom, srcRect.top, srcRect.bottom - srcRect.top,
                      mirrorY, job.src->height))
        return false;
    PixelRect valid;
    ValidRun(columns, valid.left, valid.right);
    ValidRun(rows, valid.top, valid.bottom);
    bool combine = request.stretchMode == kStretchAndScans || request.stretchMode == kStretchOrScans;
    bool singleColumns = !combine || srcRect.right - srcRect.left <= width;
    for (size_t c = 0; c < clipCount; ++c) {
        PixelRect area = Intersect(Intersect(clips[c], dstRect), valid);
        if (IsEmpty(area))
            continue;
        Span span = MakeSpan(area.left, area.right, job.dstBits);
        // Growing repeats source rows: a row already built is used again.
        int32_t builtFrom = -1, builtTo = -1;
        for (int32_t y = area.top; y < area.bottom; ++y) {
            int32_t from = rows.Start(y);
            int32_t to = combine ? rows.End(y) : from + 1;
            uint8_t* src = job.accumulator.data();
            if (from == builtFrom && to == builtTo) {
                const uint8_t* pat = job.usesPattern ? job.pattern.Row(y, span) : nullptr;
                ApplyRow(request.rop, job.dst->Row(y), span, src, pat);
                continue;
            }
            builtFrom = from;
            builtTo = to;
            StretchedSourceRow(job, span, job.src->Row(from), columns, singleColumns, src);
            for (int32_t s = from + 1; s < to; ++s) {
                uint8_t* extra = job.sourceRow.data();
                StretchedSourceRow(job, span, job.src->Row(s), columns, singleColumns, extra);
                for (size_t i = 0; i < span.count; ++i)
                    src[i] = request.stretchMode == kStretchAndScans ? (src[i] & extra[i]) : (src[i] | extra[i]);
            }
            const uint8_t* pat = job.usesPattern ? job.pattern.Row(y, span) : nullptr;
            ApplyRow(request.rop, job.dst->Row(y), span, src, pat);
        }
    }
    return true;
}

} // namespace blit
