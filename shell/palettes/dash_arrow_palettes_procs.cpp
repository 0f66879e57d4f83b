// The Dashes palette procedure and the values of its boxes: a dialog box's
// own dash, the one selected object's dash, or the document's current dash.
#include <cstring>

#include "core/app_globals.h"
#include "document/object_attributes.h"
#include "document/selection.h"
#include "render/interface_services_system.h"
#include "shapes/kinds/arrow_styles.h"
#include "shapes/kinds/object_arrows.h"
#include "shapes/kinds/object_styles.h"
#include "shell/app/interface_drawing.h"
#include "shell/document/document_window.h"
#include "shell/dialogs/popup_box.h"
#include "shell/floating/default_palette_proc.h"
#include "shell/floating/float_geometry.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "shell/floating/palette_popup.h"
#include "shell/floating/palette_protocol.h"
#include "shell/palettes/dash_arrow_palettes.h"
#include "shell/palettes/palette_editor_tool.h"
#include "text/attribute_changes.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// The same code goes to the tool's text and to its opening, so both messages of the Dashes palette
// name one editor.
constexpr FourCharCode kDashEditor = FourCharCodeOf("Dash");
// Shared by the Arrowheads and the Arrow Type palettes: both lead to the same editor.
constexpr FourCharCode kArrowEditor = FourCharCodeOf("AEdt");


// Counts from 1 for table entries: index 3 reads table[2], and 0 stands for no dash.
constexpr int32_t kVarCurrentDash = 96;
// Used by the records of all three palettes here, so a change alters the Dashes, Arrowheads and
// Arrow Type windows together.
constexpr uint16_t kDashesWindowFlags = 1173;
constexpr UINT kDashesTitle = 125;
constexpr int32_t kDashesPaletteId = 263;
// Shown in a box whose dash has count 0; the palette's own cells go through DrawDashSample for
// that case.
constexpr int16_t kNoDashBitmap = 51;

char gDashesTitle[32];

// The attribute changes read the selection's new value from the current
// attributes: the program variable holds `value` while `code` is applied.
void ApplyWithVariable(int32_t variable, int16_t value, int16_t code)
{
    // Put back at the end, so a change to the selected objects leaves the program's current
    // setting as it was.
    int16_t saved = GetAppGlobalShort(variable);
    SetAppGlobalShort(variable, value);
    ApplyToSelection(code);
    SetAppGlobalShort(variable, saved);
}

// A dash or an arrowhead style is read from its document table through the
// current index, so the value stands in table entry 0 while `code` is
// applied with the index naming it; the entry is put back after.
void ApplyThroughEntryZero(void* entryZero, const void* value, size_t size, int32_t indexVariable, int16_t index,
                           int16_t code)
{
    // Sized for a DashRecord. Any larger value is turned away by the test below before the table
    // is touched, so a record type that outgrows it would no longer be applied.
    uint8_t saved[sizeof(DashRecord)];
    if (entryZero == nullptr || value == nullptr || size > sizeof saved)
        return;
    memcpy(saved, entryZero, size);
    // The order is save, overwrite, apply, restore: the new value has to stand in the entry during
    // the apply step, and the last copy gives the document its own entry back.
    memcpy(entryZero, value, size);
    ApplyWithVariable(indexVariable, index, code);
    memcpy(entryZero, saved, size);
}

// An empty dash goes as index 0 ("No Dash"): through entry 0 it would leave
// lines marked dashed with no lengths.
void ApplyDashToSelection(const DashRecord* dash)
{
    if (dash->count == 0) {
        ApplyWithVariable(kVarCurrentDash, 0, kAttributeDash);
        return;
    }
    // The dash index counts from 1, so 1 names entry 0 here. The arrow style index counts from 0
    // and is passed as 0 for the same entry.
    ApplyThroughEntryZero(DocumentDashTable(), dash, sizeof *dash, kVarCurrentDash, 1, kAttributeDash);
}

