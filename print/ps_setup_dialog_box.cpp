// The "PostScript Printer Setup" dialog: paper, source, halftone, flags and
// scale of a PostScript page, taken from the printer driver or a PPD file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "core/memory.h"
#include "print/ppd_reader.h"
#include "print/printer_records.h"
#include "print/ps_setup_dialog.h"
#include "shell/app/interface_drawing.h"
#include "shell/dialogs/dialog_geometry.h"
#include "shell/dialogs/fancy_dialog.h"
#include "win/commdlg.h"
#include "win/module.h"
#include "win/profile.h"
#include "win/user.h"

namespace {

constexpr int32_t kAppGlobalSeparationsTool = 316;
// DeviceCapabilities returns names as fixed-width records, 24 bytes for a bin and 64 for a paper.
// The buffer size and the step between names both rest on these widths.
constexpr int kBinNameWidth = 24;
constexpr int kPaperNameWidth = 64;
constexpr int kEscapeBinCount = 15;
constexpr uint16_t kScaleKind = 0x0303;
// The limits are percentages, because the scale is multiplied by 100 while the dialog is open.
constexpr Fixed kScaleLow = 1 * kFixedOne;
constexpr Fixed kScaleHigh = 4096 * kFixedOne;

// A code is the index of its name, so the order must not change: code 1 is "Letter" and code 9 is
// "A4".
const char* const kPaperNames[] = {
    "None", "Letter", "Letter Small", "Tabloid", "Ledger", "Legal", "Statement", "Executive", "A3", "A4",
    "A4 Small", "A5", "B4", "B5", "Folio", "Quarto", "10x14", "11x17", "Note", "Envelope #9", "Envelope #10",
    "Envelope #11", "Envelope #12", "Envelope #14", "C size sheet", "D size sheet", "E size sheet",
    "Envelope DL", "Envelope C5", "Envelope C3", "Envelope C4", "Envelope C6", "Envelope C65",
    "Envelope B4", "Envelope B5", "Envelope B6", "Envelope", "Envelope Monarch", "6 3/4 Envelope",
    "US Std Fanfold", "German Std Fanfold", "German Legal Fanfold"};

// Indexed by code as well. The "None" entries at 12 and 13 fill a gap and keep "Cassette" at 14.
const char* const kBinNames[] = {"None", "Upper Tray", "Lower Tray", "Middle Tray", "Manual Feed",
                                 "Envelope", "Envelope Manual", "Automatic", "Tractor Feed", "Small Fmt",
                                 "Large Fmt", "Large Capacity", "None", "None", "Cassette"};

// The dialog's working copy, what Cancel puts back, and the driver's code
// lists in the order of the combos' items.
struct PPDDialogState {
    PageRecord working{};
    PageRecord backup{};
    // An entry's index is also its item number in the combo. The combos must therefore keep the
    // order in which items were added, and list and combo have to be cleared together.
    std::vector<WORD> bins;
    std::vector<WORD> papers;
};
// Shared by the dialog procedure and its helpers, so one such dialog can run at a time.
// RunPPDPageDialog resets it before and after use.
PPDDialogState gPPD;

bool SeparationsToolNamed()
{
    return GetAppGlobalLong(kAppGlobalSeparationsTool) != 0;
}

bool DriverLoaded(HINSTANCE library)
{
    // LoadLibrary in 16-bit Windows reports failure as a value below 32, not as a null handle.
    return static_cast<uintptr_t>(library) >= 32;
}

// Text into a field of size bytes, cut to fit and NUL-padded.
void CopyText(char* to, size_t size, const char* from)
{
    if (!to || size == 0)
        return;
    // One byte is held back for the NUL, and a null source counts as empty text.
    size_t n = from ? strnlen(from, size - 1) : 0;
    std::memmove(to, from ? from : "", n);
    // Clearing the rest keeps bytes of an older, longer text out of the stored record. "Legal" in
    // a field of 8 bytes is 5 letters and 3 zeros.
    std::memset(to + n, 0, size - n);
}

// The size is deduced from the array, so it cannot disagree with the field; a plain pointer does
// not compile here.
template <size_t N>
void CopyField(char (&to)[N], const char* from)
{
    CopyText(to, N, from);
}

// The names DeviceCapabilities lists for one query, `width` bytes each; a
// name without its NUL is cut at the width.
std::vector<std::string> DriverNames(LPFNDEVCAPS caps, PrinterRecord* printer, UINT query, int width,
                                     DEVMODE* devMode)
{
    std::vector<std::string> names;
    if (!caps)
        return names;
    // The first call passes no buffer and so asks for the count. A driver that does not know the
    // query answers with a negative number, which gives an empty list.
    int32_t n = static_cast<int32_t>(caps(printer->device, printer->port, query, nullptr, devMode));
    if (n <= 0)
        return names;
    // The cap keeps a wild count from asking for a huge buffer.
    n = std::min(n, 256);
    // Twice the room: a driver may list more the second time.
    std::vector<char> room(static_cast<size_t>(n) * 2 * static_cast<size_t>(width), '\0');
    int32_t got = static_cast<int32_t>(caps(printer->device, printer->port, query, room.data(), devMode));
    // The second answer can be smaller than the first, or negative on failure; the lower of the
    // two counts keeps unfilled entries out of the list.
    for (int32_t i = 0; i < std::min(n, got); ++i) {
        const char* name = room.data() + static_cast<size_t>(i) * static_cast<size_t>(width);
        names.emplace_back(name, strnlen(name, static_cast<size_t>(width)));
    }
    return names;
}

void ResetCombo(HWND dialog, int id)
{
    SendDlgItemMessage(dialog, id, CB_RESETCONTENT, 0, 0);
}

void AddItem(HWND dialog, int id, const char* text)
{
    SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

void Select(HWND dialog, int id, size_t index)
{
    SendDlgItemMessage(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void Enable(HWND dialog, int id, bool on)
{
    EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE);
}

// The index of code in codes, or -1.
int32_t IndexOfCode(const std::vector<WORD>& codes, int16_t code)
{
    // The stored code is signed and the driver's are not, so it is compared as a WORD: -1 matches
    // 65535.
    auto it = std::find(codes.begin(), codes.end(), static_cast<WORD>(code));
    return it == codes.end() ? -1 : static_cast<int32_t>(it - codes.begin());
}

// The selected item of a combo; -1 when none is.
int32_t SelectedIndex(HWND dialog, int id)
{
    return static_cast<int32_t>(SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0));
}

// The selected item's text into out (size bytes), empty when none is or it
// does not fit.
void SelectedText(HWND dialog, int id, char* out, size_t size)
{
    // The result is emptied first, so a combo without a selection leaves an empty text and not the
    // old one. The field must have room for at least one byte.
    out[0] = '\0';
    int32_t index = SelectedIndex(dialog, id);
    if (index < 0)
        return;
    LRESULT length = SendDlgItemMessage(dialog, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return;
    // The length that CB_GETLBTEXTLEN gives leaves out the NUL, hence the extra byte. The full
    // text is fetched here, and CopyText then cuts what exceeds the field.
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    SendDlgItemMessage(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    CopyText(out, size, text.data());
}

// The bins of a driver without DeviceCapabilities, from the ENUMPAPERBINS
// escape: codes up to the first negative one.
void FillBinsByEscape(HWND dialog, const PrinterRecord& printer, DEVMODE* devMode)
{
    HDC dc = CreateDCFromSettings(&printer, devMode);
    if (!dc)
        return;
    // The escape fills one block, the codes first and then the names, so the order and sizes of
    // these fields are fixed by the driver's interface.
    struct {
        int16_t codes[kEscapeBinCount];
        char names[kEscapeBinCount][kBinNameWidth];
        char spare[kEscapeBinCount];
    } block;
    // Slots the driver leaves alone stay at -1 and end the loop below. With 3 bins reported, codes
    // 0 to 2 are listed and the fourth stops it.
    std::fill(std::begin(block.codes), std::end(block.codes), int16_t{-1});
    std::memset(block.names, 0, sizeof block.names);
    int16_t wanted = kEscapeBinCount;
    int answer = Escape(dc, ENUMPAPERBINS, sizeof wanted, reinterpret_cast<LPCSTR>(&wanted), &block);
    DeleteDC(dc);
    // A driver without this escape leaves the bin list and the stored paper source as they were.
    if (answer <= 0)
        return;
    gPPD.bins.clear();
    for (int i = 0; i < kEscapeBinCount && block.codes[i] >= 0; ++i) {
        gPPD.bins.push_back(static_cast<WORD>(block.codes[i]));
        AddItem(dialog, kPPDPaperSource, std::string(block.names[i], strnlen(block.names[i], kBinNameWidth)).c_str());
    }
    if (gPPD.bins.empty())
        return;
    // The first bin becomes current in the device mode and the working copy alike, to agree with
    // the item selected in the combo.
    devMode->dmDefaultSource = static_cast<int16_t>(gPPD.bins.front());
    gPPD.working.paperSource = devMode->dmDefaultSource;
    Select(dialog, kPPDPaperSource, 0);
}

// Lists a driver's codes in a combo: by the driver's names when it gives
// them (a stored code it does not list makes the first one current), else
// by nameOf (a stored code it does not list disables the combo). *current
// is the stored code and takes the chosen one.
void FillCodeCombo(HWND dialog, int id, std::vector<WORD>* codes, const std::vector<std::string>& names,
                   const char* (*nameOf)(int32_t), int16_t* current)
{
    if (!names.empty()) {
        // The longer list is cut to the shorter, so each item has both a code and a name: 5 codes
        // with 4 names leave 4 items.
        codes->resize(std::min(codes->size(), names.size()));
        for (size_t i = 0; i < codes->size(); ++i)
            AddItem(dialog, id, names[i].c_str());
        if (codes->empty())
            return;
        int32_t index = IndexOfCode(*codes, *current);
        if (index < 0) {
            // The caller's code changes along with the selection, so the first item is what gets
            // stored.
            index = 0;
            *current = static_cast<int16_t>(codes->front());
        }
        Select(dialog, id, static_cast<size_t>(index));
        return;
    }
    for (WORD code : *codes)
        AddItem(dialog, id, nameOf(code));
    // On this route an unlisted code is left unchanged, and the disabled combo keeps the user from
    // replacing it.
    int32_t index = IndexOfCode(*codes, *current);
    if (index >= 0)
        Select(dialog, id, static_cast<size_t>(index));
    else
        Enable(dialog, id, false);
}

void FillBins(HWND dialog, LPFNDEVCAPS caps, PrinterRecord* printer, DEVMODE* devMode)
{
    gPPD.bins = DriverCodes(caps, printer, DC_BINS, devMode);
    std::vector<std::string> names = DriverNames(caps, printer, DC_BINNAMES, kBinNameWidth, devMode);
    FillCodeCombo(dialog, kPPDPaperSource, &gPPD.bins, names, BinNameOfCode, &devMode->dmDefaultSource);
    // FillCodeCombo may have replaced the code in the device mode, so the working copy takes it
    // from there and not from what was stored before.
    gPPD.working.paperSource = devMode->dmDefaultSource;
}

void FillDriverPapers(HWND dialog, LPFNDEVCAPS caps, PrinterRecord* printer, DEVMODE* devMode)
{
    // Without DeviceCapabilities the paper combo stays empty and the stored size is kept.
    if (!caps)
        return;
    gPPD.papers = DriverCodes(caps, printer, DC_PAPERS, devMode);
    std::vector<std::string> names = DriverNames(caps, printer, DC_PAPERNAMES, kPaperNameWidth, devMode);
    if (names.empty()) {
        // Without names the list ends at its first code of 0 or less.
        auto end = std::find_if(gPPD.papers.begin(), gPPD.papers.end(),
                                [](WORD code) { return static_cast<int16_t>(code) <= 0; });
        // Codes 1, 5, 0, 9 leave 1 and 5: the later 9 goes too, since the first code of 0 or less
        // ends the list.
        gPPD.papers.erase(end, gPPD.papers.end());
    }
    FillCodeCombo(dialog, kPPDPaperSize, &gPPD.papers, names, PaperNameOfCode, &devMode->dmPaperSize);
    gPPD.working.paperSize = devMode->dmPaperSize;
}

// Area, paper and PageSize code of the working paper name; what the file
// does not give (or gives as an empty sheet) keeps its value.
void ReadPaperOfName(Handle ppd)
{
    PageRecord& w = gPPD.working;
    // The readers work on local values and return 0 on success, so a failed lookup does not leave
    // a half-written area, paper or code in the working copy.
    LongRect area = w.imageableArea;
    if (PPDGetImageableArea(ppd, w.paperName, &area) == 0)
        w.imageableArea = area;
    LongPt paper{0, 0};
    if (PPDGetPaperDimension(ppd, w.paperName, &paper) == 0 && paper.h > 0 && paper.v > 0)
        w.paperDimensions = paper;
    char invocation[kPPDInvocationSize] = "";
    if (PPDGetPageSizeInvocation(ppd, w.paperName, invocation) == 0)
        CopyField(w.pageSizeInvocation, invocation);
}

// The halftone combo and the colour flag from the file; a stored halftone
// name the list holds is kept, else the list's choice is stored.
void FillHalftones(HWND dialog, Handle ppd, bool keepStored)
{
    PageRecord& w = gPPD.working;
    char selected[kPPDOptionSize] = "";
    FillColorSepList(dialog, kPPDHalftone, ppd, selected);
    // The flag is kept in the negative: it is set for a printer without colour and cleared for one
    // with it.
    if (PPDIsColorDevice(ppd))
        w.flags &= static_cast<uint16_t>(~kPageNotColour);
    else
        w.flags |= kPageNotColour;
    // A start index of -1 makes the search cover the list from its first item, and the whole text
    // has to match.
    LRESULT found = keepStored && w.halftoneName[0]
                        ? SendDlgItemMessage(dialog, kPPDHalftone, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                             reinterpret_cast<LPARAM>(w.halftoneName))
                        : CB_ERR;
    if (found >= 0)
        Select(dialog, kPPDHalftone, static_cast<size_t>(found));
    else
        CopyField(w.halftoneName, selected);
}

// Combos 201 and 203 and the page fields from the working PPD file. A stored
// paper or halftone name is kept when keepStored and the file lists it.
void FillFromPPDFile(HWND dialog, bool keepStored)
{
    PageRecord& w = gPPD.working;
    Handle ppd = LoadPPDFile(w.ppdPath);
    if (!ppd)
        return;
    char selected[kPPDOptionSize] = "";
    char invocation[kPPDInvocationSize] = "";
    LongRect area = w.imageableArea;
    // The area and code that come back belong to the list's own choice. They stand in until
    // ReadPaperOfName looks up the paper finally settled on.
    if (FillPageSizeList(dialog, ppd, &area, invocation, kPPDPaperSize, selected) == 0) {
        w.imageableArea = area;
        CopyField(w.pageSizeInvocation, invocation);
    }
    LRESULT found = keepStored && w.paperName[0]
                        ? SendDlgItemMessage(dialog, kPPDPaperSize, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                             reinterpret_cast<LPARAM>(w.paperName))
                        : CB_ERR;
    if (found >= 0)
        Select(dialog, kPPDPaperSize, static_cast<size_t>(found));
    else
        CopyField(w.paperName, selected);
    // The paper name has to be settled by now, because area, dimensions and code are all looked up
    // by it. A kept stored name thus replaces the values of the list's own choice.
    ReadPaperOfName(ppd);
    char nickName[kPPDNameSize] = "";
    PPDGetNickName(ppd, nickName);
    CopyField(w.printerName, nickName);
    FillHalftones(dialog, ppd, keepStored);
    DisposeHandle(ppd);
}

// Takes a chosen path into the working copy; a path the record cannot hold
// whole is refused rather than cut.
bool StorePPDPath(const char* path)
{
    // The length may not equal the field's size either, as the NUL needs the last byte.
    if (!path || !path[0] || std::strlen(path) >= sizeof gPPD.working.ppdPath)
        return false;
    CopyField(gPPD.working.ppdPath, path);
    return true;
}

void CheckPair(HWND dialog, int on, int off)
{
    CheckDlgButton(dialog, on, 1);
    CheckDlgButton(dialog, off, 0);
}

void InitPPDPageDialog(HWND dialog, LPARAM lParam)
{
    if (GetWindowLong(dialog, GWL_STYLE) & WS_POPUP)
        CenterWindow(dialog, 0);
    InitFancyDialog(dialog, lParam);
    // Filling comes before the buttons and the scale are set, since it may change the working copy
    // they are read from.
    FillPPDPageDialog(dialog);
    PageRecord& w = gPPD.working;
    CheckDlgButton(dialog, kPPDNegative, (w.flags & kPageNegative) ? 1 : 0);
    CheckDlgButton(dialog, kPPDPageInfo, (w.flags & kPageBanner) ? 1 : 0);
    CheckDlgButton(dialog, kPPDMirror, (w.flags & kPageMirror) ? 1 : 0);
    if (w.flags & kPageTrueTypeSubstitution)
        CheckPair(dialog, kPPDSubstitution, kPPDSoftFont);
    else
        CheckPair(dialog, kPPDSoftFont, kPPDSubstitution);
    if (w.flags & kPageLandscape)
        CheckPair(dialog, kPPDLandscape, kPPDPortrait);
    else
        CheckPair(dialog, kPPDPortrait, kPPDLandscape);
    // With a separations tool named, the page has to come from a PPD file. RunPPDPageDialog has
    // already cleared the use-driver field, so locking the other button matches the record.
    if (SeparationsToolNamed()) {
        CheckDlgButton(dialog, kPPDUsePPD, 1);
        Enable(dialog, kPPDUseDriver, false);
    } else if (w.useDriver) {
        CheckPair(dialog, kPPDUseDriver, kPPDUsePPD);
    } else {
        CheckPair(dialog, kPPDUsePPD, kPPDUseDriver);
    }
    // The control is handed the address of the working scale, which holds a percentage while the
    // dialog runs. The working copy is static and outlives the dialog.
    BindFancyControl(dialog, kPPDScale, kScaleKind, 0, kScaleLow, kScaleHigh, &w.scale);
}

void PaperSizeChosen(HWND dialog)
{
    PageRecord& w = gPPD.working;
    // The name is stored first because the PPD route below looks the paper up by it.
    SelectedText(dialog, kPPDPaperSize, w.paperName, sizeof w.paperName);
    if (w.useDriver) {
        int32_t index = SelectedIndex(dialog, kPPDPaperSize);
        PrinterRecord printer;
        // Papers listed by a driver are known by their codes, so the item number has to fall
        // within the code list before it can be used.
        if (index < 0 || static_cast<size_t>(index) >= gPPD.papers.size() || !ReadPrinterRecord(&printer))
            return;
        Handle h = CopyDevModeRecord(printer);
        auto* devMode = h ? static_cast<DEVMODE*>(HLock(h)) : nullptr;
        if (devMode) {
            // The new code enters the device mode before the geometry is asked for, so the area
            // and dimensions are those of the chosen paper.
            devMode->dmPaperSize = static_cast<int16_t>(gPPD.papers[static_cast<size_t>(index)]);
            w.paperSize = devMode->dmPaperSize;
            GetPrinterPageGeometry(&printer, &w.imageableArea, &w.paperDimensions, devMode);
            // The device mode is stored at once, before OK; the copy in RunPPDPageDialog lets
            // Cancel take it back.
            WriteDevModeRecord(devMode, GetHandleSize(h));
        }
        if (h)
            DisposeHandle(h);
    } else {
        Handle ppd = LoadPPDFile(w.ppdPath);
        if (!ppd)
            return;
        ReadPaperOfName(ppd);
        DisposeHandle(ppd);
    }
    ShowPaperDimensions(dialog, &w.paperDimensions);
}

void ChoosePrinterPressed(HWND dialog)
{
    char path[kPPDPathBuffer] = "";
    // The padding runs to the size of the record's field, so the local buffer must be at least as
    // large as that.
    CopyText(path, sizeof gPPD.working.ppdPath, gPPD.working.ppdPath);
    if (!ChoosePPDFile(dialog, path) || !StorePPDPath(path))
        return;
    // The list fillers add to a combo, so the old file's items are removed first.
    ResetCombo(dialog, kPPDPaperSize);
    ResetCombo(dialog, kPPDHalftone);
    // The names kept from the old file are not looked for; the new file's own choices replace
    // them.
    FillFromPPDFile(dialog, false);
    ShowPaperDimensions(dialog, &gPPD.working.paperDimensions);
    SetDlgItemText(dialog, kPPDPrinterName, gPPD.working.printerName);
}

void UsePPDPressed(HWND dialog)
{
    PageRecord& w = gPPD.working;
    // A path chosen earlier is used again without asking. If there is none and the user backs out,
    // the buttons and the field return to the driver, so they still agree.
    if (!w.ppdPath[0]) {
        char path[kPPDPathBuffer] = "";
        if (!ChoosePPDFile(dialog, path) || !StorePPDPath(path)) {
            CheckPair(dialog, kPPDUseDriver, kPPDUsePPD);
            w.useDriver = 1;
            return;
        }
    }
    w.useDriver = 0;
    FillPPDPageDialog(dialog);
}

BOOL CommandOf(HWND dialog, WPARAM id, LPARAM lParam)
{
    PageRecord& w = gPPD.working;
    // The packing is that of 16-bit Windows: wParam is the bare control id, and the high word of
    // lParam holds the notification.
    const bool selectionChanged = HIWORD(lParam) == CBN_SELCHANGE;
    switch (id) {
    case IDOK:
    case IDCANCEL:
        // Nothing is stored here. RunPPDPageDialog commits or restores by the value passed to
        // EndDialog.
        EndDialog(dialog, id == IDOK ? 1 : 0);
        return TRUE;
    case kPPDPaperSize:
        if (selectionChanged)
            PaperSizeChosen(dialog);
        return TRUE;
    case kPPDHalftone:
        if (selectionChanged)
            SelectedText(dialog, kPPDHalftone, w.halftoneName, sizeof w.halftoneName);
        return TRUE;
    case kPPDChoosePrinter:
        ChoosePrinterPressed(dialog);
        return TRUE;
    case kPPDNegative:
        // The box was set from the flag when the dialog opened, and each click flips the flag, so
        // the two stay in step while the box flips as well.
        ToggleFlag(&w.flags, kPageNegative);
        return TRUE;
    case kPPDMirror:
        ToggleFlag(&w.flags, kPageMirror);
        return TRUE;
    case kPPDPageInfo:
        ToggleFlag(&w.flags, kPageBanner);
        return TRUE;
    case kPPDPortrait:
    case kPPDLandscape:
        if (id == kPPDLandscape)
            w.flags |= kPageLandscape;
        else
            w.flags &= static_cast<uint16_t>(~kPageLandscape);
        // Turning the page changes the flag and the text shown. The stored paper stays upright,
        // and ApplyPPDPageSetup makes the exchange when the page is applied.
        ShowPaperDimensions(dialog, &w.paperDimensions);
        return TRUE;
    case kPPDUsePPD:
        UsePPDPressed(dialog);
        return TRUE;
    case kPPDUseDriver:
        w.useDriver = 1;
        FillPPDPageDialog(dialog);
        return TRUE;
    case kPPDPaperSource:
        if (selectionChanged) {
            int32_t index = SelectedIndex(dialog, kPPDPaperSource);
            // A selection of -1, or one beyond the list, keeps the stored source.
            if (index >= 0 && static_cast<size_t>(index) < gPPD.bins.size())
                w.paperSource = static_cast<int16_t>(gPPD.bins[static_cast<size_t>(index)]);
        }
        return TRUE;
    case kPPDSubstitution:
        // The bit is set outright and not toggled, since a radio button can be pressed again while
        // it is already on.
        w.flags |= kPageTrueTypeSubstitution;
        return TRUE;
    case kPPDSoftFont:
        w.flags &= static_cast<uint16_t>(~kPageTrueTypeSubstitution);
        return TRUE;
    default:
        return FALSE;
    }
}

// 'DevM' takes the committed paper source, and the paper size when the page
// comes from the driver.
void CommitDevMode()
{
    PrinterRecord printer;
    if (!ReadPrinterRecord(&printer))
        return;
    Handle h = CopyDevModeRecord(printer);
    auto* devMode = h ? static_cast<DEVMODE*>(HLock(h)) : nullptr;
    if (devMode) {
        devMode->dmDefaultSource = gPPD.working.paperSource;
        // For a page from a PPD file the driver's own paper size is left alone, as the paper is
        // then known by name and not by code.
        if (gPPD.working.useDriver == 1)
            devMode->dmPaperSize = gPPD.working.paperSize;
        WriteDevModeRecord(devMode, GetHandleSize(h));
    }
    if (h)
        DisposeHandle(h);
}

} // namespace

const char* PaperNameOfCode(int32_t code)
{
    // The table ends at code 41, so 42 and the higher codes drivers define for themselves give
    // "Unknown", as do negative ones.
    if (code < 0 || code >= static_cast<int32_t>(std::size(kPaperNames)))
        return "Unknown";
    return kPaperNames[code];
}

const char* BinNameOfCode(int32_t code)
{
    if (code < 0 || code >= static_cast<int32_t>(std::size(kBinNames)))
        return "Unknown";
    return kBinNames[code];
}

void ToggleFlag(uint16_t* flags, uint16_t mask)
{
    if (flags)
        *flags ^= mask;
}

void ShowPaperDimensions(HWND dialog, const LongPt* paper)
{
    if (!paper)
        return;
    const bool landscape = (gPPD.working.flags & kPageLandscape) != 0;
    char width[64] = "", height[64] = "";
    // The paper is stored upright, so landscape takes its v as the width: letter paper of v 792
    // and h 612 shows 792 first.
    FixToString2(landscape ? paper->v : paper->h, width);
    FixToString2(landscape ? paper->h : paper->v, height);
    std::string text = std::string(width) + " x " + height + " pts.";
    SetDlgItemText(dialog, kPPDDimensions, text.c_str());
}

int16_t ChoosePPDFile(HWND owner, char* path)
{
    if (!path)
        return 0;
    char filter[kPPDPathBuffer] = "";
    // Eight bytes are held back for the pattern that is added behind the text.
    LoadProgramString(kPPDFilterString, filter, sizeof filter - 8);
    size_t used = std::strlen(filter) + 1;
    // A filter is a pair of texts closed by an empty one. The seven bytes are the five letters of
    // the pattern, its NUL and the literal's own NUL, which forms that closing text.
    std::memcpy(filter + used, "*.ppd\0", 7); // the pattern and the closing empty text
    char directory[kPPDPathBuffer] = "";
    GetProfileString("Mardel", "PPDDir", "", directory, sizeof directory);
    char file[kPPDPathBuffer] = "";
    // The dialog starts with the bare file name, the part after the last separator; the directory
    // is passed separately.
    const char* name = path;
    for (const char* c = path; *c; ++c) {
        if (*c == '\\' || *c == '/')
            name = c + 1;
    }
    CopyText(file, sizeof file, name);
    char title[kPPDPathBuffer] = "";

    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof(OPENFILENAME);
    ofn.hwndOwner = owner;
    ofn.hInstance = ProgramResourceInstance();
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.lpstrInitialDir = directory[0] ? directory : nullptr;
    ofn.lpstrTitle = "Select a PPD File:";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    // Cancel leaves the caller's path as it was.
    if (!GetOpenFileName(&ofn))
        return 0;
    // The copy pads to the full kPPDPathBuffer bytes, so a smaller buffer from the caller would be
    // overrun even by a short path.
    CopyText(path, kPPDPathBuffer, file);
    // The directory without its closing separator.
    size_t offset = std::min<size_t>(ofn.nFileOffset, std::strlen(file));
    std::string chosenDirectory(file, offset > 0 ? offset - 1 : 0);
    WriteProfileString("Mardel", "PPDDir", chosenDirectory.c_str());
    return 1;
}

void FillPPDPageDialog(HWND dialog)
{
    // An earlier fill may have disabled a combo, so they are enabled again before the new source
    // of the page decides.
    for (int id : {kPPDPaperSize, kPPDHalftone, kPPDPaperSource}) {
        ResetCombo(dialog, id);
        Enable(dialog, id, true);
    }
    gPPD.bins.clear();
    gPPD.papers.clear();
    PageRecord& w = gPPD.working;
    PrinterRecord printer;
    if (!ReadPrinterRecord(&printer))
        return;
    HINSTANCE library = LoadLibrary(printer.driver);
    auto caps = DriverLoaded(library)
                    ? WinplatProcCast<LPFNDEVCAPS>(GetProcAddress(library, "DEVICECAPABILITIES"))
                    : nullptr;
    Handle h = CopyDevModeRecord(printer);
    auto* devMode = h ? static_cast<DEVMODE*>(HLock(h)) : nullptr;
    if (devMode) {
        const int16_t orientation = devMode->dmOrientation;
        const int16_t scale = devMode->dmScale;
        // The driver is asked about an upright page at 100 percent, because the dialog keeps
        // orientation and scale in its own record; otherwise they would be applied twice.
        devMode->dmOrientation = DMORIENT_PORTRAIT;
        devMode->dmScale = 100;
        if (caps && !SeparationsToolNamed())
            FillBins(dialog, caps, &printer, devMode);
        else if (!caps)
            FillBinsByEscape(dialog, printer, devMode);
        if (SeparationsToolNamed())
            Enable(dialog, kPPDPaperSource, true);
        if (w.useDriver) {
            // The papers come first: they may replace the size in the device mode, and the
            // geometry must be that of the size finally chosen.
            FillDriverPapers(dialog, caps, &printer, devMode);
            GetPrinterPageGeometry(&printer, &w.imageableArea, &w.paperDimensions, devMode);
        }
        // The driver's own orientation and scale return before the device mode is stored, so the
        // record gains the chosen bin and paper but not the temporary settings.
        devMode->dmOrientation = orientation;
        devMode->dmScale = scale;
        WriteDevModeRecord(devMode, GetHandleSize(h));
    }
    if (h)
        DisposeHandle(h);
    if (w.useDriver) {
        CopyField(w.printerName, printer.device);
        // Printer file and halftone belong to a PPD page and have no use while the driver supplies
        // it.
        Enable(dialog, kPPDChoosePrinter, false);
        Enable(dialog, kPPDHalftone, false);
    } else {
        FillFromPPDFile(dialog, true);
        Enable(dialog, kPPDChoosePrinter, true);
        Enable(dialog, kPPDHalftone, true);
    }
    ShowPaperDimensions(dialog, &w.paperDimensions);
    // The library goes last, since caps points into its code and must not be called after this.
    if (DriverLoaded(library))
        FreeLibrary(library);
    SetDlgItemText(dialog, kPPDPrinterName, w.printerName);
}

BOOL PPDPAGEDIALOGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        InitPPDPageDialog(dialog, lParam);
        return TRUE;
    case WM_DESTROY:
        return TRUE;
    case WM_COMMAND:
        return CommandOf(dialog, wParam, lParam);
    default:
        return FALSE;
    }
}

int16_t RunPPDPageDialog(HWND owner)
{
    gPPD = PPDDialogState{};
    if (!ReadPageRecord(&gPPD.working))
        return 0;
    PageRecord& w = gPPD.working;
    // A page from a PPD file needs its path before the dialog opens. If the user does not choose
    // one, the run ends here with nothing stored.
    if (w.useDriver == 0 || SeparationsToolNamed()) {
        if (!w.ppdPath[0]) {
            char path[kPPDPathBuffer] = "";
            if (!ChoosePPDFile(owner, path) || !StorePPDPath(path)) {
                gPPD = PPDDialogState{};
                return 0;
            }
        }
        w.useDriver = 0;
    }
    // Taken before the scale becomes a percentage, so the backup holds the scale as it was stored.
    gPPD.backup = w;
    // The driver's set-up is stored as the dialog goes; Cancel puts it back.
    PrinterRecord printer;
    // The copy is made before DialogBox, as filling the dialog already writes the device mode.
    Handle devModeBackup = ReadPrinterRecord(&printer) ? CopyDevModeRecord(printer) : 0;
    // A scale of 1.0 is edited as 100. The product is formed in 64 bits and clamped, because a
    // large stored scale times 100 does not fit in a Fixed.
    w.scale = static_cast<Fixed>(std::clamp<int64_t>(static_cast<int64_t>(w.scale) * 100, INT32_MIN, INT32_MAX));

    int result = DialogBox(ProgramResourceInstance(), MAKEINTRESOURCE(kPPDPageDialog), owner, PPDPAGEDIALOGPROC);

    // The percentage is turned back before the record is written.
    w.scale /= 100;
    // A dialog that could not be opened returns something other than 1 and is treated as Cancel.
    if (result == 1) {
        WritePageRecord(w);
        CommitDevMode();
    } else {
        w = gPPD.backup;
        if (devModeBackup)
            WriteDevModeRecord(HLock(devModeBackup), GetHandleSize(devModeBackup));
    }
    if (devModeBackup)
        DisposeHandle(devModeBackup);
    gPPD = PPDDialogState{};
    return result == 1 ? 1 : 0;
}

void RefreshPageFromDriver(PageRecord* page)
{
    PrinterRecord printer;
    // A page from a PPD file is left alone, since the driver's geometry would replace what the
    // file gave.
    if (!page || page->useDriver != 1 || !ReadPrinterRecord(&printer))
        return;
    Handle h = CopyDevModeRecord(printer);
    auto* devMode = h ? static_cast<DEVMODE*>(HLock(h)) : nullptr;
    if (devMode) {
        GetPrinterPageGeometry(&printer, &page->imageableArea, &page->paperDimensions, devMode);
        // The caller's record is updated in place and then stored whole, so its other fields must
        // be the ones meant to be kept.
        WritePageRecord(*page);
    }
    if (h)
        DisposeHandle(h);
}
