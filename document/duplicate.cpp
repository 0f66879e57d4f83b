// DuplicateObject and the Duplicate command.
#include "document/duplicate.h"

#include <cstring>
#include <vector>

#include "core/alerts.h"
#include "core/app_globals.h"
#include "core/cursors.h"
#include "core/extended.h"
#include "core/services.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/document_state.h"
#include "document/groups.h"
#include "document/guides.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_disposal.h"
#include "document/object_pen.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/undo_record.h"
#include "render/document_draw.h"
#include "render/view_mapping.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/pointedit/point_edit_mode.h"
#include "win/system.h"

namespace {

constexpr int32_t kVarDrawingDeadline = 31;
constexpr int32_t kVarUndoKind = 74;
constexpr int32_t kVarUndoCopyObject = 75;
constexpr int32_t kVarUndoTime = 100;
constexpr int32_t kVarDuplicateOffsetH = 130;
constexpr int32_t kVarDuplicateOffsetV = 131;
constexpr int32_t kVarGridSpacing = 140;
// Source and copy at the head of the chain of attached objects now being copied; both are -1 while
// no head is set.
constexpr int32_t kVarTopSource = 181;
constexpr int32_t kVarTopCopy = 182;
// When not 0, a copy keeps its source's locked flag and zIndex; otherwise it is unlocked and takes
// a place of its own.
constexpr int32_t kVarExactCopy = 226;
constexpr int32_t kVarRedrawFlags = 40;
constexpr int32_t kUndoCopiesBeingMade = 56;
constexpr int32_t kDuplicateFailedAlert = 81;
constexpr int32_t kDuplicateFailedLocation = -20001;
constexpr int32_t kMemFullErr = -108;
// Bounds the recursion of CopyObject: each nested copy adds one entry to gCopies, and at 512
// entries the next copy answers -1.
constexpr size_t kMaxCopyDepth = 512;
constexpr int32_t kToolMsgExternalCopied = 31;
constexpr int32_t kToolMsgExternalPartCopied = 63;
constexpr int32_t kToolMsgCodeObjectCopied = 152;
constexpr int32_t kToolMsgDuplicateBegins = 166;
constexpr int32_t kToolMsgDuplicateMade = 167;
constexpr int32_t kToolMsgDuplicateEnds = 168;
constexpr uint32_t kCap2FollowsDuplicate = 0x10;

// The tool named by the source's code hears of the copy: (copy, source) in
// one long, or for a part of an external object the four ids of the call.
void TellToolOfCopy(int16_t source, int16_t copy)
{
    uint32_t code = GetObjectRecord(source)->toolCode;
    if (code == 0)
        return;
    int16_t tool = FindToolIndex(code);
    if (tool < 0)
        return;
    // Copy 7 of source 3 gives 0x00070003. The casts to 16 bits keep a negative source from
    // spreading its sign into the copy's half.
    intptr_t pair = static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(copy)) << 16)
                                          | static_cast<uint16_t>(source));
    if (GetObjectRecord(source)->kind != kKindExternal) {
        SendToolMessage(tool, nullptr, kToolMsgCodeObjectCopied, pair);
        return;
    }
    if (GetAppGlobalShort(kVarTopCopy) == copy) {
        SendToolMessage(tool, nullptr, kToolMsgExternalCopied, pair);
        return;
    }
    // The order is top source, source, top copy, copy. The array is on the stack, so the tool can
    // use it only during the call.
    int16_t ids[4] = {GetAppGlobalShort(kVarTopSource), source, GetAppGlobalShort(kVarTopCopy), copy};
    SendToolMessage(tool, nullptr, kToolMsgExternalPartCopied, reinterpret_cast<intptr_t>(ids));
}

void TellDuplicateTools(int32_t message, int16_t d)
{
    BroadcastToolMessage(message, 2, kCap2FollowsDuplicate, nullptr, d);
}

// The sources being copied, outermost first, with their copies: a link that
// leads back to one of them names its copy instead of copying it again.
struct CopyInProgress {
    int16_t source;
    int16_t copy;
};
// Works as a stack: CopyObject pushes its pair before it descends and pops it on each way out
// after that. An object whose copy is finished is no longer found here.
std::vector<CopyInProgress> gCopies;

// Selection count at the last check that found another undo kind or count. It is one value for the
// program, not part of a document's record.
int16_t gLastDuplicateCount = 0;

