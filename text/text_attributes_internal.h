// What the attribute query and the attribute commands share.
#pragma once

#include <cstdint>

#include "text/text_attributes.h"
#include "text/text_styles.h"

// A bit of the style mode's high word, in place.
constexpr uint32_t ModeHigh(uint32_t bits)
{
    return bits << 16;
}

// The face common to the edited selection (or to the single selected text)
// that the last query found.
uint8_t QueriedCommonFace();
// The style's two scale pairs from one Fixed scale, as a fraction.
void SetStyleScale(TextStyle* s, Fixed scale);
// A style of the attributes' font, face, add-face, size, colour, tracking,
// scale (as a fraction), baseline shift and case flags.
void StyleFromAttributes(const TextAttributeSet& a, TextStyle* s);
// The selection record from the current attributes.
void FillSpecFromCurrent(TextSpecRecord* spec);
// The justification word of a text object's stored data.
void SetTextJustification(int16_t text, int16_t justification);
// Marks a text object's data as raw PostScript text (justification 0).
void MarkRawPostScript(int16_t text);
// Opens the text, changes the case of all of it, lays it out and commits it
// without drawing.
void ChangeCaseOfText(int16_t text, int16_t code);
