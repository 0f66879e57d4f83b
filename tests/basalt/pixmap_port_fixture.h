// Pixel maps drawn into through their own port: the pixel-map fixture plus
// the port services, the live procedure table and an outer port over a
// 60 x 50 canvas.
#pragma once

#include <memory>

#include "core/app_globals.h"
#include "core/long_geometry.h"
#include "paint/masked_draw_procs.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/gdi_shape_procs.h"
#include "render/port_procs.h"
#include "render/state_procs.h"
#include "render/view_mapping.h"
#include "shell/palettes/color_model.h"
#include "shell/palettes/pattern_brushes.h"
#include "tests/basalt/offscreen_pixmap_fixture.h"
#include "tests/gdi/gdi_canvas.h"
#include "win/gdi.h"

inline constexpr Fixed Pts(int n)
{
    return static_cast<Fixed>(n) * 65536;
}

inline ColorStruct ColourOf(uint8_t r, uint8_t g, uint8_t b)
{
    RGBColor rgb = {static_cast<uint16_t>(r * 257), static_cast<uint16_t>(g * 257),
                    static_cast<uint16_t>(b * 257)};
    ColorStruct out;
    ColorSpecFromRGB(&rgb, &out);
    return out;
}

class PixPortTest : public PixMapTest {
protected:
    void SetUp() override
    {
        PixMapTest::SetUp();
        table_.Bind<svc::AccessAppGlobal>([](int32_t index, void* buffer, int16_t direction) {
            if (index == kAppGlobalDocumentState) {
                void* address = documentState_.data();
                std::memcpy(buffer, &address, sizeof address);
                return;
            }
            AccessAppGlobal(index, buffer, direction);
        });
        table_.Bind<svc::GetAppGlobalShort>(&GetAppGlobalShort);
        table_.Bind<svc::OpenDrawPort>(&OpenDrawPort);
        table_.Bind<svc::CloseDrawPort>(&CloseDrawPort);
        table_.Bind<svc::LongRectToRect>(&LongRectToRect);
        table_.Bind<svc::RectToLongRect>(&RectToLongRect);
        table_.Bind<svc::LongPtToPoint>(&LongPtToPoint);
        table_.Bind<svc::PointToLongPt>(&PointToLongPt);
        table_.Bind<svc::PortDrawBits>(&PortDrawBits);
        table_.Bind<svc::InstallMaskedDrawProcs>(&InstallMaskedDrawProcs);
        table_.Bind<svc::SectLongRect>(&SectLongRect);
        ASSERT_TRUE(CreateGrayPatternBitmap()); // made at start-up for pattern brushes
        previousPort_ = CurrentPort();
        previousProcs_ = LivePortProcs();
        InitPortProcs();
        canvas_ = std::make_unique<Canvas>(60, 50);
        OpenDrawPort(&outer_, canvas_->dc());
        SetCurrentPort(&outer_);
    }

    void TearDown() override
    {
        CloseDrawPort(&outer_);
        canvas_.reset();
        SetCurrentPort(previousPort_);
        SetLivePortProcs(previousProcs_);
        DeleteGrayPatternBitmap();
        PixMapTest::TearDown();
    }

    // A map of 20 x 16 pixels over 40 x 32 points from (10, 20): half a pixel
    // per point. Its table starts white, black, red; the rest white; every
    // pixel white.
    static COffscrnPixMap* HalfScaleMap(int depth)
    {
        COffscrnPixMap* map = MakeMap(20, 16, depth);
        if (map == nullptr)
            return nullptr;
        LongRect area = {Pts(20), Pts(10), Pts(52), Pts(50)};
        map->SetBound(&area);
        if (depth <= 8) {
            RGBQUAD* table = Table(map);
            for (int i = 0; i < (1 << depth); ++i)
                table[i] = kWhiteQuad;
            table[1] = kBlackQuad;
            if (depth > 1)
                table[2] = {0, 0, 255, 0};
            std::memset(Bits(map), 0, static_cast<size_t>(Data(map)->rowBytes) * 16);
        } else {
            std::memset(Bits(map), 0xFF, static_cast<size_t>(Data(map)->rowBytes) * 16);
        }
        return map;
    }

    // Opens `plain` over dc with HalfScaleMap's view and makes it current, so
    // that the same calls give the shape a map must hold.
    static void OpenReferencePort(DrawPort* plain, HDC dc)
    {
        *plain = {};
        OpenDrawPort(plain, dc);
        StorePortField(&plain->origin, LongPt{Pts(20), Pts(10)});
        plain->viewScaleH = plain->viewScaleV = Pts(1) / 2;
        plain->baseFactorH = plain->baseFactorV = Pts(2);
        SetCurrentPort(plain);
    }

    std::unique_ptr<Canvas> canvas_;
    DrawPort outer_ = {};
    DrawPort* previousPort_ = nullptr;
    PortProcTable* previousProcs_ = nullptr;
};
