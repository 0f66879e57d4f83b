// The per-dialog record of "FancyDialogBoxClass" dialogs: building it from the
// dialog's children, binding controls, parameter texts, the class procedure
// and the teardown.
#include "shell/dialogs/fancy_dialog.h"

#include <climits>
#include <cstddef>
#include <cstring>
#include <strings.h>

#include "render/interface_services_combo.h"
#include "shell/app/help.h"
#include "shell/app/interface_drawing.h"
#include "shell/dialogs/dialog_geometry.h"
#include "shell/dialogs/fancy_controls.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

constexpr int kClassNameLength = 20;
constexpr int kParentClassNameLength = 50;
constexpr uint16_t kStaticFormatLast = 0x0604;
constexpr int kPopupStringLength = 80;
constexpr int kMaxPopupRows = 17;
constexpr int16_t kUnitStringFirst = 310;
constexpr int16_t kUnitStringCount = 5;
constexpr int16_t kHelpButtonId = 998;
// Stored layout sizes of the record, which bound its entry count.
constexpr int32_t kStoredHeadSize = 46;
// These two sizes serve the limit check in InitFancyDialog and nothing else; the real allocation
// uses the size of the structures. With them a dialog can have at most 2182 entries: 46 + 2182 *
// 30 is 65506, while one more gives 65536 and exceeds kHandleLimit.
constexpr int32_t kStoredEntrySize = 30;
constexpr int32_t kHandleLimit = 65535;

// Compares without regard to case, after cutting the window's class name to `length` characters.
// `length` must stay below the 64 bytes of the buffer and be no shorter than `name`, or a true
// match is missed. A zero window, or one whose class can't be read, counts as no match.
bool HasClass(HWND window, const char* name, int length)
{
    char buffer[64] = {0};
    if (window == 0 || GetClassName(window, buffer, length + 1) <= 0)
        return false;
    return strcasecmp(buffer, name) == 0;
}

uint8_t KindOf(uint16_t kindWord)
{
    return static_cast<uint8_t>(kindWord & 0xFF);
}

// With the low byte fixed to the static kind, the upper bound admits formats 0 to 6: 0x0604 has a
// template, 0x0704 and 0x0804 do not. For a bound control that passes, rangeLow is the handle of
// the template and not a number.
bool IsStaticWithTemplate(uint16_t kindWord)
{
    return KindOf(kindWord) == kFancyStatic && kindWord <= kStaticFormatLast;
}

// The two passes over the dialog's direct children.
struct ChildScan {
    HWND dialog = 0;
    // Starting at the opposite ends of the range lets the first child replace both values. `any`
    // tells a dialog without children apart, since these start values must then not be used.
    int16_t firstId = SHRT_MAX;
    int16_t largestId = SHRT_MIN;
    int16_t comboCount = 0;
    bool any = false;
};

// EnumChildWindows also visits grandchildren, such as the edit inside a combo box, so the parent
// test keeps them out of the id range. Combo boxes are counted because each one needs a second
// entry for its edit.
BOOL COUNTCHILDPROC(HWND child, LPARAM lParam)
{
    auto* scan = reinterpret_cast<ChildScan*>(lParam);
    if (GetParent(child) != scan->dialog)
        return TRUE;
    // Ids are read as signed 16-bit numbers, so a static with id 65535 counts as -1 and moves the
    // start of the entry array down to -1.
    int16_t id = static_cast<int16_t>(GetWindowWord(child, GWW_ID));
    scan->any = true;
    if (id < scan->firstId)
        scan->firstId = id;
    if (id > scan->largestId)
        scan->largestId = id;
    if (HasClass(child, "ComboBox", kClassNameLength))
        ++scan->comboCount;
    return TRUE;
}

struct InitScan {
    HWND dialog = 0;
    FANCYDIALOGINFO* info = nullptr;
    int16_t group = 0;
    int16_t groupBase = 0;
    int32_t nextExtra = 0;  // the next free extra entry, from the end down
};

// Second pass, run once the entries exist: it numbers the groups in child order and ties each
// combo box to an extra entry. The extras are handed out from the end: with ids 1 to 10 and two
// combo boxes there are 12 entries, the first combo box gets index 11 and the second index 10,
// which stand for ids 12 and 11.
BOOL INITCHILDPROC(HWND child, LPARAM lParam)
{
    auto* scan = reinterpret_cast<InitScan*>(lParam);
    if (GetParent(child) != scan->dialog)
        return TRUE;
    FANCYDIALOGINFO* info = scan->info;
    int16_t id = static_cast<int16_t>(GetWindowWord(child, GWW_ID));
    FancyControlEntry* entry = FancyEntryOfId(info, id);
    if (entry == nullptr)
        return TRUE;
    // A child with WS_GROUP opens a new group, and its id becomes the base for the buttons that
    // follow. A radio button's value is later counted from this base.
    if (GetWindowLong(child, GWL_STYLE) & WS_GROUP) {
        ++scan->group;
        scan->groupBase = id;
    }
    // Children ahead of the first WS_GROUP belong to group 1 as well, so a group number of 0
    // remains only on entries that no child was matched to.
    if (scan->group == 0)
        scan->group = 1;
    entry->groupNumber = scan->group;
    if (HasClass(child, "Button", kClassNameLength))
        entry->rangeLow = scan->groupBase;
    if (HasClass(child, "ComboBox", kClassNameLength) && scan->nextExtra >= 0) {
        int32_t own = id - info->firstId;
        FancyControlEntry* extra = &info->entries[scan->nextExtra];
        // The two entries point at each other by index into the array, not by control id; firstId
        // has to be added to get an id. The field is shared with the bitmap handle of other kinds,
        // so code that touches it must look at the kind first.
        entry->bitmapOrLink = static_cast<uint16_t>(scan->nextExtra);
        extra->bitmapOrLink = static_cast<uint16_t>(own);
        extra->groupNumber = scan->group;
        --scan->nextExtra;
    }
    return TRUE;
}

