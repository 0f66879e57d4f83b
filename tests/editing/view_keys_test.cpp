// The arrow keys of the view nudge the selection by one unit, or by the
// Ctrl and Alt distances at the view's scale.
#include "tests/editing/editing_fixture.h"

#include "core/app_globals.h"
#include "document/selection.h"
#include "shell/editing/view_keys.h"

namespace {

using ViewKeysTest = EditingDocument;

TEST_F(ViewKeysTest, ArrowKeysNudgeByOneOrByTheModifiersDistance)
{
    int16_t shape = MakeShape(kKindRectangle, 20, 20, 30, 30);
    AddToSelection(shape);
    SetAppGlobalShort(133, 10);  // Ctrl distance
    SetAppGlobalShort(134, 4);   // Alt distance
    HandleViewKey(29, 0);        // right
    EXPECT_EQ(BoundsOf(shape).left, Pts(21));
    HandleViewKey(31, 0x0008);   // Ctrl + down
    EXPECT_EQ(BoundsOf(shape).top, Pts(30));
    HandleViewKey(28, 0x0020);   // Alt + left
    EXPECT_EQ(BoundsOf(shape).left, Pts(17));
}

} // namespace
