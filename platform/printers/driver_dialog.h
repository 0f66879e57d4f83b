// Internal to the printer drivers: their own set-up dialog.
#pragma once

#include "platform/gdi/printer.h"

// The dialog of ExtDeviceMode's DM_PROMPT and of DeviceMode: paper, tray,
// resolution, copies and orientation of `devMode`, changed only on OK.
// Answers IDOK or IDCANCEL (-1 when the dialog cannot be made).
int PrinterDriverDialog(HWND owner, PrinterKind kind, LPCSTR device, DEVMODE* devMode);

// The control ids of that dialog.
#define PRINTER_DIALOG_PAPER 100
#define PRINTER_DIALOG_SOURCE 101
#define PRINTER_DIALOG_RESOLUTION 102
#define PRINTER_DIALOG_COPIES 103
#define PRINTER_DIALOG_PORTRAIT 104
#define PRINTER_DIALOG_LANDSCAPE 105
