// The Text, Font, Size, Style, Justification, Leading and Kerning menus: each
// item fills the pending change (its mode and record) and runs the attribute
// command.
#pragma once

#include <cstdint>

#include "core/events.h"

void DoTextCommand(int16_t item, const EventRecord* state);
void DoFontCommand(int16_t item, const EventRecord* state);
void DoSizeCommand(int16_t item, const EventRecord* state);
void DoStyleCommand(int16_t item, const EventRecord* state);
void DoJustifyCommand(int16_t item, const EventRecord* state);
void DoLeadingCommand(int16_t item, const EventRecord* state);
void DoKerningCommand(int16_t item, const EventRecord* state);
