// Region arithmetic on y-x banded rectangle lists.
#include "platform/gdi/region.h"

#include <algorithm>

#include "win/gdi.h"

namespace {

struct XSpan {
    int32_t left, right;
    bool operator==(const XSpan&) const = default;
};

// Appends a band to `out`, merging it into the band above when that one ends
// where this one starts and has the same spans.
class BandWriter {
public:
    explicit BandWriter(Region& out) : out_(out) {}

    void Add(int32_t top, int32_t bottom, const std::vector<XSpan>& spans)
    {
        if (spans.empty() || top >= bottom)
            return;
        if (lastBottom_ == top && spans == lastSpans_) {
            for (size_t i = lastStart_; i < out_.rects.size(); ++i)
                out_.rects[i].bottom = bottom;
            lastBottom_ = bottom;
            return;
        }
        lastStart_ = out_.rects.size();
        for (const XSpan& s : spans)
            out_.rects.push_back(IntRect{s.left, top, s.right, bottom});
        lastSpans_ = spans;
        lastBottom_ = bottom;
    }

    void Finish()
    {
        IntRect box;
        if (!out_.rects.empty()) {
            box = out_.rects.front();
            for (const IntRect& r : out_.rects) {
                box.left = std::min(box.left, r.left);
                box.right = std::max(box.right, r.right);
                box.bottom = std::max(box.bottom, r.bottom);
            }
        }
        out_.bounds = box;
    }

private:
    Region& out_;
    std::vector<XSpan> lastSpans_;
    int32_t lastBottom_ = INT32_MIN;
    size_t lastStart_ = 0;
};

// Iterates the bands of a region.
struct BandCursor {
    const std::vector<IntRect>& rects;
    size_t index = 0;

    bool Done() const { return index >= rects.size(); }
    int32_t Top() const { return rects[index].top; }
    int32_t Bottom() const { return rects[index].bottom; }
    size_t BandEnd() const
    {
        size_t end = index;
        while (end < rects.size() && rects[end].top == rects[index].top)
            ++end;
        return end;
    }
    void Spans(std::vector<XSpan>& spans) const
    {
        spans.clear();
        for (size_t i = index, end = BandEnd(); i < end; ++i)
            spans.push_back(XSpan{rects[i].left, rects[i].right});
    }
    void Next() { index = BandEnd(); }
};

bool Keep(int mode, bool inA, bool inB)
{
    switch (mode) {
    case RGN_AND: return inA && inB;
    case RGN_OR: return inA || inB;
    case RGN_XOR: return inA != inB;
    case RGN_DIFF: return inA && !inB;
    default: return false;
    }
}

void CombineSpans(const std::vector<XSpan>& a, const std::vector<XSpan>& b, int mode, std::vector<XSpan>& out)
{
    out.clear();
    size_t i = 0, j = 0;
    bool inA = false, inB = false;
    int32_t start = 0;
    bool open = false;
    while (i < a.size() * 2 || j < b.size() * 2) {
        int32_t xa = i < a.size() * 2 ? (i % 2 ? a[i / 2].right : a[i / 2].left) : INT32_MAX;
        int32_t xb = j < b.size() * 2 ? (j % 2 ? b[j / 2].right : b[j / 2].left) : INT32_MAX;
        int32_t x = std::min(xa, xb);
        if (xa == x) {
            inA = !inA;
            ++i;
        }
        if (xb == x) {
            inB = !inB;
            ++j;
        }
        bool keep = Keep(mode, inA, inB);
        if (keep && !open) {
            start = x;
            open = true;
        } else if (!keep && open) {
            if (!out.empty() && out.back().right == start)
                out.back().right = x;
            else if (x > start)
                out.push_back(XSpan{start, x});
            open = false;
        }
    }
}

} // namespace

IntRect IntersectIntRect(const IntRect& a, const IntRect& b)
{
    IntRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    if (r.IsEmpty())
        return IntRect{};
    return r;
}

Region Region::FromRect(const IntRect& rect)
{
    Region region;
    if (rect.IsEmpty())
        return region;
    region.rects.push_back(rect);
    region.bounds = rect;
    return region;
}

