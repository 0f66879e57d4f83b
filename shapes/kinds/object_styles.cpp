#include "shapes/kinds/object_styles.h"

#include <cstring>

#include "core/app_globals.h"
#include "document/document_state.h"
#include "document/object_attributes.h"
#include "document/object_data.h"
#include "document/object_fields.h"
#include "document/object_table.h"
#include "shapes/kinds/line_objects.h"
#include "shapes/kinds/style_registry.h"
#include "shell/palettes/color_model.h"

namespace {

constexpr int32_t kAppGlobalCurrentDash = 96;
constexpr int32_t kAppGlobalCurrentColorPair = 160;
constexpr int32_t kAppGlobalDashTable = 172;  // the state's dash table
static_assert(sizeof(DocumentState::dashTable) >= sizeof kDefaultDashTable,
              "the document dash table holds the six default records");

ObjectRecord* Record(int16_t object)
{
    return IsObjectIdInUse(object) ? GetObjectRecord(object) : nullptr;
}

bool IsColor(const uint8_t* side)
{
    return side != nullptr && side != KeepCurrentColor();
}

// The record's 8.8 pen dimension widened to 16.16.
Fixed PenDimension(int8_t whole, uint8_t fraction)
{
    return static_cast<Fixed>(static_cast<int32_t>(whole) * 256 + fraction) * 256;
}

// Entry `index` (1-based) of the active document's dash table, bounded to the
// six records the table holds; false for any other index.
bool DashTableEntry(int16_t index, DashRecord* out)
{
    if (index < 1 || index > kDefaultDashCount)
        return false;
    const uint8_t* table = AppGlobalAddress(kAppGlobalDashTable);
    if (table == nullptr)
        return false;
    std::memcpy(out, table + (index - 1) * sizeof(DashRecord), sizeof(DashRecord));
    if (out->count > kMaxDashLengths)
        out->count = kMaxDashLengths;
    return true;
}

// Resizes the line's data to hold `dash` behind the line data and copies it
// there; false when the data could not grow.
bool StoreLineDash(int16_t line, const DashRecord* dash, int32_t size)
{
    if (ResizeObjectData(line, size) != 1)
        return false;
    uint8_t* data = static_cast<uint8_t*>(GetObjectDataPtr(line));
    if (data == nullptr)
        return false;
    std::memcpy(data + kLineDashOffset, dash, 2 + 4 * dash->count);
    return true;
}

int16_t GetObjectSideSpec(int16_t object, uint8_t* out, bool fore)
{
    const ObjectRecord* r = Record(object);
    if (r == nullptr || out == nullptr || r->colorPair == 0)
        return 0;
    ColorPair pair;
    if (GetColorPairEntry(r->colorPair, &pair) == 0)
        return 0;
    int32_t index = fore ? pair.fore : pair.back;
    if (index == 0)
        return 0;
    return GetNamedColorEntry(index, out);
}

void GetObjectSideColor(int16_t object, ColorStruct* out, bool fore)
{
    if (out == nullptr)
        return;
    if (GetObjectSideSpec(object, reinterpret_cast<uint8_t*>(out), fore) != 0)
        return;
    RGBColor rgb = {0, 0, 0};
    if (const ObjectRecord* r = Record(object))
        std::memcpy(&rgb, fore ? r->foreColor : r->backColor, sizeof rgb);
    ColorSpecFromRGB(&rgb, out);
}

} // namespace

int32_t SetObjectColors(int16_t object, const uint8_t* fore, const uint8_t* back)
{
    ObjectRecord* r = Record(object);
    if (r == nullptr)
        return 0;
    // The "keep" sides take the object's own pair, not the drawing attributes'.
    int16_t saved = GetAppGlobalShort(kAppGlobalCurrentColorPair);
    SetAppGlobalShort(kAppGlobalCurrentColorPair, r->colorPair);
    int32_t pair = RegisterColorPair(fore, back);
    SetAppGlobalShort(kAppGlobalCurrentColorPair, saved);
    // Registering may have moved the table.
    r = GetObjectRecord(object);
    if (IsColor(fore))
        std::memcpy(r->foreColor, fore + 2, sizeof r->foreColor);
    if (IsColor(back))
        std::memcpy(r->backColor, back + 2, sizeof r->backColor);
    r->colorPair = static_cast<int16_t>(pair);
    return pair;
}

int16_t GetObjectForeColorSpec(int16_t object, uint8_t* out)
{
    return GetObjectSideSpec(object, out, true);
}

int16_t GetObjectBackColorSpec(int16_t object, uint8_t* out)
{
    return GetObjectSideSpec(object, out, false);
}

void GetObjectForeColor(int16_t object, ColorStruct* out)
{
    GetObjectSideColor(object, out, true);
}

void GetObjectBackColor(int16_t object, ColorStruct* out)
{
    GetObjectSideColor(object, out, false);
}

int32_t SetObjectForeBackColors(int16_t object, const ColorStruct* fore, const ColorStruct* back)
{
    if (Record(object) == nullptr || (fore == nullptr && back == nullptr))
        return 0;
    ColorStruct foreColor;
    ColorStruct backColor;
    if (fore != nullptr) {
        foreColor = *fore;
        SetObjectForeRGB(object, &fore->rgb.red);
    } else {
        GetObjectForeColor(object, &foreColor);
    }
    if (back != nullptr) {
        backColor = *back;
        SetObjectBackRGB(object, &back->rgb.red);
    } else {
        GetObjectBackColor(object, &backColor);
    }
    const uint8_t* foreSide = IsPlainColor(&foreColor) ? nullptr : reinterpret_cast<const uint8_t*>(&foreColor);
    const uint8_t* backSide = IsPlainColor(&backColor) ? nullptr : reinterpret_cast<const uint8_t*>(&backColor);
    return SetObjectColors(object, foreSide, backSide);
}

