// A memory DC of the test's own and a port drawing into it, made current with
// the default procedure table installed; both are put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include "render/draw_port.h"
#include "render/port_procs.h"
#include "win/gdi.h"

constexpr Fixed FixedOf(double v)
{
    return static_cast<Fixed>(v * 65536.0);
}

struct TestSurface {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ previous = 0;
    TestSurface(int width, int height)
    {
        dc = CreateCompatibleDC(0);
        bitmap = CreateBitmap(width, height, 1, 24, nullptr);
        previous = SelectObject(dc, bitmap);
        RECT all{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~TestSurface()
    {
        SelectObject(dc, GetStockObject(BLACK_PEN));
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Pixels of one colour in the rectangle [left, right) x [top, bottom).
    int Count(COLORREF colour, int left, int top, int right, int bottom) const
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += GetPixel(dc, x, y) == colour ? 1 : 0;
        return n;
    }
};

class PortTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 40;
    static constexpr int kHeight = 30;

    void SetUp() override
    {
        previousPort_ = CurrentPort();
        previousProcs_ = LivePortProcs();
        InitPortProcs();
        port_ = reinterpret_cast<DrawPort*>(block_ + 1); // odd, as in the document
        OpenDrawPort(port_, surface_.dc);
        SetCurrentPort(port_);
    }
    void TearDown() override
    {
        CloseDrawPort(port_);
        SetCurrentPort(previousPort_);
        SetLivePortProcs(previousProcs_);
    }
    PortProcTable& Procs() { return *LivePortProcs(); }

    TestSurface surface_{kWidth, kHeight};
    alignas(8) uint8_t block_[kDrawPortSize + 1]{};
    DrawPort* port_ = nullptr;
    DrawPort* previousPort_ = nullptr;
    PortProcTable* previousProcs_ = nullptr;
};
