// File > Print Setup: the Printer Setup dialog (301), which picks the
// document's printer and port from WIN.INI [devices] and runs the driver's
// own set-up. It works on copies of the printer records and commits on OK.
#pragma once

#include <cstdint>

#include "win/types.h"

constexpr int kPrinterSetupDialog = 301;
constexpr int kPrinterSetupCombo = 1002;
constexpr int kPrinterSetupButton = 1000;
constexpr int kPrinterSetupHelp = 998;
// The entry list holds "device=driver,port" texts back to back, each with its
// NUL, ended by an empty text; what does not fit is not offered.
constexpr int kPrinterEntryListSize = 1090;

int16_t PrinterSetupCommand(HWND window);
// 1 after OK.
int16_t RunPrinterSetupDialog(HWND owner);
BOOL PAGESETUPDIALOGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
