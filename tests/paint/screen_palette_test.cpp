// The screen's colours on the default true-colour display.
#include "paint/screen_palette.h"

#include <gtest/gtest.h>

#include <vector>

#include "basalt/basalt.h"
#include "core/active_document.h"
#include "core/memory.h"
#include "core/services.h"
#include "document/document_state.h"
#include "paint_maps.h"
#include "win/global_memory.h"
#include "win/testing/memory.h"
#include "win/user_window.h"

namespace {

// A document colour table of one colour, made the active document's.
class DocumentTable {
public:
    // Fills all three channels of every entry with one value, so 0x8080 gives a table of a single
    // grey. The previous handle is kept for the destructor.
    explicit DocumentTable(uint16_t value)
    {
        state_ = reinterpret_cast<DocumentState*>(ActiveDocumentState());
        saved_ = state_->colorTable;
        table_ = NewHandle(kColorTableBytes, GMEM_MOVEABLE);
        uint16_t* channels = static_cast<uint16_t*>(HLock(table_));
        for (int i = 0; i < 3 * kColorTableEntries; ++i)
            channels[i] = value;
        state_->colorTable = table_;
    }
    ~DocumentTable()
    {
        // The document gets its own table back before this one is freed, so it never holds a
        // disposed handle.
        state_->colorTable = saved_;
        DisposeHandle(table_);
    }

private:
    DocumentState* state_;
    Handle saved_, table_;
};

// A copy of the 4096 cells, needed because an unchanged pointer does not show that the contents
// are unchanged. Empty when there is no table.
std::vector<uint8_t> InverseCopy()
{
    uint8_t* table = ScreenInverseTable();
    return table ? std::vector<uint8_t>(table, table + 4096) : std::vector<uint8_t>{};
}

} // namespace

TEST(ScreenPalette, ReapplyKeepsTheInverseTableAndARefusedBlockChangesNothing)
{
    WNDCLASS button = {};
    ASSERT_TRUE(GetClassInfo(0, "Button", &button));
    // The pixel maps live in the library, which reaches the program through its services.
    ASSERT_NE(MakeServiceThunk(), nullptr);
    ASSERT_TRUE(CreateAppPalette());
    // Counted after the setup, so the palette's own blocks are not part of the balance. The inner
    // scope ends before the second count so that the document table is freed by then.
    int blocks = HeapBlocks();
    {
        DocumentTable grey(0x8080);
        ApplyColorTablePalette();
        uint8_t* kept = ScreenInverseTable();
        ASSERT_NE(kept, nullptr);
        std::vector<uint8_t> before = InverseCopy();
        ReapplyColorTablePalette();
        EXPECT_EQ(ScreenInverseTable(), kept);
        // The next allocation fails, so the new table cannot be built; the old one must survive at
        // the same address with the same cells.
        WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
        ApplyColorTablePalette();
        WinplatResetMemoryTesting();
        EXPECT_EQ(ScreenInverseTable(), kept);
        EXPECT_EQ(InverseCopy(), before);
        DisposeScreenInverseTable();
        EXPECT_EQ(ScreenInverseTable(), nullptr);
    }
    EXPECT_EQ(HeapBlocks(), blocks);
    DeleteAppPalette();
    InitBasalt(nullptr);
    FreeServiceThunk();
}
