// Moving whole layers between the active document and a second document held
// in the active block for a while (Save Layer As, Place): the block kept
// aside, a layer flattened into a native block, and a new top layer rebuilt
// from one.
#pragma once

#include <cstdint>

#include "document/layer_lists.h"
#include "win/types.h"

// The whole active block (record and registry pointers) into and out of a
// copy of DocumentStateCopySize() bytes; loading makes its object table
// current.
void StoreActiveBlock(void* to);
void LoadActiveBlock(const void* from);

// A box of string `before` + the counted layer name + string `after`,
// captioned with the program name.
void LayerBox(UINT before, const uint8_t* countedName, UINT after);

constexpr uint16_t kLayerNotFlattened = 0xFFFF;
// Flattens layer `layer` of the active document, which becomes current; its
// objects stay where they are and its record is copied to `record`. The
// native block, kLayerNotFlattened when the objects could not be flattened,
// or 0 when memory ran out first.
uint16_t FlattenLayer(int16_t layer, LayerRecord* record);
// A new top layer of the active document with `source`'s settings and name
// and no objects, made current; with `replaceFirst` it takes the place of
// the empty layer a new document starts with. False when memory ran out.
bool AddLayerOnTop(const LayerRecord& source, bool replaceFirst);
// Rebuilds the block's objects at the top of the current layer: 1, or 0 when
// the block could not be rebuilt (what arrived is kept).
int16_t PutLayerObjects(uint16_t block);