// Solid means exactly one length, and that one equal to kSolidDashLength; a record with two
// lengths is not solid whatever they hold.
bool IsSolid(const DashRecord& dash)
{
    return dash.count == 1 && dash.lengths[0] == kSolidDashLength;
}

// Answers 0 in two cases: several objects are selected and the box has no dash of its own, or the
// dash found equals no cell.
int16_t CellOfBox(HWND box)
{
    DashRecord dash{};
    if (!GetDashPopupValue(box, 1, &dash))
        return 0;
    return FindDashCell(&dash);
}

}  // namespace

// The first source that applies decides, so a box with a dash of its own does not look at the
// selection. When the answer is 0, `out` has not been written.
int16_t GetDashPopupValue(HWND box, int16_t fromSelection, DashRecord* out)
{
    if (out == nullptr)
        return 0;
    if (const auto* own = static_cast<const DashRecord*>(GetPopupBoxData(box))) {
        memcpy(out, own, sizeof *out);
        return 1;
    }
    if (fromSelection && AnyObjectSelected()) {
        if (CountSelected() != 1)
            return 0;
        int16_t object = GetSelectedObject(0);
        *out = DashRecord{};
        // The second call fills the record and the third reads it, so the order of the tests
        // counts. A solid result is emptied, and a solid line is then found in the same cell as an
        // object that is not dashed at all.
        if (IsObjectDashed(object) && GetObjectDash(object, out) && IsSolid(*out))
            *out = DashRecord{};
        return 1;
    }
    int16_t index = GetAppGlobalShort(kVarCurrentDash);
    const DashRecord* table = DocumentDashTable();
    *out = DashRecord{};
    // An index outside 1 to 6 or a missing table leaves the empty record. The answer is still 1,
    // because no dash is a value too.
    if (index >= 1 && index <= kDashTableCount && table != nullptr)
        memcpy(out, &table[index - 1], sizeof *out);
    return 1;
}

// The dash goes to one place only: the box's own record, else the selected objects, else the
// current index. The last two store nothing in the box, which is just repainted.
void SetDashPopupValue(HWND box, int16_t, const DashRecord* dash)
{
    if (dash == nullptr)
        return;
    if (auto* own = static_cast<DashRecord*>(GetPopupBoxData(box))) {
        memcpy(own, dash, sizeof *own);
        NotifyPopupBoxChanged(box);
        return;
    }
    if (AnyObjectSelected()) {
        ApplyDashToSelection(dash);
    } else {
        int16_t cell = FindDashCell(dash);
        // The test keeps a dash that is not found, cell 0, from being stored as -1.
        SetAppGlobalShort(kVarCurrentDash, static_cast<int16_t>(cell > 0 ? cell - 1 : 0));
    }
    if (box != 0)
        InvalidateRect(box, nullptr, FALSE);
}

