// Tab stops and placements during layout, and the text shape's line insets.
#include "text/text_tabs.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"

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
