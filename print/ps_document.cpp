// The structure of a PostScript document.
#include "print/ps_document.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/app_globals.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "print/font_scan.h"
#include "print/output_stream.h"
#include "print/output_writers.h"
#include "print/page_grid.h"
#include "print/print_job.h"
#include "print/printer_records.h"
#include "print/ps_fonts.h"
#include "print/ps_graphics_state.h"
#include "print/ps_port.h"
#include "print/ps_writer.h"
#include "render/document_draw_pages.h"
#include "render/draw_hooks.h"
#include "render/port_procs.h"
#include "win/gdi_print.h"
#include "shell/document/document_window.h"
#include "win/user.h"

namespace {

constexpr int32_t kAppGlobalPageTotal = 290;
constexpr int32_t kAppGlobalSeparationsTool = 316;
constexpr int kTitleSize = 257;
constexpr Fixed kBannerLeft = 150 * kFixedOne;
constexpr Fixed kBannerAbove = 2 * kFixedOne;
// The room the banner takes from the printable area.
constexpr Fixed kBannerMarginH = 12 * kFixedOne;
// The banner's baseline lies 2 points above the rectangle's lower edge, so this margin keeps the
// page's drawing off the text.
constexpr Fixed kBannerMarginV = 16 * kFixedOne;

void WriteCommentWith(const char* label, const char* text)
{
    // A missing text drops the whole comment line, so no label is left standing without a value.
    if (!text || !*text)
        return;
    PSWriteCommentStart(label, static_cast<int16_t>(std::strlen(label)));
    PSWriteLine(text);
}

void WriteProcsetPair(const char* label)
{
    char line[96];
    std::snprintf(line, sizeof line, "%s: procset %s", label, kCustomColorsProcset);
    PSWriteComment(line);
    // The "+" line continues the comment begun by the label line, so the two must stay adjacent
    // and in this order.
    std::snprintf(line, sizeof line, "+ procset %s", kGraphicsProcset);
    PSWriteComment(line);
}

void WriteCustomColorLine(ColorStruct* color, void* data)
{
    // The caller's flag carries over from one colour to the next: the first gets the label, the
    // later ones a "+" continuation. With no custom colours nothing is written, not even the
    // label.
    bool* first = static_cast<bool*>(data);
    const char* label = *first ? "DocumentCustomColors: " : "+ ";
    *first = false;
    PSWriteCommentStart(label, static_cast<int16_t>(std::strlen(label)));
    int16_t length = color->name[0] < kColorNameSize ? color->name[0] : kColorNameSize - 1;
    PSWriteString(reinterpret_cast<const char*>(color->name + 1), length, 0);
    PSNewLine();
}

void WriteColorComments()
{
    if (HaveSeparationsTool()) {
        // The tool writes its own colour comments.
        SendSeparationStage(kStageHeader, 0, nullptr, 0);
        return;
    }
    PSWriteComment("DocumentProcessColors: Cyan Magenta Yellow Black");
    if (!FontScanListsExist())
        return;
    bool first = true;
    ForEachCustomColor(WriteCustomColorLine, &first);
}

void ActiveDocumentTitle(char* out, int size)
{
    // Emptied first, so that without an active window the title is empty and the header leaves out
    // its Title line.
    out[0] = '\0';
    if (HWND window = GetActiveDocWindow())
        GetWindowText(window, out, size);
}

bool PortDrawsToPrinter()
{
    // A missing table or procedure counts as "not a printer", and the page hooks then write a
    // showpage for the last page too.
    PortProcTable* procs = LivePortProcs();
    return procs && procs->getDeviceKind && procs->getDeviceKind() == kStreamPrinter;
}

// dmCopies of the document's 'DevM' record; 1 without one.
int16_t StoredCopies()
{
    PrinterRecord printer{};
    if (!ReadPrinterRecord(&printer))
        return 1;
    Handle devMode = CopyDevModeRecord(printer);
    if (!devMode)
        return 1;
    int16_t copies = 1;
    // The stored record may be shorter than a DEVMODE; its field is read only when the whole
    // structure is there. The copy belongs to this function, which disposes of it.
    if (GetHandleSize(devMode) >= static_cast<int32_t>(sizeof(DEVMODE)))
        copies = static_cast<const DEVMODE*>(HLock(devMode))->dmCopies;
    DisposeHandle(devMode);
    return copies;
}

void WriteFirstPageHeader()
{
    LongRect tile{};
    GetPageTileRect(&tile, 0, 0);
    // Left and top are cut to whole points while right and bottom are rounded: a left of 10.6
    // gives 10, a right of 600.6 gives 601. The box is that of the tile at column 0, row 0,
    // whichever page is printed first.
    const int16_t box[4] = {static_cast<int16_t>(tile.left / kFixedOne), static_cast<int16_t>(tile.top / kFixedOne),
                            static_cast<int16_t>(FixRound(tile.right)), static_cast<int16_t>(FixRound(tile.bottom))};
    char title[kTitleSize];
    ActiveDocumentTitle(title, sizeof title);
    char date[32];
    FormatTodaysDate(date, sizeof date);
    // These lines go out ahead of the "%!PS" line, so they are written for a printer only; other
    // output has to begin with the header itself.
    if (PortDrawsToPrinter()) {
        int16_t copies = StoredCopies();
        if (copies > 1) {
            // The count 18 includes the trailing blank that separates the name from the number.
            WriteOutput("userdict /#copies ", 18);
            PSWriteShort(copies);
            PSWriteLine("put");
        }
        PSWriteResource("time");
    }
    PSWriteDocumentHeader(box, title, nullptr, date);
    PSWriteComment("BeginProlog");
}

// With a PPD page set-up: its PageSize code and the halftone screen
// frequency, the leading digits of the halftone setting when more follows.
void WritePPDPageSetup()
{
    PageRecord page{};
    if (!ReadPageRecord(&page) || page.useDriver != 0)
        return;
    // The terminator is forced because the stored text may fill its field completely.
    page.pageSizeInvocation[sizeof page.pageSizeInvocation - 1] = '\0';
    if (page.pageSizeInvocation[0])
        PSWriteLine(page.pageSizeInvocation);
    page.halftoneName[sizeof page.halftoneName - 1] = '\0';
    size_t digits = 0;
    while (page.halftoneName[digits] >= '0' && page.halftoneName[digits] <= '9')
        ++digits;
    // A setting made up of digits alone writes no screen: "60" stops here, while "60 x" goes on
    // with 60.
    if (digits == 0 || page.halftoneName[digits] == '\0')
        return;
    PSWriteBytesLine(page.halftoneName, static_cast<int16_t>(digits));
    // The frequency is already on the stack. currentscreen adds the old frequency, angle and spot
    // procedure; the roll and pop remove the old frequency, leaving the new one with the old angle
    // and procedure for setscreen.
    PSWriteLine("currentscreen 3 -1 roll pop setscreen");
}

int16_t JobPageTotal()
{
    return static_cast<int16_t>(GetAppGlobalLong(kAppGlobalPageTotal));
}

void WriteShowPage()
{
    PSWriteLine("showpage");
}

// The page's coordinates: the printable area clipped, the origin at its top
// left corner, y growing downwards in points, the page's scale and the
// tile's offset.
void WritePageSetup(int16_t column, int16_t row, int16_t firstPrinted)
{
    PageRecord page{};
    ReadPageRecord(&page);
    PSWriteComment("BeginPageSetup");
    // The null in slot 0 is replaced by the current transfer procedure, so the new one returns 1
    // minus the old result: 0.2 becomes 0.8 under an identity transfer. erasepage then repaints
    // the sheet through it, which turns the background dark.
    if (page.flags & kPageNegative)
        PSWriteLine("{null exec 1 exch sub} dup 0 currenttransfer put settransfer erasepage");
    LongRect r = page.imageableArea;
    const bool landscape = (page.flags & kPageLandscape) != 0;
    if (landscape) {
        // After the rotation x runs up the sheet and y to the left. Moving y by minus the paper
        // width puts the origin at the sheet's lower right corner, so positive coordinates fall on
        // the paper: for a width of 612 it lands at (612, 0).
        PSWriteLine("90 rotate");
        PSWriteTranslate(0, -page.paperDimensions.h);
        r = LongRect{page.imageableArea.left, page.imageableArea.top, page.imageableArea.right,
                     page.imageableArea.bottom};
    }
    if (HaveSeparationsTool()) {
        // The tool gets its own copy, so changes it makes do not reach the clip below, and it sees
        // the area before the banner's margins are taken off. The casts keep a negative row from
        // spilling into the column's half: column 2, row 3 is 0x00020003.
        LongRect copy = r;
        SendSeparationStage(kStagePageSetup, firstPrinted, &copy,
                            static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(column)) << 16)
                                                 | static_cast<uint16_t>(row)));
    }
    // The banner has to be written before the clip, which excludes its strip, and before the y
    // axis is turned, which would mirror its text.
    if (page.flags & kPageBanner) {
        PSWritePageInfo(&r, column, row);
        r.left += kBannerMarginH;
        r.right -= kBannerMarginH;
        r.top += kBannerMarginV;
        r.bottom -= kBannerMarginV;
    }
    PSWriteRect(&r);
    PSWriteLine("clip newpath");
    if (page.flags & kPageMirror) {
        // Shifting by the paper width and then negating x maps x to width minus x, so 100 on a
        // 612-point sheet becomes 512. In landscape the width is the paper's v dimension. The clip
        // is already set and is not mirrored.
        PSWriteTranslate(landscape ? page.paperDimensions.v : page.paperDimensions.h, 0);
        PSWriteScale(-kFixedOne, kFixedOne);
    }
    // Up to here y grows upwards and r.top is the lower edge. The two shifts move the origin to
    // (left, bottom) and the scale turns y over: with left 18 and bottom 774, a point at y = 10
    // lands at 764.
    PSWriteTranslate(r.left, r.top);
    PSWriteTranslate(0, r.bottom - r.top);
    PSWriteScale(kFixedOne, -kFixedOne);
    // A scale of 0 counts as unset, since scaling by 0 would collapse the page. Scaling precedes
    // the tile shift, so the tile's offset is in unscaled document units.
    if (page.scale != 0 && page.scale != kFixedOne)
        PSWriteScale(page.scale, page.scale);
    LongRect tile{};
    GetPageTileRect(&tile, column, row);
    if (tile.left != 0 || tile.top != 0)
        PSWriteTranslate(-tile.left, -tile.top);
    PSWriteComment("EndPageSetup");
}

} // namespace

