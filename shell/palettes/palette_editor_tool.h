// What the attribute palettes answer about the tool module that edits their
// contents: the text of its menu item (message 1029) and opening it (1030).
#pragma once

#include "core/four_char_code.h"
#include "win/types.h"

// The item text of the loaded tool into the 256-character buffer; 0 when the
// tool is not loaded or has no item.
LRESULT EditorToolItemText(FourCharCode code, LPARAM buffer);
// Opens the tool's editor; 1.
LRESULT OpenEditorTool(FourCharCode code);
