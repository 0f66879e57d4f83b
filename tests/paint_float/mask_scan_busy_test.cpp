// Every mask operation starts the busy cursor's interval afresh: an
// operation shorter than one interval shows no busy frame.
#include "core/app_globals.h"
#include "core/cursors.h"
#include "paint/selection_mask.h"
#include "tests/paint_float/float_fixture.h"
#include "win/system.h"

namespace {

constexpr int32_t kVarLastBusyStep = 31;

class MaskScanBusy : public FloatTest {
protected:
    void SetUp() override
    {
        FloatTest::SetUp();
        MakeMap(20, 16, 24);
        RECT r{2, 2, 12, 10};
        ASSERT_EQ(selection_->SetSelectionRect(&r, 1), 0);
        ASSERT_NE(selection_->mask, nullptr);
        FillMaskRect(selection_->mask, 0, 0, 10, 8, 1);
    }
};

TEST_F(MaskScanBusy, EachMaskOperationRestartsTheBusyClock)
{
    using Operation = int16_t (*)(FloatingSelection*);
    for (Operation operation : {ShrinkMaskToImage, GrowMaskToSameColor, RemoveBackgroundFromMask}) {
        // The last busy frame long ago: a spin would show the next one at once.
        SetAppGlobalLong(kVarLastBusyStep, static_cast<int32_t>(GetTickCount() - 10000));
        ClearBusyCursorShown();
        operation(selection_);
        EXPECT_FALSE(BusyCursorShown()) << "a quick mask operation showed the busy cursor";
        FillMaskRect(selection_->mask, 0, 0, 10, 8, 1);
    }
}

} // namespace
