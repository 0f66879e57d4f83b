// The text kinds of the undo record (typing 2, style change 11, justification
// 17, leading 18, and 9, what an Undo of 2 or 11 leaves): the save keeps a
// copy of the edit record's text and styles, and each Undo exchanges the
// record's text and styles with the kept ones, so the next Undo redoes.
#include <cstring>

#include "core/app_globals.h"
#include "document/document_state.h"
#include "document/object_disposal.h"
#include "document/object_helpers.h"
#include "document/object_table.h"
#include "document/undo_internal.h"
#include "document/undo_record.h"
#include "shell/document/document_window.h"
#include "shell/palettes/tool_selection.h"
#include "text/text_edit.h"
#include "text/text_insert.h"
#include "text/text_layout.h"
#include "text/text_record.h"
#include "text/text_selection.h"
#include "text/text_styles.h"
#include "text/text_typing.h"
#include "win/user.h"

namespace {

constexpr int16_t kTextToolNumber = 2;
constexpr int32_t kVarRedrawAtOnce = 231;
// Selecting this far selects the whole text.
constexpr int32_t kWholeText = 32000;

DocumentState& State() { return TheDocumentState(); }

void EmptyTextBuffers()
{
    for (int32_t which : {kUndoListBuffer, kUndoSelectionBuffer, kUndoDataBuffer}) {
        if (UndoBuffer(which) != 0)
            SizeUndoBuffer(which, 0);
    }
}

// Copies the whole of `handle` into buffer `which`; the memory error.
int16_t CopyHandleIntoBuffer(int32_t which, Handle handle)
{
    int32_t size = handle != 0 ? GetHandleSize(handle) : 0;
    return CopyIntoUndoBuffer(which, size > 0 ? HLock(handle) : nullptr, size);
}

// The characters of the record, without the spare bytes its handle may hold.
int32_t TextBytes(const TextEditRecord* r)
{
    int32_t held = r->text != 0 ? GetHandleSize(r->text) : 0;
    return r->textLength < 0 ? 0 : (r->textLength < held ? r->textLength : held);
}

// The edit record's state as a text step keeps it, in three handles and the
// record's small fields. Copies are the caller's to free.
struct TextSnapshot {
    Handle text = 0;
    Handle runs = 0;
    Handle styles = 0;
    int32_t selStart = 0;
    int32_t selEnd = 0;
    UndoTextFields fields{};
    RECT bounds{};

    bool Take(const TextEditRecord* r)
    {
        int32_t length = TextBytes(r);
        text = NewHandle(length, GMEM_MOVEABLE);
        runs = CopyHandle(r->styleRecord);
        styles = CopyHandle(r->styleTable);
        if (text == 0 || runs == 0 || styles == 0)
            return false;
        if (length > 0)
            std::memcpy(HLock(text), HLock(r->text), static_cast<size_t>(length));
        selStart = r->selStart;
        selEnd = r->selEnd;
        fields = UndoTextFields{r->extraLeading, r->lineSpacing, r->justification, r->noWrap};
        bounds = r->destination;
        return true;
    }

    void Free()
    {
        for (Handle* h : {&text, &runs, &styles}) {
            if (*h != 0)
                DisposeHandle(*h);
            *h = 0;
        }
    }
};

// Puts the saved state into the record: leading and justification first, so
// the layout that the text and styles bring is made with them.
void RestoreText(Handle* record, Handle text, Handle runs, Handle styles, int32_t selStart, int32_t selEnd,
                 const UndoTextFields& fields)
{
    TextEditRecord* r = TERecordPtr(*record);
    r->extraLeading = fields.extraLeading;
    r->lineSpacing = fields.lineSpacing;
    r->justification = fields.justification;
    int32_t length = text != 0 ? GetHandleSize(text) : 0;
    if (length == 0) {
        TESetSelection(0, kWholeText, record);
        TEDeleteSelection(record);
    } else {
        TESetText(static_cast<const char*>(HLock(text)), length, record);
    }
    // The kept style record names the record's own blocks as they were; they
    // are named afresh, whatever became of them since.
    r = TERecordPtr(*record);
    if (GetHandleSize(runs) >= static_cast<int32_t>(sizeof(TextStyleRecord))) {
        auto* kept = static_cast<TextStyleRecord*>(HLock(runs));
        kept->styleTable = r->styleTable;
        kept->lineMetrics = r->lineMetrics;
        kept->nullStyle = r->nullStyle;
    }
    TERestoreStyles(record, runs, styles);
    TESetSelection(selStart, selEnd, record);
}

// Makes the step's text the one being edited, re-making it when it was
// deleted since; false when that cannot be done.
bool EditStepText()
{
    DocumentState& doc = State();
    int16_t target = doc.undoTargetObject;
    if (target == TEEditedObject())
        return true;
    SetCurrentTool(kTextToolNumber);
    if (target < 2 || !IsObjectIdInUse(target) || GetObjectRecord(target)->kind == kKindFree) {
        int16_t text = NewObjectId();
        if (text < 2)
            return false;
        if (InitObjectRecord(kKindText, text) != 0) {
            DisposeObject(text);
            return false;
        }
        const StoredRect& r = doc.undoRect;
        LongRect bounds{static_cast<Fixed>(r.top) << 16, static_cast<Fixed>(r.left) << 16,
                        static_cast<Fixed>(r.bottom) << 16, static_cast<Fixed>(r.right) << 16};
        SetObjectLongRect(&bounds, text);
        // Word +28: whether its lines break at the box or the box grows.
        GetObjectRecord(text)->param2 = doc.undoTextFields.noWrap;
        doc.undoTargetObject = target = text;
    }
    EmptySelection();
    BeginTextEdit(target);
    return TEEditedObject() == target;
}

} // namespace

