// The object-type palette that dialogs use: fourteen cells of object kinds
// (text, line, rectangle ... group, composite path) in a pop-up box whose
// variable holds the chosen cell (ObjectKindToTypeCell and
// SetObjectKindFromTypeCell translate between cells and kinds).
#pragma once

#include <cstdint>

#include "win/types.h"
#include "win/user_window.h"

LRESULT ObjectTypePaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Service 661: the dialog's control `id` replaced by a pop-up box of the
// object-type palette; `focusSibling` as ReplaceWithPopupBox takes it,
// `value` the cell variable (int16_t). The new box, or 0.
HWND ReplaceWithObjectTypePopup(HWND dialog, int16_t id, int16_t focusSibling, void* value);
