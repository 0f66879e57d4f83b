// Bound fields of custom dialogs: showing a value, reading typed text back,
// the typing filter and statics with substituted parameter texts.
#include <cstdio>
#include <cstring>

#include "shell/dialogs/fancy_controls.h"
#include "win/user.h"

namespace {

// Moves values between a dialog's controls and the variables bound to them, and rebuilds statics
// from their templates. Showing reads the variable, limits it to the entry's range and sets the
// window text; parsing goes the other way, stores the result, may show the field again and tells
// the dialog. Both take the format from the kind word and leave number and unit conversion to
// FormatFancyNumber and ReadFancyNumber. The typing filter only looks at single characters, so the
// range is still checked when the text is parsed.
constexpr int kTypedTextMax = 28;
constexpr int kStaticTextMax = 1024;

uint8_t FormatOf(uint16_t kindWord)
{
    // The mask drops the top four bits, which hold the any-character flag: 0xF103 gives format 1.
    return static_cast<uint8_t>((kindWord >> 8) & 0x0F);
}

uint8_t KindOf(uint16_t kindWord)
{
    return static_cast<uint8_t>(kindWord & 0xFF);
}

int32_t Clamp(int32_t value, int32_t low, int32_t high, bool* clamped)
{
    *clamped = false;
    if (value < low) {
        *clamped = true;
        return low;
    }
    if (value > high) {
        *clamped = true;
        return high;
    }
    return value;
}

int32_t ReadBound(const FancyControlEntry* entry)
{
    // Format 1 binds a 16-bit variable, the other number formats a 32-bit one. WriteBound makes
    // the same choice, since a wider write would overrun a 16-bit variable.
    if (FormatOf(entry->kindWord) == 1)
        return *static_cast<const int16_t*>(entry->valuePointer);
    int32_t value = 0;
    memcpy(&value, entry->valuePointer, sizeof value);
    return value;
}

void WriteBound(FancyControlEntry* entry, int32_t value)
{
    if (FormatOf(entry->kindWord) == 1) {
        *static_cast<int16_t*>(entry->valuePointer) = static_cast<int16_t>(value);
        return;
    }
    memcpy(entry->valuePointer, &value, sizeof value);
}

// WM_COMMAND 0x1300 to the dialog: for the edit of a combo box, with the
// combo box's id and window.
void NotifyFieldChanged(HWND control, HWND dialog)
{
    HWND reported = control;
    if (GetParent(control) != dialog && GetParent(control) != 0)
        reported = GetParent(control);
    // The dialog handles the message before this returns, so callers store the new value first.
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(GetWindowWord(reported, GWW_ID)),
                MAKELPARAM(reported, kFancyFieldChanged));
}

HWND DialogOf(HWND control)
{
    HWND dialog = 0;
    FindFancyEntry(control, &dialog, nullptr);
    return dialog;
}

void AppendText(char* out, size_t* length, const char* text)
{
    size_t add = strlen(text);
    // One byte stays free for the terminator: with 1020 characters in place and 10 to add, 3 are
    // copied and the rest is dropped.
    if (*length + add >= kStaticTextMax)
        add = kStaticTextMax - 1 - *length;
    memcpy(out + *length, text, add);
    *length += add;
    out[*length] = '\0';
}

}  // namespace

int16_t ShowFancyField(HWND control, FancyControlEntry* entry, FANCYDIALOGINFO* info)
{
    if (control == 0 || entry == nullptr || entry->valuePointer == nullptr)
        return 0;
    uint8_t format = FormatOf(entry->kindWord);
    if (format == 0) {
        // The buffer holds range-low bytes; a text without terminator there
        // is cut at its end.
        int32_t size = entry->rangeLow > 0 ? entry->rangeLow : 1;
        char text[256] = {0};
        size_t length = strnlen(static_cast<const char*>(entry->valuePointer),
                                static_cast<size_t>(size - 1 < 255 ? size - 1 : 255));
        memcpy(text, entry->valuePointer, length);
        SetWindowText(control, text);
        return 0;
    }
    if (format > 8)
        return 0;
    bool clamped = false;
    // A variable outside its limits is corrected in place: with limits 1 to 100, a stored 250
    // becomes 100 and the answer is 1.
    int32_t value = Clamp(ReadBound(entry), entry->rangeLow, entry->rangeHigh, &clamped);
    if (clamped)
        WriteBound(entry, value);
    char text[32];
    int16_t unit = info != nullptr ? info->measurementUnit : kUnitPoints;
    if (FormatFancyNumber(format, value, entry->rangeHigh, unit, text))
        SetWindowText(control, text);
    return clamped ? 1 : 0;
}