void SetObjectForeColor(int16_t object, const ColorStruct* color)
{
    if (color != nullptr)
        SetObjectForeBackColors(object, color, nullptr);
}

void SetObjectBackColor(int16_t object, const ColorStruct* color)
{
    if (color != nullptr)
        SetObjectForeBackColors(object, nullptr, color);
}

int16_t IsObjectForeColor(const ColorStruct* color, int16_t object)
{
    if (color == nullptr)
        return 0;
    ColorStruct own;
    GetObjectForeColor(object, &own);
    return EqualColorSpec(color, &own);
}

int16_t IsObjectBackColor(const ColorStruct* color, int16_t object)
{
    if (color == nullptr)
        return 0;
    ColorStruct own;
    GetObjectBackColor(object, &own);
    return EqualColorSpec(color, &own);
}

void SquarePenForDash(int16_t object)
{
    ObjectRecord* r = Record(object);
    if (r == nullptr)
        return;
    // The record's own pen, whatever the view shows: an outline view or a
    // hidden pen must not shrink the stored pen to nothing.
    Fixed h = PenDimension(r->penWidth, r->penWidthFrac);
    Fixed v = PenDimension(r->penHeight, r->penHeightFrac);
    Fixed pen = h > v ? h : v;
    r->penWidth = r->penHeight = static_cast<int8_t>(pen >> 16);
    r->penWidthFrac = r->penHeightFrac = static_cast<uint8_t>(pen >> 8);
}

int16_t SetLineDash(int16_t line, const DashRecord* dash)
{
    ObjectRecord* r = Record(line);
    if (r == nullptr || dash == nullptr || r->kind != kKindLine)
        return -1;
    DashRecord bounded = *dash;
    if (bounded.count > kMaxDashLengths)
        bounded.count = kMaxDashLengths;
    bool stored = StoreLineDash(line, &bounded, 48 + 4 * bounded.count);
    r = GetObjectRecord(line);
    if (!stored) {
        r->param2 = static_cast<int16_t>(r->param2 & ~kLineDashed);
        return -1;
    }
    r->param2 = static_cast<int16_t>(r->param2 | kLineDashed);
    return 0;
}

int16_t GetLineDash(int16_t line, DashRecord* out)
{
    const ObjectRecord* r = Record(line);
    if (r == nullptr || out == nullptr || r->kind != kKindLine || (r->param2 & kLineDashed) == 0)
        return 0;
    const uint8_t* data = static_cast<const uint8_t*>(GetObjectDataPtr(line));
    if (data == nullptr)
        return 0;
    return ReadLineDash(data, static_cast<int32_t>(GetObjectDataSize(line)), out);
}

int16_t SetLineDashFromCurrent(int16_t line)
{
    ObjectRecord* r = Record(line);
    DashRecord dash;
    if (r == nullptr || r->kind != kKindLine || !DashTableEntry(GetAppGlobalShort(kAppGlobalCurrentDash), &dash))
        return -1;
    bool stored = StoreLineDash(line, &dash, 48 + 4 * dash.count);
    r = GetObjectRecord(line);
    if (!stored) {
        r->param2 = static_cast<int16_t>(r->param2 & (kLineArrowAtSecond | kLineArrowAtFirst | kLineLabel));
        return -1;
    }
    r->param2 = static_cast<int16_t>(r->param2 | kLineDashed);
    return 0;
}

void SetObjectDash(int16_t object, const DashRecord* dash)
{
    if (dash == nullptr || AcceptsDash(object) == 0)
        return;
    int32_t index = FindOrAddDashPattern(dash);
    // 0 is a registration that failed: the object keeps the dash it had.
    if (index <= 0)
        return;
    if (GetObjectKind(object) == kKindLine) {
        SetLineDash(object, dash);
    } else {
        ObjectRecord* r = GetObjectRecord(object);
        r->flags |= kObjectHasDash;
        r->param3 = static_cast<int16_t>(index);
    }
    SquarePenForDash(object);
}

int16_t GetObjectDash(int16_t object, DashRecord* out)
{
    if (out == nullptr)
        return 0;
    int16_t found = 0;
    if (IsObjectDashed(object) != 0) {
        if (GetObjectKind(object) == kKindLine)
            found = GetLineDash(object, out);
        else
            found = GetDashPatternEntry(GetObjectRecord(object)->param3, out);
    }
    if (found == 0)
        *out = SolidDashRecord();
    return found;
}

void SetObjectDashByIndex(int16_t object, int16_t index)
{
    ObjectRecord* r = Record(object);
    if (r == nullptr)
        return;
    DashRecord dash;
    if (index != 0 && !DashTableEntry(index, &dash))
        return;
    if (index == 0 || dash.count == 0) {
        r->flags &= static_cast<uint16_t>(~kObjectHasDash);
        return;
    }
    SetObjectDash(object, &dash);
}

void CopyStartupDefaults()
{
    uint8_t* table = AppGlobalAddress(kAppGlobalDashTable);
    if (table == nullptr)
        return;
    std::memcpy(table, kDefaultDashTable, sizeof kDefaultDashTable);
}
