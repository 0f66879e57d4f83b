#include "platform/gdi/text_render.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include FT_BITMAP_H

namespace {

FT_Pos To26Dot6(double value)
{
    return static_cast<FT_Pos>(std::lround(value * 64.0));
}

// A point of the text frame (along the baseline, up from it) in surface pixels.
FloatPoint FramePoint(const Baseline& baseline, double along, double up)
{
    return FloatPoint{baseline.x + along * baseline.cosine - up * baseline.sine,
                      baseline.y - along * baseline.sine - up * baseline.cosine};
}

bool IsUpright(const Baseline& baseline)
{
    return baseline.sine == 0 && baseline.cosine == 1;
}

// Adds the pixels of a band of the text frame, [along0, along1) x [up0, up1).
void AddBand(const Baseline& baseline, double along0, double along1, double up0, double up1, const IntRect& window,
             RegionBuilder* shape)
{
    if (IsUpright(baseline)) {
        IntRect rect{static_cast<int32_t>(std::lround(baseline.x + along0)), static_cast<int32_t>(std::lround(baseline.y - up1)),
                     static_cast<int32_t>(std::lround(baseline.x + along1)), static_cast<int32_t>(std::lround(baseline.y - up0))};
        rect = IntersectIntRect(rect, window);
        if (!rect.IsEmpty())
            shape->AddRect(rect);
        return;
    }
    std::vector<FloatPoint> corners{FramePoint(baseline, along0, up1), FramePoint(baseline, along1, up1),
                                    FramePoint(baseline, along1, up0), FramePoint(baseline, along0, up0)};
    Region band = CombineRegions(PolygonRegion({corners}, WINDING), Region::FromRect(window), RGN_AND);
    for (const IntRect& rect : band.rects)
        shape->AddRect(rect);
}

// Scan-converts `outline` (26.6, y up, already placed: x is the surface column,
// y the negated surface row) over the part of `window` it covers.
void AddOutlinePixels(FT_Outline* outline, const IntRect& window, RegionBuilder* shape)
{
    FT_BBox box;
    FT_Outline_Get_CBox(outline, &box);
    IntRect covered{static_cast<int32_t>(box.xMin >> 6), static_cast<int32_t>(-((box.yMax + 63) >> 6)),
                    static_cast<int32_t>((box.xMax + 63) >> 6), static_cast<int32_t>(-(box.yMin >> 6))};
    IntRect area = IntersectIntRect(covered, window);
    if (area.IsEmpty())
        return;
    int32_t width = area.right - area.left;
    int32_t rows = area.bottom - area.top;
    int32_t pitch = (width + 7) / 8;
    std::vector<unsigned char> bits(static_cast<size_t>(pitch) * rows);
    FT_Bitmap bitmap;
    FT_Bitmap_Init(&bitmap);
    bitmap.width = static_cast<unsigned>(width);
    bitmap.rows = static_cast<unsigned>(rows);
    bitmap.pitch = pitch;
    bitmap.buffer = bits.data();
    bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
    FT_Outline_Translate(outline, -static_cast<FT_Pos>(area.left) * 64, static_cast<FT_Pos>(area.bottom) * 64);
    if (FT_Outline_Get_Bitmap(FontLibrary(), outline, &bitmap) != 0)
        return;
    for (int32_t r = 0; r < rows; ++r) {
        const unsigned char* row = bits.data() + static_cast<size_t>(r) * pitch;
        int32_t runStart = -1;
        for (int32_t c = 0; c <= width; ++c) {
            bool on = c < width && (row[c >> 3] & (0x80 >> (c & 7)));
            if (on && runStart < 0)
                runStart = c;
            if (!on && runStart >= 0) {
                shape->AddSpan(area.top + r, area.left + runStart, area.left + c);
                runStart = -1;
            }
        }
    }
}

// Places a glyph outline (font frame, y up) at `along` on the baseline. An
// upright glyph of a vertical font is first turned a quarter counter-clockwise
// about the centre of its cell, so that it stands up on a baseline that runs
// downwards.
void PlaceGlyph(const RealizedFont& font, bool upright, int32_t along, int32_t advance, const Baseline& baseline,
                FT_Outline* outline)
{
    if (upright) {
        double centreX = advance / 2.0;
        double centreY = (font.metrics.tmAscent - font.metrics.tmDescent) / 2.0;
        FT_Outline_Translate(outline, -To26Dot6(centreX), -To26Dot6(centreY));
        FT_Matrix quarter{0, -0x10000, 0x10000, 0};
        FT_Outline_Transform(outline, &quarter);
        FT_Outline_Translate(outline, To26Dot6(centreX), To26Dot6(centreY));
    }
    FT_Outline_Translate(outline, static_cast<FT_Pos>(along) * 64, 0);
    if (!IsUpright(baseline)) {
        FT_Matrix rotation{static_cast<FT_Fixed>(std::lround(baseline.cosine * 65536.0)),
                           static_cast<FT_Fixed>(std::lround(-baseline.sine * 65536.0)),
                           static_cast<FT_Fixed>(std::lround(baseline.sine * 65536.0)),
                           static_cast<FT_Fixed>(std::lround(baseline.cosine * 65536.0))};
        FT_Outline_Transform(outline, &rotation);
    }
    FT_Outline_Translate(outline, To26Dot6(baseline.x), -To26Dot6(baseline.y));
}

}  // namespace

void AddTextPixels(const RealizedFont& font, const TextRun& run, const Baseline& baseline, const IntRect& window,
                   RegionBuilder* shape)
{
    for (const TextCharacter& character : run.characters) {
        FT_Outline outline;
        if (!LoadGlyphOutline(font, character.glyph, &outline))
            continue;
        PlaceGlyph(font, IsUprightInVerticalFont(font, character.code), character.offset, character.advance, baseline,
                   &outline);
        AddOutlinePixels(&outline, window, shape);
        FT_Outline_Done(FontLibrary(), &outline);
    }
    if (font.logFont.lfUnderline) {
        double top = -font.underlinePosition;
        AddBand(baseline, 0, run.width, top - font.underlineThickness, top, window, shape);
    }
    if (font.logFont.lfStrikeOut) {
        double bottom = font.strikeoutPosition;
        AddBand(baseline, 0, run.width, bottom - font.strikeoutThickness, bottom, window, shape);
    }
}

Region TextCellRegion(const RealizedFont& font, const TextRun& run, const Baseline& baseline)
{
    RegionBuilder builder;
    IntRect everywhere{-0x3FFFFFFF, -0x3FFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF};
    AddBand(baseline, 0, run.width, -font.metrics.tmDescent, font.metrics.tmAscent, everywhere, &builder);
    return builder.Finish();
}
