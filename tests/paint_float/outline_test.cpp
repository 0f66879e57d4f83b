// Tracing masks into outline paths, and the outline the selection keeps.
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>

#include "core/alerts.h"
#include "paint/selection_outline.h"
#include "tests/support/alert_answer.h"
#include "tests/paint_float/float_fixture.h"

namespace {

// A 1-bit image drawn as rows of '#' (set) and '.', top row first, stored
// bottom-up as a mask is.
struct MaskImage {
    // The declaration order matters: members are initialised in it, and rowBytes needs width while
    // bits needs rowBytes and height.
    int width = 0;
    int height = 0;
    int rowBytes = 0;
    std::vector<uint8_t> bits;

    explicit MaskImage(const std::vector<std::string>& rows)
        : width(static_cast<int>(rows[0].size())), height(static_cast<int>(rows.size())),
          rowBytes((width + 31) / 32 * 4), bits(static_cast<size_t>(rowBytes) * height, 0)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#')
                    Set(x, y);
    }
    // Starts with no pixel set. The row size rounds up to whole 32-bit units: 32 pixels take 4
    // bytes, 33 take 8.
    MaskImage(int w, int h) : width(w), height(h), rowBytes((w + 31) / 32 * 4), bits(static_cast<size_t>(rowBytes) * h, 0) {}
    // The caller must stay inside the image, as nothing is checked here. The top row is stored
    // last and the leftmost pixel is the high bit: in an image 3 high, (9, 0) is bit 0x40 of byte
    // 1 in stored row 2.
    void Set(int x, int y) { bits[static_cast<size_t>(height - 1 - y) * rowBytes + x / 8] |= 0x80 >> (x % 8); }
    bool At(int x, int y) const
    {
        // Outside counts as unselected, which lets BoundaryOf ask for the neighbours of pixels at
        // the image's border.
        if (x < 0 || y < 0 || x >= width || y >= height)
            return false;
        return (bits[static_cast<size_t>(height - 1 - y) * rowBytes + x / 8] >> (7 - x % 8)) & 1;
    }
};

// Gives each test an empty cluster of 16-bit items to trace into, on top of the services that
// FloatTest sets up.
class Trace : public FloatTest {
protected:
    void SetUp() override
    {
        FloatTest::SetUp();
        outline_ = NewCluster(2, 1);
        ASSERT_NE(outline_, nullptr);
    }
    void TearDown() override
    {
        outline_->Dispose();
        FloatTest::TearDown();
    }
    std::vector<uint16_t> TraceOf(const MaskImage& m)
    {
        // Emptied first, so one test can trace many images and compare each result by itself.
        outline_->ClearCluster();
        EXPECT_EQ(TraceMaskOutline(outline_, m.bits.data(), m.width, m.height, m.rowBytes), 0);
        return Words(outline_);
    }
    DCluster* outline_ = nullptr;
};

using Words16 = std::vector<uint16_t>;

