/*
 * Puts the selected objects, their text, path points, colours, the guides or the ruler record on
 * the Windows clipboard. A Copy or Cut enters at _CopyMRSNative, which tries the text, guides,
 * paint and point routines before it handles whole objects. For objects the native block is built
 * at once and kept in Exchange(), while the native and picture formats are announced with a null
 * handle and a cleared rendered flag, so their data is made when a reader asks. Link data and
 * rulers join them in the same clipboard session.
 */
#include "mrsole/clipboard_copy.h"

#include <cstdio>
#include <cstring>

#include "document/document_state.h"
#include "document/object_table.h"
#include "mrsole/clipboard_state.h"
#include "mrsole/native_data.h"
#include "mrsole/ole_core.h"
#include "mrsole/paint_paste.h"
#include "mrsole/scrap.h"
#include "mrsole/text_gathering.h"
#include "shell/palettes/color_model.h"
#include "text/text_object_data.h"
#include "win/global_memory.h"
#include "win/user_clipboard.h"
#include "win/user_dialog.h"

namespace mrsole {

namespace {

constexpr int32_t kVarSelectionState = 43;
constexpr int32_t kVarEditedText = 46;
constexpr int32_t kVarRulerRecord = 76;
constexpr int32_t kVarGuides = 283;

constexpr int16_t kSelection = 1;
constexpr int16_t kSelectionHasObjects = 1;
constexpr int16_t kUndoTyping = 2;
constexpr int16_t kTextCut = 1001;
constexpr int16_t kTextCopy = 1002;

constexpr int32_t kRulerRecordBytes = 44;
constexpr int32_t kGuideBytes = 256;
constexpr int32_t kColorPairBytes = 92;

constexpr UINT kCopyFailed = 9006;
constexpr UINT kCopyRulersFailed = 9001;
constexpr UINT kCopyGuidesFailed = 9003;
constexpr UINT kCopyPointsFailed = 9005;
constexpr UINT kCopyColorsFailed = 9029;

// The clipboard calls take a 16-bit global handle, which is the low word of a Handle; the mask
// drops the high word.
HANDLE ClipboardHandle(Handle handle)
{
    return static_cast<HANDLE>(handle & 0xFFFF);
}

DocumentState* ActiveState()
{
    return reinterpret_cast<DocumentState*>(OleState().documentState);
}

// A new moveable handle holding `count` bytes copied from `bytes`; 0 when
// memory is short.
Handle HandleWithBytes(const ServiceCaller& services, const void* bytes, int32_t count)
{
    Handle handle = services.NewHandleMoveable(count);
    if (handle == 0)
        return 0;
    void* into = services.HLock(handle);
    if (into == nullptr) {
        services.DisposeHandle(handle);
        return 0;
    }
    std::memcpy(into, bytes, static_cast<size_t>(count));
    return handle;
}

// A block the clipboard takes belongs to it; one it refuses is freed here.
void PutOrFree(const ServiceCaller& services, UINT format, Handle block)
{
    // A null block must be skipped, because SetClipboardData takes a null handle as a promise to
    // render the format later.
    if (block != 0 && SetClipboardData(format, ClipboardHandle(block)) == 0)
        services.DisposeHandle(block);
}

// Copies the whole text of the one selected text object as a text scrap, so
// that other programs get it as CF_TEXT.
void CopySingleTextObject(const ServiceCaller& services)
{
    if (services.GetAppGlobalShort(kVarSelectionState) != kSelectionHasObjects)
        return;
    // Index -1 asks for the number of children, and indexes from 0 up ask for the children
    // themselves.
    if (services.GetChildObject(kSelection, -1) != 1)
        return;
    int16_t object = services.GetChildObject(kSelection, 0);
    if (services.GetObjectKind(object) != kKindText)
        return;
    services.BeginTextEdit(object);
    // The variable holds -1 while no text is being edited, so -1 here means that the edit did not
    // start.
    if (services.GetAppGlobalShort(kVarEditedText) == -1)
        return;
    DocumentState* state = ActiveState();
    if (state != nullptr && state->textEditRecord != 0) {
        Handle record = state->textEditRecord;
        services.TEDeactivate(record);
        services.TESetSelection(0, 32000, &record);
        services.TECopy(record);
    }
    // Written even when there was no edit record to copy from, so that later tests of this
    // variable no longer see the edit begun above.
    services.SetAppGlobalShort(kVarEditedText, -1);
}

// The objects' part of a Copy: the placeholder, the native block and the
// formats rendered on demand. False when the native block cannot be made.
bool PutObjectFormats(const ServiceCaller& services, int16_t cut)
{
    ClipboardExchange& exchange = Exchange();
    // One zero byte is enough: _CopyGuides and the paste code only test whether this format is
    // present, and the objects are read from the native format.
    PutOrFree(services, ClipboardFormat(kFormatMardel), services.NewHandle(1, GMEM_DDESHARE | GMEM_ZEROINIT));
    // The block of the previous copy goes first, because its handle is overwritten below.
    FreeNativeBlock();
    uint16_t native = _GetNative(1, kSelection);
    // There are three outcomes: kNativeFailed ends the copy, 0 leaves out the native format but
    // still offers the others, and any other value is the handle kept for rendering.
    if (native == kNativeFailed)
        return false;
    exchange.native = native;
    if (native != 0) {
        // A null handle delays the format: Windows sends WM_RENDERFORMAT to the clipboard's owner
        // window when a program asks for the data.
        SetClipboardData(ClipboardFormat(kFormatNative), 0);
        exchange.rendered[kRenderedNative] = 0;
    }
    // The server's embedded-editing state joins this test with the OLE server.
    DocumentState* state = ActiveState();
    bool titled = state != nullptr && state->filePath[0] != '\0';
    // An object link refers back to the file, so it needs a path, and it is left out after a cut,
    // which takes the objects from the document.
    if (cut == 0 && titled)
        PutOrFree(services, ClipboardFormat(kFormatObjectLink), MakeLinkData());
    // The link data is built a second time because the clipboard owns each block it accepts, so
    // one block cannot serve two formats.
    PutOrFree(services, ClipboardFormat(kFormatOwnerLink), MakeLinkData());
    SetClipboardData(CF_METAFILEPICT, 0);
    SetClipboardData(CF_BITMAP, 0);
    SetClipboardData(CF_DIB, 0);
    // Cleared for each copy, since a flag left at 1 by an earlier one would make
    // _RenderClipboardFormat return without drawing anything.
    exchange.rendered[kRenderedMetafile] = 0;
    exchange.rendered[kRenderedBitmap] = 0;
    exchange.rendered[kRenderedDIB] = 0;
    return true;
}

} // namespace

// The strings are copied without their terminators, which come from the zeroed block. With a path
// of 8 characters and the item "10 20 110 70" (12), the size is 6 + 8 + 12 + 4 = 30: the class
// starts at 0, the path at 7, the item at 16, and bytes 28 and 29 stay zero. With nothing selected
// the item is an empty string.
Handle MakeLinkData()
{
    ServiceCaller services = OleServices();
    DocumentState* state = ActiveState();
    if (services.Entry() == nullptr || state == nullptr)
        return 0;
    char item[64] = "";
    if (services.GetChildObject(kSelection, -1) > 0) {
        // The group's bounds are brought up to date before they are read, or the item could
        // describe an earlier state of the selection.
        services.RecalcGroupBounds(kSelection);
        RECT bounds{};
        services.GetObjectDrawBounds(kSelection, &bounds);
        std::snprintf(item, sizeof item, "%d %d %d %d", bounds.left, bounds.top, bounds.right, bounds.bottom);
    }
    const char* className = "Mardel";
    // The length is bounded by the array, so a path that fills it without a terminator is not read
    // past its end.
    size_t pathLength = strnlen(state->filePath, sizeof state->filePath);
    size_t classLength = std::strlen(className);
    size_t itemLength = std::strlen(item);
    int32_t size = static_cast<int32_t>(classLength + pathLength + itemLength + 4);
    Handle block = services.NewHandle(size, GMEM_DDESHARE | GMEM_ZEROINIT);
    auto* bytes = block != 0 ? static_cast<char*>(services.HLock(block)) : nullptr;
    if (bytes == nullptr) {
        if (block != 0)
            services.DisposeHandle(block);
        return 0;
    }
    std::memcpy(bytes, className, classLength);
    std::memcpy(bytes + classLength + 1, state->filePath, pathLength);
    std::memcpy(bytes + classLength + pathLength + 2, item, itemLength);
    GlobalUnlock(ClipboardHandle(block));
    return block;
}

// The special cases come first, and each returns when it has done the copy; a 0 from the paint or
// the point routine lets the next kind be tried. Whole objects, or the text being edited, are what
// remains.
int16_t _CopyMRSNative(int16_t cut, int16_t kind)
{
    ServiceCaller services = OleServices();
    if (services.Entry() == nullptr)
        return 0;
    // The word is 0 for a cut and 1 for a copy. It is passed by address before the exchange, so
    // the closing notice carries whatever value it has afterwards.
    int16_t word = cut != 0 ? 0 : 1;
    NotifyBeforeExchange(&word);
    FreeScrapCopies();
    if (kind == 1) {
        CopyTextAsScrap();
        NotifyAfterExchange(word);
        return 1;
    }
    // No closing notice is sent here, because _CopyGuides sends its own when it succeeds.
    if (kind == 2) {
        _CopyGuides();
        return 1;
    }
    if (CopyPaintSelection(cut) != 0) {
        NotifyAfterExchange(word);
        return 1;
    }
    // This routine also sends its own closing notice, unlike the paint copy above.
    if (CopyPointsToClipboard(cut) != 0)
        return 1;

    // Read before CopySingleTextObject runs, because that sets the variable to -1.
    bool textEditing = services.GetAppGlobalShort(kVarEditedText) != -1;
    bool copied = false;
    if (OpenClipboard(OleState().mainWindow)) {
        EmptyClipboard();
        // With owner display the window that owns the clipboard draws the contents in a clipboard
        // viewer, so there is no data to hand over.
        SetClipboardData(CF_OWNERDISPLAY, 0);
        // While text is being edited no object formats are offered; the text command further down
        // does the copying.
        copied = textEditing || PutObjectFormats(services, cut);
        if (copied) {
            _CopyRulers(0);
        } else {
            // Formats put before the failure, such as the placeholder, must not remain, or a later
            // paste would find them without native data.
            Exchange().native = 0;
            EmptyClipboard();
        }
        CloseClipboard();
    }
    if (!copied) {
        // Shown after CloseClipboard, so that the clipboard is not held while the message box
        // waits.
        ShowLibraryMessage(kCopyFailed, MB_OK);
        NotifyAfterExchange(word);
        return 0;
    }
    CopySingleTextObject(services);
    if (textEditing) {
        // The command reads no attribute for Cut and Copy, but wants a record.
        TextAttributes unused{};
        if (cut != 0) {
            services.BeginUndo(kUndoTyping);
            services.TextEditCommand(kTextCut, &unused);
        } else {
            services.TextEditCommand(kTextCopy, &unused);
        }
    } else if (cut != 0) {
        // The objects can go now, because the delayed pictures are drawn from the native block and
        // not from the drawing.
        services.ClearCommand();
    }
    NotifyAfterExchange(word);
    return 1;
}

void _CopyRulers(int16_t ownClipboard)
{
    ServiceCaller services = OleServices();
    if (services.Entry() == nullptr)
        return;
    if (ownClipboard != 0) {
        if (!OpenClipboard(OleState().mainWindow)) {
            ShowLibraryMessage(kCopyRulersFailed, MB_OK);
            return;
        }
        EmptyClipboard();
    }
    uint8_t record[kRulerRecordBytes] = {};
    services.AccessAppGlobal(kVarRulerRecord, record, 0);
    Handle block = HandleWithBytes(services, record, kRulerRecordBytes);
    // Once the clipboard accepts the block it owns it; otherwise the block is still ours and is
    // freed below.
    bool put = block != 0 && SetClipboardData(ClipboardFormat(kFormatRulers), ClipboardHandle(block)) != 0;
    if (ownClipboard != 0)
        CloseClipboard();
    if (!put) {
        if (block != 0)
            services.DisposeHandle(block);
        ShowLibraryMessage(kCopyRulersFailed, MB_OK);
    }
}

void _CopyGuides()
{
    ServiceCaller services = OleServices();
    if (services.Entry() == nullptr)
        return;
    if (!OpenClipboard(OleState().mainWindow)) {
        ShowLibraryMessage(kCopyGuidesFailed, MB_OK);
        return;
    }
    // A guides copy made after an object copy joins it.
    if (!IsClipboardFormatAvailable(ClipboardFormat(kFormatMardel)))
        EmptyClipboard();
    // The variable holds the address of the guides; when it is null no block is made and the copy
    // is reported as failed.
    const auto* guides = reinterpret_cast<const uint8_t*>(services.GetAppGlobalLong(kVarGuides));
    Handle block = guides != nullptr ? HandleWithBytes(services, guides, kGuideBytes) : 0;
    bool put = block != 0 && SetClipboardData(ClipboardFormat(kFormatGuides), ClipboardHandle(block)) != 0;
    CloseClipboard();
    if (!put) {
        if (block != 0)
            services.DisposeHandle(block);
        ShowLibraryMessage(kCopyGuidesFailed, MB_OK);
        return;
    }
    NotifyAfterExchange(1);
}

void _CopyColors()
{
    ServiceCaller services = OleServices();
    if (services.Entry() == nullptr || services.GetAppGlobalShort(kVarSelectionState) != kSelectionHasObjects)
        return;
    int16_t count = services.GetChildObject(kSelection, -1);
    if (count <= 0)
        return;
    // Each object takes 92 bytes, its fore colour followed directly by its back colour, in
    // selection order. Three objects need 276 bytes, and the third pair starts at 184.
    Handle block = services.NewHandle(count * kColorPairBytes, GMEM_DDESHARE | GMEM_ZEROINIT);
    auto* bytes = block != 0 ? static_cast<uint8_t*>(services.HLock(block)) : nullptr;
    bool put = false;
    if (bytes != nullptr) {
        for (int16_t i = 0; i < count; ++i) {
            int16_t object = services.GetChildObject(kSelection, i);
            ColorStruct fore{};
            ColorStruct back{};
            services.GetObjectForeColor(object, &fore);
            services.GetObjectBackColor(object, &back);
            std::memcpy(bytes + i * kColorPairBytes, &fore, sizeof fore);
            std::memcpy(bytes + i * kColorPairBytes + sizeof fore, &back, sizeof back);
        }
        // The block is complete and unlocked before the clipboard is opened, which keeps the time
        // the clipboard is held short.
        GlobalUnlock(ClipboardHandle(block));
        // The colours join whatever the clipboard holds.
        if (OpenClipboard(OleState().mainWindow)) {
            put = SetClipboardData(ClipboardFormat(kFormatColors), ClipboardHandle(block)) != 0;
            CloseClipboard();
        }
    }
    if (!put) {
        if (block != 0)
            services.DisposeHandle(block);
        ShowLibraryMessage(kCopyColorsFailed, MB_OK);
    }
}

int16_t CopyPointsToClipboard(int16_t cut)
{
    ServiceCaller services = OleServices();
    if (services.AllSelectedInPointEdit() == 0 || services.AnyPointEdit() == 0)
        return 0;
    Handle block = services.CopySelectedAnchorRuns();
    if (block == 0)
        return 0;
    int16_t word = cut != 0 ? 0 : 1;
    if (!OpenClipboard(OleState().mainWindow)) {
        services.DisposeHandle(block);
        NotifyAfterExchange(word);
        ShowLibraryMessage(kCopyPointsFailed, MB_OK);
        return 0;
    }
    EmptyClipboard();
    PutOrFree(services, ClipboardFormat(kFormatBezierPoints), block);
    CloseClipboard();
    // The old area is invalidated while the points still shape the object, and the object is
    // redrawn once they are gone; swapping these steps would lose the old extent.
    if (cut != 0) {
        services.RedrawSelectionHandles();
        services.InvalidateObject(kSelection);
        services.DeleteSelectedPoints();
        services.RedrawObject(kSelection);
        services.RedrawSelectionHandles();
    }
    NotifyAfterExchange(word);
    return 1;
}

void CopyTextAsScrap()
{
    ServiceCaller services = OleServices();
    DocumentState* state = ActiveState();
    if (services.Entry() == nullptr || state == nullptr || services.GetAppGlobalShort(kVarSelectionState) == -1)
        return;
    // A reference to the shared handle, so the assignments below replace the handle itself. After
    // a successful copy it stays allocated until the next call frees it.
    Handle& gathered = GatheringHandle();
    if (gathered != 0)
        services.DisposeHandle(gathered);
    gathered = services.NewHandleMoveable(0);
    bool copied = false;
    // The clipboard is opened last, so a selection without text leaves its present contents alone.
    if (gathered != 0 && GatherSelectionText(kSelection) > 0 && OpenClipboard(OleState().mainWindow)) {
        EmptyClipboard();
        CloseClipboard();
        int32_t length = services.GetHandleSize(gathered);
        copied = _PutScrap(length, kScrapText, services.HLock(gathered)) == 0;
    }
    if (!copied) {
        if (gathered != 0)
            services.DisposeHandle(gathered);
        // Cleared after freeing, or the next call would dispose of the same handle again.
        gathered = 0;
        ShowLibraryMessage(kCopyFailed, MB_OK);
    }
}

int16_t _ClipboardDataExists()
{
    // A clipboard that another program holds open gives 0, the same answer as an empty one.
    if (!OpenClipboard(OleState().mainWindow))
        return 0;
    int count = CountClipboardFormats();
    CloseClipboard();
    return count != 0 ? 1 : 0;
}

} // namespace mrsole
