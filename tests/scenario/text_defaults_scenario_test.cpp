// A Text menu choice made with no text to apply it to sets what the next
// typed text gets; with other objects selected it leaves that as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/object_table.h"
#include "document/selection.h"
#include "tests/scenario/scenario.h"
#include "text/text_attributes.h"
#include "text/text_object_data.h"
#include "text/text_record.h"
#include "win/user.h"

using namespace scenario;

namespace {

// Runs the same short session four times: choose a size or bold from the menu, with or without a
// rectangle selected, then type a text and read the styles stored in it. The table gives for each
// run what the new text should have, and a fresh Script per case starts the program's session
// anew. The helpers find the text and unpack its style table. The choice must come before the
// typing, since the typed text is where its effect is looked for.
constexpr UINT kSize24 = 2056;
constexpr UINT kBold = 2306;

// The styles the text's runs use, as stored in the object.
std::vector<TextStyle> StoredRunStyles(int16_t text)
{
    // The layout tells where the style table starts and how many entries it has. No data gives an
    // empty list, which fails the later check for exactly one style.
    TextDataLayout layout;
    const uint8_t* data = TextObjectData(text, &layout);
    std::vector<TextStyle> styles;
    if (data == nullptr)
        return styles;
    for (uint16_t i = 0; i < layout.styleCount; ++i) {
        TextStyle style;
        // Entries lie end to end, so entry 2 starts two style sizes after the table. Copying
        // avoids relying on the alignment of the stored bytes.
        std::memcpy(&style, data + layout.styleTableAt + i * sizeof(TextStyle), sizeof style);
        // An entry with no references is not used by a run of the text, so it is passed over.
        if (style.referenceCount != 0)
            styles.push_back(style);
    }
    return styles;
}

// Searches from the end of the list, so the last text wins and a rectangle drawn earlier is
// skipped. Gives -1 when there is no text.
int16_t TopText()
{
    std::vector<int16_t> ids = TopLevelObjects();
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        if (GetObjectRecord(*it)->kind == kKindText)
            return *it;
    }
    return -1;
}

TEST(TextDefaults, AChoiceWithNothingSelectedGoesToTheNextTextTyped)
{
    // The last two columns are expectations, not input: with a rectangle selected neither the size
    // nor bold may carry over to the text.
    const struct {
        const char* name;
        UINT command;
        bool rectangleSelected;
        bool size24;
        bool bold;
    } cases[] = {
        {"size, nothing selected", kSize24, false, true, false},
        {"bold, nothing selected", kBold, false, false, true},
        {"size, a rectangle selected", kSize24, true, false, false},
        {"bold, a rectangle selected", kBold, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int16_t defaultSize = 0, selectedWhenChosen = -1;
        std::vector<TextStyle> styles;
        std::string typed;
        Script user;
        user.Do([&] { defaultSize = CurrentTextAttributes().size; });
        if (c.rectangleSelected) {
            user.Tool(kRectangleTool);
            user.Drag({300, 100}, {400, 160});
            user.Tool(kSelectionTool);
            // This point lies on the rectangle's left edge, halfway down.
            user.Click({300, 130});
        }
        // Counted right before the menu choice, to prove that the case really had the selection it
        // is named for.
        user.Do([&] { selectedWhenChosen = CountSelected(); });
        user.Menu(c.command);
        user.Tool(kTextTool);
        user.Click({100, 100});
        user.Type("Hello");
        user.Key(VK_ESCAPE);
        user.Do([&] {
            int16_t text = TopText();
            styles = StoredRunStyles(text);
            typed = text != -1 ? ObjectText(text) : "";
        });
        user.Quit({IDNO});
        EXPECT_EQ(user.Run(), 0);

        EXPECT_EQ(selectedWhenChosen, c.rectangleSelected ? 1 : 0);
        // With a default of 24 the size cases could not tell a choice that worked from one that
        // was lost. A failed ASSERT here also ends the remaining cases.
        ASSERT_NE(defaultSize, 24) << "the default size must differ from the one chosen";
        EXPECT_EQ(typed, "Hello");
        ASSERT_EQ(styles.size(), 1u);
        EXPECT_EQ(styles[0].size, c.size24 ? 24 : defaultSize);
        // Bold is the lowest bit of the face; the other bits are not looked at.
        EXPECT_EQ((styles[0].face & 1) != 0, c.bold);
    }
}

} // namespace
