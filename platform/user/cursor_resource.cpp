// Reading cursor resources. The bytes come from a module and are checked
// before use: a group lists images by number; an image is the hot spot and a
// one-bit DIB twice the cursor's height, the XOR mask above the AND mask.
#include "platform/user/cursor_resource.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "win/resource.h"
#include "win/user.h"

namespace {

struct LoadedCursor {
    HINSTANCE instance;
    std::string name;  // "#n" for a numbered cursor
    HCURSOR cursor;
};

std::vector<LoadedCursor>& Loaded()
{
    static std::vector<LoadedCursor> loaded;
    return loaded;
}

std::string KeyOf(LPCSTR name)
{
    if (IS_INTRESOURCE(name))
    {
        std::string key(1, '#');
        key += std::to_string(static_cast<unsigned>(reinterpret_cast<uintptr_t>(name)));
        return key;
    }
    // Resource names compare without case.
    std::string key = name;
    for (char& c : key)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return key;
}

uint16_t Word(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t Dword(const uint8_t* bytes)
{
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// A copy of a resource's bytes, or empty when it is absent.
std::vector<uint8_t> ResourceBytes(HINSTANCE instance, LPCSTR name, LPCSTR type)
{
    HRSRC found = FindResource(instance, name, type);
    if (!found)
        return {};
    DWORD size = SizeofResource(instance, found);
    HGLOBAL block = LoadResource(instance, found);
    if (!block)
        return {};
    std::vector<uint8_t> bytes;
    if (const void* data = LockResource(block)) {
        bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        UnlockResource(block);
    }
    FreeResource(block);
    return bytes;
}

// The number of the group's image to use: the first 32x32 one, else the first.
int ChooseImage(const std::vector<uint8_t>& group)
{
    if (group.size() < 6 || Word(&group[0]) != 0 || Word(&group[2]) != 2)
        return -1;
    size_t count = Word(&group[4]);
    if (count == 0 || group.size() < 6 + count * 14)
        return -1;
    int chosen = Word(&group[6 + 12]);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = &group[6 + i * 14];
        if (Word(entry) == 32) {
            chosen = Word(entry + 12);
            break;
        }
    }
    return chosen;
}

HCURSOR CursorFromImage(HINSTANCE instance, const std::vector<uint8_t>& image)
{
    constexpr size_t kHeader = 4 + 40;
    if (image.size() < kHeader)
        return 0;
    int hotX = Word(&image[0]);
    int hotY = Word(&image[2]);
    const uint8_t* info = &image[4];
    uint32_t headerSize = Dword(info);
    int32_t width = static_cast<int32_t>(Dword(info + 4));
    int32_t doubledHeight = static_cast<int32_t>(Dword(info + 8));
    uint16_t bitCount = Word(info + 14);
    uint32_t compression = Dword(info + 16);
    if (headerSize < 40 || bitCount != 1 || compression != 0 || width <= 0 || width > 32 ||
        doubledHeight <= 0 || doubledHeight % 2 != 0 || doubledHeight / 2 > 32)
        return 0;
    int height = doubledHeight / 2;
    uint32_t colours = Dword(info + 32);
    if (colours == 0)
        colours = 2;
    if (colours > 2)
        return 0;
    size_t stride = static_cast<size_t>((width + 31) / 32) * 4;
    size_t bits = 4 + static_cast<size_t>(headerSize) + colours * 4;
    if (bits > image.size() || image.size() - bits < stride * static_cast<size_t>(doubledHeight))
        return 0;
    // DIB rows run bottom up; CreateCursor wants word-aligned rows top down.
    size_t wordStride = static_cast<size_t>((width + 15) / 16) * 2;
    std::vector<uint8_t> andPlane(wordStride * height), xorPlane(wordStride * height);
    for (int y = 0; y < height; ++y) {
        const uint8_t* xorRow = &image[bits + stride * static_cast<size_t>(height - 1 - y)];
        const uint8_t* andRow = &image[bits + stride * static_cast<size_t>(2 * height - 1 - y)];
        memcpy(&xorPlane[wordStride * y], xorRow, wordStride);
        memcpy(&andPlane[wordStride * y], andRow, wordStride);
    }
    if (hotX >= width)
        hotX = width - 1;
    if (hotY >= height)
        hotY = height - 1;
    return CreateCursor(instance, hotX, hotY, width, height, andPlane.data(), xorPlane.data());
}

} // namespace

HCURSOR UserLoadCursorResource(HINSTANCE instance, LPCSTR name)
{
    std::string key = KeyOf(name);
    for (const LoadedCursor& loaded : Loaded()) {
        if (loaded.instance == instance && loaded.name == key)
            return loaded.cursor;
    }
    int number = ChooseImage(ResourceBytes(instance, name, RT_GROUP_CURSOR));
    if (number <= 0)
        return 0;
    HCURSOR cursor = CursorFromImage(instance, ResourceBytes(instance, MAKEINTRESOURCE(number),
                                                              RT_CURSOR));
    if (cursor)
        Loaded().push_back({instance, key, cursor});
    return cursor;
}

void UserForgetLoadedCursor(HCURSOR cursor)
{
    std::erase_if(Loaded(), [cursor](const LoadedCursor& loaded) { return loaded.cursor == cursor; });
}

void UserForgetLoadedCursors()
{
    Loaded().clear();
}
