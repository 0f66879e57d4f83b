/*
 * Offers the pasteable clipboard formats in a dialog and pastes the one picked. InitPasteSpecial
 * fills the list box and notes the format of each added row in the state that PasteSpecialState
 * returns; the dialog ends with the chosen row number, and PasteSpecialFormat looks the format up
 * after the dialog has closed. That state therefore has to outlive the dialog, and the next run
 * clears it first. The subclass procedure turns a double click in the list into a press of the
 * Paste button. A link is pasted from inside the dialog, which then ends like a cancelled one.
 */
#include "mrsole/paste_special.h"

#include <cstring>
#include <string>


#include "mrsole/clipboard_paste.h"
#include "mrsole/clipboard_state.h"
#include "mrsole/ole_core.h"
#include "mrsole/ole_objects.h"
#include "mrsole/paint_paste.h"
#include "mrsole/paste_importers.h"
#include "mrsole/registration.h"
#include "win/global_memory.h"
#include "win/module.h"
#include "win/user.h"
#include "win/user_clipboard.h"
#include "win/user_controls.h"
#include "win/user_dialog.h"

namespace mrsole {

namespace {

constexpr int16_t kSelection = 1;
constexpr int16_t kUndoCreate = 5;
constexpr int16_t kPasteWord = 2;
constexpr int32_t kVarUndoKind = 74;
constexpr UINT kPasteFailed = 9019;

constexpr UINT kMardelObjectsName = 11003;
constexpr UINT kSourceMardel = 11004;
constexpr UINT kSourceOther = 11005;
constexpr UINT kPasteLinkFailed = 9028;

struct NamedFormat {
    UINT format;
    UINT name;
};

// The list's name of a format this program pastes; 0 for the others.
UINT EntryName(UINT format)
{
    // ClipboardFormat supplies some of these ids at run time, so the table is built on each call.
    const NamedFormat names[] = {
        {ClipboardFormat(kFormatMardel), kMardelObjectsName},
        {CF_METAFILEPICT, 9020},
        {CF_DIB, 9021},
        {CF_BITMAP, 9024},
        {CF_TEXT, 9022},
        {ClipboardFormat(kFormatGuides), 9026},
        {ClipboardFormat(kFormatBezierPoints), 9027},
        {ClipboardFormat(kFormatLasso), 9023},
    };
    for (const NamedFormat& named : names)
        if (named.format == format)
            return named.name;
    // AddPasteSpecialEntry leaves out a format with name 0. OwnerLink is such a format, so the
    // enumeration does not list it again beside the row AddOwnerLinkEntry made.
    return 0;
}

void AddPasteSpecialEntry(HWND dialog, UINT format)
{
    PasteSpecialList& list = PasteSpecialState();
    UINT name = EntryName(format);
    if (name == 0 || list.count >= kMaxPasteSpecialEntries)
        return;
    char text[80];
    LibraryString(name, text, sizeof text);
    HWND box = GetDlgItem(dialog, kFormatList);
    auto index = static_cast<int16_t>(SendMessage(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    // LB_ADDSTRING answers with a negative number when it fails; no format is then stored and the
    // count stays.
    if (index < 0 || index >= kMaxPasteSpecialEntries)
        return;
    // Keyed by the row number the box returned, because the dialog later reports the selection by
    // row.
    list.formats[index] = format;
    ++list.count;
    if (format == ClipboardFormat(kFormatMardel)) {
        LibraryString(kSourceMardel, text, sizeof text);
        SetDlgItemText(dialog, kSourceText, text);
    }
}

// The OwnerLink entry: the readable name of the object's class, its source
// beside "Source:".
void AddOwnerLinkEntry(HWND dialog, UINT format)
{
    PasteSpecialList& list = PasteSpecialState();
    // The clipboard keeps ownership of this handle, so it is not freed here.
    HANDLE data = GetClipboardData(format);
    const auto* bytes = data != 0 ? static_cast<const char*>(GlobalLock(data)) : nullptr;
    if (bytes == nullptr || list.count >= kMaxPasteSpecialEntries) {
        ShowLibraryMessage(9011, MB_OK);
        return;
    }
    // class, document and item, each NUL-terminated, read within the block.
    std::string strings[3];
    size_t size = GlobalSize(data);
    size_t at = 0;
    // For the 6 bytes A, NUL, B, NUL, C, NUL the position goes 0, 2, 4, 6. A string without its
    // NUL ends at the block's end, which puts the position past the size and leaves the remaining
    // strings empty.
    for (std::string& text : strings) {
        size_t length = at < size ? strnlen(bytes + at, size - at) : 0;
        text.assign(at < size ? bytes + at : "", length);
        at += length + 1;
    }
    GlobalUnlock(data);
    char readable[300] = "";
    // The class name is cut to 250 characters for the lookup. The buffer starts as an empty
    // string, so it is readable even if the lookup writes nothing.
    QueryRegValue(readable, strings[0].substr(0, 250).c_str());
    HWND box = GetDlgItem(dialog, kFormatList);
    auto index = static_cast<int16_t>(SendMessage(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(readable)));
    if (index < 0 || index >= kMaxPasteSpecialEntries)
        return;
    list.formats[index] = format;
    list.linkEntry = index;
    ++list.count;
    if (!strings[0].empty()) {
        char source[80];
        LibraryString(kSourceOther, source, sizeof source);
        SetDlgItemText(dialog, kSourceText, (std::string(source) + " " + readable).c_str());
    }
    if (!strings[1].empty()) {
        // The folder is dropped: C:\DOCS\PLAN.DOC shows as PLAN.DOC, followed by the item. A name
        // without a backslash is shown whole.
        size_t slash = strings[1].find_last_of('\\');
        std::string file = slash == std::string::npos ? strings[1] : strings[1].substr(slash + 1);
        SetDlgItemText(dialog, kSourceDocumentText, (file + " " + strings[2]).c_str());
    }
}

void InitPasteSpecial(HWND dialog)
{
    PasteSpecialList& list = PasteSpecialState();
    // Clears the rows of an earlier run; linkEntry becomes -1, which matches no row.
    list = PasteSpecialList{};
    HWND box = GetDlgItem(dialog, kFormatList);
    // Saved before the swap, because the new procedure passes messages on through it from the
    // first one it gets.
    list.listProc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(box, GWL_WNDPROC));
    SetWindowLongPtr(box, GWL_WNDPROC, reinterpret_cast<intptr_t>(&LISTBOXSUBCLASSPROC));
    EnableWindow(GetDlgItem(dialog, kPasteLinkButton), FALSE);
    if (!OpenClipboard(OleState().mainWindow)) {
        ShowLibraryMessage(9010, MB_OK);
        return;
    }
    // Data of another OLE server: its object first, and a link when it offers one.
    UINT ownerLink = ClipboardFormat(kFormatOwnerLink);
    if (IsClipboardFormatAvailable(ownerLink) && !IsClipboardFormatAvailable(ClipboardFormat(kFormatMardel))) {
        AddOwnerLinkEntry(dialog, ownerLink);
        if (IsClipboardFormatAvailable(ClipboardFormat(kFormatObjectLink))) {
            // LB_SETCURSEL sends no LBN_SELCHANGE, so the button must already be right for row 0,
            // which is selected below. This entry is added before the enumerated ones for the same
            // reason.
            EnableWindow(GetDlgItem(dialog, kPasteLinkButton), TRUE);
            list.pasteLinkAllowed = 1;
        }
    }
    // The clipboard must be open for this walk; 0 asks for the first format and also comes back
    // after the last.
    for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format))
        AddPasteSpecialEntry(dialog, format);
    CloseClipboard();
    SendMessage(box, LB_SETCURSEL, 0, 0);
}

void EndWithSelection(HWND dialog)
{
    auto index = static_cast<int>(SendDlgItemMessage(dialog, kFormatList, LB_GETCURSEL, 0, 0));
    // Without a selection LB_GETCURSEL gives a negative number, and the dialog then ends like a
    // cancelled one.
    EndDialog(dialog, index >= 0 ? index : -1);
}

// The importers return an object id or a flag; either way nonzero counts as pasted. The formats
// tested are those of EntryName plus OwnerLink, so a format added there needs a branch here.
bool PasteFormat(UINT format)
{
    if (format == ClipboardFormat(kFormatMardel))
        return _PasteMRSNative(kSelection) != 0;
    // 1 asks for the object; the Paste Link button calls the same function with 0.
    if (format == ClipboardFormat(kFormatOwnerLink))
        return PasteOleObject(1) != 0;
    if (format == CF_METAFILEPICT)
        return PasteMetafileObject(1) != 0;
    if (format == CF_DIB)
        return PasteDIB(1) != 0;
    if (format == CF_BITMAP)
        return PasteBitmap(1) != 0;
    if (format == CF_TEXT)
        return PasteTextObject(1) != 0;
    if (format == ClipboardFormat(kFormatGuides))
        return PasteGuides() != 0;
    if (format == ClipboardFormat(kFormatBezierPoints))
        return PasteBezierPoints() != 0;
    if (format == ClipboardFormat(kFormatLasso))
        return PasteSpecialLasso() != 0;
    return false;
}

} // namespace

