// Metafiles in PostScript: the placement into the object's rectangle, the
// records turned into port calls (shapes, pens and brushes, text, images,
// escapes), the comments of records without an equivalent, and damaged
// metafiles played no further than their sound records.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/memory.h"
#include "print/ps_metafile.h"
#include "tests/postscript_text/ps_text_fixture.h"

namespace {

// A Windows metafile built record by record.
class Metafile {
public:
    explicit Metafile(uint16_t objects = 4) : objects_(objects) {}
    Metafile& Add(uint16_t function, std::vector<int16_t> words, const std::vector<uint8_t>& tail = {})
    {
        std::vector<uint8_t> params;
        for (int16_t w : words) {
            params.push_back(static_cast<uint8_t>(w));
            params.push_back(static_cast<uint8_t>(static_cast<uint16_t>(w) >> 8));
        }
        params.insert(params.end(), tail.begin(), tail.end());
        if (params.size() % 2)
            params.push_back(0);
        uint32_t size = static_cast<uint32_t>(3 + params.size() / 2);
        largest_ = std::max(largest_, size);
        Put32(size);
        Put16(function);
        records_.insert(records_.end(), params.begin(), params.end());
        return *this;
    }
    // A record whose size word is given as is.
    Metafile& Raw(uint32_t size, uint16_t function)
    {
        Put32(size);
        Put16(function);
        return *this;
    }
    std::vector<uint8_t> Bytes(bool placeable = false, uint16_t type = 1) const
    {
        std::vector<uint8_t> out;
        auto put16 = [&](uint16_t v) { out.push_back(static_cast<uint8_t>(v)), out.push_back(static_cast<uint8_t>(v >> 8)); };
        auto put32 = [&](uint32_t v) { put16(static_cast<uint16_t>(v)), put16(static_cast<uint16_t>(v >> 16)); };
        if (placeable) {
            put32(kPlaceableMetafileKey);
            put16(0);
            for (int16_t v : {-5, 10, 300, 200})
                put16(static_cast<uint16_t>(v));
            put16(1440);
            put32(0);
            put16(0);
        }
        put16(type);
        put16(9);
        put16(0x300);
        put32(static_cast<uint32_t>(9 + records_.size() / 2 + 3));
        put16(objects_);
        put32(largest_);
        put16(0);
        out.insert(out.end(), records_.begin(), records_.end());
        put32(3);
        put16(0); // the end record
        return out;
    }

private:
    void Put16(uint16_t v)
    {
        records_.push_back(static_cast<uint8_t>(v));
        records_.push_back(static_cast<uint8_t>(v >> 8));
    }
    void Put32(uint32_t v)
    {
        Put16(static_cast<uint16_t>(v));
        Put16(static_cast<uint16_t>(v >> 16));
    }
    uint16_t objects_;
    uint32_t largest_ = 3;
    std::vector<uint8_t> records_;
};

std::vector<uint8_t> Text(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

class PSMetafileTest : public PostScriptTextPort {
protected:
    // Plays the bytes into an object of 100 x 50 at (10, 20).
    std::string Play(const std::vector<uint8_t>& bytes, uint8_t* stopped = nullptr)
    {
        Handle block = NewHandle(static_cast<int32_t>(bytes.size()), 0);
        std::memcpy(HLock(block), bytes.data(), bytes.size());
        LongRect rect = LRect(10, 20, 110, 70);
        MetafilePlayState* state = MetafilePlaying();
        state->width = rect.right - rect.left;
        state->height = rect.bottom - rect.top;
        state->ignore = 0;
        state->windowOrigin = LongPt{0, 0};
        state->sh = state->sv = 0;
        Take();
        uint8_t answer = PlayMetafileAsPostScript(static_cast<const uint8_t*>(HLock(block)),
                                                  static_cast<int32_t>(bytes.size()), &rect, PSMetafileRecord);
        if (stopped)
            *stopped = answer;
        DisposeHandle(block);
        return Take();
    }
    static void ExpectInOrder(const std::string& ps, const std::vector<std::string>& parts)
    {
        size_t at = 0;
        for (const std::string& part : parts) {
            size_t found = ps.find(part, at);
            ASSERT_NE(found, std::string::npos) << "missing or out of order: " << part << "\n" << ps;
            at = found + part.size();
        }
    }
};

TEST_F(PSMetafileTest, ThePlacementIsWrittenOnceBeforeTheFirstShape)
{
    Metafile m;
    m.Add(0x020C, {400, 200})                // SetWindowExt x 200, y 400
        .Add(0x041B, {40, 30, 20, 10})       // Rectangle 10, 20, 30, 40
        .Add(0x0418, {80, 70, 60, 50});      // Ellipse
    std::string ps = Play(m.Bytes());
    ExpectInOrder(ps, {"matrix currentmatrix\r\n10. 20. translate\r\n", "%%Window Ext:200 400 \r\n",
                       "0.5 0.125 scale\r\n", " rp", "setmatrix\r\n"});
    EXPECT_EQ(ps.find("scale", ps.find("scale") + 1), std::string::npos); // once
    EXPECT_EQ(ps.find("mf bbox"), std::string::npos);

    // A placeable metafile names its box; a scale off the 1/8192 steps is cut down.
    Metafile fine;
    fine.Add(0x020C, {1000, 1000}).Add(0x041B, {40, 30, 20, 10});
    ps = Play(fine.Bytes(true));
    EXPECT_EQ(ps.find("%%mf bbox:-5 10 300 200 \r\n"), 0u) << ps;
    EXPECT_NE(ps.find("0.09997 0.04992 scale\r\n"), std::string::npos) << ps;
}

TEST_F(PSMetafileTest, AWindowOriginAndAFlippedAxisMoveAndKeepImagesAndFontsUpright)
{
    Metafile m;
    m.Add(0x020B, {0, 50})                   // SetWindowOrg x 50, y 0
        .Add(0x020C, {-100, 100})            // y extent negative
        .Add(0x041B, {40, 30, 20, 10});
    std::string ps = Play(m.Bytes());
    ExpectInOrder(ps, {"%%Window Org\r\n", "1. -0.5 scale\r\n", "-50. 0. translate\r\n", "0 id\r\n0 fd\r\n", " rp"});
}

TEST_F(PSMetafileTest, PensBrushesAndModesSetThePort)
{
    DrawPort* port = CurrentPort();
    Metafile m;
    m.Add(0x02FA, {0, 3, 0, 0x00FF, 0})     // CreatePenIndirect solid, width 3, red
        .Add(0x02FC, {2, 0x3300, 0x0011, 5}) // CreateBrushIndirect hatched, colour 0x113300
        .Add(0x012D, {0})                    // select the pen
        .Add(0x012D, {1})                    // select the brush
        .Add(0x0104, {13})                   // SetROP2 copy pen
        .Add(0x0106, {2});                   // SetPolyFillMode winding
    Play(m.Bytes());
    port = CurrentPort();
    EXPECT_EQ(static_cast<int32_t>(port->penMode), 8);
    EXPECT_EQ(static_cast<int32_t>(port->fillRule), 1);
    EXPECT_EQ(static_cast<int32_t>(port->penWidth), Fx(3));
    EXPECT_EQ(static_cast<int32_t>(port->penPattern.index), kPatternGivenBits);
    EXPECT_EQ(static_cast<int32_t>(port->foreColor.rgb.red), 0xFFFF);
    EXPECT_EQ(static_cast<int32_t>(port->foreColor.rgb.green), 0);
    // The hatched brush fills solid with its colour: the back colour alone.
    EXPECT_EQ(static_cast<int32_t>(port->fillPattern.kind), kPatternSolidBack);
    EXPECT_NE(static_cast<int32_t>(port->fillPattern.index), 0);
    EXPECT_EQ(static_cast<int32_t>(port->backColor.rgb.green), 0x33 * 257);
    EXPECT_EQ(static_cast<int32_t>(port->backColor.rgb.blue), 0x11 * 257);

    // A null pen and a hollow brush draw nothing of either.
    Metafile none;
    none.Add(0x02FA, {5, 0, 0, 0, 0}).Add(0x02FC, {1, 0, 0, 0}).Add(0x012D, {0}).Add(0x012D, {1});
    none.Add(0x041B, {40, 30, 20, 10});
    std::string ps = Play(none.Bytes());
    for (const char* paint : {"df\r\n", "ds\r\n", "db\r\n"})
        EXPECT_EQ(ps.find(paint), std::string::npos) << ps;
}

TEST_F(PSMetafileTest, EscapesPassPostScriptThroughAndIgnoreTheShapesTheyBracket)
{
    std::vector<uint8_t> data = {9, 0};
    std::vector<uint8_t> code = Text("1 0 0 setrgbcolor");
    data.insert(data.end(), code.begin(), code.begin() + 9);
    Metafile m;
    m.Add(0x0626, {37, 11}, data)           // POSTSCRIPT_DATA: count word 9, "1 0 0 set"
        .Add(0x0626, {38, 2, 1})             // POSTSCRIPT_IGNORE on
        .Add(0x041B, {40, 30, 20, 10})
        .Add(0x0626, {38, 2, 0})             // off
        .Add(0x0418, {80, 70, 60, 50})
        .Add(0x0626, {4096, 0})
        .Add(0x0626, {21, 2, 2});            // SETLINECAP 2
    std::string ps = Play(m.Bytes());
    EXPECT_NE(ps.find("%%Postscript data\r\n1 0 0 set"), std::string::npos) << ps;
    EXPECT_EQ(ps.find("10. 20. 30. 40. rp"), std::string::npos) << ps;
    EXPECT_NE(ps.find("%%BEGIN_PATH\r\n"), std::string::npos);
    EXPECT_NE(ps.find(" ep"), std::string::npos) << ps; // the ellipse after the bracket
    EXPECT_EQ(static_cast<int32_t>(CurrentPort()->lineCap), 2);
}

TEST_F(PSMetafileTest, RecordsWithoutAnEquivalentLeaveTheirComment)
{
    Metafile m;
    m.Add(0x001E, {}).Add(0x0127, {-1}).Add(0x0107, {3}).Add(0x0548, {0, 0, 0, 0}).Add(0x0830, {0, 0, 0, 0, 0, 0, 0, 0})
        .Add(0x0103, {8}).Add(0x012A, {0}).Add(0x020E, {20, 10}).Add(0x00F8, {});
    std::string ps = Play(m.Bytes());
    ExpectInOrder(ps, {"%%SaveDC\r\n", "%%RestoreDC\r\n", "%%stretchbltmode\r\n", "%%FloodFill\r\n", "%%Chord\r\n",
                       "%%MapMode:8 \r\n", "%%region command\r\n", "%%Viewport Ext:10 20 \r\n", "%%createbrush\r\n"});
}

TEST_F(PSMetafileTest, DeviceIndependentBitmapsAreDrawnFromTheBytesAfterTheirHeader)
{
    // A 2 x 1 24-bit DIB: pixels blue 0x10, green 0x20, red 0x30, then white.
    std::vector<uint8_t> dib(40, 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(dib.data() + at, &v, 4); };
    put32(0, 40);
    put32(4, 2);
    put32(8, 1);
    dib[12] = 1;
    dib[14] = 24;
    for (uint8_t b : {0x10, 0x20, 0x30, 0xFF, 0xFF, 0xFF, 0, 0})
        dib.push_back(b);
    Metafile m;
    // StretchDIBits: rop, usage, source h, w, y, x, destination h 10, w 20, y 5, x 4.
    m.Add(0x0F43, {0x0020, 0x00CC, 0, 1, 2, 0, 0, 10, 20, 5, 4}, dib);
    std::string ps = Play(m.Bytes());
    EXPECT_NE(ps.find("2 1 20. 10. 4. 5. c3\r\n302010FFFFFF\r\n"), std::string::npos) << ps;
}

TEST_F(PSMetafileTest, TextIsShownAtItsPointInTheTextColour)
{
    int16_t arial = FontNumber("Arial");
    std::vector<uint8_t> font(50, 0);
    font[0] = 12; // lfHeight 12
    font[8] = 0xBC, font[9] = 0x02; // weight 700
    std::memcpy(font.data() + 18, "Arial", 5);
    Metafile m;
    m.Add(0x02FB, {}, font).Add(0x012D, {0}).Add(0x0209, {0x00FF, 0}).Add(0x012E, {24})
        .Add(0x0521, {2}, {'H', 'i', 30, 0, 20, 0}); // TextOut "Hi" at x 20, y 30
    std::string ps = Play(m.Bytes());
    EXPECT_NE(ps.find("%%LOGFONT w,h 0 12 \r\n%%METRICS w,h "), std::string::npos) << ps;
    // At its baseline point, in the bold face of the font the name gives.
    ExpectInOrder(ps, {"20. 30. mt\r\ntb\r\n", "/" + Program(arial, 1) + " sf\r\n", "(Hi) "});
    EXPECT_EQ(static_cast<int32_t>(CurrentPort()->foreColor.rgb.red), 0xFFFF);
}

TEST_F(PSMetafileTest, DamagedMetafilesPlayOnlyTheirSoundRecords)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool drawn;
    };
    Metafile good;
    good.Add(0x041B, {40, 30, 20, 10});
    Metafile zero = good;
    zero.Raw(0, 0x041B);                              // a record of no size: the walk ends
    Metafile past = good;
    past.Raw(0x7FFFFFF0, 0x041B);                     // runs past the data
    std::vector<uint8_t> cut = good.Bytes();
    std::vector<uint8_t> headerOnly(cut.begin(), cut.begin() + 18);
    cut.resize(cut.size() - 10);                      // the rectangle cut in half
    const Case cases[] = {
        {"no objects", Metafile(0).Add(0x041B, {40, 30, 20, 10}).Bytes(), false},
        {"another type", good.Bytes(false, 7), false},
        {"record of size 0", zero.Bytes(), true},
        {"record past the end", past.Bytes(), true},
        {"cut short", cut, false},
        {"header only", headerOnly, false},
    };
    for (const Case& c : cases) {
        std::string ps = Play(c.bytes);
        EXPECT_EQ(ps.find(" rp") != std::string::npos, c.drawn) << c.what << "\n" << ps;
        EXPECT_EQ(ps.find("matrix currentmatrix"), ps.find("matrix")) << c.what;
        EXPECT_NE(ps.find("setmatrix\r\n"), std::string::npos) << c.what;
    }
    // Parameters missing from short records read as nothing.
    Metafile shortRecords;
    shortRecords.Add(0x0324, {50}).Add(0x0538, {3, 2}).Add(0x0521, {200}).Add(0x012D, {9}).Add(0x01F0, {-3})
        .Add(0x0F43, {1, 2});
    Play(shortRecords.Bytes());
}

} // namespace
