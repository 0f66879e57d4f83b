// SystemParametersInfo for the settings the program reads: the keyboard delay.
#include "win/profile.h"
#include "win/user_input.h"

namespace {

constexpr int kDefaultKeyboardDelay = 2;
constexpr int kMaxKeyboardDelay = 3;

}  // namespace

BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, void* pvParam, UINT fWinIni)
{
    (void)uiParam;
    (void)fWinIni;
    if (uiAction != SPI_GETKEYBOARDDELAY || pvParam == nullptr)
        return FALSE;
    int delay = static_cast<int>(GetProfileInt("windows", "KeyboardDelay", kDefaultKeyboardDelay));
    delay = delay > kMaxKeyboardDelay ? kMaxKeyboardDelay : delay;
    *static_cast<int16_t*>(pvParam) = static_cast<int16_t>(delay);
    return TRUE;
}
