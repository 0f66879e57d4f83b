// A further layer of the active document for tests, made current while the
// caller's `fill` makes its objects.
#pragma once

#include <cstring>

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
