// Objects recorded from their drawing, and objects converted in place with
// their unchanged copy kept as the source.
#include <gtest/gtest.h>

#include "basalt/basalt.h"
#include "core/services.h"
#include "shapes/effects/path_conversion.h"
#include "shapes/geometry/object_conversion.h"
#include "tests/effects/effects_fixture.h"

namespace {

class PathConversion : public EffectsDocument {
protected:
    void SetUp() override
    {
        EffectsDocument::SetUp();
        MakeServiceThunk(); // recorded lists are basalt clusters
    }
    void TearDown() override
    {
        InitBasalt(nullptr);
        FreeServiceThunk();
        EffectsDocument::TearDown();
    }
};

TEST_F(PathConversion, RecordingADrawingGivesItsObjectsBack)
{
    int16_t rect = Make(kKindRectangle, 10, 20, 50, 40);
    int16_t recorded = RecordObjectDrawing(rect);
    ASSERT_GT(recorded, 1);
    EXPECT_NE(recorded, rect);
    EXPECT_EQ(GetObjectRecord(recorded)->kind, kKindRectangle);
    EXPECT_TRUE(Bounds(recorded) == LRect(10, 20, 50, 40));

    int16_t group = Group({Make(kKindOval, 0, 0, 10, 10), Make(kKindRectangle, 20, 0, 30, 10)});
    int16_t two = RecordObjectDrawing(group);
    ASSERT_GT(two, 1);
    EXPECT_EQ(GetObjectRecord(two)->kind, kKindContainer);
    EXPECT_EQ(GetChildObject(two, -1), 2);
    EXPECT_EQ(RecordObjectDrawing(kSelectionObject), -1);
}

TEST_F(PathConversion, AConvertedObjectKeepsItsIdAndItsSource)
{
    int16_t rect = Make(kKindRectangle, 10, 20, 50, 40);
    const std::vector<int16_t> before = LayerIds();
    ASSERT_EQ(ConvertToPath(rect), 0);
    const ObjectRecord* r = GetObjectRecord(rect);
    EXPECT_EQ(r->kind, kKindRectangle);
    ASSERT_GT(r->linked, 1);
    EXPECT_EQ(GetObjectRecord(r->linked)->kind, kKindRectangle);
    const Fixed v = r->linkOffset[0], h = r->linkOffset[1]; // records are 2-byte aligned
    EXPECT_EQ(v, Fx(10)); // the source's centre from the top-left
    EXPECT_EQ(h, Fx(20));
    EXPECT_EQ(LayerIds(), before) << "the object keeps its place; nothing else joins the layer";
}

} // namespace
