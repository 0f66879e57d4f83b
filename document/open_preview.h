// The hook of the program's Open and Save dialogs: a thumbnail of the file
// named in the dialog in the 80 x 80 frame 1100, and, in the Save dialog, one
// warning when a file type other than the program's own is picked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/fixed.h"
#include "win/types.h"

// Controls of the program's file dialog templates the hook uses.
constexpr int kPreviewFrameId = 1100;
constexpr int kFileNameEditId = 1152;
constexpr int kFileListId = 1120;
constexpr int kFileTypeComboId = 1136;
constexpr int kFileHelpButtonId = 1038;

// The hook procedure; it never claims a message (answers 0).
UINT MARDELFILEOPENPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Clears the frame and draws the file's thumbnail, or the no-preview mark
// (a line from corner to corner).
void DrawFilePreview(const char* path, HWND frame);

// Rebuilds `path` (in/out, 256 bytes) with the current drive and directory
// filled in: 1 completed, 0 when it is empty, names no file or holds
// wildcards.
int16_t CompletePreviewPath(HWND dialog, char* path);

// For a save type that is neither the native nor the preferences document,
// asks whether to save in it anyway: 1 when the user refused, else 0.
int16_t ConfirmSaveAsType(HWND dialog, int16_t index);

// Draws a packed DIB (header, colours, bits; `size` bytes) scaled into the
// frame's client area inset by 5 pixels, centred. 0 when the block does not
// hold the image its header describes (nothing is drawn then).
int16_t DrawPreviewDib(HWND frame, const void* dib, size_t size);

// Service 12: a typed decimal number (the program's decimal separator) as a
// Fixed, also stored at `result` (0 for text that is not a number).
Fixed TextToFixed(char* text, int32_t* result);

// The preview bitmap of a RIFF drawing file: 1 drawn, 0 nothing found.
int16_t DrawCdrPreview(const char* path, HWND frame);
