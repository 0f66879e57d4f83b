// Every document owns one text edit record, made with its defaults and freed
// with its data.
#include <cstring>

#include <gtest/gtest.h>

#include "basalt/basalt.h"
#include "core/active_document.h"
#include "core/record_store.h"
#include "core/services.h"
#include "document/document_state.h"
#include "text/text_layout.h"
#include "win/toolhelp.h"

namespace {

int HeapBlocks()
{
    GLOBALINFO info{};
    info.dwSize = sizeof info;
    GlobalInfo(&info);
    return info.wcItems;
}

TEST(DocumentTextRecord, MadeWithTheDefaultsAndFreedWithTheData)
{
    MakeServiceThunk();
    std::memset(static_cast<void*>(&ActiveDocument()), 0, sizeof(ActiveDocumentBlock));
    TheDocRecordStore() = DocRecordStore{};
    int before = HeapBlocks();
    ASSERT_EQ(InitDocumentDefaults(kMakeNewStorage), 0);
    EXPECT_NE(TEGlobalRecord(), 0);
    DisposeDocumentData(0);
    EXPECT_EQ(TEGlobalRecord(), 0);
    EXPECT_EQ(HeapBlocks(), before);
    InitBasalt(nullptr);
    FreeServiceThunk();
}

} // namespace
