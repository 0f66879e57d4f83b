// The printer's resident fonts in place of Windows fonts.
#include "print/ps_font_names.h"

#include <cstring>
#include <string>

#include "print/output_stream.h"
#include "print/printer_records.h"
#include "render/port_procs.h"

namespace {

// The Helvetica and Courier naming: "-", "Bold" and "Oblique" as the face has them.
std::string SansName(const char* family, int16_t face)
{
    // Plain gives "Helvetica" without a hyphen; bold and italic together give
    // "Helvetica-BoldOblique".
    std::string name = family;
    if (face & (kFontFaceBold | kFontFaceItalic))
        name += "-";
    if (face & kFontFaceBold)
        name += "Bold";
    if (face & kFontFaceItalic)
        name += "Oblique";
    return name;
}

// The Times naming: "Roman" for plain, else "Bold" and "Italic".
std::string TimesName(int16_t face)
{
    // The hyphen is there for every face: "Times-Roman", "Times-Bold", "Times-BoldItalic".
    std::string name = "Times-";
    if (!(face & (kFontFaceBold | kFontFaceItalic)))
        return name + "Roman";
    if (face & kFontFaceBold)
        name += "Bold";
    if (face & kFontFaceItalic)
        name += "Italic";
    return name;
}

bool PrinterFontsWanted()
{
    // TrueType names are replaced only when the port draws to a printer and the page set-up asks
    // for the substitution.
    PortProcTable* procs = LivePortProcs();
    if (!procs || !procs->getDeviceKind || procs->getDeviceKind() != kStreamPrinter)
        return false;
    PageRecord page{};
    return ReadPageRecord(&page) && (page.flags & kPageTrueTypeSubstitution);
}

void SetCounted(uint8_t* name, const std::string& text)
{
    // One byte of the buffer holds the count, so longer names are cut. The caller's buffer must
    // have room for kMappedFontNameSize bytes, since the new name can be longer than the old.
    size_t length = text.size() < kMappedFontNameSize - 1 ? text.size() : kMappedFontNameSize - 1;
    name[0] = static_cast<uint8_t>(length);
    std::memcpy(name + 1, text.data(), length);
}

} // namespace

uint8_t MapFontName(uint8_t* name, int16_t face, int16_t* symbol)
{
    if (!name)
        return 0;
    std::string given(reinterpret_cast<const char*>(name + 1), name[0]);
    // These two names are mapped for every device and setting, and leave *symbol as it was.
    if (given == "Helv") {
        SetCounted(name, SansName("Helvetica", face));
        return 1;
    }
    if (given == "Tms Rmn") {
        SetCounted(name, TimesName(face));
        return 1;
    }
    if (!PrinterFontsWanted())
        return 0;
    // Cleared before the name is known, so it is 0 even when the font is not mapped.
    if (symbol)
        *symbol = 0;
    if (given == "Arial")
        SetCounted(name, SansName("Helvetica", face));
    else if (given == "Courier New")
        SetCounted(name, SansName("Courier", face));
    else if (given == "Times New Roman")
        SetCounted(name, TimesName(face));
    else if (given == "Symbol") {
        // Symbol keeps its name; the flag and the answer 1 report it.
        if (symbol)
            *symbol = 1;
    } else
        return 0;
    return 1;
}
