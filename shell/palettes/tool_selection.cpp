#include "shell/palettes/tool_selection.h"

#include "core/app_globals.h"
#include "core/four_char_code.h"
#include "core/tool_interface.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/selection.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "win/user.h"

namespace {

constexpr int32_t kToolMsgToolChanged = 21;
constexpr uint32_t kCap1ToldWhenCurrent = 0x80;

constexpr int32_t kVarCurrentTool = 6;
constexpr int32_t kVarPreviousTool = 329;

constexpr uint16_t kGroupToolbox = 1;
constexpr uint16_t kGroupPaint = 2;
constexpr uint16_t kGroupObject = 3;
constexpr uint16_t kGroupEffect = 4;
constexpr uint16_t kAlignItem = 15;
// Paint items 1 to 8 are the built-in paint tools.
constexpr int16_t kFirstModulePaintItem = 9;
constexpr int16_t kSelectionTool = 1;
// Palettes of tool buttons: grid lines, inverted marks, tool-button behaviour.
constexpr int16_t kToolPaletteFlags = 0x62;

uint16_t ButtonId(uint16_t group, int32_t item)
{
    return static_cast<uint16_t>(group << kButtonGroupShift | (item & kButtonItemMask));
}

bool ToldWhenCurrent(int16_t index)
{
    const ToolRecord* record = ToolRecordAt(index);
    return record && (record->descriptor.capability[1] & kCap1ToldWhenCurrent);
}

// The tool's own floating palettes of tool buttons show the cell the tool
// names current.
void MarkToolPaletteCells(uint32_t code)
{
    for (HWND w = FirstFloatWindow(); w != 0; w = NextFloatWindow(w)) {
        if (static_cast<uint32_t>(GetWindowLong(w, kFloatLongPaletteId)) != code)
            continue;
        HWND content = FloatContentWindow(w);
        PaletteLayout layout{};
        GetPaletteWindowWords(content, &layout);
        if (content == 0 || (layout.flags & kToolPaletteFlags) != kToolPaletteFlags
            || layout.cellWidth != kToolCellWidth || layout.cellHeight != kToolCellHeight)
            continue;
        MarkPaletteCell(content, static_cast<int16_t>(SendMessage(content, kPaletteFirstHighlight, 0, 0)));
    }
}

} // namespace

void MarkPaletteCell(HWND content, int16_t cell)
{
    if (content == 0)
        return;
    SendMessage(content, kPaletteMark, static_cast<WPARAM>(cell), 0);
    PaletteLayout layout{};
    GetPaletteWindowWords(content, &layout);
    layout.value = cell;
    SetPaletteLayout(content, &layout);
}

uint16_t ButtonIdForToolIndex(int16_t index)
{
    if (index < 0 || index >= ToolCount())
        return 0;
    const ToolGroupEnds ends = GetToolGroupEnds();
    if (index < ends.group1)
        return ButtonId(kGroupEffect, index + 1);
    if (index < ends.group2)
        return ButtonId(kGroupObject, index - ends.group1 + 1);
    if (index < ends.group3)
        return ButtonId(kGroupPaint, index - ends.group2 + kFirstModulePaintItem);
    return 0;
}

int16_t ToolIndexForButton(uint16_t id)
{
    const uint16_t group = id >> kButtonGroupShift;
    const int32_t item = id & kButtonItemMask;
    const ToolGroupEnds ends = GetToolGroupEnds();
    switch (group) {
    case kGroupToolbox:
        return item == kAlignItem ? FindToolIndex(FourCharCodeOf("Alin")) : static_cast<int16_t>(-1);
    case kGroupObject:
        if (item >= 1 && item <= ends.group2 - ends.group1)
            return static_cast<int16_t>(ends.group1 + item - 1);
        return -1;
    case kGroupEffect:
        if (item >= 1 && item <= ends.group1)
            return static_cast<int16_t>(item - 1);
        return -1;
    case kGroupPaint:
        if (item >= kFirstModulePaintItem && item <= ends.group3 - ends.group2 + 8)
            return static_cast<int16_t>(ends.group2 + item - kFirstModulePaintItem);
        return -1;
    default:
        return -1;
    }
}

void MakeToolCurrent(int16_t number, uint32_t code)
{
    if (code != 0)
        MarkToolPaletteCells(code);
    const int16_t old = GetAppGlobalShort(kVarCurrentTool);
    const intptr_t change = static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(number))
                                                  | static_cast<uint32_t>(static_cast<uint16_t>(old)) << 16);
    void* data = reinterpret_cast<void*>(static_cast<uintptr_t>(code));
    if (code != 0) {
        const uint32_t previous = static_cast<uint32_t>(GetAppGlobalLong(kAppGlobalCurrentToolCode));
        int16_t tool = FindToolIndex(code);
        if (ToldWhenCurrent(tool))
            SendToolMessage(tool, data, kToolMsgToolChanged, change);
        int16_t before = previous != 0 ? FindToolIndex(previous) : static_cast<int16_t>(-1);
        if (ToldWhenCurrent(before))
            SendToolMessage(before, data, kToolMsgToolChanged, change);
    }
    BroadcastToolMessage(kToolMsgToolChanged, 0, kCap0ToolChanged, data, change);
    if (old != kSelectionTool)
        SetAppGlobalShort(kVarPreviousTool, old);
    SetAppGlobalShort(kVarCurrentTool, number);
    if (code != 0)
        SetAppGlobalLong(kAppGlobalCurrentToolCode, static_cast<intptr_t>(code));
}

int32_t CommitModuleToolButton(uint16_t id)
{
    const int16_t index = ToolIndexForButton(id);
    const ToolRecord* record = ToolRecordAt(index);
    if (!record)
        return 0;
    const uint32_t code = record->descriptor.code;
    // (The button's highlight moves here, with the toolbox window.)
    // ActivateToolModule already records the new code; the change is told to
    // the module tool that was current until now, so its code is kept for
    // MakeToolCurrent.
    const intptr_t previous = GetAppGlobalLong(kAppGlobalCurrentToolCode);
    int16_t mode = ActivateToolModule(index);
    SetAppGlobalLong(kAppGlobalCurrentToolCode, previous);
    if (mode == 0)
        mode = kModuleToolNumber;
    MakeToolCurrent(mode, code);
    const uint16_t group = id >> kButtonGroupShift;
    if (group == kGroupPaint || group == kGroupObject)
        DeselectAll();
    // (The after-change step follows here: paint selection, text editing,
    // line continuation and alignment feedback come with their tools.)
    return 1;
}

void SelectToolByCode(uint32_t code)
{
    // A code names a module tool, so its button is always one the module-tool
    // handler answers; the button dispatch of the built-in tools comes with
    // the toolbox.
    const uint16_t id = ButtonIdForToolIndex(FindToolIndex(code));
    if (id != 0)
        CommitModuleToolButton(id);
}
