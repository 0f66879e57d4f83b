// Tab stops and placements during layout, and the text shape's line insets.
#include "text/text_tabs.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "text/text_measure.h"
#include "text/text_runs.h"
#include "win/global_memory.h"

namespace {

constexpr Fixed kDefaultInterval = 36 * kFixedOne;
constexpr int32_t kPlacementStep = 10;

int32_t CountTabCharacters(const char* text, int32_t count)
{
    int32_t n = 0;
    for (int32_t i = 0; text && i < count; ++i)
        n += text[i] == '\t' ? 1 : 0;
    return n;
}

// Room for placement `index`, growing the computed tabs ten entries at a
// time; false when they cannot grow.
bool PlacementRoom(TextEditRecord* r, int32_t index)
{
    int32_t have = GetHandleSize(r->computedTabs) / static_cast<int32_t>(sizeof(TabPlacement));
    if (index < have)
        return true;
    int32_t want = (index / kPlacementStep + 1) * kPlacementStep;
    Handle tabs = r->computedTabs;
    if (SetHandleSize(&tabs, want * static_cast<int32_t>(sizeof(TabPlacement))) != 0)
        return false;
    r->computedTabs = tabs;
    return true;
}

void StorePlacement(TextLineState* line, int32_t index, Fixed advance, uint16_t kind)
{
    TextEditRecord* r = TERecordPtr(line->record);
    if (!r || index < 0 || index >= GetHandleSize(r->computedTabs) / static_cast<int32_t>(sizeof(TabPlacement)))
        return;
    TabPlacement* tabs = static_cast<TabPlacement*>(HLock(r->computedTabs));
    tabs[index] = TabPlacement{advance, kind};
}

bool ToolOwned(const TextLayoutExtension* extension)
{
    return extension->flags >= kExtensionToolOwned;
}

} // namespace

Fixed TEFindTabStop(Fixed position, const TabRuler* ruler, uint16_t* kind)
{
    Fixed interval = kDefaultInterval;
    if (ruler) {
        const TabStop* stops = reinterpret_cast<const TabStop*>(ruler + 1);
        for (uint16_t i = 0; i < ruler->stopCount; ++i) {
            if (stops[i].position > position) {
                if (kind)
                    *kind = stops[i].kind;
                return stops[i].position;
            }
        }
        if (ruler->interval > 0)
            interval = ruler->interval;
    }
    if (kind)
        *kind = kTabLeft;
    int64_t whole = position < 0 ? 0 : static_cast<int64_t>(position) / interval + 1;
    int64_t stop = whole * interval;
    return stop > kFixedMax ? kFixedMax : static_cast<Fixed>(stop);
}

Fixed TEPlaceTab(TextLineState* line, Fixed width, int32_t offset)
{
    TextEditRecord* r = line ? TERecordPtr(line->record) : nullptr;
    if (!r)
        return 0;
    if (line->tabCounter < 0)
        line->tabCounter = CountTabCharacters(line->text, offset);
    else
        ++line->tabCounter;
    // Without room the new tab's entry replaces the previous one.
    if (!PlacementRoom(r, line->tabCounter))
        --line->tabCounter;
    r = TERecordPtr(line->record);

    Fixed inset = line->inset;
    const TabRuler* ruler = GetHandleSize(r->tabRuler) >= static_cast<int32_t>(sizeof(TabRuler))
        ? static_cast<const TabRuler*>(HLock(r->tabRuler))
        : nullptr;
    if (ruler && GetHandleSize(r->tabRuler)
                     < static_cast<int32_t>(sizeof(TabRuler) + sizeof(TabStop) * ruler->stopCount))
        ruler = nullptr;
    uint16_t kind = kTabLeft;
    Fixed stop = TEFindTabStop(width + inset, ruler, &kind) - inset;
    uint16_t alignment = kind & kTabKindMask;
    if (alignment == kTabLeft || alignment > kTabDecimal) {
        Fixed advance = stop - width;
        StorePlacement(line, line->tabCounter, advance, kind);
        return advance;
    }
    StorePlacement(line, line->tabCounter, 0, kind);
    line->tabPending = true;
    line->tabKind = kind;
    line->tabChar = alignment == kTabDecimal ? kDecimalTabCharacter : 0;
    line->tabWidthAt = width;
    line->tabStop = stop;
    line->tabIndex = line->tabCounter;
    return 0;
}

Fixed TEFinishAlignedTab(const char* chars, Fixed width, TextLineState* line)
{
    if (!line || !line->tabPending)
        return 0;
    line->tabPending = false;
    Fixed w = width - line->tabWidthAt;
    uint16_t alignment = line->tabKind & kTabKindMask;
    // Centred text ending after a blank is centred without it.
    if (alignment == kTabCentre && chars && line->text && chars > line->text && chars[-1] == ' ')
        w -= TELayoutCharWidth(line, static_cast<int32_t>(chars - 1 - line->text), 1);
    Fixed advance = alignment == kTabCentre ? line->tabStop - line->tabWidthAt - w / 2
                                            : line->tabStop - line->tabWidthAt - w;
    if (advance < 0)
        advance = 0;
    if (!line->noWrap) {
        Fixed room = line->available - line->tabWidthAt - w;
        if (advance > room)
            advance = room > 0 ? room : 0;
    }
    StorePlacement(line, line->tabIndex, advance, line->tabKind);
    return advance;
}