int16_t ParseFancyField(HWND control, FancyControlEntry* entry, FANCYDIALOGINFO* info, bool live, int16_t step)
{
    if (control == 0 || entry == nullptr)
        return 0;
    char text[kTypedTextMax + 1] = {0};
    GetWindowText(control, text, sizeof text);
    HWND dialog = DialogOf(control);
    uint8_t format = FormatOf(entry->kindWord);
    if (format == 0) {
        if (entry->valuePointer == nullptr || entry->rangeLow <= 0)
            return 0;
        // Range low counts the terminator too: with 10, up to nine characters are stored and the
        // NUL follows them.
        size_t keep = strnlen(text, static_cast<size_t>(entry->rangeLow - 1));
        memcpy(entry->valuePointer, text, keep);
        static_cast<char*>(entry->valuePointer)[keep] = '\0';
        NotifyFieldChanged(control, dialog);
        return 0;
    }
    int16_t unit = info != nullptr ? info->measurementUnit : kUnitPoints;
    int32_t value = 0;
    bool changed = false;
    if (!ReadFancyNumber(format, text, step, entry->rangeLow, entry->rangeHigh, unit, &value, &changed))
        return 0;
    if (entry->valuePointer == nullptr)
        return 0;
    bool clamped = false;
    value = Clamp(value, entry->rangeLow, entry->rangeHigh, &clamped);
    int16_t result = clamped ? 1 : 0;
    // During typing an out-of-range number may just be unfinished, so the variable is left alone:
    // with limits 10 to 100, the 5 of 50 must not be stored as 10.
    if (clamped && live)
        return result;
    // Narrowed before the comparison, so that it is compared in the form in which it will be
    // stored.
    if (format == 1)
        value = static_cast<int16_t>(value);
    if (ReadBound(entry) != value)
        changed = true;
    WriteBound(entry, value);
    // Showing again replaces the typed text by the stored value in its standard form. It is
    // skipped during typing, where it would rewrite the text under the caret, and for a step that
    // changed nothing, such as one past the upper limit.
    if (!live && (changed || step == 0))
        result = static_cast<int16_t>(result + ShowFancyField(control, entry, info));
    // An emptied field is reported even if the variable keeps its value.
    if (text[0] == '\0')
        changed = true;
    if (changed)
        NotifyFieldChanged(control, dialog);
    return result;
}

BOOL FilterFancyChar(HWND control, const FancyControlEntry* entry, char typed)
{
    if (entry == nullptr)
        return FALSE;
    // Backspace (8) and delete (127) pass in every format, otherwise a field could not be
    // corrected.
    if ((entry->kindWord & kFancyAnyCharacter) != 0 || typed == 8 || typed == 127)
        return TRUE;
    uint8_t format = FormatOf(entry->kindWord);
    bool digit = typed >= '0' && typed <= '9';
    switch (format) {
    case 0:
        return FALSE;
    case 1:
    case 2:
        if (!digit && typed != '-')
            return FALSE;
        if (typed == '-' && entry->rangeLow >= 0)
            return FALSE;
        break;
    case 3:
    case 4:
    case 5:
    case 6:
        if (!digit && typed != '-' && typed != '.')
            return FALSE;
        if (typed == '-' && entry->rangeLow >= 0)
            return FALSE;
        break;
    case 7:
    case 8:
        if (!digit && typed != '-' && typed != '.')
            return FALSE;
        break;
    default:
        break;
    }
    uint8_t kind = KindOf(entry->kindWord);
    int start = 0;
    int end = 0;
    if (kind == kFancyPopup || kind == kFancyEdit) {
        // The answer packs the selection's start and end into one value. Kinds other than pop-up
        // and edit keep 0 and 0.
        LRESULT selection = SendMessage(control, EM_GETSEL, 0, 0);
        start = LOWORD(selection);
        end = HIWORD(selection);
    }
    char text[kTypedTextMax + 1] = {0};
    GetWindowText(control, text, sizeof text);
    if (typed == '-' || typed == '.') {
        if (typed == '-' && start > 0)
            return FALSE;
        int length = static_cast<int>(strlen(text));
        for (int i = 0; i < length; ++i) {
            // A second sign or point is refused unless the first is selected and about to be
            // replaced: in "1.5" a "." passes with everything selected, but not with the caret at
            // the end.
            if (text[i] == typed && (i < start || i >= end))
                return FALSE;
        }
    }
    // With the caret before a leading minus, any character would land in front of the sign.
    if (start == 0 && end == 0 && text[0] == '-')
        return FALSE;
    return TRUE;
}

int16_t FormatFancyStatic(HWND control, FancyControlEntry* entry, FANCYDIALOGINFO* info)
{
    if (control == 0 || entry == nullptr || entry->rangeLow == 0)
        return 0;
    Handle templateHandle = static_cast<Handle>(entry->rangeLow);
    int32_t size = GetHandleSize(templateHandle);
    const auto* source = static_cast<const char*>(HLock(templateHandle));
    if (source == nullptr || size <= 0)
        return 0;
    // The template may fill its handle without a terminator, so the handle's size bounds the
    // search.
    size_t sourceLength = strnlen(source, static_cast<size_t>(size));
    char out[kStaticTextMax] = {0};
    size_t length = 0;
    for (size_t i = 0; i < sourceLength; ++i) {
        char c = source[i];
        // A caret at the very end has no marker after it and is copied as it is.
        if (c != '^' || i + 1 >= sourceLength) {
            char one[2] = {c, '\0'};
            AppendText(out, &length, one);
            continue;
        }
        char marker = source[i + 1];
        char replacement[256];
        if (marker >= '0' && marker <= '3' && GetFancyParamText(info, marker - '0', replacement, sizeof replacement)) {
            AppendText(out, &length, replacement);
            ++i;
            continue;
        }
        if (marker == '?' && entry->valuePointer != nullptr) {
            uint8_t format = FormatOf(entry->kindWord);
            char number[32] = {0};
            int16_t unit = info != nullptr ? info->measurementUnit : kUnitPoints;
            // The value is not limited here, because a static's range low holds the template
            // handle. Other formats leave the number empty, so the marker vanishes.
            if (format >= 1 && format <= 6)
                FormatFancyNumber(format, ReadBound(entry), entry->rangeHigh, unit, number);
            AppendText(out, &length, number);
            ++i;
            continue;
        }
        // Unknown markers and unset parameters stay visible. Both characters are consumed, so in
        // "^^0" the second caret does not start a marker.
        char pair[3] = {c, marker, '\0'};
        AppendText(out, &length, pair);
        ++i;
    }
    SetWindowText(control, out);
    return 1;
}
