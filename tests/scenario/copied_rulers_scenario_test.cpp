// Copying from a new drawing hands on the unit its rulers measure in, with
// the drawing's objects.
#include <gtest/gtest.h>

#include <cstring>

#include "shell/document/ruler_units.h"
#include "tests/scenario/scenario.h"
#include "win/global_memory.h"
#include "win/user.h"

using namespace scenario;

namespace {

TEST(CopiedRulersScenario, CopyFromANewDrawingCarriesItsInchUnit)
{
    RulerUnitRecord copied{};
    bool found = false;
    Script user;
    user.Tool(kRectangleTool);
    user.Drag({100, 100}, {200, 160});
    user.Menu(kCopy);
    user.Do([&] {
        ASSERT_TRUE(OpenClipboard(0));
        HANDLE data = GetClipboardData(RegisterClipboardFormat("CF_MARDEL_RULERS"));
        if (data != 0 && GlobalSize(data) >= sizeof copied) {
            std::memcpy(&copied, GlobalLock(data), sizeof copied);
            GlobalUnlock(data);
            found = true;
        }
        CloseClipboard();
    });
    user.Quit({IDNO, IDNO});
    EXPECT_EQ(user.Run(), 0);
    ASSERT_TRUE(found) << "Copy put no ruler unit on the clipboard";
    EXPECT_EQ(copied.kind, kUnitInch);
    EXPECT_EQ(copied.pointsPerUnit, 72 * kFixedOne);
    EXPECT_EQ(copied.scaleNumerator, kFixedOne);
    EXPECT_EQ(copied.scaleDenominator, kFixedOne);
    EXPECT_GT(copied.name[0], 0) << "the unit has no name";
}

} // namespace
