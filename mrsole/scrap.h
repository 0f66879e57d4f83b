// The text engine's scrap on the Windows clipboard: typed items ('TEXT',
// 'styl', 'dtyl') put and got as clipboard formats, with the line ends
// converted between CR and CR LF, and private copies of the last items put.
#pragma once

#include <cstdint>

#include "core/four_char_code.h"
#include "core/memory.h"

namespace mrsole {

constexpr FourCharCode kScrapText = FourCharCodeOf("TEXT");
constexpr FourCharCode kScrapStyle = FourCharCodeOf("styl");
constexpr FourCharCode kScrapExtendedStyle = FourCharCodeOf("dtyl");

// The scrap's part of the clipboard exchange state.
struct ScrapState {
    int16_t clipboardHeld = 0;   // the clipboard is already open for the library
    Handle lastText = 0;         // private copies of the last items put
    Handle lastStyle = 0;
    Handle lastExtendedStyle = 0;
};

ScrapState& Scrap();

// Puts one item of `length` bytes: 'TEXT' as CF_TEXT (an LF after every CR,
// then a NUL), 'styl' and 'dtyl' as their registered formats (a u32 length,
// then the bytes); other types put nothing. 0 when the item's block was
// allocated, 1 when the clipboard cannot be opened or the block not made.
// The clipboard is not emptied here.
int32_t _PutScrap(int32_t length, FourCharCode type, const void* data);

// Copies the item of `type` into *destination (resized to fit): CF_TEXT
// without its LF characters, the style formats without their length. The
// number of bytes copied, or -1 when the item is missing, its data is damaged
// or the destination cannot take it.
int32_t _GetScrap(Handle* destination, FourCharCode type);

} // namespace mrsole
