// A dialog of one multiple-choice list for the program and tool modules:
// the caller fills it (title, label, OK text, items) and reads the chosen
// items before it closes. Select All and Select None choose every item or
// none.
#pragma once

#include <cstdint>

#include "core/service_types.h"
#include "win/types.h"

constexpr int16_t kSelectListDialog = 6101;
constexpr int16_t kSelectListAll = 6102;
constexpr int16_t kSelectListNone = 6103;
constexpr int16_t kSelectListOk = 6104;
constexpr int16_t kSelectListBox = 6105;
constexpr int16_t kSelectListLabel = 6106;

// Service 624: 1 after OK (the OK procedure has read the list), 0 after
// Cancel, -1 when the dialog could not be made.
int16_t RunSelectListDialog(HWND owner, SelectListInitProc init, intptr_t initData, SelectListOkProc ok,
                            intptr_t okData);
BOOL SELECTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
