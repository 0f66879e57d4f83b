// Marching ants: where the outline's pattern lands, how it moves, and the
// timer step of the selection.
#include <cstdlib>
#include <set>
#include <string>

#include "paint/marching_ants.h"
#include "paint/selection_outline.h"
#include "tests/support/temp_dir.h"
#include "win/testing/display.h"
#include "win/testing/gdi.h"

#include "tests/paint_float/float_fixture.h"

namespace {

// Draws a traced outline onto a canvas cleared to red and reads back which pixels changed. The
// fixture turns kRing into a 1-bit mask, traces it into coordinate words, shifts them to the
// ring's place and draws them at a chosen phase, scale and clip. Touched reduces the canvas to a
// set of positions, which the tests compare with the ring's geometry or an earlier drawing. Red
// serves as the background because the ants are black and white, so no drawn pixel can pass for an
// untouched one. The last test drives the selection's own timer step instead.
constexpr COLORREF kUntouched = RGB(255, 0, 0);

using Pixel = std::pair<int, int>;

// Meaningful only after the canvas was cleared to kUntouched; positions are kept without colours,
// so two phases can be compared by place alone.
std::set<Pixel> Touched(const Canvas& canvas)
{
    std::set<Pixel> all;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.At(x, y) != kUntouched)
                all.insert({x, y});
    return all;
}

// A ring with an island in its hole, as rows of '#', placed at (3, 2).
const std::vector<std::string> kRing = {
    "############", "#..........#", "#..######..#", "#..#....#..#", "#..#.##.#..#",
    "#..#.##.#..#", "#..#....#..#", "#..######..#", "#..........#", "############",
};
constexpr int kLeft = 3;
constexpr int kTop = 2;

