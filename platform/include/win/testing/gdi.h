// For tests and screenshots: writing what GDI drew to PNG files.
#pragma once

#include "win/gdi.h"

struct Surface;

// Writes the whole surface as an 8-bit RGB PNG. Answers FALSE when the surface
// is empty or the file cannot be written.
BOOL WinplatSaveSurfacePng(const Surface* surface, LPCSTR path);

// Writes the area `rect` of a DC (device coordinates; NULL: the whole surface
// the DC draws on) as a PNG. Answers FALSE for a DC without a surface, an empty
// area or a file that cannot be written.
BOOL WinplatSaveDCPng(HDC dc, const RECT* rect, LPCSTR path);

// The GDI objects alive now, stock objects and DCs included (an object deleted
// while a DC state holds it counts until it is let go). A count that stays flat
// over repeated drawing shows that the drawing frees what it makes.
UINT WinplatTestGdiObjectCount();
