// The rulers: ticks adapted to the zoom, tick lengths per unit, the strips as
// drawn in a real document window, the markers, and presses that move the
// zero point and pull out guides.
#include "tests/shell_ui/ui_fixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "document/document_state.h"
#include "document/guides.h"
#include "document/object_bookkeeping.h"
#include "document/object_table.h"
#include "render/view_mapping.h"
#include "render/zoom_refresh.h"
#include "shell/document/document_window.h"
#include "shell/document/drag_readout.h"
#include "shell/document/ruler_units.h"
#include "shell/document/rulers.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

// Tests the rulers on two levels: the tick arithmetic by itself, and the strips of a real document
// window read back pixel by pixel. The window tests change the view scale, the zero point or the
// pointer, and compare colours at positions that RulerX works out. Where a value is written
// straight into the document state, Repaint has to follow before pixels are read. Presses are
// played as lists of positions in view coordinates, and their results are read from the document
// state, the guide slots or the object table.
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kBand = RGB(192, 192, 192);

TEST(RulerTicks, AdaptToTheLabelSpacing)
{
    struct Case {
        long double labelPixels;
        int16_t subdivisions;
        int16_t step;
        long double wantPixels;
        int16_t wantSubdivisions;
        int16_t wantStep;
    };
    // Labels closer than 16 pixels are doubled in spacing and step, then the subdivisions are
    // halved until ticks are at least 3 pixels apart. For 9 pixels and 16 subdivisions, the
    // spacing becomes 18 with step 2; the ticks are then 1.125 apart, at 8 subdivisions 2.25, and
    // at 4 they are 4.5, which is enough.
    const Case cases[] = {
        {72, 16, 1, 72, 16, 1},      // inch at 100%: every sixteenth
        {36, 16, 1, 36, 8, 1},       // 50%: eighths
        {9, 16, 1, 18, 4, 2},        // 12.5%: a label every 2 inches
        {4.5L, 16, 1, 18, 4, 4},     // 6.25%: every 4 inches
        {2.25L, 16, 1, 18, 4, 8},    // 3.125%: every 8 inches
        {100, 10, 100, 100, 10, 100}, // points at 100%
        {20, 10, 100, 20, 5, 100},   // points at 20%: ticks 4 pixels apart
    };
    for (const Case& c : cases) {
        RulerTicks t = AdaptRulerTicks(c.labelPixels, c.subdivisions, c.step);
        EXPECT_DOUBLE_EQ(static_cast<double>(t.labelPixels), static_cast<double>(c.wantPixels))
            << static_cast<double>(c.labelPixels);
        EXPECT_EQ(t.subdivisions, c.wantSubdivisions) << static_cast<double>(c.labelPixels);
        EXPECT_EQ(t.labelStep, c.wantStep) << static_cast<double>(c.labelPixels);
        EXPECT_GE(t.labelPixels, 16);
        // With fewer than 2 subdivisions there are no ticks between the labels, so there is no
        // spacing to check.
        EXPECT_TRUE(t.subdivisions < 2 || t.labelPixels / t.subdivisions >= 3);
    }
    // A scale of 0 must not loop.
    EXPECT_EQ(AdaptRulerTicks(0, 16, 1).subdivisions, 16);
}

TEST(RulerTicks, LengthsFollowTheUnit)
{
    std::vector<int16_t> inch;
    for (int16_t j = 1; j <= 8; ++j)
        inch.push_back(RulerTickLength(j, 16, 0, 3));
    // A tick gains 3 pixels for each time its index divides by two: 1 gives 2, 2 gives 5, 4 gives
    // 8, and 8, the middle, gives 2 + 3 * 3 = 11.
    EXPECT_EQ(inch, (std::vector<int16_t>{2, 5, 2, 8, 2, 5, 2, 11}));
    // Ten and twelve subdivisions: a long middle tick.
    EXPECT_EQ(RulerTickLength(5, 10, 0, 0), 12);
    EXPECT_EQ(RulerTickLength(4, 10, 0, 0), 7);
    EXPECT_EQ(RulerTickLength(6, 12, 0, 0), 12);
    EXPECT_EQ(RulerTickLength(1, 3, 0, 0), 7);
    // The middle of 32 subdivisions is 2 pixels longer; the level offset
    // lengthens every tick by 3 per level.
    EXPECT_EQ(RulerTickLength(16, 32, 0, 4), 4 * 3 + 2 + 2);
    EXPECT_EQ(RulerTickLength(1, 16, 1, 3), 5);
}

