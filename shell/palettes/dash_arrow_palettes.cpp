// Cells of the dash and arrow palettes.
#include "shell/palettes/dash_arrow_palettes.h"

#include <cstring>

#include "core/app_globals.h"
#include "render/drawing_session.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shell/app/interface_drawing.h"
#include "win/gdi.h"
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

int16_t FindArrowheadCell(const ArcArrowSetting* setting)
{
    const ArrowRecord* table = GetArrowStyleTable();
    if (setting == nullptr || table == nullptr)
        return 0;
    for (int i = 0; i < kArrowStyleTableCount; ++i) {
        if (memcmp(&table[i], &setting->arrows, kComparedStyleBytes) == 0)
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

namespace {

constexpr UINT kNoDashString = 117;
constexpr int kSampleInset = 5;

}  // namespace

BOOL DashOfCell(int16_t cell, DashRecord* out)
{
    if (out == nullptr)
        return FALSE;
    bool withoutNone = DashPaletteWithoutNone();
    int16_t first = withoutNone ? 1 : 2;
    if (!withoutNone && cell == 1) {
        *out = DashRecord{};
        return TRUE;
    }
    const DashRecord* table = DocumentDashTable();
    if (table == nullptr || cell < first || cell >= first + kDashTableCount)
        return FALSE;
    memcpy(out, &table[cell - first], sizeof *out);
    return TRUE;
}

void DrawDashSample(HDC dc, const RECT* rect, const DashRecord* dash, bool withoutNone)
{
    if (dc == 0 || rect == nullptr || dash == nullptr)
        return;
    if (dash->count == 0 && !withoutNone) {
        char text[32];
        LoadProgramString(kNoDashString, text, sizeof text);
        HGDIOBJ oldFont = SelectObject(dc, GetPaletteFont());
        int oldMode = SetBkMode(dc, TRANSPARENT);
        DrawTextCentered(dc, rect, text, static_cast<int16_t>(strlen(text)));
        SetBkMode(dc, oldMode);
        SelectObject(dc, oldFont);
        return;
    }
    SetDrawingDC(dc, 0, 1);
    PortProcTable* procs = LivePortProcs();
    DashRecord copy;
    memcpy(&copy, dash, sizeof copy);
    if (copy.count > kMaxDashLengths)
        copy.count = kMaxDashLengths;
    procs->setDashRecord(&copy);
    procs->setPenSize(WindowLengthToDocH(1), WindowLengthToDocV(1));
    int16_t y = static_cast<int16_t>((rect->top + rect->bottom) / 2);
    LongPt from{WindowToDocV(y), WindowToDocH(static_cast<int16_t>(rect->left + kSampleInset))};
    LongPt to{WindowToDocV(y), WindowToDocH(static_cast<int16_t>(rect->right - kSampleInset))};
    procs->moveTo(&from);
    procs->lineTo(&to);
    FinishDrawing(0);
}
