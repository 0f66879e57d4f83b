// The print job's state, its begin and end, the page loops and the draw hooks
// it puts in place for its duration.
#include "print/print_job.h"

#include <cstring>
#include <string>

#include "core/alerts.h"
#include "core/app_globals.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/layer_lists.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "print/font_scan.h"
#include "print/output_stream.h"
#include "print/page_grid.h"
#include "print/printer_overrides.h"
#include "print/printer_records.h"
#include "print/ps_port.h"
#include "print/ps_setup_dialog.h"
#include "render/document_draw.h"
#include "render/document_draw_pages.h"
#include "render/drawing_session.h"
#include "render/interface_services_system.h"
#include "render/outline_view.h"
#include "shell/app/help.h"
#include "shell/app/interface_drawing.h"
#include "shell/dialogs/dialog_geometry.h"
#include "shell/document/document_window.h"
#include "shell/document/view_window.h"
#include "shell/frame/frame_window.h"
#include "text/text_edit.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

constexpr int32_t kAppGlobalPageTotal = 290;
constexpr int32_t kAppGlobalSeparationsTool = 316;
constexpr int32_t kAppGlobalPostScriptSwitch = 317;
constexpr int32_t kAppGlobalGridFlags = 242;
constexpr int32_t kAppGlobalPageOrder = 111;
constexpr int32_t kAppGlobalChangeCounter = 58;
constexpr uint16_t kWindowsVersion310 = 778;
constexpr int16_t kPortTypeGdiPrinter = 3;
constexpr int16_t kPortTypePostScript = 5;
constexpr int32_t kSeparationsMessage = 181;
constexpr int32_t kSeparationsCopyStage = 6;
constexpr size_t kTitleSize = 257;

struct PrintJob {
    int16_t cancelled = 0;
    int16_t failed = 0;
    HWND statusDialog = 0;
    HDC printerDC = 0;
    HWND screenWindow = 0;
    HDC screenDC = 0;
    HDC memoryDC = 0;
    ObjectDrawTable* savedObjectDraw = nullptr;
    DrawHookTable* savedHooks = nullptr;
    PortProcTable* savedPortProcs = nullptr;
    int16_t savedWireFrame = 0;
    int16_t objectCounter = 0;
    int16_t firstPage = 1;
    int16_t lastPage = 1;
    LongRect pageRect{};
    HookBeginPageProc savedRangeHook = nullptr;
    bool postScript = false;
    bool running = false;
};

PrintJob gJob;

// The Print dialog's hook state.
PrintDialogInitProc gDialogInit = nullptr;
bool gSetupChanged = false;

bool NewDocumentCalls()
{
    return GetWindowsVersion() >= kWindowsVersion310;
}

std::string WindowTitle(HWND window)
{
    char title[kTitleSize] = {};
    if (window)
        GetWindowText(window, title, sizeof title);
    title[sizeof title - 1] = 0;
    return title;
}

// The document's name for the status dialog: the active window's title after
// its first colon, as a file name without folder or extension.
std::string DocumentName()
{
    std::string title = WindowTitle(GetActiveDocWindow());
    size_t colon = title.find(':');
    if (colon != std::string::npos)
        title.erase(0, colon + 1);
    size_t slash = title.find_last_of("\\/");
    if (slash != std::string::npos)
        title.erase(0, slash + 1);
    size_t dot = title.rfind('.');
    if (dot != std::string::npos)
        title.erase(dot);
    return title;
}

void SetStatusItem(int item, const char* text)
{
    if (gJob.statusDialog)
        SetDlgItemText(gJob.statusDialog, item, text ? text : "");
}

void SetStatusNumber(int item, int32_t value)
{
    SetStatusItem(item, std::to_string(value).c_str());
}

// The DC every escape of the job goes to: the current port's.
HDC JobDC()
{
    DrawPort* port = CurrentPort();
    return port && port->dc ? port->dc : gJob.printerDC;
}

void RepaintFrame()
{
    if (HWND frame = FrameWindow()) {
        InvalidateRect(frame, nullptr, FALSE);
        UpdateWindow(frame);
    }
    // The view painted nothing while the job ran (a text committed at its
    // start asked to be painted then).
    InvalidatePendingViewPaint();
}

} // namespace

