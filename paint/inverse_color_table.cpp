// The cube is filled colour by colour, each colour compared with every cell.
// Walking outwards from a colour's own cell and stopping at the first line or
// plane that gains nothing is not exact: the region a colour wins is convex,
// but its cells on the 16-step lattice need not be connected line to line, and
// thin regions near other colours lose cells that way. The full pass costs
// 4096 additions and comparisons per colour, done on precomputed axis terms.
#include "paint/inverse_color_table.h"

#include <cstring>

#include "core/memory.h"
#include "win/user_paint.h"

namespace {

constexpr int kAxisCells = 16;
constexpr int32_t kTableBytes = kAxisCells * kAxisCells * kAxisCells;
constexpr int32_t kDistanceBytes = kTableBytes * 4;

// The squared distance along one axis from channel value x to the centre of
// each of the 16 cells, built by the differences of consecutive centres.
void AxisDistances(int x, uint32_t out[kAxisCells])
{
    int32_t first = x - 8;
    uint32_t distance = static_cast<uint32_t>(first * first);
    int32_t step = 2 * (256 - 16 * x); // from cell 0 to cell 1
    for (int k = 0; k < kAxisCells; ++k) {
        out[k] = distance;
        distance = static_cast<uint32_t>(static_cast<int32_t>(distance) + step);
        step += 2 * 256;
    }
}

// Offers colour `index` to every cell; a cell takes it when it is strictly
// nearer than the best so far, so the lowest index wins among equals.
void OfferColor(const uint8_t* color, uint8_t index, uint8_t* table, uint32_t* distances)
{
    uint32_t red[kAxisCells], green[kAxisCells], blue[kAxisCells];
    AxisDistances(color[0], red);
    AxisDistances(color[1], green);
    AxisDistances(color[2], blue);
    int cell = 0;
    for (int r = 0; r < kAxisCells; ++r)
        for (int g = 0; g < kAxisCells; ++g) {
            uint32_t line = red[r] + green[g];
            for (int b = 0; b < kAxisCells; ++b, ++cell) {
                uint32_t distance = line + blue[b];
                if (distance < distances[cell]) {
                    distances[cell] = distance;
                    table[cell] = index;
                }
            }
        }
}

} // namespace

void BuildInverseColorMap(const uint8_t* colors, int32_t count, uint8_t* table,
                          uint32_t* distances)
{
    if (!colors || !table || !distances || count <= 0)
        return;
    if (count > 256)
        count = 256;
    for (int32_t i = 0; i < count; ++i)
        OfferColor(colors + 3 * i, static_cast<uint8_t>(i), table, distances);
}

uint8_t* MakeInverseColorTable(uint8_t* palette, int16_t count)
{
    if (count < 0 || count > 256 || (count > 0 && !palette))
        return nullptr;
    Handle distanceHandle = NewHandleMoveable(kDistanceBytes);
    uint32_t* distances =
        distanceHandle ? static_cast<uint32_t*>(HLock(distanceHandle)) : nullptr;
    uint8_t* table = distances ? static_cast<uint8_t*>(NewPtr(kTableBytes)) : nullptr;
    uint8_t* colors = table ? static_cast<uint8_t*>(NewPtr(3 * count)) : nullptr;
    if (!colors) {
        MessageBeep(static_cast<UINT>(-1));
        if (table)
            DisposePtr(table);
        if (distanceHandle)
            DisposeHandle(distanceHandle);
        return nullptr;
    }

    memset(distances, 0xFF, kDistanceBytes);
    memset(table, 0, kTableBytes);
    for (int i = 0; i < count; ++i) {
        colors[3 * i] = palette[4 * i + 2];
        colors[3 * i + 1] = palette[4 * i + 1];
        colors[3 * i + 2] = palette[4 * i];
    }
    BuildInverseColorMap(colors, count, table, distances);

    // The corners are exact: an entry that is pure white or pure black owns
    // them even when a lower entry is as near to the corner cell's centre.
    for (int i = 0; i < count; ++i) {
        const uint8_t* color = colors + 3 * i;
        if (color[0] == 255 && color[1] == 255 && color[2] == 255)
            table[kTableBytes - 1] = static_cast<uint8_t>(i);
        if (color[0] == 0 && color[1] == 0 && color[2] == 0)
            table[0] = static_cast<uint8_t>(i);
    }

    DisposePtr(colors);
    DisposeHandle(distanceHandle);
    return table;
}
