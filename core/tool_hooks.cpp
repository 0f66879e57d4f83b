// The tool host's named hooks: nothing to do in this program.
#include "core/tool_hooks.h"

int16_t StartupProgressHook()
{
    return 0;
}

void ErrorReportHook(int32_t errorClass, int32_t problem, int32_t error, int32_t location)
{
    (void)errorClass;
    (void)problem;
    (void)error;
    (void)location;
}

int16_t CommandIdInUseHook(int16_t commandId)
{
    (void)commandId;
    return 0;
}

void MenuTextHook(char* text, int16_t flag)
{
    (void)text;
    (void)flag;
}
