// The object test document with what the undo record needs besides: the
// selection helpers, the current layer's ids and the record's buffers freed
// after each test.
#pragma once

#include <vector>

#include "document/document_state.h"
#include "document/undo_perform.h"
#include "document/undo_record.h"
#include "tests/document/object_fixture.h"
#include "tests/undo/undo_reset.h"

class UndoDocument : public ObjectDocument {
protected:
    void SetUp() override
    {
        ObjectDocument::SetUp();
        StartWithoutUndo();
        SetAppGlobalShort(43, -1);
        SetAppGlobalShort(210, 0);
    }

    void TearDown() override
    {
        SetAppGlobalShort(210, 0);
        FreeUndoRecord();
        DocumentState& doc = TheDocumentState();
        if (doc.colorTable != 0)
            DisposeHandle(doc.colorTable);
        doc.colorTable = 0;
        ObjectDocument::TearDown();
    }

    // The selection becomes exactly `ids`.
    static void Select(const std::vector<int16_t>& ids)
    {
        auto* list = static_cast<uint16_t*>(GetObjectDataPtr(kSelectionObject));
        list[0] = 0;
        for (int16_t id : ids)
            AddObjectToContainer(kSelectionObject, id);
        SetAppGlobalShort(43, ids.empty() ? -1 : 1);
    }

    static std::vector<int16_t> Selected()
    {
        std::vector<int16_t> ids;
        int16_t count = GetChildObject(kSelectionObject, -1);
        for (int16_t i = 0; i < count; ++i)
            ids.push_back(GetChildObject(kSelectionObject, i));
        return ids;
    }

    // Every listed object's zIndex is its slot.
    static bool ZIndexesMatchSlots()
    {
        std::vector<int16_t> ids = LayerIds();
        for (size_t i = 0; i < ids.size(); ++i) {
            if (GetObjectRecord(ids[i])->zIndex != static_cast<int16_t>(i + 1))
                return false;
        }
        return true;
    }

    static int16_t UndoKind() { return TheDocumentState().undoKind; }
    static int16_t CopyObject() { return TheDocumentState().undoCopyObject; }
};