int16_t PSHookBeginPage(int16_t column, int16_t row, LongRect* tile, PageState* state, int32_t data)
{
    DrawHookTable* replaced = PSReplacedDrawHooks();
    if (!state || !replaced || !replaced->beginPage)
        return 0;
    LongRect page{};
    GetPageTileRect(&page, column, row);
    const bool printer = PortDrawsToPrinter();
    // The first page has no predecessor to finish. An empty page does not finish it either: the
    // open page waits for the next one with objects or for the end of the job.
    if (state->pagesDrawn > 0 && PageHasObjects(&page)) {
        // The previous printed page ends here, inside the printer's one page.
        int16_t begun = static_cast<int16_t>(state->pagesVisited);
        PSWriteTrailer(begun);
        if (begun < JobPageTotal() || !printer)
            WriteShowPage();
        FlushOutput();
    }
    // The previous page must be closed before this call, because the replaced hook gets the state
    // and the counters are read afresh after it.
    int16_t answer = replaced->beginPage(column, row, tile, state, data);
    if (answer == 0) {
        // An empty last page still ends the job that earlier pages began.
        int16_t begun = static_cast<int16_t>(state->pagesVisited);
        if (begun == JobPageTotal() && state->pagesDrawn > 0) {
            PSWriteTrailer(begun);
            if (!printer)
                WriteShowPage();
        }
        return 0;
    }
    // The drawn count, not the visited one, numbers the prolog, so the document header comes with
    // the first page that is really printed, even when empty pages precede it.
    int16_t printed = static_cast<int16_t>(state->pagesDrawn);
    PSWriteProlog(printed);
    WritePageSetup(column, row, printed == 1 ? 1 : 0);
    return answer;
}

