// A further layer of the active document for tests, made current while the
// caller's `fill` makes its objects; and the ids a layer lists.
#pragma once

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/memory.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "win/global_memory.h"

template <typename Fill>
int16_t AddTestLayer(bool active, Fill fill)
{
    int16_t index = LayerCount();
    SaveLayerObjectList(CurrentLayer());
    Handle table = LayerTableHandle();
    EXPECT_EQ(SetHandleSize(&table, (index + 1) * static_cast<int32_t>(sizeof(LayerRecord))), 0);
    SetLayerCount(static_cast<int16_t>(index + 1));
    LayerRecord* layer = GetLayerRecord(index);
    std::memset(layer, 0, sizeof *layer);
    layer->objectList = NewHandle(2, GMEM_MOVEABLE | GMEM_ZEROINIT);
    layer->entries = 1;
    layer->active = active ? 1 : 0;
    layer->layerFlags = 1;
    int16_t previous = CurrentLayer();
    SelectLayer(index);
    fill();
    SaveLayerObjectList(index);
    SelectLayer(previous);
    return index;
}

// The top-level ids of layer `index`, bottom to top.
inline std::vector<int16_t> TestLayerIds(int16_t index)
{
    SaveLayerObjectList(CurrentLayer());
    std::vector<int16_t> ids;
    const LayerRecord* layer = GetLayerRecord(index);
    if (layer == nullptr || layer->entries < 2)
        return ids;
    const auto* slots = static_cast<const uint16_t*>(HLock(layer->objectList));
    for (uint16_t i = 1; i < layer->entries; ++i)
        ids.push_back(static_cast<int16_t>(slots[i]));
    return ids;
}
