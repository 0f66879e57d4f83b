// Pixel maps under test: the basalt fixture plus the arithmetic, cursor and
// memory services the maps call, a document colour table, and small helpers
// that read and write pixels straight from the PaintObjectData bytes (the
// stored format), independently of the class.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "basalt/offscreen_pixmap.h"
#include "core/cordic.h"
#include "core/fixed.h"
#include "render/draw_port.h"
#include "tests/basalt/basalt_fixture.h"
#include "win/global_memory.h"
#include "win/testing/memory.h"

class PixMapTest : public BasaltTest {
protected:
    void SetUp() override
    {
        BasaltTest::SetUp();
        table_.Bind<svc::FixMul>(&FixMul);
        table_.Bind<svc::FixDiv>(&FixDiv);
        table_.Bind<svc::FixRound>(&FixRound);
        table_.Bind<svc::FracSin>(&FracSin);
        table_.Bind<svc::FracCos>(&FracCos);
        table_.Bind<svc::NewPtrClear>(&NewPtrClear);
        // A map's own port is opened as the program opens one, not left as
        // whatever its block held.
        table_.Bind<svc::OpenDrawPort>(&OpenDrawPort);
        table_.Bind<svc::CloseDrawPort>(&CloseDrawPort);
        table_.Bind<svc::NewHandle>(&NewHandle);
        table_.Bind<svc::NewOffscrnPixMap>(&NewOffscrnPixMap);
        table_.Bind<svc::SpinBusyCursor>([] {});
        table_.Bind<svc::SetObjectLongRect>([](LongRect* r, int16_t id) {
            std::memcpy(objects_[id].record.data() + 62, r, sizeof *r);
        });
        // The document colour table: 256 entries of three 16-bit components.
        colorTable_ = NewHandle(256 * 6, GMEM_MOVEABLE);
        uint16_t* colors = static_cast<uint16_t*>(HLock(colorTable_));
        for (int i = 0; i < 256; ++i) {
            colors[3 * i] = static_cast<uint16_t>(i * 257);
            colors[3 * i + 1] = static_cast<uint16_t>((255 - i) * 257);
            colors[3 * i + 2] = static_cast<uint16_t>((i * 7 % 256) * 257);
        }
        std::memcpy(documentState_.data() + 2158, &colorTable_, 4);
    }

    void TearDown() override
    {
        WinplatResetMemoryTesting();
        DisposeHandle(colorTable_);
        BasaltTest::TearDown();
    }

    // A DIB map of width x height pixels covering (0, 0) to (width, height)
    // points, with the table of the request, cleared to white.
    static COffscrnPixMap* MakeMap(int width, int height, int depth, int32_t request = -1)
    {
        COffscrnPixMap* map = NewOffscrnPixMap();
        if (map == nullptr)
            return nullptr;
        LongRect area = {0, 0, height << 16, width << 16};
        if (request < 0)
            request = ColorTableRequest(depth == 1 ? 1 : 3, 0);
        if (map->IOffPixMap(&area, static_cast<int16_t>(depth), static_cast<int16_t>(width),
                            static_cast<int16_t>(height), nullptr, request) != 0) {
            map->Dispose();
            return nullptr;
        }
        return map;
    }

    static PaintObjectData* Data(COffscrnPixMap* map)
    {
        return static_cast<PaintObjectData*>(map->DereferenceStorage());
    }

    static uint8_t* Bits(COffscrnPixMap* map)
    {
        return reinterpret_cast<uint8_t*>(Data(map)) + Data(map)->bitsOffset;
    }

    static RGBQUAD* Table(COffscrnPixMap* map)
    {
        return reinterpret_cast<RGBQUAD*>(reinterpret_cast<uint8_t*>(Data(map)) + 52);
    }

    // Pixel (x, y), y from the top, as stored: the index, or red | green << 8
    // | blue << 16 at depth 24.
    static uint32_t Peek(COffscrnPixMap* map, int x, int y)
    {
        PaintObjectData* d = Data(map);
        const uint8_t* row = Bits(map) + static_cast<size_t>(d->info.biHeight - 1 - y) * d->rowBytes;
        switch (d->info.biBitCount) {
        case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
        case 4: return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15;
        case 8: return row[x];
        default: return row[3 * x + 2] | row[3 * x + 1] << 8 | row[3 * x] << 16;
        }
    }

    static void Poke(COffscrnPixMap* map, int x, int y, uint32_t v)
    {
        PaintObjectData* d = Data(map);
        uint8_t* row = Bits(map) + static_cast<size_t>(d->info.biHeight - 1 - y) * d->rowBytes;
        switch (d->info.biBitCount) {
        case 1:
            row[x / 8] = static_cast<uint8_t>((row[x / 8] & ~(0x80 >> (x % 8))) | (v & 1) << (7 - x % 8));
            break;
        case 4:
            row[x / 2] = static_cast<uint8_t>(x % 2 == 0 ? (row[x / 2] & 0x0F) | v << 4
                                                         : (row[x / 2] & 0xF0) | (v & 15));
            break;
        case 8: row[x] = static_cast<uint8_t>(v); break;
        default:
            row[3 * x + 2] = static_cast<uint8_t>(v);
            row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
            row[3 * x] = static_cast<uint8_t>(v >> 16);
        }
    }

    // Every pixel, row by row from the top.
    static std::vector<uint32_t> Pixels(COffscrnPixMap* map)
    {
        PaintObjectData* d = Data(map);
        std::vector<uint32_t> all;
        for (int y = 0; y < d->info.biHeight; ++y)
            for (int x = 0; x < d->info.biWidth; ++x)
                all.push_back(Peek(map, x, y));
        return all;
    }

    // Fills the image with a pattern that uses every value the depth allows.
    static void Scribble(COffscrnPixMap* map)
    {
        PaintObjectData* d = Data(map);
        uint32_t seed = 12345;
        for (int y = 0; y < d->info.biHeight; ++y)
            for (int x = 0; x < d->info.biWidth; ++x) {
                seed = seed * 1103515245u + 12345u;
                uint32_t v = seed >> 8;
                int depth = d->info.biBitCount;
                Poke(map, x, y, depth == 24 ? v & 0xFFFFFF : v & ((1u << depth) - 1));
            }
    }

    Handle colorTable_ = 0;
};
