// Edit > Paste Special: the formats on the clipboard this program can paste,
// listed by name in the clipboard's order, and the paste of the chosen one.
#pragma once

#include <cstdint>

#include "win/user_window.h"

namespace mrsole {

constexpr int kPasteSpecialDialog = 4;
constexpr int kFormatList = 300;
constexpr int kPasteButton = 401;
constexpr int kPasteLinkButton = 402;
constexpr int kSourceText = 403;
constexpr int kSourceDocumentText = 404;
constexpr int kMaxPasteSpecialEntries = 32;

// The list state of one run of the dialog.
struct PasteSpecialList {
    int16_t count = 0;
    UINT formats[kMaxPasteSpecialEntries] = {};  // the format of each list index
    int16_t linkEntry = -1;
    int16_t pasteLinkAllowed = 0;
    WNDPROC listProc = nullptr;                  // the list box's own procedure
};

PasteSpecialList& PasteSpecialState();

// Runs the dialog and pastes the chosen format: 1 after a reported failure,
// else 0 (also when cancelled).
int16_t _PasteSpecial(int16_t variant);

// Pastes the format of list entry `index`: 0 done, 1 after the reported
// failure.
int16_t PasteSpecialFormat(int16_t index);

BOOL FNPASTESPECIAL(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT LISTBOXSUBCLASSPROC(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace mrsole
