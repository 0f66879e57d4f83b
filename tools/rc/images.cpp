// BITMAP, ICON and CURSOR from .bmp, .ico and .cur files.
//
// A bitmap resource is the .bmp file without its 14-byte BITMAPFILEHEADER.
// An icon or cursor file holds a directory of images; the resource is a group
// (RT_GROUP_ICON / RT_GROUP_CURSOR) that lists them, and each image becomes a
// resource of its own (RT_ICON / RT_CURSOR) numbered by the compiler:
//
//   group header: WORD 0, WORD type (1 icon, 2 cursor), WORD count
//   icon entry (14 bytes): BYTE width, height, colour count, 0; WORD planes,
//     bit count; DWORD image size; WORD image number
//   cursor entry (14 bytes): WORD width, height; WORD planes, bit count;
//     DWORD image size; WORD image number
//   icon image: the image bytes of the file (BITMAPINFOHEADER, colours, masks)
//   cursor image: WORD hot spot x, WORD hot spot y, then the image bytes
#include "tools/rc/parser.h"

namespace {

const size_t kFileHeaderSize = 14;
const size_t kDirectoryHeaderSize = 6;
const size_t kFileEntrySize = 16;
const size_t kInfoHeaderSize = 40;

uint16_t ReadWord(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

uint32_t ReadDword(const std::vector<uint8_t>& bytes, size_t at)
{
    return ReadWord(bytes, at) | static_cast<uint32_t>(ReadWord(bytes, at + 2)) << 16;
}

struct DirectoryImage {
    uint8_t width, height, colorCount;
    uint16_t hotX, hotY;       // cursors only
    uint16_t planes, bitCount; // from the image's BITMAPINFOHEADER
    int32_t infoWidth, infoHeight;
    std::vector<uint8_t> bytes;
};

std::vector<DirectoryImage> ReadDirectory(const std::vector<uint8_t>& file, bool cursor, const SourceLocation& where,
                                          const std::string& name)
{
    if (file.size() < kDirectoryHeaderSize)
        Fail(where, "'" + name + "' is too short for an icon or cursor file");
    uint16_t expectedType = cursor ? 2 : 1;
    if (ReadWord(file, 0) != 0 || ReadWord(file, 2) != expectedType)
        Fail(where, "'" + name + "' is not " + (cursor ? "a cursor (.cur)" : "an icon (.ico)") + " file");
    uint16_t count = ReadWord(file, 4);
    if (count == 0)
        Fail(where, "'" + name + "' holds no image");
    if (kDirectoryHeaderSize + size_t(count) * kFileEntrySize > file.size())
        Fail(where, "'" + name + "' is cut short in its directory");
    std::vector<DirectoryImage> images;
    for (uint16_t i = 0; i < count; ++i) {
        size_t entry = kDirectoryHeaderSize + size_t(i) * kFileEntrySize;
        DirectoryImage image{};
        image.width = file[entry];
        image.height = file[entry + 1];
        image.colorCount = file[entry + 2];
        image.hotX = ReadWord(file, entry + 4);
        image.hotY = ReadWord(file, entry + 6);
        uint32_t size = ReadDword(file, entry + 8);
        uint32_t offset = ReadDword(file, entry + 12);
        if (offset > file.size() || size > file.size() - offset)
            Fail(where, "image " + std::to_string(i + 1) + " of '" + name + "' lies outside the file");
        if (size < kInfoHeaderSize || ReadDword(file, offset) != kInfoHeaderSize)
            Fail(where, "image " + std::to_string(i + 1) + " of '" + name + "' is not a device-independent bitmap");
        image.infoWidth = static_cast<int32_t>(ReadDword(file, offset + 4));
        image.infoHeight = static_cast<int32_t>(ReadDword(file, offset + 8));
        image.planes = ReadWord(file, offset + 12);
        image.bitCount = ReadWord(file, offset + 14);
        if (image.infoWidth <= 0 || image.infoWidth > 0xFFFF || image.infoHeight <= 0 || image.infoHeight > 0x1FFFF)
            Fail(where, "image " + std::to_string(i + 1) + " of '" + name + "' has a bad size");
        image.bytes.assign(file.begin() + offset, file.begin() + offset + size);
        images.push_back(std::move(image));
    }
    return images;
}

} // namespace

void ParseBitmap(ScriptParser& parser, CompiledResource& bitmap)
{
    SourceLocation where = parser.cursor().where();
    std::string name;
    std::vector<uint8_t> file = parser.fileContents(&name);
    if (file.size() < kFileHeaderSize + 12 || file[0] != 'B' || file[1] != 'M')
        Fail(where, "'" + name + "' is not a bitmap (.bmp) file");
    uint32_t headerSize = ReadDword(file, kFileHeaderSize);
    if (headerSize != 12 && headerSize < kInfoHeaderSize)
        Fail(where, "'" + name + "' has an unknown bitmap header");
    if (headerSize > file.size() - kFileHeaderSize)
        Fail(where, "'" + name + "' is cut short in its header");
    uint32_t bitsOffset = ReadDword(file, 10);
    if (bitsOffset < kFileHeaderSize + headerSize || bitsOffset > file.size())
        Fail(where, "'" + name + "' has its bits outside the file");
    bitmap.data.assign(file.begin() + kFileHeaderSize, file.end());
}

void ParseIconOrCursor(ScriptParser& parser, CompiledResource& group, bool cursor)
{
    SourceLocation where = parser.cursor().where();
    std::string name;
    std::vector<uint8_t> file = parser.fileContents(&name);
    std::vector<DirectoryImage> images = ReadDirectory(file, cursor, where, name);

    ByteWriter out(&group.data);
    out.word(0);
    out.word(cursor ? 2 : 1);
    out.word(static_cast<uint32_t>(images.size()));
    std::vector<CompiledResource> parts;
    for (DirectoryImage& image : images) {
        CompiledResource part;
        part.where = group.where;
        part.memoryFlags = group.memoryFlags;
        uint16_t number = cursor ? parser.nextCursorImageId() : parser.nextIconImageId();
        part.type = ResourceKey::Number(cursor ? kTypeCursor : kTypeIcon);
        part.name = ResourceKey::Number(number);
        ByteWriter partOut(&part.data);
        if (cursor) {
            partOut.word(image.hotX);
            partOut.word(image.hotY);
        }
        partOut.bytes(image.bytes.data(), image.bytes.size());

        if (cursor) {
            // The image's height counts both masks; the entry gives the cursor's.
            out.word(static_cast<uint32_t>(image.infoWidth));
            out.word(static_cast<uint32_t>(image.infoHeight / 2));
        } else {
            out.byte(image.width);
            out.byte(image.height);
            out.byte(image.colorCount);
            out.byte(0);
        }
        out.word(image.planes);
        out.word(image.bitCount);
        out.dword(static_cast<uint32_t>(part.data.size()));
        out.word(number);
        parts.push_back(std::move(part));
    }
    parser.addResource(std::move(group));
    for (CompiledResource& part : parts)
        parser.addResource(std::move(part));
}