int Region::Kind() const
{
    if (rects.empty())
        return NULLREGION;
    return rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

size_t Region::FirstBandAtOrBelow(int32_t y) const
{
    auto it = std::lower_bound(rects.begin(), rects.end(), y,
                               [](const IntRect& r, int32_t row) { return r.bottom <= row; });
    return static_cast<size_t>(it - rects.begin());
}

bool Region::Contains(int32_t x, int32_t y) const
{
    if (x < bounds.left || x >= bounds.right || y < bounds.top || y >= bounds.bottom)
        return false;
    for (size_t i = FirstBandAtOrBelow(y); i < rects.size() && rects[i].top <= y; ++i) {
        if (x < rects[i].left)
            return false;
        if (x < rects[i].right)
            return true;
    }
    return false;
}

bool Region::Intersects(const IntRect& rect) const
{
    if (rect.IsEmpty() || IntersectIntRect(rect, bounds).IsEmpty())
        return false;
    for (size_t i = FirstBandAtOrBelow(rect.top); i < rects.size() && rects[i].top < rect.bottom; ++i) {
        if (rects[i].left < rect.right && rects[i].right > rect.left)
            return true;
    }
    return false;
}

void Region::Offset(int32_t dx, int32_t dy)
{
    for (IntRect& r : rects) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
    if (!rects.empty()) {
        bounds.left += dx;
        bounds.right += dx;
        bounds.top += dy;
        bounds.bottom += dy;
    }
}

Region CombineRegions(const Region& a, const Region& b, int mode)
{
    Region out;
    if (mode < RGN_AND || mode > RGN_DIFF)
        return out;
    BandWriter writer(out);
    BandCursor ca{a.rects}, cb{b.rects};
    std::vector<XSpan> sa, sb, result;
    const std::vector<XSpan> none;
    int32_t y = INT32_MIN;
    while (!ca.Done() || !cb.Done()) {
        // The next interval [y, yEnd) over which neither region changes.
        int32_t topA = ca.Done() ? INT32_MAX : std::max(ca.Top(), y);
        int32_t topB = cb.Done() ? INT32_MAX : std::max(cb.Top(), y);
        y = std::min(topA, topB);
        bool inA = !ca.Done() && ca.Top() <= y;
        bool inB = !cb.Done() && cb.Top() <= y;
        int32_t yEnd = INT32_MAX;
        if (inA)
            yEnd = std::min(yEnd, ca.Bottom());
        else if (!ca.Done())
            yEnd = std::min(yEnd, ca.Top());
        if (inB)
            yEnd = std::min(yEnd, cb.Bottom());
        else if (!cb.Done())
            yEnd = std::min(yEnd, cb.Top());
        if (inA)
            ca.Spans(sa);
        if (inB)
            cb.Spans(sb);
        CombineSpans(inA ? sa : none, inB ? sb : none, mode, result);
        writer.Add(y, yEnd, result);
        y = yEnd;
        if (inA && ca.Bottom() == yEnd)
            ca.Next();
        if (inB && cb.Bottom() == yEnd)
            cb.Next();
    }
    writer.Finish();
    return out;
}

void RegionBuilder::AddSpan(int32_t y, int32_t left, int32_t right)
{
    if (left < right)
        spans_.push_back(Span{y, left, right});
}

void RegionBuilder::AddRect(const IntRect& rect)
{
    if (rect.IsEmpty())
        return;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
        AddSpan(y, rect.left, rect.right);
}

Region RegionBuilder::Finish()
{
    std::sort(spans_.begin(), spans_.end(), [](const Span& a, const Span& b) {
        return a.y != b.y ? a.y < b.y : a.left < b.left;
    });
    Region out;
    BandWriter writer(out);
    std::vector<XSpan> row;
    size_t i = 0;
    while (i < spans_.size()) {
        int32_t y = spans_[i].y;
        row.clear();
        for (; i < spans_.size() && spans_[i].y == y; ++i) {
            if (!row.empty() && spans_[i].left <= row.back().right)
                row.back().right = std::max(row.back().right, spans_[i].right);
            else
                row.push_back(XSpan{spans_[i].left, spans_[i].right});
        }
        writer.Add(y, y + 1, row);
    }
    writer.Finish();
    spans_.clear();
    return out;
}

namespace {

// The outline of one rectangle, in the banded form the general computation
// gives: its top row, its two side columns and its bottom row, or the whole
// rectangle when nothing lies inside them.
Region RectOutline(const IntRect& r)
{
    if (r.right - r.left <= 2 || r.bottom - r.top <= 2)
        return Region::FromRect(r);
    Region ring;
    ring.rects = {IntRect{r.left, r.top, r.right, r.top + 1}, IntRect{r.left, r.top + 1, r.left + 1, r.bottom - 1},
                  IntRect{r.right - 1, r.top + 1, r.right, r.bottom - 1},
                  IntRect{r.left, r.bottom - 1, r.right, r.bottom}};
    ring.bounds = r;
    return ring;
}

} // namespace

Region RegionOutline(const Region& region)
{
    if (region.rects.size() == 1)
        return RectOutline(region.rects[0]);
    // A pixel is inside the outline's complement when it and its four neighbours
    // are all in the region: the region shrunk by one in each direction.
    Region shifted = region;
    Region inner = region;
    const int32_t offsets[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& o : offsets) {
        shifted = region;
        shifted.Offset(o[0], o[1]);
        inner = CombineRegions(inner, shifted, RGN_AND);
    }
    return CombineRegions(region, inner, RGN_DIFF);
}
