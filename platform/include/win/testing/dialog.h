// Test hooks for modal dialogs and message boxes: tests answer them by
// pressing a button, as a user would, once the dialog waits for input.
#pragma once

#include "win/types.h"

// Queues a press of the control `id` for the next modal dialog (DialogBox*,
// MessageBox) that waits for input; presses are used in order, one per
// dialog. A button is clicked as from its mnemonic; another id is sent as
// WM_COMMAND. Cleared by WinplatTestResetUser.
void WinplatTestPressInNextDialog(int id);
// How many queued presses were not used yet.
int WinplatTestPendingDialogPresses();

// The text, caption and type of the last MessageBox shown; FALSE when none was.
BOOL WinplatTestLastMessageBox(LPSTR text, int textSize, LPSTR caption, int captionSize,
                               UINT* type);
