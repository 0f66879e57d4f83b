// Tools that hear every event learn, with a key typed into the edited text,
// the character just before its insertion point.
#include <gtest/gtest.h>

#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "tests/text_edit/text_edit_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/tool_host/multitool_scan.h"
#include "text/text_edit.h"

namespace {

class ToolKeyEvent : public TextEditDocument {
protected:
    void SetUp() override
    {
        TextEditDocument::SetUp();
        ScanMultitool(dirs_.file("tools"));
        ToolDescriptor& d = ToolRecordAt(FindToolIndex(FourCharCodeOf("MLT1")))->descriptor;
        original_ = d.capability[0];
        d.capability[0] |= 0x1;
        mask_ = ToolCapabilityMaskLong(0);
        SetToolCapabilityMaskLong(0, mask_ | 0x1);
    }
    void TearDown() override
    {
        ToolRecordAt(FindToolIndex(FourCharCodeOf("MLT1")))->descriptor.capability[0] = original_;
        SetToolCapabilityMaskLong(0, mask_);
        UnloadTools();
        TextEditDocument::TearDown();
    }
    static const ToolEvent* LastEventSent()
    {
        const ToolLog* log = MultitoolLog();
        for (int i = log ? log->count - 1 : -1; i >= 0; --i) {
            if (log->entries[i].code == FourCharCodeOf("MLT1") && log->entries[i].message == 6)
                return static_cast<const ToolEvent*>(log->entries[i].data);
        }
        return nullptr;
    }
    TempDir dirs_;
    uint32_t original_ = 0;
    uint32_t mask_ = 0;
};

TEST_F(ToolKeyEvent, TheKeyEventCarriesTheCharacterBeforeTheInsertionPoint)
{
    int16_t id = MakeHeadOnlyText();
    ASSERT_EQ(BeginTextEdit(id), id);
    SetRecordText("Hello");
    struct Case {
        int32_t insertion;
        int16_t type;
        uint32_t message;
    } cases[] = {
        {5, 7, 'o'},
        {1, 7, 'H'},
        {0, 7, 0},   // nothing before the start of the text
        {9, 7, 0},   // beyond the text: left alone
        {5, 4, 0},   // other events carry no character
    };
    for (const Case& c : cases) {
        Record()->selStart = c.insertion;
        Record()->selEnd = c.insertion;
        ToolEvent event{};
        NotifyToolsOfEvent(&event, c.type);
        EXPECT_EQ(uint32_t{event.message}, c.message) << c.insertion << " " << c.type;
        EXPECT_EQ(LastEventSent(), &event) << "the tool did not get the event";
    }
    EXPECT_EQ(EndTextEdit(), 0);
    // No text being edited: nothing to tell.
    ToolEvent event{};
    NotifyToolsOfEvent(&event, 7);
    EXPECT_EQ(uint32_t{event.message}, 0u);
}

} // namespace
