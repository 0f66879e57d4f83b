// The transfer engine. Each destination row is built in three operands laid out
// exactly as the destination row's bytes: the source pixels converted to the
// destination format, the pattern pixels, and the destination itself. The raster
// operation then runs over whole bytes, and the bits of the first and last byte
// that lie outside the rectangle are put back.
#include "platform/gdi/blit.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/gdi/blit_rows.h"
#include "platform/gdi/rop3.h"
#include "platform/gdi/stretch.h"

using namespace blit;

namespace {

// A copy of part of a surface in a surface of its own (for transfers whose source
// and destination overlap in ways that the row order cannot handle).
bool CopyArea(const Surface& from, PixelRect area, Surface& to, std::vector<uint8_t>& storage)
{
    int32_t width = area.right - area.left;
    int32_t height = area.bottom - area.top;
    to = Surface{};
    to.width = width;
    to.height = height;
    to.bitsPerPixel = from.bitsPerPixel;
    to.stride = static_cast<int32_t>((static_cast<int64_t>(width) * from.bitsPerPixel + 31) / 32 * 4);
    to.colourTable = from.colourTable;
    to.colourCount = from.colourCount;
    try {
        storage.assign(static_cast<size_t>(to.stride) * height + 8, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    to.bits = storage.data();
    size_t rowBytes = (static_cast<size_t>(from.width) * from.bitsPerPixel + 7) / 8;
    for (int32_t y = 0; y < height; ++y)
        CopyBits(to.Row(y), 0, from.Row(area.top + y), rowBytes, static_cast<size_t>(area.left) * from.bitsPerPixel,
                 static_cast<size_t>(width) * from.bitsPerPixel);
    return true;
}

bool Overlaps(const Surface* a, const Surface* b, PixelRect ra, PixelRect rb)
{
    return a && b && a->bits == b->bits && !IsEmpty(Intersect(ra, rb));
}

// The rectangle from (x, y) over the signed extents, in 64 bits and then kept
// within a range where no later sum overflows.
PixelRect Normalised(int32_t x, int32_t y, int32_t width, int32_t height)
{
    auto limit = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, -(int64_t{1} << 30), int64_t{1} << 30));
    };
    int64_t x1 = int64_t{x} + width;
    int64_t y1 = int64_t{y} + height;
    return PixelRect{limit(std::min<int64_t>(x, x1)), limit(std::min<int64_t>(y, y1)), limit(std::max<int64_t>(x, x1)),
                     limit(std::max<int64_t>(y, y1))};
}

void TransferUnstretched(Job& job, PixelRect dstRect, const PixelRect* clips, size_t clipCount)
{
    const TransferRequest& request = *job.request;
    int32_t dx = request.srcX - dstRect.left;
    int32_t dy = request.srcY - dstRect.top;
    bool bottomUp = job.src && job.src->bits == job.dst->bits && request.dstY > request.srcY;
    bool convertInPlace = job.src && request.rop == 0xCC && !job.converter.Raw() && job.dstBits >= 8;
    for (size_t c = 0; c < clipCount; ++c) {
        PixelRect area = Intersect(clips[c], dstRect);
        if (job.src)
            area = Intersect(area, PixelRect{-dx, -dy, job.src->width - dx, job.src->height - dy});
        if (IsEmpty(area))
            continue;
        Span span = MakeSpan(area.left, area.right, job.dstBits);
        for (int32_t i = 0; i < area.bottom - area.top; ++i) {
            int32_t y = bottomUp ? area.bottom - 1 - i : area.top + i;
            uint8_t* dstRow = job.dst->Row(y);
            const uint8_t* src = nullptr;
            if (job.src) {
                const uint8_t* srcRow = job.src->Row(y + dy);
                // A converting copy writes its pixels straight into whole bytes.
                if (convertInPlace && srcRow != dstRow) {
                    LinearSourceRow(job, span, srcRow, area.left + dx, dstRow + span.firstByte, false);
                    continue;
                }
                src = LinearSourceRow(job, span, srcRow, area.left + dx, job.sourceRow.data(), srcRow == dstRow);
            }
            const uint8_t* pat = job.usesPattern ? job.pattern.Row(y, span) : nullptr;
            ApplyRow(request.rop, dstRow, span, src, pat);
        }
    }
}

} // namespace