bool ExactCopy()
{
    return GetAppGlobalShort(kVarExactCopy) != 0;
}

int16_t CopyInProgressFor(int16_t source)
{
    for (const CopyInProgress& c : gCopies) {
        if (c.source == source)
            return c.copy;
    }
    return 0;
}

int16_t CopyObject(int16_t object);

// A copy of an object held outside the layers (linked, companion, effect or
// attached): made, then taken out of the layer lists. 0 for none, -1 failed.
int16_t CopyOwned(int16_t owned)
{
    if (owned == 0)
        return 0;
    // With A linked to B and B linked back to A, copying A starts B, and B's link finds A still in
    // progress and gets A's copy. Without this the two would copy each other until the depth
    // limit. The copy found is left alone here, since the call that began it still has to finish
    // it.
    int16_t pending = CopyInProgressFor(owned);
    if (pending != 0)
        return pending;
    int16_t copy = CopyObject(owned);
    if (copy < 0)
        return -1;
    RemoveObjectFromLayer(copy);
    return copy;
}

// Fills c with copies of the children in their order. The list starts at 10 bytes, a count word
// and room for four ids, with the count set to 0 before anything is added. On failure the children
// already added stay in c, and the caller disposes them together with it.
bool CopyChildren(int16_t object, int16_t c)
{
    if (AllocObjectData(c, 10) != 1)
        return false;
    WriteListWord(GetObjectDataPtr(c), 0, 0);
    int16_t count = GetChildObject(object, -1);
    for (int16_t i = 0; i < count; ++i) {
        int16_t child = GetChildObject(object, i);
        // Each child starts an attached chain of its own, so the top pair is set to -1 for it and
        // the container's pair is put back afterwards, also when the copy failed.
        int16_t topSource = GetAppGlobalShort(kVarTopSource);
        int16_t topCopy = GetAppGlobalShort(kVarTopCopy);
        SetAppGlobalShort(kVarTopSource, -1);
        SetAppGlobalShort(kVarTopCopy, -1);
        int16_t copy = CopyObject(child);
        SetAppGlobalShort(kVarTopSource, topSource);
        SetAppGlobalShort(kVarTopCopy, topCopy);
        if (copy < 0)
            return false;
        if (!ExactCopy())
            GetObjectRecord(copy)->zIndex = i;
        AddObjectToContainer(c, copy);
        // The count shows whether the child went in: after adding child 2 it has to be 3. A copy
        // that did not get in belongs to no list, so it is disposed here rather than with c.
        if (GetChildObject(c, -1) != i + 1) {
            DisposeObject(copy);
            return false;
        }
    }
    return true;
}

bool CopyData(int16_t object, int16_t c)
{
    uint32_t size = GetObjectRecord(object)->dataSize;
    if (AllocObjectData(c, static_cast<int32_t>(size)) != 1)
        return false;
    // The allocation may have moved the source's bytes.
    const void* from = GetObjectDataPtr(object);
    void* to = GetObjectDataPtr(c);
    if (!from || !to)
        return false;
    std::memcpy(to, from, size);
    return true;
}

int16_t Fail(int16_t c)
{
    DisposeObject(c);
    return -1;
}

