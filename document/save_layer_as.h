// File > Save Layer As: chosen layers of the active document written as a new
// document (natively or through an export tool), the active document left as
// it was.
#pragma once

#include <cstdint>
#include <vector>

#include "document/file_replacement.h"
#include "win/types.h"

// 0 (also after a cancel or a reported failure); 1 is kept for a failed
// restore of the active document's layers, which cannot happen any more:
// the dialog no longer touches the live layer table.
int16_t SaveLayerAsCommand();
// The layer dialog over the active document: 1 Save (the chosen layer
// indexes, ascending, in `chosen`), 0 Cancel, -1 out of memory.
int16_t RunSaveLayerDialog(std::vector<int16_t>* chosen);
BOOL SELLAYERDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The Save dialog for the new document (path: 256 bytes): the handle of the
// file begun beside the chosen name (`replacement`), 0 when cancelled or
// failed (a box said so).
int16_t ChooseSaveLayersFile(char* path, FileReplacement* replacement);
// Writes the active (scratch) document into the begun file and puts it in
// place: 1 written, 0 failed (every file as it was; the alert said why).
int16_t WriteLayerDocument(FileReplacement* replacement);