PasteSpecialList& PasteSpecialState()
{
    static PasteSpecialList list;
    return list;
}

int16_t PasteSpecialFormat(int16_t index)
{
    ServiceCaller services = OleServices();
    PasteSpecialList& list = PasteSpecialState();
    int16_t word = kPasteWord;
    NotifyBeforeExchange(&word);
    // An index outside the list gives format 0, which takes the ordinary failure path, so the two
    // exchange notices stay paired.
    UINT format = index >= 0 && index < list.count ? list.formats[index] : 0;
    services.BeginUndo(kUndoCreate);
    bool pasted = format != 0 && PasteFormat(format);
    // The undo record is made only while the kind set by BeginUndo still stands after the import.
    // If the recording fails, the whole paste is reported as failed.
    if (pasted && services.GetAppGlobalShort(kVarUndoKind) == kUndoCreate)
        pasted = RecordPasteForUndo();
    NotifyAfterExchange(kPasteWord);
    if (!pasted) {
        ShowLibraryMessage(kPasteFailed, MB_OK);
        return 1;
    }
    return 0;
}

int16_t _PasteSpecial(int16_t variant)
{
    if (OleServices().Entry() == nullptr)
        return 0;
    auto instance = static_cast<HINSTANCE>(GetModuleHandle("MRSOLE"));
    if (OleState().instance != 0)
        instance = OleState().instance;
    int chosen = DialogBox(instance, MAKEINTRESOURCE(kPasteSpecialDialog), OleState().mainWindow, FNPASTESPECIAL);
    // Negative covers Cancel, no selection, a finished Paste Link and a dialog that could not be
    // opened. None of them has anything left to paste.
    if (chosen < 0)
        return 0;
    if (PasteSpecialFormat(static_cast<int16_t>(chosen)) != 0)
        return 1;
    if (variant == kVariantAndPlace) {
        PlaceByRubberBand();
        return 0;
    }
    POINT corner{};
    // In this variant the object keeps the place it was pasted at: its own top left corner is
    // passed on, with 0 as the flag. The others pass a zero point and 1.
    if (variant == kVariantInPosition) {
        RECT bounds{};
        OleServices().GetObjectDrawBounds(kSelection, &bounds);
        corner = POINT{bounds.left, bounds.top};
    }
    PlaceObjectAt(corner, variant == kVariantInPosition ? 0 : 1, kSelection);
    return 0;
}

