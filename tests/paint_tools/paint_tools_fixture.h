// An edited paint map in paint editing over a view port of scale 1 (one
// window pixel is one document point, the map's pixel (0, 0) at window
// (0, 0)), with helpers that read and write pixels straight from the stored
// rows, independently of the code under test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>

#include "basalt/basalt.h"
#include "basalt/offscreen_pixmap.h"
#include "core/app_globals.h"
#include "core/basalt_services.h"
#include "core/services.h"
#include "document/document_state.h"
#include "paint/paint_drawing.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "shell/palettes/color_model.h"
#include "shell/palettes/pattern_brushes.h"
#include "tests/support/pixel_rows.h"
#include "tests/gdi/gdi_canvas.h"
#include "win/testing/gdi.h"

inline constexpr Fixed Pts(int n)
{
    return static_cast<Fixed>(n) * kFixedOne;
}

inline ColorStruct Colour(uint8_t r, uint8_t g, uint8_t b)
{
    RGBColor rgb = {static_cast<uint16_t>(r * 257), static_cast<uint16_t>(g * 257),
                    static_cast<uint16_t>(b * 257)};
    ColorStruct c;
    ColorSpecFromRGB(&rgb, &c);
    return c;
}

// Grey 254 is solid black, 204 the 50% checkerboard.
inline constexpr int16_t kSolidIndex = 254;
inline constexpr int16_t kHalfGreyIndex = 204;

class PaintMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(MakeServiceThunk(), nullptr);
        ASSERT_TRUE(CreateGrayPatternBitmap());
        previousPort_ = CurrentPort();
        previousProcs_ = LivePortProcs();
        InitPortProcs();
        if (LiveDrawHooks()->beginSession == nullptr)
            InitDrawHooks();
        canvas_ = std::make_unique<Canvas>(80, 60);
        OpenDrawPort(&port_, canvas_->dc());
        SetCurrentPort(&port_);
        DocumentState& doc = TheDocumentState();
        savedMode_ = doc.mode;
        savedFill_ = doc.fillIndex;
        savedPen_ = doc.penPatternIndex;
        GetCurrentColorSpec(1, &savedFore_);
        GetCurrentColorSpec(0, &savedBack_);
        savedPenMode_ = GetAppGlobalShort(3);
        doc.mode = 30;
    }

    void TearDown() override
    {
        SetEditedPaintMap(nullptr);
        DocumentState& doc = TheDocumentState();
        doc.mode = savedMode_;
        doc.fillIndex = savedFill_;
        doc.penPatternIndex = savedPen_;
        SetCurrentColorSpec(1, &savedFore_);
        SetCurrentColorSpec(0, &savedBack_);
        SetAppGlobalShort(3, savedPenMode_);
        for (COffscrnPixMap* m : maps_)
            m->Dispose();
        CloseDrawPort(&port_);
        SetCurrentPort(previousPort_);
        SetLivePortProcs(previousProcs_);
        canvas_.reset();
        DeleteGrayPatternBitmap();
    }

    // A map of width × height pixels over as many points from (0, 0), every
    // pixel white (a 1-bit map's clear bits, index 0 of the standard table).
    COffscrnPixMap* MakeMap(int width, int height, int depth)
    {
        COffscrnPixMap* map = NewOffscrnPixMap();
        if (map == nullptr)
            return nullptr;
        LongRect area = {0, 0, Pts(height), Pts(width)};
        if (map->IOffPixMap(&area, static_cast<int16_t>(depth), static_cast<int16_t>(width),
                            static_cast<int16_t>(height), nullptr, ColorTableRequest(depth == 1 ? 1 : 3, 0))
            != 0) {
            map->Dispose();
            return nullptr;
        }
        maps_.push_back(map);
        if (depth == 8)
            SetEightBitTable(map);
        Fill(map, depth == 24 ? 0xFFFFFF : 0);
        return map;
    }

    // The same, made the edited map with its scale cached.
    COffscrnPixMap* MakeEditedMap(int width, int height, int depth)
    {
        COffscrnPixMap* map = MakeMap(width, height, depth);
        if (map != nullptr) {
            SetEditedPaintMap(map);
            CachePaintScale(map);
        }
        return map;
    }

    // White, black, red, green, blue, yellow, cyan, magenta, then greys.
    static void SetEightBitTable(COffscrnPixMap* map)
    {
        static const RGBQUAD kFirst[8] = {{255, 255, 255, 0}, {0, 0, 0, 0},   {0, 0, 255, 0},
                                          {0, 255, 0, 0},     {255, 0, 0, 0}, {0, 255, 255, 0},
                                          {255, 255, 0, 0},   {255, 0, 255, 0}};
        PixelImage image = Image(map);
        for (int i = 0; i < image.colorCount; ++i) {
            BYTE grey = static_cast<BYTE>(8 + (i * 239) / 255);
            image.colors[i] = i < 8 ? kFirst[i] : RGBQUAD{grey, grey, grey, 0};
        }
    }

    static PixelImage Image(COffscrnPixMap* map)
    {
        PixelImage image = {};
        EXPECT_TRUE(PixelImageOf(map->DereferenceStorage(), map->GetStorageSize(), &image));
        return image;
    }

    static uint8_t* Row(COffscrnPixMap* map, int y)
    {
        PixelImage image = Image(map);
        return image.bits + static_cast<size_t>(image.height - 1 - y) * image.rowBytes;
    }

    // The stored value of pixel (x, y): the index, the bit, or blue | green <<
    // 8 | red << 16 at 24 bits.
    static uint32_t Pixel(COffscrnPixMap* map, int x, int y)
    {
        return RowPixel(Row(map, y), x, Image(map).depth);
    }

    static void SetPixel(COffscrnPixMap* map, int x, int y, uint32_t value)
    {
        SetRowPixel(Row(map, y), x, Image(map).depth, value);
    }

    static void Fill(COffscrnPixMap* map, uint32_t value)
    {
        PixelImage image = Image(map);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                SetPixel(map, x, y, value);
    }

    static void FillRectOf(COffscrnPixMap* map, int left, int top, int right, int bottom, uint32_t value)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                SetPixel(map, x, y, value);
    }

    // The map's pixels as text: one character per pixel, '.' for `blank`.
    static std::string Picture(COffscrnPixMap* map, uint32_t blank, char mark = '#')
    {
        PixelImage image = Image(map);
        std::string out;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x)
                out += Pixel(map, x, y) == blank ? '.' : mark;
            out += '\n';
        }
        return out;
    }

    // With MARDEL_KEEP_PICTURES set, the DC's picture goes to name.png.
    static void KeepPicture(HDC dc, const char* name)
    {
        if (std::getenv("MARDEL_KEEP_PICTURES"))
            WinplatSaveDCPng(dc, nullptr, (std::string(name) + ".png").c_str());
    }

    static void SetColours(const ColorStruct& fore, const ColorStruct& back)
    {
        SetCurrentColorSpec(1, &fore);
        SetCurrentColorSpec(0, &back);
    }

    std::unique_ptr<Canvas> canvas_;
    DrawPort port_ = {};
    DrawPort* previousPort_ = nullptr;
    PortProcTable* previousProcs_ = nullptr;
    std::vector<COffscrnPixMap*> maps_;
    int16_t savedMode_ = 29;
    int16_t savedFill_ = 0;
    int16_t savedPen_ = 0;
    int16_t savedPenMode_ = 8;
    ColorStruct savedFore_ = {};
    ColorStruct savedBack_ = {};
};
