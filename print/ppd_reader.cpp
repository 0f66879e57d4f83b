// The PPD scanner: entries, options, translations and quoted values over the
// raw bytes of the file, and the combo lists the page set-up shows.
#include "print/ppd_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/alerts.h"
#include "core/file_calls.h"
#include "document/open_preview.h"
#include "shell/dialogs/dialog_geometry.h"
#include "win/gdi.h"
#include "win/global_memory.h"
#include "win/user.h"

namespace {

constexpr UINT kOpenErrorString = 7078;
constexpr UINT kOutOfMemoryString = 3504;
constexpr int32_t kNumberTokenSize = 256;

bool LineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// Line ends count as blank here, so the numbers of a quoted value may be spread over several
// lines. The option and value readers skip only spaces and tabs, which keeps them on their line.
bool Blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The locked bytes of a PPD handle and their count; false for none.
bool Bytes(Handle ppd, const char** data, int32_t* size)
{
    if (!ppd)
        return false;
    *size = GetHandleSize(ppd);
    *data = static_cast<const char*>(HLock(ppd));
    // An empty block, as LoadPPDFile leaves when nothing could be read, counts as no file.
    return *data && *size > 0;
}

// Expects p on the opening quote and leaves it just after the closing one, or at size when the
// quote is never closed.
void SkipQuote(const char* data, int32_t size, int32_t* p)
{
    ++*p;
    while (*p < size && data[*p] != '"')
        ++*p;
    if (*p < size)
        ++*p;
}

// The position of the next entry's asterisk at or after p (one that follows
// a line end), quoted values passed over whole; size when none.
int32_t NextEntry(const char* data, int32_t size, int32_t p)
{
    while (p < size) {
        // A quoted value can hold lines that begin with an asterisk, and these must not pass for
        // entries. For the same reason p may not start inside a quoted value: its closing quote
        // would be taken as an opening one.
        if (data[p] == '"') {
            SkipQuote(data, size, &p);
            continue;
        }
        // An asterisk in the very first byte has no line end before it and is not taken as an
        // entry.
        if (data[p] == '*' && p > 0 && LineEnd(data[p - 1]))
            return p;
        ++p;
    }
    return size;
}

// An option text split at its first slash: keyword, and the translation (the
// keyword itself without a slash).
struct OptionText {
    std::string keyword;
    std::string translation;
};

OptionText SplitOption(const char* text)
{
    // "Letter/US Letter" gives "Letter" and "US Letter"; "A4" gives "A4" twice, so callers can
    // always show the translation.
    std::string all = text;
    size_t slash = all.find('/');
    if (slash == std::string::npos)
        return {all, all};
    return {all.substr(0, slash), all.substr(slash + 1)};
}

// Calls visit for each entry of the key, in file order, with its split option and the position
// where the option ended, usually the colon. Returning false stops the walk.
template <typename Visit>
void ForEachEntry(const char* data, int32_t size, const char* key, Visit visit)
{
    int32_t p = PPDFindKey(data, size, 0, key);
    while (p >= 0) {
        char option[kPPDOptionSize];
        // One character is skipped as the separator after the key. The limit keeps the position
        // inside the data when the key ends the file.
        int32_t at = PPDReadOption(data, size, std::min(p + 1, size), option, sizeof option);
        if (!visit(SplitOption(option), at))
            return;
        // Resumes before the value, so the search passes the quoted text from its opening quote.
        p = PPDFindKey(data, size, at, key);
    }
}

// The quoted value after an option's colon into buffer (NUL-terminated);
// its length.
int32_t QuotedAfter(const char* data, int32_t size, int32_t colon, char* buffer, int32_t bufferSize)
{
    int32_t count = 0;
    // One byte of the buffer is held back for the terminator, since PPDReadQuoted writes none. An
    // entry that ended at its line end has no value and gives an empty string.
    if (colon < size && data[colon] == ':')
        PPDReadQuoted(data, size, colon + 1, buffer, bufferSize - 1, &count);
    buffer[count] = 0;
    return count;
}

// The "Key option: value" line's quoted value of the entry whose keyword or
// translation is `keyword`; -1 when none.
int16_t FindOptionValue(Handle ppd, const char* key, const char* keyword, char* value, int32_t valueSize,
                        int32_t* length)
{
    const char* data;
    int32_t size;
    *length = 0;
    if (!keyword || !Bytes(ppd, &data, &size))
        return -1;
    int16_t found = -1;
    ForEachEntry(data, size, key, [&](const OptionText& option, int32_t at) {
        // Either name will do, and the first matching entry wins.
        if (option.keyword != keyword && option.translation != keyword)
            return true;
        *length = QuotedAfter(data, size, at, value, valueSize);
        found = 0;
        return false;
    });
    return found;
}

// The text after "Key:" to the line end (or a further colon), blanks before
// it skipped; empty when the key is absent.
std::string PlainValue(Handle ppd, const char* key)
{
    const char* data;
    int32_t size;
    if (!Bytes(ppd, &data, &size))
        return {};
    int32_t p = PPDFindKey(data, size, 0, key);
    if (p < 0)
        return {};
    // Passes over an option standing between the key and its colon; a line that ends without a
    // colon has no value.
    while (p < size && data[p] != ':' && !LineEnd(data[p]))
        ++p;
    if (p >= size || data[p] != ':')
        return {};
    ++p;
    while (p < size && (data[p] == ' ' || data[p] == '\t'))
        ++p;
    int32_t end = p;
    while (end < size && data[end] != ':' && !LineEnd(data[end]))
        ++end;
    return std::string(data + p, static_cast<size_t>(end - p));
}

void CopyCut(char* out, int32_t outSize, const std::string& text)
{
    // Longer text is cut to outSize - 1 characters, so the result is always terminated; outSize
    // must be at least 1.
    size_t n = std::min(text.size(), static_cast<size_t>(outSize - 1));
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

// The combo being filled.
struct ComboList {
    // Starts at 1 so that the height worked out in SelectComboItem has one row more than the
    // items.
    int16_t count = 1;
    int32_t widest = 0;
    int32_t tallest = 0;
    RECT place{};
};
// Shared by BeginComboList, AddComboItem and SelectComboItem, which must be called in that order
// for one combo before the next is begun.
ComboList gCombo;

} // namespace

// Reads the whole file into a moveable block that passes to the caller. A failed open and a lack
// of memory are reported to the user; an empty file just returns 0.
Handle LoadPPDFile(const char* path)
{
    int16_t file = -1;
    if (!path || FSOpenReadOnly(path, 0, &file) != 0) {
        ShowMessageString(static_cast<int16_t>(kOpenErrorString), 0);
        return 0;
    }
    int32_t length = 0;
    if (GetEOF(file, &length) != 0 || length <= 0) {
        FSClose(file);
        return 0;
    }
    Handle h = NewHandle(length, GMEM_MOVEABLE);
    void* bytes = h ? HLock(h) : nullptr;
    if (!bytes) {
        if (h)
            DisposeHandle(h);
        FSClose(file);
        ShowMessageString(static_cast<int16_t>(kOutOfMemoryString), 0);
        return 0;
    }
    int32_t count = length;
    FSRead(file, &count, bytes);
    FSClose(file);
    // After a short read the block is cut to what arrived, because the scanners take the handle's
    // size as the length of the text.
    if (count < length)
        SetHandleSize(&h, count < 0 ? 0 : count);
    return h;
}

// Returns the position just after the key, or -1. Only the key's own characters are compared, from
// right after the asterisk: "PageSize" does not find "DefaultPageSize", but a longer keyword that
// begins with the key does match. FillColorSepList depends on that.
int32_t PPDFindKey(const char* data, int32_t size, int32_t start, const char* key)
{
    if (!data || !key || size <= 0)
        return -1;
    int32_t n = static_cast<int32_t>(std::strlen(key));
    int32_t p = std::max(start, 0);
    while (p < size) {
        p = NextEntry(data, size, p);
        if (p >= size)
            break;
        ++p;
        // An entry starting with "*%" is a comment. It is skipped to its line end without regard
        // to quotes, since a lone quote in it would otherwise swallow the entries that follow.
        if (p < size && data[p] == '%') {
            while (p < size && !LineEnd(data[p]))
                ++p;
            continue;
        }
        int32_t matched = 0;
        while (p + matched < size && matched < n && data[p + matched] == key[matched])
            ++matched;
        if (matched == n)
            return p + n;
        // Not this entry: on to its line end, past a quoted value on the way.
        while (p < size && !LineEnd(data[p]) && data[p] != '"')
            ++p;
        // The value is passed whole, so the next search starts outside any quoted text.
        if (p < size && data[p] == '"')
            SkipQuote(data, size, &p);
    }
    return -1;
}

// Stops on the colon or line end without consuming it, so the caller can test whether a value
// follows.
int32_t PPDReadOption(const char* data, int32_t size, int32_t position, char* out, int32_t outSize)
{
    if (!out || outSize <= 0)
        return position;
    out[0] = 0;
    if (!data || position < 0)
        return position;
    int32_t p = position;
    while (p < size && (data[p] == ' ' || data[p] == '\t'))
        ++p;
    int32_t n = 0;
    while (p < size && data[p] != ':' && !LineEnd(data[p])) {
        // Text that does not fit is dropped, but the scan goes on, so the returned position is
        // right even for a cut option.
        if (n < outSize - 1)
            out[n++] = data[p];
        ++p;
    }
    out[n] = 0;
    return p;
}

// Returns the position of the closing quote, not the one after it, and writes no terminator; the
// length is given only through count. Text beyond outSize is read past but not stored.
int32_t PPDReadQuoted(const char* data, int32_t size, int32_t position, char* out, int32_t outSize,
                      int32_t* count)
{
    if (count)
        *count = 0;
    if (!data || !out || !count || position < 0)
        return position;
    int32_t p = position;
    while (p < size && (data[p] == ' ' || data[p] == '\t'))
        ++p;
    if (p >= size || LineEnd(data[p]))
        return p;
    ++p;
    int32_t n = 0;
    while (p < size && data[p] != '"') {
        if (n < outSize)
            out[n++] = data[p];
        ++p;
    }
    *count = n;
    return p;
}

// Reads one number and moves position past it, so repeated calls walk through a list. In "18 36
// 594 756" the first call leaves position at 2 and the second skips the blank and reads 36.
Fixed PPDReadNumber(const char* value, uint16_t* position, int32_t limit)
{
    if (!value || !position)
        return 0;
    int32_t p = *position;
    while (p < limit && Blank(value[p]))
        ++p;
    char token[kNumberTokenSize];
    int32_t n = 0;
    while (p < limit && !Blank(value[p])) {
        if (n < kNumberTokenSize - 1)
            token[n++] = value[p];
        ++p;
    }
    token[n] = 0;
    *position = static_cast<uint16_t>(std::min<int32_t>(p, 0xFFFF));
    // At the end of the value a missing number reads as 0.
    if (n == 0)
        return 0;
    int32_t result = 0;
    return TextToFixed(token, &result);
}

// Turns a keyword or a display name into the keyword, which the other page-size lookups use for
// their entries. The keyword buffer must hold kPPDOptionSize bytes.
int16_t PPDFindPageSizeKeyword(Handle ppd, const char* name, char* keyword)
{
    const char* data;
    int32_t size;
    if (keyword)
        keyword[0] = 0;
    if (!name || !keyword || !Bytes(ppd, &data, &size))
        return -1;
    int16_t found = -1;
    ForEachEntry(data, size, "PageSize", [&](const OptionText& option, int32_t) {
        if (option.keyword != name && option.translation != name)
            return true;
        CopyCut(keyword, kPPDOptionSize, option.keyword);
        found = 0;
        return false;
    });
    return found;
}

// Finds the quoted code for a page size in two passes, first the keyword and then its value. The
// out buffer must hold kPPDInvocationSize bytes and is left empty on failure.
int16_t PPDGetPageSizeInvocation(Handle ppd, const char* name, char* out)
{
    if (!out)
        return -1;
    out[0] = 0;
    char keyword[kPPDOptionSize];
    if (PPDFindPageSizeKeyword(ppd, name, keyword) != 0)
        return -1;
    const char* data;
    int32_t size;
    if (!Bytes(ppd, &data, &size))
        return -1;
    int16_t found = -1;
    ForEachEntry(data, size, "PageSize", [&](const OptionText& option, int32_t at) {
        if (option.keyword != keyword && option.translation != keyword)
            return true;
        // An entry with an empty value does not count, and the search goes on to a later one with
        // the same name.
        if (QuotedAfter(data, size, at, out, kPPDInvocationSize) == 0)
            return true;
        found = 0;
        return false;
    });
    if (found != 0)
        out[0] = 0;
    return found;
}

int16_t PPDGetImageableArea(Handle ppd, const char* name, LongRect* out)
{
    if (!out)
        return -1;
    char keyword[kPPDOptionSize];
    // The caller may pass a display name, and the entries of another key may be translated
    // differently, so the lookup goes by keyword.
    if (PPDFindPageSizeKeyword(ppd, name, keyword) != 0)
        return -1;
    char value[kPPDWorkSize];
    int32_t length = 0;
    if (FindOptionValue(ppd, "ImageableArea", keyword, value, sizeof value, &length) != 0)
        return -1;
    uint16_t p = 0;
    // p carries the place from one number to the next, so the order of these calls decides which
    // number goes where. On the failures above, out is left unchanged.
    out->left = PPDReadNumber(value, &p, length);
    out->top = PPDReadNumber(value, &p, length);
    out->right = PPDReadNumber(value, &p, length);
    out->bottom = PPDReadNumber(value, &p, length);
    return 0;
}

int16_t PPDGetPaperDimension(Handle ppd, const char* name, LongPt* out)
{
    if (!out)
        return -1;
    // Cleared before the lookup, so a failure leaves a paper of 0 by 0.
    out->v = 0;
    out->h = 0;
    char keyword[kPPDOptionSize];
    if (PPDFindPageSizeKeyword(ppd, name, keyword) != 0)
        return -1;
    char value[kPPDWorkSize];
    int32_t length = 0;
    if (FindOptionValue(ppd, "PaperDimension", keyword, value, sizeof value, &length) != 0)
        return -1;
    uint16_t p = 0;
    // Width comes first in the value: "612 792" gives h 612 and v 792.
    out->h = PPDReadNumber(value, &p, length);
    out->v = PPDReadNumber(value, &p, length);
    return 0;
}

void PPDGetNickName(Handle ppd, char* out)
{
    if (!out)
        return;
    CopyCut(out, kPPDNameSize, PlainValue(ppd, "NickName"));
}

int16_t PPDIsColorDevice(Handle ppd)
{
    std::string value = PlainValue(ppd, "ColorDevice");
    // Only the first letter counts, in either case; an absent entry means no colour.
    return !value.empty() && (value[0] == 'T' || value[0] == 't') ? 1 : 0;
}

// Fills the combo with the display names of the page sizes, selects the default and returns that
// page's imageable area and invocation. Without a default entry it returns -1 before touching the
// combo.
int16_t FillPageSizeList(HWND dialog, Handle ppd, LongRect* imageable, char* invocation, int16_t combo,
                         char* selected)
{
    if (!selected || !invocation || !imageable)
        return -1;
    selected[0] = 0;
    const char* data;
    int32_t size;
    if (!Bytes(ppd, &data, &size))
        return -1;
    int32_t p = PPDFindKey(data, size, 0, "DefaultPageSize");
    if (p < 0)
        return -1;
    char value[kPPDOptionSize];
    int32_t at = PPDReadOption(data, size, std::min(p + 1, size), value, sizeof value);
    OptionText byDefault = SplitOption(value);
    bool translated = std::strchr(value, '/') != nullptr;
    CopyCut(selected, kPPDOptionSize, translated ? byDefault.translation : byDefault.keyword);
    // Left empty for a default that carries a translation; the page is then looked up by the name
    // in `selected`.
    std::string chosen = translated ? std::string() : byDefault.keyword;
    std::string first;
    bool haveFirst = false;

    BeginComboList(dialog, combo);
    // The walk begins after the default's own entry, so only page sizes listed below it reach the
    // combo.
    int32_t q = PPDFindKey(data, size, at, "PageSize");
    while (q >= 0) {
        char option[kPPDOptionSize];
        int32_t colon = PPDReadOption(data, size, std::min(q + 1, size), option, sizeof option);
        char code[kPPDInvocationSize];
        QuotedAfter(data, size, colon, code, sizeof code);
        OptionText entry = SplitOption(option);
        // The default gave only a keyword, while the combo shows translations. The matching entry
        // supplies the text that SelectComboItem can find.
        if (!translated && entry.keyword == byDefault.keyword) {
            CopyCut(selected, kPPDOptionSize, entry.translation);
            chosen = entry.keyword;
        }
        if (!haveFirst) {
            haveFirst = true;
            first = entry.translation;
            // A first entry named "Unknown" becomes the choice, unless a later entry matches an
            // untranslated default and replaces it.
            if (entry.keyword == "Unknown") {
                CopyCut(selected, kPPDOptionSize, entry.translation);
                chosen = entry.keyword;
            }
        }
        AddComboItem(dialog, combo, entry.translation.c_str());
        q = PPDFindKey(data, size, colon, "PageSize");
    }
    SelectComboItem(dialog, combo, selected);
    // A translated default names its page by its display name.
    const char* name = chosen.empty() ? selected : chosen.c_str();
    PPDGetImageableArea(ppd, name, imageable);
    // When the chosen page has no invocation, the first listed page is returned instead. The combo
    // has already been set by then and is not selected again.
    if (PPDGetPageSizeInvocation(ppd, name, invocation) != 0 && haveFirst) {
        CopyCut(selected, kPPDOptionSize, first);
        PPDGetPageSizeInvocation(ppd, selected, invocation);
    }
    return 0;
}

int16_t FillColorSepList(HWND dialog, int16_t combo, Handle ppd, char* selected)
{
    if (!selected)
        return -1;
    selected[0] = 0;
    const char* data;
    int32_t size;
    if (!Bytes(ppd, &data, &size))
        return -1;
    int32_t p = PPDFindKey(data, size, 0, "DefaultColorSep");
    if (p < 0)
        return -1;
    char value[kPPDOptionSize];
    PPDReadOption(data, size, std::min(p + 1, size), value, sizeof value);
    // "ProcessBlack.60lpi.300dpi/60 lpi / 300 dpi": the family before the
    // first full stop, the name after the first slash.
    std::string text = value;
    size_t slash = text.find('/');
    // The example gives "60 lpi / 300 dpi". Without a slash the text is empty, and SelectComboItem
    // normally falls back to the first item.
    CopyCut(selected, kPPDOptionSize, slash == std::string::npos ? std::string() : text.substr(slash + 1));
    std::string family = text.substr(0, text.find('.'));
    // For the example the key is "ColorSepScreenAngle ProcessBlack", which matches every entry of
    // that family because PPDFindKey compares only the key's length.
    std::string key = "ColorSepScreenAngle " + family;

    BeginComboList(dialog, combo);
    int32_t q = PPDFindKey(data, size, 0, key.c_str());
    while (q >= 0) {
        // q stands just after the family name, so the rest of the keyword is passed to reach the
        // translation. An entry without one is not listed.
        int32_t s = q;
        while (s < size && data[s] != '/' && !LineEnd(data[s]))
            ++s;
        int32_t colon = s;
        if (s < size && data[s] == '/') {
            char name[kPPDOptionSize];
            colon = PPDReadOption(data, size, s + 1, name, sizeof name);
            AddComboItem(dialog, combo, name);
        }
        char angle[kPPDWorkSize];
        int32_t count = 0;
        int32_t next = colon;
        // The added 1 steps over the closing quote. Starting on it, the next search would take it
        // for an opening quote and skip the entries up to the next one.
        if (colon < size && data[colon] == ':')
            next = PPDReadQuoted(data, size, colon + 1, angle, sizeof angle, &count) + 1;
        q = PPDFindKey(data, size, next, key.c_str());
    }
    SelectComboItem(dialog, combo, selected);
    return 0;
}

void BeginComboList(HWND dialog, int16_t id)
{
    // Drops the measurements of the previous combo; the place is read now because SelectComboItem
    // resizes the control from it.
    gCombo = ComboList{};
    GetDialogItemRect(dialog, id, &gCombo.place);
    if (HWND control = GetDlgItem(dialog, id))
        SendMessage(control, CB_RESETCONTENT, 0, 0);
}

void AddComboItem(HWND dialog, int16_t id, const char* text)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control || !text)
        return;
    SendMessage(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    const char* slash = std::strchr(text, '/');
    int length = static_cast<int>(slash ? slash - text : static_cast<ptrdiff_t>(std::strlen(text)));
    if (HDC dc = GetDC(control)) {
        DWORD extent = GetTextExtent(dc, text, length);
        ReleaseDC(control, dc);
        // GetTextExtent packs the width in the low word and the height in the high word.
        gCombo.widest = std::max<int32_t>(gCombo.widest, LOWORD(extent));
        gCombo.tallest = std::max<int32_t>(gCombo.tallest, HIWORD(extent));
    }
    ++gCombo.count;
}

