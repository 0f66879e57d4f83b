// Images in PostScript: the hexadecimal preview lines at each depth, the
// samples and line breaks of RGB images, 1-bit masks opaque and transparent,
// and image blocks whose header does not fit refused.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/memory.h"
#include "document/object_data.h"
#include "print/print_job.h"
#include "print/ps_images.h"
#include "render/object_draw_table.h"
#include "tests/postscript_text/ps_text_fixture.h"

namespace {

// An image block of the paint object layout in a global block: header,
// colour table and rows (bottom row first), each row given unpadded.
class ImageBlock {
public:
    ImageBlock(int32_t width, int16_t depth, const std::vector<RGBQUAD>& colors,
               const std::vector<std::vector<uint8_t>>& rows)
    {
        int32_t rowBytes = static_cast<int32_t>(PaintRowBytes(width, depth));
        uint32_t bitsOffset = 52 + 4 * static_cast<uint32_t>(colors.size());
        int32_t size = static_cast<int32_t>(bitsOffset + rowBytes * rows.size());
        handle_ = NewHandle(size, 0);
        auto* bytes = static_cast<uint8_t*>(HLock(handle_));
        std::memset(bytes, 0, static_cast<size_t>(size));
        PaintObjectData header{};
        header.bitsOffset = bitsOffset;
        header.rowBytes = static_cast<uint16_t>(rowBytes);
        header.colorCount = static_cast<uint16_t>(colors.size());
        header.info.biSize = 40;
        header.info.biWidth = width;
        header.info.biHeight = static_cast<int32_t>(rows.size());
        header.info.biPlanes = 1;
        header.info.biBitCount = static_cast<WORD>(depth);
        header.info.biClrUsed = static_cast<DWORD>(colors.size());
        std::memcpy(bytes, &header, sizeof header);
        if (!colors.empty())
            std::memcpy(bytes + 52, colors.data(), 4 * colors.size());
        for (size_t r = 0; r < rows.size(); ++r)
            std::memcpy(bytes + bitsOffset + r * rowBytes, rows[r].data(),
                        std::min<size_t>(rows[r].size(), static_cast<size_t>(rowBytes)));
    }
    ~ImageBlock() { DisposeHandle(handle_); }
    PaintObjectData* data() const { return static_cast<PaintObjectData*>(HLock(handle_)); }
    const uint8_t* bits() const { return PaintBits(data()); }

private:
    Handle handle_ = 0;
};

class PSImages : public PostScriptFonts {
protected:
    std::string Preview(const ImageBlock& image, int16_t rows, int16_t width, int16_t depth,
                               int16_t expectRows = -1)
    {
        Take();
        PSImageFacts facts{};
        EXPECT_TRUE(ReadPSImage(image.data(), &facts));
        EXPECT_EQ(PSWriteImageHex(image.bits(), rows, width, depth, &facts.palette), expectRows < 0 ? rows : expectRows);
        return Take();
    }
    // The text after the image operator up to the clip's end.
    static std::string Samples(const std::string& ps, const char* op)
    {
        size_t at = ps.find(std::string(op) + "\r\n");
        size_t end = ps.find("he\r\n", at);
        if (at == std::string::npos || end == std::string::npos)
            return "(no " + std::string(op) + ") " + ps;
        return ps.substr(at + std::strlen(op) + 2, end - at - std::strlen(op) - 2);
    }
};

const std::vector<RGBQUAD> kFour = {{0, 0, 0, 0}, {0x30, 0x20, 0x10, 0}, {0xFF, 0xFF, 0xFF, 0}, {0, 0, 0xFF, 0}};

TEST_F(PSImages, PreviewLinesWriteEachDepthsPixelsAsRedGreenBlue)
{
    struct Case {
        const char* what;
        int32_t width;
        int16_t depth;
        std::vector<uint8_t> row;
        std::string lines;
    };
    const Case cases[] = {
        {"1 bit: the bytes as stored", 12, 1, {0xA5, 0xF0}, "%A5F0\r\n"},
        // Three pixels of 4 bits although the row holds 4 bytes.
        {"4 bits", 3, 4, {0x12, 0x30}, "%102030FFFFFFFF0000\r\n"},
        {"2 bits", 3, 2, {0x1B}, "%000000102030FFFFFF\r\n"},
        {"8 bits", 2, 8, {3, 1}, "%FF0000102030\r\n"},
        {"24 bits: blue, green, red stored", 1, 24, {0x10, 0x20, 0x30}, "%302010\r\n"},
        {"16 bits: each 5-bit channel in the high bits", 1, 16, {0xFF, 0x7F}, "%F8F8F8\r\n"},
        {"32 bits: the fourth byte unread", 1, 32, {0x01, 0x02, 0x03, 0x99}, "%030201\r\n"},
    };
    for (const Case& c : cases) {
        ImageBlock image(c.width, c.depth, c.depth <= 8 ? kFour : std::vector<RGBQUAD>{}, {c.row});
        EXPECT_EQ(Preview(image, 1, static_cast<int16_t>(c.width), c.depth), c.lines) << c.what;
    }
}

TEST_F(PSImages, PreviewLinesBreakEvery42BytesAnd1BitRowsIn255BytePieces)
{
    // 15 pixels of 24 bits: 45 bytes, a new "%" line at byte 42.
    std::vector<uint8_t> wide(45, 0x11);
    ImageBlock image(15, 24, {}, {wide, wide});
    std::string pixel = "111111";
    std::string line1 = "%", line2 = "%" + pixel;
    for (int i = 0; i < 14; ++i)
        line1 += pixel;
    std::string row = line1 + "\r\n" + line2 + "\r\n";
    EXPECT_EQ(Preview(image, 2, 15, 24), row + row);

    // A 1-bit row of 300 bytes: a piece of 255 (with the hex writer's own
    // breaks before its 125th and 250th byte), a line break, the last 45.
    std::vector<uint8_t> bits(300, 0xC3);
    ImageBlock mono(2400, 1, kFour, {bits});
    std::string text = Preview(mono, 1, 2400, 1);
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 4u) << text;
    std::string first124;
    for (int i = 0; i < 124; ++i)
        first124 += "C3";
    EXPECT_EQ(lines[0], "%" + first124);
    EXPECT_EQ(lines[1].size(), 2u * 125);
    EXPECT_EQ(lines[2].size(), 2u * 6); // bytes 250..255 of the first piece
    EXPECT_EQ(lines[3].size(), 1u + 2u * 45);
    EXPECT_EQ(lines[3][0], '%');
}