struct NthScan {
    HWND parent = 0;
    int16_t wanted = 0;
    int16_t seen = 0;
    HWND found = 0;
};

BOOL GETCHILDPROC(HWND child, LPARAM lParam)
{
    auto* scan = reinterpret_cast<NthScan*>(lParam);
    if (GetParent(child) != scan->parent)
        return TRUE;
    ++scan->seen;
    // A wanted number of 0 matches no child, so the enumeration runs to its end and `seen` becomes
    // the count of direct children.
    if (scan->wanted > 0 && scan->seen == scan->wanted) {
        scan->found = child;
        return FALSE;
    }
    return TRUE;
}

WNDPROC KindProcedure(int kind)
{
    // The order of this table must follow the kind numbers, because the low byte of a kind word
    // indexes it through kindProcs. There is no range check here; BindFancyControl turns away
    // larger kinds.
    static const WNDPROC procs[kFancyKindCount] = {FANCYBUTTONPROC, FANCYDRAWPROC, FANCYPOPUPPROC,
                                                   FANCYEDITPROC,   FANCYSTATICPROC, FANCYARROWPROC};
    return procs[kind];
}

// The control window an entry stands for: the dialog's child of that id, or
// for a combo box's extra entry the combo box's edit.
HWND EntryWindow(HWND dialog, FANCYDIALOGINFO* info, int16_t id)
{
    // A real child wins. The ids of extra entries lie past the largest child id, so for them this
    // lookup fails and the link leads back to the combo box, whose first child is taken as the
    // edit.
    HWND control = GetDlgItem(dialog, id);
    if (control != 0)
        return control;
    FancyControlEntry* entry = FancyEntryOfId(info, id);
    if (entry == nullptr || info->entryCount <= 0)
        return 0;
    int16_t comboId = static_cast<int16_t>(info->firstId + entry->bitmapOrLink);
    FancyControlEntry* combo = FancyEntryOfId(info, comboId);
    if (combo == nullptr || combo == entry)
        return 0;
    HWND comboWindow = GetDlgItem(dialog, comboId);
    if (comboWindow == 0 || !HasClass(comboWindow, "ComboBox", kClassNameLength))
        return 0;
    return GetNthChildWindow(comboWindow, 1);
}

// In a plain text field rangeLow is the greatest number of characters, with negative values taken
// as 0. Formats 1, 7 and 8 get 5 characters and formats 2 to 6 get 15, enough for a sign, a
// decimal point and digits. Other formats keep the control's own limit.
void LimitEditText(HWND control, uint16_t kindWord, int32_t rangeLow)
{
    WPARAM limit = 0;
    uint8_t format = static_cast<uint8_t>(kindWord >> 8);
    if (kindWord == 0x0003 || kindWord == 0x1003)
        limit = static_cast<WPARAM>(rangeLow < 0 ? 0 : rangeLow);
    else if (format == 1 || format == 7 || format == 8)
        limit = 5;
    else if (format >= 2 && format <= 6)
        limit = 15;
    else
        return;
    SendMessage(control, EM_LIMITTEXT, limit, 0);
}