void ReleaseScreenDCs()
{
    if (gJob.memoryDC)
        DeleteDC(gJob.memoryDC);
    if (gJob.screenDC)
        ReleaseDC(gJob.screenWindow, gJob.screenDC);
    gJob.memoryDC = 0;
    gJob.screenDC = 0;
    gJob.screenWindow = 0;
}

void MakeScreenDCs()
{
    if (gJob.memoryDC)
        return;
    HWND window = GetActiveView();
    if (!window)
        window = GetActiveDocWindow();
    if (!window)
        window = FrameWindow();
    gJob.screenWindow = window;
    gJob.screenDC = GetDC(window);
    gJob.memoryDC = gJob.screenDC ? CreateCompatibleDC(gJob.screenDC) : 0;
}

namespace {

void CloseStatusDialog()
{
    if (gJob.statusDialog)
        DestroyWindow(gJob.statusDialog);
    gJob.statusDialog = 0;
}

// What a start that did not get through leaves undone.
int16_t FailStart(bool startedDocument)
{
    gJob.failed = -1;
    ReleaseScreenDCs();
    if (startedDocument)
        Escape(gJob.printerDC, ABORTDOC, 0, nullptr, nullptr);
    EnableWindow(FrameWindow(), TRUE);
    CloseStatusDialog();
    RepaintFrame();
    SetAppGlobalShort(kAppGlobalWireFrame, gJob.savedWireFrame);
    gJob.running = false;
    gJob.printerDC = 0;
    return -1;
}

bool InstallAbortProc(HDC dc)
{
    int answer = NewDocumentCalls()
        ? SetAbortProc(dc, PrintAbortProc)
        : Escape(dc, SETABORTPROC, 0, reinterpret_cast<LPCSTR>(reinterpret_cast<void*>(PrintAbortProc)), nullptr);
    return answer >= 0;
}

bool StartPrintDocument(HDC dc)
{
    std::string title = WindowTitle(GetActiveDocWindow());
    int answer;
    if (NewDocumentCalls()) {
        DOCINFO info{static_cast<int16_t>(sizeof(DOCINFO)), title.c_str(), nullptr};
        answer = StartDoc(dc, &info);
    } else {
        answer = Escape(dc, STARTDOC, static_cast<int>(title.size()), title.c_str(), nullptr);
    }
    return answer >= 0;
}

void InstallJobHooks()
{
    DrawHookTable* hooks = LiveDrawHooks();
    hooks->beginPage = PrintHookBeginPage;
    hooks->endPage = PrintHookEndPage;
    hooks->beginLayer = PrintHookBeginLayer;
    hooks->acceptObject = PrintHookAcceptObject;
    hooks->beginObject = PrintHookBeginObject;
    hooks->beginPaint = PrintHookBeginPaint;
}

void SetGdiPrinterScale(HDC dc)
{
    int dpiX = GetDeviceCaps(dc, LOGPIXELSX);
    int dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    Fixed h = dpiX > 0 && dpiX <= 0x7FFF ? FixRatio(static_cast<int16_t>(dpiX), GetDocResolution()) : kFixedOne;
    Fixed v = dpiY > 0 && dpiY <= 0x7FFF ? FixRatio(static_cast<int16_t>(dpiY), GetDocResolution()) : kFixedOne;
    if (DrawPort* port = CurrentPort()) {
        port->baseFactorH = kFixedOne;
        port->baseFactorV = kFixedOne;
    }
    LivePortProcs()->setScale(h, v);
    LivePortProcs()->setPortType(kPortTypeGdiPrinter);
}

bool PortIsPostScript()
{
    return LivePortProcs()->getPortType() == kPortTypePostScript;
}

bool PortDrawsToPrinter()
{
    return LivePortProcs()->getDeviceKind() == kStreamPrinter;
}

int16_t PageRangeFilter(int16_t column, int16_t row, LongRect* tile, PageState* state, int32_t data)
{
    int32_t page = GetPageIndex(column, row) + 1;
    if (page < gJob.firstPage || page > gJob.lastPage)
        return 0;
    return gJob.savedRangeHook ? gJob.savedRangeHook(column, row, tile, state, data) : 0;
}

int32_t UnionSelectedBounds(int16_t object, intptr_t data, intptr_t)
{
    auto* area = reinterpret_cast<LongRect*>(data);
    LongRect bounds;
    GetObjectLongRect(&bounds, object);
    if (area->right <= area->left && area->bottom <= area->top)
        *area = bounds;
    else
        UnionLongRect(area, &bounds, area);
    return 0;
}

int16_t PageTotal()
{
    return static_cast<int16_t>(GetAppGlobalLong(kAppGlobalPageTotal));
}

void SetPageTotal(int32_t total)
{
    SetAppGlobalLong(kAppGlobalPageTotal, total);
}

// The separations tool's answer for one copy: nonzero when it printed the
// copy itself.
int32_t SeparationsPrintedCopy(int16_t copy, int16_t copies)
{
    uint32_t code = static_cast<uint32_t>(GetAppGlobalLong(kAppGlobalSeparationsTool));
    if (code == 0)
        return 0;
    int16_t index = FindToolIndex(code);
    if (index < 0)
        return 0;
    int32_t record[3] = {kSeparationsCopyStage, copy, copies};
    int32_t answer = SendToolMessage(index, record, kSeparationsMessage, 0);
    return answer > 0 ? answer : 0;
}

} // namespace

