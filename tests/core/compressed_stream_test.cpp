#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/compressed_stream.h"
#include "core/file_calls.h"
#include "core/memory.h"
#include "core/nibble_code.h"
#include "core/run_pack.h"
#include "tests/support/temp_dir.h"
#include "win/testing/memory.h"

namespace {

typedef std::vector<uint8_t> Bytes;

Bytes Packed(const Bytes& input)
{
    Bytes out(PackRunBound(static_cast<int32_t>(input.size())));
    const uint8_t* from = input.data();
    uint8_t* to = out.data();
    out.resize(PackRun(static_cast<int32_t>(input.size()), &from, &to));
    return out;
}

TEST(RunPack, PairsStayLiteralTriplesBecomeRuns)
{
    struct Case {
        Bytes input, packed;
    };
    const Case cases[] = {
        {{0x61}, {0x00, 0x61}},
        {{0x61, 0x61}, {0x01, 0x61, 0x61}},
        {{0x61, 0x61, 0x61}, {0xFE, 0x61}},
        {{0x61, 0x61, 0x62}, {0x02, 0x61, 0x61, 0x62}},
        {{0x61, 0x61, 0x61, 0x62}, {0xFE, 0x61, 0x00, 0x62}},
        {{0x61, 0x62, 0x62}, {0x00, 0x61, 0x01, 0x62, 0x62}},
        {{0x61, 0x62, 0x63, 0x63, 0x63}, {0x01, 0x61, 0x62, 0xFE, 0x63}},
        {{0x63, 0x63, 0x63, 0x61, 0x62}, {0xFE, 0x63, 0x01, 0x61, 0x62}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Packed(c.input), c.packed);

    // 130 equal bytes: a chunk of 127, then one of 3; runs never cross chunks.
    EXPECT_EQ(Packed(Bytes(130, 9)), (Bytes{0x82, 9, 0xFE, 9}));
}

// Every text of up to 11 bytes over three values packs within the bound and
// unpacks to itself, consuming exactly the packed bytes.
TEST(RunPack, ExhaustiveSmallAlphabetRoundTrips)
{
    for (int length = 1; length <= 11; ++length) {
        int total = 1;
        for (int i = 0; i < length; ++i)
            total *= 3;
        for (int code = 0; code < total; ++code) {
            Bytes input(length);
            for (int i = 0, c = code; i < length; ++i, c /= 3)
                input[i] = static_cast<uint8_t>(c % 3);
            Bytes packed = Packed(input);
            ASSERT_LE(static_cast<int32_t>(packed.size()), PackRunBound(length));
            Bytes output(length + 130);
            const uint8_t* from = packed.data();
            uint8_t* to = output.data();
            ASSERT_EQ(UnpackRun(length, &from, packed.data() + packed.size(), &to, output.data() + output.size()), length);
            ASSERT_EQ(from, packed.data() + packed.size());
            output.resize(length);
            ASSERT_EQ(output, input);
        }
    }
}

TEST(RunPack, UnpackStaysWithinBothBounds)
{
    uint8_t out[8] = {};
    // A run of 8 into a destination of 5.
    const uint8_t run[] = {0xF9, 0x41};
    const uint8_t* from = run;
    uint8_t* to = out;
    EXPECT_EQ(UnpackRun(5, &from, run + 2, &to, out + 5), -1);
    EXPECT_EQ(to, out);
    EXPECT_EQ(out[0], 0);
    // Literals announced beyond the source's end.
    const uint8_t literals[] = {0x05, 1, 2};
    from = literals;
    to = out;
    EXPECT_EQ(UnpackRun(6, &from, literals + 3, &to, out + 8), -1);
    // A run's value byte missing.
    from = run;
    EXPECT_EQ(UnpackRun(8, &from, run + 1, &to, out + 8), -1);
    // Overshooting the count is allowed inside the destination.
    from = run;
    to = out;
    EXPECT_EQ(UnpackRun(2, &from, run + 2, &to, out + 8), 8);
}

TEST(NibbleCode, TablesPicksTiesAndRepeats)
{
    ByteFrequencies frequencies = {};
    for (int i = 0; i < 5; ++i)
        CountByte(&frequencies, 0x40);
    for (int i = 0; i < 5; ++i)
        CountByte(&frequencies, 0x20); // ties with 0x40: the smaller value first
    CountByte(&frequencies, 0x99);
    NibbleCodeTables tables;
    BuildNibbleCode(&frequencies, &tables);
    EXPECT_EQ(tables.nibbleDecodeTable[0], 0x20);
    EXPECT_EQ(tables.nibbleDecodeTable[1], 0x40);
    for (int i = 2; i < kNibbleDecodeTableSize; ++i)
        EXPECT_EQ(tables.nibbleDecodeTable[i], 0x99) << i;
    EXPECT_EQ(tables.oneNibbleCodes[0x20], 1);
    EXPECT_EQ(tables.oneNibbleCodes[0x40], 2);
    EXPECT_EQ(tables.oneNibbleCodes[0x99], 15);
    EXPECT_EQ(tables.twoNibbleCodes[0x99], 15);
    EXPECT_EQ(tables.oneNibbleCodes[0x00], 0);

    // 0x20, 0x99 and a value without a code: 1, F, 0 0 0 7.
    const uint8_t source[] = {0x20, 0x99, 0x07};
    uint8_t coded[6] = {};
    EXPECT_EQ(NibbleEncode(tables, source, 3, coded), 6);
    EXPECT_EQ(coded[0], 0x1F);
    EXPECT_EQ(coded[1], 0x00);
    EXPECT_EQ(coded[2], 0x07);
    uint8_t decoded[3];
    EXPECT_EQ(NibbleDecode(tables.nibbleDecodeTable, coded, 3, decoded, 3), 6);
    EXPECT_EQ(memcmp(decoded, source, 3), 0);
    EXPECT_EQ(NibbleDecode(tables.nibbleDecodeTable, coded, 2, decoded, 3), -1);

    ByteFrequencies full = {};
    for (int i = 0; i < 70000; ++i)
        CountByte(&full, 5);
    EXPECT_EQ(full.counters[5], 65535);
}

class CompressedBlocks : public testing::Test {
protected:
    void SetUp() override { WinplatResetMemoryTesting(); }
    void TearDown() override { WinplatResetMemoryTesting(); }

    TempDir dir_;
    std::string path_ = dir_.file("BLOCK.BIN");

    int16_t Create()
    {
        int16_t file = -1;
        EXPECT_EQ(FSCreate(path_.c_str(), 0, 0, 0, 0), 0);
        EXPECT_EQ(FSOpen(path_.c_str(), 0, &file), 0);
        return file;
    }

    int16_t CreateWith(const Bytes& bytes)
    {
        int16_t file = Create();
        int32_t count = static_cast<int32_t>(bytes.size());
        EXPECT_EQ(FSWrite(file, &count, bytes.data()), 0);
        EXPECT_EQ(SetFPos(file, fsFromStart, 0), 0);
        return file;
    }

    Bytes Encoded(Bytes block)
    {
        int16_t file = Create();
        EXPECT_EQ(TransferCompressedBlock(file, static_cast<int32_t>(block.size()), block.data(), 1,
                                          kTransferWrite, 107), 0);
        int32_t length = 0;
        EXPECT_EQ(GetEOF(file, &length), 0);
        Bytes bytes(length);
        EXPECT_EQ(SetFPos(file, fsFromStart, 0), 0);
        int32_t count = length;
        EXPECT_EQ(FSRead(file, &count, bytes.data()), 0);
        FSClose(file);
        return bytes;
    }

    // Decodes a file holding `encoded` as a block of `length` bytes.
    int16_t Decode(const Bytes& encoded, uint8_t version, Bytes* block)
    {
        int16_t file = CreateWith(encoded);
        int16_t result = TransferCompressedBlock(file, static_cast<int32_t>(block->size()), block->data(), 0,
                                                 kTransferRead, version);
        FSClose(file);
        return result;
    }
};

Bytes MixedBlock(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes bytes;
    while (bytes.size() < size) {
        switch (random() % 4) {
        case 0: // a run
            bytes.insert(bytes.end(), 2 + random() % 150, static_cast<uint8_t>(random()));
            break;
        case 1: // noise
            for (int i = random() % 90; i > 0; --i)
                bytes.push_back(static_cast<uint8_t>(random()));
            break;
        default: // text-like: a few frequent values
            for (int i = random() % 200; i > 0; --i)
                bytes.push_back(static_cast<uint8_t>("  eeetaoinshrdlu\0\0\0"[random() % 19]));
            break;
        }
    }
    bytes.resize(size);
    return bytes;
}

TEST_F(CompressedBlocks, GoldenBytesOfFixedBlocks)
{
    // Three equal bytes: packing does not shrink "41 41 41 C3", so it stays raw.
    EXPECT_EQ(Encoded({0x41, 0x41, 0x41}), (Bytes{0x05, 0x41, 0x41, 0x41, 0xC3, 0x86}));
    // Ten zeros and their zero checksum: one run of 11.
    EXPECT_EQ(Encoded(Bytes(10, 0)), (Bytes{0x03, 0xF6, 0x00, 0xF6}));
    EXPECT_EQ(Encoded({0x41, 0x42, 0x43, 0x44, 0x45}),
              (Bytes{0x07, 0x41, 0x42, 0x43, 0x44, 0x45, 0x4F, 0x9E}));

    // 200 zeros: pieces of 120 and 80 give stage 2 data "88 00 88" and
    // "B0 00 B0". Three values each twice: table 00, 88, B0, then B0 repeated,
    // so B0 ends with the one-nibble code 15.
    Bytes expected = {0x00, 0x88};
    expected.insert(expected.end(), 28, 0xB0);
    Bytes pieces = {0x03, 0x03, 0x21, 0x20, 0x03, 0x03, 0xF1, 0xF0};
    expected.insert(expected.end(), pieces.begin(), pieces.end());
    EXPECT_EQ(Encoded(Bytes(200, 0)), expected);

    // A block of length 0 writes nothing, not even the table.
    EXPECT_TRUE(Encoded({}).empty());
}

TEST_F(CompressedBlocks, SizesAroundTheLimitsRoundTrip)
{
    const size_t sizes[] = {0, 1, 119, 120, 199, 200, 241, 360, 4000, 70001};
    for (size_t size : sizes) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            Bytes block = MixedBlock(size, seed * 977 + static_cast<uint32_t>(size));
            Bytes encoded = Encoded(block);
            for (uint8_t version : {107, 127}) {
                Bytes back(size, 0xEE);
                ASSERT_EQ(Decode(encoded, version, &back), 0) << size << " " << seed;
                ASSERT_EQ(back, block) << size << " " << seed;
            }
        }
    }
}

