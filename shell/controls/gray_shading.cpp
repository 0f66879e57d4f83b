#include "shell/controls/gray_shading.h"

#include "win/gdi.h"
#include "win/gdi_transfer.h"

namespace {

constexpr DWORD kPatternOrDestination = 0x00FA0089UL;

} // namespace

void ShadeRectGray(HDC dc, const RECT* rect)
{
    if (!dc || !rect || rect->right <= rect->left || rect->bottom <= rect->top)
        return;
    // Monochrome rows are word-aligned.
    const uint8_t rows[16] = {0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0};
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, rows);
    if (!bitmap)
        return;
    HBRUSH brush = CreatePatternBrush(bitmap);
    DeleteObject(bitmap);
    if (!brush)
        return;
    UnrealizeObject(brush);
    HGDIOBJ old = SelectObject(dc, brush);
    PatBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
           kPatternOrDestination);
    SelectObject(dc, old);
    DeleteObject(brush);
}
