// Edit > Clear and the view's keys delete the selection with an undo step; a
// locked object stops it; Lock and Unlock reach a group's members.
#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "core/four_char_code.h"
#include "document/groups.h"
#include "document/object_table.h"
#include "document/selection.h"
#include <algorithm>
#include "shell/editing/clear_command.h"
#include "shell/editing/lock_command.h"
#include "shell/editing/view_keys.h"
#include "tests/undo/undo_fixture.h"
#include "win/testing/dialog.h"
#include "win/user.h"

namespace {

class ClearAndLock : public UndoDocument {
protected:
    void SetUp() override
    {
        UndoDocument::SetUp();
        SetAppGlobalShort(46, -1);  // no text is being edited
    }
};

TEST_F(ClearAndLock, ClearDeletesTheSelectionAsOneUndoStep)
{
    int16_t a = MakeObject(kKindOval);
    int16_t b = MakeObject(kKindRectangle);
    int16_t c = MakeObject(kKindOval);
    Select({b, c});
    ClearCommand();
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a}));
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(UndoKind(), kUndoDelete);
    EXPECT_STREQ(GetUndoItemText(), "&Undo Delete\tCtrl+Z");
    PerformUndo();
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a, b, c}));

    // Backspace and Delete in the view do the same while no text is edited.
    for (int16_t key : {int16_t{8}, int16_t{127}}) {
        SCOPED_TRACE(testing::Message() << "key " << key);
        Select({a});
        HandleViewKey(key, 0);
        std::vector<int16_t> left = LayerIds();
        EXPECT_EQ(std::count(left.begin(), left.end(), a), 0);
        PerformUndo();
    }
}

TEST_F(ClearAndLock, ALockedObjectStopsClearAfterItsWarning)
{
    int16_t a = MakeObject(kKindOval);
    int16_t b = MakeObject(kKindRectangle);
    GetObjectRecord(b)->flags |= kObjectLocked;
    Select({a, b});
    WinplatTestPressInNextDialog(IDOK);
    ClearCommand();
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 0) << "the warning was shown";
    EXPECT_EQ(LayerIds(), (std::vector<int16_t>{a, b}));
    EXPECT_EQ(Selected(), (std::vector<int16_t>{a, b}));
}

TEST_F(ClearAndLock, LockReachesGroupMembersButNotLinkedObjects)
{
    int16_t a = MakeObject(kKindOval);
    int16_t b = MakeObject(kKindRectangle);
    int16_t linked = MakeObject(kKindExternal);
    GetObjectRecord(linked)->toolCode = FourCharCodeOf("OLnk");
    Select({a, b});
    GroupCommand();
    ASSERT_EQ(CountSelected(), 1);
    int16_t group = GetSelectedObject(0);
    Select({group, linked});
    LockSelection(1);
    for (int16_t id : {group, a, b})
        EXPECT_EQ(IsLockedOrGuide(id), 1) << id;
    EXPECT_EQ(IsLockedOrGuide(linked), 0);
    LockSelection(0);
    for (int16_t id : {group, a, b})
        EXPECT_EQ(IsLockedOrGuide(id), 0) << id;
    GetObjectRecord(a)->flags |= kObjectGuide;
    EXPECT_EQ(IsLockedOrGuide(a), 1);
}

} // namespace
