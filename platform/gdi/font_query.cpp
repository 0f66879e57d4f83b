// The TrueType queries on a DC's font: GetGlyphOutline, GetFontData and
// GetOutlineTextMetrics. Sizes are in the DC's logical units.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gdi/font_object.h"
#include "platform/gdi/font_outline.h"

#include FT_TRUETYPE_TABLES_H

namespace {

FT_Fixed FromFixed(const FIXED& value)
{
    return static_cast<FT_Fixed>(static_cast<int32_t>(value.value) * 65536 + value.fract);
}

DWORD CopyAnswer(const std::vector<uint8_t>& bytes, DWORD size, void* buffer)
{
    if (buffer == nullptr || size == 0)
        return static_cast<DWORD>(bytes.size());
    if (size < bytes.size())
        return GDI_ERROR;
    std::memcpy(buffer, bytes.data(), bytes.size());
    return static_cast<DWORD>(bytes.size());
}

// A font-unit value of the face as device pixels at an em of `ppem`.
int32_t ToPixels(const RealizedFont& font, int64_t units, uint32_t ppem)
{
    uint32_t em = font.file->face->units_per_EM ? font.file->face->units_per_EM : 2048;
    int64_t magnitude = (std::llabs(units) * ppem + em / 2) / em;
    return static_cast<int32_t>(std::min<int64_t>(units < 0 ? -magnitude : magnitude, 0x7FFFFFFF));
}

// Font units as logical units of the DC, vertically and horizontally.
struct UnitScale {
    const DCObject& dc;
    const RealizedFont& font;
    int16_t V(int64_t units) const
    {
        return static_cast<int16_t>(std::clamp(DeviceToLogicalHeight(dc, ToPixels(font, units, font.ppemY)), -32768, 32767));
    }
    int16_t H(int64_t units) const
    {
        return static_cast<int16_t>(std::clamp(DeviceToLogicalWidth(dc, ToPixels(font, units, font.ppemX)), -32768, 32767));
    }
    int16_t PixelsV(int32_t pixels) const
    {
        return static_cast<int16_t>(std::clamp(DeviceToLogicalHeight(dc, pixels), -32768, 32767));
    }
};

}  // namespace

DWORD GetGlyphOutline(HDC handle, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD size, void* buffer,
                      const MAT2* matrix)
{
    DCObject* dc = FindDC(handle);
    if (dc == nullptr || matrix == nullptr || metrics == nullptr)
        return GDI_ERROR;
    if (format != GGO_METRICS && format != GGO_BITMAP && format != GGO_NATIVE)
        return GDI_ERROR;
    const RealizedFont* font = DCFont(*dc);
    if (font == nullptr)
        return GDI_ERROR;
    if (character > 0xFF && font->decoding != CharDecoding::ShiftJis)
        return GDI_ERROR;
    FT_Matrix transform{FromFixed(matrix->eM11), FromFixed(matrix->eM21), FromFixed(matrix->eM12),
                        FromFixed(matrix->eM22)};
    TransformedGlyph glyph;
    if (!TransformGlyph(*font, GlyphForCharacter(*font, character), transform, &glyph))
        return GDI_ERROR;
    *metrics = GlyphMetricsOf(glyph);
    DWORD answer = 0;
    if (format == GGO_BITMAP)
        answer = CopyAnswer(GlyphBitmap(glyph), size, buffer);
    else if (format == GGO_NATIVE)
        answer = CopyAnswer(GlyphNativeOutline(glyph, font->file->cubic), size, buffer);
    ReleaseGlyph(&glyph);
    return answer;
}

DWORD GetFontData(HDC handle, DWORD table, DWORD offset, void* buffer, DWORD size)
{
    DCObject* dc = FindDC(handle);
    if (dc == nullptr)
        return GDI_ERROR;
    const RealizedFont* font = DCFont(*dc);
    if (font == nullptr)
        return GDI_ERROR;
    FT_ULong tag = ((table & 0xFF) << 24) | ((table & 0xFF00) << 8) | ((table >> 8) & 0xFF00) | (table >> 24);
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(font->file->face, tag, 0, nullptr, &length) != 0)
        return GDI_ERROR;
    if (offset >= length)
        return GDI_ERROR;
    FT_ULong available = length - offset;
    if (buffer == nullptr || size == 0)
        return static_cast<DWORD>(available);
    FT_ULong count = std::min<FT_ULong>(available, size);
    if (FT_Load_Sfnt_Table(font->file->face, tag, static_cast<FT_Long>(offset), static_cast<FT_Byte*>(buffer), &count) != 0)
        return GDI_ERROR;
    return static_cast<DWORD>(count);
}

