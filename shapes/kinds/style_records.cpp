#include "shapes/kinds/style_records.h"

#include <cstring>

#include "core/byte_order.h"

DashRecord SolidDashRecord()
{
    DashRecord r = {};
    r.count = 1;
    r.lengths[0] = kSolidDashLength;
    return r;
}

#define MARDEL_P(x) ((x) * kFixedOne)
const DashRecord kDefaultDashTable[kDefaultDashCount] = {
    {2, {MARDEL_P(10), MARDEL_P(10)}},
    {2, {MARDEL_P(10), MARDEL_P(4)}},
    {2, {MARDEL_P(20), MARDEL_P(6)}},
    {4, {MARDEL_P(20), MARDEL_P(4), MARDEL_P(6), MARDEL_P(4)}},
    {4, {MARDEL_P(24), MARDEL_P(8), MARDEL_P(8), MARDEL_P(8)}},
    {6, {MARDEL_P(24), MARDEL_P(4), MARDEL_P(6), MARDEL_P(4), MARDEL_P(6), MARDEL_P(4)}},
};
#undef MARDEL_P

int16_t DashRecordsEqual(const DashRecord* a, const DashRecord* b)
{
    if (!a || !b || a->count != b->count)
        return 0;
    int n = a->count > kMaxDashLengths ? kMaxDashLengths : a->count;
    for (int i = 0; i < n; ++i)
        if (a->lengths[i] != b->lengths[i])
            return 0;
    return 1;
}

int16_t ReadDashRecord(const uint8_t* bytes, int32_t size, DashRecord* out)
{
    if (!bytes || !out || size < 2)
        return 0;
    uint16_t count = ReadLE16(bytes);
    if (count > kMaxDashLengths || size < 2 + 4 * static_cast<int32_t>(count))
        return 0;
    DashRecord r = {};
    r.count = count;
    for (int i = 0; i < count; ++i)
        r.lengths[i] = static_cast<Fixed>(ReadLE32(bytes + 2 + 4 * i));
    *out = r;
    return 1;
}

int16_t NamedColorKeysEqual(const uint8_t a[kColorStructSize], const uint8_t b[kColorStructSize])
{
    if (!a || !b)
        return 0;
    int nameLength = a[16] > 29 ? 29 : a[16];
    return std::memcmp(a, b, static_cast<size_t>(17 + nameLength)) == 0 ? 1 : 0;
}
