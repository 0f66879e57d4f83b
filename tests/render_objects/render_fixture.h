// A document of the test's own drawn into a white memory surface: the object
// fixture's one-layer document, a port over a 24-bit canvas at scale 1.0 and
// origin (0, 0) (document points are pixels), and the default procedure,
// object-draw and hook tables. The canvas DC is lent to the port, so sessions
// never look for a window.
#pragma once

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "document/object_fields.h"
#include "print/page_grid.h"
#include "render/draw_hooks.h"
#include "render/object_draw_table.h"
#include "render/port_procs.h"
#include "shell/palettes/pattern_brushes.h"
#include "tests/document/object_fixture.h"
#include "tests/gdi/gdi_canvas.h"
#include "tests/support/temp_dir.h"
#include "win/testing/gdi.h"

constexpr uint8_t kSolid = 254; // the solid grey value: all fore colour

inline Fixed Fx(int n)
{
    return static_cast<Fixed>(n) * 65536;
}

inline LongRect LRect(int left, int top, int right, int bottom)
{
    return LongRect{Fx(top), Fx(left), Fx(bottom), Fx(right)};
}

class RenderDocument : public ObjectDocument {
protected:
    static constexpr COLORREF kWhite = RGB(255, 255, 255);
    static constexpr COLORREF kBlack = RGB(0, 0, 0);
    static constexpr COLORREF kRed = RGB(255, 0, 0);
    static constexpr COLORREF kBlue = RGB(0, 0, 255);

    void SetUp() override
    {
        ObjectDocument::SetUp();
        InitPortProcs();
        InitObjectDrawProcs();
        InitDrawHooks();
        CreateGrayPatternBitmap();
        canvas_ = std::make_unique<Canvas>(Width(), Height());
        previous_ = CurrentPort();
        OpenDrawPort(&port_, canvas_->dc());
        SetCurrentPort(&port_);
        LivePortProcs()->setDC(canvas_->dc()); // lent: sessions keep it
        // A page grid of one page covering the canvas.
        SetPage(Width(), Height(), 1, 1);
    }
    void TearDown() override
    {
        CloseDrawPort(&port_);
        SetCurrentPort(previous_);
        canvas_.reset();
        for (int32_t v : {1, 29, 40, 46, 51, 156, 218, 242, 247, 315})
            SetAppGlobalShort(v, 0);
        ObjectDocument::TearDown();
    }

    virtual int Width() const { return 64; }
    virtual int Height() const { return 48; }

    // The page grid: `columns` x `rows` pages of width x height points.
    static void SetPage(int width, int height, int16_t columns, int16_t rows)
    {
        PageGeometry page = {};
        page.paperWidth = Fx(width);
        page.paperHeight = Fx(height);
        page.documentWidth = Fx(width * columns);
        page.documentHeight = Fx(height * rows);
        StoreActivePageGeometry(page);
        SetAppGlobalShort(33, columns);
        SetAppGlobalShort(34, rows);
        SetAppGlobalShort(109, 0); // no overlap
        SetAppGlobalShort(110, 0);
    }

    // A new object of `kind` with these bounds, a solid fill and a 1-point
    // solid pen, black on white.
    int16_t Make(uint8_t kind, int left, int top, int right, int bottom, int32_t dataBytes = 0)
    {
        int16_t id = MakeObject(kind, dataBytes);
        if (id < 2)
            return id;
        LongRect b = LRect(left, top, right, bottom);
        SetObjectLongRect(&b, id);
        Style(id, kSolid, kSolid, 1);
        Colours(id, kBlack, kWhite);
        return id;
    }
    static void Style(int16_t id, uint8_t fill, uint8_t pen, int8_t penSize)
    {
        ObjectRecord* r = GetObjectRecord(id);
        r->fillPattern = fill;
        r->penPattern = pen;
        r->penWidth = penSize;
        r->penHeight = penSize;
        r->penWidthFrac = 0;
        r->penHeightFrac = 0;
        r->drawMode = 8;
        r->flags = 0;
    }
    static void Colours(int16_t id, COLORREF fore, COLORREF back)
    {
        uint16_t f[3] = {static_cast<uint16_t>(GetRValue(fore) * 257), static_cast<uint16_t>(GetGValue(fore) * 257),
                         static_cast<uint16_t>(GetBValue(fore) * 257)};
        uint16_t b[3] = {static_cast<uint16_t>(GetRValue(back) * 257), static_cast<uint16_t>(GetGValue(back) * 257),
                         static_cast<uint16_t>(GetBValue(back) * 257)};
        SetObjectForeRGB(id, f);
        SetObjectBackRGB(id, b);
        GetObjectRecord(id)->colorPair = 0;
    }

    // Pixels of `colour` in [left, right) x [top, bottom).
    int Count(COLORREF colour, int left, int top, int right, int bottom) const
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += canvas_->At(x, y) == colour ? 1 : 0;
        return n;
    }
    bool Ink(int x, int y) const { return canvas_->At(x, y) != kWhite; }

    // The canvas against tests/fixtures/render/<name>.png. The PNG writer is a
    // pure function of the pixels, so equal files mean equal pictures. With
    // MARDEL_UPDATE_GOLDEN set the fixture is written instead; on a mismatch
    // the picture drawn is left beside the test binary as <name>.actual.png.
    void ExpectGolden(const std::string& name)
    {
        std::string golden = std::string(MARDEL_FIXTURE_SOURCE_DIR) + "/render/" + name + ".png";
        if (std::getenv("MARDEL_UPDATE_GOLDEN")) {
            ASSERT_TRUE(WinplatSaveDCPng(canvas_->dc(), nullptr, golden.c_str()));
            return;
        }
        std::string actual = temp_.file(name + ".png");
        ASSERT_TRUE(WinplatSaveDCPng(canvas_->dc(), nullptr, actual.c_str()));
        if (ReadFile(actual) != ReadFile(golden)) {
            std::string kept = name + ".actual.png";
            WinplatSaveDCPng(canvas_->dc(), nullptr, kept.c_str());
            ADD_FAILURE() << "drawing differs from " << golden << "; see " << kept;
        }
    }

    static std::vector<char> ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    Canvas& canvas() { return *canvas_; }
    PortProcTable& procs() { return *LivePortProcs(); }

    DrawPort port_;

private:
    std::unique_ptr<Canvas> canvas_;
    DrawPort* previous_ = nullptr;
    TempDir temp_;
};
