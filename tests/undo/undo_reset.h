// The undo record of the test document: emptied before a test, its step and
// buffers freed after it.
#pragma once

#include "core/memory.h"
#include "document/document_state.h"
#include "document/undo_record.h"

inline void StartWithoutUndo()
{
    TheDocumentState().undoKind = kUndoNone;
    TheDocumentState().undoCopyObject = -1;
}

inline void FreeUndoRecord()
{
    ClearUndo();
    DocumentState& doc = TheDocumentState();
    for (int32_t which = 0; which < kUndoBufferSlots; ++which) {
        if (doc.undoBuffers[which] != 0)
            DisposeHandle(doc.undoBuffers[which]);
        doc.undoBuffers[which] = 0;
    }
}
