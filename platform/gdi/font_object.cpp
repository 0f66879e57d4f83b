// CreateFont, CreateFontIndirect and the stock fonts. A logical font is only its
// LOGFONT: it is realised when a DC measures or draws with it, at that DC's
// scale, so one font object serves DCs of every mapping mode.
#include "platform/gdi/font_object.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

HFONT AddFont(const LOGFONT& logFont, bool stock)
{
    auto font = std::make_unique<FontObject>();
    font->logFont = logFont;
    size_t nameLength = strnlen(font->logFont.lfFaceName, LF_FACESIZE - 1);
    std::memset(font->logFont.lfFaceName + nameLength, 0, LF_FACESIZE - nameLength);
    font->stock = stock;
    return GdiAddObject(std::move(font));
}

LOGFONT StockLogFont(int height, int width, int weight, BYTE charSet, BYTE pitchAndFamily, const char* face)
{
    LOGFONT logFont{};
    logFont.lfHeight = static_cast<int16_t>(height);
    logFont.lfWidth = static_cast<int16_t>(width);
    logFont.lfWeight = static_cast<int16_t>(weight);
    logFont.lfCharSet = charSet;
    logFont.lfPitchAndFamily = pitchAndFamily;
    std::strncpy(logFont.lfFaceName, face, LF_FACESIZE - 1);
    return logFont;
}

// The stock fonts of Windows 3.1 on a 96-dpi display: cell heights and widths
// in pixels.
bool StockLogFontFor(int object, LOGFONT* logFont)
{
    switch (object) {
    case OEM_FIXED_FONT:
        *logFont = StockLogFont(12, 8, FW_NORMAL, OEM_CHARSET, FIXED_PITCH | FF_MODERN, "Terminal");
        return true;
    case ANSI_FIXED_FONT:
        *logFont = StockLogFont(13, 8, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Courier");
        return true;
    case ANSI_VAR_FONT:
        *logFont = StockLogFont(13, 0, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
        return true;
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
        *logFont = StockLogFont(16, 0, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "System");
        return true;
    case SYSTEM_FIXED_FONT:
        *logFont = StockLogFont(15, 8, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Fixedsys");
        return true;
    default:
        return false;
    }
}

double AxisScale(int16_t viewport, int16_t window)
{
    if (window == 0 || viewport == 0)
        return 1.0;
    return std::fabs(static_cast<double>(viewport) / window);
}

}  // namespace

HFONT StockFont(int object)
{
    static std::array<HFONT, SYSTEM_FIXED_FONT + 1> stock{};
    LOGFONT logFont;
    if (object < 0 || object > SYSTEM_FIXED_FONT || !StockLogFontFor(object, &logFont))
        return 0;
    if (stock[object] == 0)
        stock[object] = AddFont(logFont, true);
    return stock[object];
}

int GetFontObject(const GdiObject& font, int count, void* buffer)
{
    if (font.kind != GdiKind::Font || count < 0)
        return 0;
    const LOGFONT& logFont = static_cast<const FontObject&>(font).logFont;
    if (buffer == nullptr)
        return sizeof(LOGFONT);
    int n = std::min<int>(count, sizeof(LOGFONT));
    std::memcpy(buffer, &logFont, static_cast<size_t>(n));
    return n;
}

FontScale DCFontScale(const DCObject& dc)
{
    const DCState& s = dc.state;
    if (s.mapMode == MM_TEXT)
        return FontScale{};
    return FontScale{AxisScale(s.viewportExt.cx, s.windowExt.cx), AxisScale(s.viewportExt.cy, s.windowExt.cy)};
}

const RealizedFont* DCFont(const DCObject& dc)
{
    HFONT handle = dc.state.font ? dc.state.font : StockFont(SYSTEM_FONT);
    const FontObject* font = GdiFind<FontObject>(handle);
    if (font == nullptr)
        return nullptr;
    return RealizeFont(font->logFont, DCFontScale(dc));
}

int32_t DeviceToLogicalWidth(const DCObject& dc, int32_t width)
{
    double scale = DCFontScale(dc).x;
    return static_cast<int32_t>(std::lround(width / scale));
}

int32_t DeviceToLogicalHeight(const DCObject& dc, int32_t height)
{
    double scale = DCFontScale(dc).y;
    return static_cast<int32_t>(std::lround(height / scale));
}

HFONT CreateFontIndirect(const LOGFONT* logFont)
{
    if (logFont == nullptr)
        return 0;
    return AddFont(*logFont, false);
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outputPrecision,
                 BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR faceName)
{
    LOGFONT logFont{};
    logFont.lfHeight = static_cast<int16_t>(height);
    logFont.lfWidth = static_cast<int16_t>(width);
    logFont.lfEscapement = static_cast<int16_t>(escapement);
    logFont.lfOrientation = static_cast<int16_t>(orientation);
    logFont.lfWeight = static_cast<int16_t>(weight);
    logFont.lfItalic = italic;
    logFont.lfUnderline = underline;
    logFont.lfStrikeOut = strikeOut;
    logFont.lfCharSet = charSet;
    logFont.lfOutPrecision = outputPrecision;
    logFont.lfClipPrecision = clipPrecision;
    logFont.lfQuality = quality;
    logFont.lfPitchAndFamily = pitchAndFamily;
    if (faceName)
        std::strncpy(logFont.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&logFont);
}
