// Small interface services: string and window helpers, two-string message
// boxes, the Windows version and the free-resources test, and queries of the
// active document used by menus and commands.
#pragma once

#include <cstdint>

#include "document/document_state.h"
#include "document/selection.h"
#include "win/types.h"

// Numbered program variables these services read.
constexpr int32_t kAppGlobalObjectCount = 7;
constexpr int32_t kAppGlobalPaintSelection = 19;
constexpr int32_t kAppGlobalEditingMode = 29;
constexpr int32_t kAppGlobalSelectionState = 43;
constexpr int32_t kAppGlobalEffectHandles = 333;
constexpr int16_t kEditingModePaint = 30;
constexpr int16_t kSelectionPointEdit = 97;

// 1 when both texts are given and equal.
int16_t CStringsEqual(const char* a, const char* b);
// 1 when the length byte and every character of the counted s equal the bytes.
int16_t EqualPStringBytes(const unsigned char* s, const uint8_t* bytes);
// The window's text, at most 255 characters (out holds 256).
void GetWindowTextWrapper(HWND window, char* out);
// Both corners of rect from screen to the window's client coordinates.
void ScreenRectToClient(HWND window, RECT* rect);
// A message box owned by owner with string resources for text (up to 256
// characters) and caption (up to 100); answers its result.
int16_t AlertFromStrings(HWND owner, int16_t textId, int16_t captionId, UINT type);

// The active DocumentState.
DocumentState* GetDocGlobalsPtr();
// 1 when a document is open and has objects: its object counter is at least 2
// or one of its layers lists at least one object.
int16_t DocumentHasContent();

// The platform version as major x 256 + minor (778 for 3.10); each query
// stores it for KeptWindowsVersion.
uint16_t GetWindowsVersion();
// The stored version, queried when none is stored yet.
uint16_t KeptWindowsVersion();
// 1 on Windows 3.10 or later for a vector or TrueType font; 0 otherwise.
int16_t IsScalableFont(HFONT font, HDC dc);
// 1 when enough global-heap entries and system resources are free: at least
// 300 of the 8,192 heap entries, and each resource at least 10 % free (20 %
// below Windows 3.10, where USER and GDI are measured through the kernel's
// heap-space entry; when that entry is missing only the heap is measured).
int16_t HasEnoughSystemResources();

// Members of the selection container; 0 with nothing selected or in point edit.
int16_t CountSelectedObjects();
// 1 while a paint selection exists in paint editing with no effect handles.
int16_t HasPaintSelection();
// Invalidates, with erasing, the window rectangle of the object's bounds in
// the active view.
void InvalObjectRect(int16_t id);
