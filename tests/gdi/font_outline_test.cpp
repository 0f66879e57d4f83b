#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/gdi/font_test_canvas.h"

namespace {

const MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

constexpr DWORD Tag(const char (&name)[5])
{
    return static_cast<DWORD>(static_cast<uint8_t>(name[0])) | static_cast<DWORD>(static_cast<uint8_t>(name[1])) << 8 |
           static_cast<DWORD>(static_cast<uint8_t>(name[2])) << 16 | static_cast<DWORD>(static_cast<uint8_t>(name[3])) << 24;
}

std::vector<uint8_t> Table(HDC dc, DWORD tag)
{
    DWORD size = GetFontData(dc, tag, 0, nullptr, 0);
    if (size == GDI_ERROR)
        return {};
    std::vector<uint8_t> bytes(size);
    EXPECT_EQ(GetFontData(dc, tag, 0, bytes.data(), size), size);
    return bytes;
}

uint16_t U16(const std::vector<uint8_t>& b, size_t at)
{
    return at + 2 <= b.size() ? static_cast<uint16_t>(b[at] << 8 | b[at + 1]) : 0;
}
uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint32_t>(U16(b, at)) << 16 | U16(b, at + 2);
}

// The glyph of a Unicode character by the font's format 4 (3, 1) cmap.
uint16_t GlyphIndex(const std::vector<uint8_t>& cmap, uint16_t unicode)
{
    for (uint16_t i = 0; i < U16(cmap, 2); ++i) {
        size_t record = 4 + 8u * i;
        if (U16(cmap, record) != 3 || U16(cmap, record + 2) != 1)
            continue;
        size_t sub = U32(cmap, record + 4);
        uint16_t segments = U16(cmap, sub + 6) / 2;
        size_t ends = sub + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
               ranges = deltas + 2 * segments;
        for (uint16_t s = 0; s < segments; ++s) {
            if (unicode > U16(cmap, ends + 2 * s) || unicode < U16(cmap, starts + 2 * s))
                continue;
            uint16_t range = U16(cmap, ranges + 2 * s);
            if (range == 0)
                return static_cast<uint16_t>(unicode + U16(cmap, deltas + 2 * s));
            size_t at = ranges + 2 * s + range + 2 * (unicode - U16(cmap, starts + 2 * s));
            uint16_t glyph = U16(cmap, at);
            return glyph ? static_cast<uint16_t>(glyph + U16(cmap, deltas + 2 * s)) : 0;
        }
    }
    return 0;
}

struct OutlinePoint {
    int32_t x, y;
    bool on;
    bool operator==(const OutlinePoint&) const = default;
};
using Contours = std::vector<std::vector<OutlinePoint>>;

// A simple glyph's contours straight from the 'glyf' table, in font units.
Contours FontFileContours(HDC dc, uint16_t unicode)
{
    std::vector<uint8_t> head = Table(dc, Tag("head")), loca = Table(dc, Tag("loca")), glyf = Table(dc, Tag("glyf")),
                         cmap = Table(dc, Tag("cmap"));
    uint16_t glyph = GlyphIndex(cmap, unicode);
    bool longOffsets = U16(head, 50) == 1;
    size_t at = longOffsets ? U32(loca, 4u * glyph) : 2u * U16(loca, 2u * glyph);
    int16_t contourCount = static_cast<int16_t>(U16(glyf, at));
    std::vector<uint16_t> ends;
    for (int c = 0; c < contourCount; ++c)
        ends.push_back(U16(glyf, at + 10 + 2 * c));
    size_t p = at + 10 + 2 * contourCount;
    p += 2 + U16(glyf, p);
    size_t points = ends.empty() ? 0 : ends.back() + 1u;
    std::vector<uint8_t> flags;
    while (flags.size() < points) {
        uint8_t flag = glyf[p++];
        flags.push_back(flag);
        if (flag & 8)
            for (uint8_t r = glyf[p++]; r > 0; --r)
                flags.push_back(flag);
    }
    auto readAxis = [&](uint8_t shortBit, uint8_t sameBit) {
        std::vector<int32_t> values;
        int32_t value = 0;
        for (uint8_t flag : flags) {
            if (flag & shortBit)
                value += (flag & sameBit) ? glyf[p++] : -glyf[p++];
            else if (!(flag & sameBit)) {
                value += static_cast<int16_t>(U16(glyf, p));
                p += 2;
            }
            values.push_back(value);
        }
        return values;
    };
    std::vector<int32_t> xs = readAxis(2, 16);
    std::vector<int32_t> ys = readAxis(4, 32);
    Contours contours;
    size_t first = 0;
    for (uint16_t end : ends) {
        std::vector<OutlinePoint> contour;
        for (size_t i = first; i <= end; ++i)
            contour.push_back({xs[i], ys[i], (flags[i] & 1) != 0});
        // Start at the first on-curve point and close on it, as the records do.
        size_t start = 0;
        while (start < contour.size() && !contour[start].on)
            ++start;
        std::vector<OutlinePoint> rotated(contour.begin() + start, contour.end());
        rotated.insert(rotated.end(), contour.begin(), contour.begin() + start + 1);
        contours.push_back(rotated);
        first = end + 1u;
    }
    return contours;
}

