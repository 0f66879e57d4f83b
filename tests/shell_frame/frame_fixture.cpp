#include "tests/shell_frame/frame_fixture.h"

#include "core/app_globals.h"
#include "core/services.h"
#include "shell/app/startup.h"
#include "shell/frame/frame_window.h"
#include "shell/frame/menu_numbers.h"
#include "shell/frame/menu_state.h"
#include "win/module.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

constexpr int32_t kVarOpenDocuments = 28;
constexpr int32_t kVarChangeCounter = 58;

} // namespace

HINSTANCE Program()
{
    return GetModuleHandle(nullptr);
}

void FrameTest::SetUp()
{
    WinplatTestResetUser();
    ASSERT_NE(MakeServiceThunk(), nullptr);
    OpenDocuments(0);
    SetAppGlobalShort(kVarChangeCounter, 0);
}

void FrameTest::TearDown()
{
    if (frame != 0 && IsWindow(frame))
        DestroyWindow(frame);
    FreeSeenPopupList();
    OpenDocuments(0);
    WinplatTestResetUser();
}

void FrameTest::MakeFrame()
{
    ASSERT_TRUE(InitApplication(Program()));
    ASSERT_TRUE(InitInstance(Program(), const_cast<LPSTR>(""), SW_HIDE));
    frame = FrameWindow();
    ASSERT_NE(frame, 0);
}

HMENU FrameTest::Popup(int16_t menu) const
{
    return CachedMenuHandle(menu);
}

bool FrameTest::Enabled(int16_t menu, UINT id) const
{
    UINT state = GetMenuState(Popup(menu), id, MF_BYCOMMAND);
    EXPECT_NE(state, static_cast<UINT>(-1)) << "no item " << id;
    return (state & (MF_GRAYED | MF_DISABLED)) == 0;
}

bool FrameTest::Checked(int16_t menu, UINT id) const
{
    UINT state = GetMenuState(Popup(menu), id, MF_BYCOMMAND);
    EXPECT_NE(state, static_cast<UINT>(-1)) << "no item " << id;
    return (state & MF_CHECKED) != 0;
}

std::string FrameTest::ItemText(int16_t menu, UINT id) const
{
    char text[128] = "";
    GetMenuString(Popup(menu), id, text, sizeof text, MF_BYCOMMAND);
    return text;
}

void FrameTest::Update(int16_t menu, uint16_t modifiers) const
{
    EventRecord state{};
    state.modifiers = modifiers;
    UpdateMenuState(Popup(menu), 0, &state);
}

void FrameTest::OpenDocuments(int16_t count)
{
    SetAppGlobalShort(kVarOpenDocuments, count);
}
