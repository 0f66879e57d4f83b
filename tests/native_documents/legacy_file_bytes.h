// Documents built byte by byte, as older versions and the Macintosh wrote
// them: the numbers in either order, single object records, a settings block
// and a layer record, and a whole Macintosh-order file.
#pragma once

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/byte_order.h"
#include "document/byte_order_conversion.h"
#include "native_fixture.h"

namespace native_test {

// Appends little- or big-endian numbers and raw bytes.
struct Bytes {
    bool big = false;
    std::vector<uint8_t> out;

    void U8(uint8_t v) { out.push_back(v); }
    void U16(uint16_t v)
    {
        uint8_t b[2];
        big ? WriteBE16(b, v) : WriteLE16(b, v);
        out.insert(out.end(), b, b + 2);
    }
    void U32(uint32_t v)
    {
        uint8_t b[4];
        big ? WriteBE32(b, v) : WriteLE32(b, v);
        out.insert(out.end(), b, b + 4);
    }
    void Raw(const void* bytes, size_t n)
    {
        const uint8_t* p = static_cast<const uint8_t*>(bytes);
        out.insert(out.end(), p, p + n);
    }
    void Zeros(size_t n) { out.insert(out.end(), n, 0); }
    void Counted(const char* text, size_t width)
    {
        const size_t length = std::strlen(text);
        U8(static_cast<uint8_t>(length));
        Raw(text, length);
        Zeros(width - 1 - length);
    }
};

// One 86-byte record in the given order: bounds as the order keeps them.
inline std::vector<uint8_t> Record(bool big, uint8_t kind, const int16_t bounds[4], uint32_t offset, uint32_t size,
                            int16_t parent = 0, const char* tool = nullptr)
{
    Bytes r{big, {}};
    for (int i = 0; i < 4; ++i)
        r.U16(static_cast<uint16_t>(bounds[i]));
    r.U8(kind);
    r.U8(1);
    r.U8(1);
    r.U8(0);
    r.U8(0);
    r.U8(big ? 3 : 8); // draw mode; Macintosh modes are 8 lower
    r.U8(1);
    r.U8(20);
    r.U16(0);          // flags
    r.U32(offset);     // Intel: u16 offset, u16 block
    r.U32(size);
    r.U16(0);
    r.U16(0);
    r.U16(1);
    r.U16(static_cast<uint16_t>(parent));
    r.Zeros(86 - 34 - 4);
    if (tool != nullptr)
        r.Raw(tool, 4);
    else
        r.Zeros(4);
    return r.out;
}

// The settings block of a fresh document with the counts a fixture needs.
inline std::vector<uint8_t> Settings(int16_t records, int32_t blocks, int16_t patterns, int16_t views)
{
    std::vector<uint8_t> s(ActiveDocumentState() + 6, ActiveDocumentState() + 6 + 2148);
    auto at = [&](size_t offset) { return s.data() + offset - 6; };
    WriteLE32(at(6), static_cast<uint32_t>(blocks));
    WriteLE16(at(176), static_cast<uint16_t>(records));
    WriteLE16(at(178), static_cast<uint16_t>(records));
    WriteLE16(at(118), static_cast<uint16_t>(patterns));
    WriteLE16(at(150), 0xFFFF);
    WriteLE16(at(212), 0);
    WriteLE16(at(214), 1);
    WriteLE16(at(218), static_cast<uint16_t>(views));
    std::memset(at(982), 0, 4);
    std::memset(at(1692), 0, 80);
    WriteLE32(at(2082), 0);
    return s;
}

inline std::vector<uint8_t> LayerRecordBytes(bool big, uint32_t listLength, uint16_t entries)
{
    Bytes l{big, {}};
    l.U32(listLength);
    l.U16(entries);
    l.U8(17);
    l.U8(1);
    l.Zeros(4);
    l.U16(0x1234); // +12 and +14 are cleared on old Macintosh files
    l.U16(0x5678);
    l.Zeros(6);
    l.Counted("Layer 1", 20);
    return l.out;
}

inline constexpr int16_t kRectBounds[4] = {10, 20, 30, 40};
inline constexpr int16_t kNoBounds[4] = {0, 0, 0, 0};

// A Macintosh file of version 103: big-endian records in Macintosh
// rectangle order, one shared data block, an old view, a spray shape with
// inverted bits, Macintosh text and a font that only has a Windows twin.
inline std::vector<uint8_t> MacintoshFile()
{
    Bytes f{true, {}};
    constexpr int16_t kRecords = 8;
    // The one data block: selection (10), text (42), polygon (24),
    // container (6), tool object (8) = 90 bytes.
    Bytes data{true, {}};
    data.U16(0);
    data.Zeros(8);
    data.Zeros(14);
    data.U16(0);     // +14 plain text
    data.Zeros(2);
    data.U32(4);     // +18 text length
    data.Zeros(16);
    data.Raw("caf\x8E", 4);
    data.U32(0);     // point block: +4 count
    data.U32(2);
    data.U32(0x00010002);
    data.U32(0x00030004);
    data.U32(0x00050006);
    data.U32(0x00070008);
    data.U16(2);
    data.U16(2);
    data.U16(4);
    data.Raw("TOOLDATA", 8);
    EXPECT_EQ(data.out.size(), 90u);

    f.U32(kRecords * 86);
    f.U32(90);
    f.U32(42);
    f.U32(26);
    f.Zeros(32 + 4);
    f.U8(0);
    f.U8(103);
    f.U16(0);

    std::vector<uint8_t> settings = Settings(kRecords, 0, 2, 1);
    auto at = [&](size_t offset) { return settings.data() + offset - 6; };
    WriteLE16(at(186), 30);
    WriteLE16(at(174), 3);
    std::memcpy(at(288), "\x04Grid", 5);
    WriteLE32(at(1692), 18);
    WriteLE16(at(1024), 5); // the current font number, reset by the fix-ups
    EXPECT_EQ(ConvertRecordByteOrder(settings.data(), GetRecordTemplate(RecordTemplate::SettingsBlock)), 2100);
    f.Raw(settings.data(), settings.size());

    const int16_t macRect[4] = {20, 10, 40, 30}; // top, left, bottom, right
    f.Raw(Record(true, 0, kNoBounds, 0, 0).data(), 86);
    f.Raw(Record(true, 99, kNoBounds, 0, 10).data(), 86);
    f.Raw(Record(true, 4, macRect, 0, 0, 5).data(), 86);
    f.Raw(Record(true, 2, macRect, 10, 42).data(), 86);
    f.Raw(Record(true, 9, macRect, 52, 24, 5).data(), 86);
    f.Raw(Record(true, 99, macRect, 76, 6).data(), 86);
    f.Raw(Record(true, 52, macRect, 82, 8, 0, "TOOL").data(), 86);
    f.Raw(Record(true, 3, macRect, 80, 46).data(), 86); // runs past the block
    f.Raw(data.out.data(), data.out.size());

    f.Raw(LayerRecordBytes(true, 10, 5).data(), 42);
    for (uint16_t id : {0, 3, 5, 6, 7})
        f.U16(id);
    f.U16(100);
    f.U16(200);
    f.U16(static_cast<uint16_t>(-2));
    f.Counted("Home", 20);
    f.Zeros(16);
    f.Zeros(1536);
    f.Zeros(96);
    f.U32(0);        // spray: unused, row bytes, top, left, bottom, right
    f.U16(2);
    f.U16(0);
    f.U16(0);
    f.U16(2);
    f.U16(9);
    f.U8(0xF0);
    f.U8(0x0F);
    f.U8(0xFF);
    f.U8(0x00);
    f.Zeros(486);
    f.U16(1);
    f.U16(2);        // first dash record: two lengths
    f.U32(0x00040000);
    f.Zeros(350 - 8);
    for (int i = 0; i < 10; ++i)
        f.U32(i == 4 ? 132 : 0);
    f.U16(0);
    f.U16(0);
    f.Counted("Geneva", 128);
    return f.out;
}

} // namespace native_test
