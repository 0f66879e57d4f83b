// Internal to COMMDLG: the Print and Print Setup dialogs' default templates.
#pragma once

#include <vector>

#include "win/types.h"

std::vector<BYTE> CommdlgPrintTemplate();
std::vector<BYTE> CommdlgPrintSetupTemplate();
