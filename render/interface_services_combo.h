// Combo boxes filled from the string table or from record names, and menus
// filled from record names. Each fill makes the drop-down tall enough for its
// entries: the control grows by an item height (the text height of its font)
// for every entry and one more.
#pragma once

#include <cstdint>

#include "core/four_char_code.h"
#include "win/types.h"

// The text height of the font the window reports for itself (WM_GETFONT; the
// system font when it reports none), measured on the window's DC.
int16_t GetWindowFontHeight(HWND window);

// Appends string resources first..last (up to 256 characters each); a sel
// other than 0 selects entry sel (1-based).
void FillComboFromStrings(HINSTANCE instance, HWND dialog, int16_t item, int16_t first, int16_t last,
                          int16_t sel);
// 1 and *sel = the current entry + 1 when there is a selection and it differs
// from *sel; else 0.
int16_t ComboSelectionChanged(HWND dialog, int16_t item, int16_t* sel);
// Empties the box and lists the names of the records of creator and type in
// the document's store, in index order; sel -1 selects the last, 0 none.
void FillComboWithRecordNames(HWND dialog, int16_t item, FourCharCode creator, FourCharCode type, int16_t sel);
// The same on the settings file's store.
void FillComboWithSettingsRecordNames(HWND dialog, int16_t item, FourCharCode creator, FourCharCode type,
                                      int16_t sel);
// One menu item per record name, appended.
void AppendRecordNamesToMenu(HMENU menu, FourCharCode creator, FourCharCode type);
void AppendSettingsRecordNamesToMenu(HMENU menu, FourCharCode creator, FourCharCode type);
