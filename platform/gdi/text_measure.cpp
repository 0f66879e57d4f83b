// Measuring text and asking about the selected font: GetTextExtent,
// GetTextExtentPoint, GetTextMetrics, GetCharWidth and GetTextFace. Answers are
// in the DC's logical units.
#include <algorithm>
#include <cstring>

#include "platform/gdi/text_layout.h"

namespace {

bool MeasureText(HDC handle, LPCSTR text, int count, SIZE* size)
{
    DCObject* dc = FindDC(handle);
    if (dc == nullptr || count < 0 || (text == nullptr && count > 0))
        return false;
    const RealizedFont* font = DCFont(*dc);
    if (font == nullptr)
        return false;
    TextRun run;
    LayoutText(*dc, *font, reinterpret_cast<const uint8_t*>(text), static_cast<size_t>(count), nullptr, false, &run);
    size->cx = static_cast<int16_t>(std::clamp(DeviceToLogicalWidth(*dc, run.width), -32768, 32767));
    size->cy = static_cast<int16_t>(std::clamp(DeviceToLogicalHeight(*dc, font->metrics.tmHeight), -32768, 32767));
    return true;
}

int16_t LogicalX(const DCObject& dc, int32_t value)
{
    return static_cast<int16_t>(std::clamp(DeviceToLogicalWidth(dc, value), -32768, 32767));
}

int16_t LogicalY(const DCObject& dc, int32_t value)
{
    return static_cast<int16_t>(std::clamp(DeviceToLogicalHeight(dc, value), -32768, 32767));
}

}  // namespace

DWORD GetTextExtent(HDC dc, LPCSTR text, int count)
{
    SIZE size{0, 0};
    if (!MeasureText(dc, text, count, &size))
        return 0;
    return static_cast<DWORD>(MAKELONG(size.cx, size.cy));
}

BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, SIZE* size)
{
    if (size == nullptr)
        return FALSE;
    return MeasureText(dc, text, count, size) ? TRUE : FALSE;
}

// The metrics of the selected font in logical units.
BOOL GetTextMetrics(HDC handle, TEXTMETRIC* metrics)
{
    DCObject* dc = FindDC(handle);
    if (dc == nullptr || metrics == nullptr)
        return FALSE;
    const RealizedFont* font = DCFont(*dc);
    if (font == nullptr)
        return FALSE;
    TEXTMETRIC tm = font->metrics;
    tm.tmHeight = LogicalY(*dc, tm.tmHeight);
    tm.tmAscent = LogicalY(*dc, tm.tmAscent);
    tm.tmDescent = LogicalY(*dc, tm.tmDescent);
    tm.tmInternalLeading = LogicalY(*dc, tm.tmInternalLeading);
    tm.tmExternalLeading = LogicalY(*dc, tm.tmExternalLeading);
    tm.tmAveCharWidth = LogicalX(*dc, tm.tmAveCharWidth);
    tm.tmMaxCharWidth = LogicalX(*dc, tm.tmMaxCharWidth);
    tm.tmOverhang = LogicalX(*dc, tm.tmOverhang);
    *metrics = tm;
    return TRUE;
}

// Codes above 255 are double-byte characters (lead * 256 + trail) and are
// answered only for a Shift-JIS font.
BOOL GetCharWidth(HDC handle, UINT firstChar, UINT lastChar, int16_t* widths)
{
    DCObject* dc = FindDC(handle);
    if (dc == nullptr || widths == nullptr || lastChar < firstChar)
        return FALSE;
    const RealizedFont* font = DCFont(*dc);
    if (font == nullptr)
        return FALSE;
    if (lastChar > 0xFF && font->decoding != CharDecoding::ShiftJis)
        return FALSE;
    for (uint32_t code = firstChar; code <= lastChar; ++code)
        widths[code - firstChar] = LogicalX(*dc, GlyphAdvance(*font, GlyphForCharacter(*font, code)));
    return TRUE;
}

// Copies the typeface name (at most count - 1 bytes and a NUL); answers the
// bytes copied, not counting the NUL.
int GetTextFace(HDC handle, int count, LPSTR faceName)
{
    DCObject* dc = FindDC(handle);
    if (dc == nullptr || faceName == nullptr || count <= 0)
        return 0;
    const RealizedFont* font = DCFont(*dc);
    if (font == nullptr)
        return 0;
    size_t n = std::min(font->faceName.size(), static_cast<size_t>(count - 1));
    std::memcpy(faceName, font->faceName.data(), n);
    faceName[n] = '\0';
    return static_cast<int>(n);
}
