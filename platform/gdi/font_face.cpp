#include "platform/gdi/font_face.h"

#include <fontconfig/fontconfig.h>

#include FT_TRUETYPE_TABLES_H
#include FT_FONT_FORMATS_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <map>
#include <memory>

#include "platform/gdi/font_charset.h"

namespace {

// The faces Windows programs name, and what stands in for them. `reported` is
// the typeface name the realised font gives back, as Windows substitutes
// Helvetica by Arial and Helv by MS Sans Serif. `enumerated` faces are the
// TrueType names the enumeration lists.
struct FaceAlias {
    const char* name;
    const char* family;
    const char* reported;
    uint8_t pitchAndFamily;
    uint8_t charSet;
    bool enumerated;
};

constexpr FaceAlias kAliases[] = {
    {"Arial", "Liberation Sans", "Arial", VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET, true},
    {"Helvetica", "Liberation Sans", "Arial", VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET, false},
    {"Helv", "Liberation Sans", "MS Sans Serif", VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET, false},
    {"MS Sans Serif", "Liberation Sans", "MS Sans Serif", VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET, false},
    {"System", "Liberation Sans", "System", VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET, false},
    {"Times New Roman", "Liberation Serif", "Times New Roman", VARIABLE_PITCH | FF_ROMAN, ANSI_CHARSET, true},
    {"Times", "Liberation Serif", "Times New Roman", VARIABLE_PITCH | FF_ROMAN, ANSI_CHARSET, false},
    {"Tms Rmn", "Liberation Serif", "MS Serif", VARIABLE_PITCH | FF_ROMAN, ANSI_CHARSET, false},
    {"MS Serif", "Liberation Serif", "MS Serif", VARIABLE_PITCH | FF_ROMAN, ANSI_CHARSET, false},
    {"Courier New", "Liberation Mono", "Courier New", FIXED_PITCH | FF_MODERN, ANSI_CHARSET, true},
    {"Courier", "Liberation Mono", "Courier", FIXED_PITCH | FF_MODERN, ANSI_CHARSET, false},
    {"Fixedsys", "Liberation Mono", "Fixedsys", FIXED_PITCH | FF_MODERN, ANSI_CHARSET, false},
    {"Terminal", "Liberation Mono", "Terminal", FIXED_PITCH | FF_MODERN, OEM_CHARSET, false},
    {"Symbol", "Standard Symbols PS", "Symbol", VARIABLE_PITCH | FF_DECORATIVE, SYMBOL_CHARSET, true},
    {"MS Gothic", "IPAGothic", "MS Gothic", FIXED_PITCH | FF_MODERN, SHIFTJIS_CHARSET, false},
    {"MS Mincho", "IPAMincho", "MS Mincho", FIXED_PITCH | FF_ROMAN, SHIFTJIS_CHARSET, false},
};

const FaceAlias* FindAlias(const char* name)
{
    for (const FaceAlias& alias : kAliases) {
        if (SameFaceName(alias.name, name))
            return &alias;
    }
    return nullptr;
}

// The face the mapper falls back on for a request whose name is empty or not
// installed.
const FaceAlias& DefaultAlias(const LOGFONT& logFont)
{
    uint8_t family = logFont.lfPitchAndFamily & 0xF0;
    uint8_t pitch = logFont.lfPitchAndFamily & 0x03;
    if (logFont.lfCharSet == SHIFTJIS_CHARSET)
        return *FindAlias(family == FF_ROMAN ? "MS Mincho" : "MS Gothic");
    if (logFont.lfCharSet == SYMBOL_CHARSET)
        return *FindAlias("Symbol");
    if (pitch == FIXED_PITCH || family == FF_MODERN)
        return *FindAlias("Courier New");
    if (family == FF_ROMAN)
        return *FindAlias("Times New Roman");
    return *FindAlias("Arial");
}

FcConfig* LoadedConfig = nullptr;

// fontconfig's own caches are released at exit so that leak checkers see none.
void ReleaseFontConfig()
{
    if (LoadedConfig)
        FcConfigDestroy(LoadedConfig);
    LoadedConfig = nullptr;
    FcFini();
}

FcConfig* FontConfig()
{
    static FcConfig* config = [] {
        LoadedConfig = FcInitLoadConfigAndFonts();
        std::atexit(ReleaseFontConfig);
        return LoadedConfig;
    }();
    return config;
}

bool IsOutlineFormat(const char* format)
{
    return format != nullptr && (std::strcmp(format, "TrueType") == 0 || std::strcmp(format, "CFF") == 0);
}

uint8_t FamilyFromPanose(const TT_OS2* os2, bool fixedPitch)
{
    if (fixedPitch)
        return FF_MODERN;
    if (os2 == nullptr)
        return FF_DONTCARE;
    switch (os2->panose[0]) {
    case 2:
        return os2->panose[1] >= 11 && os2->panose[1] <= 13 ? FF_SWISS : FF_ROMAN;
    case 3: return FF_SCRIPT;
    case 4:
    case 5: return FF_DECORATIVE;
    default: return FF_DONTCARE;
    }
}

void ReadFaceProperties(FontFile* file)
{
    FT_Face face = file->face;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    file->style = face->style_name ? face->style_name : "";
    file->weight = os2 ? os2->usWeightClass : ((face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400);
    file->bold = file->weight >= 600 || (face->style_flags & FT_STYLE_FLAG_BOLD);
    file->italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    file->fixedPitch = FT_IS_FIXED_WIDTH(face);
    file->cubic = std::strcmp(FT_Get_Font_Format(face), "CFF") == 0;
    bool msSymbolMap = false;
    for (int i = 0; i < face->num_charmaps; ++i) {
        if (face->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL)
            msSymbolMap = true;
    }
    file->symbol = msSymbolMap || (os2 && (os2->ulCodePageRange1 & 0x80000000UL)) || (os2 && os2->panose[0] == 5);
    if (!msSymbolMap)
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    file->japanese = !file->symbol && FT_Get_Char_Index(face, 0x65E5) != 0 && FT_Get_Char_Index(face, 0x3042) != 0;
    file->familyClass = FamilyFromPanose(os2, file->fixedPitch);
}

FontFile* OpenFontFile(const std::string& path, int index)
{
    static std::map<std::pair<std::string, int>, std::unique_ptr<FontFile>> files;
    auto key = std::make_pair(path, index);
    auto found = files.find(key);
    if (found != files.end())
        return found->second.get();
    FT_Face face = nullptr;
    if (FT_New_Face(FontLibrary(), path.c_str(), index, &face) != 0)
        return nullptr;
    if (!FT_IS_SFNT(face) || !FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        return nullptr;
    }
    auto file = std::make_unique<FontFile>();
    file->path = path;
    file->index = index;
    file->face = face;
    ReadFaceProperties(file.get());
    FontFile* result = file.get();
    files.emplace(key, std::move(file));
    return result;
}

// An installed outline file of a family, as fontconfig lists it.
struct StyleEntry {
    std::string path;
    int index = 0;
    int weight = 400;   // OpenType scale
    bool italic = false;
    int width = 100;
};

// Every outline file whose family (any of its names) is `family`, sorted by
// path so that the order is the same on every run.
std::vector<StyleEntry> ListStyles(const char* family)
{
    std::vector<StyleEntry> entries;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FONTFORMAT, FC_WEIGHT, FC_SLANT,
                                            FC_WIDTH, nullptr);
    FcFontSet* set = FcFontList(FontConfig(), pattern, objects);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcChar8* file = nullptr;
        FcChar8* format = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
            continue;
        if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
            !IsOutlineFormat(reinterpret_cast<const char*>(format)))
            continue;
        StyleEntry entry;
        entry.path = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(font, FC_INDEX, 0, &entry.index);
        int fcWeight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(font, FC_WEIGHT, 0, &fcWeight);
        entry.weight = FcWeightToOpenType(fcWeight);
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        entry.italic = slant != FC_SLANT_ROMAN;
        FcPatternGetInteger(font, FC_WIDTH, 0, &entry.width);
        entries.push_back(entry);
    }
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    std::sort(entries.begin(), entries.end(), [](const StyleEntry& a, const StyleEntry& b) {
        return a.path != b.path ? a.path < b.path : a.index < b.index;
    });
    return entries;
}

