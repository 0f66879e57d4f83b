// A white 24-bit memory DC for the font and text tests, and what was inked on it.
#pragma once

#include <cstring>
#include <vector>

#include "win/gdi.h"
#include "win/gdi_font.h"

struct TextCanvas {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ oldBitmap = 0;
    int width = 0;
    int height = 0;

    TextCanvas(int w, int h) : width(w), height(h)
    {
        dc = CreateCompatibleDC(0);
        bitmap = CreateBitmap(w, h, 1, 24, nullptr);
        oldBitmap = SelectObject(dc, bitmap);
        Clear();
        SetBkMode(dc, TRANSPARENT);
    }
    ~TextCanvas()
    {
        SelectObject(dc, oldBitmap);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    TextCanvas(const TextCanvas&) = delete;
    TextCanvas& operator=(const TextCanvas&) = delete;

    void Clear()
    {
        RECT all{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }

    std::vector<COLORREF> Pixels() const
    {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(GetPixel(dc, x, y));
        return pixels;
    }

    // The bounding box of pixels that are not `background` (logical coordinates of
    // the DC as it is; pixels outside the clip are not looked at); all 0 when none.
    RECT Ink(COLORREF background = RGB(255, 255, 255)) const
    {
        RECT box{0, 0, 0, 0};
        bool any = false;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                COLORREF pixel = GetPixel(dc, x, y);
                if (pixel == background || pixel == CLR_INVALID)
                    continue;
                if (!any) {
                    box = RECT{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + 1),
                               static_cast<int16_t>(y + 1)};
                    any = true;
                }
                box.left = std::min<int16_t>(box.left, static_cast<int16_t>(x));
                box.right = std::max<int16_t>(box.right, static_cast<int16_t>(x + 1));
                box.top = std::min<int16_t>(box.top, static_cast<int16_t>(y));
                box.bottom = std::max<int16_t>(box.bottom, static_cast<int16_t>(y + 1));
            }
        }
        return box;
    }
};

// A font of the given face and height that deletes itself.
struct TestFont {
    HFONT font = 0;
    explicit TestFont(const char* face, int height, int escapement = 0, int weight = FW_NORMAL,
                      BYTE charSet = ANSI_CHARSET)
    {
        LOGFONT logFont{};
        logFont.lfHeight = static_cast<int16_t>(height);
        logFont.lfEscapement = static_cast<int16_t>(escapement);
        logFont.lfWeight = static_cast<int16_t>(weight);
        logFont.lfCharSet = charSet;
        std::strncpy(logFont.lfFaceName, face, LF_FACESIZE - 1);
        font = CreateFontIndirect(&logFont);
    }
    ~TestFont() { DeleteObject(font); }
    TestFont(const TestFont&) = delete;
    TestFont& operator=(const TestFont&) = delete;
};
