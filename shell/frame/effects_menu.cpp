// Effects menu commands.
#include "shell/frame/effects_menu.h"

#include "core/alerts.h"
#include "core/app_globals.h"
#include "core/tool_objects.h"
#include "document/document_state.h"
#include "document/groups.h"
#include "document/duplicate.h"
#include "document/object_helpers.h"
#include "document/object_pen.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/selection_lock.h"
#include "document/undo_record.h"
#include "paint/float_selection.h"
#include "paint/paint_effects.h"
#include "paint/paint_mode.h"
#include "paint/paint_mode_commands.h"
#include "render/default_service_procs.h"
#include "render/document_draw.h"
#include "render/draw_hooks.h"
#include "shapes/effects/effect_frame.h"
#include "shapes/effects/effect_objects.h"
#include "shapes/effects/effect_state.h"
#include "shapes/effects/path_conversion.h"
#include "shapes/effects/flip.h"
#include "shapes/effects/rotate90.h"
#include "shapes/effects/rotation.h"
#include "shapes/effects/rotation_state.h"
#include "shapes/geometry/area_length.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/pointedit/point_edit_mode.h"
#include "shell/frame/menu_numbers.h"
#include "shell/palettes/tool_selection.h"
#include "text/text_edit.h"
#include "win/user_rect.h"

namespace {

constexpr int32_t kVarUndoTime = 100;
constexpr int32_t kVarChangeCounter = 58;
// Any one of these bits asks for a copy: both places that use the mask test it for non-zero, not
// for equality.
constexpr uint16_t kCopyModifiers = 0x818;
constexpr int16_t kUndoNewObjects = 5;
constexpr int16_t kUndoTransform = 12;
constexpr uint16_t kOtherItem = 7;
constexpr int16_t kSelectionToolNumber = 1;

// A result of 0 from CheckFreeMemory means there is room. When there is not, a pending undo can be
// traded for memory, but the command goes on only if the user agrees and a second check then
// succeeds.
bool MemoryAvailable()
{
    SetAppGlobalLong(kVarUndoTime, 0);
    if (CheckFreeMemory() == 0)
        return true;
    // Only a pending undo can be given up for the memory it holds.
    DocumentState& doc = TheDocumentState();
    if (doc.undoKind == kUndoNone || AskContinueWithoutUndo() == 0)
        return false;
    // The kind is noted before ClearUndo runs, while undoKind still tells what is being given up.
    doc.undoRefusedKind = doc.undoKind;
    ClearUndo();
    return CheckFreeMemory() == 0;
}

// Drops any pending undo and begins none of its own. The selection is invalidated while the
// effects still apply, so the area they covered is repainted too; the bounds are then worked out
// again because the reverted objects may cover a different area.
void RemoveEffects()
{
    if (CountSelected() == 0)
        return;
    ClearUndo();
    RecalcGroupBounds(kSelectionObject);
    InvalidateObject(kSelectionObject);
    DisposeEffectFrame();
    RedrawSelectionHandles();
    for (int16_t i = 0; i < CountSelected(); ++i)
        RevertObjectEffect(GetSelectedObject(i));
    RecalcGroupBounds(kSelectionObject);
    RedrawObject(kSelectionObject);
    RedrawSelectionHandles();
}

// Reads just the low byte of the command. The "Other" item would fall to 0 here, so
// DoRotateCommand catches it beforehand and takes its angle from the dialog.
int16_t AngleOfItem(uint16_t command)
{
    switch (command & 0xFF) {
    case 1: return 90;
    case 2: return 60;
    case 3: return 45;
    case 4: return 30;
    case 5: return 15;
    default: return 0;
    }
}

// One selected object turned: exact quarter turns where the kind allows.
int16_t RotateOneObject(int16_t object, int16_t angle)
{
    // An unused id counts as nothing to do, not as a failure, so the caller's loop goes on to the
    // next object.
    if (!IsObjectIdInUse(object))
        return 0;
    const ObjectRecord* r = GetObjectRecord(object);
    // Paint objects, external objects and objects in point editing go through RotateObjectBy even
    // for a quarter turn. For the rest, 90 passes 0 and -90 passes 1 to RotateSelection90, while
    // 60 or -45 takes the general path.
    const bool quarter = r->kind != kKindPaint && r->kind != kKindExternal && !(r->flags & kObjectPointEdit);
    if (quarter && (angle == 90 || angle == -90))
        return RotateSelection90(object, angle == -90 ? 1 : 0);
    LongRect frame;
    GetObjectLongRect(&frame, object);
    int16_t result = RotateObjectBy(object, angle, &frame);
    if (result < 0)
        AlertByNumber(147, -108, 0);
    return result;
}

} // namespace