// Serves two kinds of window: a palette's content with its cells, and a box showing one value.
// Messages about cells find the value through PaletteValueBox(window), while the box and variable
// messages pass `window` itself as the box. Mixing the two would read or set the wrong value.
LRESULT DashesPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Cells count from 1. kPaletteDrawBoxValue carries a device context in the same parameter, so
    // `cell` has no meaning there.
    int16_t cell = static_cast<int16_t>(wParam);
    switch (message) {
    case kPaletteFillRecord: {
        FillPaletteRecord(window, lParam, kDashesWindowFlags, kDashesTitle, gDashesTitle, sizeof gDashesTitle,
                          kDashesPaletteId);
        return 0;
    }
    case kPaletteToolItemText:
        return EditorToolItemText(kDashEditor, lParam);
    case kPaletteOpenTool:
        return OpenEditorTool(kDashEditor);
    case kPaletteDescribe: {
        auto* layout = reinterpret_cast<PaletteLayout*>(lParam);
        // 6 + 1 = 7 cells with the "No Dash" cell, 6 when the palette lists only the table.
        int16_t count = DashPaletteWithoutNone() ? kDashTableCount : kDashTableCount + 1;
        if (layout != nullptr)
            *layout = PaletteLayout{21, count, 1, count, 200, 18, CellOfBox(0)};
        return 0;
    }
    case kPaletteDrawCell: {
        DashRecord dash{};
        // Leaves before GetDC, so a cell outside the palette has no device context to give back.
        if (!DashOfCell(cell, &dash))
            return 0;
        HDC dc = GetDC(window);
        const auto* rect = reinterpret_cast<const RECT*>(lParam);
        if (dc != 0 && rect != nullptr) {
            FillRect(dc, rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            DrawDashSample(dc, rect, &dash, DashPaletteWithoutNone());
        }
        ReleaseDC(window, dc);
        return 0;
    }
    case kPaletteGetValue:
        return CellOfBox(PaletteValueBox(window));
    case kPaletteSetValue: {
        DashRecord dash{};
        if (DashOfCell(cell, &dash))
            SetDashPopupValue(PaletteValueBox(window), 0, &dash);
        // Reached for a cell outside the palette too: no value is set then, but the mark message
        // still goes on.
        return DefPaletteProc(window, kPaletteMoveMark, wParam, 0);
    }
    case kPaletteDrawBoxValue: {
        HDC dc = static_cast<HDC>(wParam);
        const auto* rect = reinterpret_cast<const RECT*>(lParam);
        DashRecord dash{};
        // Asks with 1, so a box without its own dash shows the selected object's. With several
        // objects selected the answer is 0 and nothing is painted here.
        if (dc != 0 && rect != nullptr && GetDashPopupValue(window, 1, &dash)) {
            HBRUSH brush = GetPopupBoxBrush(window);
            if (brush != 0)
                FillRect(dc, rect, brush);
            // SRCAND lets the brush colour filled above show through the bitmap's white pixels,
            // while its black ones come out black.
            if (dash.count == 0)
                DrawResourceBitmapCentered(dc, rect, ProgramResourceInstance(), kNoDashBitmap, SRCAND);
            else
                DrawDashSample(dc, rect, &dash, false);
        }
        // Passed on whether or not anything was drawn, so the default procedure still gets its
        // turn.
        return DefPaletteProc(window, message, wParam, lParam);
    }
    case kPaletteReadVariable: {
        auto* out = reinterpret_cast<DashRecord*>(lParam);
        return out != nullptr ? GetDashPopupValue(window, 1, out) : 0;
    }
    case kPaletteWriteVariable:
        SetDashPopupValue(window, 0, reinterpret_cast<const DashRecord*>(lParam));
        return 1;
    case kPaletteVariableToCell: {
        const auto* in = reinterpret_cast<const DashRecord*>(lParam);
        return in != nullptr ? FindDashCell(in) : 0;
    }
    case kPaletteCellToVariable: {
        // Whether the cell is a dash; the protocol's 16-bit variable cannot
        // hold one, so the value is set through kPaletteSetValue above.
        DashRecord dash{};
        return DashOfCell(cell, &dash);
    }
    default:
        return DefPaletteProc(window, message, wParam, lParam);
    }
}

// `value` has to be a DashRecord: DashesPaletteProc casts the box's data to that type without a
// check.
HWND ReplaceWithDashPopup(HWND dialog, int16_t id, int16_t focusSibling, DashRecord* value)
{
    return ReplaceWithPopupBox(DashesPaletteProc, dialog, id, focusSibling, value);
}

