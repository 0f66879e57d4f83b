// Replays the metafile player's fuzz corpus through the fuzz target's entry,
// so every input that ever mattered runs in the sanitized test build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/metafile_player_entry.h"

namespace {

TEST(MetafilePlayerCorpus, EveryInputPlaysWithoutLeaks)
{
    std::filesystem::path folder = std::filesystem::path(MARDEL_FIXTURE_SOURCE_DIR) / "corpus" / "metafile_player";
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        if (!item.is_regular_file())
            continue;
        std::ifstream in(item.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(item.path().string());
        fuzz::RunMetafilePlayer(bytes.data(), bytes.size());
        ++files;
    }
    EXPECT_GT(files, 10);
}

} // namespace
