// A document with paint objects, a view port of scale 1 (one window pixel is
// one document point) and helpers that read the stored pixels of an object
// or a map straight from its rows.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "basalt/basalt.h"
#include "basalt/offscreen_pixmap.h"
#include "core/basalt_services.h"
#include "core/services.h"
#include "document/object_data.h"
#include "document/selection.h"
#include "document/undo_record.h"
#include "paint/float_selection.h"
#include "paint/paint_drawing.h"
#include "paint/paint_mode.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/object_draw_table.h"
#include "render/port_procs.h"
#include "shell/palettes/color_model.h"
#include "tests/support/pixel_rows.h"
#include "tests/document/object_fixture.h"
#include "tests/gdi/gdi_canvas.h"

// Sets up a document, an off-screen canvas and a drawing port for paint tests, and gives direct
// access to stored pixels so that results can be checked without the drawing code. A test makes an
// object, calls Edit to enter paint mode, works on the edited map, leaves the mode and reads the
// object back. Pixel helpers go through a PixelImage, whose bits point into the object's own data,
// so writes change the document at once. An image taken before an operation that replaces the data
// has to be fetched again.
inline constexpr Fixed Pts(int n)
{
    return static_cast<Fixed>(n) * kFixedOne;
}

inline ColorStruct Colour(uint8_t r, uint8_t g, uint8_t b)
{
    // Multiplying by 257 repeats the byte in both halves of the 16-bit channel: 200 becomes 0xC8C8
    // and 255 becomes 0xFFFF, so the high byte is still the given value.
    RGBColor rgb = {static_cast<uint16_t>(r * 257), static_cast<uint16_t>(g * 257), static_cast<uint16_t>(b * 257)};
    ColorStruct c;
    ColorSpecFromRGB(&rgb, &c);
    return c;
}

class PaintDocument : public ObjectDocument {
protected:
    // The base fixture comes first because the rest changes the document it prepares. The current
    // port is noted before the test port replaces it, and the document state is set by hand so
    // that a test doesn't inherit a mode, tool or selection from an earlier one.
    void SetUp() override
    {
        ObjectDocument::SetUp();
        ASSERT_NE(MakeServiceThunk(), nullptr);
        InitPortProcs();
        InitObjectDrawProcs();
        InitDrawHooks();
        previousPort_ = CurrentPort();
        canvas_ = std::make_unique<Canvas>(120, 100);
        OpenDrawPort(&port_, canvas_->dc());
        SetCurrentPort(&port_);
        LivePortProcs()->resetState();
        DocumentState& doc = TheDocumentState();
        doc.mode = kDrawingMode;
        doc.paintObject = -1;
        doc.editedTextObject = -1;
        doc.selectionState = -1;
        doc.toolNumber = 14;
        SetColours(Colour(0, 0, 0), Colour(255, 255, 255));
    }

    // Paint mode is left while the port and the objects still exist, since leaving writes pixels
    // back into the object. The port is closed before the canvas that owns its device context goes
    // away.
    void TearDown() override
    {
        if (TheDocumentState().mode == kPaintEditingMode)
            ExitPaintMode();
        SetEditedPaintMap(nullptr);
        SetFloatingPaintSelection(nullptr);
        ClearUndo();
        CloseDrawPort(&port_);
        SetCurrentPort(previousPort_);
        canvas_.reset();
        ObjectDocument::TearDown();
    }

    static void SetColours(const ColorStruct& fore, const ColorStruct& back)
    {
        SetCurrentColorSpec(1, &fore);
        SetCurrentColorSpec(0, &back);
    }

    // A paint object of width x height pixels over as many points from
    // (left, top), every pixel white.
    int16_t MakePaintObject(int width, int height, int depth, int left = 10, int top = 10)
    {
        COffscrnPixMap* map = NewOffscrnPixMap();
        EXPECT_NE(map, nullptr);
        if (map == nullptr)
            return -1;
        // LongRect is ordered top, left, bottom, right. A 16 x 8 object at the default place gets
        // {10, 10, 18, 26} in points, one point for each pixel.
        LongRect area = {Pts(top), Pts(left), Pts(top + height), Pts(left + width)};
        EXPECT_EQ(map->IOffPixMap(&area, static_cast<int16_t>(depth), static_cast<int16_t>(width),
                                  static_cast<int16_t>(height), nullptr, ColorTableRequest(depth == 1 ? 1 : 3, 0)),
                  0);
        // The object outlives the map: the map is disposed of here and later access goes through
        // the id.
        int16_t id = map->ConvertToMardelObj();
        map->Dispose();
        EXPECT_GT(id, 1);
        if (depth == 24)
            FillObject(id, 0xFFFFFF);
        return id;
    }

    // Selects the object alone and opens it for paint editing.
    void Edit(int16_t object)
    {
        DeselectAll();
        AddObjectToContainer(kSelectionObject, object);
        SetSelectionState(kSelectionObjects);
        // A failed ASSERT returns from this helper but not from the calling test, which carries on
        // outside paint mode.
        ASSERT_EQ(EnterPaintMode(), 1);
        ASSERT_EQ(TheDocumentState().mode, kPaintEditingMode);
    }

    static PixelImage ImageOf(void* block, int32_t size)
    {
        PixelImage image = {};
        EXPECT_TRUE(PixelImageOf(block, size, &image));
        return image;
    }
    static PixelImage ObjectImage(int16_t object)
    {
        return ImageOf(GetObjectDataPtr(object), static_cast<int32_t>(GetObjectRecord(object)->dataSize));
    }

    // The stored value of pixel (x, y): index, bit, or blue | green << 8 |
    // red << 16 at 24 bits.
    static uint32_t PixelOf(const PixelImage& image, int x, int y)
    {
        // Rows are stored bottom-up, so y = 0, the top row, is the last one: with a height of 8 it
        // starts at 7 * rowBytes. Coordinates are not checked against the image.
        return RowPixel(image.bits + static_cast<size_t>(image.height - 1 - y) * image.rowBytes, x, image.depth);
    }
    static void SetPixelOf(const PixelImage& image, int x, int y, uint32_t value)
    {
        SetRowPixel(image.bits + static_cast<size_t>(image.height - 1 - y) * image.rowBytes, x, image.depth, value);
    }
    static void FillObject(int16_t object, uint32_t value)
    {
        PixelImage image = ObjectImage(object);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                SetPixelOf(image, x, y, value);
    }
    // Right and bottom are exclusive: 2, 2, 5, 4 fills three columns and two rows.
    static void FillRectOf(const PixelImage& image, int left, int top, int right, int bottom, uint32_t value)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                SetPixelOf(image, x, y, value);
    }
    // One character per pixel, '.' for `blank`.
    static std::string Picture(const PixelImage& image, uint32_t blank)
    {
        std::string out;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x)
                out += PixelOf(image, x, y) == blank ? '.' : '#';
            out += '\n';
        }
        return out;
    }

    // Supplies the device context that port_ draws on, so it has to last until the port is closed.
    std::unique_ptr<Canvas> canvas_;
    DrawPort port_ = {};
    DrawPort* previousPort_ = nullptr;
};
