// The type manager's client interface.
#include "print/ps_fonts_atm.h"

#include <initializer_list>

#include "win/module.h"

namespace {

// Asks the type manager module, if one is loaded, whether it is running and which fonts it serves,
// binding each entry anew on every call.
typedef int16_t (*ATMIsUpProc)();
typedef int16_t (*ATMFontAvailableProc)(const char* face, int16_t weight, uint8_t italic, uint8_t underline,
                                        uint8_t strikeOut, int16_t typeManagerOnly);

FARPROC TypeManagerEntry(const char* name)
{
    for (const char* module : {"ATM", "ATM32", "ATM16"}) {
        HMODULE handle = GetModuleHandle(module);
        if (!handle)
            continue;
        // The first loaded module decides: if it lacks the entry the result is null, and the later
        // names are not tried.
        return GetProcAddress(handle, name);
    }
    return nullptr;
}

} // namespace

int16_t ATMIsUp()
{
    auto proc = WinplatProcCast<ATMIsUpProc>(TypeManagerEntry("ATMIsUp"));
    return proc ? proc() : 0;
}

int16_t ATMFontAvailable(const LOGFONT* font)
{
    if (!font)
        return 0;
    auto proc = WinplatProcCast<ATMFontAvailableProc>(TypeManagerEntry("ATMFontAvailable"));
    if (!proc)
        return 0;
    // The extra zero byte terminates a name that fills all of lfFaceName.
    char face[LF_FACESIZE + 1] = {};
    for (int i = 0; i < LF_FACESIZE && font->lfFaceName[i]; ++i)
        face[i] = font->lfFaceName[i];
    return proc(face, font->lfWeight, font->lfItalic, font->lfUnderline, font->lfStrikeOut, 0);
}