namespace {

// Counts from 0, unlike the dash index: cell 1 is index 0 and cell 6 is index 5. No index means
// "no arrow"; that is said by ends 0.
constexpr int32_t kVarArrowStyleIndex = 95;
// Holds the ends bits themselves, not a cell; ArrowTypeCellOfEnds makes the cell from them.
constexpr int32_t kVarArrowEnds = 106;
constexpr UINT kArrowheadsTitle = 120;
constexpr int32_t kArrowheadsPaletteId = 265;
constexpr int16_t kSampleCellWidth = 85;
// The floor for the cells of both arrow palettes, in whole pixels, compared after the Fixed height
// has been rounded.
constexpr int16_t kLeastSampleHeight = 21;

char gArrowheadsTitle[32];

// A cell outside 1 to 6 or a missing table gives an empty style, still with a head at the start.
// The callers here pass only cells in range.
ArcArrowSetting TableSetting(int16_t cell)
{
    ArcArrowSetting setting{};
    const ArrowRecord* table = GetArrowStyleTable();
    if (table != nullptr && cell >= 1 && cell <= kArrowStyleTableCount)
        setting.arrows = table[cell - 1];
    setting.ends = 2;  // a head at the start only
    return setting;
}

// The tallest sample of the six styles, rounded, and at least 21 pixels.
int16_t ArrowheadsCellHeight()
{
    int16_t tallest = kLeastSampleHeight;
    for (int16_t cell = 1; cell <= kArrowStyleTableCount; ++cell) {
        ArcArrowSetting setting = TableSetting(cell);
        // Fixed has 16 fraction bits, so adding 0x8000, one half, before the shift rounds to the
        // nearest pixel: 23.5 is 0x178000, the sum is 0x180000, and the height is 24.
        int16_t height = static_cast<int16_t>((ArrowSampleHeight(&setting) + 0x8000) >> 16);
        if (height > tallest)
            tallest = height;
    }
    return tallest;
}

// 0 when the style equals no table entry, or when several objects are selected and the box has no
// setting of its own.
int16_t ArrowheadCellOf(HWND box)
{
    ArcArrowSetting setting{};
    if (!GetArrowPopupValue(box, 1, &setting))
        return 0;
    return FindArrowheadCell(&setting);
}

}  // namespace

// Unlike GetDashPopupValue, this has already written `out` when it answers 0 for several objects:
// the current style with ends 0.
int16_t GetArrowPopupValue(HWND box, int16_t fromSelection, ArcArrowSetting* out)
{
    if (out == nullptr)
        return 0;
    if (const auto* own = static_cast<const ArcArrowSetting*>(GetPopupBoxData(box))) {
        memcpy(out, own, sizeof *out);
        return 1;
    }
    out->arrows = CurrentArrowStyle();
    if (fromSelection && AnyObjectSelected()) {
        out->ends = 0;
        if (CountSelected() != 1)
            return 0;
        // The call starts from the current style and ends 0, so whatever it does not write keeps
        // these values.
        GetObjectArrows(GetSelectedObject(0), out);
        return 1;
    }
    out->ends = GetAppGlobalShort(kVarArrowEnds);
    return 1;
}

// Only a box's own record takes the whole setting. On the other two paths just the style is used
// and `setting->ends` is not read.
void SetArrowheadPopupValue(HWND box, int16_t, const ArcArrowSetting* setting)
{
    if (setting == nullptr)
        return;
    if (auto* own = static_cast<ArcArrowSetting*>(GetPopupBoxData(box))) {
        memcpy(own, setting, sizeof *own);
        // Only repaints. The dialog is told by kPaletteSetValue below, whereas the dash and ends
        // setters call NotifyPopupBoxChanged at this point.
        InvalidateRect(box, nullptr, FALSE);
        return;
    }
    if (AnyObjectSelected()) {
        ApplyThroughEntryZero(GetArrowStyleTable(), &setting->arrows, sizeof setting->arrows, kVarArrowStyleIndex, 0,
                              kAttributeArrowheads);
        return;
    }
    int16_t cell = FindArrowheadCell(setting);
    // A style missing from the table keeps the current one; a dash missing from its table becomes
    // index 0 instead.
    if (cell == 0)
        return;
    SetAppGlobalShort(kVarArrowStyleIndex, static_cast<int16_t>(cell - 1));
    // An Arrowheads content that is open marks the current style, so it is told of the new one.
    // ArrowheadsPaletteProc has no case for this message and hands it to DefPaletteProc.
    if (HWND content = FindPaletteContent(ArrowheadsPaletteProc))
        SendMessage(content, kPaletteRefresh, GetActiveDocWindow(), 0);
}

