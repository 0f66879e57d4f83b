// Replays the committed corpus of what other processes send the OLE
// libraries and the shared clipboard through the fuzz target's own entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/ole_wire_entry.h"

namespace {

TEST(OleWireCorpus, EveryInputIsDecodedOrRefusedAndGivesBackWhatItMade)
{
    std::filesystem::path folder = std::filesystem::path(MARDEL_FIXTURE_SOURCE_DIR) / "corpus" / "ole_wire";
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(item.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(item.path().string());
        fuzz::RunOleWire(bytes.data(), bytes.size());
        ++files;
    }
    EXPECT_GT(files, 0);
}

} // namespace