TEST_F(PSImages, RGBImagesWriteTheirSamplesWithALineBreakBeforeThe43rdPixel)
{
    std::vector<uint8_t> row;
    for (int i = 0; i < 84; ++i)
        row.insert(row.end(), {0x10, 0x20, static_cast<uint8_t>(i)});
    ImageBlock image(84, 24, {}, {row});
    Take();
    LongRect where = LRect(10, 20, 94, 21);
    PSDrawPixMap(2, &where, image.data());
    std::string ps = Take();
    EXPECT_EQ(ps.find("save\r\nhs\r\n"), 0u) << ps.substr(0, 60);
    EXPECT_NE(ps.find("%%BitData:252 24 \r\n84 1 84. 1. 10. 20. c3\r\n"), std::string::npos) << ps;
    std::string samples = Samples(ps, "c3");
    size_t breakAt = samples.find("\r\n");
    EXPECT_EQ(breakAt, 42u * 6);
    EXPECT_EQ(samples.substr(0, 6), "002010");
    EXPECT_EQ(samples.substr(breakAt + 2, 6), "2A2010"); // pixel 42, red 0x2A
    EXPECT_EQ(samples.size(), 84u * 6 + 4);
    EXPECT_EQ(ps.substr(ps.size() - 13), "he\r\nrestore\r\n");

    // Verbs without the draw bit write nothing.
    PSDrawPixMap(1, &where, image.data());
    EXPECT_EQ(Take(), "");
}

TEST_F(PSImages, FourBitRGBRowsBreakEvery21Bytes)
{
    std::vector<uint8_t> row(24, 0x13);
    ImageBlock image(48, 4, kFour, {row});
    Take();
    LongRect where = LRect(0, 0, 48, 1);
    PSDrawPixMap(2, &where, image.data());
    std::string samples = Samples(Take(), "c3");
    // 21 bytes of two pixels each, then a break, then the last 3 bytes.
    EXPECT_EQ(samples.find("\r\n"), 42u * 6);
    EXPECT_EQ(samples.substr(0, 12), "102030FF0000");
    EXPECT_EQ(samples.size(), 48u * 6 + 4);
}

TEST_F(PSImages, OneBitImagesAreMasksPaintedOpaqueInCopyModeAndTransparentInOrMode)
{
    ImageBlock image(8, 1, {{255, 255, 255, 0}, {0, 0, 0, 0}}, {{0x0F}, {0xF0}});
    LongRect where = LRect(0, 0, 8, 2);
    struct Case {
        int16_t mode;
        bool opaque;
        std::string rows;
    };
    // Bits are complemented unless the mode has bit value 4: "ik" paints the
    // written zeros, which are then the set (dark) pixels.
    const Case cases[] = {{8, true, "F0\r\n0F\r\n"}, {9, false, "F0\r\n0F\r\n"}, {12, true, "0F\r\nF0\r\n"}};
    for (const Case& c : cases) {
        Take();
        CurrentPort()->penMode = c.mode; // the stream's new port
        PSDrawPixMap(2, &where, image.data());
        std::string ps = Take();
        EXPECT_EQ(ps.find(" ef\r\n") != std::string::npos || ps.find("\r\nef\r\n") != std::string::npos, c.opaque)
            << c.mode << ps;
        EXPECT_NE(ps.find("8 2 8. 2. 0. 0. ik\r\n" + c.rows + "he\r\n"), std::string::npos) << c.mode << ps;
    }
}