TEST_F(Trace, SmallShapesTraceToTheirKnownPaths)
{
    struct Case {
        std::vector<std::string> rows;
        // A start point x, y, then in turn the next x and the next y, back to the start. Pixel (2,
        // 1) gives 2, 1, then right to 3, down to 2, left to 2 and up to 1. 0x8000 stands between
        // paths.
        Words16 words;
    } cases[] = {
        {{"....", "..#.", "...."}, {2, 1, 3, 2, 2, 1}},
        {{"##.", "##.", "..."}, {0, 0, 2, 2, 0, 0}},
        {{"##", "#."}, {0, 0, 2, 1, 1, 2, 0, 0}},
        {{"#..#"}, {0, 0, 1, 1, 0, 0, 0x8000, 3, 0, 4, 1, 3, 0}},
        // Touching only at a corner: two shapes.
        {{"#.", ".#"}, {0, 0, 1, 1, 0, 0, 0x8000, 1, 1, 2, 2, 1, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TraceOf(MaskImage(c.rows)), c.words) << c.rows[0];
}

// Directed unit edges of the paths, each (x, y, dx, dy).
using Edge = std::tuple<int, int, int, int>;

// Walks the words back into unit steps, so paths can be compared whatever corner they start from
// or order they come in. It is a multiset so that an edge walked twice does not go unnoticed.
std::multiset<Edge> EdgesOf(const Words16& words)
{
    std::multiset<Edge> edges;
    size_t i = 0;
    while (i < words.size()) {
        size_t end = i;
        while (end < words.size() && words[end] != 0x8000)
            ++end;
        EXPECT_EQ((end - i) % 2, 0u) << "a path has an even number of words";
        int x0 = static_cast<int16_t>(words[i]);
        int y0 = static_cast<int16_t>(words[i + 1]);
        int x = x0;
        int y = y0;
        // Set anew for each path, since the first move after a start point is horizontal.
        bool horizontal = true;
        for (size_t k = i + 2; k < end; ++k, horizontal = !horizontal) {
            int v = static_cast<int16_t>(words[k]);
            int step = 0;
            if (horizontal) {
                // If the coordinate does not change, the loop below adds no edge.
                step = v > x ? 1 : -1;
                for (; x != v; x += step)
                    edges.insert({x, y, step, 0});
            } else {
                step = v > y ? 1 : -1;
                for (; y != v; y += step)
                    edges.insert({x, y, 0, step});
            }
        }
        // The walk must end where it began, or the path is not closed.
        EXPECT_EQ(x, x0);
        EXPECT_EQ(y, y0);
        i = end + 1;
    }
    return edges;
}

// Every boundary between selected and unselected pixels, directed so that
// the selected pixel lies on its right (y down).
std::multiset<Edge> BoundaryOf(const MaskImage& m)
{
    // Worked out from the pixels alone, without the tracer. Pixel (2, 1) by itself gives (2, 1)
    // going right, (3, 1) down, (3, 2) left and (2, 2) up, the same four edges that EdgesOf reads
    // from its path.
    std::multiset<Edge> edges;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            if (!m.At(x, y))
                continue;
            if (!m.At(x, y - 1))
                edges.insert({x, y, 1, 0});
            if (!m.At(x + 1, y))
                edges.insert({x + 1, y, 0, 1});
            // This side runs leftwards, so its edge starts at the pixel's right corner.
            if (!m.At(x, y + 1))
                edges.insert({x + 1, y + 1, -1, 0});
            if (!m.At(x - 1, y))
                edges.insert({x, y + 1, 0, -1});
        }
    return edges;
}

TEST_F(Trace, PathsCoverEveryBoundaryOnceWithTheSelectionOnTheirRight)
{
    // A ring: the hole runs anticlockwise.
    MaskImage ring({"#####", "#...#", "#.#.#", "#...#", "#####"});
    Words16 words = TraceOf(ring);
    EXPECT_EQ(EdgesOf(words), BoundaryOf(ring));
    EXPECT_EQ(std::count(words.begin(), words.end(), 0x8000), 2); // outer, hole, island
    EXPECT_NE(words.back(), 0x8000);

    // A fixed seed repeats the same images on each run, so a reported round can be reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        // Widths from 1 to 37 cover rows of both 4 and 8 bytes.
        int w = 1 + static_cast<int>(random() % 37);
        int h = 1 + static_cast<int>(random() % 19);
        MaskImage m(w, h);
        int density = static_cast<int>(random() % 90) + 5;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (static_cast<int>(random() % 100) < density)
                    m.Set(x, y);
        words = TraceOf(m);
        ASSERT_EQ(EdgesOf(words), BoundaryOf(m)) << "round " << round;
        // A sparse small image may have no pixel set; its outline is empty and has no last word to
        // look at.
        if (!words.empty()) {
            ASSERT_NE(words.back(), 0x8000);
        }
    }
    EXPECT_TRUE(TraceOf(MaskImage({"...", "..."})).empty());
}

