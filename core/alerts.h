// Alerts by error code: the modal alert (dialog 999) with a problem text, a
// probable cause chosen by the error code and an information line, and the plain
// message dialog (500) with one text and OK.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

// Dialog and string numbers.
constexpr int kAlertDialog = 999;
constexpr int kMessageDialog = 500;
constexpr int kAlertProblemItem = 1000;
constexpr int kAlertCauseItem = 1001;
constexpr int kAlertInfoItem = 1002;
constexpr int kMessageTextItem = 100;
constexpr UINT kAlertProblemStringBase = 5000;
constexpr UINT kAlertFirstCauseString = 5201;
constexpr UINT kAlertDefaultCauseString = 7066;
constexpr UINT kSettingsDamagedString = 5149;
constexpr size_t kAlertProblemLimit = 60;

// The modal alert with the caller's problem text (cut to 60 characters; null
// gives an empty line), the error and the location number.
void AlertWithText(const char* problem, int32_t error, int32_t location);
// The same with problem string 5000 + n (empty when there is no such string).
void AlertByNumber(int32_t n, int32_t error, int32_t location);
// Problem 1 with error -108 and location 0; answers 0.
int16_t AlertOutOfMemory();

// Beeps and shows dialog 500 with `text`; nonzero when the dialog was shown.
int16_t ShowMessageBox(const char* text);
// ShowMessageBox of string `id` of `module` (0: the program's resources);
// 0 when the string is missing or empty.
int16_t ShowMessageString(int16_t id, HINSTANCE module);

// Set by every alert; commands that must know whether their work raised one
// clear it first and read it after.
BOOL AlertWasShown();
void ClearAlertShown();

// The string (5201, 5202 ...) whose text contains the decimal form of the low
// 16 bits of `error`, taken as a signed number, or the default cause 7066 when
// none does. `cause` receives the whole string (`size` bytes at most).
UINT FindAlertCause(HINSTANCE resources, int32_t error, char* cause, int size);
// "error / location" as the information line shows it.
void FormatAlertInfo(int32_t error, int32_t location, char* text, size_t size);

// Start-up: when the settings file was found damaged and could not be read, says
// so once (the alert with string 7067); answers TRUE when it did.
BOOL ReportSettingsFileDamage();

// The dialog procedures of the alert and of the message dialog.
BOOL ALERTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL TKSMESSAGEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
