// GDI transfers: BitBlt, StretchBlt, PatBlt and the DIB functions.
// Included by win/gdi.h, after the records and constants it uses.
#pragma once

#include "win/gdi.h"