// How far a style is from the one asked for: slant first, then width, then
// weight; lower is better.
int StyleDistance(const StyleEntry& entry, int weight, bool italic)
{
    return (entry.italic != italic ? 100000 : 0) + std::abs(entry.width - 100) * 100 + std::abs(entry.weight - weight);
}

// The installed file of `family` closest to the weight and slant, cached.
FontFile* FindStyleFile(const char* family, int weight, bool italic)
{
    static std::map<std::string, FontFile*> chosen;
    std::string key = std::string(family) + '\n' + std::to_string(weight) + (italic ? "i" : "r");
    auto found = chosen.find(key);
    if (found != chosen.end())
        return found->second;
    std::vector<StyleEntry> entries = ListStyles(family);
    const StyleEntry* best = nullptr;
    for (const StyleEntry& entry : entries) {
        if (best == nullptr || StyleDistance(entry, weight, italic) < StyleDistance(*best, weight, italic))
            best = &entry;
    }
    FontFile* file = best ? OpenFontFile(best->path, best->index) : nullptr;
    chosen[key] = file;
    return file;
}

int RequestedWeight(const LOGFONT& logFont)
{
    if (logFont.lfWeight <= 0)
        return FW_NORMAL;
    return std::min<int>(logFont.lfWeight, 1000);
}

void CopyName(const char* from, char* to, size_t size)
{
    size_t length = strnlen(from, size - 1);
    std::memcpy(to, from, length);
    to[length] = '\0';
}

}  // namespace

FT_Library FontLibrary()
{
    static FT_Library library = [] {
        FT_Library made = nullptr;
        FT_Init_FreeType(&made);
        return made;
    }();
    return library;
}

bool SameFaceName(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        char ca = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 32) : *a;
        char cb = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 32) : *b;
        if (ca != cb)
            return false;
        if (ca == '\0')
            return true;
    }
}

