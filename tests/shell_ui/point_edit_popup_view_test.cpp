// The whole pop-up in a real view: opened by a secondary click, an item
// chosen from the keyboard.
#include "tests/shell_ui/ui_fixture.h"

#include <cstring>
#include <functional>
#include <vector>

#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "render/view_mapping.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/geometry/point_block.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/pointedit/point_edit_mode.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

// Feeds a pop-up menu its keys one step at a time while it is open. The test fills gKeys, resets
// gKey and installs NextKey as the idle procedure, and each idle call then runs one step.
// MakePolygon must come first, since it builds the path, selects it and enters point editing
// before the click arrives.
std::vector<std::function<void()>> gKeys;
size_t gKey = 0;

BOOL NextKey()
{
    if (gKey >= gKeys.size())
        return FALSE;
    // The index moves on before the step runs, so a step that reaches idle again gets the next
    // entry and not itself.
    gKeys[gKey++]();
    return TRUE;
}

void Key(BYTE key)
{
    WinplatTestKey(key, TRUE, 0);
    WinplatTestKey(key, FALSE, 0);
}

class PointPopupInView : public RulerWindowTest {
protected:
    int16_t MakePolygon(const std::vector<POINT>& at)
    {
        int16_t id = NewObjectId();
        EXPECT_EQ(InitObjectRecord(kKindPolygon, id), 0);
        int32_t count = static_cast<int32_t>(at.size());
        EXPECT_EQ(AllocObjectData(id, PointBlockSize(count)), 1);
        auto* data = static_cast<uint8_t*>(GetObjectDataPtr(id));
        PointBlock header{0, static_cast<uint32_t>(count)};
        std::memcpy(data, &header, sizeof header);
        for (int32_t i = 0; i < count; ++i) {
            // LongPt holds the vertical coordinate first. Converting from window positions lets
            // the test click on a corner by the same numbers it was made with.
            LongPt p{WindowToDocV(static_cast<int16_t>(at[i].y)), WindowToDocH(static_cast<int16_t>(at[i].x))};
            std::memcpy(data + sizeof header + 8 * i, &p, sizeof p);
        }
        ObjectRecord* r = GetObjectRecord(id);
        r->penPattern = 1;
        r->penWidth = 1;
        r->penHeight = 1;
        // The points were written straight into the data block, so the bounds have to be worked
        // out afterwards.
        RecalcPathBounds(id);
        AddToSelection(id);
        EXPECT_EQ(EnterPointEdit(id), 1);
        return id;
    }
};

TEST_F(PointPopupInView, ASecondaryClickOnAPointDeletesItFromTheMenu)
{
    int16_t polygon = MakePolygon({{60, 60}, {160, 60}, {160, 160}, {60, 160}});
    // The list has one entry more than the path has points: 5 for four corners, and 4 once one is
    // deleted.
    ASSERT_EQ(ReadPathPoints(polygon).size(), 5u);
    gKeys = {[] { Key(VK_DOWN); },
             [] { WinplatTestSaveScreen(PicturePath("point_edit_popup.png").c_str()); },
             [] { Key(VK_RETURN); }};
    gKey = 0;
    WinplatTestSetIdleProc(NextKey);
    POINT s{160, 60};
    ClientToScreen(view, &s);
    WinplatTestMouseMove(s.x, s.y, 0);
    WinplatTestMouseButton(1, TRUE, 0);
    WinplatTestMouseButton(1, FALSE, 0);
    WinplatTestRunUntilIdle();
    // The procedure is global, so it is removed before later code runs the idle loop.
    WinplatTestSetIdleProc(nullptr);
    EXPECT_EQ(ReadPathPoints(polygon).size(), 4u);
}

} // namespace
