// A new record takes the document's current arrowheads and dash: heads for
// polygons and curves only while an end is chosen, the dash for the kinds
// that accept one, and an arc's data built from the current arrowhead.
#include <cstring>

#include "basalt/basalt.h"
#include "basalt/dcluster.h"
#include "core/app_globals.h"
#include "core/basalt_services.h"
#include "core/services.h"
#include "document/document_state.h"
#include "document/object_attributes.h"
#include "shapes/kinds/arrow_styles.h"
#include "shapes/kinds/object_arrows.h"
#include "shapes/kinds/object_styles.h"
#include "shapes/kinds/style_records.h"
#include "shapes/kinds/style_registry.h"
#include "tests/document/object_fixture.h"

namespace {

class ObjectRecordStyles : public ObjectDocument {
protected:
    void SetUp() override
    {
        ObjectDocument::SetUp();
        MakeServiceThunk();
        ASSERT_EQ(NewDashRegistry(), 0);
        InitArrowStyles();
        InitDocumentArrowTable();
        CopyStartupDefaults();
    }
    void TearDown() override
    {
        for (int32_t v : {95, 106, 123})
            SetAppGlobalShort(v, 0);
        ActiveDocumentBlock& doc = ActiveDocument();
        ClusterDispose(static_cast<DCluster*>(doc.dashRegistry));
        doc.dashRegistry = nullptr;
        Handle arrows = static_cast<Handle>(TheDocumentState().arrowheadTable);
        DisposeHandle(arrows);
        TheDocumentState().arrowheadTable = 0;
        InitBasalt(nullptr);
        FreeServiceThunk();
        ObjectDocument::TearDown();
    }

    static int16_t Made(uint8_t kind)
    {
        int16_t id = NewObjectId();
        EXPECT_GT(id, 1);
        EXPECT_EQ(InitObjectRecord(kind, id), 0);
        return id;
    }
};

TEST_F(ObjectRecordStyles, PolygonsAndCurvesTakeTheCurrentArrowheadWhileAnEndIsChosen)
{
    SetAppGlobalShort(95, 1); // the triangle
    SetAppGlobalShort(106, 0);
    EXPECT_EQ(HasArrowheads(Made(kKindPolygon)), 0) << "no end chosen";

    SetAppGlobalShort(106, 2);
    for (uint8_t kind : {kKindPolygon, kKindBezier}) {
        int16_t id = Made(kind);
        uint8_t arrows[32] = {};
        ASSERT_EQ(GetObjectArrows(id, arrows), 1) << int(kind);
        EXPECT_EQ(std::memcmp(arrows, GetArrowStyleTable() + 1, 30), 0) << int(kind);
        int16_t ends = 0;
        std::memcpy(&ends, arrows + 30, 2);
        EXPECT_EQ(ends, 2) << int(kind);
    }
    EXPECT_EQ(HasArrowheads(Made(kKindRectangle)), 0) << "rectangles have no heads";

    // An arc's data: the current arrowhead, its label byte +24 cleared, the
    // ends at +30.
    int16_t arc = Made(kKindArc);
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(arc));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::memcmp(data, GetArrowStyleTable() + 1, 22), 0);
    EXPECT_EQ(data[24], 0);
    int16_t ends = 0;
    std::memcpy(&ends, data + 30, 2);
    EXPECT_EQ(ends, 2);
}

TEST_F(ObjectRecordStyles, KindsThatAcceptADashTakeTheCurrentOne)
{
    SetAppGlobalShort(123, 3);
    int16_t box = Made(kKindRectangle);
    EXPECT_EQ(IsObjectDashed(box), 1);
    DashRecord dash;
    ASSERT_EQ(GetObjectDash(box, &dash), 1);
    EXPECT_EQ(DashRecordsEqual(&dash, &kDefaultDashTable[2]), 1);
    EXPECT_EQ(IsObjectDashed(Made(kKindContainer)), 0) << "a group takes no dash";

    SetAppGlobalShort(123, 0);
    EXPECT_EQ(IsObjectDashed(Made(kKindOval)), 0);
}

} // namespace
