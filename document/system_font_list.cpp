#include "document/system_font_list.h"

#include <cstring>
#include <vector>

#include "core/memory.h"
#include "shell/frame/long_menus.h"
#include "text/font_menu.h"
#include "win/user_menu.h"

namespace {

constexpr UINT kFontMenuFirstId = 1792;

// Entry 0 is never used; the fonts stand at 1 to count - 1. The entries
// live outside the program's memory blocks: the list outlives every document
// and is rebuilt whenever the Font menu opens.
std::vector<SystemFontEntry> gList;
int16_t gCount = 0;  // entries, entry 0 included; 0 before the first build
bool gBuilt = false;
// A 16-bit count bounds the list.
constexpr int16_t kMostEntries = 32767;

uint8_t FoldLetter(uint8_t c)
{
    return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

SystemFontEntry* Entries()
{
    return gList.empty() ? nullptr : gList.data();
}

const SystemFontEntry* FindSystemFont(const uint8_t* countedName)
{
    if (countedName == nullptr)
        return nullptr;
    if (!gBuilt)
        BuildSystemFontList();
    SystemFontEntry* entries = Entries();
    if (entries == nullptr)
        return nullptr;
    for (int16_t i = 1; i < gCount; ++i) {
        if (SameCountedName(entries[i].name, countedName))
            return &entries[i];
    }
    return nullptr;
}

} // namespace

bool SameCountedName(const uint8_t* a, const uint8_t* b)
{
    if (a == nullptr || b == nullptr || a[0] != b[0])
        return false;
    for (int i = 1; i <= a[0]; ++i) {
        if (FoldLetter(a[i]) != FoldLetter(b[i]))
            return false;
    }
    return true;
}

bool ResetSystemFontList()
{
    gBuilt = true;
    gList.assign(1, SystemFontEntry{});
    gCount = 1;
    return true;
}

void BuildSystemFontList()
{
    BuildFontList(0);
}

void AddSystemFont(HMENU menu, const LOGFONT* logFont, int16_t fontType, const TEXTMETRIC* metrics)
{
    if (logFont == nullptr || metrics == nullptr || gList.empty() || gCount < 1 || gCount >= kMostEntries)
        return;
    uint8_t name[32] = {};
    size_t length = strnlen(logFont->lfFaceName, sizeof logFont->lfFaceName);
    name[0] = static_cast<uint8_t>(length < 31 ? length : 31);
    std::memcpy(name + 1, logFont->lfFaceName, name[0]);
    if (IsFontInstalled(name) != 0)
        return;
    int16_t count = static_cast<int16_t>(gCount + 1);
    gList.resize(static_cast<size_t>(count));
    if (menu != 0) {
        char text[32];
        std::memcpy(text, name + 1, name[0]);
        text[name[0]] = '\0';
        QueueLongMenuItem(menu, static_cast<UINT>(kFontMenuFirstId + gCount), text);
    }
    gCount = count;
    SystemFontEntry* entry = &Entries()[count - 1];
    std::memset(entry, 0, sizeof *entry);
    std::memcpy(entry->name, name, sizeof entry->name);
    entry->charSet = logFont->lfCharSet;
    entry->pitchAndFamily = metrics->tmPitchAndFamily;
    entry->fontType = fontType;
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

int16_t ForEachSystemFont(void* proc, int16_t a, int16_t b)
{
    if (proc == nullptr)
        return 0;
    auto call = reinterpret_cast<SystemFontProc>(proc);
    for (int16_t i = 1; i < gCount; ++i) {
        SystemFontEntry* entries = Entries();
        if (entries == nullptr)
            return 0;
        int16_t answer = call(&entries[i], a, b);
        if (answer != 0)
            return answer;
    }
    return 0;
}

int16_t SystemFontCount()
{
    return gCount;
}
