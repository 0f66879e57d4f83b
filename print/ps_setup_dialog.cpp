// The page set-up of PostScript printers.
#include "print/ps_setup_dialog.h"

#include "core/four_char_code.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "print/page_grid.h"

namespace {

constexpr int32_t kSeparationsStageMessage = 181;
constexpr Fixed kBannerMarginH = 12 * kFixedOne;
constexpr Fixed kBannerMarginV = 16 * kFixedOne;

struct PageSetupStageRecord {
    int32_t stage;
    const PageRecord* page;
};

void SetActivePage(const LongPt& paper, const LongRect& area)
{
    PageGeometry geometry = ActivePageGeometry();
    SetPageFromImageableArea(&geometry, &paper, &area);
}

void Swap(Fixed& a, Fixed& b)
{
    Fixed t = a;
    a = b;
    b = t;
}

} // namespace

void ApplyPPDPageSetup(const PageRecord* page)
{
    if (!page)
        return;
    LongPt paper = page->paperDimensions;
    LongRect area = page->imageableArea;
    // A scale of 0 is no scale, as the PostScript page set-up reads it.
    const Fixed scale = page->scale;
    if (scale != 0 && scale != kFixedOne) {
        // Dividing turns paper sizes into document sizes: at a scale of one half, 612 points of
        // paper hold 1224 points of drawing.
        paper.v = FixDiv(paper.v, scale);
        paper.h = FixDiv(paper.h, scale);
        area.top = FixDiv(area.top, scale);
        area.left = FixDiv(area.left, scale);
        area.bottom = FixDiv(area.bottom, scale);
        area.right = FixDiv(area.right, scale);
    }
    if (page->flags & kPageLandscape) {
        Swap(area.top, area.left);
        Swap(area.bottom, area.right);
        Swap(paper.v, paper.h);
    }
    if (page->flags & kPageBanner) {
        // The margin is taken after the landscape exchange, so the larger one stays at the top and
        // bottom of the page as it is read. An area from 36 to 756 becomes 52 to 740.
        area.top += kBannerMarginV;
        area.bottom -= kBannerMarginV;
        area.left += kBannerMarginH;
        area.right -= kBannerMarginH;
    }
    SetActivePage(paper, area);
    int16_t tool = FindToolIndex(FourCharCodeOf("Sepp"));
    if (tool >= 0) {
        // The record lies on the stack and carries the caller's page pointer, so both are good for
        // the length of this call.
        PageSetupStageRecord record = {kSeparationsStagePageSetup, page};
        SendToolMessage(tool, &record, kSeparationsStageMessage, 0);
    }
}

void SetupDocumentPage(HWND window)
{
    PageRecord page{};
    // A page record is used when the printer records are in order and it can be read; otherwise
    // letter paper stands in.
    if (EnsurePrinterRecords(window) == 1 && ReadPageRecord(&page)) {
        if (PostScriptModeWanted())
            ApplyPPDPageSetup(&page);
        else
            SetActivePage(page.paperDimensions, page.imageableArea);
        return;
    }
    // The height comes first: 792 by 612 points, with the area ending at 792 - 36 = 756 and 612 -
    // 36 = 576.
    const LongPt letter = {792 * kFixedOne, 612 * kFixedOne};
    const LongRect margins = {36 * kFixedOne, 36 * kFixedOne, 756 * kFixedOne, 576 * kFixedOne};
    SetActivePage(letter, margins);
}