// Copies one object with everything it owns and answers the new number, or -1 with nothing left
// behind. The order is record, then children or data, then the linked, companion and effect
// objects, then the tool message, and last the attached chain. Records are looked up again by
// number after each step that may allocate, because the object table can move.
int16_t CopyObject(int16_t object)
{
    if (object < 0 || !IsObjectIdInUse(object) || GetObjectRecord(object)->kind == kKindFree)
        return -1;
    if (gCopies.size() >= kMaxCopyDepth)
        return -1;
    PreOperationHook();
    SpinBusyCursor();
    int16_t c = NewObjectId();
    if (c < 0) {
        PostOperationHook();
        return -1;
    }
    // The new object's own zIndex is read now, as the copy of the whole record overwrites it.
    int16_t ownSlot = GetObjectRecord(c)->zIndex;
    std::memcpy(GetObjectRecord(c), GetObjectRecord(object), sizeof(ObjectRecord));
    ObjectRecord* r = GetObjectRecord(c);
    // The copied record still names the source's data and owned objects. These fields are cleared
    // before anything can fail, or disposing c would release what belongs to the source.
    r->dataSize = 0;
    r->dataOffset = 0;
    r->dataBlock = 0;
    r->linked = 0;
    r->companion = 0;
    r->effectData = 0;
    r->nextAttached = 0;
    r->parent = 0;
    if (!ExactCopy()) {
        r->flags = static_cast<uint16_t>(r->flags & ~kObjectLocked);
        r->zIndex = ownSlot;
    }
    // Pushed before any child or owned object is copied, so that links back to this object can be
    // resolved.
    gCopies.push_back({object, c});
    bool done = true;
    if (GetObjectRecord(object)->kind == kKindContainer) {
        done = CopyChildren(object, c);
        if (done && ExactCopy())
            GetObjectRecord(c)->zIndex = GetObjectRecord(object)->zIndex;
    } else if (GetObjectRecord(object)->dataSize != 0 && !CopyData(object, c)) {
        // The record still has the source's kind although its data never arrived, so it becomes a
        // plain rectangle before it is disposed.
        GetObjectRecord(c)->kind = kKindRectangle;
        gCopies.pop_back();
        DisposeObject(c);
        // While undo copies are being made, the failure is reported only through the result,
        // without an alert.
        if (GetAppGlobalLong(kVarUndoTime) != kUndoCopiesBeingMade)
            AlertOutOfMemory();
        PostOperationHook();
        return -1;
    }
    // Each copy is stored in its field at once, so that a failure disposes it
    // with c.
    int16_t ObjectRecord::*const fields[3] = {&ObjectRecord::linked, &ObjectRecord::companion,
                                               &ObjectRecord::effectData};
    for (int i = 0; i < 3 && done; ++i) {
        int16_t copy = CopyOwned(GetObjectRecord(object)->*fields[i]);
        done = copy >= 0;
        if (done)
            GetObjectRecord(c)->*fields[i] = copy;
    }
    if (done) {
        // The first object of a chain becomes its top and the attached ones after it find the pair
        // set. For A with B attached, A's message carries A as the top itself, B's names A and A's
        // copy as the top, and B, having nothing attached, sets the pair back to -1.
        if (GetAppGlobalShort(kVarTopCopy) == -1) {
            SetAppGlobalShort(kVarTopSource, object);
            SetAppGlobalShort(kVarTopCopy, c);
        }
        TellToolOfCopy(object, c);
        int16_t next = GetObjectRecord(object)->nextAttached;
        if (next != 0) {
            int16_t copy = CopyOwned(next);
            done = copy >= 0;
            if (done)
                GetObjectRecord(c)->nextAttached = copy;
        } else {
            SetAppGlobalShort(kVarTopSource, -1);
            SetAppGlobalShort(kVarTopCopy, -1);
        }
    }
    // A failed copy below that led back to c has disposed it already.
    if (GetObjectRecord(c)->kind == kKindFree)
        done = false;
    gCopies.pop_back();
    PostOperationHook();
    if (done)
        return c;
    // If B's copy already links to A's copy and B then fails, disposing B's copy can take A's with
    // it. A free record therefore must not be disposed a second time.
    return GetObjectRecord(c)->kind == kKindFree ? -1 : Fail(c);
}

// A default offset is at least one grid step and falls on whole pixels.
Fixed DefaultOffset(int32_t variable, bool horizontal)
{
    Fixed offset = static_cast<Fixed>(GetAppGlobalLong(variable));
    long double grid = LoadExtended80(AppGlobalAddress(kVarGridSpacing));
    // With a grid of 18 and a stored offset of 9 the copy moves by 18; with no grid (0) it moves
    // by 9. The trip to window lengths and back then rounds the result to pixels.
    if (grid > 0 && Fix2X(offset) < grid)
        offset = X2Fix(grid);
    if (horizontal)
        return WindowLengthToDocH(DocLengthToWindowH(offset));
    return WindowLengthToDocV(DocLengthToWindowV(offset));
}

// Repeats the user's last move: if the remembered source had its left edge at 100 and its copy now
// stands at 130, d moves 30 to the right. Without a remembered copy still in use, the default
// offsets apply.
void OffsetDuplicate(int16_t d, int16_t previous, const LongRect& previousSource)
{
    if (previous != 0 && IsObjectIdInUse(previous)) {
        LongRect moved;
        GetObjectLongRect(&moved, previous);
        OffsetObject(d, moved.left - previousSource.left, moved.top - previousSource.top);
        LongRect r;
        GetObjectLongRect(&r, d);
        // A copy that would lie wholly left of or above the origin is brought back so that its far
        // edge is at 5: a right edge of -20 is moved by 25.
        Fixed dh = r.right < 0 ? 5 * 65536 - r.right : 0;
        Fixed dv = r.bottom < 0 ? 5 * 65536 - r.bottom : 0;
        if (dh != 0 || dv != 0)
            OffsetObject(d, dh, dv);
        return;
    }
    OffsetObject(d, DefaultOffset(kVarDuplicateOffsetH, true), DefaultOffset(kVarDuplicateOffsetV, false));
}

