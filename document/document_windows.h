// The table of open document windows and the swap of document states.
//
// Each document window keeps its document's state in a handle held in its
// first window long (offset 0; the window class gives at least 4 extra
// bytes). The copy holds the whole active block: the 8,716-byte record and the
// native registry pointers that follow it. Switching documents copies the
// active block out to one window's copy and another's in; the block itself
// never moves, so addresses into it stay good across a switch, while
// addresses into the document's handles (the object table) are taken again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

constexpr int16_t kMaxDocumentWindows = 50;
constexpr int32_t kOpenDocumentsVariable = 28;

#pragma pack(push, 1)
struct DocumentWindowEntry {
    uint32_t window;       // the document window, high word 0
    uint16_t embedded;     // 1 for an embedded OLE document
    uint32_t stateCopy;    // handle of the window's state copy, 0 none
    uint32_t oleDocument;  // server-document value, 0 none
    uint32_t clientDocument;
};
#pragma pack(pop)
static_assert(sizeof(DocumentWindowEntry) == 18 && offsetof(DocumentWindowEntry, stateCopy) == 6
                  && offsetof(DocumentWindowEntry, oleDocument) == 10
                  && offsetof(DocumentWindowEntry, clientDocument) == 14,
              "DocumentWindowEntry is 18 bytes");

// Bytes of a window's state copy.
int32_t DocumentStateCopySize();

// Copies the window's state into the active block and makes its object table
// current; 1 copied, 0 for window 0 or a window without a usable copy.
int16_t LoadDocumentState(HWND window);

// Copies the active block into the window's copy; nothing for window 0 or a
// window without a usable copy. Answers 0.
int16_t SaveDocumentState(HWND window);

// Gives a new document window its state copy (stored in its first window long)
// and fills the table entry at the open-document count, which the caller then
// raises. The entry is filled even when the copy could not be made (0). 0, or
// 1 for window 0 or a full table (nothing changes then).
int16_t RegisterDocumentWindow(HWND window);

// Empties the table: open-document count 0, every entry cleared, and the
// active record's document-list word reset.
void ResetDocumentList();

// The entry at `index` (0 .. 49), or null.
DocumentWindowEntry* GetDocumentWindowEntry(int32_t index);
int16_t OpenDocumentCount();
