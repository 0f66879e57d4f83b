// Tracking with temporary constrain and snapping choices: each flag's effect
// on a pointer beside a guide, and the view's own constrain flags unchanged
// after every call.
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "core/extended.h"
#include "core/input_tracking.h"
#include "document/document_state.h"
#include "document/guides.h"
#include "document/snapping.h"
#include "render/draw_port.h"
#include "win/user.h"

namespace {

constexpr Fixed F(double v)
{
    return static_cast<Fixed>(v * 65536.0);
}

constexpr HINSTANCE kInstance = 0x0042;

class InputTracking : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = std::make_unique<DocumentState>(TheDocumentState());
        DocumentState& doc = TheDocumentState();
        std::memset(doc.verticalGuides, 0, sizeof doc.verticalGuides);
        std::memset(doc.horizontalGuides, 0, sizeof doc.horizontalGuides);
        doc.guidesOn = 1;
        SetGuidePosition(false, 1, F(102));
        StoreExtended80(0.0L, doc.gridSpacing.bytes);
        SetGuideTolerancePixels(kGuideTolerance);

        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = kInstance;
        wc.lpszClassName = "TrackingView";
        RegisterClass(&wc);
        view_ = CreateWindow("TrackingView", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, 0, 0, kInstance, nullptr);
        ASSERT_NE(view_, 0);
        SetAppGlobalShort(258, static_cast<int16_t>(view_));
        SetAppGlobalShort(257, static_cast<int16_t>(view_));
        previous_ = CurrentPort();
        port_ = reinterpret_cast<DrawPort*>(block_ + 1);
        OpenDrawPort(port_, 0);
        SetCurrentPort(port_);

        LongPt anchor{F(100), F(100)};
        SetTrackAnchor(&anchor, POINT{100, 100});
        SetAppGlobalShort(101, 0);
        GetTrackState().directionPending = true;
        GetTrackState().constrainDirection = 0;
        GetTrackState().aspectH = 0;
        GetTrackState().aspectV = 0;
        SetCursorPos(103, 130);
    }
    void TearDown() override
    {
        SetCurrentPort(previous_);
        SetAppGlobalShort(258, 0);
        SetAppGlobalShort(257, 0);
        DestroyWindow(view_);
        TheDocumentState() = *saved_;
        SetAppGlobalByte(254, 0);
        SetAppGlobalByte(212, 0);
    }

    static LongPt Tracked(int16_t flags)
    {
        GetTrackState().directionPending = true;
        LongPt p{0, 0};
        TrackPointWithFlags(&p, flags);
        return p;
    }

    std::unique_ptr<DocumentState> saved_;
    HWND view_ = 0;
    alignas(8) uint8_t block_[kDrawPortSize + 1]{};
    DrawPort* port_ = nullptr;
    DrawPort* previous_ = nullptr;
};

TEST_F(InputTracking, EachFlagChangesOnlyItsOwnStepAndTheViewFlagsComeBack)
{
    struct Case {
        uint8_t forcedBefore;
        int16_t flags;
        double h, v;
        const char* what;
    };
    const Case cases[] = {
        {0, 0, 102, 130, "snapped to the guide, not constrained"},
        {0, kTrackWithoutSnapping, 103, 130, "the pointer as it is"},
        {0, kTrackForceConstrain | kTrackWithoutSnapping, 100, 130, "constrained to the vertical"},
        {1, 0, 100, 130, "the view's forced flag constrains"},
        {1, kTrackSuppressConstrain, 102, 130, "flag 1 lifts the view's constraint"},
        {1, kTrackSuppressConstrain | kTrackForceConstrain, 100, 130, "flag 4 wins over flag 1"},
    };
    for (const Case& c : cases) {
        SetAppGlobalByte(254, c.forcedBefore);
        SetAppGlobalByte(212, 0);
        LongPt p = Tracked(c.flags);
        EXPECT_EQ(p.h, F(c.h)) << c.what;
        EXPECT_EQ(p.v, F(c.v)) << c.what;
        EXPECT_EQ(GetAppGlobalByte(254), c.forcedBefore) << c.what;
        EXPECT_EQ(GetAppGlobalByte(212), 0) << c.what;
    }
}

TEST_F(InputTracking, SnapGivenPointSnapsWithoutTheMouseOrTheConstraint)
{
    SetAppGlobalByte(254, 1);
    SetAppGlobalByte(212, 0);
    LongPt p{F(140), F(101)};
    SnapGivenPoint(&p);
    EXPECT_EQ(p.h, F(102)) << "snapped to the guide";
    EXPECT_EQ(p.v, F(140)) << "neither the mouse nor the constraint moved it";
    EXPECT_EQ(GetAppGlobalByte(212), 0);
    EXPECT_EQ(GetAppGlobalByte(254), 1);
    TrackPointWithFlags(nullptr, 0);
    SnapGivenPoint(nullptr);
}

} // namespace
