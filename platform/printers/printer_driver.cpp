// The built-in printer drivers as modules: LoadLibrary("PSCRIPT.DRV") or
// LoadLibrary("RASTER.DRV") answers a module whose exports are the driver's
// set-up entries (ExtDeviceMode, DeviceCapabilities, DeviceMode), as a
// Windows printer driver's are. Both offer the same papers, trays and
// resolutions; they differ in what they write.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>

#include "platform/gdi/printer.h"
#include "platform/kernel/dos_path.h"
#include "platform/kernel/windows_directory.h"
#include "platform/printers/driver_dialog.h"
#include "win/user.h"

namespace {

constexpr int16_t kDriverVersion = 0x0100;
constexpr int32_t kMarginInches100 = 25;  // a quarter inch the printer cannot reach

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Bounded(LPCSTR text, size_t limit)
{
    return text ? std::string(text, strnlen(text, limit)) : std::string();
}

const PrinterPaper* FindPaper(int16_t code)
{
    for (const PrinterPaper& paper : PrinterPapers()) {
        if (paper.code == code)
            return &paper;
    }
    return nullptr;
}

bool OffersBin(int16_t code)
{
    for (const PrinterBin& bin : PrinterBins()) {
        if (bin.code == code)
            return true;
    }
    return false;
}

// Dots per inch of a print quality: a resolution the driver offers, or a
// DMRES_ level.
int32_t QualityDpi(int16_t quality)
{
    switch (quality) {
    case 75:
    case 150:
    case 300: return quality;
    case DMRES_DRAFT:
    case DMRES_LOW: return 75;
    case DMRES_MEDIUM: return 150;
    case DMRES_HIGH: return 300;
    default: return 0;
    }
}

// The environment of each port (upper-cased), as SetEnvironment stored it.
std::map<std::string, std::vector<BYTE>>& Environments()
{
    static std::map<std::string, std::vector<BYTE>> environments;
    return environments;
}

template <PrinterKind kind>
int ExtDeviceModeOf(HWND owner, HINSTANCE, LPDEVMODE output, LPSTR device, LPSTR port,
                    LPDEVMODE input, LPSTR, UINT mode)
{
    if (mode == 0)
        return static_cast<int>(sizeof(DEVMODE));
    if (!device || !port)
        return -1;
    DEVMODE working = PrinterDefaultDevMode(kind, device, port);
    if ((mode & DM_MODIFY) && input)
        PrinterMergeDevMode(kind, &working, *input);
    int answer = IDOK;
    if (mode & DM_PROMPT)
        answer = PrinterDriverDialog(owner, kind, device, &working);
    if (answer != IDOK)
        return answer;
    if (mode & DM_COPY) {
        if (!output)
            return -1;
        *output = working;
    }
    if (mode & DM_UPDATE)
        SetEnvironment(port, &working, sizeof working);
    return IDOK;
}

// Writes `count` items of `size` bytes each when there is an output buffer.
template <typename Item>
DWORD Answer(LPSTR output, const std::vector<Item>& items)
{
    if (output)
        std::memcpy(output, items.data(), items.size() * sizeof(Item));
    return static_cast<DWORD>(items.size());
}

DWORD Names(LPSTR output, const std::vector<const char*>& names, size_t width)
{
    if (output) {
        for (size_t i = 0; i < names.size(); i++) {
            char* slot = output + i * width;
            std::memset(slot, 0, width);
            std::strncpy(slot, names[i], width - 1);
        }
    }
    return static_cast<DWORD>(names.size());
}

template <PrinterKind kind>
DWORD DeviceCapabilitiesOf(LPSTR device, LPSTR port, UINT capability, LPSTR output, LPDEVMODE devMode)
{
    (void)device;
    (void)port;
    (void)devMode;
    switch (capability) {
    case DC_FIELDS:
        return DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY |
               DM_SCALE | DM_COLOR;
    case DC_PAPERS: {
        std::vector<WORD> codes;
        for (const PrinterPaper& paper : PrinterPapers())
            codes.push_back(static_cast<WORD>(paper.code));
        return Answer(output, codes);
    }
    case DC_PAPERSIZE: {
        std::vector<POINT> sizes;
        for (const PrinterPaper& paper : PrinterPapers())
            sizes.push_back(POINT{paper.width, paper.height});
        return Answer(output, sizes);
    }
    case DC_PAPERNAMES: {
        std::vector<const char*> names;
        for (const PrinterPaper& paper : PrinterPapers())
            names.push_back(paper.name);
        return Names(output, names, CCHPAPERNAME);
    }
    case DC_BINS: {
        std::vector<WORD> codes;
        for (const PrinterBin& bin : PrinterBins())
            codes.push_back(static_cast<WORD>(bin.code));
        return Answer(output, codes);
    }
    case DC_BINNAMES: {
        std::vector<const char*> names;
        for (const PrinterBin& bin : PrinterBins())
            names.push_back(bin.name);
        return Names(output, names, 24);
    }
    case DC_ENUMRESOLUTIONS: {
        std::vector<int32_t> pairs{75, 75, 150, 150, 300, 300};
        if (output)
            std::memcpy(output, pairs.data(), pairs.size() * sizeof(int32_t));
        return 3;
    }
    case DC_SIZE: return sizeof(DEVMODE);
    case DC_EXTRA: return 0;
    case DC_VERSION: return DM_SPECVERSION;
    case DC_DRIVER: return static_cast<DWORD>(kDriverVersion);
    case DC_ORIENTATION: return 90;
    case DC_COPIES: return 99;
    case DC_DUPLEX: return 0;
    case DC_TRUETYPE: return 0;
    default: return static_cast<DWORD>(-1);
    }
}

template <PrinterKind kind>
void DeviceModeOf(HWND owner, HINSTANCE, LPSTR device, LPSTR port)
{
    if (!device || !port)
        return;
    DEVMODE working = PrinterDefaultDevMode(kind, device, port);
    if (PrinterDriverDialog(owner, kind, device, &working) == IDOK)
        SetEnvironment(port, &working, sizeof working);
}

template <PrinterKind kind>
const WinplatExport kExports[] = {
    {13, "DEVICEMODE",
     reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&DeviceModeOf<kind>))},
    {90, "EXTDEVICEMODE",
     reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&ExtDeviceModeOf<kind>))},
    {91, "DEVICECAPABILITIES",
     reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&DeviceCapabilitiesOf<kind>))},
};