TEST_F(PSImages, ImageBlocksThatDoNotFitTheirMemoryAreRefused)
{
    ImageBlock image(4, 24, {}, {{1, 2, 3}, {4, 5, 6}});
    LongRect where = LRect(0, 0, 4, 2);
    struct Damage {
        const char* what;
        void (*apply)(PaintObjectData*);
    };
    const Damage damages[] = {
        {"rows past the block", [](PaintObjectData* d) { d->info.biHeight = 50; }},
        {"bits past the block", [](PaintObjectData* d) { d->bitsOffset = 0x7FFFFFF0; }},
        {"bits inside the header", [](PaintObjectData* d) { d->bitsOffset = 20; }},
        {"a depth of 3", [](PaintObjectData* d) { d->info.biBitCount = 3; }},
        {"no width", [](PaintObjectData* d) { d->info.biWidth = 0; }},
        {"a top-down map", [](PaintObjectData* d) { d->info.biHeight = -2; }},
    };
    for (const Damage& d : damages) {
        ImageBlock copy(4, 24, {}, {{1, 2, 3}, {4, 5, 6}});
        d.apply(copy.data());
        Take();
        PSDrawPixMap(2, &where, copy.data());
        EXPECT_EQ(Take(), "") << d.what;
    }
    // An image not in a global block at all.
    std::vector<uint8_t> loose(200, 0);
    std::memcpy(loose.data(), image.data(), 52);
    PSDrawPixMap(2, &where, reinterpret_cast<PaintObjectData*>(loose.data()));
    EXPECT_EQ(Take(), "");
}

TEST_F(PSImages, PaletteIndexesPastTheTableAreBlack)
{
    // An 8-bit image with two colours: index 200 is not in its table.
    ImageBlock image(2, 8, {{0x30, 0x20, 0x10, 0}, {1, 2, 3, 0}}, {{1, 200}});
    EXPECT_EQ(Preview(image, 1, 2, 8), "%030201000000\r\n");
}

} // namespace

namespace {

class PSPaintObjects : public PostScriptTextPort {
protected:
    void TearDown() override
    {
        LongRect none{};
        SetPrintJobPageRect(&none);
        PostScriptTextPort::TearDown();
    }
    // A 24-bit paint object of 40 x 10 points, column x coloured (x, 0x55, 0xAA).
    int16_t PaintObject(int left, int top)
    {
        const int32_t w = 40, h = 10, rowBytes = static_cast<int32_t>(PaintRowBytes(w, 24));
        int16_t id = Make(kKindPaint, left, top, left + w, top + h, 52 + rowBytes * h);
        // Object data need not be aligned: the header is copied in.
        auto* bytes = static_cast<uint8_t*>(GetObjectDataPtr(id));
        PaintObjectData header{};
        header.bitsOffset = 52;
        header.rowBytes = static_cast<uint16_t>(rowBytes);
        header.info.biSize = 40;
        header.info.biWidth = w;
        header.info.biHeight = h;
        header.info.biPlanes = 1;
        header.info.biBitCount = 24;
        std::memcpy(bytes, &header, sizeof header);
        uint8_t* bits = bytes + 52;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint8_t* p = bits + y * rowBytes + 3 * x;
                p[0] = 0xAA, p[1] = 0x55, p[2] = static_cast<uint8_t>(x);
            }
        return id;
    }
};

TEST_F(PSPaintObjects, APaintObjectHalfOutsideThePageSendsItsVisibleHalf)
{
    int16_t id = PaintObject(0, 0);
    LongRect page = LRect(0, 0, 20, 10);
    SetPrintJobPageRect(&page);
    ObjectDrawSlot(LiveObjectDrawProcs(), kDrawSlotPixMap)(2, id);
    std::string ps = Take();
    size_t op = ps.find(" c3\r\n");
    ASSERT_NE(op, std::string::npos) << ps;
    EXPECT_EQ(ps.rfind("20 10 20. 10. 0. 0.", op), ps.rfind("\r\n", op) + 2) << ps;
    // The first row: columns 0 to 19.
    std::string row = ps.substr(op + 5, ps.find("\r\n", op + 5) - op - 5);
    ASSERT_EQ(row.size(), 20u * 6);
    EXPECT_EQ(row.substr(0, 6), "0055AA");
    EXPECT_EQ(row.substr(19 * 6, 6), "1355AA");

    // Wholly inside: drawn whole by the procedure the PostScript one
    // replaced (through the PostScript port); wholly outside: not at all.
    page = LRect(0, 0, 100, 100);
    SetPrintJobPageRect(&page);
    ObjectDrawSlot(LiveObjectDrawProcs(), kDrawSlotPixMap)(2, id);
    EXPECT_NE(Take().find("40 10 40. 10. 0. 0. c3\r\n"), std::string::npos);
    page = LRect(50, 50, 100, 100);
    SetPrintJobPageRect(&page);
    ObjectDrawSlot(LiveObjectDrawProcs(), kDrawSlotPixMap)(2, id);
    EXPECT_EQ(Take(), "");
}

} // namespace