class Rulers : public RulerWindowTest {
protected:
    // Row 1 is near the top of the 16-pixel strip, where the ticks between labels do not reach, so
    // black there means a label tick.
    bool MajorTickAt(int x) { return ChildPixel(kHorizontalRulerId, x, 1) == kBlack; }
    void Repaint()
    {
        for (int id : {kHorizontalRulerId, kVerticalRulerId})
            InvalidateRect(GetDlgItem(window, id), nullptr, TRUE);
        WinplatTestRunUntilIdle();
    }
};

TEST_F(Rulers, WindowsFrameTheView)
{
    RECT h = ChildRect(window, kHorizontalRulerId);
    RECT v = ChildRect(window, kVerticalRulerId);
    RECT view = ChildRect(window, kViewId);
    EXPECT_EQ(h.bottom - h.top, 16);
    EXPECT_EQ(v.right - v.left, 16);
    EXPECT_EQ(view.left, 16);
    EXPECT_EQ(view.top, 16);
    EXPECT_EQ(IsHorizontalRuler(GetDlgItem(window, kHorizontalRulerId)), 1);
    EXPECT_EQ(IsHorizontalRuler(GetDlgItem(window, kVerticalRulerId)), 0);
    ShowRulers(window, 0);
    EXPECT_EQ(ChildRect(window, kViewId).left, 0);
    EXPECT_EQ(ChildRect(window, kHorizontalRulerId).bottom - ChildRect(window, kHorizontalRulerId).top, 0);
}

TEST_F(Rulers, InchLabelsFollowTheScaleAndTheZeroPoint)
{
    Repaint();
    WinplatTestSaveScreen(PicturePath("rulers_inch_100.png").c_str());
    // At 100% a label tick every 72 points, and nothing but band between.
    int seen = 0;
    for (int inch = -4; inch < 10; ++inch) {
        int x = RulerX(inch * 72.0);
        // Inches that fall outside the visible part of the strip are skipped, and the count below
        // makes sure that enough were really looked at.
        if (x <= 16 || x >= 480)
            continue;
        EXPECT_TRUE(MajorTickAt(x)) << "inch " << inch;
        EXPECT_EQ(ChildPixel(kHorizontalRulerId, x + 20, 3), kBand) << "inch " << inch;
        ++seen;
    }
    EXPECT_GE(seen, 4);

    // At 12.5% only every second inch is labelled.
    SetViewScale(kFixedOne / 8);
    Repaint();
    WinplatTestSaveScreen(PicturePath("rulers_inch_12.png").c_str());
    // An inch is now 9 pixels, too close for labels, so they stand every 144 points. Points 72 and
    // 216 lie halfway between and get only a shorter tick.
    EXPECT_TRUE(MajorTickAt(RulerX(0)));
    EXPECT_TRUE(MajorTickAt(RulerX(144)));
    EXPECT_FALSE(MajorTickAt(RulerX(72)));
    EXPECT_FALSE(MajorTickAt(RulerX(216)));

    // The zero point moves the labels with it.
    SetViewScale(kFixedOne);
    TheDocumentState().gridOriginH = 36;
    Repaint();
    // Labels are counted from the zero point: 36, then 36 + 72 = 108, while 72 itself is no longer
    // a whole inch.
    EXPECT_TRUE(MajorTickAt(RulerX(36)));
    EXPECT_TRUE(MajorTickAt(RulerX(108)));
    EXPECT_FALSE(MajorTickAt(RulerX(72)));
}

