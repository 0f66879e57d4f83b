#include "document/byte_order_conversion.h"

#include <array>
#include <cstring>
#include <vector>

#include "core/byte_order.h"

namespace {

constexpr uint8_t kKindKeep = 0;
constexpr uint8_t kKindShort = 1;
constexpr uint8_t kKindLong = 2;
constexpr uint8_t kKindExtended = 4;
constexpr uint8_t kKindSubTemplate = 5;
constexpr uint8_t kKindSubEnd = 126;
constexpr uint8_t kKindEnd = 127;

void ReverseBytes(uint8_t* p, int n)
{
    uint8_t copy[10];
    std::memcpy(copy, p, static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        p[i] = copy[n - 1 - i];
}

// Bytes one repetition of an item covers (0 for kinds that do nothing).
int FieldWidth(uint8_t kind)
{
    switch (kind) {
    case 0: case 8: case 12:
        return 1;
    case 1: case 9: case 10: case 11:
        return 2;
    case 2: case 3: case 7: case 13:
        return 4;
    case 4:
        return 10;
    default:
        return 0;
    }
}

// Layouts as the runs "offset:count x width" and "offset:count k" (bytes kept),
// and "offset:@n" for a sub-template; each run must start where the last one
// ended, and the runs must fill the declared size exactly.
struct Layout {
    int32_t size;
    int32_t base;    // the first run's offset
    const char* runs;
};

constexpr const char* kSettingsRuns =
    "6:2x4 14:1x10 24:2x2 28:8k 36:12x2 60:4x4 76:8x2 92:1x10 102:11x2 124:1x10 134:2k "
    "136:44x2 224:704k 928:2x2 932:5x4 952:3x2 958:2k 960:2x2 964:2k 966:8x2 982:1x4 986:1x2 "
    "988:4k 992:6x2 1004:20k 1024:1x2 1026:2k 1028:4x2 1036:1x4 1040:1x2 1042:5x4 1062:1x2 "
    "1064:2k 1066:7x2 1080:1x4 1084:2x2 1088:3x4 1100:20x2 1140:4x4 1156:20k 1176:8x2 "
    "1192:1x4 1196:1x2 1198:2x4 1206:1x2 1208:2k 1210:1x4 1214:4x2 1222:1x4 1226:1x2 1228:2x4 "
    "1236:1x2 1238:2k 1240:1x4 1244:4x2 1252:1x4 1256:1x2 1258:2x4 1266:1x2 1268:2k 1270:1x4 "
    "1274:4x2 1282:1x4 1286:1x2 1288:2x4 1296:1x2 1298:2k 1300:1x4 1304:4x2 1312:1x4 1316:1x2 "
    "1318:2x4 1326:1x2 1328:2k 1330:1x4 1334:4x2 1342:1x4 1346:1x2 1348:2x4 1356:1x2 1358:2k "
    "1360:1x4 1364:6x2 1376:4x4 1392:20k 1412:4x2 1420:4x4 1436:20k 1456:4x2 1464:4x4 1480:20k "
    "1500:4x2 1508:4x4 1524:20k 1544:4x2 1552:4x4 1568:20k 1588:4x2 1596:4x4 1612:80k "
    "1692:84x4 2028:4x2 2036:2x4 2044:31x2";

constexpr const char* kObjectRecordRuns = "0:4x2 8:8k 16:1x2 18:2x4 26:22x2 70:3x4 82:4k";

constexpr Layout kSubLayouts[kSubTemplateCount] = {
    {56, 0, "0:13x4 52:2k 54:1x2"},
    {2100, 6, kSettingsRuns},
    {4, 0, "0:2x2"},
    {16, 0, "0:4x4"},
    {6, 0, "0:3x2"},
    {54, 0, "0:2x2 4:5x4 24:3x2 30:2k 32:2x2 36:2k 38:8x2"},
    {42, 0, "0:1x4 4:1x2 6:4k 10:6x2 22:20k"},
    {38, 0, "0:1x2 2:2k 4:7x2 18:1x4 22:2x2 26:3x4"},
    {8, 0, "0:4x2"},
    {44, 0, "0:4x2 8:4x4 24:20k"},
    {30, 0, "0:4x2 8:1x4 12:1x2 14:2x4 22:1x2 24:2k 26:1x4"},
    {14, 0, "0:1x4 4:5x2"},
    {86, 0, kObjectRecordRuns},
    {20, 0, "0:2x2 4:4x4"},
    {50, 0, "0:4x2 8:2k 10:4x2 18:7x4 46:2x2"},
    {8, 0, "0:2x4"},
    {64, 0, "0:1x2 2:2x4 10:1x2 12:13x4"},
    {6, 0, "0:1x4 4:1x2"},
    {6, 0, "0:1x4 4:1x2"},
    {6, 0, "0:1x4 4:1x2"},
    {8, 0, "0:2x4"},
    {26, 0, "0:3x2 6:20k"},
    {32, 0, "0:4x2 8:1x4 12:1x2 14:2x4 22:1x2 24:2k 26:1x4 30:1x2"},
    {58, 0, "0:1x2 2:14x4"},
    {8, 0, "0:4x2"},
    {0, 0, nullptr},
    {0, 0, nullptr},
    {38, 0, "0:1x2 2:2k 4:4x2 12:1x4 16:1x2 18:5x4"},
};

constexpr Layout kRecordLayouts[static_cast<int>(RecordTemplate::Count)] = {
    {56, 0, "0:13x4 52:2k 54:1x2"},
    {2100, 6, kSettingsRuns},
    {86, 0, kObjectRecordRuns},
    {42, 0, "0:1x4 4:1x2 6:4k 10:6x2 22:20k"},
    {26, 0, "0:3x2 6:20k"},
    {14, 0, "0:1x4 4:5x2"},
    {58, 0, "0:1x2 2:14x4"},
    {60, 0, "0:1x2 2:14x4 58:1x2"},
    {46, 0, "0:8x2 16:30k"},
    {34, 0, "0:4x2 8:1x4 12:1x2 14:2x4 22:1x2 24:2k 26:1x4 30:2x2"},
    {46, 0, "0:12x2 24:1x4 28:1x2 30:2x4 38:1x2 40:2k 42:1x4"},
    {48, 0, "0:4x2 8:1x4 12:1x2 14:2x4 22:1x2 24:2k 26:1x4 30:9x2"},
    {16, 0, "0:4x4"},
    {8, 0, "0:2x4"},
    {38, 0, "0:1x2 2:2k 4:7x2 18:1x4 22:2x2 26:3x4"},
    {20, 0, "0:2x2 4:4x4"},
    {6, 0, "0:1x4 4:1x2"},
    {4, 0, "0:2x2"},
    {50, 0, "0:@14"},
    {18, 0, "0:4x2 8:2k 10:4x2"},
    {8, 0, "0:2x4"},
    {64, 0, "0:@16"},
    {6, 0, "0:1x4 4:1x2"},
    {20, 0, "0:1x2 2:4k 6:1x2 8:2x4 16:2x2"},
    {8, 0, "0:2x4"},
    {14, 0, "0:7x2"},
    {96, 0, "0:1x2 2:4k 6:1x4 10:1x2 12:2x4 20:4x2 28:6x4 52:1x2 54:1x4 58:1x2 60:1x4 "
            "64:1x2 66:2x4 74:1x2 76:2x4 84:2x2 88:2x4"},
};

void AppendItem(std::vector<uint8_t>& out, uint8_t kind, uint16_t count, uint16_t argument)
{
    uint8_t item[kTemplateItemBytes];
    item[0] = kind;
    WriteLE16(item + 1, count);
    WriteLE16(item + 3, argument);
    out.insert(out.end(), item, item + kTemplateItemBytes);
}

bool ParseNumber(const char*& p, int32_t& value)
{
    if (*p < '0' || *p > '9')
        return false;
    value = 0;
    while (*p >= '0' && *p <= '9')
        value = value * 10 + (*p++ - '0');
    return true;
}

uint8_t KindForWidth(int32_t width)
{
    switch (width) {
    case 2:
        return kKindShort;
    case 4:
        return kKindLong;
    case 10:
        return kKindExtended;
    default:
        return 0xFF;
    }
}

// Builds the items of a layout; false when its runs do not chain up to its
// size. subSizes gives the sizes of the sub-templates a layout may call.
bool BuildLayout(const Layout& layout, uint8_t terminator, const int32_t* subSizes,
                 std::vector<uint8_t>& out)
{
    const char* p = layout.runs;
    int32_t offset = layout.base;
    while (*p != 0) {
        int32_t at = 0;
        if (!ParseNumber(p, at) || at != offset || *p++ != ':')
            return false;
        if (*p == '@') {
            ++p;
            int32_t number = 0;
            if (!ParseNumber(p, number) || number >= kSubTemplateCount || subSizes[number] <= 0)
                return false;
            AppendItem(out, kKindSubTemplate, 1, static_cast<uint16_t>(number));
            offset += subSizes[number];
        } else {
            int32_t count = 0;
            if (!ParseNumber(p, count))
                return false;
            if (*p == 'k') {
                ++p;
                AppendItem(out, kKindKeep, static_cast<uint16_t>(count), 0);
                offset += count;
            } else {
                int32_t width = 0;
                if (*p++ != 'x' || !ParseNumber(p, width) || KindForWidth(width) == 0xFF)
                    return false;
                AppendItem(out, KindForWidth(width), static_cast<uint16_t>(count), 0);
                offset += count * width;
            }
        }
        while (*p == ' ')
            ++p;
    }
    if (offset - layout.base != layout.size)
        return false;
    AppendItem(out, terminator, 0, 0);
    return true;
}

struct TemplateCatalogue {
    std::array<std::vector<uint8_t>, kSubTemplateCount> subTemplates;
    std::array<std::vector<uint8_t>, static_cast<size_t>(RecordTemplate::Count)> records;

    TemplateCatalogue()
    {
        int32_t sizes[kSubTemplateCount] = {};
        for (int16_t i = 0; i < kSubTemplateCount; ++i) {
            const Layout& layout = kSubLayouts[i];
            if (layout.runs == nullptr)
                continue;
            if (BuildLayout(layout, kKindSubEnd, sizes, subTemplates[static_cast<size_t>(i)]))
                sizes[i] = layout.size;
            else
                subTemplates[static_cast<size_t>(i)].clear();
        }
        for (size_t i = 0; i < records.size(); ++i) {
            if (!BuildLayout(kRecordLayouts[i], kKindEnd, sizes, records[i]))
                records[i].clear();
        }
    }
};

const TemplateCatalogue& Catalogue()
{
    static const TemplateCatalogue catalogue;
    return catalogue;
}

} // namespace

void SwapBytesShort(void* address)
{
    if (address != nullptr)
        ReverseBytes(static_cast<uint8_t*>(address), 2);
}

void SwapBytesLong(void* address)
{
    if (address != nullptr)
        ReverseBytes(static_cast<uint8_t*>(address), 4);
}

void SwapBytesFixed(void* address)
{
    SwapBytesLong(address);
}

void SwapBytesExtended(void* address)
{
    if (address != nullptr)
        ReverseBytes(static_cast<uint8_t*>(address), 10);
}

int32_t ConvertRecordByteOrder(void* record, const void* fieldTemplate)
{
    if (record == nullptr || fieldTemplate == nullptr)
        return 0;
    uint8_t* bytes = static_cast<uint8_t*>(record);
    struct Position {
        const uint8_t* items;
        int32_t index;
    };
    Position stack[kTemplateNestingLimit];
    int depth = 0;
    const uint8_t* items = static_cast<const uint8_t*>(fieldTemplate);
    int32_t index = 0;
    int32_t offset = 0;
    for (;;) {
        const uint8_t* item = items + index * kTemplateItemBytes;
        const uint8_t kind = item[0];
        const uint16_t count = ReadLE16(item + 1);
        ++index;
        if (kind == kKindEnd)
            break;
        if (kind == kKindSubEnd) {
            if (depth == 0)
                break;
            --depth;
            items = stack[depth].items;
            index = stack[depth].index;
            continue;
        }
        if (kind == kKindSubTemplate) {
            const uint8_t* sub = GetSubTemplate(static_cast<int16_t>(ReadLE16(item + 3)));
            // An unknown number, or nesting past the limit, does nothing.
            if (count == 0 || sub == nullptr || depth == kTemplateNestingLimit)
                continue;
            stack[depth++] = {items, index};
            items = sub;
            index = 0;
            continue;
        }
        const int width = FieldWidth(kind);
        for (uint16_t i = 0; i < count && width > 0; ++i) {
            if (width > 1)
                ReverseBytes(bytes + offset, width);
            offset += width;
        }
    }
    return offset;
}

int16_t ConvertRecordByteOrderTo(void* source, void* destination, const void* fieldTemplate)
{
    const int32_t covered = ConvertRecordByteOrder(source, fieldTemplate);
    if (destination != nullptr && destination != source && covered > 0)
        std::memmove(destination, source, static_cast<size_t>(covered));
    return static_cast<int16_t>(covered);
}

const uint8_t* GetRecordTemplate(RecordTemplate which)
{
    const size_t i = static_cast<size_t>(which);
    if (i >= Catalogue().records.size() || Catalogue().records[i].empty())
        return nullptr;
    return Catalogue().records[i].data();
}

const uint8_t* GetSubTemplate(int16_t number)
{
    if (number < 0 || number >= kSubTemplateCount)
        return nullptr;
    const std::vector<uint8_t>& items = Catalogue().subTemplates[static_cast<size_t>(number)];
    return items.empty() ? nullptr : items.data();
}
