// Cut, Copy and Paste inside the edited text: the selected characters with
// their styles, as three scrap items: 'TEXT' the characters, 'styl' the
// basic style of each run, 'dtyl' its extended style with the font name and
// the named colour, so that styles survive between documents.
#pragma once

#include <cstdint>

#include "core/memory.h"

// 'styl': a u16 count, then per element {s32 start from the first copied
// character, the style's bytes from the line height to the colour}.
constexpr int32_t kScrapStyleElementBytes = 20;
// 'dtyl': per element {the style's last 32 bytes, the named colour's
// ColorStruct, the counted font name}.
constexpr int32_t kScrapExtendedStyleBytes = 206;
constexpr int32_t kScrapNamedColorOffset = 30;
constexpr int32_t kScrapColorOffset = 32;
constexpr int32_t kScrapFontNameOffset = 78;

// 0 after a complete copy; the selection length (<= 0) for an empty
// selection; the scrap's nonzero answer when the characters were refused.
int16_t TECopy(Handle record);
// TECopy, then the selection is deleted (only when the copy put the text).
void TECut(Handle* record);
// Replaces the selection by the scrap's text with its styles.
void TEPaste(Handle* record);
// Inserts text at the selection and gives it the styles of the scraps.
void TEStyleInsert(const char* text, int32_t length, Handle styl, Handle* record, Handle dtyl);
// Walks the selection from `start` element by element, giving each part its
// element's style; the selection ends collapsed at its end.
void TEApplyScrapStyles(Handle* record, int32_t start, Handle styl, Handle dtyl);
