#include <string>

#include <gtest/gtest.h>

#include "core/typed_resource.h"
#include "win/module.h"
#include "win/resource.h"

namespace {

// testtool.mrt carries "TLST" descriptors 1 and 2 (28 bytes, the tool code first).
class TypedResource : public testing::Test {
protected:
    void SetUp() override
    {
        tool_ = LoadLibrary((std::string(MARDEL_FIXTURE_BUILD_DIR) + "/testtool.mrt").c_str());
        ASSERT_GE(tool_, 32);
    }
    void TearDown() override { FreeLibrary(tool_); }

    HINSTANCE tool_ = 0;
};

TEST(FourCharTypeName, CharactersInMemoryOrder)
{
    char name[6] = "xxxxx";
    FourCharTypeName(FourCharCodeOf("TLST"), name);
    EXPECT_STREQ(name, "TLST");
    FourCharTypeName(FourCharCodeOf("CLUT"), name);
    EXPECT_STREQ(name, "CLUT");
}

TEST_F(TypedResource, CountsNumbersWithoutGaps)
{
    EXPECT_EQ(CountResources(FourCharCodeOf("TLST"), tool_), 2);
    EXPECT_EQ(CountResources(FourCharCodeOf("TLSt"), tool_), 2);  // case is ignored
    EXPECT_EQ(CountResources(FourCharCodeOf("CLUT"), tool_), 0);
    EXPECT_EQ(CountResources(FourCharCodeOf("TLST"), 0), 0);
    EXPECT_EQ(CountResources(FourCharCodeOf("TLST"), 0x7777), 0);
    EXPECT_EQ(ResError(), 0);
}

TEST_F(TypedResource, LoadsByNumber)
{
    for (int16_t index = 1; index <= 2; ++index) {
        HGLOBAL resource = GetIndResource(FourCharCodeOf("tlst"), index, tool_);
        ASSERT_NE(resource, 0) << index;
        const uint8_t* bytes = static_cast<const uint8_t*>(LockResource(resource));
        ASSERT_NE(bytes, nullptr);
        std::string expected = "TST" + std::to_string(index);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 4), expected);
        UnlockResource(resource);
        EXPECT_EQ(FreeResource(resource), 0);
    }
    EXPECT_EQ(GetIndResource(FourCharCodeOf("TLST"), 0, tool_), 0);
    EXPECT_EQ(GetIndResource(FourCharCodeOf("TLST"), -1, tool_), 0);
    EXPECT_EQ(GetIndResource(FourCharCodeOf("TLST"), 3, tool_), 0);
    EXPECT_EQ(GetIndResource(FourCharCodeOf("CLUT"), 1, tool_), 0);
    EXPECT_EQ(GetIndResource(FourCharCodeOf("TLST"), 1, 0), 0);
}

} // namespace
