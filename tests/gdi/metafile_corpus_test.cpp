// Replays every metafile of the fuzz corpus through the fuzz target's entry.
// The name says what each must come to: valid_ files play, damaged_ files play
// with an error answer, rejected_ files are refused by SetMetaFileBits.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/metafile_entry.h"

namespace {

fuzz::MetafileFuzzResult Expected(const std::string& name)
{
    if (name.rfind("valid_", 0) == 0)
        return fuzz::MetafileFuzzResult::Played;
    if (name.rfind("damaged_", 0) == 0)
        return fuzz::MetafileFuzzResult::Failed;
    return fuzz::MetafileFuzzResult::Rejected;
}

TEST(MetafileCorpus, EveryFileAnswersAsItsNameSays)
{
    std::filesystem::path folder = std::filesystem::path(MARDEL_FIXTURE_SOURCE_DIR) / "corpus" / "metafile";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string name = entry.path().filename().string();
        EXPECT_EQ(fuzz::PlayMetafileBytes(bytes.data(), bytes.size()), Expected(name)) << name;
        ++files;
    }
    EXPECT_GT(files, 0);
}

} // namespace