Fixed TEExtensionLineInset(ExtensionLineQuery* query, const TextLayoutExtension* extension)
{
    if (!query || !extension || (extension->flags & ~kExtensionFrame) == 0)
        return 0;
    if (ToolOwned(extension)) {
        int16_t tool = FindToolIndex(extension->toolCode);
        if (tool < 0)
            return 0;
        return SendToolMessage(tool, const_cast<TextLayoutExtension*>(extension), kExtensionLineQueryMessage,
                               reinterpret_cast<intptr_t>(query));
    }
    if (!(extension->flags & kExtensionShape) || extension->bandCount == 0 || extension->bandHeight <= 0)
        return 0;
    if (query->top + query->height <= extension->start || query->top >= extension->end)
        return 0;
    Fixed remaining = query->height;
    Fixed offset = query->top - extension->start;
    if (offset < 0) {
        remaining += offset;
        offset = 0;
    }
    Fixed bandHeight = static_cast<Fixed>(extension->bandHeight) << 16;
    int32_t band = offset / bandHeight;
    if (band >= extension->bandCount)
        return 0;
    const TextShapeBand* bands = reinterpret_cast<const TextShapeBand*>(extension + 1);
    query->flags |= kQueryNarrowed;
    Fixed inset = bands[band].left;
    Fixed right = bands[band].left + bands[band].width;
    for (int32_t b = band + 1; b < extension->bandCount; ++b) {
        remaining -= bandHeight;
        if (remaining < 0)
            break;
        if (bands[b].left > inset)
            inset = bands[b].left;
        if (bands[b].left + bands[b].width < right)
            right = bands[b].left + bands[b].width;
    }
    query->available = right - inset;
    return inset;
}

void TENotifyExtensionTool(ExtensionNotification* notification, int16_t value)
{
    if (!notification)
        return;
    if (GetAppGlobalShort(kAppGlobalNotifyDeferred)) {
        SetAppGlobalShort(kAppGlobalNotifyPending, 1);
        return;
    }
    notification->value = value;
    TextEditRecord* r = TERecordPtr(notification->record);
    if (!r || GetHandleSize(r->layoutExtension) < static_cast<int32_t>(sizeof(TextLayoutExtension)))
        return;
    TextLayoutExtension extension;
    std::memcpy(&extension, HLock(r->layoutExtension), sizeof extension);
    if (extension.flags < kExtensionToolOwned && !(extension.flags & kExtensionFrame))
        return;
    int16_t tool = FindToolIndex(extension.toolCode);
    if (tool >= 0)
        SendToolMessage(tool, notification, kExtensionNotifyMessage, value);
}

void TEAdjustExtensionToRect(Handle record, const RECT* newRect)
{
    TextEditRecord* r = TERecordPtr(record);
    if (!r || !newRect || !(r->layoutFlags & kLayoutExtension))
        return;
    int32_t size = GetHandleSize(r->layoutExtension);
    if (size < static_cast<int32_t>(sizeof(TextLayoutExtension)))
        return;
    auto* extension = static_cast<TextLayoutExtension*>(HLock(r->layoutExtension));
    if (!(extension->flags & kExtensionShape) || ToolOwned(extension))
        return;
    const RECT old = r->destination;
    if (newRect->left >= old.right || old.left >= newRect->right) {
        // Moved off its old extent: the shape no longer applies.
        Handle block = r->layoutExtension;
        SetHandleSize(&block, 0);
        r = TERecordPtr(record);
        r->layoutExtension = block;
        r->layoutFlags &= ~kLayoutExtension;
        return;
    }
    if (newRect->left == old.left && newRect->right <= old.right)
        return;
    int32_t bands = extension->bandCount;
    int32_t room = (size - static_cast<int32_t>(sizeof(TextLayoutExtension))) / static_cast<int32_t>(sizeof(TextShapeBand));
    if (bands > room)
        bands = room;
    Fixed move = static_cast<Fixed>(newRect->left - old.left) << 16;
    Fixed oldWidth = static_cast<Fixed>(old.right - old.left) << 16;
    TextShapeBand* band = reinterpret_cast<TextShapeBand*>(extension + 1);
    for (int32_t i = 0; i < bands; ++i) {
        Fixed left = band[i].left, width = band[i].width;
        if (left != 0) {
            left += move;
            if (left < 0) {
                width += left;
                left = 0;
            }
        } else {
            width += move;
        }
        if (left + width > oldWidth)
            width = oldWidth - left;
        if (width < 0)
            width = 0;
        band[i].left = left;
        band[i].width = width;
    }
}

