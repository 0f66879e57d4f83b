// Creating objects with the shape tools in a real view: a click without a
// drag makes no rectangle, rounded rectangle or oval, and the tool hands back
// to the selection tool.
// (The size drag itself belongs to the resize by handles and is tested there.)
#include "tests/shell_interaction/interaction_fixture.h"

#include "core/app_globals.h"
#include "document/object_bookkeeping.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "win/user.h"

namespace {

class Creation : public InteractionTest {
protected:
    int16_t LiveObjects()
    {
        int16_t live = 0;
        for (int16_t id = 2; id < ObjectCount(); ++id) {
            if (GetObjectRecord(id)->kind != kKindFree)
                ++live;
        }
        return live;
    }
};

TEST_F(Creation, AClickMakesNoShapeAndTheSelectionToolComesBack)
{
    for (int16_t tool : {4, 5, 6}) {
        SetAppGlobalShort(6, tool);
        int16_t before = LiveObjects();
        Click(60, 60);
        EXPECT_EQ(LiveObjects(), before) << "tool " << tool;
        EXPECT_EQ(GetAppGlobalShort(6), 1) << "tool " << tool;
        EXPECT_EQ(GetSelectionState(), kSelectionNone);
    }
}

} // namespace
