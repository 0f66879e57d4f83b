#include "shell/palettes/tool_palettes.h"

#include "win/gdi.h"

namespace {

// A line from (x1, y1) to (x2, y2), the end point left out as GDI does.
void Stroke(HDC dc, int x1, int y1, int x2, int y2)
{
    MoveTo(dc, x1, y1);
    LineTo(dc, x2, y2);
}

} // namespace

void DrawToolGroupMarker(HDC dc, int16_t y, int16_t x)
{
    if (dc == 0)
        return;
    for (int i = 0; i < 3; ++i)
        Stroke(dc, x + 20 + i, y + 1 + i, x + 20 + i, y + 6 - i);
}

void DrawToolEditorMarker(HDC dc, int16_t y, int16_t x)
{
    if (dc == 0)
        return;
    Stroke(dc, x + 20, y + 10, x + 23, y + 10);
    Stroke(dc, x + 21, y + 11, x + 22, y + 11);
    Stroke(dc, x + 20, y + 13, x + 23, y + 13);
    Stroke(dc, x + 21, y + 14, x + 22, y + 14);
}
