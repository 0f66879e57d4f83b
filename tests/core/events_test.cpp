// Event records, the modifier state, click classification, the user-abort
// latch and the message pumps, on the stopped test clock.
#include <gtest/gtest.h>

#include <vector>

#include "core/events.h"
#include "core/input_state.h"
#include "win/testing/clock.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

constexpr UINT kDoubleClickTime = 500;

std::vector<UINT>& Received()
{
    static std::vector<UINT> received;
    return received;
}

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Received().push_back(message);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

int CountReceived(UINT message)
{
    int count = 0;
    for (UINT m : Received())
        count += m == message;
    return count;
}

// A focused window under the pointer on a stopped clock. Every test starts
// far from the previous one's clicks, so the remembered last click of one
// test never pairs with the next test's first press.
class EventsTest : public testing::Test {
protected:
    void SetUp() override
    {
        static DWORD base = 1000000;
        base += 1000000;
        start = base;
        WinplatTestResetUser();
        WinplatSetTestClock(start);
        SetDoubleClickTime(kDoubleClickTime);
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = kInstance;
        wc.lpszClassName = "EventsTest";
        ASSERT_NE(RegisterClass(&wc), 0);
        window = CreateWindow("EventsTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, 0, 0,
                              kInstance, nullptr);
        ASSERT_NE(window, 0);
        SetFocus(window);
        WinplatTestMouseMove(50, 50, start);
        WinplatTestRunUntilIdle();
        InitMouseButtons();
        Received().clear();
    }

    void TearDown() override
    {
        SwapMouseButton(FALSE);
        InitMouseButtons();
        WinplatTestResetUser();
        WinplatUseRealClock();
    }

    static EventRecord Press(int x, int y, DWORD time, uint16_t modifiers = kModifierPrimaryButton)
    {
        EventRecord event{};
        event.x = static_cast<int16_t>(x);
        event.y = static_cast<int16_t>(y);
        event.time = time;
        event.modifiers = modifiers;
        return event;
    }

    static uint16_t Classify(EventRecord event)
    {
        ClassifyClick(&event);
        return event.clickKind;
    }

    // A key press taken by the message loop before the next key arrives.
    void HoldKey(BYTE key)
    {
        WinplatTestKey(key, TRUE, 0);
        WinplatTestRunUntilIdle();
    }

    void ReleaseAllKeys()
    {
        for (BYTE key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_CANCEL, VK_OEM_PERIOD, VK_DECIMAL})
            WinplatTestKey(key, FALSE, 0);
        WinplatTestRunUntilIdle();
    }

    static constexpr HINSTANCE kInstance = 0x0042;
    DWORD start = 0;
    HWND window = 0;
};

TEST_F(EventsTest, TheRecordIsTwelveBytesInItsOrder)
{
    EXPECT_EQ(offsetof(EventRecord, x), 0u);
    EXPECT_EQ(offsetof(EventRecord, y), 2u);
    EXPECT_EQ(offsetof(EventRecord, time), 4u);
    EXPECT_EQ(offsetof(EventRecord, modifiers), 8u);
    EXPECT_EQ(offsetof(EventRecord, clickKind), 10u);
    EventRecord event = Press(1, 2, 3, 4);
    event.clickKind = 5;
    ClearEventRecord(&event);
    EventRecord zero{};
    EXPECT_EQ(memcmp(&event, &zero, sizeof event), 0);
}

TEST_F(EventsTest, PressesCloseInTimeAndPlaceCountUpToATripleClick)
{
    struct Case {
        int x, y;
        DWORD after; // milliseconds after the test's start
        uint16_t kind;
    };
    const std::vector<std::vector<Case>> sequences = {
        // 3 pixels apart: single, double, triple, then single again.
        {{100, 100, 0, kClickSingle}, {103, 100, 100, kClickDouble}, {103, 103, 200, kClickTriple},
         {100, 100, 300, kClickSingle}},
        // 5 pixels apart on one axis: two singles.
        {{100, 100, 10000, kClickSingle}, {105, 100, 10100, kClickSingle},
         {105, 95, 10200, kClickSingle}},
        // Exactly the double-click time apart is too late; just below it is a double.
        {{200, 200, 20000, kClickSingle}, {200, 200, 20000 + kDoubleClickTime, kClickSingle},
         {200, 200, 20000 + 2 * kDoubleClickTime - 1, kClickDouble}},
    };
    for (const std::vector<Case>& sequence : sequences) {
        for (const Case& c : sequence) {
            WinplatSetTestClock(start + c.after);
            EXPECT_EQ(Classify(Press(c.x, c.y, start + c.after)), c.kind)
                << "press at " << c.x << "," << c.y << " +" << c.after;
        }
    }
}

