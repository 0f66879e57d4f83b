// The clipboard exchange: the eleven formats the library registers, the native
// block of the last Copy with the rendered flags of its delayed formats, and
// the messages the clipboard code shows.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "win/types.h"

namespace mrsole {

// The registered formats, in registration order.
enum ClipboardFormatIndex : int16_t {
    kFormatMardel = 0,      // "CF_MARDEL": a placeholder; the objects are the native block
    kFormatGuides,          // 32 + 32 u32 guide positions
    kFormatRulers,          // the 44-byte ruler record
    kFormatColors,          // 46-byte fore and back colour of each selected object
    kFormatObjectLink,
    kFormatNative,
    kFormatOwnerLink,
    kFormatStyle,           // the 'styl' text scrap
    kFormatExtendedStyle,   // the 'dtyl' text scrap
    kFormatBezierPoints,
    kFormatLasso,           // a floating paint selection
    kFormatCount
};

// The delayed formats of a Copy, each rendered at most once.
enum RenderedIndex : int16_t {
    kRenderedNative = 0,
    kRenderedMetafile,
    kRenderedBitmap,
    kRenderedDIB,
    kRenderedCount
};

struct ClipboardExchange {
    Handle native = 0;                        // the last Copy's native block, owned here
    int16_t rendered[kRenderedCount] = {};    // 0 while the format is still delayed
    int16_t painting = 0;                     // the owner display is being painted
    UINT formats[kFormatCount] = {};          // the numbers Windows answered
};

ClipboardExchange& Exchange();

// The number of a registered format (registered on first use when start-up
// did not register it).
UINT ClipboardFormat(ClipboardFormatIndex index);

// Registers the eleven formats in order. A refused registration k shows the
// format's name (string 1000 + k) and stops: false.
bool RegisterClipboardFormats();

// Message 7 of the tool: the exchange forgets its native block, the text
// scrap copies and the rendered flags without freeing anything.
void ForgetClipboardExchange();

// Frees the last Copy's native block and the private text scrap copies.
void FreeNativeBlock();
void FreeScrapCopies();

// Another program's clipboard block as a handle of this program's own, of the
// block's size: readers that take a handle then never trust bytes of the
// block for its length, and the clipboard's block stays as it was. 0 without
// data or memory; the caller disposes the copy.
Handle CopyOfClipboardData(HANDLE data);

// A string of the library (empty when missing), at most size - 1 characters.
void LibraryString(UINT id, char* out, int size);

// A message box owned by the main window, captioned "Mardel" (string 9030),
// showing string `stringId`; answers MessageBox's answer.
int ShowLibraryMessage(UINT stringId, UINT type);

// An OLE or clipboard error in a warning box owned by the active document
// window, with the library caption.
void ReportOLEError(int16_t stringId);

// Tool notifications around a copy or paste (capability index 1, mask bit 21):
// 139 before with a pointer to the word, 131 after with its value.
void NotifyBeforeExchange(int16_t* word);
void NotifyAfterExchange(int16_t word);

} // namespace mrsole
