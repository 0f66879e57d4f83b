// TranslateMessage: characters from key presses, for the US keyboard layout.
#include "platform/user/window_record.h"

static bool KeyDown(int virtualKey)
{
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

static bool Toggled(int virtualKey)
{
    return (GetKeyState(virtualKey) & 0x0001) != 0;
}

// The character of a punctuation key, unshifted and shifted.
static int OemCharacter(int virtualKey, bool shift)
{
    struct OemKey {
        int key;
        char plain;
        char shifted;
    };
    static const OemKey keys[] = {
        {VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'},
        {VK_OEM_MINUS, '-', '_'},  {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
        {VK_OEM_3, '`', '~'},      {VK_OEM_4, '[', '{'},     {VK_OEM_5, '\\', '|'},
        {VK_OEM_6, ']', '}'},      {VK_OEM_7, '\'', '"'},
    };
    for (const OemKey& entry : keys) {
        if (entry.key == virtualKey)
            return shift ? entry.shifted : entry.plain;
    }
    return -1;
}

// The character a key makes with the present modifier state, or -1.
static int CharacterOf(int virtualKey)
{
    bool shift = KeyDown(VK_SHIFT);
    bool control = KeyDown(VK_CONTROL);
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        if (control)
            return virtualKey - 'A' + 1;
        bool upper = shift != Toggled(VK_CAPITAL);
        return upper ? virtualKey : virtualKey - 'A' + 'a';
    }
    if (virtualKey >= '0' && virtualKey <= '9') {
        if (control)
            return -1;
        static const char shifted[] = ")!@#$%^&*(";
        return shift ? shifted[virtualKey - '0'] : virtualKey;
    }
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9)
        return Toggled(VK_NUMLOCK) ? '0' + (virtualKey - VK_NUMPAD0) : -1;
    switch (virtualKey) {
    case VK_BACK: return 8;
    case VK_TAB: return control ? -1 : 9;
    case VK_RETURN: return control ? 10 : 13;
    case VK_ESCAPE: return 27;
    case VK_SPACE: return ' ';
    case VK_CANCEL: return 3;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return Toggled(VK_NUMLOCK) ? '.' : -1;
    case VK_DIVIDE: return '/';
    default: break;
    }
    if (control) {
        switch (virtualKey) {
        case VK_OEM_4: return 27;
        case VK_OEM_5: return 28;
        case VK_OEM_6: return 29;
        default: return -1;
        }
    }
    return OemCharacter(virtualKey, shift);
}

// Answers TRUE when a character message was posted, as Windows 3.1 does.
BOOL TranslateMessage(const MSG* msg)
{
    if (!msg)
        return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
        return FALSE;
    int character = CharacterOf(msg->wParam);
    if (character < 0)
        return FALSE;
    UINT message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    PostMessage(msg->hwnd, message, static_cast<WPARAM>(character), msg->lParam);
    return TRUE;
}