int32_t Whole(const FIXED& f)
{
    return static_cast<int32_t>(f.value) + (f.fract >= 0x8000 ? 1 : 0);
}

// Walks GGO_NATIVE records, checking every size against the buffer.
Contours NativeContours(const std::vector<uint8_t>& bytes)
{
    Contours contours;
    size_t at = 0;
    while (at < bytes.size()) {
        TTPOLYGONHEADER header;
        EXPECT_LE(at + sizeof header, bytes.size());
        if (at + sizeof header > bytes.size())
            return contours;
        std::memcpy(&header, bytes.data() + at, sizeof header);
        EXPECT_EQ(header.dwType, DWORD(TT_POLYGON_TYPE));
        EXPECT_LE(at + header.cb, bytes.size());
        EXPECT_GT(header.cb, sizeof header);
        if (header.cb <= sizeof header || at + header.cb > bytes.size())
            return contours;
        std::vector<OutlinePoint> contour{{Whole(header.pfxStart.x), Whole(header.pfxStart.y), true}};
        size_t curve = at + sizeof header;
        while (curve < at + header.cb) {
            UINT type, count;
            std::memcpy(&type, bytes.data() + curve, 2);
            std::memcpy(&count, bytes.data() + curve + 2, 2);
            EXPECT_TRUE(type == TT_PRIM_LINE || type == TT_PRIM_QSPLINE);
            EXPECT_GT(count, 0);
            EXPECT_LE(curve + 4 + 8u * count, at + header.cb);
            for (UINT i = 0; i < count; ++i) {
                POINTFX point;
                std::memcpy(&point, bytes.data() + curve + 4 + 8 * i, sizeof point);
                bool on = type == TT_PRIM_LINE || i + 1 == count;
                contour.push_back({Whole(point.x), Whole(point.y), on});
            }
            curve += 4 + 8u * count;
        }
        EXPECT_EQ(contour.back(), contour.front()) << "a polygon closes on its start";
        contours.push_back(contour);
        at += header.cb;
    }
    return contours;
}

std::vector<uint8_t> NativeOutline(HDC dc, UINT code, const MAT2& matrix, GLYPHMETRICS* gm)
{
    DWORD size = GetGlyphOutline(dc, code, GGO_NATIVE, gm, 0, nullptr, &matrix);
    EXPECT_NE(size, GDI_ERROR);
    if (size == GDI_ERROR)
        return {};
    std::vector<uint8_t> bytes(size);
    EXPECT_EQ(GetGlyphOutline(dc, code, GGO_NATIVE, gm, size, bytes.data(), &matrix), size);
    return bytes;
}

}  // namespace

TEST(FontOutline, NativeRecordsMatchTheFontFilesOutline)
{
    TextCanvas canvas(8, 8);
    // At an em of 2048 pixels one pixel is one font unit of Liberation Sans.
    TestFont font("Arial", -2048);
    SelectObject(canvas.dc, font.font);
    for (char c : {'O', 'S', 'a', '8'}) {
        GLYPHMETRICS gm{};
        Contours native = NativeContours(NativeOutline(canvas.dc, static_cast<uint8_t>(c), kIdentity, &gm));
        Contours file = FontFileContours(canvas.dc, static_cast<uint16_t>(c));
        ASSERT_EQ(native.size(), file.size()) << c;
        ASSERT_FALSE(file.empty());
        for (size_t k = 0; k < file.size(); ++k) {
            ASSERT_EQ(native[k].size(), file[k].size()) << c << k;
            for (size_t i = 0; i < file[k].size(); ++i) {
                EXPECT_EQ(native[k][i].on, file[k][i].on) << c << k << ' ' << i;
                EXPECT_NEAR(native[k][i].x, file[k][i].x, 1) << c << k << ' ' << i;
                EXPECT_NEAR(native[k][i].y, file[k][i].y, 1) << c << k << ' ' << i;
            }
        }
    }
}