namespace {

// The width of text[from .. to) in points at the state's view scale.
Fixed MeasurePoints(TextLayoutState* state, int32_t from, int32_t to)
{
    if (to <= from)
        return 0;
    StyleRunWalker walker{};
    TEInitRunWalker(from, &walker, state);
    Fixed pixels = TEMeasureRange(state, from, to, &walker);
    Fixed scale = state->viewScale > 0 ? state->viewScale : kFixedOne;
    return scale == kFixedOne ? pixels : FixDiv(pixels, scale);
}

} // namespace

int16_t TERecomputeTabPlacements(TextLayoutState* state)
{
    if (!state || state->tabCount <= 0 || !state->tabStart || !state->text || !state->lineStarts
        || !state->lineFlags || !state->lineMetrics)
        return 0;
    TabPlacement* tabs = state->tabStart;
    const RECT& box = state->documentRect;
    bool vertical = (state->layoutFlags & kLayoutVertical) != 0;
    Fixed boxWidth = static_cast<Fixed>(vertical ? box.bottom - box.top : box.right - box.left) << 16;
    const char* text = state->text;
    int32_t index = 0;
    Fixed top = 0;
    for (int16_t line = 0; line < state->lineCount && index < state->tabCount; ++line) {
        int32_t start = state->lineStarts[line], end = state->lineStarts[line + 1];
        if (end > state->textLength)
            end = state->textLength;
        Fixed height = state->lineMetrics[line].height;
        if (!(state->lineFlags[line] & kLineHasTab)) {
            top += height;
            continue;
        }
        Fixed inset = 0, available = boxWidth;
        if ((state->layoutFlags & kLayoutExtension) && state->extension) {
            ExtensionLineQuery query{height, top, 0, boxWidth};
            Fixed shapeInset = TEExtensionLineInset(&query, state->extension);
            if (!ToolOwned(state->extension))
                inset = shapeInset;
            if (query.flags & kQueryNarrowed)
                available = query.available;
        }
        top += height;
        Fixed width = 0, widthAt = 0, stop = 0;
        int32_t segment = start, pendingIndex = -1;
        uint16_t pendingKind = 0;
        char pendingChar = 0;
        for (int32_t i = start; i <= end; ++i) {
            bool atEnd = i == end || text[i] == '\r';
            char c = atEnd ? 0 : text[i];
            if (!atEnd && c != '\t' && !(pendingIndex >= 0 && pendingChar && c == pendingChar))
                continue;
            width += MeasurePoints(state, segment, i);
            segment = i;
            if (pendingIndex >= 0) {
                Fixed w = width - widthAt;
                uint16_t alignment = pendingKind & kTabKindMask;
                if (alignment == kTabCentre && i > start && text[i - 1] == ' ')
                    w -= MeasurePoints(state, i - 1, i);
                Fixed advance = alignment == kTabCentre ? stop - widthAt - w / 2 : stop - widthAt - w;
                Fixed room = available - widthAt - w;
                if (advance > room)
                    advance = room;
                if (advance < 0)
                    advance = 0;
                tabs[pendingIndex].advance = advance;
                width += advance;
                pendingIndex = -1;
            }
            if (atEnd || index >= state->tabCount)
                break;
            if (c != '\t')
                continue;
            uint16_t kind = kTabLeft;
            stop = TEFindTabStop(width + inset, state->tabRuler, &kind) - inset;
            uint16_t alignment = kind & kTabKindMask;
            tabs[index].kind = kind;
            if (alignment == kTabLeft || alignment > kTabDecimal) {
                tabs[index].advance = stop - width;
                width = stop;
            } else {
                tabs[index].advance = 0;
                pendingIndex = index;
                pendingKind = kind;
                pendingChar = alignment == kTabDecimal ? kDecimalTabCharacter : 0;
                widthAt = width;
            }
            ++index;
            segment = i + 1;
        }
    }
    state->tabCursor = state->tabStart;
    return 1;
}

Handle TEPrepareScaledTabs(TextLayoutState* state)
{
    if (!state || state->viewScale == kFixedOne || !(state->layoutFlags & kLayoutFontMissing) || state->tabCount <= 0
        || !state->tabStart)
        return 0;
    int32_t bytes = state->tabCount * static_cast<int32_t>(sizeof(TabPlacement));
    Handle block = NewHandle(bytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!block)
        return 0;
    TabPlacement* kept = state->tabStart;
    auto* copy = static_cast<TabPlacement*>(HLock(block));
    std::memcpy(copy, kept, static_cast<size_t>(bytes));
    state->tabStart = state->tabCursor = copy;
    if (!TERecomputeTabPlacements(state)) {
        state->tabStart = state->tabCursor = kept;
        DisposeHandle(block);
        return 0;
    }
    return block;
}
