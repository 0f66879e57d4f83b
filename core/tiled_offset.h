// The 64 KB tile rule of stored arrays: an element never crosses a 64 KB boundary
// of its block. Each full 64 KB stretch holds k = 65,536 div elementSize elements
// and leaves the remaining 65,536 mod elementSize bytes unused. The layout reaches
// the disk (object tables, cluster data in native documents), so it is kept on
// flat memory too. Example: 86-byte object records, 762 per stretch, 4 spare bytes.
#pragma once

#include <cstdint>

constexpr uint64_t kTileSize = 65536;

// Elements per 64 KB stretch; 0 for an element size of 0.
constexpr uint32_t TiledElementsPerStretch(uint16_t elementSize)
{
    return elementSize == 0 ? 0 : static_cast<uint32_t>(kTileSize / elementSize);
}

// The byte offset of element index (counted from 0) in the block.
constexpr uint64_t TiledOffset(uint32_t index, uint16_t elementSize)
{
    uint32_t k = TiledElementsPerStretch(elementSize);
    if (k == 0)
        return 0;
    return index / k * kTileSize + static_cast<uint64_t>(index % k) * elementSize;
}

// The block size that holds count elements: the offset where element count would
// start.
constexpr uint64_t TiledSize(uint32_t count, uint16_t elementSize)
{
    return TiledOffset(count, elementSize);
}