const WinplatOrdinalTable kPostScriptModule = {WINPLAT_ORDINAL_TABLE_MAGIC, WINPLAT_MODULE_ABI, "PSCRIPT", 3,
                                               kExports<PrinterKind::PostScript>};
const WinplatOrdinalTable kRasterModule = {WINPLAT_ORDINAL_TABLE_MAGIC, WINPLAT_MODULE_ABI, "RASTER", 3,
                                           kExports<PrinterKind::Raster>};

}  // namespace

const std::vector<PrinterPaper>& PrinterPapers()
{
    static const std::vector<PrinterPaper> papers = {
        {DMPAPER_LETTER, "Letter 8 1/2 x 11 in", 2159, 2794},
        {DMPAPER_LEGAL, "Legal 8 1/2 x 14 in", 2159, 3556},
        {DMPAPER_A3, "A3 297 x 420 mm", 2970, 4200},
        {DMPAPER_A4, "A4 210 x 297 mm", 2100, 2970},
        {DMPAPER_A5, "A5 148 x 210 mm", 1480, 2100},
    };
    return papers;
}

const std::vector<PrinterBin>& PrinterBins()
{
    static const std::vector<PrinterBin> bins = {
        {DMBIN_UPPER, "Upper Tray"},
        {DMBIN_MANUAL, "Manual Feed"},
    };
    return bins;
}

bool PrinterDriverKind(LPCSTR driver, PrinterKind* kind)
{
    if (!driver)
        return false;
    std::string name = Upper(Bounded(driver, 260));
    size_t slash = name.find_last_of("\\/:");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".DRV") == 0)
        name.resize(name.size() - 4);
    if (name == "PSCRIPT") {
        *kind = PrinterKind::PostScript;
        return true;
    }
    if (name == "RASTER") {
        *kind = PrinterKind::Raster;
        return true;
    }
    return false;
}

const WinplatOrdinalTable* PrinterDriverModule(const char* fileName)
{
    PrinterKind kind;
    if (!fileName || !PrinterDriverKind(fileName, &kind))
        return nullptr;
    // A module is named by its file: a bare "PSCRIPT" is no driver file.
    std::string name = Upper(Bounded(fileName, 260));
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".DRV") != 0)
        return nullptr;
    return kind == PrinterKind::PostScript ? &kPostScriptModule : &kRasterModule;
}

DEVMODE PrinterDefaultDevMode(PrinterKind kind, LPCSTR device, LPCSTR port)
{
    DEVMODE devMode{};
    std::string name = Bounded(device, CCHDEVICENAME - 1);
    std::memcpy(devMode.dmDeviceName, name.c_str(), name.size());
    devMode.dmSpecVersion = DM_SPECVERSION;
    devMode.dmDriverVersion = kDriverVersion;
    devMode.dmSize = sizeof(DEVMODE);
    devMode.dmDriverExtra = 0;
    devMode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY |
                       DM_SCALE | DM_COLOR;
    devMode.dmOrientation = DMORIENT_PORTRAIT;
    devMode.dmPaperSize = DMPAPER_LETTER;
    devMode.dmScale = 100;
    devMode.dmCopies = 1;
    devMode.dmDefaultSource = DMBIN_UPPER;
    devMode.dmPrintQuality = 300;
    devMode.dmColor = DMCOLOR_COLOR;
    DEVMODE stored{};
    if (port && GetEnvironment(port, &stored, sizeof stored) == static_cast<int>(sizeof stored) &&
        strncmp(stored.dmDeviceName, devMode.dmDeviceName, CCHDEVICENAME) == 0)
        PrinterMergeDevMode(kind, &devMode, stored);
    return devMode;
}