// Follows the message pattern of DashesPaletteProc, but a cell stands for half a value: picking
// one replaces the style, and the ends word of a box stays.
LRESULT ArrowheadsPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    int16_t cell = static_cast<int16_t>(wParam);
    switch (message) {
    case kPaletteFillRecord: {
        FillPaletteRecord(window, lParam, kDashesWindowFlags, kArrowheadsTitle, gArrowheadsTitle, sizeof gArrowheadsTitle,
                          kArrowheadsPaletteId);
        return 0;
    }
    case kPaletteToolItemText:
        return EditorToolItemText(kArrowEditor, lParam);
    case kPaletteOpenTool:
        return OpenEditorTool(kArrowEditor);
    case kPaletteDescribe: {
        auto* layout = reinterpret_cast<PaletteLayout*>(lParam);
        if (layout != nullptr)
            *layout = PaletteLayout{21, kArrowStyleTableCount, 1, kArrowStyleTableCount, kSampleCellWidth,
                                    ArrowheadsCellHeight(), ArrowheadCellOf(0)};
        return 0;
    }
    case kPaletteDrawCell: {
        const auto* rect = reinterpret_cast<const RECT*>(lParam);
        HDC dc = GetDC(window);
        if (dc != 0 && rect != nullptr && cell >= 1 && cell <= kArrowStyleTableCount) {
            FillRect(dc, rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            ArcArrowSetting setting = TableSetting(cell);
            DrawArrowSample(dc, rect, &setting);
        }
        // Stands outside the test, so the device context is given back for a cell out of range
        // too.
        ReleaseDC(window, dc);
        return 0;
    }
    case kPaletteGetValue:
        return ArrowheadCellOf(PaletteValueBox(window));
    case kPaletteSetValue: {
        if (cell < 1 || cell > kArrowStyleTableCount)
            return DefPaletteProc(window, kPaletteMoveMark, wParam, 0);
        HWND box = PaletteValueBox(window);
        ArcArrowSetting setting{};
        // Asked with 0, the call leaves the selection out and cannot fail, so `box` alone decides
        // the branch. Only the arrows are replaced afterwards: a box whose own ends are 3 still
        // has 3 after a new style is picked.
        if (box != 0 && GetArrowPopupValue(box, 0, &setting)) {
            setting.arrows = TableSetting(cell).arrows;
            SetArrowheadPopupValue(box, 0, &setting);
            // The 16-bit form of a control's notice: the id in wParam, the window in the low word
            // of lParam and code 0 in the high one. It is sent after the value is stored, so a
            // dialog that reads the box gets the new style.
            SendMessage(GetParent(box), WM_COMMAND, GetWindowWord(box, GWW_ID), MAKELPARAM(box, 0));
        } else {
            setting = TableSetting(cell);
            SetArrowheadPopupValue(0, 0, &setting);
        }
        return DefPaletteProc(window, kPaletteMoveMark, wParam, 0);
    }
    case kPaletteEndChoice:
        // With objects selected the message ends here and DefPaletteProc does not see it.
        if (AnyObjectSelected())
            return 0;
        return DefPaletteProc(window, message, wParam, lParam);
    case kPaletteDrawBoxValue: {
        HDC dc = static_cast<HDC>(wParam);
        const auto* rect = reinterpret_cast<const RECT*>(lParam);
        ArcArrowSetting setting{};
        if (dc != 0 && rect != nullptr && GetArrowPopupValue(window, 1, &setting)) {
            HBRUSH brush = GetPopupBoxBrush(window);
            if (brush != 0)
                FillRect(dc, rect, brush);
            // Changed in the local copy only. The box shows the style, and a setting with ends 0
            // would otherwise be drawn as "No Arrow" and hide it.
            setting.ends = 2;
            DrawArrowSample(dc, rect, &setting);
        }
        return DefPaletteProc(window, message, wParam, lParam);
    }
    case kPaletteReadVariable: {
        auto* out = reinterpret_cast<ArcArrowSetting*>(lParam);
        return out != nullptr ? GetArrowPopupValue(window, 1, out) : 0;
    }
    case kPaletteWriteVariable:
        SetArrowheadPopupValue(window, 0, reinterpret_cast<const ArcArrowSetting*>(lParam));
        return 1;
    case kPaletteVariableToCell:
        return FindArrowheadCell(reinterpret_cast<const ArcArrowSetting*>(lParam));
    case kPaletteCellToVariable:
        // The protocol's 16-bit variable cannot hold a setting: the value is
        // set through kPaletteSetValue above.
        return cell >= 1 && cell <= kArrowStyleTableCount ? 1 : 0;
    default:
        return DefPaletteProc(window, message, wParam, lParam);
    }
}

