// The user's switch of the current layer: hidden layers refused, the list of
// the layer left saved, the selection kept across layers or emptied.
#include "core/app_globals.h"
#include "document/layer_lists.h"
#include "document/selection.h"
#include "tests/document/object_fixture.h"

namespace {

class LayerSwitch : public ObjectDocument {
protected:
    void SetUp() override
    {
        ObjectDocument::SetUp();
        Handle layers = LayerTableHandle();
        ASSERT_EQ(SetHandleSizeByRef(&layers, 3 * sizeof(LayerRecord)), 0);
        SetLayerTableHandle(layers);
        SetLayerCount(3);
        for (int16_t i = 1; i < 3; ++i) {
            LayerRecord* layer = GetLayerRecord(i);
            *layer = LayerRecord{};
            layer->objectList = NewHandle(2, GMEM_MOVEABLE | GMEM_ZEROINIT);
            layer->entries = 1;
            layer->layerFlags = 1;
            layer->active = i == 1 ? 1 : 0;
        }
        SetAppGlobalShort(29, 29); // object drawing, not paint editing
        SetSelectionState(kSelectionNone);
    }
    void TearDown() override
    {
        SetAppGlobalByte(174, 0);
        SetSelectionState(kSelectionNone);
        ObjectDocument::TearDown();
    }
};

TEST_F(LayerSwitch, OnlyAnotherVisibleLayerBecomesCurrent)
{
    MakeObject(kKindRectangle);
    MakeObject(kKindOval);
    SwitchToLayer(2); // hidden
    EXPECT_EQ(CurrentLayer(), 0);
    SwitchToLayer(7); // no such layer
    EXPECT_EQ(CurrentLayer(), 0);

    SwitchToLayer(1);
    EXPECT_EQ(CurrentLayer(), 1);
    EXPECT_EQ(GetLayerRecord(0)->entries, 3) << "the left layer's two objects saved in its record";
    EXPECT_EQ(FindLayerOfObject(2), 0);
    int16_t onTop = MakeObject(kKindRectangle);
    EXPECT_EQ(FindLayerOfObject(onTop), -1) << "not saved until the layer is left";
    SwitchToLayer(0);
    EXPECT_EQ(FindLayerOfObject(onTop), 1);
}

TEST_F(LayerSwitch, ASelectionIsKeptAcrossLayersOrNothingIsSelected)
{
    int16_t box = MakeObject(kKindRectangle);
    AddToSelection(box);
    ASSERT_EQ(GetSelectionState(), kSelectionObjects);
    SwitchToLayer(1);
    EXPECT_EQ(GetAppGlobalByte(174), 1) << "the selection now spans layers";
    EXPECT_EQ(CountSelected(), 1);

    SetAppGlobalByte(174, 0);
    ClearSelection();
    SwitchToLayer(0);
    EXPECT_EQ(GetAppGlobalByte(174), 0);
    EXPECT_EQ(GetSelectionState(), kSelectionNone);
}

} // namespace