int16_t PrintJobFailed()
{
    return gJob.failed;
}

void SetPrintJobFailed()
{
    gJob.failed = -1;
}

int16_t PrintJobCancelled()
{
    return gJob.cancelled;
}

bool PrintJobRunning()
{
    return gJob.running;
}

const LongRect* PrintJobPageRect()
{
    return &gJob.pageRect;
}

void SetPrintJobPageRect(const LongRect* page)
{
    if (page)
        gJob.pageRect = *page;
}

HDC PrintJobMemoryDC()
{
    return gJob.memoryDC;
}

ObjectDrawTable* PrintJobSavedObjectDraw()
{
    return gJob.savedObjectDraw;
}

PortProcTable* PrintJobSavedPortProcs()
{
    return gJob.savedPortProcs;
}

HWND PrintStatusWindow()
{
    return gJob.statusDialog;
}

void SetPrintStatus(const char* text)
{
    SetStatusItem(kPrintStatusLine, text);
}

void PollPrintAbort()
{
    if (gJob.statusDialog)
        PrintAbortProc(gJob.printerDC, 0);
}

BOOL PrintAbortProc(HDC, int)
{
    MSG msg;
    while (!gJob.cancelled && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (gJob.statusDialog && IsDialogMessage(gJob.statusDialog, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return gJob.cancelled ? FALSE : TRUE;
}

BOOL PRINTDIALOGPROC(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG) {
        RECT desk, box;
        GetWindowRect(GetDesktopWindow(), &desk);
        GetWindowRect(dialog, &box);
        int width = box.right - box.left;
        SetWindowPos(dialog, 0, (desk.left + desk.right - width) / 2, box.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
        return TRUE;
    }
    if (message == WM_COMMAND) {
        gJob.cancelled = 1;
        return TRUE;
    }
    return FALSE;
}

int16_t BeginPrintJob(HDC dc)
{
    if (!dc || gJob.running)
        return -1;
    bool editing = TEEditedObject() != -1;
    EndTextEdit();
    // The committed text's area is painted now: during the job the view's
    // paints are put off and nothing paints them afterwards.
    if (HWND view = GetActiveView(); editing && view != 0)
        UpdateWindow(view);
    gJob = PrintJob{};
    gJob.running = true;
    gJob.printerDC = dc;
    gJob.savedWireFrame = GetAppGlobalShort(kAppGlobalWireFrame);
    SetAppGlobalShort(kAppGlobalWireFrame, 0);

    gJob.statusDialog = CreateDialog(ProgramResourceInstance(), MAKEINTRESOURCE(kPrintStatusDialog), FrameWindow(),
                                     PRINTDIALOGPROC);
    SetStatusItem(kPrintStatusDocument, DocumentName().c_str());
    MakeScreenDCs();

    if (UsePPDSettings() == 1 && GetAppGlobalShort(kAppGlobalPostScriptSwitch) != 0) {
        int16_t on = 1;
        if (Escape(dc, EPSPRINTING, sizeof on, reinterpret_cast<LPCSTR>(&on), nullptr) == 0)
            SetAppGlobalShort(kAppGlobalPostScriptSwitch, 0);
    }
    gJob.postScript = PostScriptModeWanted();
    EnableWindow(FrameWindow(), FALSE);
    if (gJob.postScript)
        ScanDocumentFonts(nullptr);

    if (!InstallAbortProc(dc))
        return FailStart(false);
    if (!StartPrintDocument(dc))
        return FailStart(true);

    if (!SaveObjectDrawProcs())
        return FailStart(true);
    gJob.savedObjectDraw = LiveObjectDrawProcs()->link;
    gJob.objectCounter = 1;
    if (OpenOutputStream(dc, kStreamPrinter, -1) != 0) {
        RestoreObjectDrawProcs();
        return FailStart(true);
    }
    gJob.savedHooks = LiveDrawHooks()->link;
    gJob.savedPortProcs = LivePortProcs()->link;
    InstallJobHooks();
    InstallPrinterOverrides(!gJob.postScript);
    if (gJob.postScript) {
        LivePortProcs()->setPortType(kPortTypePostScript);
        LivePortProcs()->setScale(kFixedOne, kFixedOne);
    } else {
        SetGdiPrinterScale(dc);
    }
    return 0;
}

void EndPrintJob()
{
    if (!gJob.running)
        return;
    SetAppGlobalShort(kAppGlobalWireFrame, gJob.savedWireFrame);
    FlushOutput();
    ReleaseScreenDCs();
    HDC dc = JobDC();
    if (gJob.failed == 0) {
        if (gJob.cancelled)
            Escape(dc, ABORTDOC, 0, nullptr, nullptr);
        else if (NewDocumentCalls())
            EndDoc(dc);
        else
            Escape(dc, ENDDOC, 0, nullptr, nullptr);
    }
    if (gJob.postScript) {
        FreeFontScanLists();
        int16_t off = 0;
        Escape(dc, EPSPRINTING, sizeof off, reinterpret_cast<LPCSTR>(&off), nullptr);
    }
    RestoreObjectDrawProcs();
    CloseOutputStream();
    EnableWindow(FrameWindow(), TRUE);
    CloseStatusDialog();
    RepaintFrame();
    gJob.cancelled = 0;
    gJob.failed = 0;
    gJob.running = false;
    gJob.printerDC = 0;
    gJob.savedObjectDraw = nullptr;
    gJob.savedHooks = nullptr;
    gJob.savedPortProcs = nullptr;
}

int16_t PrintHookBeginPage(int16_t column, int16_t row, LongRect* tile, PageState* state, int32_t data)
{
    if (gJob.failed || gJob.cancelled || !state)
        return 0;
    LongRect page;
    GetPageTileRect(&page, column, row);
    if (!PageHasObjects(&page)) {
        ++state->pagesVisited;
        return 0;
    }
    SetStatusNumber(kPrintStatusPage, GetPageIndex(column, row) + 1);
    SetPrintJobPageRect(&page);
    FlushOutput();
    if (NewDocumentCalls() && PortDrawsToPrinter() && !(gJob.postScript && state->pagesVisited != 0)) {
        if (StartPage(JobDC()) <= 0) {
            gJob.failed = -1;
            return 0;
        }
    }
    // The tile prints at the device origin: only its top and left are read.
    LongRect origin = tile ? *tile : page;
    origin.top = 0;
    origin.left = 0;
    return gJob.savedHooks ? gJob.savedHooks->beginPage(column, row, &origin, state, data) : 1;
}

int16_t PrintHookEndPage(int16_t column, int16_t row, PageState* state, int32_t data)
{
    if (gJob.savedHooks)
        gJob.savedHooks->endPage(column, row, state, data);
    FlushOutput();
    SetStatusItem(kPrintStatusLayer, "");
    SetStatusItem(kPrintStatusObject, "");
    SetStatusItem(kPrintStatusLine, "");
    if (PortDrawsToPrinter() && !PortIsPostScript()) {
        int answer = NewDocumentCalls() ? EndPage(JobDC()) : Escape(JobDC(), NEWFRAME, 0, nullptr, nullptr);
        if (answer <= 0)
            gJob.failed = -1;
    }
    return 1;
}

int16_t PrintHookBeginLayer(LayerRecord* layer)
{
    if (!layer || layer->dimmed != 0)
        return 0;
    int16_t accepted = gJob.savedHooks ? gJob.savedHooks->beginLayer(layer) : 1;
    if (accepted && gJob.statusDialog) {
        char name[sizeof layer->layerName] = {};
        size_t n = layer->layerName[0];
        if (n > sizeof layer->layerName - 1)
            n = sizeof layer->layerName - 1;
        std::memcpy(name, layer->layerName + 1, n);
        SetStatusItem(kPrintStatusLayer, name);
    }
    return accepted;
}

int16_t PrintHookBeginObject(int16_t object)
{
    ++gJob.objectCounter;
    int16_t verb = gJob.savedHooks ? gJob.savedHooks->beginObject(object) : 0;
    if (verb && gJob.statusDialog)
        SetStatusNumber(kPrintStatusObject, object);
    return verb;
}

int16_t PrintHookAcceptObject(int16_t object)
{
    PollPrintAbort();
    if (gJob.cancelled || gJob.failed)
        return 0;
    if (gJob.savedHooks && !gJob.savedHooks->acceptObject(object))
        return 0;
    const ObjectRecord* record = GetObjectRecord(object);
    if (!record || (record->flags & kObjectGuide))
        return 0;
    LongRect bounds, meet;
    GetObjectLongRect(&bounds, object);
    return SectLongRect(&bounds, &gJob.pageRect, &meet) ? 1 : 0;
}

int16_t PrintHookBeginPaint(HWND, RECT*)
{
    return 0;
}

int16_t DrawTileLayers(LongRect* tile, int16_t, int16_t, int32_t)
{
    DrawLayersInRect(tile, 1);
    return 0;
}

int16_t DrawTileSelection(LongRect*, int16_t, int16_t, int32_t)
{
    DrawSelectedObjects(0);
    return 0;
}

int16_t PrintPages(HDC dc, const LongRect* area, int16_t copies, PageTileProc callback, int32_t data)
{
    if (!callback)
        return 0;
    if (dc) {
        if (int16_t failed = BeginPrintJob(dc))
            return failed;
    }
    const bool postScript = PortIsPostScript();
    if (postScript)
        InstallPostScriptProcs(1);
    int16_t c0 = 0, r0 = 0;
    int16_t c1 = static_cast<int16_t>(PageColumns() - 1), r1 = static_cast<int16_t>(PageRows() - 1);
    if (copies < 1)
        copies = 1;
    SetPageTotal(static_cast<int32_t>(GetAppGlobalLong(kAppGlobalPageTotal)) * copies);
    if (area)
        GetTilesInRect(area, &c0, &r0, &c1, &r1);
    bool columnsFirst = GetAppGlobalShort(kAppGlobalPageOrder) != 0;
    int16_t outerFirst = columnsFirst ? c0 : r0, outerLast = columnsFirst ? c1 : r1;
    int16_t innerFirst = columnsFirst ? r0 : c0, innerLast = columnsFirst ? r1 : c1;
    PageState counters{};
    for (int16_t copy = 0; copy < copies; ++copy) {
        if (SeparationsPrintedCopy(copy, copies)) {
            ++counters.pagesVisited;
            continue;
        }
        for (int16_t outer = outerFirst; outer <= outerLast; ++outer) {
            for (int16_t inner = innerFirst; inner <= innerLast; ++inner) {
                int16_t column = columnsFirst ? outer : inner;
                int16_t row = columnsFirst ? inner : outer;
                LongRect tile;
                GetPageTileRect(&tile, column, row);
                if (!LiveDrawHooks()->beginPage(column, row, &tile, &counters, data))
                    continue;
                callback(&tile, column, row, data);
                LiveDrawHooks()->endPage(column, row, &counters, data);
            }
        }
    }
    if (postScript)
        RemovePostScriptProcs();
    if (dc)
        EndPrintJob();
    return 0;
}

int16_t PrintDocument(HDC dc, int16_t selectionOnly, int16_t firstPage, int16_t lastPage, int16_t,
                      int16_t pageRange, int16_t copies)
{
    gJob.firstPage = firstPage;
    gJob.lastPage = lastPage;
    if (copies < 1)
        copies = 1;
    if (pageRange) {
        SetPageTotal(static_cast<int32_t>(PageTotal()) * copies);
        if (int16_t failed = BeginPrintJob(dc))
            return failed;
        gJob.firstPage = firstPage;
        gJob.lastPage = lastPage;
        const bool postScript = PortIsPostScript();
        if (postScript)
            InstallPostScriptProcs(1);
        gJob.savedRangeHook = LiveDrawHooks()->beginPage;
        LiveDrawHooks()->beginPage = PageRangeFilter;
        uint8_t flags = GetAppGlobalByte(kAppGlobalGridFlags);
        SetAppGlobalByte(kAppGlobalGridFlags, static_cast<uint8_t>(flags | kPageGridOn));
        for (int16_t copy = 0; copy < copies; ++copy)
            ForEachPageTile(nullptr, DrawTileLayers, 0);
        SetAppGlobalByte(kAppGlobalGridFlags, flags);
        LiveDrawHooks()->beginPage = gJob.savedRangeHook;
        gJob.savedRangeHook = nullptr;
        if (postScript)
            RemovePostScriptProcs();
        EndPrintJob();
        return 0;
    }
    if (selectionOnly) {
        LongRect area{};
        ForEachSelected(UnionSelectedBounds, reinterpret_cast<intptr_t>(&area));
        return PrintPages(dc, &area, copies, DrawTileSelection, 0);
    }
    return PrintPages(dc, nullptr, copies, DrawTileLayers, 0);
}

// The Print dialog.

namespace {

constexpr UINT kNoPrinterString = 7072;
constexpr UINT kPrintSelectionTitle = 7073;
constexpr int kAllButton = rad1;
constexpr int kSelectionButton = rad2;
constexpr int kPagesButton = rad3;
constexpr int kFromField = edt1;
constexpr int kToField = edt2;

// A DEVNAMES block for the stored printer: driver without extension, device
// and port.
HGLOBAL MakeDevNames(const PrinterRecord& p)
{
    std::string driver = p.driver;
    size_t dot = driver.rfind('.');
    if (dot != std::string::npos)
        driver.erase(dot);
    std::string device = p.device, port = p.port;
    size_t size = sizeof(DEVNAMES) + driver.size() + device.size() + port.size() + 3;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<DWORD>(size));
    auto* bytes = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (!bytes) {
        if (block)
            GlobalFree(block);
        return 0;
    }
    DEVNAMES names{};
    names.wDriverOffset = static_cast<WORD>(sizeof(DEVNAMES));
    names.wDeviceOffset = static_cast<WORD>(names.wDriverOffset + driver.size() + 1);
    names.wOutputOffset = static_cast<WORD>(names.wDeviceOffset + device.size() + 1);
    names.wDefault = 0;
    std::memcpy(bytes, &names, sizeof names);
    std::memcpy(bytes + names.wDriverOffset, driver.c_str(), driver.size() + 1);
    std::memcpy(bytes + names.wDeviceOffset, device.c_str(), device.size() + 1);
    std::memcpy(bytes + names.wOutputOffset, port.c_str(), port.size() + 1);
    GlobalUnlock(block);
    return block;
}

// A global block holding a copy of a DEVMODE handle, for the dialog to own.
HGLOBAL GlobalCopyOf(Handle handle)
{
    int32_t size = GetHandleSize(handle);
    const void* from = HLock(handle);
    HGLOBAL block = size > 0 && from ? GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(size)) : 0;
    void* to = block ? GlobalLock(block) : nullptr;
    if (!to) {
        if (block)
            GlobalFree(block);
        return 0;
    }
    std::memcpy(to, from, static_cast<size_t>(size));
    GlobalUnlock(block);
    return block;
}

} // namespace

UINT PrintSelectionDialogInit(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG)
        return 0;
    char title[64];
    LoadProgramString(kPrintSelectionTitle, title, sizeof title);
    SetWindowText(dialog, title);
    CheckDlgButton(dialog, kSelectionButton, 1);
    CheckDlgButton(dialog, kAllButton, 0);
    for (int id : {kAllButton, kPagesButton, kFromField, kToField})
        EnableWindow(GetDlgItem(dialog, id), FALSE);
    return 0;
}

