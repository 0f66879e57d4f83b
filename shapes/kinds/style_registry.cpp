#include "shapes/kinds/style_registry.h"

#include <cstring>

#include "basalt/dcluster.h"
#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/basalt_services.h"

static_assert(kNamedColorElementSize == 46, "named colours are 46-byte records");
static_assert(kColorPairElementSize == 8, "colour pairs are 8 bytes");
static_assert(kDashElementSize == 60 && offsetof(DashRegistryEntry, zero) == 58,
              "dash elements are a 58-byte record and two zero bytes");

namespace {

constexpr int32_t kAppGlobalCurrentColorPair = 160;

DCluster* NamedColorRegistry()
{
    return static_cast<DCluster*>(ActiveDocument().namedColorRegistry);
}

DCluster* ColorPairRegistry()
{
    return static_cast<DCluster*>(ActiveDocument().colorPairRegistry);
}

DCluster* DashRegistry()
{
    return static_cast<DCluster*>(ActiveDocument().dashRegistry);
}

// Appends item and answers its index; 0 when the registry did not grow.
// DCluster::Add answers the old count in that case, which would name the last
// entry, and its answer is only 16 bits wide.
int32_t AppendEntry(DCluster* registry, const void* item)
{
    if (registry == nullptr || item == nullptr)
        return 0;
    int32_t before = registry->GetNumItems();
    registry->Add(static_cast<signed char*>(const_cast<void*>(item)));
    int32_t after = registry->GetNumItems();
    return after > before ? after : 0;
}

// Copies entry index out; 1 when it exists.
int16_t ReadEntry(DCluster* registry, int32_t index, void* out)
{
    if (registry == nullptr || out == nullptr)
        return 0;
    return registry->GetObject(index, static_cast<signed char*>(out)) == 0 ? 1 : 0;
}

int8_t NamedColorMatches(signed char* element, intptr_t color)
{
    return NamedColorKeysEqual(reinterpret_cast<const uint8_t*>(color),
                               reinterpret_cast<const uint8_t*>(element));
}

int8_t ColorPairMatches(signed char* element, intptr_t pair)
{
    ColorPair stored;
    std::memcpy(&stored, element, sizeof stored);
    const ColorPair* wanted = reinterpret_cast<const ColorPair*>(pair);
    return stored.fore == wanted->fore && stored.back == wanted->back ? 1 : 0;
}

int8_t DashMatches(signed char* element, intptr_t dash)
{
    DashRecord stored;
    std::memcpy(&stored, element, sizeof stored);
    return static_cast<int8_t>(DashRecordsEqual(reinterpret_cast<const DashRecord*>(dash), &stored));
}

int32_t Find(DCluster* registry, ClusterTestProc test, const void* key)
{
    if (registry == nullptr || key == nullptr)
        return 0;
    return registry->FindItem1(test, reinterpret_cast<intptr_t>(key));
}

// One side of a pair: -1 keeps the current pair's side, 0 is none, a colour
// its registry index (0 when it could not be registered).
int32_t PairSide(const uint8_t* color)
{
    if (color == KeepCurrentColor())
        return -1;
    if (color == nullptr)
        return 0;
    return FindOrAddNamedColor(color);
}

} // namespace

int16_t NewColorRegistries()
{
    DCluster* colors = NewCluster(kNamedColorElementSize, 1);
    if (colors == nullptr)
        return 1;
    DCluster* pairs = NewCluster(kColorPairElementSize, 1);
    if (pairs == nullptr) {
        ClusterDispose(colors);
        return 1;
    }
    ActiveDocument().namedColorRegistry = colors;
    ActiveDocument().colorPairRegistry = pairs;
    return 0;
}

int16_t NewDashRegistry()
{
    DCluster* dashes = NewCluster(kDashElementSize, 1);
    if (dashes == nullptr)
        return 1;
    ActiveDocument().dashRegistry = dashes;
    return 0;
}

int32_t FindNamedColor(const uint8_t* color)
{
    return Find(NamedColorRegistry(), &NamedColorMatches, color);
}

int32_t AddNamedColor(const uint8_t* color)
{
    return AppendEntry(NamedColorRegistry(), color);
}

int32_t FindOrAddNamedColor(const uint8_t* color)
{
    int32_t index = FindNamedColor(color);
    return index != 0 ? index : AddNamedColor(color);
}

int16_t GetNamedColorEntry(int32_t index, uint8_t* out)
{
    return ReadEntry(NamedColorRegistry(), index, out);
}

int32_t FindColorPair(const ColorPair* pair)
{
    return Find(ColorPairRegistry(), &ColorPairMatches, pair);
}

int32_t AddColorPair(const ColorPair* pair)
{
    return AppendEntry(ColorPairRegistry(), pair);
}

int32_t FindOrAddColorPair(const ColorPair* pair)
{
    int32_t index = FindColorPair(pair);
    return index != 0 ? index : AddColorPair(pair);
}

int16_t GetColorPairEntry(int32_t index, ColorPair* out)
{
    return ReadEntry(ColorPairRegistry(), index, out);
}

int32_t RegisterColorPair(const uint8_t* fore, const uint8_t* back)
{
    ColorPair pair = {PairSide(fore), PairSide(back)};
    // A colour that could not be registered must not turn into "none".
    if ((pair.fore == 0 && fore != nullptr) || (pair.back == 0 && back != nullptr))
        return 0;
    if (pair.fore == -1 || pair.back == -1) {
        ColorPair current = {0, 0};
        if (GetColorPairEntry(GetAppGlobalShort(kAppGlobalCurrentColorPair), &current) == 0)
            current = {0, 0};
        if (pair.fore == -1)
            pair.fore = current.fore;
        if (pair.back == -1)
            pair.back = current.back;
    }
    if (pair.fore == 0 && pair.back == 0)
        return 0;
    return FindOrAddColorPair(&pair);
}

int16_t ClearColorSpec(uint8_t* color)
{
    if (color == nullptr)
        return -1;
    color[0] = 0;
    color[1] = 0;
    color[16] = 0;
    return 0;
}

int32_t FindDashPattern(const DashRecord* dash)
{
    return Find(DashRegistry(), &DashMatches, dash);
}

int32_t AddDashPattern(const DashRecord* dash)
{
    if (dash == nullptr || dash->count > kMaxDashLengths)
        return 0;
    DashRegistryEntry entry = {};
    entry.dash = *dash;
    return AppendEntry(DashRegistry(), &entry);
}

int32_t FindOrAddDashPattern(const DashRecord* dash)
{
    int32_t index = FindDashPattern(dash);
    return index != 0 ? index : AddDashPattern(dash);
}

int16_t GetDashPatternEntry(int32_t index, DashRecord* out)
{
    DashRegistryEntry entry;
    if (out == nullptr || ReadEntry(DashRegistry(), index, &entry) == 0)
        return 0;
    // Entries come from documents too: a count past the record is no dash.
    if (entry.dash.count <= 1 || entry.dash.count > kMaxDashLengths)
        return 0;
    *out = entry.dash;
    return 1;
}

int32_t CountDashPatterns()
{
    DCluster* registry = DashRegistry();
    return registry != nullptr ? registry->GetNumItems() : 0;
}
