// The port record, its push and pop, and the save and restore of procedure
// tables.
#include <cstring>

#include <gtest/gtest.h>

#include "core/alerts.h"
#include "core/memory.h"
#include "port_fixture.h"
#include "tests/support/alert_answer.h"
#include "render/state_procs.h"
#include "win/testing/memory.h"

namespace {

TEST_F(PortTest, OpenGivesTheDocumentedDefaults)
{
    EXPECT_EQ(+port_->textSize, 12);
    EXPECT_EQ(+port_->arrowEnds, 3);
    EXPECT_EQ(+port_->lineCap, 1);
    EXPECT_EQ(+port_->spaceWidth, 4);
    EXPECT_EQ(+port_->dc, surface_.dc);
    TransformMatrix m = port_->rotation;
    EXPECT_EQ(+m.m00, kFixedOne);
    EXPECT_EQ(+m.m11, kFixedOne);
    EXPECT_EQ(+m.m01 | +m.m02 | +m.m10 | +m.m12 | +m.m20 | +m.m21 | +m.m22, 0);
    for (Fixed s : {port_->viewScaleH, port_->viewScaleV, port_->scaleH, port_->scaleV, port_->baseFactorH,
                    port_->baseFactorV})
        EXPECT_EQ(s, kFixedOne);
    EXPECT_EQ(+port_->penPattern.kind, kPatternSolidFore);
    EXPECT_EQ(+port_->fillPattern.kind, kPatternSolidBack);
    EXPECT_EQ(+port_->penPattern.bits[3], 0xFF);
    DashRecord dash = LoadPortField<DashRecord>(&port_->dash);
    EXPECT_EQ(+dash.count, 1);
    EXPECT_EQ(+dash.lengths[0], kSolidDashLength);
    ColorStruct back = LoadPortField<ColorStruct>(&port_->backColor);
    EXPECT_EQ(+back.flags, kColorFromRGB);
    EXPECT_EQ(+back.rgb.red, 65535);
    EXPECT_EQ(GetDocResolution(), 72);
}

TEST_F(PortTest, PushAndPopNestAndRestoreEveryField)
{
    Procs().resetState();
    uint8_t original[kDrawPortSize];
    std::memcpy(original, port_, kDrawPortSize);

    Procs().pushState();
    Procs().setTextSize(30);
    Procs().setPenSize(FixedOf(3), 0);
    Procs().pushState();
    LongPt origin{FixedOf(9), FixedOf(17)};
    Procs().setOrigin(&origin);
    EXPECT_NE(+port_->savedStates, 0u);

    Procs().popState();
    EXPECT_EQ(+port_->textSize, 30);
    EXPECT_EQ(+port_->origin.h, 0);
    Procs().popState();
    EXPECT_EQ(+port_->savedStates, 0u);
    EXPECT_EQ(+port_->textSize, 12);
    EXPECT_EQ(+port_->penWidth, 1);
    // Everything but the GDI objects, which a pop always remakes.
    DrawPort expected;
    std::memcpy(&expected, original, kDrawPortSize);
    expected.penPattern.gdiObject = port_->penPattern.gdiObject;
    expected.fillPattern.gdiObject = port_->fillPattern.gdiObject;
    EXPECT_EQ(std::memcmp(&expected, port_, kDrawPortSize), 0);

    // The restored pen draws again: a one-pixel black frame.
    PreparePenAndFill();
    Rectangle(surface_.dc, 2, 2, 12, 12);
    EXPECT_EQ(surface_.Count(RGB(0, 0, 0), 0, 0, kWidth, kHeight), 36);
}

TEST_F(PortTest, FailedPushIsMatchedByItsPop)
{
    uint8_t before[kDrawPortSize];
    std::memcpy(before, port_, kDrawPortSize);
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    Procs().pushState();
    Procs().pushState(); // counted while the first is outstanding
    WinplatResetMemoryTesting();
    EXPECT_EQ(PortPushOverflowCount(), 2);
    Procs().popState();
    Procs().popState();
    EXPECT_EQ(PortPushOverflowCount(), 0);
    EXPECT_EQ(std::memcmp(before, port_, kDrawPortSize), 0);

    // The next push succeeds and its pop restores it.
    Procs().pushState();
    EXPECT_NE(+port_->savedStates, 0u);
    Procs().popState();
    EXPECT_EQ(+port_->savedStates, 0u);
}

TEST_F(PortTest, CloseUndoesEveryPushedStateEvenWhenNotCurrent)
{
    Procs().pushState();
    Procs().pushState();
    Procs().pushState();
    Handle first = port_->savedStates;
    ASSERT_NE(first, 0u);
    alignas(8) uint8_t other[kDrawPortSize]{};
    OpenDrawPort(reinterpret_cast<DrawPort*>(other), 0);
    SetCurrentPort(reinterpret_cast<DrawPort*>(other));

    CloseDrawPort(port_);
    EXPECT_EQ(+port_->savedStates, 0u);
    EXPECT_EQ(CurrentPort(), reinterpret_cast<DrawPort*>(other));
    EXPECT_EQ(GetHandleSize(first), 0); // freed
    SetCurrentPort(port_);
}

// A smaller table of the same protocol, with bytes after it that a save or
// restore sized for the port table would overwrite.
struct SmallTable {
    void* link;
    void (*slots[16])();
    uint8_t after[64];
};

void Mark()
{
}

TEST_F(PortTest, TableSavesNestAndRestoreExactly)
{
    PortProcTable before = Procs();
    ASSERT_EQ(before.link, nullptr);

    PortProcTable* t = SavePortProcs();
    ASSERT_EQ(t, &Procs());
    t->setTextSize = PortNoOpOf<void, int16_t>;
    PortProcTable afterFirst = Procs();
    ASSERT_NE(SavePortProcs(), nullptr);
    t->setDashOn = PortNoOpOf<void, uint8_t>;
    EXPECT_NE(Procs().link, afterFirst.link);

    RestorePortProcs();
    EXPECT_EQ(std::memcmp(&Procs(), &afterFirst, sizeof afterFirst), 0);
    RestorePortProcs();
    EXPECT_EQ(std::memcmp(&Procs(), &before, sizeof before), 0);
    RestorePortProcs(); // nothing saved: nothing changes
    EXPECT_EQ(std::memcmp(&Procs(), &before, sizeof before), 0);
}

TEST_F(PortTest, FailedSaveLeavesTheTableAndRestoreAlone)
{
    PortProcTable before = Procs();
    alert_answer::Start();
    ClearAlertShown();
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(SavePortProcs(), nullptr);
    WinplatResetMemoryTesting();
    EXPECT_TRUE(AlertWasShown()) << "the out-of-memory alert";
    ClearAlertShown();
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(SaveNullPortProcs(), nullptr);
    WinplatResetMemoryTesting();
    EXPECT_TRUE(AlertWasShown());
    alert_answer::Stop();
    EXPECT_EQ(std::memcmp(&Procs(), &before, sizeof before), 0);
}

TEST_F(PortTest, SmallerTablesAreSavedBySizeAndNotOverrun)
{
    SmallTable table{};
    for (auto& slot : table.slots)
        slot = Mark;
    std::memset(table.after, 0xA5, sizeof table.after);

    ASSERT_EQ(SaveProcTable(&table, offsetof(SmallTable, after)), &table);
    ASSERT_NE(table.link, nullptr);
    EXPECT_EQ(GetPtrSize(table.link), static_cast<int32_t>(offsetof(SmallTable, after)));
    table.slots[3] = nullptr;
    RestoreProcTable(&table, offsetof(SmallTable, after));
    EXPECT_EQ(table.link, nullptr);
    EXPECT_EQ(table.slots[3], Mark);
    for (uint8_t b : table.after)
        ASSERT_EQ(b, 0xA5);
}

void DrawBlackRect(int16_t, const LongRect* r)
{
    RECT out{static_cast<int16_t>(r->left >> 16), static_cast<int16_t>(r->top >> 16),
             static_cast<int16_t>(r->right >> 16), static_cast<int16_t>(r->bottom >> 16)};
    FillRect(CurrentPort()->dc, &out, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

Fixed WidthOfCount(int16_t count, const char*)
{
    return count * kFixedOne;
}

TEST_F(PortTest, NullTableMeasuresAndChangesStateWithoutDrawing)
{
    Procs().rect = DrawBlackRect;
    Procs().textWidth = WidthOfCount;
    LongRect r{FixedOf(2), FixedOf(2), FixedOf(10), FixedOf(10)};

    ASSERT_NE(SaveNullPortProcs(), nullptr);
    Procs().rect(1, &r);
    EXPECT_EQ(surface_.Count(RGB(0, 0, 0), 0, 0, kWidth, kHeight), 0);
    EXPECT_EQ(Procs().textWidth(5, "abcde"), 5 * kFixedOne);
    EXPECT_EQ(Procs().saveClip(), 0);
    Procs().setTextSize(20);
    EXPECT_EQ(+port_->textSize, 20);
    RestorePortProcs();

    Procs().rect(1, &r);
    EXPECT_EQ(surface_.Count(RGB(0, 0, 0), 0, 0, kWidth, kHeight), 64);
}

} // namespace