// A copy of the static's text, terminator included, as its template.
Handle SaveStaticTemplate(HWND control)
{
    int length = GetWindowTextLength(control);
    if (length < 0)
        length = 0;
    // The extra byte makes even an empty text give a real handle, so a nonzero rangeLow is a
    // dependable sign that a template exists. The handle passes to the entry and is freed in
    // FreeFancyDialogInfo.
    Handle text = NewHandle(length + 1, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (text == 0)
        return 0;
    auto* bytes = static_cast<char*>(HLock(text));
    if (bytes == nullptr) {
        DisposeHandle(text);
        return 0;
    }
    GetWindowText(control, bytes, length + 1);
    return text;
}

BOOL BindRadioGroupChild(HWND child, LPARAM lParam);

struct RadioBinding {
    HWND dialog;
    FANCYDIALOGINFO* info;
    int16_t group;
    void* valuePointer;
};

// Every radio button of the group gets the same binding and the button
// procedure.
void BindRadioGroup(HWND dialog, FANCYDIALOGINFO* info, int16_t group, void* valuePointer)
{
    // The binding can live on the stack because EnumChildWindows has finished with it when it
    // returns.
    RadioBinding binding{dialog, info, group, valuePointer};
    EnumChildWindows(dialog, BindRadioGroupChild, reinterpret_cast<LPARAM>(&binding));
}

BOOL BindRadioGroupChild(HWND child, LPARAM lParam)
{
    auto* binding = reinterpret_cast<RadioBinding*>(lParam);
    if (GetParent(child) != binding->dialog || !HasClass(child, "Button", kClassNameLength))
        return TRUE;
    FancyControlEntry* entry =
        FancyEntryOfId(binding->info, static_cast<int16_t>(GetWindowWord(child, GWW_ID)));
    if (entry == nullptr || entry->groupNumber != binding->group)
        return TRUE;
    // The low four style bits hold the button type. Push buttons and check boxes that share the
    // group number are left alone, so they can have bindings of their own.
    DWORD kind = static_cast<DWORD>(GetWindowLong(child, GWL_STYLE)) & 0x0F;
    if (kind != BS_RADIOBUTTON && kind != BS_AUTORADIOBUTTON)
        return TRUE;
    entry->valuePointer = binding->valuePointer;
    entry->kindWord = kFancyRadioGroup;
    entry->kindProc = binding->info->kindProcs[kFancyButton];
    WNDPROC current = reinterpret_cast<WNDPROC>(GetWindowLongPtr(child, GWL_WNDPROC));
    // The first procedure found is kept and later binds don't replace it. Saving the kind
    // procedure as the original would make it call itself when it passes a message on.
    if (entry->savedProc == nullptr && current != entry->kindProc)
        entry->savedProc = current;
    SetWindowLongPtr(child, GWL_WNDPROC, reinterpret_cast<intptr_t>(entry->kindProc));
    return TRUE;
}

// Copies `text` into the handle kept in `slot`: null leaves it, "" frees it.
void CopyStringToHandle(Handle* slot, const char* text)
{
    if (text == nullptr)
        return;
    size_t length = strlen(text);
    if (length == 0) {
        if (*slot != 0)
            DisposeHandle(*slot);
        *slot = 0;
        return;
    }
    // The handle holds the bare characters, at most 255, without a terminator; its size is the
    // length of the text. GetFancyParamText depends on this and adds the terminator itself.
    if (length > 255)
        length = 255;
    if (*slot == 0) {
        *slot = NewHandle(static_cast<int32_t>(length), GMEM_MOVEABLE);
        if (*slot == 0)
            return;
    } else if (SetHandleSize(slot, static_cast<int32_t>(length)) != 0) {
        return;
    }
    auto* bytes = static_cast<char*>(HLock(*slot));
    if (bytes != nullptr)
        memcpy(bytes, text, length);
}

// Undoes the binding while the child windows still exist: original procedures go back first, then
// bitmaps, templates, brush and texts are freed. A second call finds no record and does nothing.
void FreeFancyDialogInfo(HWND dialog)
{
    FANCYDIALOGINFO* info = GetFancyDialogInfo(dialog);
    if (info == nullptr)
        return;
    // Detaching the record first means that a message arriving during the teardown finds no record
    // through GetFancyDialogInfo, rather than one that is half freed.
    SetWindowLongPtr(dialog, kFancyInfoOffset, 0);
    // Procedure instances are the procedures themselves here: nothing to free.
    for (int32_t number = 0; number < info->entryCount; ++number) {
        FancyControlEntry* entry = &info->entries[number];
        int16_t id = static_cast<int16_t>(info->firstId + number);
        HWND control = GetDlgItem(dialog, id);
        // The edit of a combo box can't be found by its id, so its procedure is restored here
        // through the link. An index of 0 can serve as "no link" because the extra entries come
        // after at least the combo box's own entry.
        if (control != 0 && HasClass(control, "ComboBox", kClassNameLength) && entry->bitmapOrLink != 0) {
            FancyControlEntry* extra = FancyEntryOfId(info, static_cast<int16_t>(info->firstId + entry->bitmapOrLink));
            HWND edit = GetNthChildWindow(control, 1);
            if (extra != nullptr && edit != 0 && extra->savedProc != nullptr)
                SetWindowLongPtr(edit, GWL_WNDPROC, reinterpret_cast<intptr_t>(extra->savedProc));
            if (extra != nullptr)
                extra->savedProc = nullptr;
            // The link is cleared so that the bitmap code below can't take an index for a bitmap
            // handle.
            entry->bitmapOrLink = 0;
        }
        if (control != 0 && entry->savedProc != nullptr)
            SetWindowLongPtr(control, GWL_WNDPROC, reinterpret_cast<intptr_t>(entry->savedProc));
        uint8_t kind = KindOf(entry->kindWord);
        // Just the bitmaps that BindFancyControl loaded are marked as owned there. For popups and
        // edits the field is a link, so it is not deleted.
        if (entry->bitmapOwned && entry->bitmapOrLink != 0 && kind != kFancyPopup && kind != kFancyEdit)
            DeleteObject(static_cast<HBITMAP>(entry->bitmapOrLink));
        if (IsStaticWithTemplate(entry->kindWord) && entry->kindProc != nullptr && entry->rangeLow != 0)
            DisposeHandle(static_cast<Handle>(entry->rangeLow));
    }
    if (info->windowBrush)
        DeleteObject(info->windowBrush);
    for (Handle text : info->paramStrings) {
        if (text != 0)
            DisposeHandle(text);
    }
    // This goes last, since `info` points into the block that is freed here.
    DisposeHandle(info->self);
}

// The menu strip of a pop-up dialog with a menu, drawn where a caption would
// be, then the frame without the caption.
LRESULT PaintMenuStrip(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    RECT client{};
    GetClientRect(dialog, &client);
    RectClientToScreen(dialog, &client);
    HDC dc = GetWindowDC(GetDesktopWindow());
    if (dc != 0) {
        // The wParam of WM_NCPAINT can be 1 for the whole frame instead of a region handle, so it
        // is tested before it is used for clipping.
        if (IsGDIObject(reinterpret_cast<HGDIOBJ>(wParam)))
            SelectClipRgn(dc, reinterpret_cast<HRGN>(wParam));
        // The strip lies outside the client area, so it is painted in screen coordinates on the
        // desktop's DC. With a client top of 100 and a menu height of 20 it covers rows 79 to 98,
        // and the line under it is drawn on row 98.
        RECT strip{client.left, static_cast<int16_t>(client.top - 1 - GetSystemMetrics(SM_CYMENU)),
                   client.right, static_cast<int16_t>(client.top - 1)};
        HBRUSH menuBrush = CreateSolidBrush(GetSysColor(COLOR_MENU));
        FillRect(dc, &strip, menuBrush);
        DeleteObject(menuBrush);
        MoveTo(dc, strip.left, strip.bottom - 1);
        LineTo(dc, strip.right, strip.bottom - 1);
        ReleaseDC(GetDesktopWindow(), dc);
    }
    LONG style = GetWindowLong(dialog, GWL_STYLE);
    LONG exStyle = GetWindowLong(dialog, GWL_EXSTYLE);
    // DefDlgProc paints from the current style bits, so caption and modal frame are taken off for
    // this one call and put back at once. Leaving without restoring them would change the window
    // for good.
    SetWindowLong(dialog, GWL_STYLE, style & ~WS_CAPTION);
    SetWindowLong(dialog, GWL_EXSTYLE, exStyle & ~WS_EX_DLGMODALFRAME);
    DefDlgProc(dialog, message, wParam, lParam);
    SetWindowLong(dialog, GWL_STYLE, style);
    SetWindowLong(dialog, GWL_EXSTYLE, exStyle);
    // For a pop-up window this word holds the menu handle. It is set to 0 while the second pass
    // runs with the real styles, so that DefDlgProc sees no menu, and must be restored or the
    // dialog loses it.
    WORD menu = GetWindowWord(dialog, GWW_ID);
    SetWindowWord(dialog, GWW_ID, 0);
    LRESULT result = DefDlgProc(dialog, message, wParam, lParam);
    SetWindowWord(dialog, GWW_ID, menu);
    return result;
}

bool HasMenuStrip(HWND dialog, WPARAM wParam)
{
    // The window word means a menu for a pop-up but a control id for a child window, hence the
    // style test. With a wParam of 0 the message gets the ordinary painting.
    return (GetWindowLong(dialog, GWL_STYLE) & WS_POPUP) && GetWindowWord(dialog, GWW_ID) != 0 && wParam != 0;
}

// A new unit chosen in the units list: every measurement field shows its
// value in it.
void ShowFieldsInNewUnit(HWND dialog, FANCYDIALOGINFO* info)
{
    for (int32_t number = 0; number < info->entryCount; ++number) {
        FancyControlEntry* entry = &info->entries[number];
        uint16_t kind = entry->kindWord;
        // These are formats 4, 5 and 6 for edits and statics, the ones shown in the dialog's unit.
        // Values in other formats read the same in every unit. An entry with a nonzero
        // bitmapOrLink, which may be a link to a combo box, is left out.
        bool measured = kind == 0x0403 || kind == 0x0503 || kind == 0x0603 || kind == 0x0404 ||
                        kind == 0x0504 || kind == 0x0604;
        if (!measured || entry->bitmapOrLink != 0)
            continue;
        HWND control = EntryWindow(dialog, info, static_cast<int16_t>(info->firstId + number));
        if (control != 0)
            SendMessage(control, kFancySetValue, kFancyShow, 0);
    }
}

}  // namespace

