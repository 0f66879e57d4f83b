// Outline view: port and hook patches for one drawing pass.
#include "render/outline_view.h"

#include "core/app_globals.h"
#include "document/object_table.h"
#include "render/draw_hooks.h"
#include "render/port_procs.h"

namespace {

// Non-null while the patches are installed.
HookBeginObjectProc gSavedBeginObject = nullptr;
HookApplyPenProc gSavedApplyPen = nullptr;
// The copy the save made: its slots are the procedures current before.
PortProcTable* gSavedPortProcs = nullptr;

constexpr int16_t kVerbFrame = 1;
constexpr int16_t kVerbFills = 2 | 4;
constexpr uint8_t kSolidPattern[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

bool DrawingComposite()
{
    return GetAppGlobalShort(kAppGlobalDrawingComposite) != 0;
}

bool IsTextObject(int16_t object)
{
    return CurrentObjectTableBase() && IsObjectIdInUse(object) && GetObjectRecord(object)->kind == kKindText;
}

} // namespace

void SetOutlineViewFlag(int16_t on)
{
    SetAppGlobalShort(kAppGlobalWireFrame, on ? 1 : 0);
}

bool OutlineViewOn()
{
    return gSavedBeginObject != nullptr;
}

void OutlinePenSize(Fixed, Fixed)
{
    if (gSavedPortProcs)
        gSavedPortProcs->setPenSize(1, 1);
}

void OutlinePenPatternBits(const uint8_t*)
{
    if (gSavedPortProcs)
        gSavedPortProcs->setPenPatternBits(kSolidPattern);
}

void OutlinePenPatternIndex(int16_t)
{
    OutlinePenPatternBits(nullptr);
}

int16_t OutlineBeginObject(int16_t object)
{
    if (!gSavedBeginObject)
        return 0;
    int16_t verb = gSavedBeginObject(object);
    if (IsTextObject(object))
        return verb;
    verb = static_cast<int16_t>(verb & ~kVerbFills);
    if (!DrawingComposite())
        verb = static_cast<int16_t>(verb | kVerbFrame);
    return verb;
}

int16_t OutlineApplyObjectPen(int16_t verb, int16_t object)
{
    if (!gSavedApplyPen)
        return 0;
    int16_t result = gSavedApplyPen(static_cast<int16_t>(verb & ~kVerbFills), object);
    if (PortProcTable* procs = LivePortProcs())
        procs->resetState();
    if (DrawingComposite() && (verb & kVerbFrame))
        result = static_cast<int16_t>(result | kVerbFrame);
    return result;
}

void BeginOutlineView()
{
    DrawHookTable* hooks = LiveDrawHooks();
    if (gSavedBeginObject || !hooks || !hooks->beginObject || !hooks->applyObjectPen)
        return;
    PortProcTable* procs = SavePortProcs();
    if (!procs)
        return;
    gSavedPortProcs = procs->link;
    gSavedBeginObject = hooks->beginObject;
    gSavedApplyPen = hooks->applyObjectPen;
    procs->setPenSize = &OutlinePenSize;
    procs->setPenPatternBits = &OutlinePenPatternBits;
    procs->setPenPatternIndex = &OutlinePenPatternIndex;
    SetPortNoOp(procs->setForeColor);
    SetPortNoOp(procs->setBackColor);
    hooks->beginObject = &OutlineBeginObject;
    hooks->applyObjectPen = &OutlineApplyObjectPen;
}

void EndOutlineView()
{
    if (!gSavedBeginObject)
        return;
    if (DrawHookTable* hooks = LiveDrawHooks()) {
        hooks->beginObject = gSavedBeginObject;
        hooks->applyObjectPen = gSavedApplyPen;
    }
    gSavedBeginObject = nullptr;
    gSavedApplyPen = nullptr;
    gSavedPortProcs = nullptr;
    RestorePortProcs();
}
