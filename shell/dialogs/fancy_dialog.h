// Dialogs of the window class "FancyDialogBoxClass": a record per dialog that
// binds its controls to program variables (numbers with limits and units,
// check boxes and radio groups, pop-up lists, statics with parameter texts,
// bitmap buttons, drawn items, spin arrows). Tool modules' dialogs use the
// class too. The controls' own behaviour is in fancy_controls.h.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "win/types.h"
#include "win/user_window.h"

constexpr char kFancyDialogClass[] = "FancyDialogBoxClass";
// The record's pointer sits in the window bytes right after the standard
// dialog bytes.
constexpr int kFancyInfoOffset = 30;
constexpr int kFancyDialogExtraBytes = kFancyInfoOffset + 8;

// Private messages of the framework (tool modules send them too).
constexpr UINT kFancySetValue = 1524;      // wParam 1 show, 2 read; lParam new value pointer
constexpr UINT kFancySetBitmap = 1525;     // lParam the bitmap
constexpr UINT kFancyStepUp = 1526;
constexpr UINT kFancyStepDown = 1527;
constexpr UINT kFancySetFormat = 1528;     // wParam 1 / 2; lParam the kind word
constexpr UINT kFancySetLow = 1529;        // wParam 1 / 2; lParam range low
constexpr UINT kFancySetHigh = 1530;       // wParam 1 / 2; lParam range high
constexpr UINT kFancyInitDialog = 1531;    // to the dialog before its record exists
constexpr UINT kFancyArrowPressed = 1532;  // to the dialog: wParam arrows, lParam their id
constexpr UINT kFancyArrowReleased = 1533;
// WM_COMMAND notification: a bound field changed its value.
constexpr WORD kFancyFieldChanged = 0x1300;
constexpr WPARAM kFancyShow = 1;
constexpr WPARAM kFancyRead = 2;

// Kinds: the low byte of a kind word; the high byte is the format or
// sub-kind.
constexpr uint8_t kFancyButton = 0;
constexpr uint8_t kFancyDrawn = 1;
constexpr uint8_t kFancyPopup = 2;
constexpr uint8_t kFancyEdit = 3;
constexpr uint8_t kFancyStatic = 4;
constexpr uint8_t kFancyArrows = 5;
constexpr int kFancyKindCount = 6;
constexpr uint16_t kFancyRadioGroup = 0x0100;
constexpr uint16_t kFancyCheckBox = 0x0200;
constexpr uint16_t kFancyList = 0x0002;
constexpr uint16_t kFancyAnyCharacter = 0xF000;

// Measurement units of a dialog (its units list).
constexpr int16_t kUnitRuler = 1;
constexpr int16_t kUnitCentimeters = 2;
constexpr int16_t kUnitInches = 3;
constexpr int16_t kUnitPicas = 4;
constexpr int16_t kUnitPoints = 5;

// One bound control.
struct FancyControlEntry {
    // Kinds 0 and 1: the bitmap shown; a combo box and the extra entry of its
    // edit: the partner entry's number.
    uint16_t bitmapOrLink;
    // The control's procedure before the framework or a tool subclassed it;
    // null when it never was.
    WNDPROC savedProc;
    WNDPROC kindProc;
    // Lower limit; the maximum length of a text edit; a radio button's group
    // base id; the edit id spin arrows step; a static's text template handle.
    int32_t rangeLow;
    // Upper limit; for formats 7 and 8 also the value of 100 % or 360 degrees.
    int32_t rangeHigh;
    // The bound variable, or a drawn item's drawing procedure.
    void* valuePointer;
    uint16_t kindWord;
    int16_t groupNumber;
    uint16_t bitmapOwned;
};

// A drawn item's procedure (kind word 0x0301).
typedef void (*FancyDrawProc)(HWND control, HDC dc);

