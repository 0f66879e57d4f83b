#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "core/services.h"
#include "core/tool_loading.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/object_fields.h"
#include "render/gdi_shape_procs.h"
#include "render/port_procs.h"
#include "tests/document/object_fixture.h"
#include "tests/fixtures/tools/tool_log.h"
#include "tests/tool_host/multitool_scan.h"
#include "tests/support/temp_dir.h"
#include "win/module.h"
#include "win/profile.h"
#include "win/resource.h"

namespace {

struct Drawn {
    char what;      // 'R' rect, 'L' line
    int16_t verb;
    LongPt a;
    LongPt b;
};
std::vector<Drawn> gDrawn;

void RecordRect(int16_t verb, const LongRect* r)
{
    gDrawn.push_back({'R', verb, {r->top, r->left}, {r->bottom, r->right}});
}

void RecordLine(const LongPt* a, const LongPt* b)
{
    gDrawn.push_back({'L', 0, *a, *b});
}

bool operator==(const LongPt& x, const LongPt& y)
{
    return x.v == y.v && x.h == y.h;
}

class ExternalObjects : public ObjectDocument {
protected:
    void SetUp() override
    {
        ObjectDocument::SetUp();
        ScanMultitool(dirs_.file("tools"));
        saved_ = LivePortProcs();
        recorder_ = DefaultPortProcs();
        recorder_.rect = RecordRect;
        recorder_.line = RecordLine;
        SetLivePortProcs(&recorder_);
        gDrawn.clear();
    }

    void TearDown() override
    {
        SetLivePortProcs(saved_);
        UnloadTools();
        ObjectDocument::TearDown();
    }

    int16_t External(const char (&code)[5])
    {
        int16_t id = MakeObject(kKindExternal);
        SetObjectToolCode(id, FourCharCodeOf(code));
        return id;
    }

    static std::vector<ToolLogEntry> Log()
    {
        const ToolLog* log = MultitoolLog();
        return std::vector<ToolLogEntry>(log->entries, log->entries + log->count);
    }

    TempDir dirs_;
    PortProcTable* saved_ = nullptr;
    PortProcTable recorder_ = {};
};

TEST_F(ExternalObjects, RegisteredToolDrawsItsObjects)
{
    int16_t id = External("MLT3");
    LongRect bounds = {1 << 16, 2 << 16, 30 << 16, 40 << 16};
    DrawToolObjectFrame(&bounds, id);
    DrawToolObjectFill(&bounds, id);
    EXPECT_TRUE(gDrawn.empty());
    std::vector<ToolLogEntry> log = Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2].message, 0);
    EXPECT_EQ(log.back().message, 1);
}

// No registered tool: the fill fills the bounds; the frame frames them and
// draws both diagonals. 'MASK' draws nothing.
TEST_F(ExternalObjects, MissingToolDrawsAPlaceholder)
{
    LongRect bounds = {1 << 16, 2 << 16, 30 << 16, 40 << 16};
    int16_t orphan = External("GONE");
    DrawToolObjectFill(&bounds, orphan);
    ASSERT_EQ(gDrawn.size(), 1u);
    EXPECT_EQ(gDrawn[0].what, 'R');
    EXPECT_EQ(gDrawn[0].verb, kVerbFill);
    gDrawn.clear();
    DrawToolObjectFrame(&bounds, orphan);
    ASSERT_EQ(gDrawn.size(), 3u);
    EXPECT_EQ(gDrawn[0].verb, kVerbFrame);
    EXPECT_TRUE((gDrawn[1].a == LongPt{bounds.top, bounds.left}) && (gDrawn[1].b == LongPt{bounds.bottom, bounds.right}));
    EXPECT_TRUE((gDrawn[2].a == LongPt{bounds.top, bounds.right}) && (gDrawn[2].b == LongPt{bounds.bottom, bounds.left}));
    gDrawn.clear();
    int16_t mask = External("MASK");
    DrawToolObjectFrame(&bounds, mask);
    DrawToolObjectFill(&bounds, mask);
    EXPECT_TRUE(gDrawn.empty());
}

TEST_F(ExternalObjects, ObjectMessagesGoToTheObjectsTool)
{
    int16_t id = External("MLT1");
    NotifyToolObjectDisposed(id);
    EXPECT_EQ(Log().back().message, kToolMsgObjectDisposed);
    EXPECT_EQ(Log().back().argument, id);
    // Another kind that carries the code: message 150.
    int16_t carrier = MakeObject(kKindRectangle);
    SetObjectToolCode(carrier, FourCharCodeOf("MLT1"));
    NotifyToolObjectDisposed(carrier);
    EXPECT_EQ(Log().back().message, kToolMsgCodeObjectDisposed);
    // MLT1 has no reshape bit; MLT2 hit-tests handles.
    EXPECT_EQ(ReshapeToolObject(id), 0);
    EXPECT_EQ(HitToolObjectHandle(carrier, POINT{3, 4}, FALSE), -1);
    int16_t mouse = External("MLT2");
    EXPECT_EQ(HitToolObjectHandle(mouse, POINT{3, 4}, TRUE), 0xFFFF);
    EXPECT_EQ(Log().back().message, kToolMsgHitHandles2);
    EXPECT_FALSE(ToolObjectOwnsHandles(mouse));
}

TEST_F(ExternalObjects, ObjectToolMessageNeedsTheToolRecordHandle)
{
    int16_t id = MakeObject(kKindRectangle, 4);
    SetObjectToolCode(id, FourCharCodeOf("MLT3"));
    EXPECT_EQ(SendObjectToolMessage(id, 65, nullptr), 0); // no flag 0x8
    SetObjectFlags(id, static_cast<uint16_t>(GetObjectFlags(id) | 0x8));
    Handle record = NewHandle(6, GMEM_MOVEABLE | GMEM_ZEROINIT);
    uint32_t value = 0xABCD1234;
    memcpy(static_cast<uint8_t*>(HLock(record)) + 2, &value, 4);
    memcpy(GetObjectDataPtr(id), &record, 4);
    RECT rect = {1, 2, 3, 4};
    EXPECT_EQ(SendObjectToolMessage(id, 65, &rect), 1);
    EXPECT_EQ(Log().back().message, 65);
    SetObjectToolCode(id, FourCharCodeOf("GONE"));
    EXPECT_EQ(SendObjectToolMessage(id, 65, &rect), 0);
    DisposeHandle(record);
}

} // namespace