void SelectComboItem(HWND dialog, int16_t id, const char* text)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return;
    // The combo may grow to fit its widest item but is never made narrower than the dialog laid it
    // out.
    int32_t width = std::max<int32_t>(gCombo.place.right - gCombo.place.left, gCombo.widest);
    // A combo's window height includes its dropped list: five items 16 pixels tall give 6 * 16 =
    // 96. If nothing was measured, the height is 0 and the control keeps its size.
    int32_t height = gCombo.count * gCombo.tallest;
    if (height > 0)
        MoveWindow(control, gCombo.place.left, gCombo.place.top, width, height, FALSE);
    int32_t items = static_cast<int32_t>(SendMessage(control, CB_GETCOUNT, 0, 0));
    // Without an exact match the first item is selected; among equal items the last one wins.
    int32_t chosen = 0;
    for (int32_t i = 0; text && i < items; ++i) {
        char item[kPPDOptionSize] = {};
        LRESULT length = SendMessage(control, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        // CB_GETLBTEXT takes no buffer size, so an item that would not fit with its terminator is
        // skipped.
        if (length < 0 || length >= static_cast<LRESULT>(sizeof item))
            continue;
        SendMessage(control, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
        if (std::strcmp(item, text) == 0)
            chosen = i;
    }
    SendMessage(control, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}