FANCYDIALOGINFO* GetFancyDialogInfo(HWND dialog)
{
    // The class is tested before the window long is read, since the extra bytes at
    // kFancyInfoOffset exist just for this class. The result is null as well before
    // InitFancyDialog has attached the record and after the teardown has removed it.
    if (dialog == 0 || !IsWindow(dialog) || !HasClass(dialog, kFancyDialogClass, kParentClassNameLength))
        return nullptr;
    return reinterpret_cast<FANCYDIALOGINFO*>(GetWindowLongPtr(dialog, kFancyInfoOffset));
}

FancyControlEntry* FancyEntryOfId(FANCYDIALOGINFO* info, int16_t id)
{
    if (info == nullptr)
        return nullptr;
    // The array has an entry for every number from firstId to lastId, so an id that no child uses
    // still gives a valid, zeroed entry. Callers that need a window must look it up themselves.
    int32_t number = static_cast<int32_t>(id) - info->firstId;
    if (number < 0 || number >= info->entryCount)
        return nullptr;
    return &info->entries[number];
}

int16_t FancyEntryId(const FANCYDIALOGINFO* info, const FancyControlEntry* entry)
{
    if (info == nullptr || entry == nullptr)
        return 0;
    return static_cast<int16_t>(info->firstId + (entry - info->entries));
}

