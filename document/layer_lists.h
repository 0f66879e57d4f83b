// Layers and their object lists. Each layer has a 42-byte LayerRecord in the
// document's layer table and a list of u16 slots: slot 0 holds no id, slots
// 1 .. entries - 1 the top-level ids bottom to top, and every listed object's
// zIndex is its slot. The current layer's list is kept with room for the whole
// object table, so appending never allocates; its live entry count is a
// document field that SaveLayerObjectList writes back into the record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

#pragma pack(push, 2)
struct LayerRecord {
    uint32_t objectList;        // memory handle of the id list
    uint16_t entries;           // ids + 1
    uint8_t layerFlags;         // low two bits 1 = drawing layer; else the paint depth bits
    uint8_t active;             // visible and usable
    uint8_t paintSettings;
    uint8_t dimmed;
    uint16_t colorOverride;
    uint16_t overrideColorIndex;
    uint8_t reserved14[2];
    uint16_t overrideRGB[3];
    uint8_t layerName[20];      // counted string
};
#pragma pack(pop)
static_assert(sizeof(LayerRecord) == 42 && offsetof(LayerRecord, entries) == 4
                  && offsetof(LayerRecord, paintSettings) == 8 && offsetof(LayerRecord, colorOverride) == 10
                  && offsetof(LayerRecord, overrideRGB) == 16 && offsetof(LayerRecord, layerName) == 22,
              "LayerRecord layout");

void InsertObjectInLayer(int16_t object, int16_t position);
int16_t RemoveObjectFromLayer(int16_t object);
int32_t RemoveIdFromObjectList(int16_t id, uint16_t* entries, uint32_t list);
void AppendToCurrentLayer(int16_t object);
int16_t FindLayerOfObject(int16_t object);
void SaveLayerObjectList(int16_t layer);
void SelectLayer(int16_t layer);
// The user's switch to another visible layer: keeps the selection (marked as
// spanning layers) or clears it, and throws the undo step away.
void SwitchToLayer(int16_t layer);
int16_t GetLayerDepth(int16_t layer);

// The record of layer `index` in the layer table (null when there is none).
LayerRecord* GetLayerRecord(int16_t index);
