// Print Special > Layer: a chosen subset of the document's layers printed
// through the ordinary Print dialog and job. A temporary layer table of the
// chosen layers (visible, printing, sharing the document's object lists)
// stands in for the document's own for the duration.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "win/types.h"

constexpr int kPrintLayersTitle = 7046;
constexpr int kPrintLayersButton = 7047;
constexpr int kPrintLayersLabel = 7048;

// The list-selection dialog's init procedure: titles, and one list item per
// layer in table order.
void InitPrintLayersList(HWND dialog, int16_t list, int16_t ok, int16_t label, intptr_t data);
// Its OK procedure; data is the address of a Handle, which becomes a table
// of the selected layers in table order, each visible and printing (0 when
// none is selected or memory is short; the document's table is never
// touched).
void TakeChosenLayers(HWND dialog, int16_t list, intptr_t data);
// Called first by the Print dialog's hook: the title, and no Selection.
UINT PrintLayersDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Print Special > Layer: the layers are chosen in the list-selection dialog,
// then printed through the Print dialog. 0.
int16_t PrintSelectedLayers();
// Swaps the table in, runs the Print dialog and the job, swaps the
// document's table back and disposes the temporary one. 0.
int16_t PrintChosenLayers(Handle table);
