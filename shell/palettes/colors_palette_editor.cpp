// "Find..." and "Custom...": the colour editor tool finds or edits the
// linked box's colour.
#include "shell/palettes/colors_palette_editor.h"

#include "core/four_char_code.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "shell/floating/default_palette_proc.h"
#include "shell/floating/palette_frame.h"
#include "shell/palettes/colors_palette.h"
#include "shell/palettes/colors_palette_header.h"
#include "win/user.h"

namespace {

// Runs the colour editor tool on the linked box's colour. Both entry points look up the tool, take
// the box from ColorsFirstBox and beep if either is missing; a zero reply from the tool leaves the
// box as it was. The colour is read with GetColorPopupValue and stored with SetColorPopupValue, so
// a dialog box's own record and the document's colours go through the same steps.
constexpr int32_t kFindColorMessage = 141;
constexpr int32_t kEditColorMessage = 44;

int16_t ColorEditorTool()
{
    return FindToolIndex(FourCharCodeOf("clrM"));
}

// The tool's record comes back as it left it: a name longer than the record
// holds is cut.
void KeepNameInRecord(ColorStruct* color)
{
    // name[0] is the length byte, so lowering it cuts the name without moving a character.
    if (color->name[0] > kColorNameMaxLength)
        color->name[0] = kColorNameMaxLength;
}

// The row of the cell becomes the first visible one, within the scroll range.
void ScrollCellToTop(HWND content, int16_t cell)
{
    HWND bar = GetPaletteScrollBar(content);
    PaletteLayout layout{};
    GetPaletteWindowWords(content, &layout);
    if (bar == 0 || layout.columns <= 0)
        return;
    // Cells count from 1: with 16 columns, cell 35 gives (34 / 16) * 16 + 1 = 33, the first cell
    // of its row.
    int top = ((cell - 1) / layout.columns) * layout.columns + 1;
    SendMessage(content, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(top, bar));
}

}  // namespace

void RunFindColor(HWND content, bool scroll)
{
    int16_t tool = ColorEditorTool();
    HWND box = ColorsFirstBox(content);
    ColorSet* set = GetCurrentColorSet();
    if (tool < 0 || box == 0 || set == nullptr) {
        MessageBeep(0);
        return;
    }
    ColorStruct color{};
    // Stays -1 when no single colour can be read, for instance with several objects selected.
    int32_t index = -1;
    if (GetColorPopupValue(box, 1, &color))
        index = FindColorSetEntry(&color, set, 1);
    ColorFindRequest request{set, &index, 0};
    if (SendToolMessage(tool, &request, kFindColorMessage, 0) == 0)
        return;
    // Fetched again after the tool has run, so that index is checked against the set in force now.
    set = GetCurrentColorSet();
    if (set == nullptr || index < 0 || index >= set->count)
        return;
    ColorStruct found{};
    if (GetColorSetEntry(set, index, &found, 1) == 0)
        return;
    SetColorPopupValue(box, 0, &found);
    if (!scroll)
        return;
    ScrollCellToTop(content, static_cast<int16_t>(index + 1));
    FreePaletteDrawCache();
    InvalidateRect(content, nullptr, FALSE);
}

void RunCustomColor(HWND content)
{
    int16_t tool = ColorEditorTool();
    HWND box = ColorsFirstBox(content);
    if (tool < 0 || box == 0) {
        MessageBeep(0);
        return;
    }
    ColorStruct color{};
    // Several selected objects have no common colour and this read fails; the current colour then
    // gives the tool a starting value.
    if (!GetColorPopupValue(box, 1, &color))
        GetColorPopupValue(box, 0, &color);
    if (SendToolMessage(tool, &color, kEditColorMessage, 0) == 0)
        return;
    KeepNameInRecord(&color);
    SetColorPopupValue(box, 0, &color);
}
