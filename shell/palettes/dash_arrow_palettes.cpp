// Cells of the dash and arrow palettes.
#include "shell/palettes/dash_arrow_palettes.h"

#include <cstring>

#include "core/app_globals.h"
#include "shapes/kinds/arrow_styles.h"

namespace {

constexpr int32_t kAppGlobalDashTable = 172;
constexpr int32_t kAppGlobalDashWithoutNone = 282;
constexpr size_t kComparedStyleBytes = 22;
constexpr int16_t kArrowTypeCells = 11;

}  // namespace

DashRecord* DocumentDashTable()
{
    return reinterpret_cast<DashRecord*>(AppGlobalAddress(kAppGlobalDashTable));
}

bool DashPaletteWithoutNone()
{
    return GetAppGlobalShort(kAppGlobalDashWithoutNone) != 0;
}

int16_t FindDashCell(const DashRecord* dash)
{
    if (dash == nullptr)
        return 0;
    bool withoutNone = DashPaletteWithoutNone();
    if (dash->count == 0 && !withoutNone)
        return 1;
    const DashRecord* table = DocumentDashTable();
    if (table == nullptr)
        return 0;
    for (int i = 0; i < kDashTableCount; ++i) {
        DashRecord entry;
        memcpy(&entry, &table[i], sizeof entry);
        if (DashRecordsEqual(&entry, dash))
            return static_cast<int16_t>(withoutNone ? i + 1 : i + 2);
    }
    return 0;
}

int16_t FindArrowheadCell(const ArrowSetting* setting)
{
    const ArrowRecord* table = GetArrowStyleTable();
    if (setting == nullptr || table == nullptr)
        return 0;
    for (int i = 0; i < kArrowStyleTableCount; ++i) {
        if (memcmp(&table[i], &setting->style, kComparedStyleBytes) == 0)
            return static_cast<int16_t>(i + 1);
    }
    return 0;
}

int16_t ArrowTypeCellOfEnds(uint16_t ends, bool heading)
{
    int16_t cell = 0;
    if (ends <= 7)
        cell = static_cast<int16_t>(ends + 1);
    else if (ends == 8)
        cell = 1;
    else if (ends <= 11)
        cell = static_cast<int16_t>(ends);
    else
        return 0;
    return static_cast<int16_t>(heading ? cell + 1 : cell);
}

int16_t ArrowEndsOfCell(int16_t cell, bool heading)
{
    if (heading)
        --cell;
    if (cell >= 1 && cell <= 8)
        return static_cast<int16_t>(cell - 1);
    if (cell >= 9 && cell <= kArrowTypeCells)
        return cell;
    return -1;
}
