/*
 * Turns open floating windows into stored records and the records back into windows. Saving walks
 * the floating window list and writes one record per window that has a palette id; reopening reads
 * the records by index and lets the id choose between a tool message, the clipboard viewer, a
 * tear-off from the layer box and the procedure table. The last two both end in
 * CreateFloatPaletteAt, which decides whether the place is still usable. The table must be filled
 * before reopening, since an empty entry opens nothing.
 */
#include "shell/frame/clipboard_viewer.h"
#include "shell/floating/float_places.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/four_char_code.h"
#include "core/memory.h"
#include "core/record_store.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "shell/floating/float_geometry.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "shell/floating/palette_protocol.h"
#include "win/user.h"

namespace {

constexpr int32_t kToolMsgReopenPalette = 182;
constexpr int32_t kLayersPaletteId = 268;
constexpr int32_t kVarActiveDocWindow = 258;
constexpr int kLayerBoxId = 4;

WNDPROC gBuiltin[kBuiltinPaletteCount] = {};

FourCharCode PlaceCode()
{
    return FourCharCodeOf("FWPs");
}

void ReopenSavedPalette(const FloatPlaceRecord& place)
{
    // The rectangle is a local, so whoever receives its address can rely on it only until the call
    // returns.
    RECT rect{place.left, place.top, place.right, place.bottom};
    // Ids above the built-in range are looked up as tools, and an id with no tool is dropped
    // silently.
    if (place.paletteId > kPaletteIdLastBuiltin) {
        int16_t tool = FindToolIndex(static_cast<uint32_t>(place.paletteId));
        if (tool >= 0)
            SendToolMessage(tool, nullptr, kToolMsgReopenPalette, reinterpret_cast<intptr_t>(&rect));
        return;
    }
    if (place.paletteId == kPaletteIdClipboardViewer) {
        OpenClipboardViewer(&rect);
        return;
    }
    if (place.paletteId < kPaletteIdFirstBuiltin)
        return;
    // The Layers palette belongs to the active document's layer box.
    // (A palette of a toolbox box is torn off its box here too once the
    // boxes name their palettes.)
    if (place.paletteId == kLayersPaletteId) {
        HWND document = static_cast<HWND>(GetAppGlobalShort(kVarActiveDocWindow));
        if (HWND box = document != 0 ? GetDlgItem(document, kLayerBoxId) : 0)
            TearOffPopupBoxAt(box, &rect);
        return;
    }
    // The id becomes a table index: 260 gives entry 4. An index outside the table or an empty
    // entry yields null, which CreateFloatPaletteAt answers with 0.
    CreateFloatPaletteAt(BuiltinPaletteProc(static_cast<int16_t>(place.paletteId - kPaletteIdFirstBuiltin)), &rect);
}

} // namespace

WNDPROC BuiltinPaletteProc(int16_t index)
{
    return index >= 0 && index < kBuiltinPaletteCount ? gBuiltin[index] : nullptr;
}

void SetBuiltinPaletteProc(int16_t index, WNDPROC procedure)
{
    if (index >= 0 && index < kBuiltinPaletteCount)
        gBuiltin[index] = procedure;
}

void SaveFloatWindowPositions()
{
    // Old records go first, even when no window is open, so that closed palettes do not come back
    // at the next start.
    RemoveAllAppRecords(PlaceCode(), PlaceCode());
    if (FirstFloatWindow() == 0)
        return;
    Handle place = NewHandleMoveable(sizeof(FloatPlaceRecord));
    if (place == 0)
        return;
    // Record ids count from 1 and advance only after a successful add, so a failed one leaves no
    // gap.
    int16_t id = 1;
    for (HWND w = FirstFloatWindow(); w != 0; w = NextFloatWindow(w)) {
        int32_t paletteId = GetWindowLong(w, kFloatLongPaletteId);
        if (paletteId == 0)
            continue;
        RECT rect;
        GetWindowRect(w, &rect);
        FloatPlaceRecord record{paletteId, rect.left, rect.top, rect.right, rect.bottom};
        void* bytes = HLock(place);
        if (bytes == nullptr)
            break;
        std::memcpy(bytes, &record, sizeof record);
        if (AddAppRecord(PlaceCode(), PlaceCode(), place, id, nullptr))
            ++id;
        // The store keeps its own copy; the handle serves the next record.
        DetachAppRecord(place);
    }
    DisposeHandle(place);
}

void ReopenSavedPalettes()
{
    int32_t count = CountAppRecords(PlaceCode(), PlaceCode());
    // Indexes start at 1 and are passed as 16-bit values, hence the upper limit.
    for (int32_t i = 1; i <= count && i <= 0x7FFF; ++i) {
        Handle record = GetIndAppRecord(PlaceCode(), PlaceCode(), static_cast<int16_t>(i));
        if (record == 0)
            continue;
        // A settings file from outside may hold a short record.
        const void* bytes = HLock(record);
        if (bytes != nullptr && GetHandleSize(record) >= static_cast<int32_t>(sizeof(FloatPlaceRecord))) {
            FloatPlaceRecord place{};
            std::memcpy(&place, bytes, sizeof place);
            ReopenSavedPalette(place);
        }
        ReleaseAppRecord(record);
    }
}

HWND CreateFloatPaletteAt(WNDPROC procedure, const RECT* saved)
{
    if (procedure == nullptr || saved == nullptr)
        return 0;
    HWND floating = CreatePaletteWindow(procedure, POINT{saved->left, saved->top});
    if (floating == 0)
        return 0;
    MoveWindow(floating, saved->left, saved->top, saved->right - saved->left, saved->bottom - saved->top, TRUE);
    // Snapping may change the size, so the rectangle is read again before the caption is tested.
    SnapFloatWindowSize(floating);
    RECT rect;
    GetWindowRect(floating, &rect);
    if (!FloatCaptionOnScreen(floating, &rect)) {
        DestroyWindow(floating);
        return 0;
    }
    return floating;
}

HWND TearOffPopupBoxAt(HWND box, const RECT* saved)
{
    if (box == 0 || saved == nullptr)
        return 0;
    WNDPROC procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtr(box, kBoxProcOffset));
    HWND floating = CreateFloatPaletteAt(procedure, saved);
    if (floating == 0)
        return 0;
    // The box learns of its palette here, and the palette's content learns of the box in
    // PaletteLinkControl below; both halves are needed for the link.
    SendMessage(box, kPaletteSetBoxPalette, 0, static_cast<LPARAM>(floating));
    HWND content = FloatContentWindow(floating);
    if (content != 0) {
        PaletteLayout layout{};
        GetPaletteWindowWords(content, &layout);
        // The layout is read back from the content and only its value replaced, so the other
        // fields keep what the window already had.
        layout.value = PaletteGetValue(content);
        SetPaletteLayout(content, &layout);
        PaletteLinkControl(content, box);
    }
    return floating;
}
