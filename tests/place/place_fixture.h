// A fresh document with layers for the exchange tests, and the OLE library
// started on the program's service entry.
#pragma once

#include <cstring>
#include <vector>

#include "document/file_commands_ole.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "mrsole/ole_core.h"
#include "tests/native_documents/native_fixture.h"
#include "tests/support/test_layers.h"
#include "win/global_memory.h"

namespace place_test {

class PlaceDocumentTest : public native_test::NativeDocumentTest {
protected:
    void SetUp() override
    {
        NativeDocumentTest::SetUp();
        // Through the library's export, as the program starts it.
        OleInitCore(GetServiceEntry());
        ASSERT_EQ(mrsole::OleState().serviceEntry, GetServiceEntry());
    }

    void TearDown() override
    {
        mrsole::_InitOleCore(nullptr);
        NativeDocumentTest::TearDown();
    }

    template <typename Fill>
    int16_t AddLayer(bool visible, Fill fill)
    {
        return AddTestLayer(visible, fill);
    }

    // The top-level ids of a layer, bottom to top.
    std::vector<int16_t> LayerIds(int16_t index) { return TestLayerIds(index); }

    std::vector<uint8_t> Kinds(const std::vector<int16_t>& ids)
    {
        std::vector<uint8_t> kinds;
        for (int16_t id : ids)
            kinds.push_back(GetObjectRecord(id)->kind);
        return kinds;
    }
};

} // namespace place_test