void PrinterMergeDevMode(PrinterKind, DEVMODE* into, const DEVMODE& input)
{
    DWORD fields = input.dmFields;
    if ((fields & DM_ORIENTATION) &&
        (input.dmOrientation == DMORIENT_PORTRAIT || input.dmOrientation == DMORIENT_LANDSCAPE))
        into->dmOrientation = input.dmOrientation;
    if ((fields & DM_PAPERSIZE) && FindPaper(input.dmPaperSize))
        into->dmPaperSize = input.dmPaperSize;
    if ((fields & DM_SCALE) && input.dmScale >= 10 && input.dmScale <= 400)
        into->dmScale = input.dmScale;
    if ((fields & DM_COPIES) && input.dmCopies >= 1 && input.dmCopies <= 99)
        into->dmCopies = input.dmCopies;
    if ((fields & DM_DEFAULTSOURCE) && OffersBin(input.dmDefaultSource))
        into->dmDefaultSource = input.dmDefaultSource;
    if ((fields & DM_PRINTQUALITY) && QualityDpi(input.dmPrintQuality) > 0)
        into->dmPrintQuality = static_cast<int16_t>(QualityDpi(input.dmPrintQuality));
    if ((fields & DM_COLOR) && (input.dmColor == DMCOLOR_COLOR || input.dmColor == DMCOLOR_MONOCHROME))
        into->dmColor = input.dmColor;
}

PrinterSettings PrinterSettingsFrom(PrinterKind kind, const DEVMODE& devMode)
{
    DEVMODE checked = PrinterDefaultDevMode(kind, devMode.dmDeviceName, nullptr);
    DEVMODE given = devMode;
    given.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_SCALE | DM_COPIES | DM_DEFAULTSOURCE |
                     DM_PRINTQUALITY | DM_COLOR;
    PrinterMergeDevMode(kind, &checked, given);
    PrinterSettings settings;
    settings.devMode = checked;
    settings.dpi = QualityDpi(checked.dmPrintQuality);
    const PrinterPaper* paper = FindPaper(checked.dmPaperSize);
    int32_t width = paper->width * settings.dpi / 254;
    int32_t height = paper->height * settings.dpi / 254;
    if (checked.dmOrientation == DMORIENT_LANDSCAPE)
        std::swap(width, height);
    int32_t margin = settings.dpi * kMarginInches100 / 100;
    settings.paperWidth = width;
    settings.paperHeight = height;
    settings.offsetX = margin;
    settings.offsetY = margin;
    settings.width = width - 2 * margin;
    settings.height = height - 2 * margin;
    return settings;
}

std::string PrinterOutputPath(const std::string& port, LPCSTR explicitOutput, const char* extension)
{
    std::string target = explicitOutput && explicitOutput[0] ? Bounded(explicitOutput, 260) : port;
    if (target.empty())
        return {};
    if (target.back() == ':') {
        // A device port: a file of its name in the Windows directory.
        std::string folder;
        if (!WindowsDirectoryPath(&folder))
            return {};
        std::string name = target.substr(0, target.size() - 1);
        if (name.empty() || name.find_first_of("\\/:.") != std::string::npos)
            return {};
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return folder + "/" + name + extension;
    }
    DosResolvedPath resolved;
    if (DosResolvePath(target.c_str(), &resolved) != 0)
        return {};
    return resolved.hostPath;
}

int SetEnvironment(LPCSTR port, const void* environment, UINT count)
{
    if (!port || !port[0])
        return -1;
    std::string key = Upper(Bounded(port, 128));
    if (count == 0) {
        Environments().erase(key);
        return 0;
    }
    if (!environment)
        return -1;
    const BYTE* bytes = static_cast<const BYTE*>(environment);
    Environments()[key].assign(bytes, bytes + count);
    return count;
}

int GetEnvironment(LPCSTR port, void* environment, UINT count)
{
    if (!port)
        return 0;
    auto found = Environments().find(Upper(Bounded(port, 128)));
    if (found == Environments().end())
        return 0;
    const std::vector<BYTE>& stored = found->second;
    if (!environment)
        return static_cast<int>(stored.size());
    size_t copied = std::min<size_t>(count, stored.size());
    std::memcpy(environment, stored.data(), copied);
    return static_cast<int>(copied);
}
