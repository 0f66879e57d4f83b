// basalt's exports by ordinal: each is the class's own implementation of the
// operation, so a subclass's override does not replace it.
#include <string>

#include "tests/basalt/basalt_fixture.h"
#include "win/module.h"
#include "win/resource.h"

namespace {

std::string BasaltPath()
{
    return std::string(MARDEL_FIXTURE_BUILD_DIR) + "/../../basalt/libbasalt.so";
}

class GrowingCluster : public DCluster {
public:
    void MoreSlots() override
    {
        ++grown;
        DCluster::MoreSlots();
    }
    int grown = 0;
};

} // namespace

TEST_F(BasaltTest, ExportsAreFoundByOrdinal)
{
    HINSTANCE basalt = LoadLibrary(BasaltPath().c_str());
    ASSERT_GE(basalt, 32);
    EXPECT_EQ(GetModuleHandle("BASALT"), basalt);

    auto wep = WinplatProcCast<int16_t (*)(int16_t)>(GetProcAddress(basalt, MAKEINTRESOURCE(50)));
    ASSERT_NE(wep, nullptr);
    EXPECT_EQ(wep(0), 1);
    EXPECT_NE(GetProcAddress(basalt, MAKEINTRESOURCE(51)), nullptr);
    auto entryCount = WinplatProcCast<int32_t (*)(int32_t)>(GetProcAddress(basalt, MAKEINTRESOURCE(52)));
    ASSERT_NE(entryCount, nullptr);
    EXPECT_EQ(entryCount(0x00030000), 256);
    auto depth = WinplatProcCast<int16_t (*)()>(GetProcAddress(basalt, MAKEINTRESOURCE(53)));
    ASSERT_NE(depth, nullptr);
    EXPECT_GT(depth(), 0);
    EXPECT_NE(GetProcAddress(basalt, MAKEINTRESOURCE(54)), nullptr);
    EXPECT_NE(GetProcAddress(basalt, MAKEINTRESOURCE(180)), nullptr);
    EXPECT_NE(GetProcAddress(basalt, MAKEINTRESOURCE(248)), nullptr);

    void* block = NewPtrClear(sizeof(GrowingCluster));
    GrowingCluster* cluster = new (block) GrowingCluster();
    auto iCluster = WinplatProcCast<int16_t (*)(DCluster*, int16_t, int16_t)>(
        GetProcAddress(basalt, MAKEINTRESOURCE(120)));
    auto moreSlots = WinplatProcCast<void (*)(DCluster*)>(GetProcAddress(basalt, MAKEINTRESOURCE(136)));
    auto getNumItems = WinplatProcCast<int32_t (*)(DCollection*)>(
        GetProcAddress(basalt, MAKEINTRESOURCE(112)));
    auto dispose = WinplatProcCast<void (*)(DCluster*)>(GetProcAddress(basalt, MAKEINTRESOURCE(121)));
    ASSERT_TRUE(iCluster && moreSlots && getNumItems && dispose);
    EXPECT_EQ(iCluster(cluster, 2, 1), 0);
    moreSlots(cluster);
    EXPECT_EQ(cluster->slotsAllocated, 3);
    EXPECT_EQ(cluster->grown, 0) << "the export is DCluster's own MoreSlots";
    signed char item[2] = {1, 2};
    cluster->Add(item);
    EXPECT_EQ(getNumItems(cluster), 1);
    dispose(cluster);
    FreeLibrary(basalt);
}
