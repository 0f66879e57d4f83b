// Guide dragging driven through the input queue: a new guide placed from a
// ruler and removed by Undo, a guide dragged off the drawing deleted and
// brought back, and a drag with Ctrl that takes the objects on the guide
// along, undone and redone.
#include <cstring>
#include <memory>

#include "core/app_globals.h"
#include "document/document_state.h"
#include "document/guides.h"
#include "document/guides_drag.h"
#include "document/undo_perform.h"
#include "document/undo_record.h"
#include "render/draw_port.h"
#include "tests/document/object_fixture.h"
#include "tests/undo/undo_reset.h"
#include "win/testing/clock.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

constexpr Fixed F(double v)
{
    return static_cast<Fixed>(v * 65536.0);
}

constexpr UINT kReleaseTimer = 7;

// The view ends the drag: its timer releases the button once the drag loop
// has seen the pointer where the test put it.
LRESULT CALLBACK ViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == kReleaseTimer) {
        KillTimer(hwnd, kReleaseTimer);
        WinplatTestMouseButton(0, FALSE, 0);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class GuideDrag : public ObjectDocument {
protected:
    void SetUp() override
    {
        ObjectDocument::SetUp();
        saved_ = std::make_unique<DocumentState>(TheDocumentState());
        WinplatUseRealClock();
        WNDCLASS wc{};
        wc.lpfnWndProc = ViewProc;
        wc.hInstance = kInstance;
        wc.lpszClassName = "GuideDragView";
        RegisterClass(&wc);
        view_ = CreateWindow("GuideDragView", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, 0, 0, kInstance, nullptr);
        ASSERT_NE(view_, 0);
        SetAppGlobalShort(258, static_cast<int16_t>(view_));
        SetAppGlobalShort(257, static_cast<int16_t>(view_));
        previous_ = CurrentPort();
        port_ = reinterpret_cast<DrawPort*>(block_ + 1);
        OpenDrawPort(port_, 0);
        SetCurrentPort(port_);
        DocumentState& doc = TheDocumentState();
        doc.guidesOn = 1;
        doc.undoKind = kUndoNone;
        doc.undoCopyObject = -1;
        SetAppGlobalShort(43, -1);
        SetAppGlobalByte(245, 0);
        std::memset(doc.verticalGuides, 0, sizeof doc.verticalGuides);
        std::memset(doc.horizontalGuides, 0, sizeof doc.horizontalGuides);
        WinplatTestRunUntilIdle();
    }

    void TearDown() override
    {
        FreeUndoRecord();
        SetCurrentPort(previous_);
        SetAppGlobalShort(258, 0);
        SetAppGlobalShort(257, 0);
        SetAppGlobalByte(245, 0);
        SetNewGuideFlag(0);
        WinplatTestResetUser();
        ObjectDocument::TearDown();
    }

    // Presses, moves the pointer to (x, y) of the view and drags `ref` until
    // the view's timer releases the button.
    void Drag(GuideRef ref, int x, int y)
    {
        WinplatTestMouseMove(x, y, 0);
        WinplatTestMouseButton(0, TRUE, 0);
        WinplatTestRunUntilIdle();
        SetTimer(view_, kReleaseTimer, 30, nullptr);
        DragGuide(ref);
        WinplatTestRunUntilIdle();
    }

    HWND view_ = 0;
    std::unique_ptr<DocumentState> saved_;
    alignas(8) uint8_t block_[kDrawPortSize + 1]{};
    DrawPort* port_ = nullptr;
    DrawPort* previous_ = nullptr;
    static constexpr HINSTANCE kInstance = 0x0042;
};

TEST_F(GuideDrag, NewGuideFromARulerIsPlacedAndUndoRemovesIt)
{
    SetNewGuideFlag(1);
    Drag(MakeGuideRef(1, 0), 200, 120);
    EXPECT_EQ(GetGuidePosition(true, 1), F(120));
    EXPECT_EQ(NewGuideFlag(), 0);
    EXPECT_EQ(TheDocumentState().undoKind, kUndoGuide);

    PerformUndo();
    EXPECT_EQ(GetGuidePosition(true, 1), 0);
    EXPECT_EQ(TheDocumentState().undoKind, kUndoGuide);
    PerformUndo();
    EXPECT_EQ(GetGuidePosition(true, 1), F(120));
}

TEST_F(GuideDrag, GuideDroppedOffTheDrawingIsDeletedAndComesBack)
{
    SetGuidePosition(false, 5, F(50));
    Drag(MakeGuideRef(0, 5), 450, 100);
    EXPECT_EQ(GetGuidePosition(false, 5), 0);
    PerformUndo();
    EXPECT_EQ(GetGuidePosition(false, 5), F(50));
}

TEST_F(GuideDrag, HiddenGuidesAreNotDraggedAndTheDocumentStaysUnchanged)
{
    TheDocumentState().guidesOn = 0;
    SetGuidePosition(false, 5, F(50));
    int16_t changes = TheDocumentState().changeCount;
    EXPECT_EQ(DragGuide(MakeGuideRef(0, 5)), 0);
    EXPECT_EQ(GetGuidePosition(false, 5), F(50));
    EXPECT_EQ(TheDocumentState().changeCount, changes);
}

TEST_F(GuideDrag, WithControlTheObjectsOnTheGuideMoveAndUndoMovesThemBack)
{
    int16_t on = MakeObject(kKindRectangle);
    int16_t off = MakeObject(kKindRectangle);
    LongRect a{F(10), F(50), F(40), F(90)};
    LongRect b{F(10), F(51), F(40), F(90)};
    SetObjectLongRect(&a, on);
    SetObjectLongRect(&b, off);
    SetGuidePosition(false, 2, F(50));
    SetAppGlobalByte(245, 1);
    Drag(MakeGuideRef(0, 2), 80, 100);
    EXPECT_EQ(GetGuidePosition(false, 2), F(80));
    EXPECT_EQ(TheDocumentState().undoKind, kUndoGuideWithObjects);
    LongRect r;
    GetObjectLongRect(&r, on);
    EXPECT_EQ(r.left, F(80));
    EXPECT_EQ(r.right, F(120));
    GetObjectLongRect(&r, off);
    EXPECT_EQ(r.left, F(51));

    PerformUndo();
    EXPECT_EQ(GetGuidePosition(false, 2), F(50));
    GetObjectLongRect(&r, on);
    EXPECT_EQ(r.left, F(50));
    EXPECT_EQ(TheDocumentState().undoKind, kUndoGuideWithObjects);
    PerformUndo();
    EXPECT_EQ(GetGuidePosition(false, 2), F(80));
    GetObjectLongRect(&r, on);
    EXPECT_EQ(r.left, F(80));
}

TEST_F(GuideDrag, APressNearACrossingDragsTheHorizontalGuide)
{
    SetGuidePosition(false, 1, F(100));
    SetGuidePosition(true, 1, F(100));
    SetGuideTolerancePixels(kGuideHitTolerance);
    LongPt press{F(101), F(101)};
    GuideRef ref = FindNearestGuides(&press);
    SetGuideTolerancePixels(kGuideTolerance);
    ASSERT_EQ(ref, MakeGuideRef(1, 1));
    Drag(ref, 150, 150);
    EXPECT_EQ(GetGuidePosition(true, 1), F(150));
    EXPECT_EQ(GetGuidePosition(false, 1), F(100));
}

} // namespace
