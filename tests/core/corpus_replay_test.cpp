// Replays the committed fuzz corpus through the fuzz targets' own entries, so
// every input that ever mattered runs in the sanitized test build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/color_set_entry.h"
#include "fuzz/open_preview_entry.h"
#include "fuzz/profile_entry.h"
#include "fuzz/registry_entry.h"
#include "fuzz/record_store_entry.h"
#include "fuzz/settings_reader_entry.h"
#include "fuzz/stream_decoder_entry.h"
#include "fuzz/text_object_data_entry.h"
#include "fuzz/tool_fastload_entry.h"
#include "fuzz/tool_module_entry.h"

namespace {

typedef int (*FuzzEntry)(const uint8_t* data, size_t size);

int ReplayCorpus(const std::string& target, FuzzEntry entry)
{
    std::filesystem::path folder = std::filesystem::path(MARDEL_FIXTURE_SOURCE_DIR) / "corpus" / target;
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        if (!item.is_regular_file())
            continue;
        std::ifstream in(item.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(item.path().string());
        entry(bytes.data(), bytes.size());
        ++files;
    }
    return files;
}

TEST(CorpusReplay, SettingsReader)
{
    EXPECT_GT(ReplayCorpus("settings_reader", fuzz::RunSettingsReader), 0);
}

TEST(CorpusReplay, RecordStore)
{
    EXPECT_GT(ReplayCorpus("record_store", fuzz::RunRecordStore), 0);
}

TEST(CorpusReplay, StreamDecoder)
{
    EXPECT_GT(ReplayCorpus("stream_decoder", fuzz::RunStreamDecoder), 0);
}

TEST(CorpusReplay, ColorSet)
{
    EXPECT_GT(ReplayCorpus("color_set", fuzz::RunColorSet), 0);
}

TEST(CorpusReplay, Profile)
{
    EXPECT_GT(ReplayCorpus("profile", fuzz::RunProfile), 0);
}

TEST(CorpusReplay, Registry)
{
    EXPECT_GT(ReplayCorpus("registry", fuzz::RunRegistry), 0);
    // The next test finds an empty database, as at a first start.
    fuzz::WriteScratch("REGDB.TXT", nullptr, 0);
    WinplatTestReloadRegistry();
}

TEST(CorpusReplay, OpenPreview)
{
    EXPECT_GT(ReplayCorpus("open_preview", fuzz::RunOpenPreview), 0);
}

TEST(CorpusReplay, TextObjectData)
{
    EXPECT_GT(ReplayCorpus("text_object_data", fuzz::RunTextObjectData), 0);
}

TEST(CorpusReplay, ToolModule)
{
    int tools = 0;
    int parked = 0;
    std::filesystem::path folder = std::filesystem::path(MARDEL_FIXTURE_SOURCE_DIR) / "corpus" / "tool_module";
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(item.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(item.path().string());
        fuzz::RunToolModule(bytes.data(), bytes.size());
        tools += fuzz::LastToolModuleRun().tools;
        parked += fuzz::LastToolModuleRun().parked;
    }
    EXPECT_GT(tools, 0) << "the corpus registers tools";
    EXPECT_GT(parked, 0) << "and parks the objects they refuse";
}

TEST(CorpusReplay, ToolFastLoad)
{
    int accepted = 0;
    std::filesystem::path folder = std::filesystem::path(MARDEL_FIXTURE_SOURCE_DIR) / "corpus" / "tool_fastload";
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(item.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(item.path().string());
        fuzz::RunToolFastLoad(bytes.data(), bytes.size());
        accepted += fuzz::LastFastLoadAccepted() ? 1 : 0;
    }
    EXPECT_GT(accepted, 0) << "the corpus holds lists the program accepts";
}

} // namespace
