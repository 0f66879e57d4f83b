// A drawing port over a white 24-bit memory surface at scale 1.0 and origin
// (0, 0), so that document points are window pixels. The live procedure table
// is the default one.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "render/draw_port.h"
#include "render/port_procs.h"
#include "shell/palettes/color_model.h"
#include "shell/palettes/pattern_brushes.h"
#include "tests/gdi/gdi_canvas.h"

inline Fixed Fx(int n)
{
    return static_cast<Fixed>(n) * 65536;
}

// (left, top, right, bottom) in whole points.
inline LongRect Rect(int left, int top, int right, int bottom)
{
    return LongRect{Fx(top), Fx(left), Fx(bottom), Fx(right)};
}

inline LongPt Pt(int h, int v)
{
    return LongPt{Fx(v), Fx(h)};
}

inline ColorStruct Colour(COLORREF c)
{
    RGBColor rgb = {static_cast<uint16_t>(GetRValue(c) * 257), static_cast<uint16_t>(GetGValue(c) * 257),
                    static_cast<uint16_t>(GetBValue(c) * 257)};
    ColorStruct out;
    ColorSpecFromRGB(&rgb, &out);
    return out;
}

// Bounding box of a pixel set as (left, top, right + 1, bottom + 1).
inline RECT Bounds(const PixelSet& set)
{
    RECT r = {32767, 32767, -32768, -32768};
    for (auto [x, y] : set) {
        r.left = static_cast<int16_t>(std::min<int>(r.left, x));
        r.top = static_cast<int16_t>(std::min<int>(r.top, y));
        r.right = static_cast<int16_t>(std::max<int>(r.right, x + 1));
        r.bottom = static_cast<int16_t>(std::max<int>(r.bottom, y + 1));
    }
    return r;
}

inline bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class GdiPortTest : public ::testing::Test {
protected:
    static constexpr COLORREF kWhite = RGB(255, 255, 255);
    static constexpr COLORREF kBlack = RGB(0, 0, 0);
    static constexpr COLORREF kRed = RGB(255, 0, 0);
    static constexpr COLORREF kBlue = RGB(0, 0, 255);

    void SetUp() override
    {
        InitPortProcs();
        // Pattern brushes are made through the program's one pattern bitmap.
        CreateGrayPatternBitmap();
        canvas_ = std::make_unique<Canvas>(80, 80);
        previous_ = CurrentPort();
        OpenDrawPort(&port_, canvas_->dc());
        SetCurrentPort(&port_);
        procs()->resetState();
    }
    void TearDown() override
    {
        CloseDrawPort(&port_);
        SetCurrentPort(previous_);
        canvas_.reset();
    }

    PortProcTable* procs() { return LivePortProcs(); }
    Canvas& canvas() { return *canvas_; }
    HDC dc() { return canvas_->dc(); }

    void SetColours(COLORREF fore, COLORREF back)
    {
        ColorStruct f = Colour(fore), b = Colour(back);
        procs()->setColors(&f, &b);
    }
    void SetPenBits(uint8_t row0, uint8_t row1)
    {
        uint8_t bits[8] = {row0, row1, row0, row1, row0, row1, row0, row1};
        procs()->setPenPatternBits(bits);
    }
    void SetFillBits(uint8_t row0, uint8_t row1)
    {
        uint8_t bits[8] = {row0, row1, row0, row1, row0, row1, row0, row1};
        procs()->setFillPatternBits(bits);
    }
    void SetPen(int pixels) { procs()->setPenSize(pixels == 1 ? 1 : Fx(pixels), 0); }

    DrawPort port_;

private:
    std::unique_ptr<Canvas> canvas_;
    DrawPort* previous_ = nullptr;
};