TEST_F(EventsTest, ARecordWithoutThePrimaryButtonIsNoClickAndIsNotRemembered)
{
    EXPECT_EQ(Classify(Press(10, 10, start)), kClickSingle);
    EXPECT_EQ(Classify(Press(10, 10, start + 50, kModifierSecondaryButton)), kClickNone);
    EXPECT_EQ(Classify(Press(10, 10, start + 100)), kClickDouble);
}

TEST_F(EventsTest, AHeldPressBecomesADragAfter250Milliseconds)
{
    // Held: the clock is past the drag delay while the button is still down.
    WinplatTestMouseButton(0, TRUE, start);
    WinplatSetTestClock(start + 300);
    EXPECT_EQ(Classify(Press(50, 50, start)), kClickDrag);
    WinplatTestMouseButton(0, FALSE, start + 300);

    // 250 ms exactly is not yet past it; the release ends the wait.
    WinplatSetTestClock(start + 5000);
    WinplatTestMouseButton(0, TRUE, start + 5000);
    WinplatSetTestClock(start + 5250);
    EventRecord held = Press(50, 50, start + 5000);
    WinplatTestMouseButton(0, FALSE, start + 5250);
    EXPECT_EQ(Classify(held), kClickSingle);

    // Released after 100 ms.
    WinplatSetTestClock(start + 10000);
    WinplatTestMouseButton(0, TRUE, start + 10000);
    WinplatTestMouseButton(0, FALSE, start + 10100);
    EXPECT_EQ(Classify(Press(50, 50, start + 10000)), kClickSingle);

    // Alt makes a drag at once, with no button down and no time passed.
    WinplatSetTestClock(start + 20000);
    EXPECT_EQ(Classify(Press(50, 50, start + 20000, kModifierPrimaryButton | kModifierAlt)), kClickDrag);
    // A drag is never the first click of a double.
    EXPECT_EQ(Classify(Press(50, 50, start + 20100)), kClickSingle);
}

TEST_F(EventsTest, WaitForDragDelayAnswersWhetherThePressOutlastsIt)
{
    WinplatTestMouseButton(0, TRUE, start);
    WinplatSetTestClock(start + 251);
    EventRecord press = Press(50, 50, start);
    EXPECT_TRUE(WaitForDragDelay(&press));
    WinplatTestMouseButton(0, FALSE, start + 251);
    EXPECT_FALSE(WaitForDragDelay(&press));
    EventRecord alt = Press(50, 50, start + 251, kModifierPrimaryButton | kModifierAlt);
    EXPECT_TRUE(WaitForDragDelay(&alt));
    EXPECT_FALSE(WaitForDragDelay(nullptr));
}

TEST_F(EventsTest, SwappedButtonsMakeTheRightButtonPrimary)
{
    SwapMouseButton(TRUE);
    InitMouseButtons();
    WinplatTestMouseButton(0, TRUE, start); // physical left: now the secondary
    EXPECT_FALSE(PrimaryButtonDown());
    EXPECT_TRUE(SecondaryButtonDown());
    EXPECT_EQ(GetModifiers() & 0x0003, kModifierSecondaryButton);
    WinplatTestMouseButton(0, FALSE, start);
    WinplatTestRunUntilIdle();
    WinplatTestMouseButton(1, TRUE, start);
    EXPECT_TRUE(PrimaryButtonDown());
    EXPECT_TRUE(MouseButtonDown());
    WinplatSetTestClock(start + 300);
    EXPECT_EQ(Classify(Press(50, 50, start)), kClickDrag);
    // Taken as a message, the physical right press is a left-button message.
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, WM_LBUTTONDOWN, WM_RBUTTONDBLCLK, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_LBUTTONDOWN);
    EXPECT_TRUE(PrimaryButtonDownAtMessage());
    EXPECT_FALSE(SecondaryButtonDownAtMessage());
    WinplatTestMouseButton(1, FALSE, start + 300);
}

