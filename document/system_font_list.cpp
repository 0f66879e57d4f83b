#include "document/system_font_list.h"

#include <cstring>
#include <vector>

#include "win/gdi_font.h"
#include "win/user_paint.h"
#include "win/user_window.h"

namespace {

std::vector<SystemFontEntry> gFonts;
bool gFontsBuilt = false;

uint8_t FoldLetter(uint8_t c)
{
    return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

const SystemFontEntry* FindSystemFont(const uint8_t* countedName)
{
    if (countedName == nullptr)
        return nullptr;
    if (!gFontsBuilt)
        BuildSystemFontList();
    for (const SystemFontEntry& entry : gFonts) {
        if (SameCountedName(entry.name, countedName))
            return &entry;
    }
    return nullptr;
}

void AddSystemFont(const LOGFONT* logFont, int fontType, const TEXTMETRIC* metrics)
{
    SystemFontEntry entry = {};
    const size_t length = strnlen(logFont->lfFaceName, sizeof logFont->lfFaceName);
    entry.name[0] = static_cast<uint8_t>(length < 31 ? length : 31);
    std::memcpy(entry.name + 1, logFont->lfFaceName, entry.name[0]);
    if (FindSystemFont(entry.name) != nullptr)
        return;
    entry.charSet = logFont->lfCharSet;
    entry.pitchAndFamily = metrics->tmPitchAndFamily;
    entry.fontType = static_cast<int16_t>(fontType);
    gFonts.push_back(entry);
}

int CALLBACK FontFunc(const LOGFONT* logFont, const TEXTMETRIC* metrics, int fontType, LPARAM)
{
    if (logFont != nullptr && metrics != nullptr && (metrics->tmPitchAndFamily & (0x04 | 0x02)) != 0)
        AddSystemFont(logFont, fontType, metrics);
    return 1;
}

} // namespace

bool SameCountedName(const uint8_t* a, const uint8_t* b)
{
    if (a[0] != b[0])
        return false;
    for (int i = 1; i <= a[0]; ++i) {
        if (FoldLetter(a[i]) != FoldLetter(b[i]))
            return false;
    }
    return true;
}

void BuildSystemFontList()
{
    gFonts.clear();
    gFontsBuilt = true;
    HWND desktop = GetDesktopWindow();
    HDC dc = GetDC(desktop);
    if (dc == 0)
        return;
    EnumFontFamilies(dc, nullptr, FontFunc, 0);
    ReleaseDC(desktop, dc);
}

int16_t IsFontInstalled(const uint8_t* countedName)
{
    return FindSystemFont(countedName) != nullptr ? 1 : 0;
}

int16_t GetFontCharSetByName(const uint8_t* countedName)
{
    const SystemFontEntry* entry = FindSystemFont(countedName);
    return entry != nullptr ? entry->charSet : 0;
}

int16_t GetFontTypeByName(char* countedName)
{
    const SystemFontEntry* entry = FindSystemFont(reinterpret_cast<const uint8_t*>(countedName));
    return entry != nullptr ? entry->fontType : 0;
}
