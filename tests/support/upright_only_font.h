// A TrueType family that has an upright face and no italic one, for the tests
// of italic made by slanting. scripts/deps.sh installs it (fonts-noto-mono).
#pragma once

#include <string>

#include "win/gdi.h"
#include "win/gdi_font.h"
#include "win/user.h"

namespace upright_only_font {

constexpr const char* kFamily = "Noto Mono";

struct Faces {
    int upright = 0;
    int italic = 0;
};

inline int CALLBACK CountFace(const LOGFONT* logFont, const TEXTMETRIC*, int, LPARAM data)
{
    Faces* faces = reinterpret_cast<Faces*>(data);
    if (logFont->lfItalic)
        faces->italic++;
    else
        faces->upright++;
    return 1;
}

// Why the family cannot serve here, or "" when it can: it must be installed
// under its own name (not a stand-in) with no italic face of its own.
inline std::string WhyUnusable()
{
    Faces faces;
    HDC screen = GetDC(0);
    EnumFontFamilies(screen, kFamily, CountFace, reinterpret_cast<LPARAM>(&faces));
    ReleaseDC(0, screen);
    if (faces.upright == 0)
        return std::string(kFamily) + " is not installed (scripts/deps.sh installs fonts-noto-mono)";
    if (faces.italic != 0)
        return std::string(kFamily) + " has an italic face on this machine";
    return "";
}

} // namespace upright_only_font
