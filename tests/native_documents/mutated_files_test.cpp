// Thousands of damaged documents through the fuzz target's entry: flipped
// bytes, counts and sizes set to edge values, cuts and splices of documents
// the writer made, plain and packed. The entry aborts the run when a read
// leaks a block, answers an unknown result, or accepts a document that does
// not write and read back.
#include <cstring>

#include "core/byte_order.h"
#include "fuzz/read_document_entry.h"
#include "native_fixture.h"
#include "shapes/kinds/object_arrows.h"

using namespace native_test;

namespace {

struct Random {
    uint64_t state;
    uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state);
    }
    uint32_t Below(uint32_t n) { return n == 0 ? 0 : Next() % n; }
};

constexpr uint32_t kEdgeValues[] = {0, 1, 2, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF,
                                    0x80000000, 0xFFFFFFFF, 762, 65536, 65535};

std::vector<uint8_t> Mutate(const std::vector<uint8_t>& seed, Random& random)
{
    std::vector<uint8_t> bytes = seed;
    const uint32_t edits = 1 + random.Below(4);
    for (uint32_t e = 0; e < edits && !bytes.empty(); ++e) {
        // Half of the edits hit the header and the settings block, where the
        // counts live.
        const uint32_t span = random.Below(2) == 0 ? std::min<uint32_t>(2400, bytes.size()) : bytes.size();
        const uint32_t at = random.Below(span);
        switch (random.Below(6)) {
        case 0:
            bytes[at] = static_cast<uint8_t>(random.Next());
            break;
        case 1:
            bytes[at] ^= static_cast<uint8_t>(1u << random.Below(8));
            break;
        case 2:
            if (at + 2 <= bytes.size())
                WriteLE16(bytes.data() + at, static_cast<uint16_t>(kEdgeValues[random.Below(16)]));
            break;
        case 3:
            if (at + 4 <= bytes.size())
                WriteLE32(bytes.data() + at, kEdgeValues[random.Below(16)]);
            break;
        case 4:
            bytes.resize(at);
            break;
        default: {
            const uint32_t length = random.Below(64);
            const uint32_t from = random.Below(bytes.size());
            std::vector<uint8_t> piece(bytes.begin() + from,
                                       bytes.begin() + std::min<size_t>(bytes.size(), from + length));
            bytes.insert(bytes.begin() + at, piece.begin(), piece.end());
            break;
        }
        }
    }
    return bytes;
}

class MutatedFilesTest : public NativeDocumentTest {
protected:
    std::vector<uint8_t> Seed(bool packed)
    {
        WinplatTestKey(VK_MENU, packed ? FALSE : TRUE, 0);
        ResetNativeCompression();
        const std::string path = dir_.file(packed ? "packed.mrs" : "plain.mrs");
        EXPECT_EQ(Save(path), 0);
        WinplatTestKey(VK_MENU, FALSE, 0);
        return ReadWholeFile(path);
    }
};

TEST_F(MutatedFilesTest, DamagedDocumentsNeverBreakTheReader)
{
    MakeObject(kKindLine, 46, 1);
    every_kind::MakeTextObject("mutated");
    const int16_t group = MakeObject(kKindContainer, 10, 0);
    std::memset(GetObjectDataPtr(group), 0, 10);
    InsertObject(group, MakeObject(kKindOval), kInsertAppend);
    InsertObject(group, MakeObject(kKindPolygon, 24, 3), kInsertAppend);
    uint8_t arrows[32] = {0};
    arrows[30] = 1;
    FindOrAddArrow(arrows);
    Handle spray = NewHandleMoveable(20);
    std::memset(HLock(spray), 0x5A, 20);
    TheDocumentState().sprayShapes[2] = spray;
    const std::vector<uint8_t> seeds[] = {Seed(false), Seed(true)};
    DisposeDocumentData(0);
    std::memset(static_cast<void*>(&ActiveDocument()), 0, sizeof(ActiveDocumentBlock));

    Random random{0x9E3779B97F4A7C15ull};
    int opened = 0;
    int refused = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::vector<uint8_t> bytes = Mutate(seeds[i % 2], random);
        fuzz::RunReadDocument(bytes.data(), bytes.size());
        (fuzz::LastReadResult() == 0 ? opened : refused) += 1;
    }
    // The damage reaches both outcomes: some files open, repaired or not.
    EXPECT_GT(opened, 300);
    EXPECT_GT(refused, 300);
    for (const std::vector<uint8_t>& seed : seeds) {
        fuzz::RunReadDocument(seed.data(), seed.size());
        EXPECT_EQ(fuzz::LastReadResult(), 0);
    }
    fuzz::FreshDocument();
}

} // namespace
