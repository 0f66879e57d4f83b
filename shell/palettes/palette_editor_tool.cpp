// The attribute palettes' editor tools.
#include "shell/palettes/palette_editor_tool.h"

#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "shell/palettes/toolbox.h"

LRESULT EditorToolItemText(FourCharCode code, LPARAM buffer)
{
    // FindToolIndex answers below zero for a tool that is not loaded; that case and a missing
    // buffer stop here with 0.
    if (buffer == 0 || FindToolIndex(code) < 0)
        return 0;
    return GetHookedMenuItemText(code, reinterpret_cast<char*>(buffer));
}

LRESULT OpenEditorTool(FourCharCode code)
{
    RunToolEditor(FindToolIndex(code));
    return 1;
}
