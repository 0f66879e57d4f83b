// The compressed block stream against zlib at level 1 on the same 10 MB block
// of mixed content (runs, noise and text-like bytes), both going through the
// program's file calls to a file in a temporary folder. Each benchmark reports
// the encoded size and the ratio to the block as counters.
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "core/compressed_stream.h"
#include "core/file_calls.h"

namespace {

constexpr int32_t kBlockSize = 10 * 1024 * 1024;

const std::vector<uint8_t>& MixedBlock()
{
    static const std::vector<uint8_t> block = [] {
        std::mt19937 random(2026);
        std::vector<uint8_t> bytes;
        bytes.reserve(kBlockSize + 300);
        while (bytes.size() < static_cast<size_t>(kBlockSize)) {
            switch (random() % 4) {
            case 0: // a run, as in flat areas of pixel data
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
        bytes.resize(kBlockSize);
        return bytes;
    }();
    return block;
}

std::string ScratchPath(const char* name)
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/mardel-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return folder + "/" + name;
}

int16_t CreateFile(const std::string& path)
{
    int16_t file = -1;
    if (FSCreate(path.c_str(), 0, 0, 0, 0) != 0 || FSOpen(path.c_str(), 0, &file) != 0)
        return -1;
    return file;
}

int32_t FileLength(int16_t file)
{
    int32_t length = 0;
    GetEOF(file, &length);
    return length;
}

void ReportSize(benchmark::State& state, int32_t encoded)
{
    state.SetBytesProcessed(state.iterations() * kBlockSize);
    state.counters["encoded_bytes"] = encoded;
    state.counters["ratio"] = static_cast<double>(encoded) / kBlockSize;
}

void BM_CompressedWrite(benchmark::State& state)
{
    std::vector<uint8_t> block = MixedBlock();
    std::string path = ScratchPath("block.bin");
    int32_t encoded = 0;
    for (auto _ : state) {
        int16_t file = CreateFile(path);
        if (TransferCompressedBlock(file, kBlockSize, block.data(), 1, kTransferWrite, 107) != 0)
            state.SkipWithError("write failed");
        encoded = FileLength(file);
        FSClose(file);
    }
    ReportSize(state, encoded);
}

void BM_CompressedRead(benchmark::State& state)
{
    std::vector<uint8_t> block = MixedBlock();
    std::string path = ScratchPath("block.bin");
    int16_t file = CreateFile(path);
    TransferCompressedBlock(file, kBlockSize, block.data(), 1, kTransferWrite, 107);
    int32_t encoded = FileLength(file);
    std::vector<uint8_t> back(kBlockSize);
    for (auto _ : state) {
        SetFPos(file, fsFromStart, 0);
        if (TransferCompressedBlock(file, kBlockSize, back.data(), 0, kTransferRead, 107) != 0)
            state.SkipWithError("read failed");
    }
    FSClose(file);
    if (back != block)
        state.SkipWithError("read back differs");
    ReportSize(state, encoded);
}

void BM_ZlibLevel1Write(benchmark::State& state)
{
    const std::vector<uint8_t>& block = MixedBlock();
    std::string path = ScratchPath("block.z");
    std::vector<uint8_t> packed(compressBound(kBlockSize));
    int32_t encoded = 0;
    for (auto _ : state) {
        uLongf length = packed.size();
        if (compress2(packed.data(), &length, block.data(), kBlockSize, 1) != Z_OK)
            state.SkipWithError("compress failed");
        int16_t file = CreateFile(path);
        int32_t count = static_cast<int32_t>(length);
        FSWrite(file, &count, packed.data());
        encoded = FileLength(file);
        FSClose(file);
    }
    ReportSize(state, encoded);
}

void BM_ZlibLevel1Read(benchmark::State& state)
{
    const std::vector<uint8_t>& block = MixedBlock();
    std::string path = ScratchPath("block.z");
    std::vector<uint8_t> packed(compressBound(kBlockSize));
    uLongf packedLength = packed.size();
    compress2(packed.data(), &packedLength, block.data(), kBlockSize, 1);
    int16_t file = CreateFile(path);
    int32_t count = static_cast<int32_t>(packedLength);
    FSWrite(file, &count, packed.data());
    std::vector<uint8_t> back(kBlockSize);
    for (auto _ : state) {
        SetFPos(file, fsFromStart, 0);
        count = static_cast<int32_t>(packedLength);
        FSRead(file, &count, packed.data());
        uLongf length = kBlockSize;
        if (uncompress(back.data(), &length, packed.data(), packedLength) != Z_OK || length != kBlockSize)
            state.SkipWithError("uncompress failed");
    }
    FSClose(file);
    if (back != block)
        state.SkipWithError("read back differs");
    ReportSize(state, static_cast<int32_t>(packedLength));
}

BENCHMARK(BM_CompressedWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompressedRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibLevel1Write)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibLevel1Read)->Unit(benchmark::kMillisecond);

} // namespace