BOOL FNPASTESPECIAL(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    PasteSpecialList& list = PasteSpecialState();
    switch (message) {
    case WM_INITDIALOG:
        InitPasteSpecial(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (wParam) {
        case kPasteButton:
            EndWithSelection(dialog);
            return TRUE;
        case kPasteLinkButton:
            // The link is pasted at once, so the dialog ends with -1 to keep _PasteSpecial from
            // pasting again.
            if (PasteOleObject(0) == 0)
                ShowLibraryMessage(kPasteLinkFailed, MB_OK);
            EndDialog(dialog, -1);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, -1);
            return TRUE;
        case kFormatList:
            // The control id comes in wParam and the notification code in the high word of lParam,
            // the 16-bit Windows packing.
            if (HIWORD(lParam) == LBN_SELCHANGE) {
                auto index = static_cast<int16_t>(SendDlgItemMessage(dialog, kFormatList, LB_GETCURSEL, 0, 0));
                EnableWindow(GetDlgItem(dialog, kPasteLinkButton),
                             index == list.linkEntry && list.pasteLinkAllowed != 0 ? TRUE : FALSE);
            }
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

LRESULT LISTBOXSUBCLASSPROC(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC previous = PasteSpecialState().listProc;
    // With swapped mouse buttons the user's main button arrives as the right one.
    UINT primary = GetSystemMetrics(SM_SWAPBUTTON) != 0 ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK;
    if (message == primary) {
        RECT item{};
        SendMessage(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
        int height = item.bottom - item.top;
        auto y = static_cast<int16_t>(HIWORD(lParam));
        // Rows share one height, so with 16 units a click at y 40 falls in visible row 2; if row 3
        // is at the top, row 5 gets selected. A height of 0 gives -1 and no selection.
        int row = height > 0 ? y / height : -1;
        auto count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
        if (row >= 0 && row < count) {
            auto top = static_cast<int>(SendMessage(list, LB_GETTOPINDEX, 0, 0));
            SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(top + row), 0);
            // EndDialog, reached through this message, only marks the dialog as ending, so the
            // list window still exists when the call returns.
            SendMessage(GetParent(list), WM_COMMAND, kPasteButton, 0);
        }
        return 0;
    }
    return previous != nullptr ? CallWindowProc(previous, list, message, wParam, lParam)
                               : DefWindowProc(list, message, wParam, lParam);
}

} // namespace mrsole
