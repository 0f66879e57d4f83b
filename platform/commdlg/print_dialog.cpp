// PrintDlg: the Print dialog (range, quality, copies, collation) and the
// Print Setup dialog (printer, orientation, paper), each from the default
// template or the caller's, each with its hook. The printer comes from the
// caller's DEVNAMES, else WIN.INI's default; its DEVMODE from the caller's
// when it names the same device, else from the driver. Both are handed back
// in global blocks, with a printer DC or IC when asked for.
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/commdlg/file_dialog.h"
#include "platform/commdlg/print_dialog.h"
#include "platform/commdlg/printer_list.h"
#include "win/commdlg.h"
#include "win/global_memory.h"
#include "win/resource.h"
#include "win/user.h"

namespace {

constexpr int16_t kQualities[] = {300, 150, 75};

// The printer and its DEVMODE as the dialogs change them.
struct PrintChoice {
    PrinterEntry printer;
    bool isDefault = true;
    std::vector<BYTE> devMode;
};

struct PrintSession {
    PRINTDLG* pd = nullptr;
    PrintChoice choice;
    bool hasDefault = false;
    PrinterEntry defaultPrinter;
    UINT helpMessage = 0;
};

// A dialog's state: the session, and for Print Setup the working choice.
struct DialogState {
    PrintSession* session = nullptr;
    bool setup = false;
    PrintChoice working;
};

std::unordered_map<HWND, DialogState*>& Dialogs()
{
    static std::unordered_map<HWND, DialogState*> dialogs;
    return dialogs;
}

DEVMODE* ModeOf(PrintChoice& choice)
{
    return reinterpret_cast<DEVMODE*>(choice.devMode.data());
}

// ---------------------------------------------------------------------------
// The caller's blocks, which are outside bytes: every offset is checked.

bool ReadDevNames(HGLOBAL handle, PrinterEntry* printer, bool* isDefault)
{
    DWORD size = GlobalSize(handle);
    const char* bytes = static_cast<const char*>(GlobalLock(handle));
    if (!bytes)
        return false;
    bool valid = size >= sizeof(DEVNAMES);
    DEVNAMES names{};
    if (valid)
        std::memcpy(&names, bytes, sizeof names);
    auto text = [&](WORD offset, std::string* out) {
        if (offset < sizeof(DEVNAMES) || offset >= size)
            return false;
        size_t length = strnlen(bytes + offset, size - offset);
        if (length == size - offset || length == 0)
            return false;
        out->assign(bytes + offset, length);
        return true;
    };
    valid = valid && text(names.wDriverOffset, &printer->driver) && text(names.wDeviceOffset, &printer->device) &&
            text(names.wOutputOffset, &printer->port);
    *isDefault = (names.wDefault & DN_DEFAULTPRN) != 0;
    GlobalUnlock(handle);
    return valid;
}

// The caller's DEVMODE when it is whole and names `device`; else empty.
std::vector<BYTE> ReadDevMode(HGLOBAL handle, const std::string& device)
{
    DWORD size = GlobalSize(handle);
    const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(handle));
    if (!bytes)
        return {};
    std::vector<BYTE> copy;
    DEVMODE mode;
    if (size >= sizeof(DEVMODE)) {
        std::memcpy(&mode, bytes, sizeof mode);
        size_t whole = size_t(mode.dmSize) + mode.dmDriverExtra;
        if (mode.dmSize >= sizeof(DEVMODE) && whole <= size &&
            device == std::string(mode.dmDeviceName, strnlen(mode.dmDeviceName, CCHDEVICENAME)))
            copy.assign(bytes, bytes + whole);
    }
    GlobalUnlock(handle);
    return copy;
}

// Puts `bytes` into the caller's block, made or resized as needed.
bool WriteBlock(HGLOBAL* handle, const std::vector<BYTE>& bytes)
{
    HGLOBAL block = *handle;
    if (block) {
        HGLOBAL resized = GlobalReAlloc(block, bytes.size(), GMEM_MOVEABLE);
        if (!resized)
            return false;
        block = resized;
    } else {
        block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        if (!block)
            return false;
    }
    void* memory = GlobalLock(block);
    if (!memory) {
        if (!*handle)
            GlobalFree(block);
        return false;
    }
    std::memcpy(memory, bytes.data(), bytes.size());
    GlobalUnlock(block);
    *handle = block;
    return true;
}

