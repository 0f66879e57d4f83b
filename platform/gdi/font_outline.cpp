#include "platform/gdi/font_outline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include FT_BITMAP_H
#include FT_GLYPH_H

namespace {

constexpr double kPi = 3.14159265358979323846;

FIXED ToFixed(FT_Pos value26Dot6)
{
    int32_t fixed = static_cast<int32_t>(value26Dot6) * 1024;
    FIXED result;
    result.fract = static_cast<WORD>(fixed & 0xFFFF);
    result.value = static_cast<int16_t>(fixed >> 16);
    return result;
}

POINTFX ToPointFx(const FT_Vector& point)
{
    return POINTFX{ToFixed(point.x), ToFixed(point.y)};
}

FT_Vector Midpoint(const FT_Vector& a, const FT_Vector& b)
{
    return FT_Vector{(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// Builds the records of one contour.
class ContourWriter {
public:
    explicit ContourWriter(std::vector<uint8_t>* bytes) : bytes_(bytes) {}

    void Begin(const FT_Vector& start)
    {
        headerAt_ = bytes_->size();
        TTPOLYGONHEADER header{};
        header.dwType = TT_POLYGON_TYPE;
        header.pfxStart = ToPointFx(start);
        Append(&header, sizeof header);
        recordType_ = 0;
    }

    void Line(const FT_Vector& to) { AddPoint(TT_PRIM_LINE, to); }

    // Off-curve controls then the on-curve end of a quadratic spline; the
    // on-curve points between two controls are implied at their midpoints.
    void Control(const FT_Vector& control) { AddPoint(TT_PRIM_QSPLINE, control); }
    void SplineEnd(const FT_Vector& to)
    {
        AddPoint(TT_PRIM_QSPLINE, to);
        recordType_ = 0;
    }

    void End()
    {
        DWORD size = static_cast<DWORD>(bytes_->size() - headerAt_);
        std::memcpy(bytes_->data() + headerAt_, &size, sizeof size);
    }

private:
    void Append(const void* data, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes_->insert(bytes_->end(), p, p + size);
    }

    void AddPoint(UINT type, const FT_Vector& point)
    {
        if (recordType_ != type) {
            recordAt_ = bytes_->size();
            UINT head[2] = {static_cast<UINT>(type), 0};
            Append(head, sizeof head);
            recordType_ = type;
        }
        POINTFX fx = ToPointFx(point);
        Append(&fx, sizeof fx);
        UINT count = 0;
        std::memcpy(&count, bytes_->data() + recordAt_ + sizeof(UINT), sizeof count);
        ++count;
        std::memcpy(bytes_->data() + recordAt_ + sizeof(UINT), &count, sizeof count);
    }

    std::vector<uint8_t>* bytes_;
    size_t headerAt_ = 0;
    size_t recordAt_ = 0;
    UINT recordType_ = 0;
};

// One contour of TrueType points (on-curve and conic controls) written from its
// first on-curve point round to that point again.
void WriteQuadraticContour(const FT_Outline& outline, int first, int last, ContourWriter* writer)
{
    int n = last - first + 1;
    auto point = [&](int i) { return outline.points[first + i % n]; };
    auto on = [&](int i) { return FT_CURVE_TAG(outline.tags[first + i % n]) == FT_CURVE_TAG_ON; };
    int start = 0;
    while (start < n && !on(start))
        ++start;
    if (start == n) {
        // Only controls: the contour starts at the point implied between the first two.
        FT_Vector begin = Midpoint(point(0), point(1));
        writer->Begin(begin);
        for (int k = 1; k <= n; ++k)
            writer->Control(point(k));
        writer->SplineEnd(begin);
        writer->End();
        return;
    }
    writer->Begin(point(start));
    bool pendingControl = false;
    for (int k = 1; k <= n; ++k) {
        int i = start + k;
        if (!on(i)) {
            writer->Control(point(i));
            pendingControl = true;
        } else if (pendingControl) {
            writer->SplineEnd(point(i));
            pendingControl = false;
        } else {
            writer->Line(point(i));
        }
    }
    writer->End();
}

// A cubic contour: lines as they are, each cubic as two quadratics meeting at
// its middle.
void WriteCubicContour(const FT_Outline& outline, int first, int last, ContourWriter* writer)
{
    int n = last - first + 1;
    auto point = [&](int i) { return outline.points[first + (i % n)]; };
    auto tag = [&](int i) { return FT_CURVE_TAG(outline.tags[first + (i % n)]); };
    int startIndex = 0;
    while (startIndex < n && tag(startIndex) != FT_CURVE_TAG_ON)
        ++startIndex;
    if (startIndex == n)
        return;
    FT_Vector current = point(startIndex);
    writer->Begin(current);
    for (int k = 1; k <= n;) {
        int i = startIndex + k;
        if (tag(i) == FT_CURVE_TAG_ON) {
            writer->Line(point(i));
            current = point(i);
            k += 1;
            continue;
        }
        FT_Vector c1 = point(i);
        FT_Vector c2 = point(i + 1);
        FT_Vector end = point(i + 2);
        // Split at t = 1/2 and fit each half with one quadratic.
        FT_Vector m01 = Midpoint(current, c1), m12 = Midpoint(c1, c2), m23 = Midpoint(c2, end);
        FT_Vector a = Midpoint(m01, m12), b = Midpoint(m12, m23), mid = Midpoint(a, b);
        FT_Vector q1{(3 * (m01.x + a.x) - current.x - mid.x) / 4, (3 * (m01.y + a.y) - current.y - mid.y) / 4};
        FT_Vector q2{(3 * (b.x + m23.x) - mid.x - end.x) / 4, (3 * (b.y + m23.y) - mid.y - end.y) / 4};
        writer->Control(q1);
        writer->SplineEnd(mid);
        writer->Control(q2);
        writer->SplineEnd(end);
        current = end;
        k += 3;
    }
    writer->End();
}

}  // namespace

bool TransformGlyph(const RealizedFont& font, FT_UInt glyph, const FT_Matrix& matrix, TransformedGlyph* out)
{
    out->hasOutline = LoadGlyphOutline(font, glyph, &out->outline);
    if (!out->hasOutline)
        return false;
    FT_Vector advance{static_cast<FT_Pos>(GlyphAdvance(font, glyph)) * 64, 0};
    FT_Matrix rotation{0x10000, 0, 0, 0x10000};
    if (font.escapement != 0) {
        double angle = font.escapement * kPi / 1800.0;
        FT_Fixed c = static_cast<FT_Fixed>(std::lround(std::cos(angle) * 65536.0));
        FT_Fixed s = static_cast<FT_Fixed>(std::lround(std::sin(angle) * 65536.0));
        rotation = FT_Matrix{c, -s, s, c};
    }
    FT_Matrix total = matrix;
    FT_Matrix_Multiply(&rotation, &total);
    FT_Outline_Transform(&out->outline, &total);
    FT_Vector_Transform(&advance, &total);
    out->advance = advance;
    return true;
}

void ReleaseGlyph(TransformedGlyph* glyph)
{
    if (glyph->hasOutline)
        FT_Outline_Done(FontLibrary(), &glyph->outline);
    glyph->hasOutline = false;
}

GLYPHMETRICS GlyphMetricsOf(const TransformedGlyph& glyph)
{
    GLYPHMETRICS metrics{};
    FT_BBox box{0, 0, 0, 0};
    if (glyph.hasOutline && glyph.outline.n_points > 0)
        FT_Outline_Get_CBox(&glyph.outline, &box);
    int32_t left = static_cast<int32_t>(box.xMin >> 6);
    int32_t bottom = static_cast<int32_t>(box.yMin >> 6);
    int32_t right = static_cast<int32_t>((box.xMax + 63) >> 6);
    int32_t top = static_cast<int32_t>((box.yMax + 63) >> 6);
    // An empty glyph (a blank) has a 1 x 1 black box, as Windows gives it.
    metrics.gmBlackBoxX = static_cast<UINT>(std::max(1, right - left));
    metrics.gmBlackBoxY = static_cast<UINT>(std::max(1, top - bottom));
    metrics.gmptGlyphOrigin.x = static_cast<int16_t>(left);
    metrics.gmptGlyphOrigin.y = static_cast<int16_t>(right > left ? top : 0);
    metrics.gmCellIncX = static_cast<int16_t>((glyph.advance.x + 32) >> 6);
    metrics.gmCellIncY = static_cast<int16_t>((glyph.advance.y + 32) >> 6);
    return metrics;
}

std::vector<uint8_t> GlyphBitmap(const TransformedGlyph& glyph)
{
    GLYPHMETRICS metrics = GlyphMetricsOf(glyph);
    uint32_t width = metrics.gmBlackBoxX;
    uint32_t rows = metrics.gmBlackBoxY;
    uint32_t pitch = ((width + 31) / 32) * 4;
    std::vector<uint8_t> bits(static_cast<size_t>(pitch) * rows, 0);
    if (!glyph.hasOutline || glyph.outline.n_points == 0)
        return bits;
    FT_Outline copy;
    if (FT_Outline_New(FontLibrary(), glyph.outline.n_points, glyph.outline.n_contours, &copy) != 0)
        return bits;
    FT_Outline_Copy(&glyph.outline, &copy);
    FT_Outline_Translate(&copy, -static_cast<FT_Pos>(metrics.gmptGlyphOrigin.x) * 64,
                         -static_cast<FT_Pos>(metrics.gmptGlyphOrigin.y - static_cast<int32_t>(rows)) * 64);
    FT_Bitmap bitmap;
    FT_Bitmap_Init(&bitmap);
    bitmap.width = width;
    bitmap.rows = rows;
    bitmap.pitch = static_cast<int>(pitch);
    bitmap.buffer = bits.data();
    bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
    FT_Outline_Get_Bitmap(FontLibrary(), &copy, &bitmap);
    FT_Outline_Done(FontLibrary(), &copy);
    return bits;
}

std::vector<uint8_t> GlyphNativeOutline(const TransformedGlyph& glyph, bool cubic)
{
    std::vector<uint8_t> bytes;
    if (!glyph.hasOutline)
        return bytes;
    ContourWriter writer(&bytes);
    int first = 0;
    for (int c = 0; c < glyph.outline.n_contours; ++c) {
        int last = glyph.outline.contours[c];
        if (last >= first && last < glyph.outline.n_points && last - first >= 1) {
            if (cubic)
                WriteCubicContour(glyph.outline, first, last, &writer);
            else
                WriteQuadraticContour(glyph.outline, first, last, &writer);
        }
        first = last + 1;
    }
    return bytes;
}
