// A minimal active document for the object tests: an object table of two
// records (the scratch record and the selection container), an empty data
// block table, one layer with an empty id list, and the current attributes a
// new document starts with.
#pragma once

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/memory.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "win/testing/memory.h"

class ObjectDocument : public testing::Test {
protected:
    void SetUp() override
    {
        std::memset(ActiveDocumentState(), 0, kDocumentStateSize);
        SetAppGlobalShort(37, 1);   // pen width
        SetAppGlobalShort(36, 1);   // pen height
        SetAppGlobalShort(3, 8);    // drawing mode
        SetAppGlobalShort(4, 1);    // pen pattern
        SetAppGlobalShort(153, 20); // fill index
        SetAppGlobalShort(97, -1);  // hidden container
        SetAppGlobalShort(75, -1);  // undo copy object
        const uint16_t white[3] = {0xFFFF, 0xFFFF, 0xFFFF};
        std::memcpy(AppGlobalAddress(41), white, 6);
        SetObjectTableHandle(NewHandle(2 * 86, GMEM_MOVEABLE | GMEM_ZEROINIT));
        SetObjectCapacity(2);
        SetObjectCount(2);
        SetDataBlockTableHandle(NewHandle(0, GMEM_MOVEABLE));
        Handle layers = NewHandle(sizeof(LayerRecord), GMEM_MOVEABLE | GMEM_ZEROINIT);
        SetLayerTableHandle(layers);
        SetLayerCount(1);
        LayerRecord* layer = static_cast<LayerRecord*>(HLock(layers));
        layer->objectList = NewHandle(0, GMEM_MOVEABLE);
        layer->entries = 1;
        layer->active = 1;
        layer->layerFlags = 1;
        SetCurrentLayer(-1);
        SelectLayer(0);
        ASSERT_NE(MakeCurrentObjectTable(), nullptr);
        ASSERT_EQ(InitObjectRecord(kKindContainer, kSelectionObject), 0);
    }

    void TearDown() override
    {
        WinplatResetMemoryTesting();
        for (int32_t i = 0; i < DataBlockCount(); ++i) {
            HandleTableEntry* entry = DataBlockEntry(i);
            if (entry->block)
                GlobalFree(static_cast<HGLOBAL>(entry->block & 0xFFFF));
        }
        DisposeHandle(DataBlockTableHandle());
        for (int16_t i = 0; i < LayerCount(); ++i)
            DisposeHandle(GetLayerRecord(i)->objectList);
        DisposeHandle(LayerTableHandle());
        DisposeHandle(ObjectTableHandle());
        std::memset(ActiveDocumentState(), 0, kDocumentStateSize);
        MakeCurrentObjectTable();
    }

    // A new object of `kind` with `bytes` of data filled with `fill`.
    int16_t MakeObject(uint8_t kind, int32_t bytes = 0, uint8_t fill = 0)
    {
        int16_t id = NewObjectId();
        EXPECT_GT(id, 1);
        if (id < 2)
            return id;
        EXPECT_EQ(InitObjectRecord(kind, id), 0);
        if (bytes > 0) {
            EXPECT_EQ(AllocObjectData(id, bytes), 1);
            std::memset(GetObjectDataPtr(id), fill, static_cast<size_t>(uint32_t{GetObjectRecord(id)->dataSize}));
        }
        return id;
    }

    // Every byte of the object's data equals `fill`.
    static bool DataIs(int16_t id, uint8_t fill)
    {
        const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(id));
        uint32_t size = uint32_t{GetObjectRecord(id)->dataSize};
        for (uint32_t i = 0; i < size; ++i) {
            if (data[i] != fill)
                return false;
        }
        return data != nullptr;
    }

    // The ids of the current layer's list, bottom to top.
    static std::vector<int16_t> LayerIds()
    {
        std::vector<int16_t> ids;
        const auto* slots = static_cast<const uint16_t*>(HLock(GetLayerRecord(CurrentLayer())->objectList));
        for (uint16_t slot = 1; slot < CurrentLayerLiveEntries(); ++slot)
            ids.push_back(static_cast<int16_t>(slots[slot]));
        return ids;
    }
};