TEST_F(EventsTest, MouseButtonDownAlsoReportsAPressSinceTheLastQuery)
{
    EXPECT_FALSE(MouseButtonDown());
    WinplatTestMouseButton(0, TRUE, start);
    WinplatTestMouseButton(0, FALSE, start);
    EXPECT_TRUE(MouseButtonDown());
    EXPECT_FALSE(MouseButtonDown());
    // Every asynchronous query of the button takes the press.
    WinplatTestMouseButton(0, TRUE, start);
    WinplatTestMouseButton(0, FALSE, start);
    EXPECT_FALSE(PrimaryButtonDown());
    EXPECT_FALSE(MouseButtonDown());
}

TEST_F(EventsTest, GetModifiersReadsKeysButtonsAndTheCapsLockToggle)
{
    EXPECT_EQ(GetModifiers(), 0);
    WinplatTestKey(VK_CAPITAL, TRUE, 0);
    WinplatTestKey(VK_CAPITAL, FALSE, 0);
    WinplatTestRunUntilIdle();
    EXPECT_TRUE(CapsLockOn());
    EXPECT_TRUE(CapsLockOnAtMessage());
    EXPECT_EQ(GetModifiers(), kModifierCapsLock);
    for (BYTE key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_TAB, VK_SPACE})
        WinplatTestKey(key, TRUE, 0);
    WinplatTestMouseButton(0, TRUE, 0);
    WinplatTestMouseButton(1, TRUE, 0);
    WinplatTestMouseButton(2, TRUE, 0);
    EXPECT_EQ(GetModifiers(), 0x0204 | 0x0440 | 0x0008 | 0x0020 | 0x2000 | 0x0001 | 0x0002);
    EXPECT_TRUE(ShiftKeyDown() && ControlKeyDown() && AltKeyDown() && TabKeyDown() && SpaceKeyDown());
    EXPECT_TRUE(CommandKeyDown() && OptionKeyDown() && OptionKeyDownService() && ConstrainKeyDown());
    EXPECT_TRUE(ShiftOrSecondaryDown());
    EXPECT_FALSE(MiddleButtonDown());
    // The message-time state has not seen these yet.
    EXPECT_EQ(GetModifiersAtMessage(), kModifierCapsLock);
    EXPECT_FALSE(ShiftKeyDownAtMessage() || ControlKeyDownAtMessage() || AltKeyDownAtMessage());
    WinplatTestRunUntilIdle();
    EXPECT_EQ(GetModifiersAtMessage(), 0x0204 | 0x0440 | 0x0008 | 0x0020 | 0x2000 | 0x0001 | 0x0002);
    EXPECT_TRUE(CommandKeyDownAtMessage() && OptionKeyDownAtMessage() && TabKeyDownAtMessage());
    EXPECT_TRUE(ShiftOrSecondaryDownAtMessage());
    EXPECT_FALSE(MiddleButtonDownAtMessage());
    for (BYTE key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_TAB, VK_SPACE})
        WinplatTestKey(key, FALSE, 0);
    for (int button = 0; button < 3; ++button)
        WinplatTestMouseButton(button, FALSE, 0);
    WinplatTestKey(VK_CANCEL, TRUE, 0);
    EXPECT_TRUE(BreakKeyDown());
    EXPECT_EQ(GetModifiers(), kModifierCapsLock);
}