UINT POSTSCRIPTDIALOGHOOK(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (gDialogInit) {
        if (UINT answer = gDialogInit(dialog, message, wParam, lParam))
            return answer;
    }
    if (message == WM_INITDIALOG) {
        if (GetWindowLong(dialog, GWL_STYLE) & WS_POPUP)
            CenterWindow(dialog, 0);
        return 0;
    }
    if (message != WM_COMMAND)
        return 0;
    if (wParam == psh1) {
        PrinterRecord working;
        if (!ReadPrinterRecord(&working))
            return 1;
        if (PostScriptModeWanted()) {
            if (RunPPDPageDialog(dialog) != 1)
                return 1;
            gSetupChanged = true;
            SetAppGlobalShort(kAppGlobalChangeCounter,
                              static_cast<int16_t>(GetAppGlobalShort(kAppGlobalChangeCounter) + 2));
            PageRecord page{};
            if (ReadPageRecord(&page)) {
                RefreshPageFromDriver(&page);
                ApplyPPDPageSetup(&page);
            }
            SetPageTotal(static_cast<int32_t>(PageColumns()) * PageRows());
            return 1;
        }
        std::string entry = std::string(working.device) + "=" + working.driver + "," + working.port;
        gSetupChanged = true;
        SetAppGlobalShort(kAppGlobalChangeCounter, static_cast<int16_t>(GetAppGlobalShort(kAppGlobalChangeCounter) + 2));
        // The driver's set-up writes 'DevM' and 'Page'; the printer record it
        // changed goes back with them.
        if (SelectPrinterDriver(&working, dialog, entry.c_str()))
            WritePrinterRecord(working);
        return 1;
    }
    if (wParam == pshHelp)
        ContextHelp();
    return 0;
}

