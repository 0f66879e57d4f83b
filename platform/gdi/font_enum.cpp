// EnumFonts and EnumFontFamilies. Every face is an outline face and is reported
// as TrueType: a LOGFONT and metrics realised at a 16-pixel em, font type
// TRUETYPE_FONTTYPE, and for each the ENUMLOGFONT and NEWTEXTMETRIC that
// TrueType enumeration hands over.
#include <cstring>
#include <string>

#include "platform/gdi/font_object.h"

#include FT_TRUETYPE_TABLES_H

namespace {

constexpr int16_t kEnumeratedEmPixels = 16;

struct Enumerated {
    ENUMLOGFONT logFont{};
    NEWTEXTMETRIC metrics{};
};

void CopyString(char* to, size_t size, const std::string& from)
{
    size_t n = std::min(from.size(), size - 1);
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

bool Describe(const char* name, uint8_t charSet, const FontFile* style, Enumerated* out)
{
    LOGFONT request{};
    request.lfHeight = -kEnumeratedEmPixels;
    request.lfWeight = static_cast<int16_t>(style && style->bold ? FW_BOLD : FW_NORMAL);
    request.lfItalic = style && style->italic ? 1 : 0;
    request.lfCharSet = charSet;
    std::strncpy(request.lfFaceName, name, LF_FACESIZE - 1);
    const RealizedFont* font = RealizeFont(request, FontScale{});
    if (font == nullptr)
        return false;
    const TEXTMETRIC& tm = font->metrics;
    LOGFONT& lf = out->logFont.elfLogFont;
    lf = request;
    lf.lfHeight = tm.tmHeight;
    lf.lfWidth = tm.tmAveCharWidth;
    lf.lfWeight = tm.tmWeight;
    lf.lfCharSet = tm.tmCharSet;
    lf.lfOutPrecision = OUT_STROKE_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    lf.lfQuality = DRAFT_QUALITY;
    lf.lfPitchAndFamily = static_cast<BYTE>((tm.tmPitchAndFamily & 0xF0) |
                                            ((tm.tmPitchAndFamily & TMPF_FIXED_PITCH) ? VARIABLE_PITCH : FIXED_PITCH));
    std::string styleName = font->file->style.empty() ? "Regular" : font->file->style;
    CopyString(out->logFont.elfFullName, LF_FULLFACESIZE, styleName == "Regular" ? std::string(name) : std::string(name) + " " + styleName);
    CopyString(out->logFont.elfStyle, LF_FACESIZE, styleName);

    NEWTEXTMETRIC& ntm = out->metrics;
    std::memcpy(&ntm, &tm, sizeof(TEXTMETRIC));
    bool bold = font->file->bold || font->synthesiseBold;
    bool italic = font->file->italic || font->synthesiseItalic;
    ntm.ntmFlags = (bold ? NTM_BOLD : 0) | (italic ? NTM_ITALIC : 0) | (!bold && !italic ? NTM_REGULAR : 0);
    FT_Face face = font->file->face;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    ntm.ntmSizeEM = static_cast<UINT>(face->units_per_EM);
    ntm.ntmCellHeight = static_cast<UINT>(os2 ? os2->usWinAscent + os2->usWinDescent : face->height);
    ntm.ntmAvgWidth = static_cast<UINT>(os2 ? os2->xAvgCharWidth : face->max_advance_width);
    return true;
}

int Report(FONTENUMPROC proc, LPARAM data, const Enumerated& entry)
{
    return proc(&entry.logFont.elfLogFont, reinterpret_cast<const TEXTMETRIC*>(&entry.metrics), TRUETYPE_FONTTYPE, data);
}

// One callback per typeface (no name) or per style of the named typeface; stops
// when the callback answers 0 and answers what the callback last answered.
int Enumerate(HDC dc, LPCSTR name, FONTENUMPROC proc, LPARAM data)
{
    if (FindDC(dc) == nullptr || proc == nullptr)
        return 0;
    int answer = 1;
    if (name == nullptr || name[0] == '\0') {
        for (const EnumeratedFamily& family : EnumerateFamilies()) {
            Enumerated entry;
            if (!Describe(family.name.c_str(), family.charSet, nullptr, &entry))
                continue;
            answer = Report(proc, data, entry);
            if (answer == 0)
                break;
        }
        return answer;
    }
    uint8_t charSet = ANSI_CHARSET;
    for (const EnumeratedFamily& family : EnumerateFamilies()) {
        if (SameFaceName(family.name.c_str(), name))
            charSet = family.charSet;
    }
    for (const FontFile* style : FamilyStyles(name)) {
        Enumerated entry;
        if (!Describe(name, charSet, style, &entry))
            continue;
        answer = Report(proc, data, entry);
        if (answer == 0)
            break;
    }
    return answer;
}

}  // namespace

int EnumFonts(HDC dc, LPCSTR faceName, FONTENUMPROC proc, LPARAM data)
{
    return Enumerate(dc, faceName, proc, data);
}

int EnumFontFamilies(HDC dc, LPCSTR familyName, FONTENUMPROC proc, LPARAM data)
{
    return Enumerate(dc, familyName, proc, data);
}