// The copies of this duplicate join the undo copy object's list, so that
// undoing the step removes every copy of the sequence.
void NoteCopiesForUndo(int16_t d, bool newSequence)
{
    int16_t undoCopy = GetAppGlobalShort(kVarUndoCopyObject);
    if (undoCopy < 2 || !IsObjectIdInUse(undoCopy))
        return;
    // The undo copy object is normally a rectangle. It is a container only while its data is used
    // as a list of ids, so that the child functions accept it, and it is set back at the end.
    GetObjectRecord(undoCopy)->kind = kKindContainer;
    void* list = GetObjectDataPtr(undoCopy);
    if (newSequence && list && GetObjectRecord(undoCopy)->dataSize >= 2)
        WriteListWord(list, 0, 0);
    int16_t count = GetChildObject(d, -1);
    for (int16_t i = 0; i < count; ++i) {
        InsertObject(undoCopy, GetChildObject(d, i), kInsertAppend);
        SpinBusyCursor();
    }
    GetObjectRecord(undoCopy)->kind = kKindRectangle;
}

// Takes the copies of d out of the undo copy object's list again.
void ForgetCopiesForUndo(int16_t d)
{
    int16_t undoCopy = GetAppGlobalShort(kVarUndoCopyObject);
    if (undoCopy < 2 || !IsObjectIdInUse(undoCopy))
        return;
    void* list = GetObjectDataPtr(undoCopy);
    uint32_t size = GetObjectRecord(undoCopy)->dataSize;
    if (!list || size < 2)
        return;
    int32_t count = static_cast<uint16_t>(ReadListWord(list, 0));
    // The count is limited to what the data can hold: 10 bytes are five words, the count and at
    // most four ids.
    if (count > static_cast<int32_t>(size / 2) - 1)
        count = static_cast<int32_t>(size / 2) - 1;
    int16_t copies = GetChildObject(d, -1);
    // Ids are moved down in place: removing 9 from 7, 9, 8 leaves 7, 8 and a count of 2. The write
    // position never passes the read position, so no unread id is lost.
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        int16_t id = ReadListWord(list, 1 + i);
        bool copy = false;
        for (int16_t j = 0; j < copies && !copy; ++j)
            copy = GetChildObject(d, j) == id;
        if (!copy)
            WriteListWord(list, 1 + kept++, id);
    }
    WriteListWord(list, 0, static_cast<int16_t>(kept));
}

// A duplicate that could not join the selection is taken back whole: the
// copies leave the undo step and go, and the originals stay selected.
void TakeBackDuplicate(int16_t d, bool newSequence)
{
    if (IsDescendantOf(kSelectionObject, d))
        RemoveFromContainer(d, kSelectionObject);
    // Has to run before d is disposed, because the ids to remove are read from d's children. The
    // undo step itself is cleared only if this duplicate began it; otherwise the earlier copies
    // stay in it.
    ForgetCopiesForUndo(d);
    if (newSequence)
        ClearUndo();
    DisposeObject(d);
}

// The copies snap to the grid (and not to the guides, whose display is off
// for the moment); holding Tab skips it.
void SnapDuplicateToGrid(int16_t d)
{
    DocumentState& doc = TheDocumentState();
    int16_t guides = doc.guidesOn;
    doc.guidesOn = 0;
    SnapObjectToGuides(d);
    TheDocumentState().guidesOn = guides;
}

} // namespace

int16_t DuplicateObject(int16_t object)
{
    if (object < 0)
        return -1;
    return CopyObject(object);
}

