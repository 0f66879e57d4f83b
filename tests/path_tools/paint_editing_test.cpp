// The polygon tool in paint editing: the polygon is drawn into the edited
// image and no object is kept.
#include "tests/path_tools/path_tool_fixture.h"

#include <gmock/gmock.h>

#include "basalt/offscreen_pixmap.h"
#include "basalt/paint_object_data.h"
#include "core/app_globals.h"
#include "document/document_state.h"
#include "core/basalt_services.h"
#include "document/object_tree.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "paint/paint_mode.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

constexpr int32_t kVarDrawingOptions = 230;
constexpr uint8_t kWholePolygonInOnePass = 0x04;

class PaintPolygon : public PathToolTest {
protected:
    // A white 8-bit paint object of 200 x 150 pixels over as many points at
    // (20, 20), opened for paint editing.
    int16_t EditNewPaintObject()
    {
        // Paint undo reads the image header in place, which needs the image
        // 4-byte aligned: a 2-byte filler moves the next data there.
        int16_t filler = NewObjectId();
        EXPECT_EQ(InitObjectRecord(kKindRectangle, filler), 0);
        EXPECT_EQ(AllocObjectData(filler, 2), 1);
        COffscrnPixMap* map = NewOffscrnPixMap();
        EXPECT_NE(map, nullptr);
        if (map == nullptr)
            return -1;
        LongRect area = {20 * kFixedOne, 20 * kFixedOne, 170 * kFixedOne, 220 * kFixedOne};
        EXPECT_EQ(map->IOffPixMap(&area, 8, 200, 150, nullptr, ColorTableRequest(3, 0)), 0);
        int16_t id = map->ConvertToMardelObj();
        map->Dispose();
        EXPECT_GT(id, 1);
        if (reinterpret_cast<uintptr_t>(GetObjectDataPtr(id)) % 4 != 0) {
            ADD_FAILURE() << "the image data is not 4-byte aligned";
            return -1;
        }
        DeselectAll();
        AddObjectToContainer(kSelectionObject, id);
        SetSelectionState(kSelectionObjects);
        EXPECT_EQ(EnterPaintMode(), 1);
        return id;
    }
    void TearDown() override
    {
        if (TheDocumentState().mode == kPaintEditingMode)
            ExitPaintMode();
        PathToolTest::TearDown();
    }
};

TEST_F(PaintPolygon, APolygonIsDrawnIntoTheEditedImage)
{
    int16_t paint = EditNewPaintObject();
    ASSERT_GT(paint, 1);
    ASSERT_EQ(TheDocumentState().mode, kPaintEditingMode);
    std::vector<int16_t> before = LayerIds();
    SetAppGlobalShort(6, 9);
    SetAppGlobalByte(kVarDrawingOptions, kWholePolygonInOnePass);

    std::vector<InputStep> steps = {ReleaseAt(60, 60)};
    AddClick(steps, 180, 60);
    AddClick(steps, 180, 140);
    AddClick(steps, 61, 61);
    Track(60, 60, steps);
    EXPECT_EQ(TheDocumentState().mode, kPaintEditingMode);
    EXPECT_EQ(LayerIds(), before) << "no object is kept";
    WinplatTestSaveScreen(PicturePath("path_polygon_in_paint.png").c_str());
    EXPECT_EQ(ViewPixel(120, 60), RGB(0, 0, 0)) << "the view shows the edge";

    ASSERT_EQ(ExitPaintMode(), 1);
    PixelImage image{};
    ASSERT_TRUE(PixelImageOf(GetObjectDataPtr(paint), static_cast<int32_t>(GetObjectRecord(paint)->dataSize), &image));
    auto pixel = [&](int x, int y) {
        return image.bits[static_cast<size_t>(image.height - 1 - (y - 20)) * image.rowBytes + (x - 20)];
    };
    uint8_t white = pixel(30, 30);
    EXPECT_NE(pixel(120, 60), white) << "the top edge is in the image";
    EXPECT_NE(pixel(180, 100), white) << "the right edge is in the image";
    EXPECT_EQ(pixel(150, 80), white) << "inside, a polygon without fill leaves white";
}

} // namespace