// Climbs from the control to the nearest fancy dialog and remembers the direct child it came
// through. If that child is the control, its own entry is the answer; otherwise the control sits
// inside it, as an edit does in a combo box, and the link gives the entry. Both outputs are
// written even when the answer is null.
FancyControlEntry* FindFancyEntry(HWND control, HWND* dialogOut, FANCYDIALOGINFO** infoOut)
{
    HWND child = control;
    HWND parent = control != 0 ? GetParent(control) : 0;
    while (parent != 0 && !HasClass(parent, kFancyDialogClass, kParentClassNameLength)) {
        child = parent;
        parent = GetParent(parent);
    }
    FANCYDIALOGINFO* info = GetFancyDialogInfo(parent);
    if (dialogOut)
        *dialogOut = parent;
    if (infoOut)
        *infoOut = info;
    if (info == nullptr)
        return nullptr;
    FancyControlEntry* entry = FancyEntryOfId(info, static_cast<int16_t>(GetWindowWord(child, GWW_ID)));
    if (entry == nullptr || child == control)
        return entry;
    return FancyEntryOfId(info, static_cast<int16_t>(info->firstId + entry->bitmapOrLink));
}

HWND GetNthChildWindow(HWND window, int16_t n)
{
    if (window == 0 || GetWindow(window, GW_CHILD) == 0)
        return 0;
    NthScan scan;
    scan.parent = window;
    scan.wanted = n;
    EnumChildWindows(window, GETCHILDPROC, reinterpret_cast<LPARAM>(&scan));
    // For n = 0 the number of direct children comes back in the guise of a window handle. A
    // negative n or one past the last child gives 0.
    if (n == 0)
        return static_cast<HWND>(scan.seen);
    return scan.found;
}

// Attaches a record to a new dialog. It answers 1 when this succeeds and 0 for another class, a
// dialog that already has its record, or a failure, which also ends the dialog with -1. Controls
// can be bound after it has returned 1.
int16_t InitFancyDialog(HWND dialog, LPARAM initParam)
{
    if (!HasClass(dialog, kFancyDialogClass, kClassNameLength) || GetWindowLongPtr(dialog, kFancyInfoOffset) != 0)
        return 0;
    if (GetWindowLong(dialog, GWL_STYLE) & WS_POPUP)
        CenterWindow(dialog, 0);
    // Sent before the children are counted, so controls created in answer to it get entries too.
    // The record isn't attached yet, so BindFancyControl would fail at this point.
    SendMessage(dialog, kFancyInitDialog, 0, initParam);

    ChildScan scan;
    scan.dialog = dialog;
    EnumChildWindows(dialog, COUNTCHILDPROC, reinterpret_cast<LPARAM>(&scan));
    int16_t firstId = scan.any ? scan.firstId : 0;
    // Each combo box adds one id after the largest. Ids -1 to 10 with one combo box give lastId 11
    // and 13 entries. Without children the range is 0 to 0, which leaves a single unused entry.
    int32_t lastId = scan.any ? static_cast<int32_t>(scan.largestId) + scan.comboCount : 0;
    int32_t count = lastId - firstId + 1;
    int32_t storedSize = kStoredHeadSize + count * kStoredEntrySize;
    Handle block = 0;
    if (storedSize <= kHandleLimit && lastId <= SHRT_MAX) {
        int32_t size = static_cast<int32_t>(offsetof(FANCYDIALOGINFO, entries) + count * sizeof(FancyControlEntry));
        // Zeroed memory is needed: null procedures mark entries as unbound, and zero links,
        // bitmaps and text handles mean that there is nothing to free.
        block = NewHandleCore(size, GMEM_MOVEABLE | GMEM_ZEROINIT);
    }
    auto* info = block != 0 ? static_cast<FANCYDIALOGINFO*>(HLock(block)) : nullptr;
    if (info == nullptr) {
        if (block != 0)
            DisposeHandle(block);
        EndDialog(dialog, -1);
        return 0;
    }
    info->self = block;
    info->firstId = firstId;
    info->lastId = static_cast<int16_t>(lastId);
    info->entryCount = count;

    InitScan init;
    init.dialog = dialog;
    init.info = info;
    init.nextExtra = count - 1;
    EnumChildWindows(dialog, INITCHILDPROC, reinterpret_cast<LPARAM>(&init));

    info->measurementUnit = kUnitRuler;
    info->instance = static_cast<HINSTANCE>(GetWindowWord(dialog, GWW_HINSTANCE));
    for (int kind = 0; kind < kFancyKindCount; ++kind)
        info->kindProcs[kind] = KindProcedure(kind);
    info->dialogData = initParam;
    info->windowBrush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    // The record is attached as the last step, so whoever gets it from the window sees it
    // complete.
    SetWindowLongPtr(dialog, kFancyInfoOffset, reinterpret_cast<intptr_t>(info));
    return 1;
}

