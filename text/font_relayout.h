// Texts laid out again after a document was read with fonts that are not
// what they were when it was saved (a missing font now drawn with its
// substitute, or another display resolution).
#pragma once

#include <cstdint>

// Every text of the document (through the objects that carry a text, too)
// whose style runs use one of the font numbers is laid out again, and its
// outermost group takes its new bounds.
void TERelayoutTextsOfFonts(const int16_t* fonts, int32_t count);
// Whether the stored text of a text object uses one of the font numbers.
bool TETextUsesFonts(int16_t object, const int16_t* fonts, int32_t count);