// A result of 0 also covers the cases where nothing starts: an empty floating selection, a
// selection that is not exactly one object, or a refused lock. The paint branch answers 0 whether
// or not its effect began, so a caller cannot tell the two apart.
int16_t BeginInteractiveEffect(int16_t kind, const EventRecord* state)
{
    SetWideOpenClip();
    if (TheDocumentState().mode == kDrawingMode)
        SetCurrentTool(kSelectionToolNumber);
    // In paint editing the floating selection takes the effect through a
    // temporary effect object.
    if (IsPaintMapOpen() != 0) {
        FloatingSelection* selection = FloatingPaintSelection();
        if (selection == nullptr || IsRectEmpty(&selection->pixelBounds))
            return 0;
        BeginUndo(kUndoPaint);
        SetCurrentEffectKind(kind);
        if (BeginPaintSelectionEffect(0, 0) < 0) {
            // The selection stays as it was, drawn again in place.
            RECT area = selection->pixelBounds;
            DrawEditedMapArea(&area);
        } else
            DrawEffectHandles(TheDocumentState().var333);
        return 0;
    }
    if (CountSelected() != 1)
        return 0;
    int16_t object = GetSelectedObject(0);
    if (CheckObjectLocked(object) == kLockRefused)
        return 0;
    RedrawSelectionHandles();
    // The conversion comes before the copy, so a duplicate is made from the converted object.
    ConvertForEffect(object, kind);
    // Only free rotation honours the copy keys; the other kinds act on the object itself, as does
    // a call with a null state.
    const bool copy = kind == kEffectFreeRotate && state && (state->modifiers & kCopyModifiers) != 0;
    if (copy) {
        int16_t duplicate = DuplicateObject(object);
        if (duplicate > 0) {
            ClearSelection();
            AddToSelection(duplicate);
            object = duplicate;
        }
        BeginUndo(kUndoNewObjects);
    } else {
        BeginUndo(kUndoTransform);
    }
    if ((GetObjectRecord(object)->flags & kObjectPointEdit) && FindPointEditIndex(object) < 0)
        LeavePointEdit(object);
    // The previous effect's frame goes first. The kind and the selection state are set before
    // StartSpecialEffect, which gets no kind among its arguments.
    DisposeEffectFrame();
    SetCurrentEffectKind(kind);
    SetSelectionState(kSelectionStateEffect);
    int16_t started = StartSpecialEffect(0, 0, object);
    // Emptying the selection here also makes the count test below skip the handles; other negative
    // results leave the selection and its handles in place.
    if (started == -99)
        ClearSelection();
    if (CountSelected() > 0)
        DrawEffectHandles(object);
    return started;
}

int16_t CheckCanRotate(int16_t object)
{
    if (object < 0)
        return 1;
    int16_t reason = CheckEffectSupport(object);
    if (reason != 0)
        EffectsRefusalAlert(reason == 1 ? 8001 : 8010);
    return reason;
}

void DoEffectsCommand(int16_t item, const EventRecord* state)
{
    if (!MemoryAvailable())
        return;
    SetAppGlobalShort(kVarChangeCounter, static_cast<int16_t>(GetAppGlobalShort(kVarChangeCounter) + 2));
    switch (MenuCommandId(kMenuEffects, item)) {
    case 5891:
        if (CheckCanRotate(kSelectionObject) == 0) {
            NotifyAttachedToolObjects(kSelectionObject);
            BeginInteractiveEffect(kEffectFreeRotate, state);
        }
        break;
    case 5893:
    case 5894:
    case 5895:
        EndTextEdit();
        // The flip is chosen by the item's position less 5, not by its command id: position 6
        // passes 1. Moving the flip items within the menu therefore changes what they do.
        FlipSelection(static_cast<int16_t>(item - 5));
        break;
    case 6142: RemoveEffects(); break;
    default: break;
    }
}

