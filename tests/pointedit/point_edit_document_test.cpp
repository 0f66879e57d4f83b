// A document's point selection lives and dies with the document: disposing
// the document frees every selected point set.
#include <cstring>

#include <gtest/gtest.h>

#include "basalt/basalt.h"
#include "core/active_document.h"
#include "core/record_store.h"
#include "core/services.h"
#include "document/document_state.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "shapes/geometry/point_block.h"
#include "shapes/pointedit/point_edit_list.h"
#include "win/toolhelp.h"

namespace {

int HeapBlocks()
{
    GLOBALINFO info{};
    info.dwSize = sizeof info;
    GlobalInfo(&info);
    return info.wcItems;
}

TEST(PointEditDocument, DisposingTheDocumentFreesItsSelectedPointSets)
{
    MakeServiceThunk();
    std::memset(static_cast<void*>(&ActiveDocument()), 0, sizeof(ActiveDocumentBlock));
    TheDocRecordStore() = DocRecordStore{};
    int before = HeapBlocks();
    ASSERT_EQ(InitDocumentDefaults(kMakeNewStorage), 0);
    ASSERT_NE(ThePointEditList(), nullptr);
    int16_t polygon = NewObjectId();
    ASSERT_GT(polygon, 1);
    ASSERT_EQ(InitObjectRecord(kKindPolygon, polygon), 0);
    ASSERT_EQ(AllocObjectData(polygon, PointBlockSize(3)), 1);
    PointBlock header{0, 3};
    std::memcpy(GetObjectDataPtr(polygon), &header, sizeof header);
    for (int16_t index : {1, 2, 3})
        ASSERT_GT(SelectPoint(polygon, index), 0);
    EXPECT_GT(HeapBlocks(), before);

    DisposeDocumentData(0);
    EXPECT_EQ(ThePointEditList(), nullptr);
    EXPECT_EQ(HeapBlocks(), before);
    InitBasalt(nullptr);
    FreeServiceThunk();
}

} // namespace