int16_t PSHookEndPage(int16_t column, int16_t row, PageState* state, int32_t data)
{
    if (!state)
        return 0;
    int16_t begun = static_cast<int16_t>(state->pagesVisited);
    // Only the page that brings the visited count to the job total is finished here, and only then
    // is the replaced hook called.
    if (begun != JobPageTotal())
        return 0;
    PSWriteTrailer(begun);
    if (!PortDrawsToPrinter())
        WriteShowPage();
    DrawHookTable* replaced = PSReplacedDrawHooks();
    if (replaced && replaced->endPage)
        replaced->endPage(column, row, state, data);
    return 0;
}

void PSRunSessionHook(int16_t begin)
{
    DrawHookTable* hooks = LiveDrawHooks();
    if (!hooks)
        return;
    // The hooks come from the live table, not from the replaced one that the page hooks call.
    HookVoidProc hook = begin ? hooks->beginSession : hooks->endSession;
    if (hook)
        hook();
}

namespace {

// The header's font lines in one pass over the used fonts.
void WriteFontLines(uint8_t pass)
{
    if (!FontScanListsExist())
        return;
    // Each pass starts with a fresh pair of bytes, so nothing the callback changes in it carries
    // over to the next pass.
    uint8_t state[2] = {pass, 1};
    ForEachUsedFont(PSWriteFontList, state);
}

} // namespace