std::vector<BYTE> DevNamesBytes(const PrintChoice& choice)
{
    std::vector<BYTE> bytes(sizeof(DEVNAMES), 0);
    DEVNAMES names{};
    auto add = [&](const std::string& text) {
        WORD offset = static_cast<WORD>(bytes.size());
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return offset;
    };
    names.wDriverOffset = add(choice.printer.driver);
    names.wDeviceOffset = add(choice.printer.device);
    names.wOutputOffset = add(choice.printer.port);
    names.wDefault = choice.isDefault ? DN_DEFAULTPRN : 0;
    std::memcpy(bytes.data(), &names, sizeof names);
    return bytes;
}

// The printer's DEVMODE from its driver, with `input` merged when given.
bool TakeDevMode(HWND owner, PrintChoice& choice, const std::vector<BYTE>* input, bool prompt)
{
    PrinterDriver driver(choice.printer.driver);
    if (!driver.Loaded())
        return false;
    return driver.DevMode(owner, choice.printer, input, prompt, &choice.devMode);
}

// ---------------------------------------------------------------------------
// Shared dialog plumbing.

UINT CallHook(HWND hwnd, const DialogState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    const PRINTDLG* pd = state.session->pd;
    if (state.setup) {
        if ((pd->Flags & PD_ENABLESETUPHOOK) && pd->lpfnSetupHook)
            return pd->lpfnSetupHook(hwnd, message, wParam, lParam);
        return 0;
    }
    if ((pd->Flags & PD_ENABLEPRINTHOOK) && pd->lpfnPrintHook)
        return pd->lpfnPrintHook(hwnd, message, wParam, lParam);
    return 0;
}

void ShowHelpButton(HWND hwnd, const PRINTDLG& pd)
{
    if (!(pd.Flags & PD_SHOWHELP))
        ShowWindow(GetDlgItem(hwnd, pshHelp), SW_HIDE);
}

void Help(HWND hwnd, const PrintSession& session)
{
    if (session.pd->hwndOwner)
        SendMessage(session.pd->hwndOwner, session.helpMessage, hwnd, reinterpret_cast<LPARAM>(session.pd));
}

