// The SDL2 display: one window showing the screen framebuffer pixel for pixel,
// whose mouse and keyboard events feed the input queue.
#include <SDL.h>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/kernel/dos_path.h"
#include "platform/shellapi/drop_files.h"
#include "platform/user/cursor_image.h"
#include "platform/user/focus.h"
#include "platform/user/input_state.h"
#include "platform/user/instance_link.h"
#include <poll.h>
#include "win/user.h"

struct SdlState {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<uint8_t> frame;   // the screen as B, G, R bytes with the cursor drawn in
    int width = 0;
    int height = 0;
};

static SdlState sdl;

static bool SdlOpen(Surface* screen)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    sdl.width = screen->width;
    sdl.height = screen->height;
    sdl.window = SDL_CreateWindow("winplat", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  sdl.width, sdl.height, 0);
    if (sdl.window)
        sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
    if (sdl.renderer)
        sdl.texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_BGR24,
                                        SDL_TEXTUREACCESS_STREAMING, sdl.width, sdl.height);
    if (!sdl.texture) {
        if (sdl.renderer)
            SDL_DestroyRenderer(sdl.renderer);
        if (sdl.window)
            SDL_DestroyWindow(sdl.window);
        sdl = SdlState{};
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // The program draws its own cursor into the frame.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_EventState(SDL_DROPFILE, SDL_DISABLE);
    sdl.frame.assign(static_cast<size_t>(sdl.width) * sdl.height * 3, 0);
    return true;
}

static void SdlClose()
{
    if (sdl.texture)
        SDL_DestroyTexture(sdl.texture);
    if (sdl.renderer)
        SDL_DestroyRenderer(sdl.renderer);
    if (sdl.window)
        SDL_DestroyWindow(sdl.window);
    sdl = SdlState{};
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

static BYTE VirtualKeyOf(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<BYTE>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<BYTE>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<BYTE>(VK_F1 + (key - SDLK_F1));
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return static_cast<BYTE>(VK_NUMPAD1 + (key - SDLK_KP_1));
    switch (key) {
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: return 0;
    }
}

static int PhysicalButtonOf(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

bool DisplayGetClipboardText(std::string* utf8)
{
    if (!sdl.window || !utf8 || !SDL_HasClipboardText())
        return false;
    char* text = SDL_GetClipboardText();
    if (!text)
        return false;
    *utf8 = text;
    SDL_free(text);
    return true;
}

void DisplaySetClipboardText(const std::string& utf8)
{
    if (sdl.window)
        SDL_SetClipboardText(utf8.c_str());
}

// Files dropped on the display window arrive one event each between
// SDL_DROPBEGIN and SDL_DROPCOMPLETE; they go out together, in DOS form, at
// the cursor.
static std::vector<std::string> droppedFiles;

static void AddDroppedFile(char* file)
{
    if (!file)
        return;
    DosResolvedPath resolved;
    if (DosResolvePath(file, &resolved) == 0)
        droppedFiles.push_back(DosFullPath(resolved));
    SDL_free(file);
}

static void DeliverDroppedFiles()
{
    POINT cursor;
    GetCursorPos(&cursor);
    ShellDropFiles(cursor, droppedFiles);
    droppedFiles.clear();
}

static void Deliver(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_MOUSEMOTION:
        UserInputMouseMove(event.motion.x, event.motion.y, 0);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int button = PhysicalButtonOf(event.button.button);
        if (button < 0)
            break;
        UserInputMouseMove(event.button.x, event.button.y, 0);
        UserInputButton(button, event.type == SDL_MOUSEBUTTONDOWN, 0);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        BYTE key = VirtualKeyOf(event.key.keysym.sym);
        if (key)
            UserInputKey(key, event.type == SDL_KEYDOWN, 0);
        break;
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            UserApplicationDeactivated();
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            UserApplicationActivated();
        else if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
            DisplayPresent(true);
        break;
    case SDL_DROPBEGIN:
        droppedFiles.clear();
        break;
    case SDL_DROPFILE:
        AddDroppedFile(event.drop.file);
        break;
    case SDL_DROPCOMPLETE:
        DeliverDroppedFiles();
        break;
    case SDL_QUIT: {
        // Closing the display window asks the active window to close.
        HWND active = GetActiveWindow();
        if (active)
            PostMessage(active, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    }
    default:
        break;
    }
}

static void SdlPoll()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        Deliver(event);
}

static bool LinkCalls()
{
    int link = UserInstanceLinkDescriptor();
    pollfd waiting{link, POLLIN, 0};
    return link >= 0 && poll(&waiting, 1, 0) > 0;
}

// Waits in slices so that another instance's call is noticed soon.
static bool SdlWait(int timeoutMs)
{
    constexpr int kSlice = 50;
    int left = timeoutMs;
    for (;;) {
        int slice = (left < 0 || left > kSlice) ? kSlice : left;
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, slice)) {
            Deliver(event);
            SdlPoll();
            return true;
        }
        if (LinkCalls())
            return true;
        if (left >= 0) {
            left -= slice;
            if (left <= 0)
                return false;
        }
    }
}

static void CopyScreen(const Surface* screen)
{
    uint8_t* out = sdl.frame.data();
    for (int y = 0; y < sdl.height; ++y) {
        for (int x = 0; x < sdl.width; ++x) {
            DWORD colour = DisplayPixel(screen, x, y);
            *out++ = GetBValue(colour);
            *out++ = GetGValue(colour);
            *out++ = GetRValue(colour);
        }
    }
}

static void SdlPresent(const Surface* screen)
{
    if (!sdl.texture || screen->width != sdl.width || screen->height != sdl.height)
        return;
    if (screen->bitsPerPixel == 24 && !screen->bottomUp) {
        for (int y = 0; y < sdl.height; ++y)
            memcpy(&sdl.frame[static_cast<size_t>(y) * sdl.width * 3], screen->Row(y),
                   static_cast<size_t>(sdl.width) * 3);
    } else {
        CopyScreen(screen);
    }
    UserDrawCursorInto(sdl.frame.data(), sdl.width, sdl.height);
    SDL_UpdateTexture(sdl.texture, nullptr, sdl.frame.data(), sdl.width * 3);
    SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, nullptr);
    SDL_RenderPresent(sdl.renderer);
}

static void SdlRaise()
{
    if (!sdl.window)
        return;
    SDL_RaiseWindow(sdl.window);
    // Without a window manager raising gives no focus: it is asked for.
    SDL_SetWindowInputFocus(sdl.window);
}

const DisplayBackend kSdlDisplay = {
    "sdl", SdlOpen, SdlClose, SdlPoll, SdlWait, SdlPresent, SdlRaise,
};