TEST_F(CompressedBlocks, TableOnlyFromTwoHundredBytes)
{
    Bytes random199 = MixedBlock(199, 5), random200 = MixedBlock(200, 5);
    Bytes small = Encoded(random199), large = Encoded(random200);
    // Without the table the first record's length byte is the stage 2 length
    // of the first piece, which ends with the checksum of what precedes it.
    size_t l2 = small[0];
    uint8_t sum = 0;
    for (size_t i = 1; i < l2; ++i)
        sum = static_cast<uint8_t>(sum + small[i]);
    EXPECT_EQ(small[l2], sum);
    EXPECT_GT(large.size(), 30u);
    // With the table, a record is R, L2, then R - 1 bytes; for a coded piece R <= L2.
    size_t at = 30, pieces = 0;
    while (at < large.size()) {
        at += 1 + large[at];
        ++pieces;
    }
    EXPECT_EQ(at, large.size());
    EXPECT_EQ(pieces, 2u);
}

TEST_F(CompressedBlocks, RandomPieceStaysRawAndNeedsTheNewestReader)
{
    Bytes block(120);
    for (int i = 0; i < 120; ++i)
        block[i] = static_cast<uint8_t>(i * 37 + 11);
    Bytes encoded = Encoded(block);
    ASSERT_EQ(encoded.size(), 1u + 122u);
    EXPECT_EQ(encoded[0], 122);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), encoded.begin() + 1));
    Bytes back(120);
    EXPECT_EQ(Decode(encoded, 107, &back), 0);
    EXPECT_EQ(back, block);
    EXPECT_EQ(Decode(encoded, 106, &back), kBlockDamagedErr);
}

