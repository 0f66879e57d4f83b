// The clipboard owner's side of delayed rendering: a format rendered when
// another program asks for it, every format rendered (or the clipboard
// emptied) when the program ends.
#pragma once

#include <cstdint>

namespace mrsole {

// WM_RENDERFORMAT: 1 when rendered (or nothing was due), 0 after a reported
// failure.
int16_t _RenderClipboardFormat(int16_t format);

// WM_RENDERALLFORMATS: asks "Save Clipboard Contents?" while a native block
// is held; Yes renders what is still delayed, No empties the clipboard.
void _RenderAllFormats();

} // namespace mrsole