HWND ReplaceWithArrowheadsPopup(HWND dialog, int16_t id, int16_t focusSibling, ArcArrowSetting* value)
{
    return ReplaceWithPopupBox(ArrowheadsPaletteProc, dialog, id, focusSibling, value);
}

namespace {

constexpr UINT kArrowTypeTitle = 121;
constexpr int32_t kArrowTypePaletteId = 264;
// Ends 0 to 7 and 9 to 11 make 8 + 3 = 11 cells; a heading cell comes on top of these.
constexpr int16_t kArrowTypeCells = 11;
constexpr int16_t kMenuArrowBitmap = 763;
// The box's bitmap is this base plus the ends word, so ends 3 shows bitmap 703. Ends 0 takes
// kNoArrowBoxBitmap instead of 700. A new ends value needs a bitmap at its number.
constexpr int16_t kArrowTypeBoxBitmapBase = 700;
constexpr int16_t kNoArrowBoxBitmap = 52;

char gArrowTypeTitle[32];

// False without a box. The heading moves each choice one cell down, so the cell conversions must
// be given this answer for the same window.
bool HasHeading(HWND window)
{
    HWND box = PaletteValueBox(window);
    return box != 0 && GetWindowWord(box, kBoxWordTearOff) != 0;
}

// The setting a content or box shows its cells with.
ArcArrowSetting ArrowTypeSetting(HWND window)
{
    ArcArrowSetting setting{};
    HWND box = PaletteValueBox(window);
    // Only a window with a heading lets the selection decide. If several objects are then
    // selected, the 0 answer is replaced by the current style and ends 0.
    if (!GetArrowPopupValue(box, HasHeading(window) ? 1 : 0, &setting)) {
        setting.arrows = CurrentArrowStyle();
        setting.ends = 0;
    }
    return setting;
}

// All cells show one style and so share one height. It changes with the style, which is why
// kPaletteRefresh measures it again.
int16_t ArrowTypeCellHeight(HWND window)
{
    ArcArrowSetting setting = ArrowTypeSetting(window);
    int16_t height = static_cast<int16_t>((ArrowSampleHeight(&setting) + 0x8000) >> 16);
    return height > kLeastSampleHeight ? height : kLeastSampleHeight;
}

void DrawHeadingCell(HDC dc, const RECT* rect)
{
    char text[32];
    LoadProgramString(kArrowheadsTitle, text, sizeof text);
    // The font and the background mode are put back below, so the caller's device context comes
    // out as it went in. Transparent mode keeps the white fill behind the letters.
    HGDIOBJ oldFont = SelectObject(dc, GetPaletteFont());
    int oldMode = SetBkMode(dc, TRANSPARENT);
    DrawTextCentered(dc, rect, text, static_cast<int16_t>(strlen(text)));
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
    // A strip 12 pixels wide at the right edge holds the bitmap: with the cell's right edge at 85
    // it runs from 73 to 85.
    RECT arrow{static_cast<int16_t>(rect->right - 12), rect->top, rect->right, rect->bottom};
    DrawResourceBitmapCentered(dc, &arrow, ProgramResourceInstance(), kMenuArrowBitmap, SRCAND);
}

// The heading cell pressed: the Arrowheads palette pops up beside it.
LRESULT PressHeading(HWND content, PaletteTrackRecord* record)
{
    RECT cell{};
    if (!PaletteGetItemRect(content, 1, &cell))
        return 0;
    // 8 pixels inside the right edge and 2 above the top: a cell with right 85 and top 0 gives
    // (77, -2). These are the content's coordinates until ClientToScreen turns them into screen
    // ones.
    POINT at{static_cast<int16_t>(cell.right - 8), static_cast<int16_t>(cell.top - 2)};
    ClientToScreen(content, &at);
    TrackPaletteMenu(ArrowheadsPaletteProc, at, -1, record);
    return 0x4000;
}

}  // namespace