class Ants : public FloatTest {
protected:
    void SetUp() override
    {
        FloatTest::SetUp();
        outline_ = NewCluster(2, 1);
        ASSERT_NE(outline_, nullptr);
        int w = static_cast<int>(kRing[0].size());
        int h = static_cast<int>(kRing.size());
        // Rows are padded to 32 bits, so 12 pixels take 4 bytes; a ring wider than 32 would need
        // more.
        int rowBytes = 4;
        std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (kRing[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#')
                    bits[static_cast<size_t>(h - 1 - y) * rowBytes + x / 8] |= 0x80 >> (x % 8);
        ASSERT_EQ(TraceMaskOutline(outline_, bits.data(), w, h, rowBytes), 0);
        words_ = Words(outline_);
        // Moved to the map as the selection moves its outline.
        bool horizontal = true;
        for (uint16_t& word : words_) {
            if (word == 0x8000)
                continue;
            // A separator is skipped without flipping the flag, which works because each path
            // holds an even number of words. The outer path 0, 0, 12, 10, 0, 0 becomes 3, 2, 15,
            // 12, 3, 2.
            word = static_cast<uint16_t>(word + (horizontal ? kLeft : kTop));
            horizontal = !horizontal;
        }
    }
    void TearDown() override
    {
        outline_->Dispose();
        FloatTest::TearDown();
    }
    // Takes unscaled canvas coordinates. Positions beyond the ring count as unselected, so its
    // outermost pixels have a boundary too.
    static bool InRing(int x, int y)
    {
        x -= kLeft;
        y -= kTop;
        if (x < 0 || y < 0 || y >= static_cast<int>(kRing.size()) || x >= static_cast<int>(kRing[0].size()))
            return false;
        return kRing[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#';
    }
    // Clears first, so that Touched sees this drawing alone and not the ants of an earlier phase
    // or clip.
    void Draw(int16_t phase, Fixed step = kFixedOne, const RECT* clip = nullptr)
    {
        canvas_->Clear(kUntouched);
        DrawOutlineRuns(canvas_->dc(), words_.data(), static_cast<int32_t>(words_.size()), 0, 0, step,
                        step, phase, clip);
    }
    void SavePng(const std::string& name)
    {
        const char* artifacts = std::getenv("MARDEL_ARTIFACT_DIR");
        std::string path = artifacts != nullptr ? std::string(artifacts) + "/" + name : temp_.file(name);
        EXPECT_TRUE(WinplatSaveDCPng(canvas_->dc(), nullptr, path.c_str()));
    }

    DCluster* outline_ = nullptr;
    std::vector<uint16_t> words_;
    TempDir temp_;
};

// The ants lie on the selected pixels along every boundary, outer and inner
// alike, at full size and magnified.
TEST_F(Ants, TheAntsCoverTheBoundaryPixelsOfTheSelectionAndNothingElse)
{
    // At the largest scale the ring ends at 15 * 4 = 60 by 12 * 4 = 48, still within the 80 by 60
    // canvas.
    for (int scale : {1, 2, 4}) {
        Draw(0, scale * kFixedOne);
        SavePng("ants_ring_x" + std::to_string(scale) + ".png");
        std::set<Pixel> touched = Touched(*canvas_);
        for (const Pixel& p : touched)
            ASSERT_TRUE(InRing(p.first / scale, p.second / scale)) << scale << ": " << p.first << "," << p.second;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                if (!InRing(x, y))
                    continue;
                // Only the four side neighbours count. Each '#' of kRing has an unselected one, so
                // at full size the ants must cover the whole ring.
                bool edge = !InRing(x - 1, y) || !InRing(x + 1, y) || !InRing(x, y - 1) || !InRing(x, y + 1);
                if (!edge)
                    continue;
                // Every boundary pixel shows the ants along its boundary side.
                int px = x * scale + (!InRing(x + 1, y) ? scale - 1 : 0);
                // The ants lie inside the selected pixel, so a right or bottom boundary is the
                // last canvas pixel of the magnified cell: x = 14 at scale 4 gives 56 + 3 = 59.
                int py = y * scale + (!InRing(x, y + 1) ? scale - 1 : 0);
                ASSERT_TRUE(touched.count({px, py})) << scale << ": " << x << "," << y;
            }
    }
}

TEST_F(Ants, ThePatternMovesWithThePhaseAndRepeatsEveryEightSteps)
{
    Draw(0);
    std::vector<uint8_t> first = canvas_->Bits();
    std::set<Pixel> place = Touched(*canvas_);
    Draw(1);
    EXPECT_NE(canvas_->Bits(), first);
    // The same pixels are covered, so the difference in the bits is one of colour only.
    EXPECT_EQ(Touched(*canvas_), place);
    Draw(8);
    EXPECT_EQ(canvas_->Bits(), first);

    // Both colours of the pattern appear.
    Draw(0);
    int black = 0;
    int white = 0;
    for (const Pixel& p : place) {
        black += canvas_->At(p.first, p.second) == RGB(0, 0, 0);
        white += canvas_->At(p.first, p.second) == RGB(255, 255, 255);
    }
    EXPECT_GT(black, 0);
    EXPECT_GT(white, 0);
    // The sum leaves no room for a third colour.
    EXPECT_EQ(black + white, static_cast<int>(place.size()));
}

TEST_F(Ants, NothingIsDrawnOutsideTheClip)
{
    // Right and bottom are exclusive: columns 6 to 10 and rows 0 to 8 may be drawn, which cuts the
    // ring on three sides.
    RECT clip = {6, 0, 11, 9};
    Draw(0, kFixedOne, &clip);
    std::set<Pixel> touched = Touched(*canvas_);
    EXPECT_FALSE(touched.empty());
    for (const Pixel& p : touched) {
        EXPECT_GE(p.first, 6);
        EXPECT_LT(p.first, 11);
        EXPECT_LT(p.second, 9);
    }
    // A clip ending at the ring's right boundary keeps the ants inside it.
    RECT edge = {6, 0, 15, 20};
    Draw(0, kFixedOne, &edge);
    touched = Touched(*canvas_);
    for (int y = 2; y < 12; ++y)
        EXPECT_TRUE(touched.count({14, y})) << y;
    for (const Pixel& p : touched)
        EXPECT_LT(p.first, 15);

    // Left equals right, so this clip is empty. It must not act like a null clip, which draws the
    // whole ring.
    RECT none = {30, 30, 30, 40};
    Draw(0, kFixedOne, &none);
    EXPECT_TRUE(Touched(*canvas_).empty());
}

TEST_F(FloatTest, TheTimerStepMarchesTheAntsUnlessTheButtonIsHeld)
{
    MakeMap(30, 20, 8);
    EXPECT_EQ(selection_->StepMarchingAnts(), 0);
    EXPECT_EQ(selection_->antsPhase, 0); // nothing selected
    RECT area = {4, 3, 12, 9};
    ASSERT_EQ(selection_->SelectPixels(&area, kSelectNew, 0), 0);
    // Wiped after selecting, so the pixels counted below come from the step itself.
    canvas_->Clear(kUntouched);
    EXPECT_EQ(selection_->StepMarchingAnts(), 0);
    EXPECT_EQ(selection_->antsPhase, 1);
    std::set<Pixel> touched = Touched(*canvas_);
    std::set<Pixel> border;
    for (int y = 3; y < 9; ++y)
        for (int x = 4; x < 12; ++x)
            if (x == 4 || x == 11 || y == 3 || y == 8)
                border.insert({x, y});
    EXPECT_EQ(touched, border);

    WinplatTestMouseButton(0, TRUE, 0);
    // The step returns 0 whether it marches or not, so the phase is what tells them apart. After
    // the release it goes on from 1 to 2.
    EXPECT_EQ(selection_->StepMarchingAnts(), 0);
    EXPECT_EQ(selection_->antsPhase, 1);
    WinplatTestMouseButton(0, FALSE, 0);
    EXPECT_EQ(selection_->StepMarchingAnts(), 0);
    EXPECT_EQ(selection_->antsPhase, 2);
}

} // namespace
