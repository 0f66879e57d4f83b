// Cells of the dash and arrow palettes.
#include "shell/palettes/dash_arrow_palettes.h"

#include <cstring>

#include "core/app_globals.h"
#include "render/arrowheads_draw.h"
#include "render/drawing_session.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shell/app/interface_drawing.h"
#include "win/gdi.h"
#include "win/user.h"
#include "shapes/kinds/arrow_styles.h"

namespace {

// Converts between dash or arrow records and palette cells, and draws the sample in a cell. Cells
// count from 1, and the lookups return 0 for no match. A global tells whether the dash palette
// leaves out its "none" cell, which shifts the other cells by one, so FindDashCell and DashOfCell
// have to read it alike. Lines are drawn through the live port procedures between SetDrawingDC and
// FinishDrawing, while text is drawn by plain GDI outside that pair.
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
    // Without a "none" cell an empty dash is looked for in the table like any other.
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
        // Just the leading 22 bytes decide; later bytes of the record and the setting's ends play
        // no part in the match.
        if (memcmp(&table[i], &setting->arrows, kComparedStyleBytes) == 0)
            return static_cast<int16_t>(i + 1);
    }
    return 0;
}

// Values 0 to 7 go to cells 1 to 8, and 9 to 11 keep their number. 8 is the halves bit with no end
// chosen, so it shares cell 1 with 0. A heading cell moves everything down one: 5 gives cell 6, or
// 7 with a heading. Values from 12 up have no cell and give 0.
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

// The reverse of ArrowTypeCellOfEnds, except that cell 1 gives 0 and never 8. The heading cell
// itself becomes 0 after the step down and so gives -1, as do cells past the last.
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

// The reverse of FindDashCell. With a "none" cell, cell 1 is an empty record and cell 2 is table
// entry 0. On FALSE the output is left unchanged.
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
    // The count is limited in a copy, so the drawing code never reads past the lengths and the
    // caller's record is not altered.
    if (copy.count > kMaxDashLengths)
        copy.count = kMaxDashLengths;
    procs->setDashRecord(&copy);
    // One window pixel is converted to document units, which keeps the sample line a pixel thick
    // whatever the view's scale.
    procs->setPenSize(WindowLengthToDocH(1), WindowLengthToDocV(1));
    int16_t y = static_cast<int16_t>((rect->top + rect->bottom) / 2);
    // Points take the vertical coordinate first. In a cell from 0 to 100 the line runs from 5 to
    // 95.
    LongPt from{WindowToDocV(y), WindowToDocH(static_cast<int16_t>(rect->left + kSampleInset))};
    LongPt to{WindowToDocV(y), WindowToDocH(static_cast<int16_t>(rect->right - kSampleInset))};
    procs->moveTo(&from);
    procs->lineTo(&to);
    FinishDrawing(0);
}

