// Resources of a tool module: finding by number, "#number" and name (type names
// without regard to case), loading into global memory, string resources, and
// the answers to wrong handles.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/kernel/resource_bytes.h"
#include "win/global_memory.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/testing/memory.h"

namespace {

const size_t kToolDescriptorSize = 28;
const HANDLE kWrongHandle = 0x7777;

class ResourceTest : public testing::Test {
protected:
    void SetUp() override
    {
        tool_ = LoadLibrary((std::string(MARDEL_FIXTURE_BUILD_DIR) + "/testtool.mrt").c_str());
        ASSERT_GE(tool_, 32);
    }
    void TearDown() override
    {
        WinplatResetMemoryTesting();
        FreeLibrary(tool_);
    }

    HINSTANCE tool_ = 0;
};

TEST_F(ResourceTest, TypeNamesCompareWithoutRegardToCase)
{
    HRSRC upper = FindResource(tool_, MAKEINTRESOURCE(1), "TLST");
    ASSERT_NE(upper, 0);
    EXPECT_EQ(FindResource(tool_, MAKEINTRESOURCE(1), "tlst"), upper);
    EXPECT_EQ(FindResource(tool_, "#1", "Tlst"), upper);
    EXPECT_NE(FindResource(tool_, "#2", "tlst"), 0);
    EXPECT_EQ(FindResource(tool_, "#3", "tlst"), 0);
    EXPECT_EQ(FindResource(tool_, MAKEINTRESOURCE(1), "TLS"), 0);
    EXPECT_EQ(FindResource(tool_, "#", "TLST"), 0);
    EXPECT_EQ(FindResource(tool_, "#1x", "TLST"), 0);
    EXPECT_NE(FindResource(tool_, MAKEINTRESOURCE(1), RT_BITMAP), 0);
    EXPECT_EQ(FindResource(tool_, MAKEINTRESOURCE(2), RT_BITMAP), 0);
}

TEST_F(ResourceTest, LoadedResourceIsAGlobalBlockWithTheBytes)
{
    HRSRC found = FindResource(tool_, MAKEINTRESOURCE(2), "tlst");
    ASSERT_NE(found, 0);
    EXPECT_EQ(SizeofResource(tool_, found), kToolDescriptorSize);

    HGLOBAL block = LoadResource(tool_, found);
    ASSERT_NE(block, 0);
    EXPECT_GE(GlobalSize(block), kToolDescriptorSize);
    const BYTE* bytes = static_cast<const BYTE*>(LockResource(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 4), "TST2");
    EXPECT_EQ(bytes[4], 0x01);  // kind bits
    EXPECT_EQ(bytes[9], 0x04);  // capability long 0 = 0x400
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 1);
    EXPECT_EQ(GlobalLock(block), bytes);
    GlobalUnlock(block);
    UnlockResource(block);
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0);

    // The copy may be written without touching the module's bytes.
    BYTE* writable = static_cast<BYTE*>(LockResource(block));
    writable[0] = 'X';
    UnlockResource(block);
    WinplatResourceBytes original;
    ASSERT_TRUE(WinplatFindResourceBytes(tool_, "TLST", MAKEINTRESOURCE(2), &original));
    EXPECT_EQ(original.data[0], 'T');
    EXPECT_EQ(original.size, kToolDescriptorSize);

    EXPECT_EQ(FreeResource(block), 0);
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_NE(FreeResource(block), 0);
}

TEST_F(ResourceTest, LoadingTwiceCountsTwoLoads)
{
    HRSRC found = FindResource(tool_, MAKEINTRESOURCE(1), "TLST");
    HGLOBAL first = LoadResource(tool_, found);
    ASSERT_NE(first, 0);
    EXPECT_EQ(LoadResource(tool_, found), first);
    EXPECT_EQ(FreeResource(first), 0);
    EXPECT_NE(GlobalSize(first), 0u);
    EXPECT_EQ(FreeResource(first), 0);
    EXPECT_EQ(GlobalSize(first), 0u);
}

