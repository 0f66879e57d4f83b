// Internal to COMMDLG: the printers WIN.INI lists and their drivers' set-up
// entries, as the Print dialogs reach them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "win/gdi.h"

struct PrinterEntry {
    std::string device;
    std::string driver;  // the driver file's name without extension ("PSCRIPT")
    std::string port;
};

// Every device of [devices] once for each port its entry lists, in the
// order of the section.
std::vector<PrinterEntry> InstalledPrinters();
// The printer of [windows] device= ("device,driver,port"); false when none.
bool DefaultPrinter(PrinterEntry* printer);
// "Device on Port".
std::string PrinterTitle(const PrinterEntry& printer);

// A printer driver loaded for its set-up entries; unloaded with the object.
class PrinterDriver {
public:
    explicit PrinterDriver(const std::string& driver);
    ~PrinterDriver();
    PrinterDriver(const PrinterDriver&) = delete;
    PrinterDriver& operator=(const PrinterDriver&) = delete;

    bool Loaded() const { return extDeviceMode_ != nullptr; }
    // The device's DEVMODE: `input` merged into its defaults when given,
    // through the driver's own dialog when `prompt`; false on Cancel or
    // failure, `devMode` unchanged then.
    bool DevMode(HWND owner, const PrinterEntry& printer, const std::vector<BYTE>* input, bool prompt,
                 std::vector<BYTE>* devMode);

    // What DeviceCapabilities lists for one kind of choice: the codes
    // (DC_PAPERS, DC_BINS) with their names (DC_PAPERNAMES, DC_BINNAMES,
    // `nameWidth` bytes each). Empty when the driver lists none.
    std::vector<std::pair<WORD, std::string>> Choices(const PrinterEntry& printer, UINT codes, UINT names,
                                                      size_t nameWidth);

private:
    HINSTANCE module_ = 0;
    LPFNDEVMODE extDeviceMode_ = nullptr;
    LPFNDEVCAPS capabilities_ = nullptr;
};
