// The layer items of the Layers menu and its submenus: top layer first, and
// the Ctrl+Shift digits on layers 0 to 9 only.
#include "tests/document/object_fixture.h"

#include <string>

#include "shell/palettes/layers_palette.h"
#include "win/user.h"

namespace {

class LayerMenus : public ObjectDocument {
protected:
    // Swaps in a table of count layers and keeps the document's own handle for TearDown. Call it
    // once per test: a second call would make the first test table the one that is put back.
    void UseLayers(int16_t count)
    {
        Handle table = NewHandle(count * static_cast<int32_t>(sizeof(LayerRecord)), GMEM_MOVEABLE | GMEM_ZEROINIT);
        ASSERT_NE(table, 0);
        LayerRecord* layers = static_cast<LayerRecord*>(HLock(table));
        for (int16_t i = 0; i < count; ++i) {
            std::string name = "Layer #" + std::to_string(i);
            // The name is length-prefixed: "Layer #11" stores 9 in byte 0 and its text from byte
            // 1.
            layers[i].layerName[0] = static_cast<uint8_t>(name.size());
            std::memcpy(layers[i].layerName + 1, name.data(), name.size());
        }
        Handle old = LayerTableHandle();
        SetLayerTableHandle(table);
        SetLayerCount(count);
        replaced = old;
    }
    void TearDown() override
    {
        // Zero means that no table was swapped in. The test table is disposed of while it can
        // still be fetched as the current one, and the document's table is back before the base
        // class tears down.
        if (replaced != 0) {
            DisposeHandle(LayerTableHandle());
            SetLayerTableHandle(replaced);
            SetLayerCount(1);
        }
        ObjectDocument::TearDown();
    }
    static std::string ItemText(HMENU menu, int position)
    {
        // Zeroed, so an item without text, such as a separator, reads as an empty string.
        char text[80] = {};
        GetMenuString(menu, position, text, sizeof text, MF_BYPOSITION);
        return text;
    }
    Handle replaced = 0;
};

TEST_F(LayerMenus, LayersMenuListsTheTopLayerFirstWithShortcutsForTheLowestTen)
{
    UseLayers(12);
    HMENU menu = CreatePopupMenu();
    // Zero stands for a separator. These six items take positions 0 to 5, so the layers start at
    // 6.
    for (UINT id : {5633u, 5634u, 0u, 5636u, 5637u, 0u})
        AppendMenu(menu, id != 0 ? MF_STRING : MF_SEPARATOR, id, id != 0 ? "item" : nullptr);
    // Stale layer items from before are replaced.
    AppendMenu(menu, MF_STRING, 5639, "old");
    FillLayerMenu(menu, kFirstLayersMenuCommand);
    ASSERT_EQ(GetMenuItemCount(menu), 6 + 12);
    EXPECT_EQ(ItemText(menu, 6), "Layer #11");
    EXPECT_EQ(GetMenuItemID(menu, 6), 5639u);
    EXPECT_EQ(ItemText(menu, 7), "Layer #10");
    // With 12 layers, position p shows layer 17 - p. The digit is the layer number plus one,
    // modulo 10: layer 9 gets 0 and layer 0 gets 1.
    EXPECT_EQ(ItemText(menu, 8), "Layer #9\tCtrl Shift+0");
    EXPECT_EQ(ItemText(menu, 17), "Layer #0\tCtrl Shift+1");
    // Command ids count from the top of the list, not by layer number, so layer 0 has the highest.
    EXPECT_EQ(GetMenuItemID(menu, 17), 5639u + 11);
    EXPECT_EQ(ItemText(menu, 5), "") << "the fixed items stay";
    DestroyMenu(menu);
}

TEST_F(LayerMenus, SubmenusCarryNoShortcuts)
{
    UseLayers(3);
    HMENU menu = CreatePopupMenu();
    FillLayerMenu(menu, kFirstSendToLayerCommand);
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    EXPECT_EQ(ItemText(menu, 0), "Layer #2");
    EXPECT_EQ(ItemText(menu, 2), "Layer #0");
    EXPECT_EQ(GetMenuItemID(menu, 2), kFirstSendToLayerCommand + 2);
    DestroyMenu(menu);
}

TEST_F(LayerMenus, ATableShorterThanItsCountNamesNoLayers)
{
    UseLayers(2);
    // The table holds 2 records while the count claims 40. The fill must list nothing rather than
    // read past the table, yet still remove the old item.
    SetLayerCount(40);
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, kFirstCopyToLayerCommand, "old");
    FillLayerMenu(menu, kFirstCopyToLayerCommand);
    EXPECT_EQ(GetMenuItemCount(menu), 0);
    SetLayerCount(2);
    DestroyMenu(menu);
}

} // namespace