bool ChooseFace(const LOGFONT& logFont, FaceChoice* choice)
{
    if (FontLibrary() == nullptr || FontConfig() == nullptr)
        return false;
    char name[LF_FACESIZE];
    CopyName(logFont.lfFaceName, name, sizeof(name));
    const char* bare = name;
    choice->vertical = name[0] == '@';
    if (choice->vertical)
        ++bare;

    int weight = RequestedWeight(logFont);
    bool italic = logFont.lfItalic != 0;
    const FaceAlias* alias = bare[0] ? FindAlias(bare) : nullptr;
    FontFile* file = nullptr;
    if (alias) {
        file = FindStyleFile(alias->family, weight, italic);
    } else if (bare[0]) {
        char utf8[LF_FACESIZE * 3];
        FaceNameToUtf8(DecodingForCharSet(logFont.lfCharSet), bare, utf8, sizeof(utf8));
        file = FindStyleFile(utf8, weight, italic);
        if (file) {
            choice->faceName = bare;
            choice->pitchAndFamily = static_cast<uint8_t>(file->familyClass | (file->fixedPitch ? FIXED_PITCH : VARIABLE_PITCH));
        }
    }
    if (file == nullptr || (logFont.lfCharSet == SHIFTJIS_CHARSET && !file->japanese)) {
        alias = &DefaultAlias(logFont);
        file = FindStyleFile(alias->family, weight, italic);
    }
    if (file == nullptr) {
        alias = FindAlias("Arial");
        file = FindStyleFile(alias->family, weight, italic);
    }
    if (file == nullptr)
        return false;
    if (alias) {
        choice->faceName = alias->reported;
        choice->pitchAndFamily = alias->pitchAndFamily;
    }
    choice->file = file;
    if (file->symbol)
        choice->charSet = SYMBOL_CHARSET;
    else if (logFont.lfCharSet == SHIFTJIS_CHARSET || logFont.lfCharSet == OEM_CHARSET || logFont.lfCharSet == SYMBOL_CHARSET)
        choice->charSet = logFont.lfCharSet;
    else if (alias && alias->charSet == OEM_CHARSET && logFont.lfCharSet == DEFAULT_CHARSET)
        choice->charSet = OEM_CHARSET;
    else if (file->japanese && logFont.lfCharSet == DEFAULT_CHARSET)
        choice->charSet = SHIFTJIS_CHARSET;
    else
        choice->charSet = ANSI_CHARSET;
    choice->synthesiseBold = weight >= FW_SEMIBOLD && !file->bold;
    choice->synthesiseItalic = italic && !file->italic;
    return true;
}

std::vector<FontFile*> FamilyStyles(const char* name)
{
    const FaceAlias* alias = FindAlias(name);
    const char* family = alias ? alias->family : name;
    std::vector<FontFile*> styles;
    for (int bold = 0; bold < 2; ++bold) {
        for (int italic = 0; italic < 2; ++italic) {
            FontFile* file = FindStyleFile(family, bold ? FW_BOLD : FW_NORMAL, italic != 0);
            if (file == nullptr || file->bold != (bold != 0) || file->italic != (italic != 0))
                continue;
            if (std::find(styles.begin(), styles.end(), file) == styles.end())
                styles.push_back(file);
        }
    }
    return styles;
}

const std::vector<EnumeratedFamily>& EnumerateFamilies()
{
    static const std::vector<EnumeratedFamily> families = [] {
        std::vector<EnumeratedFamily> list;
        auto add = [&list](const std::string& name, uint8_t charSet, uint8_t pitchAndFamily) {
            if (name.empty() || name.size() >= LF_FACESIZE)
                return;
            for (const EnumeratedFamily& known : list) {
                if (SameFaceName(known.name.c_str(), name.c_str()))
                    return;
            }
            list.push_back({name, charSet, pitchAndFamily});
        };
        for (const FaceAlias& alias : kAliases) {
            if (alias.enumerated && FindStyleFile(alias.family, FW_NORMAL, false))
                add(alias.name, alias.charSet, alias.pitchAndFamily);
        }
        if (FontConfig() == nullptr)
            return list;
        std::vector<std::string> names;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, nullptr);
        FcFontSet* set = FcFontList(FontConfig(), pattern, objects);
        for (int i = 0; set && i < set->nfont; ++i) {
            FcChar8* family = nullptr;
            FcChar8* format = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch ||
                !IsOutlineFormat(reinterpret_cast<const char*>(format)))
                continue;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
                names.emplace_back(reinterpret_cast<const char*>(family));
        }
        if (set)
            FcFontSetDestroy(set);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        for (const std::string& name : names) {
            FontFile* file = FindStyleFile(name.c_str(), FW_NORMAL, false);
            if (file == nullptr)
                continue;
            uint8_t charSet = file->symbol ? SYMBOL_CHARSET : file->japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET;
            add(name, charSet, static_cast<uint8_t>(file->familyClass | (file->fixedPitch ? FIXED_PITCH : VARIABLE_PITCH)));
        }
        std::stable_sort(list.begin(), list.end(), [](const EnumeratedFamily& a, const EnumeratedFamily& b) {
            return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
        });
        return list;
    }();
    return families;
}
