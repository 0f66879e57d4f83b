// Fixed values as decimal texts and captions cut to fit their rectangles.
#include <cstdio>
#include <cstring>

#include "core/fixed.h"
#include "core/unit_settings.h"
#include "shell/app/interface_drawing.h"
#include "win/gdi.h"
#include "win/gdi_font.h"

namespace {

constexpr UINT kEllipsisString = 230;
constexpr int kEllipsisTextMax = 256;

char DecimalSeparator()
{
    return CurrentUnitSettings().decimalSeparator;
}

}  // namespace

int16_t FixedToText(Fixed value, char* out, int16_t scale, int16_t keepZeroFraction)
{
    if (out == nullptr)
        return 0;
    if (scale < 1)
        scale = 1;
    bool negative = value < 0;
    // Half a unit of the last decimal rounds the magnitude.
    int64_t magnitude = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
    magnitude += FixRatio(1, static_cast<int16_t>(2 * scale));
    int64_t whole = magnitude >> 16;
    int64_t digits = ((magnitude & 0xFFFF) * scale) >> 16;
    if (whole == 0 && digits == 0) {
        strcpy(out, "0");
        return 1;
    }
    int length = snprintf(out, 24, "%s%lld", negative ? "-" : "", static_cast<long long>(whole));
    if (digits == 0 && !keepZeroFraction)
        return static_cast<int16_t>(length);
    // scale + digits keeps the fraction's leading zeros; its first digit
    // becomes the separator.
    int more = snprintf(out + length, static_cast<size_t>(24 - length), "%lld",
                        static_cast<long long>(scale + digits));
    out[length] = DecimalSeparator();
    return static_cast<int16_t>(length + more);
}

int16_t FixToString2(Fixed value, char* out)
{
    return FixedToText(value, out, 100, 1);
}

int16_t FixToDecimalString(Fixed value, char* out, int16_t scale)
{
    return FixedToText(value, out, scale, 0);
}

int16_t TrimDecimalZeros(char* text)
{
    if (text == nullptr)
        return 0;
    size_t length = strlen(text);
    if (memchr(text, DecimalSeparator(), length) == nullptr)
        return static_cast<int16_t>(length);
    while (length > 0 && text[length - 1] == '0')
        --length;
    if (length > 0 && text[length - 1] == DecimalSeparator())
        --length;
    text[length] = '\0';
    return static_cast<int16_t>(length);
}

void DrawTextEllipsis(HDC dc, const RECT* rect, const char* text, int16_t length, int16_t alignment)
{
    if (dc == 0 || rect == nullptr || text == nullptr || length <= 0)
        return;
    if (length > kEllipsisTextMax)
        length = kEllipsisTextMax;
    int width = rect->right - rect->left;
    int height = rect->bottom - rect->top;
    DWORD extent = GetTextExtent(dc, text, length);
    int textHeight = HIWORD(extent);
    int y = rect->bottom - (height - textHeight + 1) / 2;
    UINT oldAlign = GetTextAlign(dc);
    if (LOWORD(extent) < width) {
        switch (alignment) {
        case kTextAlignCenter:
            SetTextAlign(dc, TA_CENTER | TA_BOTTOM);
            TextOut(dc, rect->left + width / 2, y, text, length);
            break;
        case kTextAlignRight:
            SetTextAlign(dc, TA_RIGHT | TA_BOTTOM);
            TextOut(dc, rect->right, y, text, length);
            break;
        default:
            SetTextAlign(dc, TA_LEFT | TA_BOTTOM);
            TextOut(dc, rect->left, y, text, length);
            break;
        }
        SetTextAlign(dc, oldAlign);
        return;
    }
    char ellipsis[16];
    LoadProgramString(kEllipsisString, ellipsis, sizeof ellipsis);
    if (ellipsis[0] == '\0')
        strcpy(ellipsis, "...");
    size_t ellipsisLength = strlen(ellipsis);
    char cut[kEllipsisTextMax + sizeof ellipsis];
    // Characters before the ellipsis go one at a time until the rest fits.
    for (int keep = length - 1; keep >= 1; --keep) {
        memcpy(cut, text, static_cast<size_t>(keep));
        memcpy(cut + keep, ellipsis, ellipsisLength);
        int cutLength = keep + static_cast<int>(ellipsisLength);
        if (LOWORD(GetTextExtent(dc, cut, cutLength)) <= width) {
            SetTextAlign(dc, TA_LEFT | TA_BOTTOM);
            TextOut(dc, rect->left, y, cut, cutLength);
            SetTextAlign(dc, oldAlign);
            return;
        }
    }
}

void DrawTextCentered(HDC dc, const RECT* rect, const char* text, int16_t length)
{
    DrawTextEllipsis(dc, rect, text, length, kTextAlignCenter);
}
