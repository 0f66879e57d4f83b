// Writing surfaces to PNG files, for tests and screenshots.
#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/raster.h"
#include "win/testing/gdi.h"

namespace {

bool WriteArea(const Surface& s, const IntRect& area, LPCSTR path)
{
    if (!path || !s.bits || area.IsEmpty())
        return false;
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    const int32_t width = area.right - area.left, height = area.bottom - area.top;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    for (int32_t y = area.top; y < area.bottom; ++y) {
        for (int32_t x = area.left; x < area.right; ++x) {
            COLORREF c = PixelColour(s, ReadPixel(s, x, y));
            size_t i = static_cast<size_t>(x - area.left) * 3;
            row[i] = GetRValue(c);
            row[i + 1] = GetGValue(c);
            row[i + 2] = GetBValue(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

} // namespace

BOOL WinplatSaveSurfacePng(const Surface* surface, LPCSTR path)
{
    if (!surface)
        return FALSE;
    return WriteArea(*surface, IntRect{0, 0, surface->width, surface->height}, path) ? TRUE : FALSE;
}

BOOL WinplatSaveDCPng(HDC dc, const RECT* rect, LPCSTR path)
{
    DCObject* object = FindDrawableDC(dc);
    if (!object)
        return FALSE;
    const Surface& s = *object->surface;
    IntRect whole{0, 0, s.width, s.height};
    IntRect area = whole;
    if (rect) {
        area = IntRect{rect->left + object->origin.x, rect->top + object->origin.y, rect->right + object->origin.x,
                       rect->bottom + object->origin.y};
        area = IntersectIntRect(area, whole);
    }
    return WriteArea(s, area, path) ? TRUE : FALSE;
}
