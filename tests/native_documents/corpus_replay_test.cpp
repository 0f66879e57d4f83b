// Replays the document fuzz corpora through the fuzz targets' own entries in
// the sanitized build: every file is read (and drawn when the read accepts
// it), must give back every block and must not break the sanitizers. The
// files that once broke the program answer as they do now that it is mended.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "fuzz/read_draw_entry.h"
#include "native_fixture.h"

using namespace native_test;

namespace {

std::vector<uint8_t> FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::filesystem::path> CorpusFiles(const char* target)
{
    std::vector<std::filesystem::path> files;
    const std::filesystem::path folder = std::filesystem::path(MARDEL_FIXTURE_SOURCE_DIR) / "corpus" / target;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        if (item.is_regular_file())
            files.push_back(item.path());
    }
    return files;
}

// What each found file answers: refused as damaged, or read (and drawn).
const std::map<std::string, int16_t> kFoundResults = {
    {"open_heap_oob_release_object_id.mrs", kNotNativeDocument},
    {"container_misaligned_read.mrs", kNotNativeDocument},
    {"guide_signed_overflow.mrs", 0},
    {"read_draw_1.mrs", 0},
    {"read_draw_2.mrs", 0},
};

class DocumentCorpus : public NativeDocumentTest {
protected:
    // The entries make their own documents: the fixture's goes first.
    void SetUp() override
    {
        NativeDocumentTest::SetUp();
        DisposeDocumentData(0);
        std::memset(static_cast<void*>(&ActiveDocument()), 0, sizeof(ActiveDocumentBlock));
    }
    void TearDown() override
    {
        fuzz::FreshDocument();
        NativeDocumentTest::TearDown();
    }

    void ExpectFoundResult(const std::filesystem::path& file)
    {
        const auto found = kFoundResults.find(file.filename().string());
        if (found != kFoundResults.end()) {
            EXPECT_EQ(fuzz::LastReadResult(), found->second);
        }
    }
};

TEST_F(DocumentCorpus, EveryFileReads)
{
    const std::vector<std::filesystem::path> files = CorpusFiles("read_document");
    EXPECT_GE(files.size(), 2u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        const std::vector<uint8_t> bytes = FileBytes(file);
        fuzz::RunReadDocument(bytes.data(), bytes.size());
        ExpectFoundResult(file);
    }
}

TEST_F(DocumentCorpus, EveryFileReadsAndDraws)
{
    std::vector<std::filesystem::path> files = CorpusFiles("read_document");
    const std::vector<std::filesystem::path> drawn = CorpusFiles("read_draw");
    files.insert(files.end(), drawn.begin(), drawn.end());
    EXPECT_GE(drawn.size(), 3u);
    int opened = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        const std::vector<uint8_t> bytes = FileBytes(file);
        fuzz::RunReadDraw(bytes.data(), bytes.size());
        ExpectFoundResult(file);
        opened += fuzz::LastReadResult() == 0 ? 1 : 0;
    }
    EXPECT_GE(opened, 5);
}

} // namespace
