// Vertical text in PostScript: the run starts at its point whatever the
// alignment code says, and text no printer font can show is sent as an image
// mask that runs downwards from the point, across the axis of the run.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "print/ps_text.h"
#include "print/ps_writer.h"
#include "render/draw_port.h"
#include "render/port_text_state.h"
#include "render/view_mapping.h"
#include "tests/postscript_text/ps_text_fixture.h"

namespace {

// The numbers of an image mask's placement: its pixel size and its
// rectangle's size and top-left corner.
struct Placement {
    double w = 0, h = 0, width = 0, height = 0, left = 0, top = 0;
};

class PSVerticalText : public PostScriptTextPort {
protected:
    static void Draw(int16_t font, int16_t align, bool vertical, const char* text)
    {
        PortProcTable* procs = LivePortProcs();
        procs->setTextFont(font);
        procs->setTextSize(12);
        procs->setTextFace(0);
        procs->setTextAlign(align);
        DrawPort* port = CurrentPort();
        if (vertical)
            port->textFlags |= kFontVertical;
        else
            port->textFlags &= static_cast<uint16_t>(~kFontVertical);
        LongPt at{Fx(50), Fx(20)};
        procs->drawText(0, nullptr, &at, static_cast<int16_t>(std::strlen(text)), text);
    }
    static bool MaskPlacement(const std::string& ps, Placement* out)
    {
        size_t mask = ps.find(" ik\r\n");
        if (mask == std::string::npos)
            return false;
        size_t line = ps.rfind('\n', mask);
        line = line == std::string::npos ? 0 : line + 1;
        std::istringstream numbers(ps.substr(line, mask - line));
        numbers >> out->w >> out->h >> out->width >> out->height >> out->left >> out->top;
        return static_cast<bool>(numbers);
    }
    static std::string MoveTo(Fixed v, Fixed h)
    {
        LongPt point{v, h};
        LongPt window;
        LongPtToFixedPoint(&window, &point);
        PSWriteMoveTo(window.h, window.v);
        return Take();
    }
};

TEST_F(PSVerticalText, AVerticalRunStartsAtItsPointWhateverTheAlignment)
{
    int16_t arial = FontNumber("Arial");
    for (int16_t code : {0, 1, 9, 10, 11}) {
        Draw(arial, code, true, "AB");
        std::string ps = Take();
        EXPECT_NE(ps.find(MoveTo(Fx(50), Fx(20)) + "tb\r\n"), std::string::npos) << code << ": " << ps;
    }
}

TEST_F(PSVerticalText, AVerticalMaskRunsDownwardsFromThePoint)
{
    LOGFONT logFont{};
    std::strcpy(logFont.lfFaceName, "Fixedsys");
    logFont.lfHeight = 15;
    TEXTMETRIC metrics{};
    metrics.tmHeight = 15;
    AddSystemFont(0, &logFont, RASTER_FONTTYPE, &metrics);
    int16_t raster = FontNumber("Fixedsys");
    ASSERT_EQ(PSFontIsPrintable(raster, 0), 0);

    Placement across, down;
    Draw(raster, 0, false, "Hello");
    std::string flat = Take();
    ASSERT_TRUE(MaskPlacement(flat, &across)) << flat;
    Draw(raster, 0, true, "Hello");
    std::string upright = Take();
    ASSERT_TRUE(MaskPlacement(upright, &down)) << upright;

    ASSERT_GT(across.w, across.h) << "the test text is not longer than it is high";
    // The same run turned: its length goes down the page.
    EXPECT_EQ(down.w, across.h);
    EXPECT_EQ(down.h, across.w);
    EXPECT_EQ(down.width, across.height);
    EXPECT_EQ(down.height, across.width);
    // Across a line the run's point is its baseline; down a column its top.
    EXPECT_EQ(across.left, 20);
    EXPECT_LT(across.top, 50);
    EXPECT_EQ(down.top, 50);
    EXPECT_LT(down.left, 20);
    EXPECT_GT(down.left + down.width, 20) << "the column does not stand across its axis";
}

} // namespace