TEST_F(CompressedBlocks, ReadsTheMiddleLayout)
{
    // "AAAAA" packed without a checksum: FC 41, then the stage 2 sum 3D.
    Bytes back(5);
    EXPECT_EQ(Decode({0x03, 0xFC, 0x41, 0x3D}, 105, &back), 0);
    EXPECT_EQ(back, Bytes(5, 0x41));
    EXPECT_EQ(Decode({0x03, 0xFC, 0x41, 0x3D}, 107, &back), kBlockDamagedErr);

    // 200 zeros: runs of 120 (89 00) and 80 (B1 00), nibble-coded.
    Bytes fixture = {0x00, 0x89};
    fixture.insert(fixture.end(), 28, 0xB1);
    Bytes pieces = {0x03, 0x03, 0x21, 0x20, 0x03, 0x03, 0xF1, 0xF0};
    fixture.insert(fixture.end(), pieces.begin(), pieces.end());
    Bytes zeros(200, 0xEE);
    EXPECT_EQ(Decode(fixture, 103, &zeros), 0);
    EXPECT_EQ(zeros, Bytes(200, 0));
}

TEST_F(CompressedBlocks, ReadsTheOldestLayout)
{
    // 120 sevens (a run of 120), then "HELLO" as five literals.
    Bytes fixture = {0x02, 0x89, 0x07, 0x06, 0x04, 'H', 'E', 'L', 'L', 'O'};
    Bytes expected(120, 7);
    expected.insert(expected.end(), {'H', 'E', 'L', 'L', 'O'});
    for (uint8_t version : {102, 0, 200, 255}) {
        Bytes back(125);
        EXPECT_EQ(Decode(fixture, version, &back), 0) << int(version);
        EXPECT_EQ(back, expected) << int(version);
    }

    // A last control that runs past the block: nothing is written beyond it.
    Bytes guarded(16, 0xAA);
    int16_t file = CreateWith({0x02, 0xF9, 0x41});
    EXPECT_EQ(ReadOldCompressedBlock(file, 5, guarded.data()), kBlockDamagedErr);
    FSClose(file);
    EXPECT_EQ(guarded, Bytes(16, 0xAA));

    Bytes back(5);
    EXPECT_EQ(Decode({0x02, 0xFD}, 102, &back), eofErr);
}

