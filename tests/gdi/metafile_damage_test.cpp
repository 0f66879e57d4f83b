// Damaged records: the damaged one answers an error, and what can still be
// played around it is.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "tests/gdi/gdi_canvas.h"
#include "win/gdi.h"
#include "win/global_memory.h"

namespace {

struct Builder {
    std::vector<uint8_t> body;
    void Record(WORD function, std::vector<int> words, int64_t size = -1)
    {
        DWORD rdSize = size >= 0 ? static_cast<DWORD>(size) : static_cast<DWORD>(3 + words.size());
        for (int i = 0; i < 4; ++i)
            body.push_back(static_cast<uint8_t>(rdSize >> (8 * i)));
        body.push_back(static_cast<uint8_t>(function));
        body.push_back(static_cast<uint8_t>(function >> 8));
        for (int w : words) {
            body.push_back(static_cast<uint8_t>(w));
            body.push_back(static_cast<uint8_t>(w >> 8));
        }
    }
    HMETAFILE Make(WORD objects)
    {
        Record(META_EOF, {});
        DWORD words = static_cast<DWORD>(9 + body.size() / 2);
        std::vector<uint8_t> bytes = {1, 0, 9, 0, 0, 3, static_cast<uint8_t>(words), static_cast<uint8_t>(words >> 8),
                                      0, 0, static_cast<uint8_t>(objects), 0, 16, 0, 0, 0, 0, 0};
        bytes.insert(bytes.end(), body.begin(), body.end());
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes.size()));
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        return SetMetaFileBits(block);
    }
};

// A red pen in slot 0, then `fault`, then a rectangle drawn with it.
struct Case {
    const char* name;
    void (*fault)(Builder&);
    bool rectangleDrawn;
};

const Case kCases[] = {
    {"unknown record", [](Builder& b) { b.Record(0x0999, {1, 2}); }, true},
    {"slot out of range", [](Builder& b) { b.Record(META_SELECTOBJECT, {9}); }, true},
    {"free slot", [](Builder& b) { b.Record(META_SELECTOBJECT, {1}); }, true},
    {"no free slot left", [](Builder& b) { b.Record(META_CREATEPENINDIRECT, {0, 1, 0, 0xFF, 0}); }, true},
    {"below its minimum", [](Builder& b) { b.Record(META_ELLIPSE, {1, 2}); }, true},
    {"points past the record", [](Builder& b) { b.Record(META_POLYGON, {200, 1, 1, 5, 5}); }, true},
    {"text past the record", [](Builder& b) { b.Record(META_TEXTOUT, {40, 0x4141, 1, 1}); }, true},
    {"size of zero", [](Builder& b) { b.Record(META_LINETO, {5, 5}, 0); }, false},
    {"size of all ones", [](Builder& b) { b.Record(META_LINETO, {5, 5}, 0xFFFFFFFF); }, false},
    {"size of one word", [](Builder& b) { b.Record(META_LINETO, {}, 1); }, false},
    {"size past the end", [](Builder& b) { b.Record(META_LINETO, {5, 5}, 0x10000); }, false},
};

TEST(MetafileDamage, EachFaultAnswersAnErrorAndStopsOrSkips)
{
    for (const Case& c : kCases) {
        Builder b;
        b.Record(META_CREATEPENINDIRECT, {0, 1, 0, 0x00FF, 0});
        b.Record(META_SELECTOBJECT, {0});
        c.fault(b);
        b.Record(META_RECTANGLE, {20, 20, 2, 2});
        HMETAFILE metafile = b.Make(1);
        ASSERT_NE(metafile, 0) << c.name;
        Canvas canvas(24, 24);
        EXPECT_FALSE(PlayMetaFile(canvas.dc(), metafile)) << c.name;
        EXPECT_EQ(canvas.At(2, 2) == RGB(255, 0, 0), c.rectangleDrawn) << c.name;
        // The metafile's pen is gone and the canvas has its own back.
        EXPECT_EQ(SelectObject(canvas.dc(), GetStockObject(BLACK_PEN)), GetStockObject(BLACK_PEN)) << c.name;
        DeleteMetaFile(metafile);
    }
}

TEST(MetafileDamage, ARecordSizeOfZeroNeverLoops)
{
    // A zero size would leave the walk where it is; it stops there instead.
    Builder b;
    b.Record(META_SAVEDC, {}, 0);
    HMETAFILE metafile = b.Make(0);
    Canvas canvas(4, 4);
    EXPECT_FALSE(PlayMetaFile(canvas.dc(), metafile));
    int calls = 0;
    auto count = [](HDC, HANDLETABLE*, METARECORD*, int, LPARAM data) -> int {
        ++*reinterpret_cast<int*>(data);
        return 1;
    };
    EXPECT_FALSE(EnumMetaFile(canvas.dc(), metafile, count, reinterpret_cast<LPARAM>(&calls)));
    EXPECT_EQ(calls, 0);
    DeleteMetaFile(metafile);
}

TEST(MetafileDamage, PlayMetaFileRecordChecksItsTable)
{
    Canvas canvas(4, 4);
    HGDIOBJ slots[1] = {0};
    HANDLETABLE* table = reinterpret_cast<HANDLETABLE*>(slots);
    const WORD select[] = {4, 0, META_SELECTOBJECT, 3};
    EXPECT_FALSE(PlayMetaFileRecord(canvas.dc(), table, reinterpret_cast<const METARECORD*>(select), 1));
    const WORD pen[] = {8, 0, META_CREATEPENINDIRECT, PS_SOLID, 1, 0, 0, 0};
    EXPECT_TRUE(PlayMetaFileRecord(canvas.dc(), table, reinterpret_cast<const METARECORD*>(pen), 1));
    EXPECT_EQ(IsGDIObject(slots[0]), OBJ_PEN);
    HGDIOBJ first = slots[0];
    // The table is full: the second pen is not kept, and not written past it.
    EXPECT_FALSE(PlayMetaFileRecord(canvas.dc(), table, reinterpret_cast<const METARECORD*>(pen), 1));
    EXPECT_EQ(slots[0], first);
    const WORD remove[] = {4, 0, META_DELETEOBJECT, 0};
    EXPECT_TRUE(PlayMetaFileRecord(canvas.dc(), table, reinterpret_cast<const METARECORD*>(remove), 1));
    EXPECT_EQ(slots[0], 0);
    EXPECT_EQ(IsGDIObject(first), 0u);
    EXPECT_FALSE(PlayMetaFileRecord(canvas.dc(), nullptr, nullptr, 0));
}

} // namespace