LRESULT SelectedData(HWND hwnd, int id)
{
    LRESULT at = SendDlgItemMessage(hwnd, id, CB_GETCURSEL, 0, 0);
    return at < 0 ? -1 : SendDlgItemMessage(hwnd, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
}

void AddChoice(HWND hwnd, int id, const std::string& text, WORD data, bool selected)
{
    LRESULT at = SendDlgItemMessage(hwnd, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (at < 0)
        return;
    SendDlgItemMessage(hwnd, id, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
    if (selected)
        SendDlgItemMessage(hwnd, id, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

std::string PrinterLine(const PrintChoice& choice)
{
    std::string title = PrinterTitle(choice.printer);
    return choice.isDefault ? "Default Printer (" + title + ")" : title;
}

// ---------------------------------------------------------------------------
// Print Setup.

void FillPaper(HWND hwnd, PrintChoice& choice)
{
    SendDlgItemMessage(hwnd, cmb2, CB_RESETCONTENT, 0, 0);
    SendDlgItemMessage(hwnd, cmb3, CB_RESETCONTENT, 0, 0);
    if (choice.devMode.size() < sizeof(DEVMODE))
        return;
    const DEVMODE* mode = ModeOf(choice);
    PrinterDriver driver(choice.printer.driver);
    for (const auto& [code, name] : driver.Choices(choice.printer, DC_PAPERS, DC_PAPERNAMES, CCHPAPERNAME))
        AddChoice(hwnd, cmb2, name, code, code == static_cast<WORD>(mode->dmPaperSize));
    for (const auto& [code, name] : driver.Choices(choice.printer, DC_BINS, DC_BINNAMES, 24))
        AddChoice(hwnd, cmb3, name, code, code == static_cast<WORD>(mode->dmDefaultSource));
    CheckRadioButton(hwnd, rad1, rad2, mode->dmOrientation == DMORIENT_LANDSCAPE ? rad2 : rad1);
}

// The controls' page choices into the working DEVMODE.
void TakePaper(HWND hwnd, PrintChoice& choice)
{
    if (choice.devMode.size() < sizeof(DEVMODE))
        return;
    DEVMODE* mode = ModeOf(choice);
    mode->dmOrientation = IsDlgButtonChecked(hwnd, rad2) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    mode->dmFields |= DM_ORIENTATION;
    LRESULT paper = SelectedData(hwnd, cmb2);
    if (paper >= 0) {
        mode->dmPaperSize = static_cast<int16_t>(paper);
        mode->dmFields |= DM_PAPERSIZE;
    }
    LRESULT source = SelectedData(hwnd, cmb3);
    if (source >= 0) {
        mode->dmDefaultSource = static_cast<int16_t>(source);
        mode->dmFields |= DM_DEFAULTSOURCE;
    }
}

// The printer the radio buttons and the list name now.
void ChangePrinter(HWND hwnd, DialogState& state)
{
    PrintSession& session = *state.session;
    bool useDefault = IsDlgButtonChecked(hwnd, rad3) != 0;
    EnableWindow(GetDlgItem(hwnd, cmb1), !useDefault);
    PrintChoice next = state.working;
    if (useDefault) {
        if (!session.hasDefault)
            return;
        next.printer = session.defaultPrinter;
    } else {
        LRESULT at = SendDlgItemMessage(hwnd, cmb1, CB_GETCURSEL, 0, 0);
        std::vector<PrinterEntry> installed = InstalledPrinters();
        if (at < 0 || static_cast<size_t>(at) >= installed.size())
            return;
        next.printer = installed[static_cast<size_t>(at)];
    }
    next.isDefault = useDefault;
    if (next.printer.device == state.working.printer.device && next.printer.port == state.working.printer.port &&
        next.printer.driver == state.working.printer.driver) {
        state.working.isDefault = useDefault;
        return;
    }
    if (!TakeDevMode(hwnd, next, nullptr, false)) {
        CommdlgWarn(hwnd, "The printer driver of " + PrinterTitle(next.printer) + " cannot be loaded.");
        return;
    }
    state.working = next;
    FillPaper(hwnd, state.working);
}

void InitSetup(HWND hwnd, DialogState& state)
{
    PrintSession& session = *state.session;
    ShowHelpButton(hwnd, *session.pd);
    SetDlgItemText(hwnd, stc1,
                   session.hasDefault ? ("(currently " + PrinterTitle(session.defaultPrinter) + ")").c_str()
                                      : "(none)");
    std::vector<PrinterEntry> installed = InstalledPrinters();
    int selected = -1;
    for (size_t i = 0; i < installed.size(); i++) {
        SendDlgItemMessage(hwnd, cmb1, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(PrinterTitle(installed[i]).c_str()));
        const PrinterEntry& one = installed[i];
        if (one.device == state.working.printer.device && one.port == state.working.printer.port)
            selected = static_cast<int>(i);
    }
    SendDlgItemMessage(hwnd, cmb1, CB_SETCURSEL, static_cast<WPARAM>(selected < 0 ? 0 : selected), 0);
    bool useDefault = state.working.isDefault && session.hasDefault;
    CheckRadioButton(hwnd, rad3, rad4, useDefault ? rad3 : rad4);
    EnableWindow(GetDlgItem(hwnd, rad3), session.hasDefault);
    EnableWindow(GetDlgItem(hwnd, cmb1), !useDefault);
    FillPaper(hwnd, state.working);
}

void SetupCommand(HWND hwnd, DialogState& state, WPARAM id, int code)
{
    switch (id) {
    case rad3:
    case rad4:
        if (code == BN_CLICKED)
            ChangePrinter(hwnd, state);
        break;
    case cmb1:
        if (code == CBN_SELCHANGE)
            ChangePrinter(hwnd, state);
        break;
    case psh1: {
        TakePaper(hwnd, state.working);
        std::vector<BYTE> input = state.working.devMode;
        if (TakeDevMode(hwnd, state.working, &input, true))
            FillPaper(hwnd, state.working);
        break;
    }
    case IDOK:
        TakePaper(hwnd, state.working);
        state.session->choice = state.working;
        EndDialog(hwnd, IDOK);
        break;
    case IDCANCEL:
        EndDialog(hwnd, IDCANCEL);
        break;
    case pshHelp:
        Help(hwnd, *state.session);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Print.

void ShowPrinter(HWND hwnd, const PrintSession& session)
{
    SetDlgItemText(hwnd, stc1, PrinterLine(session.choice).c_str());
}

void FillQuality(HWND hwnd, PrintChoice& choice)
{
    SendDlgItemMessage(hwnd, cmb1, CB_RESETCONTENT, 0, 0);
    int16_t current = choice.devMode.size() >= sizeof(DEVMODE) ? ModeOf(choice)->dmPrintQuality : 300;
    for (int16_t dpi : kQualities)
        AddChoice(hwnd, cmb1, std::to_string(dpi) + " dpi", static_cast<WORD>(dpi), dpi == current);
}

void EnableRange(HWND hwnd, const PRINTDLG& pd)
{
    bool pages = !(pd.Flags & PD_NOPAGENUMS);
    for (int id : {rad3, edt1, edt2, stc5, stc6})
        EnableWindow(GetDlgItem(hwnd, id), pages);
    EnableWindow(GetDlgItem(hwnd, rad2), !(pd.Flags & PD_NOSELECTION));
}

void InitPrint(HWND hwnd, DialogState& state)
{
    PrintSession& session = *state.session;
    PRINTDLG& pd = *session.pd;
    ShowHelpButton(hwnd, pd);
    ShowPrinter(hwnd, session);
    int range = (pd.Flags & PD_SELECTION) ? rad2 : (pd.Flags & PD_PAGENUMS) ? rad3 : rad1;
    CheckRadioButton(hwnd, rad1, rad3, range);
    EnableRange(hwnd, pd);
    if (pd.nFromPage != 0xFFFF)
        SetDlgItemInt(hwnd, edt1, pd.nFromPage, FALSE);
    if (pd.nToPage != 0xFFFF)
        SetDlgItemInt(hwnd, edt2, pd.nToPage, FALSE);
    UINT copies = pd.nCopies ? pd.nCopies : 1;
    if ((pd.Flags & PD_USEDEVMODECOPIES) && session.choice.devMode.size() >= sizeof(DEVMODE))
        copies = static_cast<UINT>(ModeOf(session.choice)->dmCopies);
    SetDlgItemInt(hwnd, edt3, copies, FALSE);
    FillQuality(hwnd, session.choice);
    CheckDlgButton(hwnd, chx1, (pd.Flags & PD_PRINTTOFILE) ? 1 : 0);
    CheckDlgButton(hwnd, chx2, (pd.Flags & PD_COLLATE) ? 1 : 0);
    if (pd.Flags & PD_HIDEPRINTTOFILE)
        ShowWindow(GetDlgItem(hwnd, chx1), SW_HIDE);
    else if (pd.Flags & PD_DISABLEPRINTTOFILE)
        EnableWindow(GetDlgItem(hwnd, chx1), FALSE);
}

// Reads a page field; false (after a warning) for a value outside the range.
bool ReadPage(HWND hwnd, int id, const PRINTDLG& pd, UINT* page)
{
    BOOL translated = FALSE;
    UINT value = GetDlgItemInt(hwnd, id, &translated, FALSE);
    if (translated && value >= pd.nMinPage && value <= pd.nMaxPage) {
        *page = value;
        return true;
    }
    CommdlgWarn(hwnd, "This value is not within the page range.\nPlease enter a value between " +
                   std::to_string(pd.nMinPage) + " and " + std::to_string(pd.nMaxPage) + ".");
    SetFocus(GetDlgItem(hwnd, id));
    SendDlgItemMessage(hwnd, id, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    return false;
}

void PrintOk(HWND hwnd, DialogState& state)
{
    PrintSession& session = *state.session;
    PRINTDLG& pd = *session.pd;
    BOOL translated = FALSE;
    UINT copies = GetDlgItemInt(hwnd, edt3, &translated, FALSE);
    if (!translated || copies < 1 || copies > 99) {
        CommdlgWarn(hwnd, "The Copies value must be between 1 and 99.");
        SetFocus(GetDlgItem(hwnd, edt3));
        return;
    }
    UINT from = pd.nFromPage, to = pd.nToPage;
    bool pages = IsDlgButtonChecked(hwnd, rad3) != 0;
    if (pages && (!ReadPage(hwnd, edt1, pd, &from) || !ReadPage(hwnd, edt2, pd, &to)))
        return;
    if (pages && from > to) {
        CommdlgWarn(hwnd, "The 'From' value cannot be greater than the 'To' value.");
        SetFocus(GetDlgItem(hwnd, edt1));
        return;
    }
    pd.Flags &= ~(PD_SELECTION | PD_PAGENUMS | PD_COLLATE | PD_PRINTTOFILE);
    if (IsDlgButtonChecked(hwnd, rad2))
        pd.Flags |= PD_SELECTION;
    if (pages) {
        pd.Flags |= PD_PAGENUMS;
        pd.nFromPage = from;
        pd.nToPage = to;
    }
    if (IsDlgButtonChecked(hwnd, chx2))
        pd.Flags |= PD_COLLATE;
    if (IsDlgButtonChecked(hwnd, chx1))
        pd.Flags |= PD_PRINTTOFILE;
    pd.nCopies = copies;
    if (session.choice.devMode.size() >= sizeof(DEVMODE)) {
        DEVMODE* mode = ModeOf(session.choice);
        LRESULT quality = SelectedData(hwnd, cmb1);
        if (quality > 0) {
            mode->dmPrintQuality = static_cast<int16_t>(quality);
            mode->dmFields |= DM_PRINTQUALITY;
        }
        if (pd.Flags & PD_USEDEVMODECOPIES) {
            // The driver prints the copies.
            mode->dmCopies = static_cast<int16_t>(copies);
            mode->dmFields |= DM_COPIES;
            pd.nCopies = 1;
        }
    }
    EndDialog(hwnd, IDOK);
}

int RunDialog(PrintSession& session, bool setup, HWND owner);

void PrintCommand(HWND hwnd, DialogState& state, WPARAM id, int code)
{
    switch (id) {
    case edt1:
    case edt2:
        // Typing a page number chooses a page range.
        if (code == EN_CHANGE && GetFocus() == GetDlgItem(hwnd, static_cast<int>(id)))
            CheckRadioButton(hwnd, rad1, rad3, rad3);
        break;
    case psh1:
        if (RunDialog(*state.session, true, hwnd) == IDOK) {
            ShowPrinter(hwnd, *state.session);
            FillQuality(hwnd, state.session->choice);
        }
        break;
    case IDOK:
        PrintOk(hwnd, state);
        break;
    case IDCANCEL:
        EndDialog(hwnd, IDCANCEL);
        break;
    case pshHelp:
        Help(hwnd, *state.session);
        break;
    default:
        break;
    }
}

BOOL PrintDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        DialogState* state = reinterpret_cast<DialogState*>(lParam);
        if (!state)
            return TRUE;
        Dialogs()[hwnd] = state;
        if (state->setup)
            InitSetup(hwnd, *state);
        else
            InitPrint(hwnd, *state);
        PRINTDLG* pd = state->session->pd;
        bool hooked = state->setup ? (pd->Flags & PD_ENABLESETUPHOOK) : (pd->Flags & PD_ENABLEPRINTHOOK);
        if (hooked)
            return static_cast<BOOL>(CallHook(hwnd, *state, message, wParam, reinterpret_cast<LPARAM>(pd)));
        return TRUE;
    }
    auto found = Dialogs().find(hwnd);
    if (found == Dialogs().end())
        return FALSE;
    DialogState& state = *found->second;
    if (CallHook(hwnd, state, message, wParam, lParam))
        return TRUE;
    switch (message) {
    case WM_COMMAND:
        if (state.setup)
            SetupCommand(hwnd, state, wParam, static_cast<SHORT>(HIWORD(lParam)));
        else
            PrintCommand(hwnd, state, wParam, static_cast<SHORT>(HIWORD(lParam)));
        return TRUE;
    case WM_DESTROY:
        Dialogs().erase(hwnd);
        return FALSE;
    default:
        return FALSE;
    }
}

// Runs one of the two dialogs from the caller's template or the default.
// Answers IDOK, IDCANCEL, or -2 after setting the error.
int RunDialog(PrintSession& session, bool setup, HWND owner)
{
    const PRINTDLG& pd = *session.pd;
    DialogState state;
    state.session = &session;
    state.setup = setup;
    state.working = session.choice;
    CommdlgTemplate chosen;
    chosen.inMemory = (pd.Flags & (setup ? PD_ENABLESETUPTEMPLATEHANDLE : PD_ENABLEPRINTTEMPLATEHANDLE)) != 0;
    chosen.memory = setup ? pd.hSetupTemplate : pd.hPrintTemplate;
    chosen.byName = (pd.Flags & (setup ? PD_ENABLESETUPTEMPLATE : PD_ENABLEPRINTTEMPLATE)) != 0;
    chosen.instance = pd.hInstance;
    chosen.name = setup ? pd.lpSetupTemplateName : pd.lpPrintTemplateName;
    int result = CommdlgRunDialog(chosen, setup ? CommdlgPrintSetupTemplate() : CommdlgPrintTemplate(), owner,
                                  PrintDialogProc, reinterpret_cast<LPARAM>(&state));
    if (result == -2)
        return -2;
    return result == IDOK ? IDOK : IDCANCEL;
}

// The printer to start from: the caller's DEVNAMES, else the default.
bool ChoosePrinter(PrintSession& session)
{
    PRINTDLG& pd = *session.pd;
    session.hasDefault = DefaultPrinter(&session.defaultPrinter);
    if (pd.hDevNames) {
        if (!ReadDevNames(pd.hDevNames, &session.choice.printer, &session.choice.isDefault)) {
            CommdlgSetError(PDERR_INITFAILURE);
            return false;
        }
    } else if (session.hasDefault) {
        session.choice.printer = session.defaultPrinter;
        session.choice.isDefault = true;
    } else {
        CommdlgSetError(InstalledPrinters().empty() ? PDERR_NODEVICES : PDERR_NODEFAULTPRN);
        return false;
    }
    std::vector<BYTE> given;
    if (pd.hDevMode)
        given = ReadDevMode(pd.hDevMode, session.choice.printer.device);
    if (!TakeDevMode(pd.hwndOwner, session.choice, given.empty() ? nullptr : &given, false)) {
        PrinterDriver driver(session.choice.printer.driver);
        CommdlgSetError(driver.Loaded() ? PDERR_GETDEVMODEFAIL : PDERR_LOADDRVFAILURE);
        return false;
    }
    return true;
}

bool HandBack(PrintSession& session)
{
    PRINTDLG& pd = *session.pd;
    if (!WriteBlock(&pd.hDevMode, session.choice.devMode) ||
        !WriteBlock(&pd.hDevNames, DevNamesBytes(session.choice))) {
        CommdlgSetError(CDERR_MEMALLOCFAILURE);
        return false;
    }
    if (!(pd.Flags & (PD_RETURNDC | PD_RETURNIC)))
        return true;
    const PrinterEntry& printer = session.choice.printer;
    std::string port = (pd.Flags & PD_PRINTTOFILE) ? "FILE:" : printer.port;
    const void* mode = session.choice.devMode.data();
    pd.hDC = (pd.Flags & PD_RETURNDC) ? CreateDC(printer.driver.c_str(), printer.device.c_str(), port.c_str(), mode)
                                      : CreateIC(printer.driver.c_str(), printer.device.c_str(), port.c_str(), mode);
    if (!pd.hDC) {
        CommdlgSetError(PDERR_CREATEICFAILURE);
        return false;
    }
    return true;
}

}  // namespace

BOOL PrintDlg(PRINTDLG* pd)
{
    CommdlgSetError(0);
    if (!pd) {
        CommdlgSetError(CDERR_INITIALIZATION);
        return FALSE;
    }
    if (pd->lStructSize != sizeof(PRINTDLG)) {
        CommdlgSetError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (((pd->Flags & PD_ENABLEPRINTHOOK) && !pd->lpfnPrintHook) ||
        ((pd->Flags & PD_ENABLESETUPHOOK) && !pd->lpfnSetupHook)) {
        CommdlgSetError(CDERR_NOHOOK);
        return FALSE;
    }
    pd->hDC = 0;
    if ((pd->Flags & PD_RETURNDEFAULT) && (pd->hDevMode || pd->hDevNames)) {
        CommdlgSetError(PDERR_RETDEFFAILURE);
        return FALSE;
    }
    PrintSession session;
    session.pd = pd;
    session.helpMessage = RegisterWindowMessage(HELPMSGSTRING);
    if (!ChoosePrinter(session))
        return FALSE;
    if (!(pd->Flags & PD_RETURNDEFAULT)) {
        int answer = RunDialog(session, (pd->Flags & PD_PRINTSETUP) != 0, pd->hwndOwner);
        if (answer != IDOK)
            return FALSE;
    }
    return HandBack(session) ? TRUE : FALSE;
}
