/*
 * Keeps a fixed table of open document windows and swaps whole document states between the one
 * active block and a per-window handle stored in window long 0. Registering a window creates that
 * handle; afterwards a save copies the block out to it and a load copies it back in. Record store
 * globals and the current object table live outside the copied bytes, so both directions bring
 * them into step. The open-document count is an application variable that callers raise.
 */
#include "document/document_windows.h"

#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/memory.h"
#include "document/document_state.h"
#include "document/file_commands_ole.h"
#include "document/object_table.h"
#include "paint/screen_palette.h"
#include "win/global_memory.h"
#include "win/user_window.h"

namespace {

DocumentWindowEntry gDocumentWindows[kMaxDocumentWindows];

constexpr int16_t kDocumentListWordDefault = 14;

// The window's copy when it can take the whole active block, else 0.
Handle UsableCopy(HWND window)
{
    // Both copy directions move the full block size, so a smaller handle would be overrun and is
    // treated as no copy.
    if (window == 0)
        return 0;
    Handle copy = static_cast<Handle>(GetWindowLong(window, 0));
    if (copy == 0 || GetHandleSize(copy) < DocumentStateCopySize())
        return 0;
    return copy;
}

} // namespace

int32_t DocumentStateCopySize()
{
    return static_cast<int32_t>(sizeof(ActiveDocumentBlock));
}

int16_t LoadDocumentState(HWND window)
{
    Handle copy = UsableCopy(window);
    void* bytes = copy != 0 ? HLock(copy) : nullptr;
    if (bytes == nullptr)
        return 0;
    BlockMove(bytes, &ActiveDocument(), DocumentStateCopySize());
    // Must follow the copy, because it reads the store's handles and counts from the record just
    // brought in.
    LoadDocRecordStoreFromState();
    MakeCurrentObjectTable();
    return 1;
}

int16_t SaveDocumentState(HWND window)
{
    Handle copy = UsableCopy(window);
    void* bytes = copy != 0 ? HLock(copy) : nullptr;
    if (bytes == nullptr)
        return 0;
    // Must come before the copy, or the window would keep the store's old handles and counts.
    SaveDocRecordStoreToState();
    BlockMove(&ActiveDocument(), bytes, DocumentStateCopySize());
    return 0;
}

int16_t RegisterDocumentWindow(HWND window)
{
    int16_t count = OpenDocumentCount();
    if (window == 0 || count < 0 || count >= kMaxDocumentWindows)
        return 1;
    Handle copy = NewHandle(DocumentStateCopySize(), GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (copy != 0)
        SetWindowLong(window, 0, static_cast<LONG>(copy));
    DocumentWindowEntry& entry = gDocumentWindows[count];
    entry = DocumentWindowEntry{};
    entry.window = window;
    entry.stateCopy = copy;
    // The document was registered with the OLE library just before its
    // window was made; the handle comes back on every activation.
    entry.clientDocument = static_cast<uint32_t>(OleGetClientDocHandle());
    return 0;
}

void ResetDocumentList()
{
    SetAppGlobalShort(kOpenDocumentsVariable, 0);
    for (DocumentWindowEntry& entry : gDocumentWindows)
        entry = DocumentWindowEntry{};
    TheDocumentState().documentListWord = kDocumentListWordDefault;
    CreateAppPalette();
}

DocumentWindowEntry* GetDocumentWindowEntry(int32_t index)
{
    if (index < 0 || index >= kMaxDocumentWindows)
        return nullptr;
    return &gDocumentWindows[index];
}

int16_t OpenDocumentCount()
{
    return GetAppGlobalShort(kOpenDocumentsVariable);
}
