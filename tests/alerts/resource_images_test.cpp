#include <gtest/gtest.h>

#include <string>

#include "win/gdi.h"
#include "win/module.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

constexpr COLORREF kGround = RGB(0, 128, 128);

// A 64 x 64 memory DC filled with the ground colour.
class Canvas {
public:
    Canvas()
    {
        HDC screen = GetDC(0);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, 64, 64);
        ReleaseDC(0, screen);
        old = SelectObject(dc, bitmap);
        HBRUSH ground = CreateSolidBrush(kGround);
        RECT all{0, 0, 64, 64};
        FillRect(dc, &all, ground);
        DeleteObject(ground);
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc;

private:
    HBITMAP bitmap;
    HGDIOBJ old;
};

HINSTANCE LoadFixture(const char* name)
{
    return LoadLibrary((std::string(MARDEL_FIXTURE_BUILD_DIR) + "/" + name).c_str());
}

class ResourceImagesTest : public testing::Test {
protected:
    void SetUp() override { WinplatTestResetUser(); }
};

// Bytes from a module are checked: a short or foreign header, bits shorter
// than the header says, icon groups that are short or name a missing image,
// and icon images with a cut mask or an odd height are all refused.
TEST_F(ResourceImagesTest, MalformedBitmapsAndIconsAreRefused)
{
    HINSTANCE module = LoadFixture("badimages.mrt");
    ASSERT_GE(module, 32);
    for (int id : {1, 2, 3, 4})
        EXPECT_EQ(LoadBitmap(module, MAKEINTRESOURCE(id)), 0) << "bitmap " << id;
    for (int id : {1, 2, 3, 4, 5})
        EXPECT_EQ(LoadIcon(module, MAKEINTRESOURCE(id)), 0) << "icon " << id;
    EXPECT_EQ(LoadBitmap(module, nullptr), 0);
    EXPECT_EQ(LoadIcon(module, nullptr), 0);
    FreeLibrary(module);
}

// The group's 32 x 32 image is chosen; its mask leaves the ground around it.
TEST_F(ResourceImagesTest, ModuleIconIsDrawnThroughItsMask)
{
    HINSTANCE module = LoadFixture("rctrip.mrt");
    ASSERT_GE(module, 32);
    HICON icon = LoadIcon(module, MAKEINTRESOURCE(1));
    ASSERT_NE(icon, 0);
    Canvas canvas;
    EXPECT_TRUE(DrawIcon(canvas.dc, 8, 8, icon));
    int changed = 0;
    int outside = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            bool differs = GetPixel(canvas.dc, x, y) != kGround;
            bool inIcon = x >= 8 && x < 40 && y >= 8 && y < 40;
            changed += differs && inIcon;
            outside += differs && !inIcon;
        }
    }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_FALSE(DrawIcon(canvas.dc, 0, 0, icon));
    FreeLibrary(module);
}

TEST_F(ResourceImagesTest, SystemStopIconIsSharedAndKept)
{
    HICON stop = LoadIcon(0, IDI_HAND);
    ASSERT_NE(stop, 0);
    EXPECT_EQ(LoadIcon(0, IDI_HAND), stop);
    EXPECT_NE(LoadIcon(0, IDI_QUESTION), stop);
    EXPECT_EQ(LoadIcon(0, MAKEINTRESOURCE(32600)), 0);
    EXPECT_EQ(LoadIcon(0, "HAND"), 0);
    EXPECT_FALSE(DestroyIcon(stop));  // system icons stay
    Canvas canvas;
    ASSERT_TRUE(DrawIcon(canvas.dc, 16, 16, stop));
    EXPECT_EQ(GetPixel(canvas.dc, 16, 16), kGround);           // the octagon's cut corner
    EXPECT_EQ(GetPixel(canvas.dc, 16 + 4, 16 + 16), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(canvas.dc, 16 + 16, 16 + 16), RGB(255, 255, 255));  // the cross
    EXPECT_EQ(GetPixel(canvas.dc, 15, 32), kGround);           // left of the icon
    EXPECT_FALSE(DrawIcon(0, 0, 0, stop));
    EXPECT_FALSE(DrawIcon(canvas.dc, 0, 0, 0));
}

}  // namespace
