#include "platform/gdi/font_realize.h"

#include FT_TRUETYPE_TABLES_H
#include FT_SIZES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

namespace {

// Synthesised italic leans glyphs by about 12 degrees (tan 12° in 16.16).
constexpr FT_Fixed kItalicShear = 0x366A;

// The height a request of height 0 gets: the system font's cell, in pixels.
constexpr int32_t kDefaultCellPixels = 16;

constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP;

// Font units to pixels at `ppem`, rounded half away from zero.
int32_t Scale(int64_t units, uint32_t ppem, uint32_t unitsPerEm)
{
    int64_t magnitude = (std::llabs(units) * ppem + unitsPerEm / 2) / unitsPerEm;
    return static_cast<int32_t>(units < 0 ? -magnitude : magnitude);
}

int16_t Clamp16(int64_t value)
{
    return static_cast<int16_t>(std::clamp<int64_t>(value, -32768, 32767));
}

struct FaceUnits {
    uint32_t unitsPerEm = 2048;
    int32_t ascent = 0;       // Windows ascent (OS/2 usWinAscent)
    int32_t descent = 0;      // Windows descent, positive
    int32_t lineGap = 0;      // hhea line gap
    int32_t hheaAscent = 0;
    int32_t hheaDescent = 0;  // negative, as stored
    int32_t averageWidth = 0;
    int32_t maxAdvance = 0;
    int32_t underlinePosition = 0;  // negative below the baseline
    int32_t underlineThickness = 0;
    int32_t strikeoutPosition = 0;
    int32_t strikeoutSize = 0;
};

FaceUnits ReadFaceUnits(FT_Face face)
{
    FaceUnits units;
    units.unitsPerEm = face->units_per_EM ? face->units_per_EM : 2048;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    const TT_Postscript* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    units.hheaAscent = hhea ? hhea->Ascender : face->ascender;
    units.hheaDescent = hhea ? hhea->Descender : face->descender;
    units.lineGap = hhea ? hhea->Line_Gap : 0;
    units.maxAdvance = hhea ? hhea->advance_Width_Max : face->max_advance_width;
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        units.ascent = os2->usWinAscent;
        units.descent = os2->usWinDescent;
    } else {
        units.ascent = units.hheaAscent;
        units.descent = -units.hheaDescent;
    }
    units.averageWidth = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : static_cast<int32_t>(units.unitsPerEm / 2);
    units.underlinePosition = post ? post->underlinePosition : -static_cast<int32_t>(units.unitsPerEm / 10);
    units.underlineThickness = post ? post->underlineThickness : static_cast<int32_t>(units.unitsPerEm / 20);
    units.strikeoutPosition = os2 ? os2->yStrikeoutPosition : static_cast<int32_t>(units.unitsPerEm / 4);
    units.strikeoutSize = os2 ? os2->yStrikeoutSize : units.underlineThickness;
    return units;
}

// The em height near `estimate` whose rounded ascent and descent add up to the
// cell height asked for, the largest if several do; else the largest whose cell
// is not taller; else the estimate.
uint32_t EmForCell(int32_t cell, uint32_t estimate, const FaceUnits& units)
{
    uint32_t exact = 0;
    uint32_t below = 0;
    for (uint32_t em = estimate > 2 ? estimate - 2 : 1; em <= estimate + 2 && em <= kMaxFontPixels; ++em) {
        int32_t height = Scale(units.ascent, em, units.unitsPerEm) + Scale(units.descent, em, units.unitsPerEm);
        if (height == cell)
            exact = em;
        else if (height < cell)
            below = em;
    }
    return exact ? exact : below ? below : estimate;
}

// The em sizes of a request in device pixels; false when out of range.
bool EmSizes(const LOGFONT& logFont, FontScale scale, const FaceUnits& units, uint32_t* ppemX, uint32_t* ppemY)
{
    double cell = std::max(1, units.ascent + units.descent);
    double height;
    if (logFont.lfHeight == 0)
        height = kDefaultCellPixels * units.unitsPerEm / cell;
    else if (logFont.lfHeight < 0)
        height = -logFont.lfHeight * scale.y;
    else
        height = logFont.lfHeight * scale.y * units.unitsPerEm / cell;
    double width;
    if (logFont.lfWidth != 0)
        width = std::abs(static_cast<int32_t>(logFont.lfWidth)) * scale.x * units.unitsPerEm / units.averageWidth;
    else
        width = std::max(1.0, std::round(height)) * scale.x / scale.y;
    if (!(height < kMaxFontPixels + 0.5) || !(width < kMaxFontPixels + 0.5))
        return false;
    *ppemY = static_cast<uint32_t>(std::max(1.0, std::round(height)));
    if (logFont.lfHeight > 0)
        *ppemY = EmForCell(static_cast<int32_t>(std::lround(logFont.lfHeight * scale.y)), *ppemY, units);
    *ppemX = static_cast<uint32_t>(std::max(1.0, std::round(width)));
    return true;
}

