// GDI palettes: logical palettes, selection and realisation, the system palette.
// Included by win/gdi.h, after the records and constants it uses.
#pragma once

#include "win/gdi.h"
