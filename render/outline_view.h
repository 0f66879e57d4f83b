// Outline view: every object drawn as a thin solid outline, without fills,
// patterns, dashes or arrowheads. It patches five port procedures and two
// drawing hooks for the length of a drawing pass and puts them back; the
// begin and end area hooks turn it on and off while the document's
// wire-frame flag is set.
#pragma once

#include <cstdint>

#include "core/fixed.h"

// Numbered program variables.
constexpr int32_t kAppGlobalWireFrame = 51;
constexpr int32_t kAppGlobalDrawingComposite = 286; // a composite path's members are drawn

// The document's wire-frame flag: 1 when on is nonzero.
void SetOutlineViewFlag(int16_t on);

// Installs the patches; nothing when they are installed already or the port
// procedure table cannot be saved (drawing then goes on normally).
void BeginOutlineView();
// Removes them; nothing when they are not installed.
void EndOutlineView();
bool OutlineViewOn();

// The replacements.
void OutlinePenSize(Fixed width, Fixed height);
void OutlinePenPatternBits(const uint8_t* bits);
void OutlinePenPatternIndex(int16_t index);
int16_t OutlineBeginObject(int16_t object);
int16_t OutlineApplyObjectPen(int16_t verb, int16_t object);
