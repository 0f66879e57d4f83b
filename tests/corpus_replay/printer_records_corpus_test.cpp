// Replays the committed corpus of documents' printer set-ups through the fuzz
// target's own entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/printer_records_entry.h"

namespace {

TEST(PrinterRecordsCorpus, EverySetUpIsTakenOrRebuiltAndGivesBackItsBlocks)
{
    std::filesystem::path folder = std::filesystem::path(MARDEL_FIXTURE_SOURCE_DIR) / "corpus" / "printer_records";
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(item.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(item.path().string());
        fuzz::RunPrinterRecords(bytes.data(), bytes.size());
        ++files;
    }
    EXPECT_GT(files, 0);
}

} // namespace