// The record of one dialog, in one locked memory handle.
struct FANCYDIALOGINFO {
    int16_t firstId;
    int16_t lastId;
    HINSTANCE instance;
    // The init lParam, read and replaced through Get/SetFancyDialogData. It
    // is pointer-wide so that an lParam carrying a pointer survives.
    LPARAM dialogData;
    int16_t measurementUnit;
    HBRUSH windowBrush;
    // The texts of the markers ^0 to ^3, without terminator; 0 when unset.
    Handle paramStrings[4];
    WNDPROC kindProcs[kFancyKindCount];
    Handle self;
    int32_t entryCount;
    FancyControlEntry entries[1];
};

// The most entries a record may have: the record must fit one 64 KB memory
// handle in its stored layout (a 46-byte head and 30-byte entries).
constexpr int32_t kMaxFancyEntries = 2182;

// Builds the record of a "FancyDialogBoxClass" dialog (its own procedure
// calls this on WM_INITDIALOG). Answers 1, or 0 for another class or a
// record already built; a record that cannot be made ends the dialog with -1.
int16_t InitFancyDialog(HWND dialog, LPARAM initParam);
// Binds and subclasses one control. Answers 0, or 1 when it failed (a beep
// for a dialog without a record or a kind above 5).
int16_t BindFancyControl(HWND dialog, int16_t id, uint16_t kindWord, int16_t bitmapId,
                         int32_t rangeLow, int32_t rangeHigh, void* valuePointer);
// Fills a combo box with `count` strings from `firstString` on and binds it;
// a null value pointer binds the dialog's units list. Answers 0 or 1.
int16_t BindFancyPopupList(HWND dialog, int16_t id, uint16_t kindWord, int32_t rangeLow,
                           int32_t rangeHigh, int16_t firstString, int16_t count, void* valuePointer);
// Replaces the texts of ^0 to ^3 (null keeps one, "" clears it) and forms
// every bound static again.
void FancyParamText(HWND dialog, const char* text0, const char* text1, const char* text2,
                    const char* text3);
// Installs a tool's procedure on a control; answers the procedure it had.
WNDPROC SubclassFancyControl(HWND dialog, int16_t id, WNDPROC proc);
// Passes a message to the control's kind procedure, else to its saved one;
// 0 when it has neither.
LRESULT CallFancyControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
// Shows the bound value again, first re-pointing the binding for a non-null
// pointer.
void SetFancyControlValue(HWND dialog, int16_t id, void* valuePointer);
// A new kind word; the text is read again with `reread`, else re-shown.
void SetFancyControlFormat(HWND dialog, int16_t id, uint16_t kindWord, int16_t reread);
void SetFancyControlBitmap(HWND dialog, int16_t id, HBITMAP bitmap);
LPARAM GetFancyDialogData(HWND dialog);
void SetFancyDialogData(HWND dialog, LPARAM data);
// The control's bitmap on its DC with the dialog's colours: alignment 1
// centres (offset by x, y), 2 aligns to the right or bottom, else at x or y.
void DrawControlBitmap(HWND control, int16_t x, int16_t y, HBITMAP bitmap, int16_t verticalAlign,
                       int16_t horizontalAlign);

// The dialog's record, null when it has none.
FANCYDIALOGINFO* GetFancyDialogInfo(HWND dialog);
// The entry of a control id, null outside the table.
FancyControlEntry* FancyEntryOfId(FANCYDIALOGINFO* info, int16_t id);
// The entry of a control window: that of the dialog's direct child on the way
// up from it (for the edit inside a combo box, the one its link names); the
// dialog and its record come back too when asked.
FancyControlEntry* FindFancyEntry(HWND control, HWND* dialog, FANCYDIALOGINFO** info);
// The id an entry stands for.
int16_t FancyEntryId(const FANCYDIALOGINFO* info, const FancyControlEntry* entry);
// n > 0: the n-th direct child in enumeration order; 0: how many there are;
// 0 when the window has no child.
HWND GetNthChildWindow(HWND window, int16_t n);
// The text of parameter string `index`, NUL-terminated into out; FALSE
// when it is unset.
BOOL GetFancyParamText(const FANCYDIALOGINFO* info, int index, char* out, int size);

// The class procedure and its registration at start-up.
LRESULT FANCYDIALOGBOXPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL RegisterFancyDialogClass(HINSTANCE instance);
