// Font provision, re-encoding and the header's font lines.
#include "print/ps_fonts.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "document/font_table.h"
#include "document/system_font_list.h"
#include "print/font_scan.h"
#include "print/output_stream.h"
#include "print/output_writers.h"
#include "print/print_job.h"
#include "print/ps_document.h"
#include "print/ps_fonts_atm.h"
#include "print/ps_truetype.h"
#include "print/ps_writer.h"
#include "render/draw_port.h"
#include "render/port_text_state.h"
#include "win/gdi.h"
#include "win/gdi_print.h"

namespace {

// Gets every font the document uses into the printer and defines it again under the name the text
// output selects. ClassifyPSFont sorts a font first, and the three used-font procedures branch on
// its answer: type manager font, resident printer font, downloaded TrueType font, or double-byte
// font, which needs no font at all. PSWriteFontSetup has to come before PSWriteFontEncodings,
// because the re-encoding refers by name to fonts that the set-up downloaded. ProvideFont and
// EncodeFont make the same choices, so a change in one belongs in the other.
constexpr int16_t kTrueTypeFontType = 4;
constexpr int kDriverNameSize = 64;

// The driver's PostScript name of the font selected in the port's DC (the
// GETFACENAME escape); false when the driver gave none.
bool DriverFaceName(char* out)
{
    out[0] = '\0';
    DrawPort* port = CurrentPort();
    if (!port || !port->dc)
        return false;
    // out must hold kDriverNameSize + 1 bytes, as the whole buffer is copied. The extra byte keeps
    // a name of all 64 characters terminated.
    char name[kDriverNameSize + 1] = {};
    if (Escape(port->dc, GETFACENAME, 0, nullptr, name) <= 0)
        return false;
    name[kDriverNameSize] = '\0';
    std::memcpy(out, name, kDriverNameSize + 1);
    return out[0] != '\0';
}

// Selects the font and answers whether the type manager serves it, with the
// driver's name for it.
bool ServedByTypeManager(int16_t font, int16_t face, LOGFONT* logFont, char* driverName)
{
    // Emptied first, so that the caller has a valid string on every false return.
    driverName[0] = '\0';
    // This also leaves the font selected in the port's DC, which is the font the driver is asked
    // about below.
    if (!ReadPortLogFont(font, face, logFont))
        return false;
    if (!ATMIsUp() || !ATMFontAvailable(logFont))
        return false;
    return DriverFaceName(driverName);
}

void WriteName(const char* name)
{
    PSWriteNameLiteral(name, static_cast<int16_t>(std::strlen(name)));
}

// Byte 0 is the length and the text has no terminator: 4, 'H', 'e', 'l', 'v' gives "Helv".
std::string CountedText(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

void ShowDownloading(const char* name)
{
    std::string status = std::string("Downloading: ") + name;
    SetPrintStatus(status.c_str());
}

// Called once for each used font. A type manager font is sent by the driver, an upright TrueType
// font is converted and downloaded, and an oblique one is derived in the printer from its upright.
void ProvideFont(int16_t font, int16_t face, int16_t oblique, void*)
{
    PSFontKind kind;
    ClassifyPSFont(font, face, &kind);
    if (!kind.trueType || kind.replaced) {
        LOGFONT logFont;
        char driverName[kDriverNameSize + 1];
        if (!ServedByTypeManager(font, face, &logFont, driverName))
            return; // a resident printer font, or text the output rasterises
        ShowDownloading(driverName);
        // The program's own buffered text has to go out before the driver writes the font into the
        // same job.
        FlushOutput();
        // Not tested for null: ServedByTypeManager succeeds only with a current port that has a
        // DC.
        DrawPort* port = CurrentPort();
        int16_t download = 1;
        Escape(port->dc, DOWNLOADFACE, sizeof download, reinterpret_cast<const char*>(&download), nullptr);
        Escape(port->dc, FLUSHOUTPUT, 0, nullptr, nullptr);
        return;
    }
    if (kind.doubleByte)
        return; // its text is written as outlines
    ShowDownloading(CountedText(kind.name).c_str());
    if (!oblique) {
        DownloadTrueTypeFont(font, face, nullptr);
        FlushOutput();
        return;
    }
    // The italic is the upright downloaded font slanted by 15 degrees.
    char slanted[kPSFontNameSize], upright[kPSFontNameSize];
    // copyfont finds the upright by name, so that font must already be defined in the printer. The
    // new name goes first because it stays on the stack for definefont.
    TrueTypeFontName(font, face, slanted);
    TrueTypeFontName(font, static_cast<int16_t>(face & ~kFontFaceItalic), upright);
    WriteName(slanted);
    WriteName(upright);
    // The matrix adds .2588 of a point's height to its x, so a point 1000 units up moves about 259
    // units to the right while the baseline stays put.
    PSWriteLine("copyfont begin /FontMatrix FontMatrix [1 0 .2588 1 0 0] matrix concatmatrix def currentdict end "
                "definefont pop");
}

// A font of any other character set, a symbol font for one, gets -1 and so is treated like the
// TrueType fonts in EncodeFont.
int16_t EncodingIndex(const LOGFONT& logFont)
{
    return logFont.lfCharSet == ANSI_CHARSET ? 0 : -1;
}

// The operands are a mark, the new name, the existing font's name and the encoding index, in that
// order. Font 12 in plain face made from Helvetica passes ___FN12, Helvetica and 0.
void WriteReencoding(const char* programName, const char* baseName, int16_t index)
{
    WriteOutput("mark ", 5);
    WriteName(programName);
    WriteName(baseName);
    PSWriteShort(index);
    PSWriteLine("rf");
}

void EncodeFont(int16_t font, int16_t face, int16_t, void*)
{
    PSFontKind kind;
    ClassifyPSFont(font, face, &kind);
    char programName[kPSFontNameSize];
    PSFontName(font, face, programName);
    if (!kind.trueType || kind.replaced) {
        LOGFONT logFont;
        char driverName[kDriverNameSize + 1];
        // The type manager is asked before the printer name is used, as in ProvideFont. A font
        // that neither of them supplies gets no definition here.
        if (ServedByTypeManager(font, face, &logFont, driverName)) {
            PSWriteCommentStart("IncludeFont:", 12);
            PSWriteLine(driverName);
            WriteReencoding(programName, driverName, EncodingIndex(logFont));
        } else if (kind.replaced) {
            std::string printerName = CountedText(kind.name);
            PSWriteCommentStart("IncludeFont: ", 13);
            PSWriteLine(printerName.c_str());
            WriteReencoding(programName, printerName.c_str(), EncodingIndex(logFont));
        }
        return;
    }
    if (kind.doubleByte)
        return;
    char downloaded[kPSFontNameSize];
    TrueTypeFontName(font, face, downloaded);
    WriteReencoding(programName, downloaded, -1); // the font keeps its own encoding
}

} // namespace

void ClassifyPSFont(int16_t font, int16_t face, PSFontKind* out)
{
    if (!out)
        return;
    std::memset(out, 0, sizeof *out);
    unsigned char counted[kMappedFontNameSize] = {};
    GetFontName(font, counted);
    std::memcpy(out->name, counted, sizeof out->name);
    // The type is looked up under the document's own name. MapFontName then overwrites only the
    // copy in out->name, so a TrueType font can be marked both trueType and replaced.
    out->trueType = GetFontTypeByName(reinterpret_cast<char*>(counted)) == kTrueTypeFontType;
    int16_t symbol = 0;
    out->replaced = MapFontName(out->name, face, &symbol) != 0;
    out->doubleByte = IsDocFontDbcs(font) != 0;
}

bool ReadPortLogFont(int16_t font, int16_t face, LOGFONT* out)
{
    DrawPort* port = CurrentPort();
    if (!port || !port->dc || !out)
        return false;
    // SetTextStyle sets the port's size to 12, so the old size is put back in the field; the font
    // in the DC stays at 12 points.
    int16_t size = port->textSize;
    SetTextStyle(12, font, face);
    port->textSize = size;
    // SelectObject returns the font it displaces. Selecting a stock font for a moment is how the
    // current font's handle is obtained, and the next call puts it back.
    HGDIOBJ selected = SelectObject(port->dc, GetStockObject(SYSTEM_FONT));
    SelectObject(port->dc, selected);
    return selected && GetObject(selected, sizeof *out, out) == sizeof *out;
}

void PSFontName(int16_t font, int16_t face, char* out)
{
    if (!out)
        return;
    // Only the bold and italic bits count, so faces that differ in other bits share one name: face
    // 5 and face 1 both end in "-1".
    if (face & (kFontFaceBold | kFontFaceItalic))
        std::snprintf(out, kPSFontNameSize, "___FN%d-%d", font, face & 3);
    else
        std::snprintf(out, kPSFontNameSize, "___FN%d", font);
}

void PSWriteFontSetup(int16_t, int16_t)
{
    PSWriteLine("/copyfont{findfont dup length 1 add dict begin");
    // FID is left out of the copy because definefont gives the new font its own. The dictionary
    // has one spare entry for FontName, and the Encoding array is copied so that changing it
    // leaves the source font alone.
    PSWriteLine("{1 index/FID ne{def}{pop pop}ifelse}forall");
    PSWriteLine("dup /FontName exch def");
    PSWriteLine("/Encoding Encoding 256 array copy def");
    // The new name and the unfinished dictionary stay on the stack, so the caller can alter the
    // font before definefont.
    PSWriteLine("currentdict end}bind def");
    PSRunSessionHook(1);
    FlushOutput();
    // Without the scan's lists there are no fonts to walk, and only the procedure is written.
    if (FontScanListsExist())
        ForEachUsedFont(ProvideFont, nullptr);
    FlushOutput();
    PSRunSessionHook(0);
}

void PSWriteFontEncodings()
{
    PSWriteResource("encod");
    PSRunSessionHook(1);
    if (FontScanListsExist())
        ForEachUsedFont(EncodeFont, nullptr);
    PSRunSessionHook(0);
}

// Pass 0 names each font that has one, resident or downloaded. Pass 1 names only the downloaded
// TrueType fonts, as "+ font" lines.
void PSWriteFontList(int16_t font, int16_t face, int16_t, void* state)
{
    auto* bytes = static_cast<uint8_t*>(state);
    if (!bytes)
        return;
    uint8_t pass = bytes[0];
    PSFontKind kind;
    ClassifyPSFont(font, face, &kind);
    std::string name;
    if (!kind.trueType || kind.replaced) {
        if (pass != 0)
            return;
        LOGFONT logFont;
        char driverName[kDriverNameSize + 1];
        if (!kind.replaced && ServedByTypeManager(font, face, &logFont, driverName))
            name = driverName;
        else
            name = CountedText(kind.name);
    } else {
        if (kind.doubleByte)
            return;
        char downloaded[kPSFontNameSize];
        TrueTypeFontName(font, face, downloaded);
        name = downloaded;
        if (pass != 0) {
            PSWriteCommentStart("+ font ", 7);
            PSWriteLine(name.c_str());
            return;
        }
    }
    // The first name of pass 0 follows "DocumentFonts: " and the later ones continue it with "+ ".
    // Starting from bytes {0, 1}, Helvetica and then Times-Roman give one line of each form.
    if (bytes[1]) {
        PSWriteCommentStart("DocumentFonts: ", 15);
    } else {
        PSWriteCommentStart("+ ", 2);
    }
    PSWriteLine(name.c_str());
    bytes[1] = 0;
}
