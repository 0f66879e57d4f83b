// Saving a surface as PNG and reading single pixels, for tests and screenshots.
#include <cstdio>
#include <png.h>
#include <vector>

#include "platform/display/display.h"

// The red, green and blue of pixel (x, y), whatever the depth.
static void PixelRgb(const Surface* surface, int x, int y, uint8_t rgb[3])
{
    const uint8_t* row = surface->Row(y);
    unsigned index = 0;
    switch (surface->bitsPerPixel) {
    case 24:
        rgb[0] = row[x * 3 + 2];
        rgb[1] = row[x * 3 + 1];
        rgb[2] = row[x * 3 + 0];
        return;
    case 8:
        index = row[x];
        break;
    case 4:
        index = (x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4);
        break;
    case 1:
        index = (row[x / 8] >> (7 - (x & 7))) & 1;
        if (!surface->colourTable) {
            rgb[0] = rgb[1] = rgb[2] = index ? 255 : 0;
            return;
        }
        break;
    default:
        rgb[0] = rgb[1] = rgb[2] = 0;
        return;
    }
    if (!surface->colourTable || index >= surface->colourCount) {
        rgb[0] = rgb[1] = rgb[2] = 0;
        return;
    }
    const uint8_t* entry = surface->colourTable + index * 4;
    rgb[0] = entry[2];
    rgb[1] = entry[1];
    rgb[2] = entry[0];
}

DWORD DisplayPixel(const Surface* surface, int x, int y)
{
    if (!surface || x < 0 || y < 0 || x >= surface->width || y >= surface->height)
        return 0xFFFFFFFFu;
    uint8_t rgb[3];
    PixelRgb(surface, x, y, rgb);
    return RGB(rgb[0], rgb[1], rgb[2]);
}

bool DisplaySavePng(const Surface* surface, const std::string& path)
{
    if (!surface || !surface->bits || surface->width <= 0 || surface->height <= 0)
        return false;
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        fclose(file);
        return false;
    }
    std::vector<uint8_t> row(static_cast<size_t>(surface->width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(surface->width),
                 static_cast<png_uint_32>(surface->height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < surface->height; ++y) {
        for (int x = 0; x < surface->width; ++x)
            PixelRgb(surface, x, y, &row[static_cast<size_t>(x) * 3]);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return fclose(file) == 0;
}
