// The PostScript driver's output. Each page sets up a user space of device
// pixels with its origin at the printable area's top-left and y running
// down, as the driver's callers expect of PASSTHROUGH data. What GDI drew
// goes out as an RGB image of the drawn area, at every PASSTHROUGH (so the
// order of both kinds of output is kept) and at the page's end. With
// EPSPRINTING on, the caller writes the whole document itself: only the
// PASSTHROUGH data is written.
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/gdi/printer.h"

namespace {

void Text(PrinterDevice& printer, const std::string& text)
{
    PostScriptWrite(printer, text.data(), text.size());
}

double Points(const PrinterDevice& printer, int32_t pixels)
{
    return pixels * 72.0 / printer.settings.dpi;
}

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

bool IsWhite(const uint8_t* pixel)
{
    return pixel[0] == 0xFF && pixel[1] == 0xFF && pixel[2] == 0xFF;
}

// The smallest rectangle holding every pixel that is not white; false when
// the page is blank.
bool DrawnArea(const Surface& page, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom)
{
    *left = page.width;
    *top = page.height;
    *right = 0;
    *bottom = 0;
    for (int32_t y = 0; y < page.height; y++) {
        const uint8_t* row = page.Row(y);
        for (int32_t x = 0; x < page.width; x++) {
            if (IsWhite(row + x * 3))
                continue;
            *left = std::min(*left, x);
            *right = std::max(*right, x + 1);
            *top = std::min(*top, y);
            *bottom = std::max(*bottom, y + 1);
        }
    }
    return *right > *left;
}

}  // namespace

void PostScriptWrite(PrinterDevice& printer, const void* bytes, size_t count)
{
    if (printer.output && count > 0)
        std::fwrite(bytes, 1, count, printer.output);
}

void PostScriptBeginDocument(PrinterDevice& printer)
{
    if (printer.epsPrinting)
        return;
    const PrinterSettings& s = printer.settings;
    std::string title;
    for (char c : printer.docName)
        title += (c == '\r' || c == '\n') ? ' ' : c;
    Text(printer, "%!PS-Adobe-3.0\n%%Title: " + title + "\n%%Creator: PostScript printer driver\n" +
                      "%%BoundingBox: 0 0 " + Number(Points(printer, s.paperWidth)) + " " +
                      Number(Points(printer, s.paperHeight)) + "\n%%Pages: (atend)\n%%EndComments\n");
    if (printer.copies > 1)
        Text(printer, "/#copies " + std::to_string(printer.copies) + " def\n");
}

void PostScriptBeginPage(PrinterDevice& printer)
{
    if (printer.epsPrinting)
        return;
    const PrinterSettings& s = printer.settings;
    double scale = 72.0 / s.dpi;
    std::string page = std::to_string(printer.pagesWritten + 1);
    Text(printer, "%%Page: " + page + " " + page + "\nsave\n0 " + Number(Points(printer, s.paperHeight)) +
                      " translate " + Number(scale) + " " + Number(-scale) + " scale " +
                      std::to_string(s.offsetX) + " " + std::to_string(s.offsetY) + " translate\n");
}

void PostScriptFlushDrawing(PrinterDevice& printer)
{
    if (printer.epsPrinting || !printer.page.bits)
        return;
    int32_t left, top, right, bottom;
    if (!DrawnArea(printer.page, &left, &top, &right, &bottom))
        return;
    std::string width = std::to_string(right - left), height = std::to_string(bottom - top);
    Text(printer, "gsave " + std::to_string(left) + " " + std::to_string(top) + " translate " + width + " " +
                      height + " scale\n/pixelrow " + width + " 3 mul string def\n" + width + " " + height +
                      " 8 [" + width + " 0 0 " + height +
                      " 0 0] {currentfile pixelrow readhexstring pop} false 3 colorimage\n");
    static const char kHex[] = "0123456789abcdef";
    std::string line;
    for (int32_t y = top; y < bottom; y++) {
        uint8_t* row = printer.page.Row(y);
        line.clear();
        for (int32_t x = left; x < right; x++) {
            uint8_t* pixel = row + x * 3;
            // Surfaces hold blue, green, red; the image wants red first.
            for (int channel = 2; channel >= 0; channel--) {
                line += kHex[pixel[channel] >> 4];
                line += kHex[pixel[channel] & 15];
            }
            pixel[0] = pixel[1] = pixel[2] = 0xFF;
            if (line.size() >= 240) {
                line += '\n';
                Text(printer, line);
                line.clear();
            }
        }
        line += '\n';
        Text(printer, line);
    }
    Text(printer, "grestore\n");
}

void PostScriptEndPage(PrinterDevice& printer, bool show)
{
    if (printer.epsPrinting)
        return;
    if (show) {
        PostScriptFlushDrawing(printer);
        printer.pagesWritten++;
    }
    Text(printer, show ? "restore showpage\n" : "restore\n");
}

void PostScriptEndDocument(PrinterDevice& printer)
{
    if (printer.epsPrinting)
        return;
    Text(printer, "%%Trailer\n%%Pages: " + std::to_string(printer.pagesWritten) + "\n%%EOF\n");
}