bool Transfer(const TransferRequest& request, const PixelRect* clips, size_t clipCount)
{
    if (!ValidSurface(request.dst) || request.dstFormat.bitsPerPixel != request.dst->bitsPerPixel)
        return false;
    Job job;
    job.request = &request;
    job.dst = request.dst;
    job.dstBits = request.dst->bitsPerPixel;
    bool usesSource = Rop3UsesSource(request.rop);
    job.usesPattern = Rop3UsesPattern(request.rop);
    if (job.usesPattern && !request.pattern)
        return false;
    if (usesSource) {
        if (!ValidSurface(request.src) || request.srcFormat.bitsPerPixel != request.src->bitsPerPixel)
            return false;
        job.src = request.src;
    }

    PixelRect whole{0, 0, request.dst->width, request.dst->height};
    if (!clips || clipCount == 0) {
        clips = &whole;
        clipCount = 1;
    }
    std::vector<PixelRect> clipped;
    try {
        for (size_t i = 0; i < clipCount; ++i) {
            PixelRect r = Intersect(clips[i], whole);
            if (!IsEmpty(r))
                clipped.push_back(r);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }

    PixelRect dstRect = Normalised(request.dstX, request.dstY, request.dstWidth, request.dstHeight);
    PixelRect bounds = Intersect(dstRect, whole);
    if (IsEmpty(bounds) || clipped.empty())
        return true;

    if (job.usesPattern &&
        !job.pattern.Init(*request.pattern, request.dstFormat, bounds.left, bounds.right, request.colours))
        return false;
    if (!PrepareBuffers(job, bounds.left, bounds.right))
        return false;

    if (!job.src) {
        TransferUnstretched(job, dstRect, clipped.data(), clipped.size());
        return true;
    }

    if (!job.converter.Init(request.srcFormat, request.dstFormat, request.monoRules, request.colours))
        return false;
    PixelRect srcRect = Normalised(request.srcX, request.srcY, request.srcWidth, request.srcHeight);
    bool stretched = srcRect.right - srcRect.left != dstRect.right - dstRect.left ||
                     srcRect.bottom - srcRect.top != dstRect.bottom - dstRect.top ||
                     (request.dstWidth < 0) != (request.srcWidth < 0) ||
                     (request.dstHeight < 0) != (request.srcHeight < 0);
    if (IsEmpty(srcRect))
        return true;

    // Rows in the right order handle a single rectangle on one surface; several
    // clip rectangles or a stretch read from a copy of the source instead.
    Surface copy;
    std::vector<uint8_t> storage;
    TransferRequest local = request;
    if ((stretched || clipped.size() > 1) && Overlaps(request.src, request.dst, srcRect, dstRect)) {
        PixelRect area = Intersect(srcRect, PixelRect{0, 0, request.src->width, request.src->height});
        if (IsEmpty(area))
            return true;
        if (!CopyArea(*request.src, area, copy, storage))
            return false;
        local.src = &copy;
        local.srcX -= area.left;
        local.srcY -= area.top;
        srcRect.left -= area.left;
        srcRect.right -= area.left;
        srcRect.top -= area.top;
        srcRect.bottom -= area.top;
        job.src = &copy;
        job.request = &local;
    }

    if (!stretched) {
        local.srcX = srcRect.left;
        local.srcY = srcRect.top;
        local.dstY = dstRect.top;
        job.request = &local;
        TransferUnstretched(job, dstRect, clipped.data(), clipped.size());
        return true;
    }
    bool mirrorX = (request.dstWidth < 0) != (request.srcWidth < 0);
    bool mirrorY = (request.dstHeight < 0) != (request.srcHeight < 0);
    return TransferStretched(job, dstRect, bounds, srcRect, mirrorX, mirrorY, clipped.data(), clipped.size());
}