TEST_F(EventsTest, UpdateModifiersFromMessageSetsAndClearsTheLowBits)
{
    struct Case {
        UINT message;
        WPARAM wParam;
        uint16_t before, after;
    };
    const Case cases[] = {
        {WM_KEYDOWN, VK_TAB, 0, 0x2000},        {WM_KEYDOWN, VK_RETURN, 0, 0x4000},
        {WM_KEYDOWN, VK_SHIFT, 0, 0x0004},      {WM_KEYDOWN, VK_CONTROL, 0, 0x0008},
        {WM_SYSKEYDOWN, VK_MENU, 0, 0x0020},    {WM_KEYDOWN, VK_CAPITAL, 0, 0x0040},
        {WM_KEYDOWN, VK_ESCAPE, 0, 0x8000},     {WM_KEYDOWN, 'A', 0x0004, 0x0004},
        {WM_KEYUP, VK_SHIFT, 0x0024, 0x0020},   {WM_SYSKEYUP, VK_MENU, 0x0024, 0x0004},
        {WM_KEYUP, VK_CAPITAL, 0x0040, 0},      {WM_LBUTTONDOWN, 0, 0, 0x0001},
        {WM_LBUTTONDBLCLK, 0, 0, 0x0001},       {WM_LBUTTONUP, 0, 0x0003, 0x0002},
        {WM_RBUTTONDOWN, 0, 0, 0x0002},         {WM_RBUTTONUP, 0, 0x0003, 0x0001},
        {WM_MBUTTONDOWN, 0, 0, 0x0010},         {WM_MBUTTONUP, 0, 0x0011, 0x0001},
        {WM_MOUSEMOVE, 0, 0x0001, 0x0001},
    };
    for (const Case& c : cases) {
        MSG msg{};
        msg.message = c.message;
        msg.wParam = c.wParam;
        msg.time = 123456;
        msg.pt = POINT{-7, 300};
        EventRecord event = Press(0, 0, 0, c.before);
        UpdateModifiersFromMessage(&msg, &event);
        EXPECT_EQ(event.modifiers, c.after) << "message " << c.message << " key " << c.wParam;
        EXPECT_EQ(event.x, -7);
        EXPECT_EQ(event.y, 300);
        EXPECT_EQ(event.time, 123456u);
    }
}

TEST_F(EventsTest, EventStateComesFromNowOrFromTheMessage)
{
    WinplatTestMouseMove(70, 80, start + 10);
    WinplatTestKey(VK_SHIFT, TRUE, start + 20);
    WinplatSetTestClock(start + 40);
    EventRecord now = Press(0, 0, 0, 0);
    now.clickKind = kClickSingle;
    GetCurrentEventState(&now);
    EXPECT_EQ(now.x, 70);
    EXPECT_EQ(now.y, 80);
    EXPECT_EQ(now.time, start + 40);
    EXPECT_EQ(now.modifiers, kModifierShift);
    EXPECT_EQ(now.clickKind, kClickNone);
    EXPECT_EQ(GetTicks(), start + 40);

    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    EventRecord atMessage{};
    GetMessageEventState(&atMessage);
    EXPECT_EQ(atMessage.x, 70);
    EXPECT_EQ(atMessage.y, 80);
    EXPECT_EQ(atMessage.time, start + 10);
    EXPECT_EQ(atMessage.modifiers, 0); // Shift came later
    EXPECT_EQ(GetLastMessageTime(), start + 10);
    EventRecord position{};
    EXPECT_EQ(GetLastMessagePos(&position), static_cast<DWORD>(MAKELONG(70, 80)));
    EXPECT_EQ(position.x, 70);
    POINT cursor{};
    GetCursorScreenPos(&cursor);
    EXPECT_EQ(cursor.y, 80);
}