TEST_F(ResourceTest, LoadResourceFailsWhenMemoryIsShort)
{
    HRSRC found = FindResource(tool_, MAKEINTRESOURCE(1), "TLST");
    WinplatFailAllocation(1);
    EXPECT_EQ(LoadResource(tool_, found), 0);
    HGLOBAL block = LoadResource(tool_, found);
    EXPECT_NE(block, 0);
    FreeResource(block);
}

TEST_F(ResourceTest, StringsAreTruncatedAndMissingOnesAnswerZero)
{
    char buffer[64];
    EXPECT_EQ(LoadString(tool_, 1, buffer, sizeof buffer), 13);
    EXPECT_STREQ(buffer, "Test Tool One");
    EXPECT_EQ(LoadString(tool_, 200, buffer, sizeof buffer), 13);
    EXPECT_STREQ(buffer, "Tool Two Menu");

    char small[5];
    EXPECT_EQ(LoadString(tool_, 1, small, sizeof small), 4);
    EXPECT_STREQ(small, "Test");
    char one[1] = {'x'};
    EXPECT_EQ(LoadString(tool_, 1, one, sizeof one), 0);
    EXPECT_EQ(one[0], '\0');

    // Missing: in a block that exists (3), in one that does not (5000).
    for (UINT id : {3u, 5000u, 0u}) {
        memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(LoadString(tool_, id, buffer, sizeof buffer), 0) << id;
        EXPECT_EQ(buffer[0], '\0') << id;
    }
    EXPECT_EQ(LoadString(tool_, 1, nullptr, 10), 0);
    EXPECT_EQ(LoadString(tool_, 1, buffer, 0), 0);
}

TEST_F(ResourceTest, WrongHandlesAnswerTheErrorValues)
{
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(FindResource(kWrongHandle, MAKEINTRESOURCE(1), "TLST"), 0);
    EXPECT_EQ(LoadResource(tool_, kWrongHandle), 0);
    EXPECT_EQ(SizeofResource(tool_, kWrongHandle), 0u);
    EXPECT_NE(FreeResource(kWrongHandle), 0);
    EXPECT_NE(FreeResource(0), 0);
    EXPECT_EQ(LockResource(0), nullptr);
    EXPECT_EQ(LoadString(kWrongHandle, 1, buffer, sizeof buffer), 0);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(FindResource(tool_, nullptr, "TLST"), 0);
    EXPECT_EQ(FindResource(tool_, MAKEINTRESOURCE(1), nullptr), 0);

    // A resource handle of one module is no handle in another.
    HRSRC found = FindResource(tool_, MAKEINTRESOURCE(1), "TLST");
    ASSERT_NE(found, 0);
    HINSTANCE program = GetModuleHandle(nullptr);
    EXPECT_EQ(LoadResource(program, found), 0);
    EXPECT_EQ(SizeofResource(program, found), 0u);
}

TEST_F(ResourceTest, UnloadingAModuleDropsItsResourceHandles)
{
    std::string path = std::string(MARDEL_FIXTURE_BUILD_DIR) + "/testtool.mrt";
    HINSTANCE other = LoadLibrary((std::string(MARDEL_FIXTURE_BUILD_DIR) + "/rctrip.mrt").c_str());
    ASSERT_GE(other, 32);
    HRSRC found = FindResource(other, MAKEINTRESOURCE(5), RT_RCDATA);
    ASSERT_NE(found, 0);
    HGLOBAL block = LoadResource(other, found);
    ASSERT_NE(block, 0);
    FreeLibrary(other);
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_NE(FreeResource(block), 0);
    EXPECT_EQ(SizeofResource(other, found), 0u);
}

TEST_F(ResourceTest, TheProgramsOwnResourcesAreReachable)
{
    // The program module's directory is the one linked into this test program.
    HINSTANCE program = GetModuleHandle(nullptr);
    ASSERT_NE(program, 0);
    WinplatResourceBytes bytes;
    EXPECT_EQ(FindResource(program, MAKEINTRESOURCE(1), "TLST"), 0);
    EXPECT_FALSE(WinplatFindResourceBytes(0, "TLST", MAKEINTRESOURCE(1), &bytes));
    EXPECT_TRUE(WinplatFindResourceBytes(tool_, "TLST", MAKEINTRESOURCE(1), &bytes));
}

} // namespace
