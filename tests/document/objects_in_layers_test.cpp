// The objects every layer holds, marked by id in one pass, are the ones the
// layer search finds one by one: in the current layer and in saved ones, not
// after they left their layer, freed ones as the list still names them, and
// only within the count a layer's record gives.
#include "document/layer_lists.h"
#include "document/layer_membership.h"
#include "document/object_disposal.h"
#include "tests/document/object_fixture.h"

namespace {

class LayerMembership : public ObjectDocument {
protected:
    void SetUp() override
    {
        ObjectDocument::SetUp();
        Handle layers = LayerTableHandle();
        ASSERT_EQ(SetHandleSizeByRef(&layers, 2 * sizeof(LayerRecord)), 0);
        SetLayerTableHandle(layers);
        SetLayerCount(2);
        LayerRecord* second = GetLayerRecord(1);
        *second = LayerRecord{};
        second->objectList = NewHandle(2, GMEM_MOVEABLE | GMEM_ZEROINIT);
        second->entries = 1;
        second->layerFlags = 1;
        second->active = 1;
    }

    void ExpectSameAsTheSearch()
    {
        SaveLayerObjectList(CurrentLayer());
        const std::vector<bool> held = ObjectsInLayers();
        ASSERT_EQ(held.size(), static_cast<size_t>(ObjectCount()));
        for (int16_t id = 0; id < ObjectCount(); ++id)
            EXPECT_EQ(held[static_cast<size_t>(id)], FindLayerOfObject(id) >= 0) << "id " << id;
    }
};

TEST_F(LayerMembership, MarksWhatTheLayerSearchFinds)
{
    int16_t first = MakeObject(kKindRectangle);
    int16_t taken = MakeObject(kKindOval);
    int16_t freed = MakeObject(kKindRectangle);
    RemoveObjectFromLayer(taken);
    DisposeObject(freed);
    SaveLayerObjectList(0);
    SelectLayer(1);
    int16_t upper = MakeObject(kKindRectangle);
    ExpectSameAsTheSearch();
    const std::vector<bool> held = ObjectsInLayers();
    EXPECT_TRUE(held[first]);
    EXPECT_TRUE(held[upper]);
    EXPECT_FALSE(held[taken]);
    EXPECT_FALSE(held[kSelectionObject]);

    // A record claiming more entries than its list holds is read only as far
    // as the list goes.
    SelectLayer(0);
    GetLayerRecord(1)->entries = 500;
    ExpectSameAsTheSearch();
}

} // namespace
