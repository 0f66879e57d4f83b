// Installing the PostScript procedures over the three tables and taking them
// out again: the tables come back exactly, and a table that cannot be saved
// leaves everything as it was.
#include <cstring>
#include <vector>

#include "print/ps_images.h"
#include "print/ps_port.h"
#include "render/draw_hooks.h"
#include "render/object_draw_table.h"
#include "render/port_procs.h"
#include "tests/render_objects/render_fixture.h"
#include "tests/support/alert_answer.h"
#include "win/testing/memory.h"

namespace {

struct Tables {
    PortProcTable procs;
    ObjectDrawTable draw;
    DrawHookTable hooks;
    int16_t portType;
};

Tables Snapshot()
{
    Tables t;
    std::memcpy(&t.procs, LivePortProcs(), sizeof t.procs);
    std::memcpy(&t.draw, LiveObjectDrawProcs(), sizeof t.draw);
    std::memcpy(&t.hooks, LiveDrawHooks(), sizeof t.hooks);
    t.portType = LivePortProcs()->getPortType();
    return t;
}

void ExpectSame(const Tables& a, const Tables& b)
{
    EXPECT_EQ(std::memcmp(&a.procs, &b.procs, sizeof a.procs), 0) << "port procedures";
    EXPECT_EQ(std::memcmp(&a.draw, &b.draw, sizeof a.draw), 0) << "object-draw procedures";
    EXPECT_EQ(std::memcmp(&a.hooks, &b.hooks, sizeof a.hooks), 0) << "drawing hooks";
    EXPECT_EQ(a.portType, b.portType);
}

using PSInstallTest = RenderDocument;

TEST_F(PSInstallTest, InstallFillsThePostScriptSlotsAndRemoveRestoresTheTablesExactly)
{
    const Tables before = Snapshot();
    ASSERT_EQ(InstallPostScriptProcs(1), 0);
    EXPECT_EQ(PostScriptProcsInstalled(), 1);
    PortProcTable* procs = LivePortProcs();
    EXPECT_EQ(procs->getPortType(), kPortTypePostScriptOutput);
    EXPECT_EQ(procs->line, &PSLine);
    EXPECT_EQ(procs->rect, &PSRect);
    EXPECT_EQ(procs->wedge, &PSWedge);
    EXPECT_EQ(procs->makePen, &PSMakePen);
    EXPECT_EQ(procs->makeBrush, &PSMakeBrush);
    EXPECT_EQ(procs->drawPixMap, &PSDrawPixMap);
    EXPECT_EQ(procs->setDC, before.procs.setDC) << "state slots are kept";
    EXPECT_NE(ObjectDrawSlot(LiveObjectDrawProcs(), kDrawSlotCompositePath), before.draw.procs[kDrawSlotCompositePath - 1]);
    EXPECT_EQ(ObjectDrawSlot(LiveObjectDrawProcs(), kDrawSlotRect), before.draw.procs[kDrawSlotRect - 1]);
    EXPECT_NE(LiveDrawHooks()->beginPage, before.hooks.beginPage);
    EXPECT_EQ(LiveDrawHooks()->writeBytes, before.hooks.writeBytes);
    // The replaced procedures stay reachable for the ones that call them.
    ASSERT_NE(PSReplacedDrawHooks(), nullptr);
    EXPECT_EQ(PSReplacedDrawHooks()->beginObject, before.hooks.beginObject);
    ASSERT_NE(PSReplacedObjectDrawProcs(), nullptr);
    EXPECT_EQ(ObjectDrawSlot(PSReplacedObjectDrawProcs(), kDrawSlotBezier), before.draw.procs[kDrawSlotBezier - 1]);

    EXPECT_EQ(RemovePostScriptProcs(), 0);
    EXPECT_EQ(PostScriptProcsInstalled(), 0);
    EXPECT_EQ(PSReplacedDrawHooks(), nullptr);
}

TEST_F(PSInstallTest, ATableThatCannotBeSavedAnswersMinusOneAndChangesNothing)
{
    const Tables before = Snapshot();
    // The hook table, the object-draw table and the port procedures are
    // saved in that order: from each save in turn on, no memory is left.
    for (DWORD failing = 1; failing <= 3; ++failing) {
        alert_answer::Start();
        WinplatFailAllocation(failing, WINPLAT_FAIL_ALWAYS);
        EXPECT_EQ(InstallPostScriptProcs(1), -1) << failing;
        WinplatResetMemoryTesting();
        alert_answer::Stop();
        ExpectSame(Snapshot(), before);
        EXPECT_EQ(LiveDrawHooks()->link, nullptr) << failing;
        EXPECT_EQ(LiveObjectDrawProcs()->link, nullptr) << failing;
        EXPECT_EQ(LivePortProcs()->link, nullptr) << failing;
        EXPECT_EQ(PostScriptProcsInstalled(), 0);
    }
    // Afterwards an install works as ever.
    ASSERT_EQ(InstallPostScriptProcs(1), 0);
    RemovePostScriptProcs();
    ExpectSame(Snapshot(), before);
}

} // namespace
