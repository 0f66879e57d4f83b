// Applying the current attribute of the attribute palettes (fill, pen,
// pattern, drawing mode, line ends, colours, dash, arrowheads, colour pair)
// to the selected objects: which record field each code writes and how
// containers, composite paths, attached texts and tool objects take it.
#pragma once

#include <cstdint>

// Attribute codes.
constexpr int16_t kAttributeFill = 1;
constexpr int16_t kAttributePenSize = 2;
constexpr int16_t kAttributePenPattern = 3;
constexpr int16_t kAttributeDrawMode = 4;
constexpr int16_t kAttributeLineEnds = 5;
constexpr int16_t kAttributeForeColor = 8;
constexpr int16_t kAttributeBackColor = 9;
constexpr int16_t kAttributeDash = 10;
constexpr int16_t kAttributeArrowheads = 11;
constexpr int16_t kAttributeColorPair = 12;

// Applies the current value named by the code to every selected object, as
// one undo step (kind 12), redrawing them. Nothing is selected: nothing.
void ApplyToSelection(int16_t code);

// Applies the current value named by the code to the object (a container's
// children, recursively). Locked objects are skipped; codes outside 1-12
// change nothing.
void ApplyAttributeToObject(int16_t code, int16_t object);

// Recomputes the bounds of the outermost container holding the object, or of
// the object itself when it is a container without parent.
void RecalcTopGroupBounds(int16_t object);
