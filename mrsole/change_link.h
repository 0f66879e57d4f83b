// Change Link's file dialog: the record set up at start and the question for
// a link's new source file.
#pragma once

#include "win/types.h"

namespace mrsole {

// The caption, the file dialog record with its title and the registration
// database's file filter.
void LoadOleStrings();
// Asks for the new source file of the link; new link data, or 0 when
// cancelled or failed.
HANDLE OfnGetNewLinkName(HWND owner, HANDLE linkData);

} // namespace mrsole
