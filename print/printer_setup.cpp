// The Printer Setup dialog and its command.
#include "print/printer_setup.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/alerts.h"
#include "core/app_globals.h"
#include "core/record_store.h"
#include "print/page_grid.h"
#include "print/ppd_reader.h"
#include "print/printer_records.h"
#include "print/ps_setup_dialog.h"
#include "shell/app/interface_drawing.h"
#include "shell/dialogs/dialog_geometry.h"
#include "shell/dialogs/fancy_dialog.h"
#include "shell/document/document_window.h"
#include "win/user.h"

namespace {

constexpr UINT kNoPrinterString = 7071;
constexpr int32_t kAppGlobalChangeCounter = 58;

// The dialog's working state: the printer record being edited, the backups
// Cancel puts back, and the entries of the combo's items in order.
struct SetupState {
    PrinterRecord working{};
    PrinterRecord backup{};
    bool havePage = false;
    PageRecord pageBackup{};
    std::vector<uint8_t> devModeBackup;
    std::vector<std::string> entries;
};
// Shared by the dialog procedure and its helpers, so only one set-up dialog can run at a time.
// RunPrinterSetupDialog fills it before DialogBox and clears it afterwards.
SetupState gSetup;

std::vector<uint8_t> StoredDevMode()
{
    Handle h = GetDocRecord(kPrinterRecordCreator, kDevModeRecordType, kPrinterRecordId, nullptr);
    if (!h)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(HLock(h));
    if (!bytes)
        return {};
    return std::vector<uint8_t>(bytes, bytes + GetHandleSize(h));
}

// An empty backup means no 'DevM' record was found when the dialog opened, so going back means
// removing one rather than writing zero bytes.
void RestoreDevMode(const std::vector<uint8_t>& bytes)
{
    if (bytes.empty()) {
        // Loops until no record with this key is left, so duplicates go too. A failed removal must
        // break out, or the same record would be found again without end.
        while (Handle h = GetDocRecord(kPrinterRecordCreator, kDevModeRecordType, kPrinterRecordId, nullptr)) {
            if (!RemoveDocRecord(h))
                break;
            DisposeHandle(h);
        }
        return;
    }
    WriteDevModeRecord(bytes.data(), static_cast<int32_t>(bytes.size()));
}

// What the combo's filling keeps between ports: the room the entry list has
// used and the device whose further ports no longer fit.
struct ComboFill {
    HWND dialog;
    size_t used;
    std::string fullDevice;
};

// Answers 0 even when an entry is skipped, because a nonzero answer would stop
// ForEachInstalledPrinter.
int16_t AddPrinterItem(const char* device, const char* driver, const char* port, void* data)
{
    auto* fill = static_cast<ComboFill*>(data);
    // After one port of a device fails to fit, its later ports are passed over even if shorter;
    // the next device is tried again.
    if (fill->fullDevice == device)
        return 0;
    std::string entry = std::string(device) + "=" + driver + "," + port;
    // Each entry costs its length plus a NUL. With used at 1, "A=B,LPT1:" is 9 characters and
    // brings it to 11.
    if (fill->used + entry.size() + 1 > static_cast<size_t>(kPrinterEntryListSize)) {
        fill->fullDevice = device;
        return 0;
    }
    fill->used += entry.size() + 1;
    // Entry and combo item are added as a pair: SelectedEntry uses the combo index directly as an
    // index into entries.
    gSetup.entries.push_back(entry);
    std::string item = std::string(device) + " on " + port;
    AddComboItem(fill->dialog, kPrinterSetupCombo, item.c_str());
    return 0;
}

// Fills the combo: "device on port" per port of every device, with its entry
// kept while the entry list has room for it.
void FillPrinterCombo(HWND dialog)
{
    gSetup.entries.clear();
    BeginComboList(dialog, kPrinterSetupCombo);
    ComboFill fill{dialog, 1, std::string()}; // 1: the closing empty text
    ForEachInstalledPrinter(AddPrinterItem, &fill);
    // Must be built exactly like the item text in AddPrinterItem, or the current printer is not
    // found in the list.
    std::string stored = std::string(gSetup.working.device) + " on " + gSetup.working.port;
    SelectComboItem(dialog, kPrinterSetupCombo, stored.c_str());
}

// The pointer belongs to gSetup.entries and dies when the list is refilled or the state is reset.
const char* SelectedEntry(HWND dialog)
{
    LRESULT index = SendDlgItemMessage(dialog, kPrinterSetupCombo, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL answers a negative CB_ERR when nothing is selected.
    if (index < 0 || static_cast<size_t>(index) >= gSetup.entries.size())
        return nullptr;
    return gSetup.entries[static_cast<size_t>(index)].c_str();
}

// Without an owner the choice is taken silently, as for OK; with one, a set-up dialog may open
// over it, as for the Setup button.
void TakeSelectedPrinter(HWND dialog, HWND owner)
{
    if (gSetup.working.driverKind == kDriverNone)
        return;
    const char* entry = SelectedEntry(dialog);
    if (!entry)
        return;
    if (PostScriptModeWanted()) {
        // The PostScript page set-up is the program's own.
        if (owner) {
            RunPPDPageDialog(owner);
        } else {
            PageRecord page{};
            if (ReadPageRecord(&page))
                RefreshPageFromDriver(&page);
        }
        return;
    }
    SelectPrinterDriver(&gSetup.working, owner, entry);
}

} // namespace

BOOL PAGESETUPDIALOGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        InitFancyDialog(dialog, lParam);
        FillPrinterCombo(dialog);
        if (GetWindowLong(dialog, GWL_STYLE) & WS_POPUP)
            CenterWindow(dialog, 0);
        return TRUE;
    case WM_DESTROY:
        return TRUE;
    case WM_COMMAND:
        switch (wParam) {
        case IDOK:
            // Must come before EndDialog, since it reads the selection from the combo.
            TakeSelectedPrinter(dialog, 0);
            EndDialog(dialog, 1);
            return TRUE;
        case kPrinterSetupButton:
            TakeSelectedPrinter(dialog, dialog);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        case kPrinterSetupCombo:
            // In 16-bit Windows the notification code is in the high word of lParam and wParam is
            // the control id alone.
            if (HIWORD(lParam) == CBN_SELCHANGE) {
                // The working record follows the selection at once, without a driver dialog, so
                // Setup and OK start from the printer just picked.
                if (const char* entry = SelectedEntry(dialog))
                    SelectPrinterDriver(&gSetup.working, 0, entry);
            }
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

// Answers 1 only for OK; without a readable 'PSST' record it answers 0 and shows nothing.
int16_t RunPrinterSetupDialog(HWND owner)
{
    gSetup = SetupState{};
    if (!ReadPrinterRecord(&gSetup.working))
        return 0;
    // The backups have to be taken before the dialog runs, as its buttons can change the stored
    // set-up before OK or Cancel is chosen.
    gSetup.backup = gSetup.working;
    gSetup.havePage = ReadPageRecord(&gSetup.pageBackup);
    gSetup.devModeBackup = StoredDevMode();

    int result = DialogBox(ProgramResourceInstance(), MAKEINTRESOURCE(kPrinterSetupDialog), owner,
                           PAGESETUPDIALOGPROC);
    // DialogBox answers -1 when the dialog cannot be created; that takes the same path as Cancel.
    if (result == 1) {
        // Stored first, because PostScriptModeWanted below judges by the stored printer, not by
        // the working copy.
        WritePrinterRecord(gSetup.working);
        if (gSetup.working.driverKind != kDriverNone) {
            if (PostScriptModeWanted()) {
                PageRecord stored{};
                if (ReadPageRecord(&stored))
                    ApplyPPDPageSetup(&stored);
            } else {
                PageGeometry page = ActivePageGeometry();
                UpdatePageGrid(&page);
            }
        }
    } else {
        WritePrinterRecord(gSetup.backup);
        if (gSetup.havePage)
            WritePageRecord(gSetup.pageBackup);
        RestoreDevMode(gSetup.devModeBackup);
    }
    gSetup = SetupState{};
    return result == 1 ? 1 : 0;
}

int16_t PrinterSetupCommand(HWND)
{
    // Only 0, no printer installed, ends the command here; 2, a driver without set-up entries,
    // still goes on to the dialog.
    if (EnsurePrinterRecords(GetActiveDocWindow()) == 0) {
        ShowMessageString(static_cast<int16_t>(kNoPrinterString), 0);
        return 0;
    }
    if (!RunPrinterSetupDialog(GetActiveDocWindow()))
        return 0;
    // Reached only after OK, so a cancelled dialog leaves the counter alone and causes no repaint.
    SetAppGlobalShort(kAppGlobalChangeCounter, static_cast<int16_t>(GetAppGlobalShort(kAppGlobalChangeCounter) + 2));
    if (HWND window = GetActiveDocWindow())
        InvalidateRect(window, nullptr, TRUE);
    return 1;
}