TEST_F(CompressedBlocks, DamagedPiecesAnswerTheirCodes)
{
    Bytes back(3);
    EXPECT_EQ(Decode({0x05, 0x41, 0x42, 0x43, 0xC6, 0x8C}, 107, &back), 0);
    EXPECT_EQ(back, (Bytes{0x41, 0x42, 0x43}));
    EXPECT_EQ(Decode({0x05, 0x41, 0x42, 0x43, 0xC7, 0x8D}, 107, &back), kBlockChecksumErr);
    EXPECT_EQ(Decode({0x05, 0x41, 0x42, 0x43, 0xC6, 0x8D}, 107, &back), kBlockDamagedErr);
    EXPECT_EQ(Decode({0x00}, 107, &back), kBlockDamagedErr);
    EXPECT_EQ(Decode({0x05, 0x41}, 107, &back), eofErr);

    // Coded records: R = 0, and a nibble code that needs more than R - 1 bytes.
    Bytes table(30, 0x11);
    Bytes coded = table;
    coded.push_back(0x00);
    Bytes big(200);
    EXPECT_EQ(Decode(coded, 107, &big), kBlockDamagedErr);
    coded = table;
    coded.insert(coded.end(), {0x02, 0x78, 0x00});
    EXPECT_EQ(Decode(coded, 107, &big), kBlockDamagedErr);
}

TEST_F(CompressedBlocks, ReadEndsExactlyBehindTheBlock)
{
    Bytes block = MixedBlock(3000, 9);
    int16_t file = Create();
    ASSERT_EQ(TransferCompressedBlock(file, 3000, block.data(), 1, kTransferWrite, 107), 0);
    int32_t count = 4;
    ASSERT_EQ(FSWrite(file, &count, "TAIL"), 0);
    int32_t end = 0;
    ASSERT_EQ(GetEOF(file, &end), 0);
    ASSERT_EQ(SetFPos(file, fsFromStart, 0), 0);

    Bytes back(3000);
    ASSERT_EQ(TransferCompressedBlock(file, 3000, back.data(), 0, kTransferRead, 107), 0);
    EXPECT_EQ(back, block);
    int32_t position = 0;
    ASSERT_EQ(GetFPos(file, &position), 0);
    EXPECT_EQ(position, end - 4);
    char tail[4];
    count = 4;
    EXPECT_EQ(FSRead(file, &count, tail), 0);
    EXPECT_EQ(memcmp(tail, "TAIL", 4), 0);
    FSClose(file);
}

TEST_F(CompressedBlocks, DirectionsAndMemory)
{
    uint8_t byte = 0;
    EXPECT_EQ(TransferPackedBlock(-1, 1, &byte, 0, 2, 107), 2);
    EXPECT_EQ(TransferPackedBlock(-1, 1, &byte, 0, 3, 107), 1);
    EXPECT_EQ(TransferPackedBlock(-1, 1, &byte, 0, -1, 107), 1);

    int16_t file = Create();
    Bytes block(10, 1);
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(TransferCompressedBlock(file, 10, block.data(), 1, kTransferWrite, 107), memFullErr);
    WinplatResetMemoryTesting();
    int32_t length = -1;
    EXPECT_EQ(GetEOF(file, &length), 0);
    EXPECT_EQ(length, 0);

    // Only the first attempts fail: a smaller buffer still does the work.
    WinplatFailAllocation(1, 3);
    EXPECT_EQ(TransferCompressedBlock(file, 10, block.data(), 1, kTransferWrite, 107), 0);
    WinplatResetMemoryTesting();
    ASSERT_EQ(SetFPos(file, fsFromStart, 0), 0);
    Bytes back(10);
    EXPECT_EQ(TransferCompressedBlock(file, 10, back.data(), 0, kTransferRead, 107), 0);
    EXPECT_EQ(back, block);
    FSClose(file);
}

} // namespace
