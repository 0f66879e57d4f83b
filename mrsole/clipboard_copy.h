// Edit > Copy and Cut: the native format at once and the picture and OLE
// formats delayed, the copy of guides, rulers, colours, path points and the
// text of the selected objects, and the link data OLE containers read.
#pragma once

#include <cstdint>

#include "core/memory.h"

namespace mrsole {

// kind 0 the selected objects, 1 their text, 2 the guides; cut 1 also
// removes what was copied. 1 when copied, 0 after a reported failure.
int16_t _CopyMRSNative(int16_t cut, int16_t kind);

void _CopyGuides();
// ownClipboard 1 opens and empties the clipboard; 0 adds to one the caller
// holds open.
void _CopyRulers(int16_t ownClipboard);
void _CopyColors();
int16_t CopyPointsToClipboard(int16_t cut);
void CopyTextAsScrap();

// 1 when the clipboard holds any format.
int16_t _ClipboardDataExists();

// Class "Mardel", the document's path and the selection's window bounds, as
// three NUL-terminated strings and one more NUL; 0 without memory.
Handle MakeLinkData();

} // namespace mrsole