int16_t HaveSeparationsTool()
{
    return GetAppGlobalLong(kAppGlobalSeparationsTool) != 0 ? 1 : 0;
}

void SendSeparationStage(int32_t stage, int32_t first, LongRect* pageRect, int32_t tile)
{
    uint32_t code = static_cast<uint32_t>(GetAppGlobalLong(kAppGlobalSeparationsTool));
    if (code == 0)
        return;
    // HaveSeparationsTool looks only at the variable. A code that matches no tool ends here
    // without a message.
    int16_t index = FindToolIndex(code);
    if (index < 0)
        return;
    // The record lives on the stack and is gone when this function returns, so the receiver must
    // not keep its address.
    SeparationStageRecord record = {stage, first, pageRect, tile};
    SendToolMessage(index, &record, kSeparationsStageMessage, 0);
}

void FormatTodaysDate(char* out, int size)
{
    if (!out || size <= 0)
        return;
    // If the local time is not available the text stays empty, and the header then omits its
    // CreationDate line.
    out[0] = '\0';
    std::time_t now = std::time(nullptr);
    const std::tm* today = std::localtime(&now);
    if (!today)
        return;
    std::snprintf(out, static_cast<size_t>(size), "%d/%d/%d", today->tm_mon + 1, today->tm_mday,
                  today->tm_year + 1900);
}

