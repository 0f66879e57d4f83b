// The installed printers, from WIN.INI as Windows keeps them:
//   [windows]  device=Device Name,DRIVER,PORT:
//   [devices]  Device Name=DRIVER,PORT1:,PORT2:
#include "platform/commdlg/printer_list.h"

#include <cstring>

#include "win/module.h"
#include "win/profile.h"
#include "win/user.h"

namespace {

constexpr int kSectionLimit = 4096;

std::string Trim(const std::string& text)
{
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> SplitCommas(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        parts.push_back(Trim(text.substr(start, end - start)));
        start = end + 1;
    }
    return parts;
}

std::string WithoutExtension(std::string driver)
{
    size_t dot = driver.find('.');
    if (dot != std::string::npos)
        driver.resize(dot);
    return driver;
}

}  // namespace

std::vector<PrinterEntry> InstalledPrinters()
{
    std::vector<PrinterEntry> printers;
    std::vector<char> keys(kSectionLimit, '\0');
    int length = GetProfileString("devices", nullptr, "", keys.data(), kSectionLimit);
    for (int at = 0; at < length && keys[static_cast<size_t>(at)];) {
        std::string device(keys.data() + at);
        at += static_cast<int>(device.size()) + 1;
        char value[256] = "";
        GetProfileString("devices", device.c_str(), "", value, sizeof value);
        std::vector<std::string> parts = SplitCommas(value);
        if (parts.size() < 2 || parts[0].empty())
            continue;
        for (size_t port = 1; port < parts.size(); port++) {
            if (!parts[port].empty())
                printers.push_back({Trim(device), WithoutExtension(parts[0]), parts[port]});
        }
    }
    return printers;
}

bool DefaultPrinter(PrinterEntry* printer)
{
    char value[256] = "";
    GetProfileString("windows", "device", "", value, sizeof value);
    std::vector<std::string> parts = SplitCommas(value);
    if (parts.size() < 3 || parts[0].empty() || parts[1].empty() || parts[2].empty())
        return false;
    *printer = {parts[0], WithoutExtension(parts[1]), parts[2]};
    return true;
}

std::string PrinterTitle(const PrinterEntry& printer)
{
    return printer.device + " on " + printer.port;
}

PrinterDriver::PrinterDriver(const std::string& driver)
{
    if (driver.empty())
        return;
    HINSTANCE module = LoadLibrary((driver + ".DRV").c_str());
    if (module < 32)
        return;
    module_ = module;
    extDeviceMode_ = reinterpret_cast<LPFNDEVMODE>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "EXTDEVICEMODE")));
    capabilities_ = reinterpret_cast<LPFNDEVCAPS>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "DEVICECAPABILITIES")));
}

PrinterDriver::~PrinterDriver()
{
    if (module_)
        FreeLibrary(module_);
}

bool PrinterDriver::DevMode(HWND owner, const PrinterEntry& printer, const std::vector<BYTE>* input, bool prompt,
                            std::vector<BYTE>* devMode)
{
    if (!extDeviceMode_)
        return false;
    std::vector<char> device(printer.device.begin(), printer.device.end());
    std::vector<char> port(printer.port.begin(), printer.port.end());
    device.push_back('\0');
    port.push_back('\0');
    int size = extDeviceMode_(owner, module_, nullptr, device.data(), port.data(), nullptr, nullptr, 0);
    if (size < static_cast<int>(sizeof(DEVMODE)))
        return false;
    std::vector<BYTE> output(static_cast<size_t>(size), 0);
    // The driver reads as much input as its own DEVMODE holds.
    std::vector<BYTE> given;
    if (input) {
        given = *input;
        given.resize(static_cast<size_t>(size), 0);
    }
    UINT mode = DM_COPY | (input ? DM_MODIFY : 0) | (prompt ? DM_PROMPT : 0);
    int answer = extDeviceMode_(owner, module_, reinterpret_cast<LPDEVMODE>(output.data()), device.data(),
                                port.data(), input ? reinterpret_cast<LPDEVMODE>(given.data()) : nullptr, nullptr,
                                mode);
    if (answer != IDOK)
        return false;
    *devMode = std::move(output);
    return true;
}

std::vector<std::pair<WORD, std::string>> PrinterDriver::Choices(const PrinterEntry& printer, UINT codes, UINT names,
                                                                 size_t nameWidth)
{
    std::vector<std::pair<WORD, std::string>> choices;
    if (!capabilities_)
        return choices;
    std::vector<char> device(printer.device.begin(), printer.device.end());
    std::vector<char> port(printer.port.begin(), printer.port.end());
    device.push_back('\0');
    port.push_back('\0');
    DWORD count = capabilities_(device.data(), port.data(), codes, nullptr, nullptr);
    DWORD named = capabilities_(device.data(), port.data(), names, nullptr, nullptr);
    // A driver's answer is trusted no further than a sane count.
    if (count == 0 || count > 256 || named != count)
        return choices;
    std::vector<WORD> values(count);
    std::vector<char> texts(count * nameWidth, '\0');
    capabilities_(device.data(), port.data(), codes, reinterpret_cast<LPSTR>(values.data()), nullptr);
    capabilities_(device.data(), port.data(), names, texts.data(), nullptr);
    for (DWORD i = 0; i < count; i++) {
        const char* text = texts.data() + i * nameWidth;
        choices.emplace_back(values[i], std::string(text, strnlen(text, nameWidth)));
    }
    return choices;
}