namespace {

// The floating paint selection turned by the angle through its effect
// object; the mask follows the turned rectangle. False when it failed.
bool RotateFloatingSelection(int16_t angle)
{
    DocumentState& doc = TheDocumentState();
    // A positive var333 means an effect object is already at work. Its undo and kind are then left
    // alone, its own frame is used for the turn, and it stays on screen with handles; otherwise
    // the effect object made here is disposed of at the end.
    const bool running = doc.var333 > 0;
    if (!running)
        BeginUndo(kUndoPaint);
    if (!running)
        SetCurrentEffectKind(kEffectFreeRotate);
    BeginPaintSelectionEffect(-1, -1);
    const int16_t effect = doc.var333;
    bool rotated = false;
    if (effect > 0) {
        LongRect frame = RotationFrame();
        if (RotateObjectBy(effect, angle, running ? &frame : nullptr) >= 0) {
            const ObjectRecord* r = GetObjectRecord(effect);
            // The mask starts from the box of the linked object when there is a valid one, because
            // the effect object itself has already been turned by this point.
            int16_t unturned = r->linked > kSelectionObject && IsObjectIdInUse(r->linked) ? r->linked : effect;
            LongRect box;
            GetObjectLongRect(&box, unturned);
            Handle outline = RectToPointBlock(&box);
            if (outline != 0) {
                RotatePointsByCurrentAngle(outline);
                // The document owns one outline handle: the old one is freed before the new one
                // takes its place, and it is kept when no new outline could be made.
                if (doc.effectState != 0)
                    DisposeHandle(doc.effectState);
                doc.effectState = outline;
            }
            rotated = EndPaintSelectionEffect() == 0;
        }
    }
    RefreshPaintView();
    if (!running)
        DisposeSelectionEffect();
    else if (doc.var333 > 0)
        DrawEffectHandles(doc.var333);
    return rotated;
}

} // namespace

void DoRotateCommand(int16_t item, int16_t direction, const EventRecord* state)
{
    FloatingSelection* floating = IsPaintMapOpen() != 0 ? FloatingPaintSelection() : nullptr;
    const bool painting = floating != nullptr && !IsRectEmpty(&floating->pixelBounds);
    // A floating paint selection bypasses the object checks, since it can be turned with no object
    // selected.
    if (!painting && (CountSelected() == 0 || CheckCanRotate(kSelectionObject) != 0))
        return;
    SetAppGlobalLong(kVarUndoTime, 0);
    if (CheckFreeMemory() != 0)
        return;
    const int16_t menu = direction < 0 ? kMenuRotateRight : kMenuRotateLeft;
    const uint16_t command = MenuCommandId(menu, item);
    const int16_t asked = (command & 0xFF) == kOtherItem ? RunRotationSpecDialog(direction < 0 ? -1 : 1)
                                                         : AngleOfItem(command);
    // The direction supplies the sign: 45 under Rotate Right becomes -45, and -30 typed there
    // becomes 30. A cancelled dialog gives 0 and ends the command before any undo is begun.
    const int16_t angle = static_cast<int16_t>(asked * (direction < 0 ? -1 : 1));
    if (angle == 0)
        return;
    NotifyAttachedToolObjects(kSelectionObject);
    if (painting) {
        if (!RotateFloatingSelection(angle))
            AlertByNumber(53, -108, -208001);
        return;
    }
    if (CheckObjectLocked(GetSelectedObject(0)) == kLockRefused)
        return;
    const bool copy = state && (state->modifiers & kCopyModifiers) != 0;
    if (copy) {
        // A single object is duplicated by its own id, several through the selection group; either
        // way the one resulting id becomes the new selection.
        int16_t duplicate = DuplicateObject(CountSelected() == 1 ? GetSelectedObject(0) : kSelectionObject);
        if (duplicate > 0) {
            ClearSelection();
            AddToSelection(duplicate);
        }
        BeginUndo(kUndoNewObjects);
    } else {
        BeginUndo(kUndoTransform);
    }
    InvalidateObject(kSelectionObject);
    RedrawSelectionHandles();
    HookBeginSession();
    // A failure leaves the loop with break, not return, so that the hook session is closed and the
    // objects already turned are redrawn.
    for (int16_t i = 0; i < CountSelected(); ++i) {
        if (RotateOneObject(GetSelectedObject(i), angle) < 0)
            break;
    }
    HookEndSession();
    RecalcGroupBounds(kSelectionObject);
    RedrawObject(kSelectionObject);
    RedrawSelectionHandles();
}

void DoRotateRightCommand(int16_t item, const EventRecord* state)
{
    DoRotateCommand(item, -1, state);
}

void DoRotateLeftCommand(int16_t item, const EventRecord* state)
{
    DoRotateCommand(item, 1, state);
}

void DoSpecialEffectsCommand(int16_t item, const EventRecord* state)
{
    static const int16_t kKinds[] = {kEffectSkew, kEffectDistort, kEffectStretch, kEffectOneSidePerspective,
                                     kEffectTwoSidePerspective};
    const uint16_t command = MenuCommandId(kMenuSpecialEffects, item);
    // Low bytes 1 to 5 map to indexes 0 to 4; a low byte of 0 gives -1 and is refused with the
    // values above 5.
    const int index = (command & 0xFF) - 1;
    if (index < 0 || index >= 5)
        return;
    BeginInteractiveEffect(kKinds[index], state);
}