int16_t SaveTextUndo(int16_t kind)
{
    DocumentState& doc = State();
    if (doc.undoRefusedKind == kUndoTyping || doc.undoRefusedKind == kUndoTextStyle)
        return -1;
    int16_t edited = TEEditedObject();
    if (edited == -1)
        return 0;
    Handle record = TEGlobalRecord();
    TextEditRecord* r = TERecordPtr(record);
    if (r == nullptr || !IsObjectIdInUse(edited))
        return 0;
    doc.undoTargetObject = edited;
    const ObjectRecord* object = GetObjectRecord(edited);
    doc.undoRect = StoredRect{object->bounds[0], object->bounds[1], object->bounds[2], object->bounds[3]};
    int32_t length = TextBytes(r);
    if (CopyIntoUndoBuffer(kUndoListBuffer, length > 0 ? HLock(r->text) : nullptr, length) != 0
        || CopyHandleIntoBuffer(kUndoSelectionBuffer, TERecordPtr(record)->styleRecord) != 0
        || CopyHandleIntoBuffer(kUndoDataBuffer, TERecordPtr(record)->styleTable) != 0) {
        EmptyTextBuffers();
        doc.undoRefusedKind = kind;
        return -1;
    }
    r = TERecordPtr(record);
    doc.undoTextFields = UndoTextFields{r->extraLeading, r->lineSpacing, r->justification, r->noWrap};
    doc.undoSavedState = static_cast<int16_t>(r->selStart);
    doc.undoSavedCount = static_cast<int16_t>(r->selEnd);
    doc.undoKind = kind;
    if (FourCharCode code = ObjectToolCode(edited))
        NotifyToolObjectUndo(code, edited, 0);
    return 0;
}

void PerformTextUndo(int16_t kind)
{
    if (CheckFreeMemory() != 0) {
        ClearUndo();
        return;
    }
    if (!EditStepText()) {
        ClearUndo();
        return;
    }
    Handle record = TEGlobalRecord();
    // Keys still waiting in the type-ahead buffer belong to the state undone.
    TEFlushTyping(&record);
    TextEditRecord* r = TERecordPtr(record);
    TextSnapshot now;
    if (r == nullptr || !now.Take(r)) {
        now.Free();
        ClearUndo();
        return;
    }
    DocumentState& doc = State();
    TEHideSelection(record);
    // The saved state goes into the record; what it held goes into the step.
    Handle savedText = UndoBuffer(kUndoListBuffer);
    Handle savedRuns = UndoBuffer(kUndoSelectionBuffer);
    Handle savedStyles = UndoBuffer(kUndoDataBuffer);
    RestoreText(&record, savedText, savedRuns, savedStyles, static_cast<uint16_t>(doc.undoSavedState),
                static_cast<uint16_t>(doc.undoSavedCount), doc.undoTextFields);
    for (Handle h : {savedText, savedRuns, savedStyles}) {
        if (h != 0)
            DisposeHandle(h);
    }
    SetUndoBuffer(kUndoListBuffer, now.text);
    SetUndoBuffer(kUndoSelectionBuffer, now.runs);
    SetUndoBuffer(kUndoDataBuffer, now.styles);
    doc.undoSavedState = static_cast<int16_t>(now.selStart);
    doc.undoSavedCount = static_cast<int16_t>(now.selEnd);
    doc.undoTextFields = now.fields;
    // A re-made text takes the box the text had when the step last held it.
    doc.undoRect = StoredRect{static_cast<int16_t>(now.bounds.left), static_cast<int16_t>(now.bounds.top),
                              static_cast<int16_t>(now.bounds.right), static_cast<int16_t>(now.bounds.bottom)};
    r = TERecordPtr(record);
    RECT area = now.bounds;
    TEUniteRects(&area, r->destination);
    TEInvalidateBox(&area);
    // The object takes the box the restored text was laid out in.
    RECT box = r->destination;
    TEInvalTextRect(&box, record);
    if (GetAppGlobalShort(kVarRedrawAtOnce) != 0 && GetActiveView() != 0)
        UpdateWindow(GetActiveView());
    TEActivate(&record);
    if (kind == kUndoJustification || kind == kUndoLeading) {
        BroadcastSelectionChanged();
        return;
    }
    doc.undoKind = kUndoTextEditing;
}
