#include "core/input_state.h"

#include "win/user.h"

namespace {

// The asynchronous state is that of the physical buttons, so the swap decides
// which key is primary. Button messages, and with them the message-time key
// state, are already logical: there the left button is always primary.
int gPrimaryButtonKey = VK_LBUTTON;
int gSecondaryButtonKey = VK_RBUTTON;

bool DownNow(int virtualKey)
{
    return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

bool DownAtMessage(int virtualKey)
{
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

bool CapsLockToggled()
{
    return (GetKeyState(VK_CAPITAL) & 0x0001) != 0;
}

uint16_t ModifiersFrom(bool (*down)(int), int primaryKey, int secondaryKey)
{
    uint16_t modifiers = 0;
    if (down(primaryKey))
        modifiers |= kModifierPrimaryButton;
    if (down(secondaryKey))
        modifiers |= kModifierSecondaryButton;
    if (down(VK_CONTROL))
        modifiers |= kModifierControl;
    if (down(VK_MENU))
        modifiers |= kModifierAlt;
    if (down(VK_SHIFT))
        modifiers |= kModifierShift;
    if (CapsLockToggled())
        modifiers |= kModifierCapsLock;
    if (down(VK_TAB))
        modifiers |= kModifierTab;
    return modifiers;
}

} // namespace

void InitMouseButtons()
{
    bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    gPrimaryButtonKey = swapped ? VK_RBUTTON : VK_LBUTTON;
    gSecondaryButtonKey = swapped ? VK_LBUTTON : VK_RBUTTON;
}

uint16_t GetModifiers()
{
    return ModifiersFrom(DownNow, gPrimaryButtonKey, gSecondaryButtonKey);
}

uint16_t GetModifiersAtMessage()
{
    return ModifiersFrom(DownAtMessage, VK_LBUTTON, VK_RBUTTON);
}

BOOL MouseButtonDown()
{
    return GetAsyncKeyState(gPrimaryButtonKey) != 0;
}

BOOL PrimaryButtonDown()
{
    return DownNow(gPrimaryButtonKey);
}

BOOL PrimaryButtonDownAtMessage()
{
    return DownAtMessage(VK_LBUTTON);
}

BOOL SecondaryButtonDown()
{
    return DownNow(gSecondaryButtonKey);
}

BOOL SecondaryButtonDownAtMessage()
{
    return DownAtMessage(VK_RBUTTON);
}

BOOL MiddleButtonDown()
{
    return FALSE;
}

BOOL MiddleButtonDownAtMessage()
{
    return FALSE;
}

BOOL ShiftKeyDown()
{
    return DownNow(VK_SHIFT);
}

BOOL ShiftKeyDownAtMessage()
{
    return DownAtMessage(VK_SHIFT);
}

BOOL ControlKeyDown()
{
    return DownNow(VK_CONTROL);
}

BOOL ControlKeyDownAtMessage()
{
    return DownAtMessage(VK_CONTROL);
}

BOOL AltKeyDown()
{
    return DownNow(VK_MENU);
}

BOOL AltKeyDownAtMessage()
{
    return DownAtMessage(VK_MENU);
}

BOOL TabKeyDown()
{
    return DownNow(VK_TAB);
}

BOOL TabKeyDownAtMessage()
{
    return DownAtMessage(VK_TAB);
}

BOOL CapsLockOn()
{
    return CapsLockToggled();
}

BOOL CapsLockOnAtMessage()
{
    return CapsLockToggled();
}

BOOL SpaceKeyDown()
{
    return DownNow(VK_SPACE);
}

BOOL BreakKeyDown()
{
    return DownNow(VK_CANCEL);
}

BOOL ShiftOrSecondaryDown()
{
    return ShiftKeyDown() || SecondaryButtonDown();
}

BOOL ShiftOrSecondaryDownAtMessage()
{
    return ShiftKeyDownAtMessage() || SecondaryButtonDownAtMessage();
}

BOOL CommandKeyDown()
{
    return ControlKeyDown() || MiddleButtonDown();
}

BOOL CommandKeyDownAtMessage()
{
    return ControlKeyDownAtMessage() || MiddleButtonDownAtMessage();
}

BOOL OptionKeyDown()
{
    return AltKeyDown();
}

BOOL OptionKeyDownAtMessage()
{
    return AltKeyDownAtMessage();
}

BOOL OptionKeyDownService()
{
    return OptionKeyDown();
}

BOOL ConstrainKeyDown()
{
    return ShiftKeyDown();
}