TEST(FontOutline, MatrixMetricsAndBitmapAgree)
{
    TextCanvas canvas(8, 8);
    TestFont font("Times New Roman", -40);
    SelectObject(canvas.dc, font.font);
    GLYPHMETRICS gm{};
    ASSERT_NE(GetGlyphOutline(canvas.dc, 'W', GGO_METRICS, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
    int16_t width = 0;
    GetCharWidth(canvas.dc, 'W', 'W', &width);
    EXPECT_EQ(gm.gmCellIncX, width);
    EXPECT_EQ(gm.gmCellIncY, 0);
    EXPECT_GT(gm.gmBlackBoxX, 20u);
    EXPECT_GT(gm.gmptGlyphOrigin.y, 20);

    // A quarter turn swaps the black box and turns the advance upwards.
    const MAT2 quarter{{0, 0}, {0, 1}, {0, -1}, {0, 0}};
    GLYPHMETRICS turned{};
    ASSERT_NE(GetGlyphOutline(canvas.dc, 'W', GGO_METRICS, &turned, 0, nullptr, &quarter), GDI_ERROR);
    EXPECT_NEAR(turned.gmBlackBoxX, gm.gmBlackBoxY, 1);
    EXPECT_NEAR(turned.gmBlackBoxY, gm.gmBlackBoxX, 1);
    EXPECT_EQ(turned.gmCellIncX, 0);
    EXPECT_EQ(turned.gmCellIncY, width);

    DWORD size = GetGlyphOutline(canvas.dc, 'W', GGO_BITMAP, &gm, 0, nullptr, &kIdentity);
    DWORD pitch = ((gm.gmBlackBoxX + 31) / 32) * 4;
    ASSERT_EQ(size, pitch * gm.gmBlackBoxY);
    std::vector<uint8_t> bits(size);
    ASSERT_EQ(GetGlyphOutline(canvas.dc, 'W', GGO_BITMAP, &gm, size, bits.data(), &kIdentity), size);
    int set = 0;
    for (uint8_t b : bits)
        set += __builtin_popcount(b);
    EXPECT_GT(set, 50);
    // The first and last rows and columns of the black box are inked.
    auto inked = [&](UINT x, UINT y) { return (bits[y * pitch + x / 8] & (0x80 >> (x % 8))) != 0; };
    bool top = false, bottom = false;
    for (UINT x = 0; x < gm.gmBlackBoxX; ++x) {
        top = top || inked(x, 0);
        bottom = bottom || inked(x, gm.gmBlackBoxY - 1);
    }
    EXPECT_TRUE(top && bottom);
    EXPECT_EQ(GetGlyphOutline(canvas.dc, 'W', GGO_BITMAP, &gm, size - 1, bits.data(), &kIdentity), GDI_ERROR);
}

TEST(FontOutline, CubicFacesAnswerQuadraticRecords)
{
    TextCanvas canvas(8, 8);
    TestFont symbol("Symbol", -100);
    SelectObject(canvas.dc, symbol.font);
    GLYPHMETRICS gm{};
    Contours contours = NativeContours(NativeOutline(canvas.dc, 'W', kIdentity, &gm));
    EXPECT_FALSE(contours.empty());
}

TEST(FontOutline, FontDataAnswersRawTables)
{
    TextCanvas canvas(8, 8);
    TestFont font("Arial", -12);
    SelectObject(canvas.dc, font.font);
    std::vector<uint8_t> head = Table(canvas.dc, Tag("head"));
    ASSERT_EQ(head.size(), 54u);
    EXPECT_EQ(U32(head, 12), 0x5F0F3CF5u);  // the head table's magic number
    std::vector<uint8_t> file = Table(canvas.dc, 0);
    ASSERT_GT(file.size(), 1000u);
    EXPECT_EQ(U32(file, 0), 0x00010000u);
    uint8_t part[8];
    EXPECT_EQ(GetFontData(canvas.dc, Tag("head"), 12, part, 4), 4u);
    EXPECT_EQ(std::memcmp(part, head.data() + 12, 4), 0);
    // A range that runs past the end is cut to the end; one that starts there fails.
    EXPECT_EQ(GetFontData(canvas.dc, Tag("head"), 50, part, 8), 4u);
    EXPECT_EQ(GetFontData(canvas.dc, Tag("head"), 54, part, 8), GDI_ERROR);
    EXPECT_EQ(GetFontData(canvas.dc, Tag("head"), 0xFFFFFFF0u, part, 8), GDI_ERROR);
    EXPECT_EQ(GetFontData(canvas.dc, Tag("zzzz"), 0, part, 8), GDI_ERROR);

    UINT size = GetOutlineTextMetrics(canvas.dc, 0, nullptr);
    ASSERT_GT(size, sizeof(OUTLINETEXTMETRIC));
    std::vector<uint8_t> buffer(size);
    auto* otm = reinterpret_cast<OUTLINETEXTMETRIC*>(buffer.data());
    ASSERT_EQ(GetOutlineTextMetrics(canvas.dc, size, otm), size);
    EXPECT_EQ(otm->otmSize, size);
    EXPECT_EQ(otm->otmEMSquare, 2048);
    EXPECT_EQ(otm->otmTextMetrics.tmHeight - otm->otmTextMetrics.tmInternalLeading, 12);
    ASSERT_LT(otm->otmpFamilyName, size);
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer.data() + otm->otmpFamilyName), "Arial");
    EXPECT_EQ(GetOutlineTextMetrics(canvas.dc, size - 1, otm), 0);
}