TEST_F(Rulers, ABackgroundDocumentRepaintsWithItsOwnZeroPoint)
{
    HWND first = window;
    TheDocumentState().gridOriginH = 36;
    HWND second = NewDocument();
    ASSERT_NE(second, 0);
    ShowRulers(second, 1);
    SetClientSize(second, 500, 400);
    WinplatTestRunUntilIdle();
    ASSERT_EQ(GetActiveDocWindow(), second);
    // The document state is that of the active document, so the 36 set for the first one is not
    // seen here.
    EXPECT_EQ(TheDocumentState().gridOriginH, 0);
    // Move the second window away so the first one's ruler shows.
    SetWindowPos(second, 0, 0, 420, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(GetDlgItem(first, kHorizontalRulerId), nullptr, TRUE);
    WinplatTestRunUntilIdle();
    // MajorTickAt reads through the fixture's window member, so it is pointed at the first
    // document for these checks and set back at the end.
    window = first;
    EXPECT_TRUE(MajorTickAt(RulerX(36)));
    EXPECT_TRUE(MajorTickAt(RulerX(108)));
    EXPECT_FALSE(MajorTickAt(RulerX(72)));
    // Painting with the first document's zero point must not leave that document active or its 36
    // in the shared state.
    EXPECT_EQ(GetActiveDocWindow(), second);
    EXPECT_EQ(TheDocumentState().gridOriginH, 0);
    window = second;
}

TEST_F(Rulers, MarkersFollowThePointerAndEraseThemselves)
{
    Repaint();
    auto column = [&](int x) {
        std::vector<COLORREF> c;
        for (int y = 0; y < 16; ++y)
            c.push_back(ChildPixel(kHorizontalRulerId, x, y));
        return c;
    };
    std::vector<COLORREF> before = column(116);
    UpdateRulerMarkers(POINT{100, 50});
    // Marker positions count from the outer edge of the strips, so each is the view coordinate
    // plus 16: 100 gives 116 and 50 gives 66.
    EXPECT_EQ(RulerMarkerPositions().x, 116);
    EXPECT_EQ(RulerMarkerPositions().y, 66);
    EXPECT_NE(column(116), before);
    // The same point again changes nothing; a new one restores the old place.
    std::vector<COLORREF> marked = column(116);
    UpdateRulerMarkers(POINT{100, 50});
    EXPECT_EQ(column(116), marked);
    UpdateRulerMarkers(POINT{200, 50});
    EXPECT_EQ(column(116), before);
    HideRulerMarkers();
    EXPECT_EQ(RulerMarkerPositions().x, kNoRulerMarker);
    // A full redraw forgets the markers.
    UpdateRulerMarkers(POINT{150, 80});
    DrawRuler(nullptr, kRulerDrawBoth);
    EXPECT_EQ(RulerMarkerPositions().y, kNoRulerMarker);
}

TEST_F(Rulers, TheDragReadoutMovesTheMarkers)
{
    Repaint();
    // The readout takes the pointer's own position here, so the pointer is really moved, in screen
    // coordinates, before the update.
    POINT s{120, 90};
    ClientToScreen(view, &s);
    WinplatTestMouseMove(s.x, s.y, 0);
    WinplatTestRunUntilIdle();
    UpdateDragReadout(0);
    EXPECT_EQ(RulerMarkerPositions().x, 120 + 16);
    EXPECT_EQ(RulerMarkerPositions().y, 90 + 16);
    // A given point (readout kind -6) is shown instead of the pointer.
    SetAppGlobalShort(12, kReadoutGivenPoint);
    // The point is packed with x in the low word and y in the high word.
    UpdateDragReadout(MAKELONG(40, 50));
    EXPECT_EQ(RulerMarkerPositions().x, 40 + 16);
    EXPECT_EQ(RulerMarkerPositions().y, 50 + 16);
}

TEST_F(Rulers, ZeroPointDraggedFromTheCorner)
{
    // With strips 16 pixels thick, (-8, -8) in view coordinates is the middle of the corner where
    // they meet.
    Press(-8, -8, {{100, 80, -1}, {200, 150, -1}, {200, 150, -1}, {200, 150, -1}, {200, 150, -1},
                   {200, 150, -1}, {200, 150, 0}});
    const DocumentState& doc = TheDocumentState();
    // The zero point is stored in whole points, so the fixed-point document position is rounded
    // first.
    EXPECT_EQ(doc.gridOriginH, FixRound(WindowToDocH(200)));
    EXPECT_EQ(doc.gridOriginV, FixRound(WindowToDocV(150)));
    // A zero here would make the return to 0 below prove nothing.
    EXPECT_NE(doc.gridOriginH, 0);

    // Released within 16 pixels of the view's corner: back to 0.
    Press(-8, -8, {{60, 60, -1}, {10, 12, -1}, {10, 12, -1}, {10, 12, -1}, {10, 12, -1}, {10, 12, -1},
                   {10, 12, 0}});
    // doc is a reference to the live state, so it already shows the result of the second press.
    EXPECT_EQ(doc.gridOriginH, 0);
    EXPECT_EQ(doc.gridOriginV, 0);
}

TEST_F(Rulers, PressesPullOutGuidesUntilAllSlotsAreTaken)
{
    Press(120, -8, {{120, 60, -1}, {120, 100, -1}, {120, 100, 0}});
    // The first argument chooses horizontal guides, which are placed by a vertical position, and
    // slots count from 1. The top strip gives a horizontal guide and the left strip a vertical
    // one.
    EXPECT_EQ(GetGuidePosition(true, 1), WindowToDocV(100));
    Press(-8, 120, {{60, 120, -1}, {90, 120, -1}, {90, 120, 0}});
    EXPECT_EQ(GetGuidePosition(false, 1), WindowToDocH(90));

    // With all 32 horizontal slots taken, the top ruler pulls out nothing.
    for (int16_t n = 1; n <= kGuideSlots; ++n)
        SetGuidePosition(true, n, (10 + n) << 16);
    // Slot n holds 10 + n points in 16.16, from 11 in slot 1 to 42 in slot 32. The values all
    // differ, so the loop below can tell whether each slot kept its own.
    Press(200, -8, {{200, 150, -1}, {200, 150, 0}});
    for (int16_t n = 1; n <= kGuideSlots; ++n)
        EXPECT_EQ(GetGuidePosition(true, n), (10 + n) << 16);
}

TEST_F(Rulers, CtrlPressPullsOutARulerObject)
{
    int16_t before = ObjectCount();
    // The press starts on the top strip just as for a guide; the Control key alone turns the
    // result into an object.
    Press(150, -8, {{150, 60, -1}, {150, 100, -1}, {150, 100, 0}}, {VK_CONTROL});
    ASSERT_GT(ObjectCount(), before);
    // The newest object is taken to have the id just below the count.
    int16_t made = static_cast<int16_t>(ObjectCount() - 1);
    const ObjectRecord* record = GetObjectRecord(made);
    EXPECT_EQ(record->kind, kKindPaint);
    EXPECT_NE(record->flags & kObjectGuide, 0);
    // Twelve inches and a pixel long, a ruler thick.
    EXPECT_EQ(record->bounds[2] - record->bounds[0], 12 * 72 + 1);
    EXPECT_EQ(record->bounds[3] - record->bounds[1], 16);
}

TEST_F(Rulers, BuiltInUnitsAndNewDocumentRecords)
{
    const RulerUnitRecord* cm = BuiltInUnit(kUnitCentimetre);
    ASSERT_NE(cm, nullptr);
    // This is 16.16 fixed point: 0x1C is 28 and 0x58B1 / 65536 is about 0.3465, so a centimetre is
    // 72 / 2.54 = 28.3465 points.
    EXPECT_EQ(cm->pointsPerUnit, 0x001C58B1);
    EXPECT_EQ(cm->subdivisions, 10);
    EXPECT_EQ(BuiltInUnit(5), nullptr);
    const DocumentState& doc = TheDocumentState();
    RulerUnitRecord units[6];
    std::memcpy(units, doc.rulerUnitRecords, sizeof units);
    EXPECT_EQ(units[0].kind, kUnitInch);
    EXPECT_EQ(units[4].kind, kUnitInch);
    EXPECT_EQ(units[4].subdivisions, 10);
    // Names carry their length in the first byte, with the text after it, so "in." is stored as 3
    // followed by three characters.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(units[4].name + 1), units[4].name[0]), "in.");
    EXPECT_EQ(units[5].scaleNumerator, 100 * kFixedOne);
    EXPECT_EQ(doc.rulerUnitWord, 0);
    // With the unit word at 0, the labels begin with the name of record 0.
    EXPECT_EQ(std::memcmp(doc.unitLabels, units[0].name, sizeof units[0].name), 0);
}

} // namespace
