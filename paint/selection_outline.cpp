// Tracing a 1-bit mask into outline paths.
//
// Every horizontal boundary line y (between rows y - 1 and y) holds runs of
// east-going edges (tops of selected pixels whose upper neighbour is not
// selected) and west-going edges (bottoms of selected pixels whose lower
// neighbour is not). A path is followed from one such run to the next along
// the vertical boundary between them. Where two selected pixels touch only at
// a corner both turns are possible; the path turns right there, which keeps
// diagonal neighbours apart (4-connectivity) and the selected pixels on the
// path's right-hand side.
#include "paint/selection_outline.h"

#include <algorithm>
#include <new>
#include <vector>

#include "basalt/dcluster.h"
#include "core/alerts.h"
#include "core/cursors.h"

namespace {

constexpr int32_t kTooComplexAlert = 148;
constexpr int32_t kTooComplexLocation = 452334;
constexpr uint16_t kSeparator = 0x8000;

class MaskBits {
public:
    MaskBits(const uint8_t* bits, int32_t width, int32_t height, int32_t rowBytes)
        : bits_(bits), width_(width), height_(height), rowBytes_(rowBytes)
    {
    }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // Pixel (x, y), y from the top; false outside the mask.
    bool Selected(int32_t x, int32_t y) const
    {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return false;
        const uint8_t* row = bits_ + static_cast<size_t>(height_ - 1 - y) * rowBytes_;
        return ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0;
    }
    // Edges of boundary line y under pixel x: east-going tops and
    // west-going bottoms.
    bool EastEdge(int32_t x, int32_t y) const { return Selected(x, y) && !Selected(x, y - 1); }
    bool WestEdge(int32_t x, int32_t y) const { return Selected(x, y - 1) && !Selected(x, y); }

private:
    const uint8_t* bits_;
    int32_t width_;
    int32_t height_;
    int32_t rowBytes_;
};

// A maximal run of one direction on one boundary line: from corner start to
// corner end (start < end going east, start > end going west).
struct Run {
    int32_t start;
    int32_t end;
    bool east;
    bool used;
};

struct Lines {
    std::vector<std::vector<Run>> runs; // by boundary line, sorted by start
};

Lines FindRuns(const MaskBits& mask)
{
    Lines lines;
    lines.runs.resize(static_cast<size_t>(mask.height()) + 1);
    for (int32_t y = 0; y <= mask.height(); ++y) {
        std::vector<Run>& line = lines.runs[static_cast<size_t>(y)];
        for (int32_t x = 0; x < mask.width();) {
            if (mask.EastEdge(x, y)) {
                int32_t first = x;
                while (x < mask.width() && mask.EastEdge(x, y))
                    ++x;
                line.push_back({first, x, true, false});
            } else if (mask.WestEdge(x, y)) {
                int32_t first = x;
                while (x < mask.width() && mask.WestEdge(x, y))
                    ++x;
                line.push_back({x, first, false, false});
            } else {
                ++x;
            }
        }
        std::sort(line.begin(), line.end(),
                  [](const Run& a, const Run& b) { return a.start < b.start; });
        SpinBusyCursor();
    }
    return lines;
}

Run* RunStartingAt(Lines& lines, int32_t x, int32_t y, bool east)
{
    std::vector<Run>& line = lines.runs[static_cast<size_t>(y)];
    auto it = std::lower_bound(line.begin(), line.end(), x,
                               [](const Run& r, int32_t v) { return r.start < v; });
    for (; it != line.end() && it->start == x; ++it)
        if (it->east == east)
            return &*it;
    return nullptr;
}

// Follows the vertical boundary at corner x from line y, going down or up,
// to the corner where a run begins; answers that run and its line.
Run* NextRun(Lines& lines, const MaskBits& mask, int32_t x, int32_t& y, bool down)
{
    for (;;) {
        if (down) {
            ++y;
            // Arrived down the right side of pixel (x - 1, y - 1).
            if (!mask.Selected(x - 1, y))
                return RunStartingAt(lines, x, y, false); // right turn: west
            if (mask.Selected(x, y))
                return RunStartingAt(lines, x, y, true);
        } else {
            --y;
            // Arrived up the left side of pixel (x, y).
            if (!mask.Selected(x, y - 1))
                return RunStartingAt(lines, x, y, true); // right turn: east
            if (mask.Selected(x - 1, y - 1))
                return RunStartingAt(lines, x, y, false);
        }
        if (y < 0 || y > mask.height())
            return nullptr;
    }
}

// Appends the path that begins with `first` on line y.
bool TracePath(Lines& lines, const MaskBits& mask, Run* first, int32_t y, std::vector<uint16_t>& words)
{
    words.push_back(static_cast<uint16_t>(first->start));
    words.push_back(static_cast<uint16_t>(y));
    Run* run = first;
    for (;;) {
        run->used = true;
        words.push_back(static_cast<uint16_t>(run->end));
        // After an east run the path goes down unless the pixel beyond its
        // end is selected; after a west run up unless the pixel beyond is.
        bool down = run->east ? !mask.Selected(run->end, y) : mask.Selected(run->end - 1, y - 1);
        Run* next = NextRun(lines, mask, run->end, y, down);
        if (next == nullptr)
            return false;
        words.push_back(static_cast<uint16_t>(y));
        if (next == first)
            return true;
        if (next->used)
            return false;
        run = next;
        SpinBusyCursor();
    }
}

bool AppendWords(DCluster* outline, const std::vector<uint16_t>& words)
{
    int32_t before = outline->GetNumItems();
    for (uint16_t word : words) {
        int32_t count = outline->GetNumItems();
        outline->Add(reinterpret_cast<signed char*>(&word));
        if (outline->GetNumItems() != count + 1) {
            while (outline->GetNumItems() > before)
                outline->Remove(outline->GetNumItems());
            return false;
        }
    }
    return true;
}

} // namespace

int16_t TraceMaskOutline(DCluster* outline, const uint8_t* bits, int32_t width, int32_t height,
                         int32_t rowBytes)
{
    if (outline == nullptr || bits == nullptr || width <= 0 || height <= 0
        || rowBytes < (width + 7) / 8 || width > 0x7FFF || height > 0x7FFF)
        return 1;
    MaskBits mask(bits, width, height, rowBytes);
    bool done = false;
    try {
        Lines lines = FindRuns(mask);
        std::vector<uint16_t> words;
        bool sound = true;
        for (int32_t y = 0; y <= height && sound; ++y)
            for (Run& run : lines.runs[static_cast<size_t>(y)]) {
                if (run.used)
                    continue;
                if (!words.empty())
                    words.push_back(kSeparator);
                if (!TracePath(lines, mask, &run, y, words)) {
                    sound = false;
                    break;
                }
            }
        done = sound && AppendWords(outline, words);
    } catch (const std::bad_alloc&) {
        done = false;
    }
    if (done)
        return 0;
    AlertByNumber(kTooComplexAlert, 0, kTooComplexLocation);
    return 1;
}
