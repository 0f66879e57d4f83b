// A text given a new frame by a conversion record (as the effects give one)
// is laid out again in it: a narrower frame wraps its words onto more lines,
// and the record hands back the bounds the text now takes.
#include <gtest/gtest.h>

#include <vector>

#include "document/object_table.h"
#include "shapes/kinds/conversion_records.h"
#include "shapes/kinds/kind_conversion.h"
#include "tests/scenario/scenario.h"
#include "win/user.h"

using namespace scenario;

namespace {

TEST(TextRefitScenario, ANarrowerFrameWrapsTheTextOntoMoreLines)
{
    int16_t text = 0;
    LongRect wide{}, narrow{}, handedBack{};
    int16_t result = -2;
    Script user;
    user.Tool(kTextTool);
    user.Drag({100, 100}, {400, 130});
    user.Type("Several words that wrap");
    user.Tool(kSelectionTool);
    user.Do([&] {
        std::vector<int16_t> objects = TopLevelObjects();
        ASSERT_EQ(objects.size(), 1u);
        text = objects[0];
        ASSERT_EQ(GetObjectRecord(text)->kind, kKindText);
        GetObjectLongRect(&wide, text);
        ConversionRecord before, after;
        ASSERT_EQ(FillConversionRecord(&before, text), 0);
        after = before;
        LongRect frame = ConversionFrame(&after);
        frame.right = frame.right / 3;  // a third of the width (relative)
        SetConversionFrame(&after, frame);
        result = ConvertObjectByRecord(&before, &after);
        GetObjectLongRect(&narrow, text);
        handedBack = ConversionFrame(&after);
    });
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
    EXPECT_EQ(result, 0);
    EXPECT_LT(narrow.right - narrow.left, wide.right - wide.left);
    EXPECT_GT(narrow.bottom - narrow.top, wide.bottom - wide.top) << "the words take more lines";
    EXPECT_EQ(handedBack.top, narrow.top);
    EXPECT_EQ(handedBack.bottom, narrow.bottom);
}

} // namespace
