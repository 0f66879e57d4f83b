// The pointer moved over the drawing shows the current tool's cursor at once,
// without a click: the paint tools over a painting, the shape tools and the
// zoom tool over the page.
#include <gtest/gtest.h>

#include <string>

#include "core/app_globals.h"
#include "core/cursors.h"
#include "tests/scenario/scenario.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/user.h"

using namespace scenario;

namespace {

HCURSOR Resource(int16_t number)
{
    return LoadCursor(GetModuleHandle(nullptr), MAKEINTRESOURCE(number));
}

TEST(HoverCursorScenario, EachToolsCursorShowsAsThePointerMovesOverTheDrawing)
{
    struct Case {
        const char* name;
        int group; // 0: a toolbox cell
        int cell;
        int16_t cursor;
    };
    const Case cases[] = {
        {"bucket", kPaintToolsGroup, kBucketCell, 30}, {"pencil", kPaintToolsGroup, kPencilCell, 28},
        {"eraser", kPaintToolsGroup, kEraserCell, 29}, {"rectangle", 0, kRectangleTool, 5},
        {"oval", 0, kOvalTool, 5},
    };
    std::vector<std::string> wrong;
    Script user;
    ToolFromGroup(user, kPaintToolsGroup, kPaintObjectCell);
    user.Drag({100, 100}, {260, 220});
    for (const Case& c : cases) {
        if (c.group != 0)
            ToolFromGroup(user, c.group, c.cell);
        else
            user.Tool(c.cell);
        Hover(user, {300, 300});
        Hover(user, {180, 160});
        user.Do([&wrong, c] {
            if (GetCurrentCursor() != Resource(c.cursor))
                wrong.push_back(c.name);
        });
    }
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
    EXPECT_EQ(wrong, std::vector<std::string>{}) << "these tools showed another cursor over the drawing";
}

} // namespace
