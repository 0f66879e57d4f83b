#include "platform/user/screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static Surface screen;
static bool created = false;

Surface* UserScreenSurface()
{
    return created ? &screen : nullptr;
}

struct ScreenSetting {
    int width = 1024;
    int height = 768;
    int depth = 24;
};

// WINPLAT_SCREEN=WxHxD; a malformed or out-of-range value leaves the default.
static ScreenSetting ReadSetting()
{
    ScreenSetting setting;
    const char* text = getenv("WINPLAT_SCREEN");
    if (!text || !*text)
        return setting;
    int width = 0, height = 0, depth = 0;
    char extra = 0;
    int fields = sscanf(text, "%dx%dx%d%c", &width, &height, &depth, &extra);
    if (fields != 3 || width < 64 || height < 64 || width > 8192 || height > 8192)
        return setting;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24)
        return setting;
    setting.width = width;
    setting.height = height;
    setting.depth = depth;
    return setting;
}

// The fixed colours of a palette display: the VGA sixteen, and for 8 bits the
// twenty static colours at both ends of the table.
static const uint8_t kVgaColours[16][3] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},     {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};
static const uint8_t kStaticLow[10][3] = {
    {0, 0, 0},   {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},
    {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
};
static const uint8_t kStaticHigh[10][3] = {
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255},
};

static void SetEntry(uint8_t* table, int index, const uint8_t rgb[3])
{
    table[index * 4 + 0] = rgb[2];
    table[index * 4 + 1] = rgb[1];
    table[index * 4 + 2] = rgb[0];
    table[index * 4 + 3] = 0;
}

bool UserCreateScreen()
{
    if (created)
        return true;
    ScreenSetting setting = ReadSetting();
    int stride = ((setting.width * setting.depth + 31) / 32) * 4;
    auto* bits = static_cast<uint8_t*>(calloc(static_cast<size_t>(stride), setting.height));
    if (!bits)
        return false;
    screen = Surface{};
    screen.width = setting.width;
    screen.height = setting.height;
    screen.bitsPerPixel = static_cast<uint16_t>(setting.depth);
    screen.stride = stride;
    screen.bits = bits;
    screen.ownsBits = true;
    if (setting.depth == 4 || setting.depth == 8) {
        int count = 1 << setting.depth;
        auto* table = static_cast<uint8_t*>(calloc(static_cast<size_t>(count), 4));
        if (!table) {
            free(bits);
            return false;
        }
        if (setting.depth == 4) {
            for (int i = 0; i < 16; ++i)
                SetEntry(table, i, kVgaColours[i]);
        } else {
            for (int i = 0; i < 10; ++i) {
                SetEntry(table, i, kStaticLow[i]);
                SetEntry(table, 246 + i, kStaticHigh[i]);
            }
        }
        screen.colourTable = table;
        screen.colourCount = static_cast<uint16_t>(count);
    }
    created = true;
    return true;
}

void UserDestroyScreen()
{
    if (!created)
        return;
    free(screen.bits);
    free(screen.colourTable);
    screen = Surface{};
    created = false;
}