TEST_F(EventsTest, CtrlBreakAndCtrlPeriodAbortAndTheAnswerRepeatsWhilePolled)
{
    struct Case {
        std::vector<BYTE> held;
        BYTE key;
        BOOL abort;
    };
    const Case cases[] = {
        {{VK_CONTROL}, VK_CANCEL, TRUE},
        {{VK_CONTROL}, VK_OEM_PERIOD, TRUE},
        {{VK_CONTROL}, VK_DECIMAL, TRUE},
        {{VK_SHIFT, VK_CONTROL}, VK_CANCEL, FALSE},
        {{}, VK_OEM_PERIOD, FALSE},
        {{}, 'A', FALSE},
    };
    DWORD now = start;
    for (const Case& c : cases) {
        now += 1000;
        WinplatSetTestClock(now);
        for (BYTE key : c.held)
            HoldKey(key);
        WinplatTestKey(c.key, TRUE, 0);
        EXPECT_EQ(UserAbortRequested(), c.abort) << "key " << int(c.key);
        // The key-down was taken, abort key or not.
        MSG msg;
        EXPECT_FALSE(PeekMessage(&msg, 0, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
        ReleaseAllKeys();
        WinplatTestKey(c.key, FALSE, 0);
        WinplatTestRunUntilIdle();
    }

    // After a positive answer each poll within 250 ms of the previous one
    // answers again, with nothing queued.
    now += 1000;
    WinplatSetTestClock(now);
    HoldKey(VK_CONTROL);
    WinplatTestKey(VK_CANCEL, TRUE, 0);
    EXPECT_TRUE(UserAbortRequested());
    ReleaseAllKeys();
    for (DWORD step : {200u, 249u, 100u}) {
        now += step;
        WinplatSetTestClock(now);
        EXPECT_TRUE(UserAbortRequested()) << "after " << step;
    }
    now += 250;
    WinplatSetTestClock(now);
    EXPECT_FALSE(UserAbortRequested());
    now += 10;
    WinplatSetTestClock(now);
    EXPECT_FALSE(UserAbortRequested());
}

TEST_F(EventsTest, PumpsDispatchUntilAButtonMessageAndDropIt)
{
    WinplatTestKey('A', TRUE, 0);
    WinplatTestMouseButton(1, TRUE, 0);
    WinplatTestMouseButton(1, FALSE, 0);
    WinplatTestMouseButton(0, TRUE, 0);
    WinplatTestKey('B', TRUE, 0);
    // The right button does not stop this pump; the left one does.
    EXPECT_EQ(PumpMessagesUntilClick(), 0);
    EXPECT_EQ(CountReceived(WM_KEYDOWN), 1);
    EXPECT_EQ(CountReceived(WM_RBUTTONDOWN), 1);
    EXPECT_EQ(CountReceived(WM_LBUTTONDOWN), 0);
    EXPECT_EQ(PumpMessagesUntilClick(), 1);
    EXPECT_EQ(CountReceived(WM_KEYDOWN), 2);

    Received().clear();
    WinplatTestMouseButton(0, FALSE, 0);
    WinplatTestMouseButton(2, TRUE, 0);
    WinplatTestKey('C', TRUE, 0);
    EXPECT_EQ(PumpMessagesUntilAnyClick(), 0); // the left release
    EXPECT_EQ(PumpMessagesUntilAnyClick(), 0); // the middle press
    EXPECT_EQ(PumpMessagesUntilAnyClick(), 1);
    EXPECT_EQ(CountReceived(WM_LBUTTONUP) + CountReceived(WM_MBUTTONDOWN), 0);
    EXPECT_EQ(CountReceived(WM_KEYDOWN), 1);
    WinplatTestMouseButton(2, FALSE, 0);
}

TEST_F(EventsTest, WaitForDoubleClickTakesTheSecondClickInTime)
{
    WinplatTestMouseButton(0, TRUE, start);
    WinplatTestMouseButton(0, FALSE, start + 20);
    WinplatTestMouseButton(0, TRUE, start + 100);
    WinplatTestMouseButton(0, FALSE, start + 120);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
    EventRecord first{};
    GetMessageEventState(&first);
    ASSERT_TRUE(PeekMessage(&msg, 0, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE));
    RECT around{40, 40, 60, 60};
    EXPECT_TRUE(WaitForDoubleClick(&first, &around));
    EXPECT_FALSE(PeekMessage(&msg, 0, WM_LBUTTONDOWN, WM_MBUTTONDBLCLK, PM_NOREMOVE));

    // Half the double-click time with nothing queued: no second click.
    WinplatSetTestClock(start + 1000 + kDoubleClickTime / 2);
    EventRecord late = Press(50, 50, start + 1000);
    EXPECT_FALSE(WaitForDoubleClick(&late, nullptr));
    // A point outside the bounds ends the wait at once.
    WinplatSetTestClock(start + 2000);
    EventRecord outside = Press(50, 50, start + 2000);
    RECT elsewhere{0, 0, 50, 50}; // right and bottom edges are outside
    EXPECT_FALSE(WaitForDoubleClick(&outside, &elsewhere));
    EXPECT_FALSE(WaitForDoubleClick(nullptr, nullptr));
}

} // namespace
