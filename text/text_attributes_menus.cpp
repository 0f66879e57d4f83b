#include "text/text_attributes_menus.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/fixed.h"
#include "document/font_table.h"
#include "render/mac_primitives_numbers.h"
#include "shell/frame/long_menus.h"
#include "shell/frame/menu_numbers.h"
#include "text/text_attributes.h"
#include "text/text_edit.h"
#include "text/text_object_data.h"
#include "text/text_selection.h"
#include "text/text_styles.h"
#include "win/user_menu.h"

namespace {

constexpr int32_t kVarSelectionState = 43;
constexpr int32_t kVarLeadingIncrement = 204;

constexpr int16_t kCodeFace = 1;
constexpr int16_t kCodeSmaller = 7;
constexpr int16_t kCodeLarger = 8;
constexpr int16_t kCodeJustification = 14;
constexpr int16_t kCodeLeading = 40;
constexpr int16_t kCodePending = 64;
constexpr int16_t kCodeFont = 99;
constexpr int16_t kCodeTypeSpecs = 101;

constexpr int kMenuItemTextBytes = 256;

bool SomethingToChange()
{
    return GetAppGlobalShort(kVarSelectionState) != -1 || TEEditedObject() != -1;
}

void SetLeadingIncrement(Fixed increment)
{
    std::memcpy(AppGlobalAddress(kVarLeadingIncrement), &increment, sizeof increment);
}

// Menu text as a counted string.
void ToCounted(const char* text, int16_t length, unsigned char* out)
{
    length = length < 0 ? 0 : (length > 255 ? 255 : length);
    out[0] = static_cast<unsigned char>(length);
    std::memcpy(out + 1, text, static_cast<size_t>(length));
}

// Tighten and Loosen with an insertion point inside the edited text act on
// the character before it.
void ApplyToCharacterBeforeCaret()
{
    Handle record = TEGlobalRecord();
    TextEditRecord* r = TEEditedObject() != -1 ? TERecordPtr(record) : nullptr;
    if (!r || r->selStart != r->selEnd || r->selStart == 0 || r->selStart >= r->textLength) {
        TextAttributeCommand(kCodePending, 0);
        return;
    }
    int32_t caret = r->selStart;
    TEHideSelection(record);
    TESetSelection(caret - 1, caret, &record);
    TextAttributeCommand(kCodePending, 0);
    TESetSelection(caret, caret, &record);
    TEHiliteRange(record, caret, caret, 1);
}

} // namespace

void DoTextCommand(int16_t item, const EventRecord*)
{
    if (MenuCommandId(kMenuText, item) == 1790)
        TextAttributeCommand(kCodeTypeSpecs, 0);
}

void DoFontCommand(int16_t item, const EventRecord*)
{
    char text[kMenuItemTextBytes] = {};
    // The items are sorted by name, so the item is found by its command.
    int16_t length = GetLongMenuItemText(CachedMenuHandle(kMenuFont), MenuCommandId(kMenuFont, item), text,
                                         sizeof text - 1, 0);
    if (length <= 0)
        return;
    unsigned char counted[kMenuItemTextBytes + 1];
    ToCounted(text, length, counted);
    int16_t font = 0;
    if (GetFontNumber(reinterpret_cast<char*>(counted), &font) == 0)
        return;
    PendingTextSpec()->style.font = font;
    SetPendingStyleMode(PendingStyleMode() | kModeFont);
    TextAttributeCommand(kCodeFont, font);
}

void DoSizeCommand(int16_t item, const EventRecord*)
{
    uint16_t command = MenuCommandId(kMenuSize, item);
    if (command == 2061) {
        TextAttributeCommand(kCodeSmaller, 0);
        return;
    }
    if (command == 2062) {
        TextAttributeCommand(kCodeLarger, 0);
        return;
    }
    if (command < 2049 || command > 2059)
        return;
    char text[kMenuItemTextBytes] = {};
    int16_t length = GetLongMenuItemText(CachedMenuHandle(kMenuSize), command, text, sizeof text - 1, 0);
    unsigned char counted[kMenuItemTextBytes + 1];
    ToCounted(text, length, counted);
    int32_t size = 0;
    StringToNum(counted, &size);
    if (size <= 0 || size > 0x7FFF)
        return;
    PendingTextSpec()->style.size = static_cast<int16_t>(size);
    // The size always goes into the pending mode, so that with nothing to
    // change it becomes the size of the next text typed.
    SetPendingStyleMode(kModeSize | (SomethingToChange() ? 0x60u << 16 : 0));
    TextAttributeCommand(kCodePending, static_cast<int16_t>(size));
}

