// The layer menus' commands: Send To Layer, Copy To Layer and the Layers
// menu with its Ctrl+Shift+digit keys.
#pragma once

#include <cstdint>

#include "core/events.h"

void DoSendToLayerCommand(int16_t item, const EventRecord* state);
void DoCopyToLayerCommand(int16_t item, const EventRecord* state);
void DoLayersCommand(int16_t item, const EventRecord* state);