void FillMetrics(RealizedFont* font, const FaceUnits& units, double cellScale)
{
    uint32_t em = units.unitsPerEm;
    TEXTMETRIC& tm = font->metrics;
    int32_t ascent = Scale(units.ascent, font->ppemY, em);
    int32_t descent = Scale(units.descent, font->ppemY, em);
    // A cell height asked for is kept exactly when rounding missed it by a pixel.
    if (font->logFont.lfHeight > 0) {
        int32_t cell = static_cast<int32_t>(std::lround(font->logFont.lfHeight * cellScale));
        if (std::abs(cell - (ascent + descent)) == 1 && cell - ascent > 0)
            descent = cell - ascent;
    }
    int32_t height = ascent + descent;
    tm.tmHeight = Clamp16(height);
    tm.tmAscent = Clamp16(ascent);
    tm.tmDescent = Clamp16(descent);
    tm.tmInternalLeading = Clamp16(std::max<int64_t>(0, height - static_cast<int64_t>(font->ppemY)));
    int32_t gap = units.lineGap - ((units.ascent + units.descent) - (units.hheaAscent - units.hheaDescent));
    tm.tmExternalLeading = Clamp16(std::max(0, Scale(gap, font->ppemY, em)));
    tm.tmAveCharWidth = Clamp16(Scale(units.averageWidth, font->ppemX, em) + font->boldPixels);
    tm.tmMaxCharWidth = Clamp16(Scale(units.maxAdvance, font->ppemX, em) + font->boldPixels);
    tm.tmWeight = Clamp16(font->synthesiseBold ? FW_BOLD : font->file->weight);
    tm.tmItalic = font->logFont.lfItalic ? 1 : 0;
    tm.tmUnderlined = font->logFont.lfUnderline ? 1 : 0;
    tm.tmStruckOut = font->logFont.lfStrikeOut ? 1 : 0;
    tm.tmFirstChar = 0x1F;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;

    font->underlinePosition = std::max(1, Scale(-units.underlinePosition, font->ppemY, em));
    font->underlineThickness = std::max(1, Scale(units.underlineThickness, font->ppemY, em));
    font->strikeoutPosition = std::max(1, Scale(units.strikeoutPosition, font->ppemY, em));
    font->strikeoutThickness = std::max(1, Scale(units.strikeoutSize, font->ppemY, em));
}

std::unique_ptr<RealizedFont> Realize(const LOGFONT& logFont, FontScale scale)
{
    FaceChoice choice;
    if (!ChooseFace(logFont, &choice))
        return nullptr;
    FT_Face face = choice.file->face;
    FaceUnits units = ReadFaceUnits(face);
    auto font = std::make_unique<RealizedFont>();
    font->logFont = logFont;
    font->file = choice.file;
    font->faceName = choice.faceName;
    if (!EmSizes(logFont, scale, units, &font->ppemX, &font->ppemY))
        return nullptr;
    if (FT_New_Size(face, &font->size) != 0)
        return nullptr;
    FT_Activate_Size(font->size);
    if (FT_Set_Pixel_Sizes(face, font->ppemX, font->ppemY) != 0) {
        FT_Done_Size(font->size);
        return nullptr;
    }
    font->decoding = DecodingForCharSet(choice.charSet);
    font->vertical = choice.vertical;
    font->synthesiseBold = choice.synthesiseBold;
    font->synthesiseItalic = choice.synthesiseItalic;
    font->boldPixels = choice.synthesiseBold ? static_cast<int32_t>(std::max<uint32_t>(1, font->ppemY / 32)) : 0;
    font->escapement = ((logFont.lfEscapement % 3600) + 3600) % 3600;
    FillMetrics(font.get(), units, scale.y);
    uint8_t pitch = choice.file->fixedPitch ? 0 : TMPF_FIXED_PITCH;
    font->metrics.tmPitchAndFamily = static_cast<BYTE>((choice.pitchAndFamily & 0xF0) | pitch | TMPF_VECTOR | TMPF_TRUETYPE);
    font->metrics.tmCharSet = choice.charSet;
    return font;
}