void DoStyleCommand(int16_t item, const EventRecord*)
{
    // The selection's attributes decide whether small caps and shifts go on
    // or off.
    TextAttributeSet current = CurrentTextAttributes();
    GetTextSelectionAttributes(reinterpret_cast<TextAttributes*>(&current));
    TextSpecRecord* pending = PendingTextSpec();
    pending->style.baselineShift = 1;
    uint16_t command = MenuCommandId(kMenuStyle, item);
    static constexpr struct {
        uint16_t command;
        int16_t face;
    } kFaces[] = {{2305, 0}, {2306, 1}, {2307, 2}, {2308, 4}, {2309, 0x80}, {2310, 8}, {2311, 0x10}};
    for (const auto& entry : kFaces) {
        if (entry.command == command) {
            TextAttributeCommand(kCodeFace, entry.face);
            return;
        }
    }
    switch (command) {
    case 2312:
        SetPendingStyleMode((current.caseFlags & kCaseSmallCaps) ? (0x1800u << 16) : (0x1200u << 16));
        pending->style.caseFlags = kCaseSmallCaps;
        TextAttributeCommand(kCodePending, 0);
        return;
    case 2314:
    case 2315: {
        if (command == 2314)
            pending->style.baselineShift = -1;
        Fixed shift = pending->style.baselineShift;
        bool sameSign = current.baselineShift != 0 && ((current.baselineShift < 0) == (shift < 0));
        if (sameSign) {
            pending->style.baselineShift = 0;
            SetPendingStyleMode(0x10000u);
        } else {
            SetPendingStyleMode(0x40000u);
        }
        TextAttributeCommand(kCodePending, 0);
        return;
    }
    default:
        return;
    }
}

void DoJustifyCommand(int16_t item, const EventRecord*)
{
    if (item >= 1 && item <= 4)
        TextAttributeCommand(kCodeJustification, static_cast<int16_t>(item - 2));
}

void DoLeadingCommand(int16_t item, const EventRecord*)
{
    switch (MenuCommandId(kMenuLeading, item)) {
    case 2817:
        TextAttributeCommand(kCodeLeading, 512);
        return;
    case 2818:
        TextAttributeCommand(kCodeLeading, 768);
        return;
    case 2819:
        TextAttributeCommand(kCodeLeading, 1024);
        return;
    case 2821:
    case 2822:
        SetLeadingIncrement(MenuCommandId(kMenuLeading, item) == 2821 ? -kFixedOne / 2 : kFixedOne / 2);
        TextAttributeCommand(kCodeLeading, 512);
        SetLeadingIncrement(0);
        return;
    default:
        return;
    }
}

void DoKerningCommand(int16_t item, const EventRecord*)
{
    static constexpr struct {
        uint16_t command;
        Fixed tracking;
    } kTracks[] = {{3073, -9362}, {3074, -5461}, {3075, 0}, {3076, 5461}, {3077, 9362}};
    uint16_t command = MenuCommandId(kMenuKerning, item);
    TextSpecRecord* pending = PendingTextSpec();
    for (const auto& entry : kTracks) {
        if (entry.command == command) {
            SetPendingStyleMode(0x18u << 16);
            pending->style.tracking = entry.tracking;
            TextAttributeCommand(kCodePending, 0);
            return;
        }
    }
    if (command != 3079 && command != 3080)
        return;
    SetPendingStyleMode(0x08u << 16);
    Fixed half = FixRatio(1, 2);
    pending->style.tracking = command == 3079 ? -half : half;
    ApplyToCharacterBeforeCaret();
}
