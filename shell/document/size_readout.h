// The Size label: the readout of a drag drawn beside the pointer as two small
// dimension labels, the first value across with arrows left and right, the
// second below the pointer with arrows up and down. Drawn inverting, so that
// drawing it again takes it away.
#pragma once

#include <cstdint>

#include "win/types.h"

constexpr int kSizeReadoutText = 250;

// The label's part boxes: 114 x 14 and 114 x 28 pixels.
constexpr int16_t kSizeBoxWidth = 114;
constexpr int16_t kSizeBoxHeight = 14;
constexpr int16_t kSizeTallBoxHeight = 28;

// The Size switch of Show/Hide, kept with the document.
bool SizeReadoutShown();
void SetSizeReadoutShown(bool shown);

// The previous label is taken away; while a drag readout is active, Size is
// shown and no painting is edited, the readout text (its first two
// characters dropped) is drawn at the pointer of the active view: the
// characters before `split` across, those from five after it below.
void ShowSizeReadout(int16_t length, int16_t split, const char* text, POINT pointer);
// The across part (the first `count` characters) into its box.
void DrawSizeReadoutH(int16_t count);
// The part below, from character `start`, into its box.
void DrawSizeReadoutV(int16_t start);
// Where the readout text splits: the separator of its two values counted
// from its third character; -1 when it holds one value.
int16_t SizeReadoutSplit(const unsigned char* text);
// The boxes of the label now shown (empty when none).
void GetSizeReadoutBoxes(RECT* across, RECT* below);
