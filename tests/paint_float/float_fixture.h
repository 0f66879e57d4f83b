// The floating selection under test: an edited map of the active document in
// paint editing (one document point per pixel, from the origin), its
// selection, an outer port over a canvas, and pixel access straight from the
// stored rows, independent of the code under test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "basalt/dcluster.h"
#include "basalt/offscreen_pixmap.h"
#include "core/active_document.h"
#include "core/basalt_services.h"
#include "core/services.h"
#include "document/document_state.h"
#include "paint/float_selection.h"
#include "paint/paint_drawing.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "tests/gdi/gdi_canvas.h"
#include "win/testing/memory.h"

inline uint8_t* MapRow(COffscrnPixMap* map, int y)
{
    PaintObjectData* d = static_cast<PaintObjectData*>(map->DereferenceStorage());
    return reinterpret_cast<uint8_t*>(d) + d->bitsOffset
         + static_cast<size_t>(d->info.biHeight - 1 - y) * d->rowBytes;
}

inline int MapDepth(COffscrnPixMap* map)
{
    return static_cast<PaintObjectData*>(map->DereferenceStorage())->info.biBitCount;
}

// Pixel (x, y) from the top: the index, or the stored bytes blue | green << 8
// | red << 16 at 24 bits.
inline uint32_t Peek(COffscrnPixMap* map, int x, int y)
{
    const uint8_t* row = MapRow(map, y);
    switch (MapDepth(map)) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4: return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15;
    case 8: return row[x];
    default: return row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
    }
}

inline void Poke(COffscrnPixMap* map, int x, int y, uint32_t v)
{
    uint8_t* row = MapRow(map, y);
    switch (MapDepth(map)) {
    case 1:
        row[x / 8] = static_cast<uint8_t>((row[x / 8] & ~(0x80 >> (x % 8))) | (v & 1) << (7 - x % 8));
        break;
    case 4:
        row[x / 2] = static_cast<uint8_t>(x % 2 == 0 ? (row[x / 2] & 0x0F) | (v & 15) << 4
                                                     : (row[x / 2] & 0xF0) | (v & 15));
        break;
    case 8: row[x] = static_cast<uint8_t>(v); break;
    default:
        row[3 * x] = static_cast<uint8_t>(v);
        row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(v >> 16);
    }
}

inline std::vector<uint32_t> Pixels(COffscrnPixMap* map)
{
    POINT size = map->GetPixelCount();
    std::vector<uint32_t> all;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
            all.push_back(Peek(map, x, y));
    return all;
}

// A pattern using every value of the depth, none of them the fill value
// `avoid` (so lifted pixels and holes can be told apart).
inline void Scribble(COffscrnPixMap* map, uint32_t avoid, uint32_t seed = 12345)
{
    POINT size = map->GetPixelCount();
    int depth = MapDepth(map);
    uint32_t limit = depth == 24 ? 0xFFFFFF : (1u << depth) - 1;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            seed = seed * 1103515245u + 12345u;
            uint32_t v = (seed >> 8) & limit;
            if (v == avoid && depth != 1)
                v = (v + 1) & limit;
            Poke(map, x, y, v);
        }
}

inline std::vector<uint16_t> Words(DCluster* cluster)
{
    std::vector<uint16_t> words;
    for (int32_t i = 1; i <= cluster->GetNumItems(); ++i) {
        uint16_t w = 0;
        cluster->GetObject(i, reinterpret_cast<signed char*>(&w));
        words.push_back(w);
    }
    return words;
}

constexpr Fixed Pts(int n)
{
    return static_cast<Fixed>(n) * kFixedOne;
}

class FloatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(MakeServiceThunk(), nullptr);
        previousPort_ = CurrentPort();
        previousProcs_ = LivePortProcs();
        InitPortProcs();
        canvas_ = std::make_unique<Canvas>(80, 60);
        OpenDrawPort(&port_, canvas_->dc());
        port_.dcBorrowed = 1; // sessions draw on the canvas
        SetCurrentPort(&port_);
        savedMode_ = TheDocumentState().mode;
        TheDocumentState().mode = 30;
        TheDocumentState().var333 = 0;
    }

    void TearDown() override
    {
        WinplatResetMemoryTesting();
        SetFloatingPaintSelection(nullptr);
        SetEditedPaintMap(nullptr);
        if (selection_ != nullptr)
            selection_->Dispose();
        if (map_ != nullptr)
            map_->Dispose();
        TheDocumentState().mode = savedMode_;
        CloseDrawPort(&port_);
        SetCurrentPort(previousPort_);
        SetLivePortProcs(previousProcs_);
    }

    // The edited map, width x height pixels at `depth`, and its selection.
    void MakeMap(int width, int height, int depth)
    {
        map_ = NewOffscrnPixMap();
        ASSERT_NE(map_, nullptr);
        LongRect area = {0, 0, Pts(height), Pts(width)};
        int32_t request = ColorTableRequest(depth == 1 ? 1 : 3, 0);
        ASSERT_EQ(map_->IOffPixMap(&area, static_cast<int16_t>(depth), static_cast<int16_t>(width),
                                   static_cast<int16_t>(height), nullptr, request),
                  0);
        SetEditedPaintMap(map_);
        selection_ = NewFloatingSelection();
        ASSERT_NE(selection_, nullptr);
        ASSERT_EQ(selection_->InitFromSource(map_), 0);
        SetFloatingPaintSelection(selection_);
    }

    bool Selected(int x, int y)
    {
        return selection_->HitTestSelection(POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)}) != 0;
    }

    DrawPort port_ = {};
    DrawPort* previousPort_ = nullptr;
    PortProcTable* previousProcs_ = nullptr;
    std::unique_ptr<Canvas> canvas_;
    COffscrnPixMap* map_ = nullptr;
    FloatingSelection* selection_ = nullptr;
    int16_t savedMode_ = 29;
};