// The counterpart of SetArrowheadPopupValue: outside a box's own record only the ends word is used
// and the style is not read.
void SetArrowTypePopupValue(HWND box, int16_t, const ArcArrowSetting* setting)
{
    if (setting == nullptr)
        return;
    if (auto* own = static_cast<ArcArrowSetting*>(GetPopupBoxData(box))) {
        memcpy(own, setting, sizeof *own);
        NotifyPopupBoxChanged(box);
        return;
    }
    if (AnyObjectSelected()) {
        // The ends word is itself the program variable, so no table entry has to be borrowed as
        // for a dash or a style.
        ApplyWithVariable(kVarArrowEnds, setting->ends, kAttributeLineEnds);
    } else {
        SetAppGlobalShort(kVarArrowEnds, setting->ends);
    }
    if (box != 0)
        InvalidateRect(box, nullptr, FALSE);
}

// Cell numbers depend on the heading here. Without it cell 4 is ends 3; with it cell 1 is the
// heading and cell 4 is ends 2. Every conversion between cells and ends therefore takes heading()
// along.
LRESULT ArrowTypePaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    int16_t cell = static_cast<int16_t>(wParam);
    // Asked only where needed: finding the box sends messages to this procedure.
    auto heading = [window] { return HasHeading(window); };
    switch (message) {
    case kPaletteFillRecord: {
        FillPaletteRecord(window, lParam, kDashesWindowFlags, kArrowTypeTitle, gArrowTypeTitle, sizeof gArrowTypeTitle,
                          kArrowTypePaletteId);
        return 0;
    }
    case kPaletteToolItemText:
        return EditorToolItemText(kArrowEditor, lParam);
    case kPaletteOpenTool:
        return OpenEditorTool(kArrowEditor);
    case kPaletteDescribe: {
        auto* layout = reinterpret_cast<PaletteLayout*>(lParam);
        int16_t count = static_cast<int16_t>(heading() ? kArrowTypeCells + 1 : kArrowTypeCells);
        ArcArrowSetting setting = ArrowTypeSetting(window);
        if (layout != nullptr)
            *layout = PaletteLayout{149, count, 1, count, kSampleCellWidth, ArrowTypeCellHeight(window),
                                    ArrowTypeCellOfEnds(static_cast<uint16_t>(setting.ends), heading())};
        return 0;
    }
    case kPaletteRefresh: {
        // The layout is read whole and written back with only the cell height changed, so its
        // other words survive.
        PaletteLayout layout{};
        GetPaletteWindowWords(window, &layout);
        layout.cellHeight = ArrowTypeCellHeight(window);
        SetPaletteLayout(window, &layout);
        // The window is fitted after the new layout is set, and only if the parent is a floating
        // window.
        if (HWND floating = GetParent(window); IsFloatWindow(floating))
            SnapFloatWindowSize(floating);
        return DefPaletteProc(window, message, wParam, lParam);
    }
    case kPaletteDrawCell: {
        const auto* rect = reinterpret_cast<const RECT*>(lParam);
        HDC dc = GetDC(window);
        if (dc != 0 && rect != nullptr) {
            FillRect(dc, rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            // -1 means the heading as well as a cell outside the palette. The test below tells
            // them apart: the heading gets its text, the other stays white.
            int16_t ends = ArrowEndsOfCell(cell, heading());
            if (heading() && cell == 1) {
                DrawHeadingCell(dc, rect);
            } else if (ends >= 0) {
                // The cells share the setting's style and differ only in the ends put in here.
                ArcArrowSetting setting = ArrowTypeSetting(window);
                setting.ends = ends;
                DrawArrowSample(dc, rect, &setting);
            }
        }
        ReleaseDC(window, dc);
        return 0;
    }
    case kPalettePress:
        // Both tests are needed: without a heading, cell 1 is an ordinary choice, ends 0.
        if (heading() && cell == 1)
            return PressHeading(window, reinterpret_cast<PaletteTrackRecord*>(lParam));
        return DefPaletteProc(window, message, wParam, lParam);
    case kPaletteGetValue: {
        ArcArrowSetting setting = ArrowTypeSetting(window);
        return ArrowTypeCellOfEnds(static_cast<uint16_t>(setting.ends), heading());
    }
    case kPaletteSetValue: {
        int16_t ends = ArrowEndsOfCell(cell, heading());
        if (ends >= 0) {
            // The style is fetched along with the ends because a box's own record is overwritten
            // whole; a setting with ends alone would wipe its arrowheads.
            ArcArrowSetting setting = ArrowTypeSetting(window);
            setting.ends = ends;
            SetArrowTypePopupValue(PaletteValueBox(window), 0, &setting);
        }
        return DefPaletteProc(window, kPaletteMoveMark, wParam, 0);
    }
    case kPaletteBoxClick:
        // `window` is the box itself for this message, so its word is read directly and not
        // through HasHeading.
        if (GetWindowWord(window, kBoxWordTearOff)) {
            RECT rect{};
            GetWindowRect(window, &rect);
            // The palette is placed in screen coordinates, 2 pixels inside the box's right edge
            // and 35 above its top: right 200 and top 100 give 198 and 65.
            TrackPopupBoxPalette(window, static_cast<int16_t>(rect.right - 2), static_cast<int16_t>(rect.top - 35),
                                 &rect);
            return 0;
        }
        return DefPaletteProc(window, message, wParam, lParam);
    case kPaletteDrawBoxValue: {
        HDC dc = static_cast<HDC>(wParam);
        const auto* rect = reinterpret_cast<const RECT*>(lParam);
        ArcArrowSetting setting{};
        if (dc != 0 && rect != nullptr && GetArrowPopupValue(window, 1, &setting)) {
            HBRUSH brush = GetPopupBoxBrush(window);
            if (brush != 0)
                FillRect(dc, rect, brush);
            int16_t bitmap = setting.ends == 0 ? kNoArrowBoxBitmap
                                               : static_cast<int16_t>(kArrowTypeBoxBitmapBase + setting.ends);
            DrawResourceBitmapCentered(dc, rect, ProgramResourceInstance(), bitmap, SRCAND);
        }
        return DefPaletteProc(window, message, wParam, lParam);
    }
    case kPaletteReadVariable: {
        auto* out = reinterpret_cast<ArcArrowSetting*>(lParam);
        return out != nullptr ? GetArrowPopupValue(window, 1, out) : 0;
    }
    case kPaletteWriteVariable:
        SetArrowTypePopupValue(window, 0, reinterpret_cast<const ArcArrowSetting*>(lParam));
        return 1;
    case kPaletteVariableToCell: {
        const auto* in = reinterpret_cast<const ArcArrowSetting*>(lParam);
        return in != nullptr ? ArrowTypeCellOfEnds(static_cast<uint16_t>(in->ends), heading()) : 0;
    }
    case kPaletteCellToVariable:
        // The protocol's 16-bit variable cannot hold a setting: the value is
        // set through kPaletteSetValue above.
        return ArrowEndsOfCell(cell, heading()) >= 0 ? 1 : 0;
    default:
        return DefPaletteProc(window, message, wParam, lParam);
    }
}

// Takes the same record type as the Arrowheads box, but a pick here changes its ends and keeps the
// style.
HWND ReplaceWithArrowTypePopup(HWND dialog, int16_t id, int16_t focusSibling, ArcArrowSetting* value)
{
    return ReplaceWithPopupBox(ArrowTypePaletteProc, dialog, id, focusSibling, value);
}