int16_t RunPrintDialog(HWND owner, PrintCallback callback, PrintDialogInitProc init)
{
    if (EnsurePrinterRecords(owner) == 0) {
        ShowMessageString(static_cast<int16_t>(kNoPrinterString), 0);
        return 0;
    }
    PrinterRecord p;
    if (!ReadPrinterRecord(&p))
        return 0;
    int32_t pages = static_cast<int32_t>(PageColumns()) * PageRows();
    SetPageTotal(pages);
    Handle devMode = GetDevModeForPrinting(1);
    if (!devMode)
        return 0;
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = owner;
    pd.hDevMode = GlobalCopyOf(devMode);
    DisposeHandle(devMode);
    if (!pd.hDevMode)
        return 0;
    pd.hDevNames = MakeDevNames(p);
    pd.Flags = PD_SHOWHELP | PD_ENABLEPRINTHOOK | PD_DISABLEPRINTTOFILE | PD_HIDEPRINTTOFILE;
    if (CountSelected() == 0)
        pd.Flags |= PD_NOSELECTION;
    if (pages == 1)
        pd.Flags |= PD_NOPAGENUMS;
    pd.nFromPage = 1;
    pd.nToPage = static_cast<WORD>(pages);
    pd.nMinPage = 1;
    pd.nMaxPage = static_cast<WORD>(pages);
    pd.nCopies = 1;
    pd.lpfnPrintHook = POSTSCRIPTDIALOGHOOK;
    gDialogInit = init;
    gSetupChanged = false;
    // A parallel port is asked for its status here (PrinterPortReady) once the
    // platform offers the printer status service; every port counts as ready.
    BOOL ok = PrintDlg(&pd);
    gDialogInit = nullptr;
    if (!ok && CommDlgExtendedError() != 0)
        ShowMessageBox("Common Dialog Error");
    if (ok) {
        if (owner)
            UpdateWindow(owner);
        int16_t first = 1, last = static_cast<int16_t>(pages);
        bool range = (pd.Flags & PD_PAGENUMS) != 0;
        if (range) {
            first = static_cast<int16_t>(pd.nFromPage);
            last = static_cast<int16_t>(pd.nToPage > pages ? pages : pd.nToPage);
        }
        SetPageTotal(last - first + 1);
        bool collate = (pd.Flags & PD_COLLATE) != 0;
        int16_t copies = static_cast<int16_t>(pd.nCopies < 1 ? 1 : pd.nCopies);
        HDC dc = CreatePrinterDC(owner, collate ? 1 : copies);
        if (dc && callback) {
            callback(dc, (pd.Flags & PD_SELECTION) ? 1 : 0, first, last, static_cast<int16_t>(last - first + 1),
                     range ? 1 : 0, collate ? copies : 1);
        }
        if (dc)
            DeleteDC(dc);
    }
    if (pd.hDevNames)
        GlobalFree(pd.hDevNames);
    if (pd.hDevMode)
        GlobalFree(pd.hDevMode);
    if (pd.hDC)
        DeleteDC(pd.hDC);
    if (gSetupChanged) {
        if (HWND window = GetActiveDocWindow())
            InvalidateRgn(window, 0, TRUE);
    }
    gSetupChanged = false;
    return 0;
}

int16_t PrintCommand(HWND owner)
{
    return RunPrintDialog(owner, PrintDocument, nullptr);
}

int16_t PrintSelectionCommand()
{
    return RunPrintDialog(GetActiveDocWindow(), PrintDocument, PrintSelectionDialogInit);
}