UINT GetOutlineTextMetrics(HDC handle, UINT size, OUTLINETEXTMETRIC* metrics)
{
    DCObject* dc = FindDC(handle);
    if (dc == nullptr)
        return 0;
    const RealizedFont* font = DCFont(*dc);
    if (font == nullptr)
        return 0;
    FT_Face face = font->file->face;
    std::string family = font->faceName;
    std::string style = font->file->style.empty() ? "Regular" : font->file->style;
    std::string full = style == "Regular" ? family : family + " " + style;
    size_t total = sizeof(OUTLINETEXTMETRIC) + family.size() + 1 + full.size() + 1 + style.size() + 1 + full.size() + 1;
    if (total > 0xFFFF)
        return 0;
    if (metrics == nullptr)
        return static_cast<UINT>(total);
    if (size < total)
        return 0;

    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    const TT_Postscript* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    const TT_Header* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    UnitScale unit{*dc, *font};
    OUTLINETEXTMETRIC otm{};
    otm.otmSize = static_cast<UINT>(total);
    GetTextMetrics(handle, &otm.otmTextMetrics);
    if (os2) {
        std::memcpy(&otm.otmPanoseNumber, os2->panose, sizeof(PANOSE));
        otm.otmfsSelection = os2->fsSelection;
        otm.otmfsType = os2->fsType;
        otm.otmAscent = unit.V(os2->sTypoAscender);
        otm.otmDescent = unit.V(os2->sTypoDescender);
        otm.otmLineGap = static_cast<UINT>(unit.V(os2->sTypoLineGap));
        otm.otmsCapEmHeight = static_cast<UINT>(unit.V(os2->version >= 2 ? os2->sCapHeight : 0));
        otm.otmsXHeight = static_cast<UINT>(unit.V(os2->version >= 2 ? os2->sxHeight : 0));
        otm.otmptSubscriptSize = POINT{unit.H(os2->ySubscriptXSize), unit.V(os2->ySubscriptYSize)};
        otm.otmptSubscriptOffset = POINT{unit.H(os2->ySubscriptXOffset), unit.V(os2->ySubscriptYOffset)};
        otm.otmptSuperscriptSize = POINT{unit.H(os2->ySuperscriptXSize), unit.V(os2->ySuperscriptYSize)};
        otm.otmptSuperscriptOffset = POINT{unit.H(os2->ySuperscriptXOffset), unit.V(os2->ySuperscriptYOffset)};
        otm.otmsStrikeoutSize = static_cast<UINT>(unit.V(os2->yStrikeoutSize));
        otm.otmsStrikeoutPosition = unit.V(os2->yStrikeoutPosition);
    }
    otm.otmsCharSlopeRise = font->synthesiseItalic ? 5 : 1;
    otm.otmsCharSlopeRun = font->synthesiseItalic ? 1 : 0;
    otm.otmItalicAngle = static_cast<int16_t>(post ? (post->italicAngle >> 16) * 10 : 0);
    otm.otmEMSquare = static_cast<UINT>(face->units_per_EM);
    if (head) {
        otm.otmrcFontBox = RECT{unit.H(head->xMin), unit.V(head->yMax), unit.H(head->xMax),
                                unit.V(head->yMin)};
        otm.otmusMinimumPPEM = head->Lowest_Rec_PPEM;
    }
    if (hhea) {
        otm.otmMacAscent = unit.V(hhea->Ascender);
        otm.otmMacDescent = unit.V(hhea->Descender);
        otm.otmMacLineGap = static_cast<UINT>(unit.V(hhea->Line_Gap));
    }
    otm.otmsUnderscoreSize = unit.PixelsV(font->underlineThickness);
    otm.otmsUnderscorePosition = unit.PixelsV(-font->underlinePosition);

    uint8_t* bytes = reinterpret_cast<uint8_t*>(metrics);
    size_t at = sizeof(OUTLINETEXTMETRIC);
    auto put = [&](const std::string& text) {
        WORD where = static_cast<WORD>(at);
        std::memcpy(bytes + at, text.c_str(), text.size() + 1);
        at += text.size() + 1;
        return where;
    };
    otm.otmpFamilyName = put(family);
    otm.otmpFaceName = put(full);
    otm.otmpStyleName = put(style);
    otm.otmpFullName = put(full);
    std::memcpy(metrics, &otm, sizeof otm);
    return static_cast<UINT>(total);
}
