// The drag feedback patch over the blend colours and the begin-object hook.
#include "render/blend_hooks_drag.h"

#include "render/blend_hooks.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/port_procs.h"

namespace {

HookBeginObjectProc gSavedBeginObject = nullptr;
PortColorsProc gSavedSetColors = nullptr;

constexpr int16_t kPenModePatternXor = 10;
constexpr int16_t kVerbFrame = 1;

} // namespace

int16_t DragBlendBeginObject(int16_t object)
{
    int16_t verb = gSavedBeginObject ? gSavedBeginObject(object) : 0;
    if (PortProcTable* procs = LivePortProcs())
        procs->setPenMode(kPenModePatternXor);
    return static_cast<int16_t>(verb & kVerbFrame);
}

void InstallDragBlendHooks()
{
    PortProcTable* procs = LivePortProcs();
    DrawHookTable* hooks = LiveDrawHooks();
    DrawPort* port = CurrentPort();
    if (BlendColorsInstalled() || !procs || !hooks || !port)
        return;
    RGBColor greyRgb = {kDragFeedbackGrey, kDragFeedbackGrey, kDragFeedbackGrey};
    ColorStruct grey;
    ColorSpecFromRGB(&greyRgb, &grey);
    gSavedSetColors = procs->setColors;
    InstallBlendColors(&grey, kFixedOne, &grey, kFixedOne);
    Fixed width = port->penWidth, height = port->penHeight;
    procs->resetState();
    procs->setPenSize(width, height);
    procs->setPenMode(kPenModePatternXor);
    gSavedBeginObject = hooks->beginObject;
    hooks->beginObject = &DragBlendBeginObject;
}

void RemoveDragBlendHooks()
{
    RemoveBlendColors();
    gSavedSetColors = nullptr;
    DrawHookTable* hooks = LiveDrawHooks();
    if (hooks && gSavedBeginObject)
        hooks->beginObject = gSavedBeginObject;
    gSavedBeginObject = nullptr;
}

void SuspendBlendHooks(int16_t on)
{
    PortProcTable* procs = LivePortProcs();
    DrawHookTable* hooks = LiveDrawHooks();
    if (!BlendColorsInstalled() || !gSavedBeginObject || !procs || !hooks)
        return;
    if (on) {
        procs->setColors = &BlendSetColors;
        hooks->beginObject = &DragBlendBeginObject;
    } else {
        procs->setColors = gSavedSetColors;
        hooks->beginObject = gSavedBeginObject;
    }
}