// Answers 0 only if the current undo step is a duplicate, the selection count is unchanged, and
// the first ids in the undo copy's list equal the selection in the same order. A list starting 7,
// 8 matches the selection 7, 8 but not 8, 7. It relies on a duplicate leaving its copies selected.
int16_t IsNewDuplicateSequence()
{
    int16_t n = CountSelected();
    if (GetAppGlobalShort(kVarUndoKind) != kUndoDuplicate || n != gLastDuplicateCount) {
        gLastDuplicateCount = n;
        return 1;
    }
    int16_t undoCopy = GetAppGlobalShort(kVarUndoCopyObject);
    if (undoCopy < 2 || !IsObjectIdInUse(undoCopy))
        return 1;
    uint8_t kind = GetObjectRecord(undoCopy)->kind;
    GetObjectRecord(undoCopy)->kind = kKindContainer;
    int16_t answer = GetChildObject(undoCopy, -1) < n ? 1 : 0;
    for (int16_t i = 0; i < n && answer == 0; ++i) {
        if (GetChildObject(undoCopy, i) != GetSelectedObject(i))
            answer = 1;
    }
    GetObjectRecord(undoCopy)->kind = kind;
    return answer;
}

// Copies the selection object as a container, so one call yields a group d holding all the copies.
// The group is offset and snapped as a whole, then dissolved into the selection, and the originals
// are taken out.
void DuplicateSelection()
{
    ReturnToObjectSelection();
    int32_t deadline = static_cast<int32_t>(GetTickCount() + 20);
    std::memcpy(AppGlobalAddress(kVarDrawingDeadline), &deadline, 4);
    if (GetSelectionState() == kSelectionNone || CountSelected() == 0)
        return;
    SetAppGlobalShort(kVarTopSource, -1);
    SetAppGlobalShort(kVarTopCopy, -1);
    TellDuplicateTools(kToolMsgDuplicateBegins, 0);
    int16_t d = DuplicateObject(kSelectionObject);
    TellDuplicateTools(kToolMsgDuplicateMade, d);
    if (d < 0) {
        AlertByNumber(kDuplicateFailedAlert, kMemFullErr, kDuplicateFailedLocation);
        TellDuplicateTools(kToolMsgDuplicateEnds, d);
        return;
    }
    // Asked before BeginUndo, since the answer depends on the undo kind and undo copy of the
    // previous step.
    bool fresh = IsNewDuplicateSequence() == 1;
    if (fresh)
        BeginUndo(kUndoDuplicate);
    NoteCopiesForUndo(d, fresh);

    int16_t previous = RememberedDuplicate();
    LongRect previousSource;
    RememberedDuplicateSource(&previousSource);
    LongRect source;
    GetObjectLongRect(&source, GetSelectedObject(0));
    // The originals are listed now because after the group is dissolved the selection holds both
    // them and the copies.
    std::vector<int16_t> originals;
    for (int16_t i = 0; i < CountSelected(); ++i)
        originals.push_back(GetSelectedObject(i));

    OffsetDuplicate(d, previous, previousSource);
    SnapDuplicateToGrid(d);
    // Read while d still has its children. This copy and the rectangle of the first selected
    // original form the pair from which the next duplicate works out its offset.
    int16_t first = GetChildObject(d, 0);
    InvalidateObject(d);
    // The copies join the selection before the originals leave it: the one
    // step that needs memory comes while the duplicate can still be taken
    // back whole, leaving the originals selected.
    RedrawSelectionHandles();
    if (DissolveGroup(d) != 0) {
        TakeBackDuplicate(d, fresh);
        RedrawSelectionHandles();
        AlertByNumber(kDuplicateFailedAlert, kMemFullErr, kDuplicateFailedLocation);
        TellDuplicateTools(kToolMsgDuplicateEnds, d);
        return;
    }
    SetMultiLayerSelection(false);
    RemoveEachFromContainer(originals, kSelectionObject);
    // Stays 0 until the selection is set and drawn, so whatever runs in between finds no
    // remembered duplicate; the first copy is recorded after that.
    SetRememberedDuplicate(0);
    SetRememberedDuplicateSource(&source);
    SetSelectionState(kSelectionObjects);
    if (!AllSelectedInPointEdit()) {
        // The copies lie on top: drawing them over the rest is enough.
        DrawObjectOnPages(kSelectionObject);
        SetAppGlobalShort(kVarRedrawFlags, static_cast<int16_t>(GetAppGlobalShort(kVarRedrawFlags) | 1));
    }
    RedrawObject(kSelectionObject);
    RedrawSelectionHandles();
    SetRememberedDuplicate(first);
    TellToolsSelectionChanged();
    TellDuplicateTools(kToolMsgDuplicateEnds, d);
}
