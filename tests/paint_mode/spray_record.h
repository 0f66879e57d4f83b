// Spray shape records for the tests: width × height pixels in rows of
// rowBytes, black where `black` (x, y) says so.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/memory.h"
#include "win/global_memory.h"

inline Handle SprayRecord(int16_t width, int16_t height, int16_t rowBytes, bool (*black)(int, int))
{
    Handle shape = NewHandle(height * rowBytes + 9, GMEM_MOVEABLE);
    uint8_t* data = static_cast<uint8_t*>(HLock(shape));
    int16_t header[4] = {width, height, rowBytes, 0};
    std::memcpy(data, header, 8);
    std::memset(data + 8, 0xFF, static_cast<size_t>(height * rowBytes));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (black(x, y))
                data[8 + y * rowBytes + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
    return shape;
}