// Fills the entry, installs the kind procedure and shows the first value. It answers 0 on success
// and 1 on failure, and beeps if the record is missing or the kind is unknown. It may be called
// again for the same control: the original procedure is kept, and a bitmap loaded earlier is
// deleted. The variable must outlive the binding, since its address is stored.
int16_t BindFancyControl(HWND dialog, int16_t id, uint16_t kindWord, int16_t bitmapId,
                         int32_t rangeLow, int32_t rangeHigh, void* valuePointer)
{
    FANCYDIALOGINFO* info = GetFancyDialogInfo(dialog);
    uint8_t kind = KindOf(kindWord);
    if (info == nullptr || kind >= kFancyKindCount) {
        MessageBeep(0);
        return 1;
    }
    FancyControlEntry* entry = FancyEntryOfId(info, id);
    HWND control = entry != nullptr ? EntryWindow(dialog, info, id) : 0;
    if (control == 0)
        return 1;

    // Popups and edits are left out because bitmapOrLink joins a combo box to its edit there;
    // overwriting it would cut the connection.
    if (kind != kFancyPopup && kind != kFancyEdit) {
        if (entry->bitmapOwned && entry->bitmapOrLink != 0)
            DeleteObject(static_cast<HBITMAP>(entry->bitmapOrLink));
        HBITMAP bitmap = bitmapId != 0
                             ? LoadBitmap(info->instance, MAKEINTRESOURCE(static_cast<uint16_t>(bitmapId)))
                             : 0;
        entry->bitmapOrLink = bitmap;
        entry->bitmapOwned = bitmap != 0 ? 1 : 0;
    }
    // A static already bound keeps its template (its text now shows the
    // substituted markers).
    bool keepTemplate = IsStaticWithTemplate(kindWord) && IsStaticWithTemplate(entry->kindWord) &&
                        entry->kindProc != nullptr && entry->rangeLow != 0 && rangeLow == 0;
    entry->kindWord = kindWord;
    entry->valuePointer = valuePointer;
    // For a radio group rangeLow already holds the first id of the group, set by INITCHILDPROC,
    // and the argument is ignored. The line that checks the right button relies on it.
    if (kindWord != kFancyRadioGroup && !keepTemplate)
        entry->rangeLow = rangeLow;
    entry->rangeHigh = rangeHigh;
    WNDPROC current = reinterpret_cast<WNDPROC>(GetWindowLongPtr(control, GWL_WNDPROC));
    entry->kindProc = info->kindProcs[kind];
    if (entry->savedProc == nullptr && current != entry->kindProc)
        entry->savedProc = current;

    if (kindWord == kFancyRadioGroup && valuePointer != nullptr) {
        int16_t value = *static_cast<int16_t*>(valuePointer);
        // The variable counts from 0 within the group: with a first id of 20 and a value of 2,
        // button 22 is checked. The other buttons of the group then get the same variable, so
        // binding one member is enough.
        CheckDlgButton(dialog, entry->rangeLow + value, 1);
        BindRadioGroup(dialog, info, entry->groupNumber, valuePointer);
    } else if (kindWord == kFancyCheckBox && valuePointer != nullptr) {
        SendMessage(control, BM_SETCHECK, static_cast<WPARAM>(*static_cast<int16_t*>(valuePointer)), 0);
    }
    SetWindowLongPtr(control, GWL_WNDPROC, reinterpret_cast<intptr_t>(entry->kindProc));

    if (kind == kFancyEdit) {
        LimitEditText(control, kindWord, rangeLow);
        ShowFancyField(control, entry, info);
    } else if (IsStaticWithTemplate(kindWord)) {
        // A nonzero rangeLow from the caller is taken as a template handle, and the teardown frees
        // it with the rest. With 0 the static's present text is saved, which must happen before
        // FormatFancyStatic replaces it.
        if (entry->rangeLow == 0)
            entry->rangeLow = static_cast<int32_t>(SaveStaticTemplate(control));
        FormatFancyStatic(control, entry, info);
    }
    return 0;
}

int16_t BindFancyPopupList(HWND dialog, int16_t id, uint16_t kindWord, int32_t rangeLow,
                           int32_t rangeHigh, int16_t firstString, int16_t count, void* valuePointer)
{
    FANCYDIALOGINFO* info = GetFancyDialogInfo(dialog);
    HINSTANCE strings = ProgramResourceInstance();
    if (info != nullptr && valuePointer != nullptr)
        strings = info->instance;
    // A null variable makes this the units list: it is bound to the dialog's own measurementUnit,
    // and its strings come from the program's resources instead of the dialog's instance.
    // WM_COMMAND later recognises the list by this address.
    if (info != nullptr && valuePointer == nullptr)
        valuePointer = &info->measurementUnit;
    if (BindFancyControl(dialog, id, kindWord, 0, rangeLow, rangeHigh, valuePointer) != 0)
        return 1;
    HWND combo = GetDlgItem(dialog, id);
    if (combo == 0)
        return 1;
    RECT place{};
    GetDialogItemRect(dialog, id, &place);
    // The height of a combo box includes its dropped list. Two rows are added to the item count
    // and the sum is capped: 5 items give 7 rows, 20 items give 17.
    int rows = count + 2 < kMaxPopupRows ? count + 2 : kMaxPopupRows;
    if (rows < 0)
        rows = 0;
    MoveWindow(combo, place.left, place.top, place.right - place.left, GetWindowFontHeight(combo) * rows, FALSE);
    if (firstString != 0) {
        for (int16_t i = 0; i < count; ++i) {
            char text[kPopupStringLength + 1] = {0};
            if (LoadString(strings, static_cast<UINT>(firstString + i), text, kPopupStringLength) > 0)
                SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        }
    }
    if (kindWord == kFancyList) {
        // The variable counts from 1 and the list from 0, so a value of 1 selects the first row. A
        // value of 0 becomes -1, which clears the selection.
        SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(*static_cast<int16_t*>(valuePointer) - 1), 0);
        return 0;
    }
    FancyControlEntry* entry = FancyEntryOfId(info, id);
    if (entry == nullptr)
        return 1;
    // Other popup kinds have an edit part, bound here as a field of its own with the same format,
    // limits and variable: kind 0x0402 gives 0x0403. Its id belongs to the extra entry, which
    // EntryWindow turns into the edit's window.
    int16_t editId = static_cast<int16_t>(info->firstId + entry->bitmapOrLink);
    uint16_t editKind = static_cast<uint16_t>((kindWord & 0xFF00) | kFancyEdit);
    return BindFancyControl(dialog, editId, editKind, 0, rangeLow, rangeHigh, valuePointer) != 0 ? 1 : 0;
}

