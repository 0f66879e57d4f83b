// The frame window ("ApplClass"): the menu bar, the toolbox along the left edge,
// the MDI client beside it, the message-filter hook that
// turns F1 in a dialog into help, and the private messages 1025 (a second
// start's path) and 9999 (context help).
#pragma once

#include <cstdint>

#include "core/events.h"
#include "win/types.h"

constexpr UINT kMessageOpenPath = 1025;
constexpr UINT kMessageContextHelp = 9999;
constexpr int kToolboxWidth = 52;
constexpr WORD kToolboxId = 1;
constexpr WORD kMdiClientId = 3244;
constexpr UINT kFirstDocumentCommand = 0x2000;

// The three windows, each 0 while it does not exist.
HWND FrameWindow();
HWND MdiClientWindow();
HWND ToolboxWindow();
// The frame's screen bits kept while another program's window is in front
// (repainted from them on a palette change); null before the frame exists.
struct WindowBitsCache;
WindowBitsCache* FrameWindowBitsCache();
// The toolbox is made by the toolbox code during the frame's WM_CREATE.
void SetToolboxWindow(HWND toolbox);

// The menu event state: filled when a menu is entered, handed to every menu
// command and menu-state handler.
EventRecord* MenuEventState();

// 1 while the main loop translates accelerators (a WM_COMMAND that arrives
// meanwhile came from a key).
BOOL TranslatingAccelerators();
void SetTranslatingAccelerators(BOOL on);

// The menu item or pop-up last highlighted: menu handle in the high word,
// 1-based item in the low word.
DWORD MenuHelpContext();

// The window and hook procedures.
LRESULT APPLWINDOWPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT MDICLIENTSUBCLASSPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT MESSAGEFILTERFUNC(int code, WPARAM wParam, LPARAM lParam);
