// The information bar: child 5 of each document window, in the bottom strip.
// It describes the selection while nothing is dragged and shows the readout
// of the drag trackers; its items give the measurements of a single selected
// object.
#pragma once

#include <cstdint>

#include "win/types.h"
#include "win/user_window.h"

// Registers "InfoClass" with the instance; 0 on failure.
ATOM RegisterInfoClass(HINSTANCE instance);
LRESULT INFOWINDOWPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Gives the document window's bar its width, 155 pixels when shown, else 0,
// and moves the horizontal scroll bar to start where the bar ends; the flag
// itself is the caller's.
void ShowInfoBar(HWND documentWindow, int16_t shown);

// The text area of a document window's bar (0: the active one): its client
// rectangle inset by 6 pixels across and 3 down. Answers the bar, or 0 with
// an empty rectangle when there is none or it is too small.
HWND GetInfoTextRect(HWND documentWindow, RECT* out);
// Fills the text area with the bar's background.
void EraseInfoBar(HWND documentWindow);
// A counted string centred in the area, 2 pixels from the bar's top, in the
// palette font on light grey, clipped to the area.
void ShowInfoText(const unsigned char* text, const RECT* area);

// What the selection is ("Rectangle", "3 Objects", "Group Of 5 Objects"...),
// as a counted string; empty when nothing is selected.
void DescribeSelection(unsigned char* out);
// DescribeSelection in the active bar.
void ShowSelectionDescription();
// Item 1..6 of the single selected object's measurements ("Width = 2 in"),
// at most 50 characters with a NUL; the length, 0 for no such item.
int16_t FormatInfoBarItem(int16_t item, char* out);
// 1 when the object is turned and its text is not attached.
int16_t IsRotated(int16_t object);
