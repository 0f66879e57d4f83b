// Guides drawn as blue lines at their pixel (never an empty slot), and grid
// strips at the spacing the view scale allows, in alternating patterns only
// while half-unit lines fit.
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "document/document_state.h"
#include "document/guides.h"
#include "document/guides_draw.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "tests/gdi/gdi_canvas.h"

namespace {

constexpr Fixed F(double v)
{
    return static_cast<Fixed>(v * 65536.0);
}

struct Strip {
    LongRect rect;
    uint8_t pattern0;
    uint8_t pattern3;
    uint8_t pattern7;
};

std::vector<Strip> gStrips;
uint8_t gPattern[8];

void RecordPattern(const uint8_t* bits, const ColorStruct*, const ColorStruct*)
{
    std::memcpy(gPattern, bits, 8);
}

void RecordRect(int16_t, const LongRect* rect)
{
    gStrips.push_back(Strip{*rect, gPattern[0], gPattern[3], gPattern[7]});
}

class GuidesDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = std::make_unique<DocumentState>(TheDocumentState());
        DocumentState& doc = TheDocumentState();
        std::memset(doc.verticalGuides, 0, sizeof doc.verticalGuides);
        std::memset(doc.horizontalGuides, 0, sizeof doc.horizontalGuides);
        doc.guidesOn = 1;
        doc.gridShown = 1;
        doc.resolution = F(72);
        doc.gridOriginH = 0;
        doc.gridOriginV = 0;
        InitPortProcs();
        canvas_ = std::make_unique<Canvas>(80, 80);
        previous_ = CurrentPort();
        OpenDrawPort(&port_, canvas_->dc());
        SetCurrentPort(&port_);
        gStrips.clear();
    }
    void TearDown() override
    {
        CloseDrawPort(&port_);
        SetCurrentPort(previous_);
        TheDocumentState() = *saved_;
    }

    // DrawGrid with the strips recorded instead of drawn, at `scale`, over a
    // printer-sized area of the canvas DC.
    void RecordGrid(Fixed scale)
    {
        port_.viewScaleH = port_.viewScaleV = scale;
        port_.deviceKind = 1;
        PortProcTable* procs = SavePortProcs();
        procs->setFillPatternAndColors = RecordPattern;
        procs->rect = RecordRect;
        DrawGrid();
        RestorePortProcs();
        port_.deviceKind = 0;
    }

    std::vector<Strip> Rows() const
    {
        std::vector<Strip> rows;
        for (const Strip& s : gStrips) {
            if (s.rect.left <= 0 && s.rect.right > F(100))
                rows.push_back(s);
        }
        return rows;
    }

    std::unique_ptr<DocumentState> saved_;
    std::unique_ptr<Canvas> canvas_;
    DrawPort port_{};
    DrawPort* previous_ = nullptr;
};

TEST_F(GuidesDraw, GuidesAreBlueLinesAndEmptySlotsDrawNothing)
{
    SetGuidePosition(false, 3, F(20));
    SetGuidePosition(true, 9, F(30));
    DrawGuides();
    COLORREF blue = GetPixel(canvas_->dc(), 20, 50);
    EXPECT_EQ(GetBValue(blue), 212);
    EXPECT_EQ(GetRValue(blue), 0);
    EXPECT_EQ(GetPixel(canvas_->dc(), 60, 30), blue);
    EXPECT_EQ(GetPixel(canvas_->dc(), 0, 50), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(canvas_->dc(), 21, 50), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(canvas_->dc(), 50, 0), RGB(255, 255, 255));

    canvas_->Clear(RGB(255, 255, 255));
    TheDocumentState().guidesOn = 0;
    DrawGuides();
    EXPECT_EQ(GetPixel(canvas_->dc(), 20, 50), RGB(255, 255, 255));
}

// A document may hold guides at the ends of the 16.16 range: the half pixel
// taken off wraps as document sums do, and the guide falls outside the view.
TEST_F(GuidesDraw, GuidesAtTheEndsOfTheRangeFallOutsideTheView)
{
    for (Fixed scale : {F(1), F(0.25)}) {
        SCOPED_TRACE(scale);
        canvas_->Clear(RGB(255, 255, 255));
        port_.viewScaleH = port_.viewScaleV = scale;
        SetGuidePosition(false, 1, kFixedMin);
        SetGuidePosition(true, 2, kFixedMin);
        SetGuidePosition(false, 3, kFixedMax);
        SetGuidePosition(true, 4, kFixedMax);
        SetGuidePosition(false, 5, FixDiv(F(40), scale));
        DrawGuides();
        EXPECT_EQ(GetBValue(GetPixel(canvas_->dc(), 40, 10)), 212);
        EXPECT_EQ(GetPixel(canvas_->dc(), 10, 10), RGB(255, 255, 255));
        EXPECT_EQ(GetPixel(canvas_->dc(), 70, 70), RGB(255, 255, 255));
    }
}

TEST_F(GuidesDraw, GridThinsOutWithTheScale)
{
    RecordGrid(F(0.2));
    EXPECT_TRUE(gStrips.empty());

    // A quarter: whole units of 18 pixels, one pattern.
    RecordGrid(F(0.25));
    std::vector<Strip> rows = Rows();
    ASSERT_GE(rows.size(), 3u);
    for (size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].rect.top - rows[i - 1].rect.top, F(72));
        EXPECT_EQ(rows[i].pattern0, 0x88);
        EXPECT_EQ(rows[i].pattern7, 0x88);
    }
    EXPECT_EQ(rows[0].rect.top % F(72), 0);

    // Full size: half units of 36 pixels in alternating patterns.
    gStrips.clear();
    RecordGrid(kFixedOne);
    rows = Rows();
    ASSERT_GE(rows.size(), 3u);
    for (size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].rect.top - rows[i - 1].rect.top, F(36));
        EXPECT_NE(rows[i].pattern7, rows[i - 1].pattern7);
    }
    EXPECT_EQ(rows[0].rect.bottom - rows[0].rect.top, F(2));

    gStrips.clear();
    TheDocumentState().gridShown = 0;
    RecordGrid(kFixedOne);
    EXPECT_TRUE(gStrips.empty());
}

} // namespace
