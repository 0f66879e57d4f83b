// The state of the modifier keys and mouse buttons, read either as it is now
// (the asynchronous state) or as it was when the message being processed was
// queued. The primary and secondary buttons follow the system's button swap.
#pragma once

#include <cstdint>

#include "win/types.h"

// Modifier bits of GetModifiers. Shift and Caps Lock each set two bits.
constexpr uint16_t kModifierPrimaryButton = 0x0001;
constexpr uint16_t kModifierSecondaryButton = 0x0002;
constexpr uint16_t kModifierControl = 0x0008;
constexpr uint16_t kModifierMiddleButton = 0x0010;
constexpr uint16_t kModifierAlt = 0x0020;
constexpr uint16_t kModifierShift = 0x0204;
constexpr uint16_t kModifierCapsLock = 0x0440;
constexpr uint16_t kModifierTab = 0x2000;

// Picks the primary and secondary button keys from SM_SWAPBUTTON; runs at
// start-up and whenever the system settings change.
void InitMouseButtons();

uint16_t GetModifiers();
uint16_t GetModifiersAtMessage();

// True when the primary button is down or was pressed since the previous
// asynchronous query of it.
BOOL MouseButtonDown();

BOOL PrimaryButtonDown();
BOOL PrimaryButtonDownAtMessage();
BOOL SecondaryButtonDown();
BOOL SecondaryButtonDownAtMessage();
// The program takes no input from a middle button: always FALSE.
BOOL MiddleButtonDown();
BOOL MiddleButtonDownAtMessage();
BOOL ShiftKeyDown();
BOOL ShiftKeyDownAtMessage();
BOOL ControlKeyDown();
BOOL ControlKeyDownAtMessage();
BOOL AltKeyDown();
BOOL AltKeyDownAtMessage();
BOOL TabKeyDown();
BOOL TabKeyDownAtMessage();
// Both read the toggle state.
BOOL CapsLockOn();
BOOL CapsLockOnAtMessage();
BOOL SpaceKeyDown();
// Ctrl+Break: the cancel key.
BOOL BreakKeyDown();
BOOL ShiftOrSecondaryDown();
BOOL ShiftOrSecondaryDownAtMessage();
// The command modifier: Ctrl (or the middle button, which never counts).
BOOL CommandKeyDown();
BOOL CommandKeyDownAtMessage();
// The option modifier: Alt.
BOOL OptionKeyDown();
BOOL OptionKeyDownAtMessage();
BOOL OptionKeyDownService();
// The constrain modifier: Shift.
BOOL ConstrainKeyDown();