void PSWriteDocumentHeader(const int16_t* bbox, const char* title, const char* forName, const char* date)
{
    PSWriteLine("%!PS-Adobe-3.0 EPSF-3.0");
    // The count 13 includes the blank after the colon.
    PSWriteCommentStart("BoundingBox: ", 13);
    for (int i = 0; i < 4; ++i)
        PSWriteShort(bbox ? bbox[i] : 0);
    PSNewLine();
    WriteCommentWith("Title: ", title);
    WriteCommentWith("For: ", forName);
    PSWriteComment("Creator: Mardel ");
    WriteCommentWith("CreationDate: ", date);
    WriteProcsetPair("DocumentResources");
    // One session spans both font passes. Each pass directly follows its procset pair, so that its
    // lines fall under that resource comment.
    PSRunSessionHook(1);
    WriteFontLines(0);
    WriteProcsetPair("DocumentSuppliedResources");
    WriteFontLines(1);
    PSRunSessionHook(0);
    WriteColorComments();
    PSWriteComment("Copyright: (C) Trevok. All rights reserved.");
    PSWriteComment("EndComments");
    if (HaveSeparationsTool())
        SendSeparationStage(kStageHeaderEnd, 0, nullptr, 0);
}

void PSWriteProlog(int16_t page)
{
    bool first = page == 1;
    if (first)
        WriteFirstPageHeader();
    if (HaveSeparationsTool())
        SendSeparationStage(kStageProlog, first ? 1 : 0, nullptr, 0);
    // The procsets and fonts are sent once, ahead of the save below, so the restore at the end of
    // each page leaves them in place for later pages.
    if (first) {
        PSWriteResource("mrdict");
        PSWriteFontSetup(0, 0);
        PSWriteComment("EndProlog");
    }
    PSWriteComment("BeginSetup");
    WritePPDPageSetup();
    if (HaveSeparationsTool())
        SendSeparationStage(kStageSetup, first ? 1 : 0, nullptr, 0);
    if (first) {
        PSWriteResource("mrinit");
        PSWriteFontEncodings();
        PSWriteLine("T debug");
        PSWriteLine("1 id");
        PSWriteLine("1 fd");
    }
    SetPrintStatus("");
    // Pairs with the restore in PSWriteTrailer: what the page changes after this point is undone
    // there. Set-up meant to outlast the page has to be written earlier.
    PSWriteLine("userdict /mardelsave save put");
    PSWriteComment("EndSetup");
    PSInitGraphicsState();
}

void PSWriteTrailer(int16_t page)
{
    bool last = page == GetAppGlobalLong(kAppGlobalPageTotal);
    // The restore comes before "mrterm", so the closing procset runs in the state that held before
    // the page's save.
    PSWriteLine("userdict /mardelsave get restore");
    if (last)
        PSWriteResource("mrterm");
    if (HaveSeparationsTool())
        SendSeparationStage(kStageTrailer, last ? 1 : 0, nullptr, 0);
    FlushOutput();
}

void PSWritePageInfo(const LongRect* page, int16_t column, int16_t row)
{
    if (!page)
        return;
    PageRecord record{};
    bool havePage = ReadPageRecord(&record);
    char title[kTitleSize];
    ActiveDocumentTitle(title, sizeof title);
    char date[32];
    FormatTodaysDate(date, sizeof date);
    int number = GetPageIndex(column, row) + 1;
    char text[kTitleSize + sizeof record.halftoneName + 64];
    // The halftone setting appears only with a PPD set-up; if the record cannot be read, the
    // shorter form is used.
    if (havePage && record.useDriver == 0) {
        record.halftoneName[sizeof record.halftoneName - 1] = '\0';
        std::snprintf(text, sizeof text, "%s - %s - %s - Page %d", title, record.halftoneName, date, number);
    } else {
        std::snprintf(text, sizeof text, "%s - %s - Page %d", title, date, number);
    }
    PSWriteMoveTo(page->left + kBannerLeft, page->top + kBannerAbove);
    size_t length = std::strlen(text);
    // PSWriteString takes a 16-bit length, hence the limit of 0x7FFF.
    PSWriteString(text, static_cast<int16_t>(length < 0x7FFF ? length : 0x7FFF), 0);
    PSWriteLine("printinfo");
}