std::string CacheKey(const LOGFONT& logFont, FontScale scale)
{
    LOGFONT normal = logFont;
    size_t nameLength = strnlen(normal.lfFaceName, LF_FACESIZE);
    std::memset(normal.lfFaceName + nameLength, 0, LF_FACESIZE - nameLength);
    std::string key(reinterpret_cast<const char*>(&normal), sizeof(normal));
    int64_t sx = std::llround(scale.x * 65536.0);
    int64_t sy = std::llround(scale.y * 65536.0);
    key.append(reinterpret_cast<const char*>(&sx), sizeof(sx));
    key.append(reinterpret_cast<const char*>(&sy), sizeof(sy));
    return key;
}

}  // namespace

const RealizedFont* RealizeFont(const LOGFONT& logFont, FontScale scale)
{
    if (!(scale.x > 0.0) || !(scale.y > 0.0) || !std::isfinite(scale.x) || !std::isfinite(scale.y))
        return nullptr;
    static std::map<std::string, std::unique_ptr<RealizedFont>> realized;
    std::string key = CacheKey(logFont, scale);
    auto found = realized.find(key);
    if (found != realized.end())
        return found->second.get();
    std::unique_ptr<RealizedFont> font = Realize(logFont, scale);
    const RealizedFont* result = font.get();
    realized.emplace(std::move(key), std::move(font));
    return result;
}

FT_UInt GlyphForCharacter(const RealizedFont& font, uint32_t code)
{
    FT_Face face = font.file->face;
    if (font.decoding == CharDecoding::Symbol) {
        if (FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) != 0)
            FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        if (code > 0xFF)
            return 0;
        FT_UInt glyph = FT_Get_Char_Index(face, code);
        return glyph ? glyph : FT_Get_Char_Index(face, 0xF000 | code);
    }
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
        return 0;
    uint32_t unicode = CharacterToUnicode(font.decoding, code);
    return unicode ? FT_Get_Char_Index(face, unicode) : 0;
}

bool IsUprightInVerticalFont(const RealizedFont& font, uint32_t code)
{
    return font.vertical && code > 0xFF;
}

int32_t GlyphAdvance(const RealizedFont& font, FT_UInt glyph)
{
    auto found = font.advances.find(glyph);
    if (found != font.advances.end())
        return found->second;
    FT_Face face = font.file->face;
    int32_t advance = 0;
    FT_Activate_Size(font.size);
    if (FT_Load_Glyph(face, glyph, kLoadFlags) == 0)
        advance = static_cast<int32_t>((face->glyph->advance.x + 32) >> 6) + font.boldPixels;
    font.advances.emplace(glyph, advance);
    return advance;
}

int32_t CharacterAdvance(const RealizedFont& font, const uint8_t* text, size_t remaining, size_t* used)
{
    uint32_t code = 0;
    *used = ReadCharacter(font.decoding, text, remaining, &code);
    return GlyphAdvance(font, GlyphForCharacter(font, code));
}

namespace {

const GlyphShape& LoadShape(const RealizedFont& font, FT_UInt glyph)
{
    auto found = font.shapes.find(glyph);
    if (found != font.shapes.end())
        return found->second;
    GlyphShape shape;
    FT_Face face = font.file->face;
    FT_Activate_Size(font.size);
    if (FT_Load_Glyph(face, glyph, kLoadFlags) == 0 && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        const FT_Outline& source = face->glyph->outline;
        shape.loaded = true;
        shape.points.assign(source.points, source.points + source.n_points);
        shape.tags.assign(source.tags, source.tags + source.n_points);
        shape.contours.assign(source.contours, source.contours + source.n_contours);
        shape.flags = source.flags & ~FT_OUTLINE_OWNER;
    }
    return font.shapes.emplace(glyph, std::move(shape)).first->second;
}

}  // namespace

bool LoadGlyphOutline(const RealizedFont& font, FT_UInt glyph, FT_Outline* outline)
{
    const GlyphShape& shape = LoadShape(font, glyph);
    if (!shape.loaded)
        return false;
    if (FT_Outline_New(FontLibrary(), static_cast<FT_UInt>(shape.points.size()), static_cast<FT_Int>(shape.contours.size()),
                       outline) != 0)
        return false;
    std::copy(shape.points.begin(), shape.points.end(), outline->points);
    std::copy(shape.tags.begin(), shape.tags.end(), outline->tags);
    std::copy(shape.contours.begin(), shape.contours.end(), outline->contours);
    outline->flags = (outline->flags & FT_OUTLINE_OWNER) | shape.flags;
    if (font.synthesiseBold) {
        FT_Pos strength = font.boldPixels * 64;
        FT_Outline_EmboldenXY(outline, strength, 0);
        FT_Outline_Translate(outline, strength / 2, 0);
    }
    if (font.synthesiseItalic) {
        FT_Matrix shear{0x10000, kItalicShear, 0, 0x10000};
        FT_Outline_Transform(outline, &shear);
    }
    return true;
}
