// Objects added to the selection inside a SelectionBatch end up in the list
// exactly as without one: each once, an object whose group is selected not
// at all, and a list changed by other means in the middle is read again.
#include <gtest/gtest.h>

#include <vector>

#include "document/groups.h"
#include "document/selection.h"
#include "tests/document/object_fixture.h"

namespace {

using SelectionBatchTest = ObjectDocument;

std::vector<int16_t> Selected()
{
    std::vector<int16_t> ids;
    for (int16_t i = 0; i < CountSelected(); ++i)
        ids.push_back(GetSelectedObject(i));
    return ids;
}

TEST_F(SelectionBatchTest, EachObjectJoinsOnceAndAMemberOfASelectedGroupNotAtAll)
{
    std::vector<int16_t> ids;
    for (int i = 0; i < 12; ++i)
        ids.push_back(MakeObject(kKindRectangle));
    int16_t group = MakeObject(kKindContainer);
    InsertObject(group, ids[10], kInsertByZIndex);
    InsertObject(group, ids[11], kInsertByZIndex);

    AddToSelection(ids[3]);
    {
        SelectionBatch batch;
        for (int16_t id : {ids[0], ids[3], ids[1], ids[0], group, ids[10], ids[2], ids[11]})
            AddToSelection(id);
        EXPECT_TRUE(IsDescendantOf(kSelectionObject, ids[11]));
        EXPECT_FALSE(IsDescendantOf(kSelectionObject, ids[5]));
    }
    EXPECT_EQ(Selected(), (std::vector<int16_t>{ids[0], ids[1], ids[2], ids[3], group}));
}

TEST_F(SelectionBatchTest, AListShortenedInTheMiddleIsReadAgain)
{
    std::vector<int16_t> ids;
    for (int i = 0; i < 6; ++i)
        ids.push_back(MakeObject(kKindRectangle));
    SelectionBatch batch;
    AddToSelection(ids[0]);
    AddToSelection(ids[1]);
    RemoveFromContainer(ids[0], kSelectionObject);
    EXPECT_FALSE(IsDescendantOf(kSelectionObject, ids[0]));
    AddToSelection(ids[0]);
    AddToSelection(ids[1]);
    EXPECT_EQ(Selected(), (std::vector<int16_t>{ids[0], ids[1]}));
}

} // namespace
