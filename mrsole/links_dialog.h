// Edit > Links: the linked objects of the drawing with their sources and
// update modes; and the box that offers it when a link cannot connect.
#pragma once

#include <cstdint>

#include "win/types.h"

namespace mrsole {

void _LinksDialog();
BOOL CALLBACK FNPROPERTIES(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// "Link unavailable.": ends with OK (1) or Link Properties (306).
BOOL CALLBACK FNINVALIDLINK(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Shows "Link unavailable."; 1 when the user asked for the link's properties.
int16_t OfferLinkProperties();

} // namespace mrsole
