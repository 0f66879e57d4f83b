// Replays the committed Paste corpus through the fuzz target's own entry, in a
// program of its own: the entry keeps its windows and port for the whole run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/clipboard_paste_entry.h"

namespace {

TEST(ClipboardPasteCorpus, EveryInputIsPastedOrRefusedAndGivesBackItsBlocks)
{
    std::filesystem::path folder = std::filesystem::path(MARDEL_FIXTURE_SOURCE_DIR) / "corpus" / "clipboard_paste";
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(item.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(item.path().string());
        fuzz::RunClipboardPaste(bytes.data(), bytes.size());
        ++files;
    }
    EXPECT_GT(files, 0);
}

} // namespace
