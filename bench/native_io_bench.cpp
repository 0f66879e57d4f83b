// Writing and reading a generated native document, plain and packed, beside a
// memcpy of the same bytes and zlib at level 1 on them. A document holds at
// most 32,767 object records (the table's 16-bit ids), so the sizes measured
// are 3,000, 10,000 and 30,000 objects: a mix of rectangles, lines, polygons
// and texts with their data, as drawings have them. Each benchmark reports
// the file size as a counter.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "core/active_document.h"
#include "core/file_calls.h"
#include "core/record_store.h"
#include "core/services.h"
#include "document/document_state.h"
#include "document/native_reader.h"
#include "document/native_writer.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "win/testing/display.h"
#include "win/user_input.h"

namespace {

std::string ScratchPath(const char* name)
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/mardel-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        std::string path = made ? made : "/tmp";
        setenv("WINPLAT_WINDIR", path.c_str(), 1);
        return path;
    }();
    return folder + "/" + name;
}

void FreshDocument()
{
    std::memset(static_cast<void*>(&ActiveDocument()), 0, sizeof(ActiveDocumentBlock));
    TheDocRecordStore() = DocRecordStore{};
    InitDocumentDefaults(kMakeNewStorage);
}

void BuildDocument(int objects)
{
    static bool started = false;
    if (!started) {
        MakeServiceThunk();
        started = true;
    }
    DisposeDocumentData(0);
    FreshDocument();
    std::vector<uint8_t> data(64);
    for (int i = 0; i < objects; ++i) {
        const int16_t id = NewObjectId();
        if (id < 2)
            break;
        static const uint8_t kinds[4] = {kKindRectangle, kKindLine, kKindPolygon, kKindText};
        const uint8_t kind = kinds[i % 4];
        InitObjectRecord(kind, id);
        ObjectRecord* record = GetObjectRecord(id);
        record->bounds[0] = static_cast<int16_t>(i % 500);
        record->bounds[1] = static_cast<int16_t>(i / 500);
        record->bounds[2] = static_cast<int16_t>(i % 500 + 20);
        record->bounds[3] = static_cast<int16_t>(i / 500 + 10);
        const int32_t size = kind == kKindRectangle ? 0 : kind == kKindLine ? 46 : kind == kKindPolygon ? 40 : 60;
        for (int32_t b = 0; b < size; ++b)
            data[static_cast<size_t>(b)] = static_cast<uint8_t>(b < 8 ? 0 : (i * 7 + b) & 0x3F);
        if (size > 0)
            SetObjectData(id, data.data(), size);
    }
}

int64_t Write(const std::string& path, bool packed)
{
    ResetNativeCompression();
    WinplatTestKey(VK_MENU, packed ? FALSE : TRUE, 0);
    FSCreate(path.c_str(), 0, 0, 0, 0);
    int16_t file = -1;
    FSOpen(path.c_str(), 0, &file);
    uint8_t scratch[80];
    WriteDocument(file, scratch);
    int32_t length = 0;
    GetEOF(file, &length);
    FSClose(file);
    WinplatTestKey(VK_MENU, FALSE, 0);
    return length;
}

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return bytes;
    std::fseek(f, 0, SEEK_END);
    bytes.resize(static_cast<size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
        bytes.clear();
    std::fclose(f);
    return bytes;
}

void BM_WriteDocument(benchmark::State& state)
{
    const bool packed = state.range(1) != 0;
    BuildDocument(static_cast<int>(state.range(0)));
    const std::string path = ScratchPath("write.mrs");
    int64_t length = 0;
    for (auto _ : state)
        length = Write(path, packed);
    state.counters["file_bytes"] = static_cast<double>(length);
    state.SetBytesProcessed(state.iterations() * length);
}

void BM_ReadDocument(benchmark::State& state)
{
    const bool packed = state.range(1) != 0;
    BuildDocument(static_cast<int>(state.range(0)));
    const std::string path = ScratchPath("read.mrs");
    const int64_t length = Write(path, packed);
    for (auto _ : state) {
        state.PauseTiming();
        DisposeDocumentData(0);
        FreshDocument();
        state.ResumeTiming();
        int16_t file = -1;
        FSOpenReadOnly(path.c_str(), 0, &file);
        if (ReadDocument(file) != 0)
            state.SkipWithError("the document was not read");
        FSClose(file);
    }
    state.counters["file_bytes"] = static_cast<double>(length);
    state.SetBytesProcessed(state.iterations() * length);
}

// The plain file's bytes, copied and packed by zlib at level 1.
void BM_MemcpyFile(benchmark::State& state)
{
    BuildDocument(static_cast<int>(state.range(0)));
    Write(ScratchPath("memcpy.mrs"), false);
    const std::vector<uint8_t> bytes = FileBytes(ScratchPath("memcpy.mrs"));
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void BM_ZlibLevel1(benchmark::State& state)
{
    BuildDocument(static_cast<int>(state.range(0)));
    Write(ScratchPath("zlib.mrs"), false);
    const std::vector<uint8_t> bytes = FileBytes(ScratchPath("zlib.mrs"));
    std::vector<uint8_t> packed(compressBound(bytes.size()));
    uLongf packedLength = 0;
    for (auto _ : state) {
        packedLength = packed.size();
        compress2(packed.data(), &packedLength, bytes.data(), bytes.size(), 1);
        benchmark::DoNotOptimize(packed.data());
    }
    state.counters["file_bytes"] = static_cast<double>(packedLength);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int64_t objects : {3000, 10000, 30000})
        for (int64_t packed : {0, 1})
            b->Args({objects, packed});
}

void SizesOnly(benchmark::internal::Benchmark* b)
{
    for (int64_t objects : {3000, 10000, 30000})
        b->Args({objects});
}

} // namespace

BENCHMARK(BM_WriteDocument)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDocument)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyFile)->Apply(SizesOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZlibLevel1)->Apply(SizesOnly)->Unit(benchmark::kMillisecond);
