// The printer drivers' set-up dialog: the page and job settings a DEVMODE
// holds, offered as lists of what the driver supports.
#include "platform/printers/driver_dialog.h"

#include <cstring>
#include <string>

#include "platform/commdlg/template_writer.h"
#include "win/user.h"

namespace {

constexpr int16_t kResolutions[] = {75, 150, 300};

struct DriverDialog {
    PrinterKind kind;
    DEVMODE* devMode;
};

std::vector<BYTE> DriverTemplate(const std::string& caption)
{
    TemplateWriter writer(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 216, 112,
                          caption.c_str());
    DWORD list = WS_BORDER | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST;
    writer.Item(kStatic, "Paper &Size:", -1, SS_LEFT, 6, 8, 54, 9)
        .Item(kComboBox, "", PRINTER_DIALOG_PAPER, list, 62, 6, 92, 60)
        .Item(kStatic, "Paper Sou&rce:", -1, SS_LEFT, 6, 26, 54, 9)
        .Item(kComboBox, "", PRINTER_DIALOG_SOURCE, list, 62, 24, 92, 40)
        .Item(kStatic, "R&esolution:", -1, SS_LEFT, 6, 44, 54, 9)
        .Item(kComboBox, "", PRINTER_DIALOG_RESOLUTION, list, 62, 42, 92, 40)
        .Item(kStatic, "&Copies:", -1, SS_LEFT, 6, 62, 54, 9)
        .Item(kEdit, "", PRINTER_DIALOG_COPIES, WS_BORDER | WS_TABSTOP, 62, 60, 24, 12)
        .Item(kButton, "Orientation", -1, BS_GROUPBOX, 6, 76, 148, 30)
        .Item(kButton, "&Portrait", PRINTER_DIALOG_PORTRAIT, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON,
              12, 88, 60, 12)
        .Item(kButton, "&Landscape", PRINTER_DIALOG_LANDSCAPE, BS_AUTORADIOBUTTON, 80, 88, 66, 12)
        .Item(kButton, "OK", IDOK, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 160, 6, 50, 14)
        .Item(kButton, "Cancel", IDCANCEL, WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 160, 24, 50, 14);
    return writer.Take();
}

// Adds one item per entry and selects the one whose code is `current`.
void FillCodes(HWND hwnd, int id, const std::vector<std::pair<int16_t, std::string>>& entries,
               int16_t current)
{
    for (size_t i = 0; i < entries.size(); i++) {
        LRESULT at = SendDlgItemMessage(hwnd, id, CB_ADDSTRING, 0,
                                        reinterpret_cast<LPARAM>(entries[i].second.c_str()));
        SendDlgItemMessage(hwnd, id, CB_SETITEMDATA, static_cast<WPARAM>(at),
                           static_cast<LPARAM>(static_cast<WORD>(entries[i].first)));
        if (entries[i].first == current)
            SendDlgItemMessage(hwnd, id, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
}

bool SelectedCode(HWND hwnd, int id, int16_t* code)
{
    LRESULT at = SendDlgItemMessage(hwnd, id, CB_GETCURSEL, 0, 0);
    if (at < 0)
        return false;
    *code = static_cast<int16_t>(SendDlgItemMessage(hwnd, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    return true;
}

void Init(HWND hwnd, const DriverDialog& dialog)
{
    const DEVMODE& devMode = *dialog.devMode;
    std::vector<std::pair<int16_t, std::string>> papers, bins, resolutions;
    for (const PrinterPaper& paper : PrinterPapers())
        papers.emplace_back(paper.code, paper.name);
    for (const PrinterBin& bin : PrinterBins())
        bins.emplace_back(bin.code, bin.name);
    for (int16_t dpi : kResolutions)
        resolutions.emplace_back(dpi, std::to_string(dpi) + " dpi");
    FillCodes(hwnd, PRINTER_DIALOG_PAPER, papers, devMode.dmPaperSize);
    FillCodes(hwnd, PRINTER_DIALOG_SOURCE, bins, devMode.dmDefaultSource);
    FillCodes(hwnd, PRINTER_DIALOG_RESOLUTION, resolutions, devMode.dmPrintQuality);
    SetDlgItemInt(hwnd, PRINTER_DIALOG_COPIES, static_cast<UINT>(devMode.dmCopies), FALSE);
    CheckRadioButton(hwnd, PRINTER_DIALOG_PORTRAIT, PRINTER_DIALOG_LANDSCAPE,
                     devMode.dmOrientation == DMORIENT_LANDSCAPE ? PRINTER_DIALOG_LANDSCAPE
                                                                 : PRINTER_DIALOG_PORTRAIT);
}

// Takes the controls into the DEVMODE; false (and a warning) for a copy
// count the driver does not print.
bool Take(HWND hwnd, DriverDialog& dialog)
{
    BOOL translated = FALSE;
    UINT copies = GetDlgItemInt(hwnd, PRINTER_DIALOG_COPIES, &translated, FALSE);
    if (!translated || copies < 1 || copies > 99) {
        MessageBox(hwnd, "The number of copies must be between 1 and 99.", "Printer",
                   MB_OK | MB_ICONEXCLAMATION);
        SetFocus(GetDlgItem(hwnd, PRINTER_DIALOG_COPIES));
        return false;
    }
    DEVMODE& devMode = *dialog.devMode;
    devMode.dmCopies = static_cast<int16_t>(copies);
    SelectedCode(hwnd, PRINTER_DIALOG_PAPER, &devMode.dmPaperSize);
    SelectedCode(hwnd, PRINTER_DIALOG_SOURCE, &devMode.dmDefaultSource);
    SelectedCode(hwnd, PRINTER_DIALOG_RESOLUTION, &devMode.dmPrintQuality);
    devMode.dmOrientation = IsDlgButtonChecked(hwnd, PRINTER_DIALOG_LANDSCAPE) ? DMORIENT_LANDSCAPE
                                                                               : DMORIENT_PORTRAIT;
    return true;
}

BOOL DriverDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    static DriverDialog* current = nullptr;
    switch (message) {
    case WM_INITDIALOG:
        current = reinterpret_cast<DriverDialog*>(lParam);
        if (current)
            Init(hwnd, *current);
        return TRUE;
    case WM_COMMAND:
        if (!current)
            return FALSE;
        if (wParam == IDOK && Take(hwnd, *current))
            EndDialog(hwnd, IDOK);
        else if (wParam == IDCANCEL)
            EndDialog(hwnd, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

int PrinterDriverDialog(HWND owner, PrinterKind kind, LPCSTR device, DEVMODE* devMode)
{
    if (!devMode)
        return -1;
    std::string caption = device && device[0] ? std::string(device, strnlen(device, CCHDEVICENAME))
                                              : std::string("Printer Options");
    DEVMODE working = *devMode;
    DriverDialog dialog{kind, &working};
    std::vector<BYTE> bytes = DriverTemplate(caption);
    int answer = DialogBoxIndirectParam(0, bytes.data(), static_cast<DWORD>(bytes.size()), owner,
                                        DriverDialogProc, reinterpret_cast<LPARAM>(&dialog));
    if (answer == IDOK)
        *devMode = working;
    return answer == IDOK ? IDOK : (answer == -1 ? -1 : IDCANCEL);
}
