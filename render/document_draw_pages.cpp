#include "render/document_draw_pages.h"

#include <algorithm>
#include <cstring>

#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/memory.h"
#include "document/document_state.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_table.h"
#include "render/draw_hooks.h"

namespace {

constexpr int32_t kAppGlobalViewFlags = 242;
constexpr int32_t kAppGlobalPageColumns = 33;
constexpr int32_t kAppGlobalPageRows = 34;
constexpr int32_t kAppGlobalPageOrder = 111;
constexpr uint8_t kViewPageGrid = 0x80;

struct PageGrid {
    Fixed width;
    Fixed height;
    int16_t columns;
    int16_t rows;
};

PageGrid CurrentGrid()
{
    PageGrid grid = {};
    const auto* state = reinterpret_cast<const DocumentState*>(ActiveDocumentState());
    LongRect page;
    std::memcpy(&page, reinterpret_cast<const uint8_t*>(state) + offsetof(DocumentState, pageRect), sizeof page);
    grid.width = page.right - page.left;
    grid.height = page.bottom - page.top;
    grid.columns = std::max<int16_t>(1, GetAppGlobalShort(kAppGlobalPageColumns));
    grid.rows = std::max<int16_t>(1, GetAppGlobalShort(kAppGlobalPageRows));
    return grid;
}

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

bool PageGridOn()
{
    return (GetAppGlobalByte(kAppGlobalViewFlags) & kViewPageGrid) != 0;
}

void GetPageGridRect(LongRect* out)
{
    if (!out)
        return;
    PageGrid grid = CurrentGrid();
    *out = LongRect{0, 0, grid.height * grid.rows, grid.width * grid.columns};
}

void GetPageTileRect(LongRect* out, int16_t column, int16_t row)
{
    if (!out)
        return;
    PageGrid grid = CurrentGrid();
    LongRect all;
    GetPageGridRect(&all);
    LongRect tile = {grid.height * row, grid.width * column, grid.height * (row + 1), grid.width * (column + 1)};
    if (!SectLongRect(&tile, &all, out))
        *out = LongRect{};
}

void GetScreenTileRect(LongRect* out, int16_t column, int16_t row)
{
    GetPageTileRect(out, column, row);
}

int16_t GetTilesInRect(const LongRect* r, int16_t* firstColumn, int16_t* firstRow, int16_t* lastColumn,
                       int16_t* lastRow)
{
    if (!r || !firstColumn || !firstRow || !lastColumn || !lastRow)
        return 0;
    PageGrid grid = CurrentGrid();
    if (grid.width <= 0 || grid.height <= 0)
        return 0;
    LongRect all, part;
    GetPageGridRect(&all);
    if (!SectLongRect(r, &all, &part))
        return 0;
    *firstColumn = static_cast<int16_t>(part.left / grid.width);
    *firstRow = static_cast<int16_t>(part.top / grid.height);
    *lastColumn = static_cast<int16_t>(std::min<int32_t>((part.right - 1) / grid.width, grid.columns - 1));
    *lastRow = static_cast<int16_t>(std::min<int32_t>((part.bottom - 1) / grid.height, grid.rows - 1));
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
        GetPageGridRect(&all);
        return callback(&all, 0, 0, data);
    }
    int16_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    if (area) {
        if (!GetTilesInRect(area, &c0, &r0, &c1, &r1))
            return 0;
    } else {
        PageGrid grid = CurrentGrid();
        c1 = static_cast<int16_t>(grid.columns - 1);
        r1 = static_cast<int16_t>(grid.rows - 1);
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
            LongRect tile;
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
