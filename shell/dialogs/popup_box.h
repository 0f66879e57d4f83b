// Pop-up boxes ("PopupBoxClass"): small controls that show the value of one
// palette and pop the palette up when clicked. The palette procedure draws
// the box and reads and writes the box's variable; the box passes it the box
// messages of the palette protocol with itself as the window.
#pragma once

#include <cstdint>

#include "win/types.h"
#include "win/user_window.h"

constexpr char kPopupBoxClass[] = "PopupBoxClass";

// The creation parameter of a box.
struct PopupBoxRecord {
    WNDPROC paletteProc;
    void* value;           // the linked variable
    uint16_t tearOff;      // 1: the palette may be torn off and pops up beside the box
    HWND linkedPalette;    // a torn-off floating palette linked to the box
    int16_t focusSibling;  // id of a sibling around which the box draws its focus frame
};

LRESULT POPUPBOXPROC(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
BOOL RegisterPopupBoxClass(HINSTANCE instance);

// A box without tear-off in place of a dialog control: its rectangle, id and
// place in the Z order; the control is destroyed. 0 when it fails.
HWND ReplaceWithPopupBox(WNDPROC paletteProc, HWND dialog, int16_t id, int16_t focusSibling, void* value);
// A box with tear-off (CreatePopupBox) or without (CreatePopupBoxPlain).
HWND CreatePopupBox(WNDPROC paletteProc, const RECT* rect, void* value, HWND parent, int16_t id,
                    HINSTANCE instance);
HWND CreatePopupBoxPlain(WNDPROC paletteProc, const RECT* rect, void* value, HWND parent, int16_t id,
                         HINSTANCE instance);

// The linked variable; null for a window that is no box.
void* GetPopupBoxData(HWND box);
void SetPopupBoxData(HWND box, void* value);
// The box shows its new value: redrawn, its torn-off palette brought up to
// date and its parent told with WM_COMMAND (the box's id and window). Answers
// what the parent answered.
LRESULT NotifyPopupBoxChanged(HWND box);
HWND PopupBoxGetPalette(HWND box);
void PopupBoxSetPalette(HWND box, HWND palette);
HWND PopupBoxGetTracking(HWND box);
void PopupBoxSetTracking(HWND box, HWND popup);
// The brush of an empty face.
HBRUSH GetPopupBoxBrush(HWND box);
void SetPopupBoxBrush(HWND box, HBRUSH brush);
// The palette procedure of a box; null for a window that is no box.
WNDPROC PopupBoxPaletteProc(HWND box);

// What the attribute palettes share. The box whose value a palette window
// shows: the window itself when it is a box, else the box linked to the
// content window (0 none).
HWND PaletteValueBox(HWND window);
// 1 while objects are selected (selection state not -1 and a member).
bool AnyObjectSelected();
// The default floating-window record with the palette's flags, title
// (string `titleString` into `title`, kept by the caller) and palette id.
void FillPaletteRecord(HWND window, LPARAM record, uint16_t flags, UINT titleString, char* title, int titleSize,
                       int32_t paletteId);