TEST_F(Trace, AnOutlineThatCannotGrowAlertsAndLeavesTheClusterAsItWas)
{
    // Twenty pixels touching only at corners make twenty paths, 20 * 6 + 19 = 139 words, so the
    // cluster has to grow.
    MaskImage m({"#.#.#.#.#.#.#.#.#.#.", ".#.#.#.#.#.#.#.#.#.#"});
    // An item already in the cluster shows whether a failed trace leaves earlier contents alone.
    uint16_t kept = 77;
    outline_->Add(reinterpret_cast<signed char*>(&kept));
    ClearAlertShown();
    alert_answer::Start();
    // Set after the marker is added, so that only the trace meets the failure.
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(TraceMaskOutline(outline_, m.bits.data(), m.width, m.height, m.rowBytes), 1);
    WinplatResetMemoryTesting();
    alert_answer::Stop();
    EXPECT_TRUE(AlertWasShown());
    ClearAlertShown();
    EXPECT_EQ(Words(outline_), Words16{77});
}

TEST_F(FloatTest, ARectangleOutlineHasSixWordsThatMoveWithTheSelection)
{
    MakeMap(20, 10, 8);
    RECT area = {2, 3, 9, 7};
    ASSERT_EQ(selection_->SelectPixels(&area, kSelectNew, 0), 0);
    EXPECT_EQ(Words(selection_->outline), (Words16{2, 3, 9, 7, 2, 3}));
    // x words move by 3 and y words by -2, and pixelBounds has to follow the outline.
    ASSERT_EQ(selection_->OffsetSelection(3, -2), 0);
    EXPECT_EQ(Words(selection_->outline), (Words16{5, 1, 12, 5, 5, 1}));
    EXPECT_EQ(selection_->pixelBounds.left, 5);
    EXPECT_EQ(selection_->pixelBounds.top, 1);
    EXPECT_EQ(selection_->pixelBounds.bottom, 5);

    // A masked outline is traced in the mask and moved to the map.
    ASSERT_EQ(selection_->SetSelectionRect(&selection_->pixelBounds, 1), 0);
    // The mask is 7 by 4 with its origin at the selection's corner (5, 1). Clearing its top left 3
    // by 2 leaves an L whose path starts at mask corner (3, 0), which is (8, 1) on the map.
    FillMaskRect(selection_->mask, 0, 0, 3, 2, 0);
    ASSERT_EQ(selection_->BuildOutline(), 0);
    EXPECT_EQ(TheDocumentState().paintSelectionFlag, kSelectionShapeMasked);
    EXPECT_EQ(Words(selection_->outline), (Words16{8, 1, 12, 5, 5, 3, 8, 1}));

    // Across a separator the alternation of x and y goes on.
    FillMaskRect(selection_->mask, 0, 0, 7, 4, 0);
    FillMaskRect(selection_->mask, 0, 0, 1, 1, 1);
    // The two pixels left are opposite corners of the mask: (0, 0) lands on map pixel (5, 1) and
    // (6, 3) on (11, 4).
    FillMaskRect(selection_->mask, 6, 3, 7, 4, 1);
    ASSERT_EQ(selection_->BuildOutline(), 0);
    EXPECT_EQ(Words(selection_->outline), (Words16{5, 1, 6, 2, 5, 1, 0x8000, 11, 4, 12, 5, 11, 4}));
    ASSERT_EQ(selection_->OffsetSelection(-1, 2), 0);
    // The separator itself keeps its value, and the word after it is an x again: 11 becomes 10,
    // not 13.
    EXPECT_EQ(Words(selection_->outline), (Words16{4, 3, 5, 4, 4, 3, 0x8000, 10, 6, 11, 7, 10, 6}));

    // Nothing moves without offsets or without a selection.
    ASSERT_EQ(selection_->OffsetSelection(0, 0), 0);
    EXPECT_EQ(selection_->pixelBounds.left, 4);
    ASSERT_EQ(selection_->DropSelection(), 0);
    EXPECT_TRUE(Words(selection_->outline).empty());
    // With nothing selected the call still succeeds, and the left bound stays 0 instead of
    // becoming 4.
    ASSERT_EQ(selection_->OffsetSelection(4, 4), 0);
    EXPECT_EQ(selection_->pixelBounds.left, 0);
}

} // namespace