// A null text leaves its slot as it was and an empty one clears it, so a single text can be
// changed alone. Afterwards every bound static is formatted again from its saved template, which
// still has the markers.
void FancyParamText(HWND dialog, const char* text0, const char* text1, const char* text2, const char* text3)
{
    FANCYDIALOGINFO* info = GetFancyDialogInfo(dialog);
    if (info == nullptr)
        return;
    const char* texts[4] = {text0, text1, text2, text3};
    for (int i = 0; i < 4; ++i)
        CopyStringToHandle(&info->paramStrings[i], texts[i]);
    for (int32_t number = 0; number < info->entryCount; ++number) {
        FancyControlEntry* entry = &info->entries[number];
        if (entry->kindProc != info->kindProcs[kFancyStatic])
            continue;
        HWND control = GetDlgItem(dialog, static_cast<int16_t>(info->firstId + number));
        if (control != 0)
            FormatFancyStatic(control, entry, info);
    }
}

BOOL GetFancyParamText(const FANCYDIALOGINFO* info, int index, char* out, int size)
{
    if (info == nullptr || index < 0 || index > 3 || out == nullptr || size <= 0)
        return FALSE;
    Handle text = info->paramStrings[index];
    if (text == 0)
        return FALSE;
    int32_t length = GetHandleSize(text);
    const auto* bytes = static_cast<const char*>(HLock(text));
    if (bytes == nullptr)
        return FALSE;
    // Long texts are cut to leave room for the terminator: a text of 255 characters in a buffer of
    // 64 gives 63 and the zero. When the answer is FALSE, `out` has not been touched.
    if (length > size - 1)
        length = size - 1;
    memcpy(out, bytes, static_cast<size_t>(length));
    out[length] = '\0';
    return TRUE;
}

// Puts a caller's procedure on a control and returns the one it replaced, or null on failure. For
// a control with an entry the first original is also saved, so the teardown can restore it. Call
// it after BindFancyControl, as a later bind would install the kind procedure over it.
WNDPROC SubclassFancyControl(HWND dialog, int16_t id, WNDPROC proc)
{
    FANCYDIALOGINFO* info = GetFancyDialogInfo(dialog);
    FancyControlEntry* entry = FancyEntryOfId(info, id);
    HWND control = entry != nullptr ? EntryWindow(dialog, info, id) : GetDlgItem(dialog, id);
    if (control == 0 || proc == nullptr)
        return nullptr;
    WNDPROC previous = reinterpret_cast<WNDPROC>(GetWindowLongPtr(control, GWL_WNDPROC));
    if (entry != nullptr && entry->savedProc == nullptr && previous != proc)
        entry->savedProc = previous;
    SetWindowLongPtr(control, GWL_WNDPROC, reinterpret_cast<intptr_t>(proc));
    return previous;
}

// Lets a procedure set by SubclassFancyControl pass a message on without keeping the previous one.
// The kind procedure comes first, and the saved original is used for controls that were never
// bound. Without either the answer is 0.
LRESULT CallFancyControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam)
{
    FancyControlEntry* entry = FindFancyEntry(control, nullptr, nullptr);
    if (entry == nullptr)
        return 0;
    if (entry->kindProc != nullptr)
        return CallWindowProc(entry->kindProc, control, message, wParam, lParam);
    if (entry->savedProc != nullptr)
        return CallWindowProc(entry->savedProc, control, message, wParam, lParam);
    return 0;
}

void SetFancyControlValue(HWND dialog, int16_t id, void* valuePointer)
{
    HWND control = EntryWindow(dialog, GetFancyDialogInfo(dialog), id);
    if (control != 0)
        SendMessage(control, kFancySetValue, kFancyShow, reinterpret_cast<LPARAM>(valuePointer));
}

void SetFancyControlFormat(HWND dialog, int16_t id, uint16_t kindWord, int16_t reread)
{
    HWND control = EntryWindow(dialog, GetFancyDialogInfo(dialog), id);
    if (control != 0)
        SendMessage(control, kFancySetFormat, reread ? kFancyRead : kFancyShow, kindWord);
}

void SetFancyControlBitmap(HWND dialog, int16_t id, HBITMAP bitmap)
{
    HWND control = GetDlgItem(dialog, id);
    if (control != 0)
        SendMessage(control, kFancySetBitmap, 1, bitmap);
}

LPARAM GetFancyDialogData(HWND dialog)
{
    FANCYDIALOGINFO* info = GetFancyDialogInfo(dialog);
    return info != nullptr ? info->dialogData : 0;
}

void SetFancyDialogData(HWND dialog, LPARAM data)
{
    FANCYDIALOGINFO* info = GetFancyDialogInfo(dialog);
    if (info != nullptr)
        info->dialogData = data;
}

