// The painting tools' fixture: brush slot 0 and spray slot 0 hold the
// shapes of each test, the pen mode is pattern copy in a solid pattern, and
// steps run as the tracking loop runs them.
#pragma once

#include "document/document_state.h"
#include "paint/brush_shapes.h"
#include "paint/brush_tools.h"
#include "paint/paint_track.h"
#include "tests/paint_tools/paint_tools_fixture.h"
#include "win/global_memory.h"

// Brush slot 0 and spray slot 0 hold the shapes of each test.
class PaintStrokes : public PaintMapTest {
protected:
    void SetUp() override
    {
        PaintMapTest::SetUp();
        DocumentState& doc = TheDocumentState();
        savedBrush_ = GetBrushShape(0);
        savedSpray_ = doc.sprayShapes[0];
        savedBrushNumber_ = doc.brushShapeIndex;
        savedSprayNumber_ = doc.sprayShapeIndex;
        savedDensity_ = GetAppGlobalShort(199);
        doc.brushShapeIndex = 1;
        doc.sprayShapeIndex = 1;
        doc.penPatternIndex = kSolidIndex;
        SetAppGlobalShort(3, 8);
    }

    void TearDown() override
    {
        DocumentState& doc = TheDocumentState();
        if (GetBrushShape(0) != savedBrush_)
            DisposeHandle(GetBrushShape(0));
        SetBrushShape(0, savedBrush_);
        if (doc.sprayShapes[0] != savedSpray_)
            DisposeHandle(doc.sprayShapes[0]);
        doc.sprayShapes[0] = savedSpray_;
        doc.brushShapeIndex = savedBrushNumber_;
        doc.sprayShapeIndex = savedSprayNumber_;
        SetAppGlobalShort(199, savedDensity_);
        PaintMapTest::TearDown();
    }

    // A brush of the square of side `side` whose top-left pixel is (6, 6).
    void UseSquareBrush(int side)
    {
        Handle shape = NewHandle(kBrushShapeBitsBytes, GMEM_MOVEABLE);
        uint8_t* bits = static_cast<uint8_t*>(HLock(shape));
        std::memset(bits, 0xFF, kBrushShapeBitsBytes);
        for (int r = 6; r < 6 + side; ++r)
            for (int c = 6; c < 6 + side; ++c)
                bits[2 * r + c / 8] &= static_cast<uint8_t>(~(0x80 >> (c % 8)));
        ASSERT_EQ(AddBrushShapeRects(&shape), 0);
        SetBrushShape(0, shape);
    }

    PaintToolRecord Record(COffscrnPixMap* map, int16_t x, int16_t y)
    {
        PaintToolRecord rec = {};
        rec.x = rec.prevX = x;
        rec.y = rec.prevY = y;
        rec.growOn = 1;
        rec.map = map;
        return rec;
    }

    // One step of the loop to (x, y).
    static int16_t StepTo(PaintToolRecord* rec, int16_t (*step)(PaintToolRecord*), int16_t x, int16_t y)
    {
        rec->x = x;
        rec->y = y;
        COffscrnPixMap* target = rec->maskMap != nullptr ? rec->maskMap : rec->map;
        EXPECT_EQ(target->BeginOffscreen(), 0);
        int16_t result = step(rec);
        target->EndOffscreen();
        rec->prevX = x;
        rec->prevY = y;
        return result;
    }

    uint32_t Index(COffscrnPixMap* map, uint8_t r, uint8_t g, uint8_t b)
    {
        RGBColor c = {static_cast<uint16_t>(r * 257), static_cast<uint16_t>(g * 257), static_cast<uint16_t>(b * 257)};
        return static_cast<uint32_t>(map->GetNearestColor(&c));
    }

    Handle savedBrush_ = 0;
    uint32_t savedSpray_ = 0;
    int16_t savedBrushNumber_ = 6;
    int16_t savedSprayNumber_ = 2;
    int16_t savedDensity_ = 0;
};

