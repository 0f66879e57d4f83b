// Replays the committed corpus of the link between instances through the fuzz
// target's own entry: whatever another process writes on the link, the frame
// receives only the link's own messages and every block is given back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/instance_link_entry.h"

namespace {

TEST(InstanceLinkCorpus, EveryRequestReachesTheFrameOnlyAsTheLinksOwnMessages)
{
    std::filesystem::path folder = std::filesystem::path(MARDEL_FIXTURE_SOURCE_DIR) / "corpus" / "instance_link";
    int files = 0;
    int pathsTaken = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(item.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(item.path().string());
        fuzz::RunInstanceLink(bytes.data(), bytes.size());
        pathsTaken += fuzz::TheLinkStage().pathsTaken;
        ++files;
    }
    fuzz::EndLinkStage();
    EXPECT_GT(files, 0);
    EXPECT_GE(pathsTaken, 2) << "the sent and the posted path reach the frame";
}

} // namespace
