// Damaged Macintosh-order documents: bytes flipped, big-endian counts and
// sizes set to edge values, cuts and splices of a file as the Macintosh
// wrote it. The reader refuses or repairs each without a fault (the entry
// aborts the run on a leaked block, an unknown result, or an accepted file
// that does not write and read back).
#include <cstring>

#include "core/byte_order.h"
#include "fuzz/read_document_entry.h"
#include "native_fixture.h"
#include "win/testing/dialog.h"
#include "win/user_dialog.h"
#include "tests/native_documents/legacy_file_bytes.h"

using namespace native_test;

namespace {

constexpr uint32_t kEdgeValues[] = {0, 1, 2, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF,
                                    0x80000000, 0xFFFFFFFF, 762, 65536, 65535};

std::vector<uint8_t> Mutate(const std::vector<uint8_t>& seed, uint64_t& state)
{
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state);
    };
    auto below = [&next](size_t n) { return n == 0 ? 0u : static_cast<uint32_t>(next() % n); };
    std::vector<uint8_t> bytes = seed;
    const uint32_t edits = 1 + below(3);
    for (uint32_t e = 0; e < edits && !bytes.empty(); ++e) {
        const uint32_t at = below(bytes.size());
        switch (below(5)) {
        case 0:
            bytes[at] ^= static_cast<uint8_t>(1u << below(8));
            break;
        case 1:
            if (at + 2 <= bytes.size())
                WriteBE16(bytes.data() + at, static_cast<uint16_t>(kEdgeValues[below(16)]));
            break;
        case 2:
            if (at + 4 <= bytes.size())
                WriteBE32(bytes.data() + at, kEdgeValues[below(16)]);
            break;
        case 3:
            bytes.resize(at);
            break;
        default: {
            const uint32_t from = below(bytes.size());
            const size_t length = std::min<size_t>(below(64), bytes.size() - from);
            std::vector<uint8_t> piece(bytes.begin() + from, bytes.begin() + from + length);
            bytes.insert(bytes.begin() + at, piece.begin(), piece.end());
            break;
        }
        }
    }
    return bytes;
}

class MutatedMacintoshTest : public NativeDocumentTest {
protected:
    // A damaged file may say so in several alerts in one read.
    static void Read(const std::vector<uint8_t>& bytes)
    {
        while (WinplatTestPendingDialogPresses() < 32)
            WinplatTestPressInNextDialog(IDOK);
        fuzz::RunReadDocument(bytes.data(), bytes.size());
    }
};

TEST_F(MutatedMacintoshTest, DamagedMacintoshDocumentsNeverBreakTheReader)
{
    const std::vector<uint8_t> seed = MacintoshFile();
    DisposeDocumentData(0);
    std::memset(static_cast<void*>(&ActiveDocument()), 0, sizeof(ActiveDocumentBlock));
    Read(seed);
    ASSERT_EQ(fuzz::LastReadResult(), 0) << "the undamaged file does not open";

    uint64_t state = 0xD1B54A32D192ED03ull;
    int opened = 0;
    int refused = 0;
    for (int i = 0; i < 1500; ++i) {
        const std::vector<uint8_t> bytes = Mutate(seed, state);
        Read(bytes);
        (fuzz::LastReadResult() == 0 ? opened : refused) += 1;
    }
    EXPECT_GT(opened, 100);
    EXPECT_GT(refused, 100);
    fuzz::FreshDocument();
}

} // namespace