namespace {

constexpr UINT kNoArrowString = 118;
constexpr UINT kCrossLabelString = 119;
constexpr uint16_t kShortensLine = 0x1000;
constexpr uint16_t kEndsAtEnd = 1;
constexpr uint16_t kEndsAtStart = 2;
constexpr uint16_t kEndsLabel = 4;
constexpr uint16_t kEndsHalves = 8;

// Pixels become 16.16 fixed-point numbers, vertical first. The call fills in bounds, which is not
// needed here.
void ArrowLine(int16_t x1, int16_t x2, int16_t y, uint16_t ends)
{
    LongPt a{static_cast<Fixed>(y) << 16, static_cast<Fixed>(x1) << 16};
    LongPt b{static_cast<Fixed>(y) << 16, static_cast<Fixed>(x2) << 16};
    LongRect bounds{};
    DrawArrowLineWindow(&a, &b, ends, &bounds);
}

void DrawCenteredString(HDC dc, const RECT* rect, UINT id, int mode)
{
    char text[32];
    LoadProgramString(id, text, sizeof text);
    HGDIOBJ oldFont = SelectObject(dc, GetPaletteFont());
    int oldMode = SetBkMode(dc, mode);
    DrawTextCentered(dc, rect, text, static_cast<int16_t>(strlen(text)));
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

}  // namespace

void DrawArrowSample(HDC dc, const RECT* rect, const ArcArrowSetting* setting)
{
    if (dc == 0 || rect == nullptr || setting == nullptr)
        return;
    uint16_t ends = static_cast<uint16_t>(setting->ends);
    if (ends == 0) {
        DrawCenteredString(dc, rect, kNoArrowString, TRANSPARENT);
        return;
    }
    int16_t y = static_cast<int16_t>((rect->top + rect->bottom) / 2);
    int16_t left = static_cast<int16_t>(rect->left + kSampleInset);
    int16_t right = static_cast<int16_t>(rect->right - kSampleInset);
    // Such a style has its line pulled in by the head's base size at each end that carries a head.
    // In a cell from 0 to 100 with base size 6 and both ends set, the line runs from 11 to 89
    // instead of 5 to 95.
    if (setting->arrows.style & kShortensLine) {
        if (ends & kEndsAtStart)
            left = static_cast<int16_t>(left + setting->arrows.baseSize);
        if (ends & kEndsAtEnd)
            right = static_cast<int16_t>(right - setting->arrows.baseSize);
    }
    SetDrawingDC(dc, 0, 1);
    ArcArrowSetting copy = *setting;
    LivePortProcs()->setArcArrows(&copy);
    // The label and halves bits are dealt with in this function, so just the two end bits are
    // passed on.
    uint16_t heads = static_cast<uint16_t>(ends & (kEndsAtEnd | kEndsAtStart));
    // Each half is drawn as a line of its own with the same heads, so heads appear at the middle
    // as well.
    if (ends & kEndsHalves) {
        int16_t middle = static_cast<int16_t>((left + right) / 2);
        ArrowLine(left, middle, y, heads);
        ArrowLine(middle, right, y, heads);
    } else {
        ArrowLine(left, right, y, heads);
    }
    FinishDrawing(0);
    // Comes after the line, with an opaque background, so that the text covers the stretch of line
    // behind it.
    if (ends & kEndsLabel)
        DrawCenteredString(dc, rect, kCrossLabelString, OPAQUE);
}

// Measures the head by drawing it into an off-screen bitmap and taking the bounds that the drawing
// reports. The result is a fixed-point height, or 0 if the setting is null or the bitmap cannot be
// made.
Fixed ArrowSampleHeight(const ArcArrowSetting* setting)
{
    if (setting == nullptr)
        return 0;
    HDC screen = GetDC(0);
    HDC memory = screen != 0 ? CreateCompatibleDC(screen) : 0;
    // Made from the screen DC, because a new memory DC holds a one-pixel monochrome bitmap and
    // would give a monochrome one.
    HBITMAP bitmap = memory != 0 ? CreateCompatibleBitmap(screen, 200, 120) : 0;
    if (screen != 0)
        ReleaseDC(0, screen);
    if (bitmap == 0) {
        if (memory != 0)
            DeleteDC(memory);
        return 0;
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    SetDrawingDC(memory, 0, 1);
    ArcArrowSetting copy = *setting;
    // One head at the start is measured, whichever ends the setting itself asks for.
    copy.ends = kEndsAtStart;
    LivePortProcs()->setArcArrows(&copy);
    LongPt a{60 << 16, 20 << 16};
    LongPt b{60 << 16, 180 << 16};
    LongRect bounds{};
    DrawArrowLineWindow(&a, &b, kEndsAtStart, &bounds);
    FinishDrawing(0);
    // The bitmap has to leave the DC before it can be deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    // Adds three pixels to the measured height: bounds 10 pixels high give 13, still in fixed
    // point.
    return bounds.bottom - bounds.top + (3 << 16);
}
