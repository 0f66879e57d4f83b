#include "render/document_draw_pages.h"

#include <algorithm>
#include <cstring>

#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/memory.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_table.h"
#include "print/page_grid.h"
#include "render/draw_hooks.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"

namespace {

constexpr int32_t kAppGlobalViewFlags = 242;
constexpr int32_t kAppGlobalPageColumns = 33;
constexpr int32_t kAppGlobalPageRows = 34;
constexpr int32_t kAppGlobalPageOrder = 111;
constexpr uint8_t kViewPageGrid = 0x80;
constexpr int32_t kAppGlobalLayoutFlags = 293;
constexpr uint8_t kLayoutAlternatePages = 0x04;
constexpr int16_t kPageGapPixels = 11;

bool Meets(const LongRect& a, const LongRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Does any listed object of the layer meet the page?
bool LayerListMeets(uint32_t list, uint16_t entries, const LongRect& page)
{
    const auto* slots = static_cast<const uint16_t*>(HLock(list));
    if (!slots)
        return false;
    int32_t room = static_cast<int32_t>(GetHandleSize(list) / 2);
    int32_t n = std::min<int32_t>(entries, room);
    for (int32_t i = 1; i < n; ++i) {
        int16_t id = static_cast<int16_t>(slots[i]);
        if (id < 2 || !IsObjectIdInUse(id) || (GetObjectRecord(id)->flags & kObjectGuide))
            continue;
        LongRect b;
        GetObjectLongRect(&b, id);
        if (Meets(b, page))
            return true;
    }
    return false;
}

} // namespace

int16_t PageColumns()
{
    return std::max<int16_t>(1, GetAppGlobalShort(kAppGlobalPageColumns));
}

int16_t PageRows()
{
    return std::max<int16_t>(1, GetAppGlobalShort(kAppGlobalPageRows));
}

bool PageGridOn()
{
    return (GetAppGlobalByte(kAppGlobalViewFlags) & kViewPageGrid) != 0;
}

Fixed PageGapH()
{
    return WindowLengthToDocH(kPageGapPixels);
}

Fixed PageGapV()
{
    return WindowLengthToDocV(kPageGapPixels);
}

int16_t IsAlternatePage(int16_t column, int16_t row)
{
    if ((GetAppGlobalByte(kAppGlobalLayoutFlags) & kLayoutAlternatePages) == 0)
        return 0;
    return GetPageIndex(column, row) % 2 == 0 ? 1 : 0;
}

void GetScreenPageFrame(LongRect* out, int16_t column, int16_t row)
{
    if (!out)
        return;
    PageGeometry page = ActivePageGeometry();
    out->left = column * (page.paperWidth + PageGapH());
    out->top = row * (page.paperHeight + PageGapV());
    out->right = out->left + page.paperWidth;
    out->bottom = out->top + page.paperHeight;
}

void GetScreenTileRect(LongRect* out, int16_t column, int16_t row)
{
    if (!out)
        return;
    GetScreenPageFrame(out, column, row);
    PageGeometry page = ActivePageGeometry();
    LongRect imageable, tile;
    GetImageableRect(&page, &imageable);
    GetPageTileRect(&tile, column, row);
    out->left += IsAlternatePage(column, row) ? page.paperWidth - imageable.right : imageable.left;
    out->top += imageable.top;
    out->right = out->left + (tile.right - tile.left);
    out->bottom = out->top + (tile.bottom - tile.top);
}

void GetScreenDocumentExtent(LongRect* out)
{
    if (!out)
        return;
    GetDocumentRect(out);
    Fixed dh = PageGapH(), dv = PageGapV();
    if (PageGridOn()) {
        PageGeometry page = ActivePageGeometry();
        LongRect imageable;
        GetImageableRect(&page, &imageable);
        Fixed w = imageable.right - imageable.left, h = imageable.bottom - imageable.top;
        out->right = out->left + PageColumns() * w;
        out->bottom = out->top + PageRows() * h;
        dh = PageColumns() * (dh + page.paperWidth - w);
        dv = PageRows() * (dv + page.paperHeight - h);
    }
    out->right += dh;
    out->bottom += dv;
}

void RemovePageGaps(LongPt* point)
{
    // Without the page grid the view shows the document itself.
    if (!point || !PageGridOn())
        return;
    int16_t column = -1, row = -1;
    LongRect screen;
    for (int16_t c = 0; c < PageColumns() && (column < 0 || row < 0); ++c) {
        for (int16_t r = 0; r < PageRows() && (column < 0 || row < 0); ++r) {
            GetScreenTileRect(&screen, c, r);
            if (column < 0 && screen.right >= point->h) {
                column = c;
                point->h = std::max(point->h, screen.left);
            }
            if (row < 0 && screen.bottom >= point->v) {
                row = r;
                point->v = std::max(point->v, screen.top);
            }
        }
    }
    if (column < 0)
        column = static_cast<int16_t>(PageColumns() - 1);
    if (row < 0)
        row = static_cast<int16_t>(PageRows() - 1);
    LongRect tile;
    GetPageTileRect(&tile, column, row);
    GetScreenTileRect(&screen, column, row);
    point->h += tile.left - screen.left;
    point->v += tile.top - screen.top;
}

void AdjustPointForPageGaps(LongPt* point)
{
    if (!point || !PageGridOn())
        return;
    // The first column and row whose tile holds the point, as the grid finds
    // the tiles of a rectangle; 0 when none does.
    int16_t column = 0, row = 0;
    LongRect tile, screen;
    for (int16_t c = 0; c < PageColumns(); ++c) {
        GetPageTileRect(&tile, c, 0);
        if (tile.left <= point->h && point->h <= tile.right) {
            column = c;
            break;
        }
    }
    for (int16_t r = 0; r < PageRows(); ++r) {
        GetPageTileRect(&tile, 0, r);
        if (tile.top <= point->v && point->v <= tile.bottom) {
            row = r;
            break;
        }
    }
    GetPageTileRect(&tile, column, row);
    GetScreenTileRect(&screen, column, row);
    point->h += screen.left - tile.left;
    point->v += screen.top - tile.top;
}

int16_t GetTilesInRect(const LongRect* r, int16_t* firstColumn, int16_t* firstRow, int16_t* lastColumn,
                       int16_t* lastRow)
{
    if (!r || !firstColumn || !firstRow || !lastColumn || !lastRow)
        return 0;
    // Tiles may overlap, so each is tested rather than found by division.
    int16_t c0 = 32767, r0 = 32767, c1 = -1, r1 = -1;
    for (int16_t row = 0; row < PageRows(); ++row) {
        for (int16_t column = 0; column < PageColumns(); ++column) {
            LongRect tile;
            GetPageTileRect(&tile, column, row);
            if (!Meets(tile, *r))
                continue;
            c0 = std::min(c0, column);
            r0 = std::min(r0, row);
            c1 = std::max(c1, column);
            r1 = std::max(r1, row);
        }
    }
    if (c1 < 0)
        return 0;
    *firstColumn = c0;
    *firstRow = r0;
    *lastColumn = c1;
    *lastRow = r1;
    return 1;
}

int16_t PageHasObjects(const LongRect* page)
{
    if (!page || !CurrentObjectTableBase())
        return 0;
    for (int16_t i = 0; i < LayerCount(); ++i) {
        const LayerRecord* layer = GetLayerRecord(i);
        if (!layer || layer->active == 0 || layer->dimmed != 0)
            continue;
        uint32_t list = layer->objectList;
        uint16_t entries = i == CurrentLayer() ? CurrentLayerLiveEntries() : layer->entries;
        if (list && LayerListMeets(list, entries, *page))
            return 1;
    }
    return 0;
}

int16_t ForEachPageTile(const LongRect* area, PageTileProc callback, int32_t data)
{
    if (!callback)
        return 0;
    if (!PageGridOn()) {
        LongRect all;
        GetDocumentRect(&all);
        return callback(&all, 0, 0, data);
    }
    int16_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    if (area) {
        if (!GetTilesInRect(area, &c0, &r0, &c1, &r1))
            return 0;
    } else {
        c1 = static_cast<int16_t>(PageColumns() - 1);
        r1 = static_cast<int16_t>(PageRows() - 1);
    }
    bool columnsFirst = GetAppGlobalShort(kAppGlobalPageOrder) != 0;
    int16_t outerFirst = columnsFirst ? c0 : r0, outerLast = columnsFirst ? c1 : r1;
    int16_t innerFirst = columnsFirst ? r0 : c0, innerLast = columnsFirst ? r1 : c1;
    PageState state = {};
    int16_t result = 0;
    for (int16_t outer = outerFirst; outer <= outerLast; ++outer) {
        for (int16_t inner = innerFirst; inner <= innerLast; ++inner) {
            int16_t column = columnsFirst ? outer : inner;
            int16_t row = columnsFirst ? inner : outer;
            // A printer gets the document's tile; a view its place on the sheets.
            LongRect tile;
            if (LivePortProcs() && LivePortProcs()->getDeviceKind() == 1)
                GetPageTileRect(&tile, column, row);
            else
                GetScreenTileRect(&tile, column, row);
            DrawHookTable* hooks = LiveDrawHooks();
            if (!hooks->beginPage(column, row, &tile, &state, data))
                continue;
            result = callback(&tile, column, row, data);
            LiveDrawHooks()->endPage(column, row, &state, data);
            if (result != 0)
                return result;
        }
    }
    return result;
}