void DrawControlBitmap(HWND control, int16_t x, int16_t y, HBITMAP bitmap, int16_t verticalAlign,
                       int16_t horizontalAlign)
{
    BITMAP size{};
    if (control == 0 || bitmap == 0 || !IsWindowVisible(control) ||
        GetObject(bitmap, sizeof size, &size) != sizeof size)
        return;
    HDC dc = GetDC(control);
    if (dc == 0)
        return;
    // The parent gets to set the colours of the DC before the drawing; a monochrome bitmap is
    // painted in the text and background colours. The brush it returns isn't used.
    SendMessage(GetParent(control), WM_CTLCOLOR, dc, MAKELPARAM(control, CTLCOLOR_BTN));
    RECT client{};
    GetClientRect(control, &client);
    int left = x;
    // Centring adds the offset, while alignment to the right or bottom edge ignores it. In a
    // client area 100 wide, a bitmap of 40 with x = 3 lands at 33 when centred and at 60 when
    // aligned right.
    if (horizontalAlign == 1)
        left = (client.right - size.bmWidth) / 2 + x;
    else if (horizontalAlign == 2)
        left = client.right - size.bmWidth;
    int top = y;
    if (verticalAlign == 1)
        top = (client.bottom - size.bmHeight) / 2 + y;
    else if (verticalAlign == 2)
        top = client.bottom - size.bmHeight;
    DWORD rop = SRCCOPY;
    HGDIOBJ oldBrush = 0;
    if (GetWindowLong(control, GWL_STYLE) & WS_DISABLED) {
        DWORD gray = GetSysColor(COLOR_GRAYTEXT);
        // GetSysColor answers 0 for gray text when the display has no solid gray. The gray stock
        // brush and another raster operation then replace the text colour, and the old brush must
        // be selected back before the DC is released.
        if (gray != 0) {
            SetTextColor(dc, gray);
        } else {
            rop = 0x00AC0744;
            oldBrush = SelectObject(dc, GetStockObject(GRAY_BRUSH));
        }
    }
    BlitBitmapAt(dc, static_cast<int16_t>(left), static_cast<int16_t>(top), bitmap, rop);
    if (oldBrush)
        SelectObject(dc, oldBrush);
    ReleaseDC(control, dc);
}

LRESULT FANCYDIALOGBOXPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        // The record is freed before DefDlgProc runs. The children are still there when the parent
        // gets WM_DESTROY, which the teardown needs to restore their procedures.
        FreeFancyDialogInfo(dialog);
        return DefDlgProc(dialog, message, wParam, lParam);
    case WM_NCPAINT:
        if (HasMenuStrip(dialog, wParam))
            return PaintMenuStrip(dialog, message, wParam, lParam);
        break;
    case WM_PAINT: {
        LRESULT painted = DefDlgProc(dialog, message, wParam, lParam);
        if (HasMenuStrip(dialog, wParam))
            return PaintMenuStrip(dialog, WM_NCPAINT, wParam, lParam);
        return painted;
    }
    case WM_SYSCOLORCHANGE: {
        FANCYDIALOGINFO* info = GetFancyDialogInfo(dialog);
        if (info != nullptr) {
            if (info->windowBrush)
                DeleteObject(info->windowBrush);
            info->windowBrush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
        }
        return 0;
    }
    case WM_CTLCOLOR:
        // A disabled list gets gray text on the window colour. The brush returned stays the
        // property of the record, so the receiver must not delete it; WM_SYSCOLORCHANGE replaces
        // it when the colours change.
        if (HIWORD(lParam) == CTLCOLOR_LISTBOX && !IsWindowEnabled(static_cast<HWND>(LOWORD(lParam)))) {
            FANCYDIALOGINFO* info = GetFancyDialogInfo(dialog);
            HDC dc = static_cast<HDC>(wParam);
            SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            return info != nullptr ? info->windowBrush : 0;
        }
        break;
    case WM_COMMAND: {
        HWND control = static_cast<HWND>(LOWORD(lParam));
        FANCYDIALOGINFO* info = GetFancyDialogInfo(dialog);
        // Here wParam is the control's id, and lParam holds the window in its low word and the
        // notification in its high word. The units list is known by its variable and not by its
        // id, so a dialog can give it whatever id it likes.
        if (control != 0 && info != nullptr && HIWORD(lParam) == CBN_SELCHANGE) {
            FancyControlEntry* entry = FancyEntryOfId(info, static_cast<int16_t>(wParam));
            if (entry != nullptr && entry->valuePointer == &info->measurementUnit)
                ShowFieldsInNewUnit(dialog, info);
        }
        // The window test keeps out menu commands with the same number, and a code of 0 is a
        // button click. The message still goes on to DefDlgProc, so the dialog sees the command
        // too.
        if (control != 0 && wParam == static_cast<WPARAM>(kHelpButtonId) && HIWORD(lParam) == 0)
            ContextHelp();
        break;
    }
    default:
        break;
    }
    return DefDlgProc(dialog, message, wParam, lParam);
}

BOOL RegisterFancyDialogClass(HINSTANCE instance)
{
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS | CS_BYTEALIGNWINDOW | CS_SAVEBITS | CS_DBLCLKS;
    wc.lpfnWndProc = FANCYDIALOGBOXPROC;
    // The extra bytes must cover those DefDlgProc uses for itself as well as the record pointer at
    // kFancyInfoOffset. Windows zeroes them, and InitFancyDialog takes a zero there to mean that
    // no record exists yet.
    wc.cbWndExtra = kFancyDialogExtraBytes;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kFancyDialogClass;
    return RegisterClass(&wc) != 0;
}
