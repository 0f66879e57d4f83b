// The font cache of a drawing session and the port's text state.
#include "render/port_text_state.h"

#include <cstring>

#include "basalt/dcluster.h"
#include "core/active_document.h"
#include "core/app_globals.h"
#include "render/draw_port.h"
#include "win/gdi.h"
#include "win/gdi_font.h"
#include "win/system.h"

namespace {

// Keeps the GDI fonts made for a drawing session in one resizable block, a header followed by an
// array of entries, and sets the current port's text fields to match the font in use. A style
// setter looks its font up through CachedFont, which makes it when missing and selects it into the
// port's DC, and then StoreTextStyle records the style and measures a space with that font.
// GetTextState and SetTextState save and restore the port's text fields around other drawing. The
// header's generation number changes when the cache is emptied, which tells a saved state that its
// font handles are gone.
constexpr int32_t kVarJapaneseText = 301;
constexpr int32_t kHeaderSize = sizeof(FontCacheHeader);
constexpr int32_t kEntrySize = sizeof(FontCacheEntry);
constexpr int16_t kDocFontEntrySize = 132;
constexpr uint16_t kDocFontDoubleByte = 0x80;

// The cache while it is locked. The count is bounded by what the block holds,
// so a damaged header never reads past it.
struct CacheView {
    FontCacheHeader* header = nullptr;
    FontCacheEntry* entries = nullptr;
    int32_t capacity = 0;
    explicit operator bool() const { return header != nullptr; }
};

// Answers a false view for a null handle, a block smaller than the header or a failed lock. The
// pointers hold only until the block is resized, so a caller that grows it must lock again.
CacheView LockCache(Handle cache)
{
    CacheView view;
    int32_t size = cache ? GetHandleSize(cache) : 0;
    if (size < kHeaderSize)
        return view;
    auto* bytes = static_cast<uint8_t*>(HLock(cache));
    if (!bytes)
        return view;
    view.header = reinterpret_cast<FontCacheHeader*>(bytes);
    view.entries = reinterpret_cast<FontCacheEntry*>(bytes + kHeaderSize);
    // The division drops a partial entry at the end of the block, and a count above the result is
    // cut down in the header itself.
    view.capacity = (size - kHeaderSize) / kEntrySize;
    if (view.header->count > view.capacity)
        view.header->count = static_cast<uint16_t>(view.capacity);
    return view;
}

// Selects a cached font into dc; the font it replaces is remembered when the
// cache remembers none yet.
void SelectCachedFont(const CacheView& view, HDC dc, HFONT font)
{
    if (!dc || !font)
        return;
    HGDIOBJ earlier = SelectObject(dc, font);
    if (view.header->earlierFont == 0 && earlier) {
        view.header->earlierFont = earlier;
        view.header->earlierDC = dc;
    }
}

// All six values must match exactly. The ratios are compared as packed numbers, so an entry made
// with 0 over 0 and one made with 1:1 are separate even though neither is stretched.
int32_t FindEntry(const CacheView& view, int16_t font, int16_t size, int16_t face, int32_t numerator,
                  int32_t denominator, int32_t angle)
{
    for (int32_t i = 0; i < view.header->count; ++i) {
        const FontCacheEntry& e = view.entries[i];
        if (e.size == size && e.font == font && e.face == face && e.numerator == numerator
            && e.denominator == denominator && e.angle == angle)
            return i;
    }
    return -1;
}

// Puts the font selected before the cache back and deletes every cached font.
void EmptyCache(const CacheView& view)
{
    // A font should not be deleted while it is selected into a DC, so the earlier font goes back
    // first. The header goes on remembering that font and DC for the next emptying or disposal.
    if (view.header->earlierFont && view.header->earlierDC)
        SelectObject(view.header->earlierDC, view.header->earlierFont);
    for (int32_t i = 0; i < view.header->count; ++i)
        if (view.entries[i].handle)
            DeleteObject(view.entries[i].handle);
    view.header->count = 0;
    // States saved by GetTextState compare this number, so it must change whenever cached handles
    // are deleted. It wraps after 65535.
    view.header->generation = static_cast<uint16_t>(view.header->generation + 1);
}

// The face name and character set of a document font number, from the active
// document's font table; font 1 stands in for a number it lacks.
struct FontDescription {
    char name[LF_FACESIZE] = {};
    uint8_t charSet = 0;
    bool doubleByte = false;
};

// Fills out only once the entry has been read, so after a failure the caller can try another
// number on the same untouched description.
bool ReadDocFont(int16_t font, FontDescription* out)
{
    auto* table = static_cast<DCluster*>(ActiveDocument().fontTable);
    if (!table || table->elementSize != kDocFontEntrySize || font < 1)
        return false;
    signed char entry[kDocFontEntrySize];
    if (table->GetObject(font, entry) != 0)
        return false;
    // Bytes 2 and 3 form a little-endian word, and the casts keep a negative char from spreading
    // its sign. The character set is the low byte and the double-byte bit 0x80 lies inside it, so
    // a set of 128 or more counts as double-byte.
    uint16_t flags = static_cast<uint16_t>(static_cast<uint8_t>(entry[2]) | (static_cast<uint8_t>(entry[3]) << 8));
    out->charSet = static_cast<uint8_t>(flags & 0xFF);
    out->doubleByte = (flags & kDocFontDoubleByte) != 0;
    // The name is stored as a length byte and characters without a terminator. It is cut to 31
    // characters to leave room for the zero.
    int length = static_cast<uint8_t>(entry[4]);
    if (length > LF_FACESIZE - 1)
        length = LF_FACESIZE - 1;
    std::memcpy(out->name, entry + 5, static_cast<size_t>(length));
    out->name[length] = 0;
    return true;
}

FontDescription DescribeFont(int16_t font, int16_t face)
{
    FontDescription d;
    if (!ReadDocFont(font, &d))
        ReadDocFont(1, &d);
    // Vertical text of a double-byte font in Japanese mode uses the face's
    // rotated twin, named with a leading at sign.
    if (GetAppGlobalByte(kVarJapaneseText) && d.doubleByte) {
        bool at = d.name[0] == '@';
        size_t len = std::strlen(d.name);
        // The sign needs one more place, so a name that already fills all 31 characters stays as
        // it is. Both moves carry the terminating zero along.
        if ((face & kFaceVertical) && !at && len + 1 < LF_FACESIZE) {
            std::memmove(d.name + 1, d.name, len + 1);
            d.name[0] = '@';
        } else if (!(face & kFaceVertical) && at) {
            std::memmove(d.name, d.name + 1, len);
        }
    }
    return d;
}

bool OldWindows()
{
    DWORD v = GetVersion();
    // GetVersion gives the major number in the low byte and the minor in the next. Swapping them
    // makes versions comparable: 3.10 becomes 0x030A and is not old, 3.0 becomes 0x0300 and is.
    uint16_t version = static_cast<uint16_t>(((v & 0xFF) << 8) | ((v >> 8) & 0xFF));
    return version < 0x030A;
}

// A ratio packs two 16-bit parts: the low one (shift 0) scales width, the high one (shift 16)
// height. The unsigned shift keeps a high part above 0x7FFF positive.
uint16_t RatioPart(int32_t value, int shift)
{
    return static_cast<uint16_t>(static_cast<uint32_t>(value) >> shift);
}

// Makes the font of a new entry and selects it; 0 when it cannot be made.
HFONT MakeEntryFont(const CacheView& view, HDC dc, FontCacheEntry* entry, const FontDescription& d)
{
    LOGFONT lf{};
    // A negative height asks GDI for a character height without internal leading. Size 0 becomes 1
    // because a height of 0 would mean GDI's default size.
    lf.lfHeight = static_cast<int16_t>(-(entry->size == 0 ? 1 : entry->size));
    lf.lfEscapement = static_cast<int16_t>(entry->angle);
    // Angles are in tenths of a degree, so a face with the at sign gets a further 270 degrees on
    // top of the entry's own angle.
    if (d.name[0] == '@') {
        lf.lfEscapement = static_cast<int16_t>(entry->angle + 2700);
        lf.lfOrientation = 2700;
    }
    lf.lfWeight = (entry->face & 1) ? 700 : 400;
    lf.lfItalic = (entry->face & 2) ? 1 : 0;
    lf.lfUnderline = (entry->face & 4) ? 1 : 0;
    lf.lfStrikeOut = (entry->face & 0x80) ? 1 : 0;
    lf.lfCharSet = d.charSet;
    lf.lfQuality = 1;
    std::memcpy(lf.lfFaceName, d.name, sizeof lf.lfFaceName);
    HFONT font = CreateFontIndirect(&lf);
    if (!font)
        return 0;
    // The font must be selected before GetTextMetrics, which describes the DC's current font. This
    // also lets the cache remember the font that was there before.
    SelectCachedFont(view, dc, font);

    TEXTMETRIC tm{};
    if (dc)
        GetTextMetrics(dc, &tm);
    uint16_t flags = (tm.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE)) ? 0 : kFontRaster;
    if (entry->face & kFaceVertical)
        flags |= kFontVertical;
    if (d.doubleByte)
        flags |= OldWindows() ? 3 : kFontDoubleByte;
    entry->flags = flags;

    // A scaled font: the current cell stretched by the two ratios.
    int32_t n = entry->numerator;
    int32_t q = entry->denominator;
    // Stretching needs a DC to measure in, two different ratios and nonzero parts in the
    // denominator, since both are divisors. With an average width of 6 and low parts 3 over 2, the
    // new width is 9; a cell height of 16 with high parts 1 over 2 gives 8.
    if (dc && n != 0 && q != 0 && n != q && RatioPart(q, 0) != 0 && RatioPart(q, 16) != 0) {
        LOGFONT scaled = lf;
        int32_t width = tm.tmAveCharWidth * RatioPart(n, 0) / RatioPart(q, 0);
        int32_t height = tm.tmHeight * RatioPart(n, 16) / RatioPart(q, 16);
        scaled.lfWidth = static_cast<int16_t>(width);
        // Positive here, unlike the first height, because tmHeight measures the whole cell and a
        // positive lfHeight asks for a cell height.
        scaled.lfHeight = static_cast<int16_t>(height == 0 ? 1 : height);
        HFONT wider = CreateFontIndirect(&scaled);
        if (wider) {
            // The replacement is selected first so that the plain font is free to be deleted. If
            // the stretched font cannot be made, the plain one is kept.
            SelectObject(dc, wider);
            DeleteObject(font);
            font = wider;
        }
    }
    return font;
}

// Declared ahead because CachedFont and UnrotatedTwin call each other.
HFONT CachedFont(Handle cache, int16_t font, int16_t size, int16_t face, int32_t numerator, int32_t denominator);

// The unrotated twin of a rotated entry, made through the cache when missing.
HFONT UnrotatedTwin(Handle cache, DrawPort* port, int16_t font, int16_t size, int16_t face,
                    int32_t numerator, int32_t denominator)
{
    CacheView view = LockCache(cache);
    int32_t twin = FindEntry(view, font, size, face, numerator, denominator, 0);
    if (twin >= 0) {
        port->unrotatedFont = view.entries[twin].handle;
        return view.entries[twin].handle;
    }
    // With rotation off, CachedFont works at angle 0 and adds the twin, but it also selects the
    // twin and overwrites the port's escapement and text flags. The last call below, with rotation
    // back on, selects the rotated font again and resets those fields, then finds the twin and
    // records it.
    uint8_t rotation = port->rotationOn;
    port->rotationOn = 0;
    HFONT made = CachedFont(cache, font, size, face, numerator, denominator);
    port->rotationOn = rotation;
    // CachedFont answers 0 at angle 0 even when it succeeds, so only the search tells whether the
    // twin now exists.
    if (!made && FindEntry(LockCache(cache), font, size, face, numerator, denominator, 0) < 0)
        return 0; // the twin could not be made: no endless retry
    return CachedFont(cache, font, size, face, numerator, denominator);
}

// Selects the wanted font into the port's DC and sets the port's escapement, text flags and
// unrotated font. The answer is the unrotated twin of a rotated font; it is 0 both for unrotated
// text and on failure, so 0 alone does not mean that nothing was selected.
HFONT CachedFont(Handle cache, int16_t font, int16_t size, int16_t face, int32_t numerator, int32_t denominator)
{
    DrawPort* port = CurrentPort();
    if (!cache || !port)
        return 0;
    int32_t angle = 0;
    if (port->rotationOn) {
        angle = port->rotation.m02;
        // Brings a negative angle into the positive turn, so -450 becomes 3150 and both spellings
        // share one entry.
        if (angle < 0)
            angle += 3600;
    }
    port->fontEscapement = angle;
    port->unrotatedFont = 0;

    CacheView view = LockCache(cache);
    if (!view)
        return 0;
    int32_t found = FindEntry(view, font, size, face, numerator, denominator, angle);
    if (found >= 0) {
        SelectCachedFont(view, port->dc, view.entries[found].handle);
        port->textFlags = view.entries[found].flags;
        if (angle == 0)
            return 0;
        return UnrotatedTwin(cache, port, font, size, face, numerator, denominator);
    }

    // Must come before count is read, since emptying sets it to 0 and the new entry then takes the
    // first place.
    if (view.header->count > kFontCacheEntryLimit)
        EmptyCache(view);
    int32_t count = view.header->count;
    int32_t needed = kHeaderSize + kEntrySize * (count + 1);
    // Grows in steps of ten or so: at count 9 the block gets room for 20 entries, at 19 for 30.
    // The size test covers a block that is too small at other counts.
    if (count % 10 == 9 || GetHandleSize(cache) < needed) {
        int32_t grown = kHeaderSize + kEntrySize * (count + 11);
        if (SetHandleSize(cache, grown) != 0)
            return 0;
        // Resizing may move the block, which would leave the old view pointing at freed memory.
        view = LockCache(cache);
        if (!view)
            return 0;
    }

    FontCacheEntry entry{};
    entry.size = size;
    entry.face = face;
    entry.font = font;
    entry.numerator = numerator;
    entry.denominator = denominator;
    entry.angle = angle;
    // The entry is built outside the block and stored only when its font exists, so a failure
    // leaves the count and the array unchanged.
    entry.handle = MakeEntryFont(view, port->dc, &entry, DescribeFont(font, face));
    if (!entry.handle)
        return 0;
    view.entries[count] = entry;
    view.header->count = static_cast<uint16_t>(count + 1);
    port->textFlags = entry.flags;
    if (angle == 0)
        return 0;
    return UnrotatedTwin(cache, port, font, size, face, numerator, denominator);
}

} // namespace

void NewFontCache(Handle* out)
{
    if (!out)
        return;
    *out = NewHandleMoveable(kFontCacheInitialSize);
    if (!*out)
        return;
    // Clearing the header alone is enough: its count of 0 hides the entries, and each one is
    // written whole before the count includes it.
    void* bytes = HLock(*out);
    if (bytes)
        std::memset(bytes, 0, kHeaderSize);
}

void NewPortFontCache()
{
    DrawPort* port = CurrentPort();
    if (!port)
        return;
    Handle cache = 0;
    NewFontCache(&cache);
    port->fontCache = cache;
}

void DisposeFontCache(Handle cache)
{
    CacheView view = LockCache(cache);
    if (!view)
        return;
    // A stock font takes the place of the cached one in the remembered DC, and below in the port's
    // DC if that is another, so that the fonts can be deleted.
    if (view.header->earlierFont && view.header->earlierDC)
        SelectObject(view.header->earlierDC, GetStockObject(ANSI_VAR_FONT));
    DrawPort* port = CurrentPort();
    if (port && port->dc && port->dc != view.header->earlierDC && view.header->count > 0)
        SelectObject(port->dc, GetStockObject(ANSI_VAR_FONT));
    for (int32_t i = 0; i < view.header->count; ++i)
        if (view.entries[i].handle)
            DeleteObject(view.entries[i].handle);
    DisposeHandle(cache);
}

void DisposePortFontCache()
{
    DrawPort* port = CurrentPort();
    if (!port)
        return;
    DisposeFontCache(port->fontCache);
    // Cleared so that the port does not keep a disposed handle; CachedFont answers 0 at once for a
    // null cache.
    port->fontCache = 0;
}

HFONT GetCachedFont(Handle cache, int16_t font, int16_t size, int16_t face, int32_t numerator,
                    int32_t denominator)
{
    return CachedFont(cache, font, size, face, numerator, denominator);
}

namespace {

// Call it after the font has been selected, because the space is measured with whatever font the
// DC holds.
void StoreTextStyle(DrawPort* port, int16_t size, int16_t font, int16_t face, int32_t numerator,
                    int32_t denominator)
{
    port->textFont = font;
    port->textSize = size;
    port->textFace = face;
    port->textScaleNumer[0] = static_cast<int16_t>(numerator & 0xFFFF);
    port->textScaleNumer[1] = static_cast<int16_t>(static_cast<uint32_t>(numerator) >> 16);
    port->textScaleDenom[0] = static_cast<int16_t>(denominator & 0xFFFF);
    port->textScaleDenom[1] = static_cast<int16_t>(static_cast<uint32_t>(denominator) >> 16);
    Fixed space = 0;
    if (port->dc) {
        SIZE extent{};
        if (GetTextExtentPoint(port->dc, " ", 1, &extent))
            space = static_cast<Fixed>(static_cast<uint32_t>(extent.cx) << 16);
    }
    // Spaces are kept as Fixed, so 5 pixels are stored as 0x00050000. Without a DC or a usable
    // measurement the width is 1.0, which keeps it above zero.
    port->spaceWidth = space > 0 ? space : kFixedOne;
    port->extraSpacing[0] = port->extraSpacing[1] = port->extraSpacing[2] = 0;
}

int32_t LoadLong(const uint8_t* at)
{
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8)
                                | (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24));
}

} // namespace

void SetTextStyleScaled(int16_t size, int16_t font, int16_t face, int32_t numerator, int32_t denominator)
{
    DrawPort* port = CurrentPort();
    if (!port)
        return;
    // 0x00010001 is 1 in both the width and the height part. A zero on either side resets both,
    // giving an unstretched font.
    if (numerator == 0 || denominator == 0)
        numerator = denominator = 0x00010001;
    GetCachedFont(port->fontCache, font, size, face, numerator, denominator);
    StoreTextStyle(port, size, font, face, numerator, denominator);
}

void SetTextStyle(int16_t size, int16_t font, int16_t face)
{
    DrawPort* port = CurrentPort();
    if (!port)
        return;
    GetCachedFont(port->fontCache, font, size, face, 0, 0);
    StoreTextStyle(port, size, font, face, 0, 0);
}

// Takes font, face, ratios and spacing from the record, but the size from the caller. The given
// cache stands in for the port's own only during the call.
void SetTextStyleFromRecord(Handle cache, const uint8_t* style, int16_t size)
{
    DrawPort* port = CurrentPort();
    if (!port || !style)
        return;
    int16_t font = static_cast<int16_t>(style[6] | (style[7] << 8));
    int16_t face = style[8];
    if (style[9] & 1)
        face |= kFaceVertical;
    int32_t numerator = LoadLong(style + 22);
    int32_t denominator = LoadLong(style + 26);
    Handle kept = port->fontCache;
    port->fontCache = cache;
    SetTextStyleScaled(size, font, face, numerator, denominator);
    port->fontCache = kept;
    // Must follow SetTextStyleScaled, which sets all three spacings to 0.
    for (int i = 0; i < 3; ++i)
        port->extraSpacing[i] = LoadLong(style + 34 + 4 * i);
}

// Besides copying the fields, this changes the DC: the way to learn the selected font is to select
// another, so the cache's first entry goes in and the previous font is answered through outFont.
// With an empty cache nothing is selected and that answer is 0.
void GetTextState(TextState* out, HFONT* outFont, Handle cache)
{
    const DrawPort* port = CurrentPort();
    if (!port || !out)
        return;
    TextState s{};
    s.font = port->textFont;
    s.size = port->textSize;
    s.face = port->textFace;
    s.angle = port->fontEscapement;
    s.unrotatedFont = port->unrotatedFont;
    s.spaceWidth = port->spaceWidth;
    for (int i = 0; i < 3; ++i)
        s.extraSpacing[i] = port->extraSpacing[i];
    s.numerator[0] = port->textScaleNumer[0];
    s.numerator[1] = port->textScaleNumer[1];
    s.denominator[0] = port->textScaleDenom[0];
    s.denominator[1] = port->textScaleDenom[1];
    s.flags = port->textFlags;
    HFONT selected = 0;
    CacheView view = LockCache(cache);
    if (view && view.header->count > 0) {
        s.generation = view.header->generation;
        if (port->dc)
            selected = SelectObject(port->dc, view.entries[0].handle);
        // The font just replaced may predate the cache, so it is remembered here as
        // SelectCachedFont would do.
        if (view.header->earlierFont == 0 && selected) {
            view.header->earlierFont = selected;
            view.header->earlierDC = port->dc;
        }
    }
    *out = s;
    if (outFont)
        *outFont = selected;
}

void SetTextState(const TextState* in, HFONT font, Handle cache)
{
    DrawPort* port = CurrentPort();
    if (!port || !in)
        return;
    TextState s = *in;
    port->textFont = s.font;
    port->textSize = s.size;
    port->textFace = s.face;
    port->fontEscapement = s.angle;
    port->unrotatedFont = s.unrotatedFont;
    port->spaceWidth = s.spaceWidth;
    for (int i = 0; i < 3; ++i)
        port->extraSpacing[i] = s.extraSpacing[i];
    port->textScaleNumer[0] = s.numerator[0];
    port->textScaleNumer[1] = s.numerator[1];
    port->textScaleDenom[0] = s.denominator[0];
    port->textScaleDenom[1] = s.denominator[1];
    port->textFlags = s.flags;
    CacheView view = LockCache(cache);
    if (!view)
        return;
    if (view.header->generation != s.generation) {
        // The cache was emptied since: its fonts are gone, select afresh.
        int32_t numerator = static_cast<uint16_t>(s.numerator[0]) | (static_cast<int32_t>(s.numerator[1]) << 16);
        int32_t denominator =
            static_cast<uint16_t>(s.denominator[0]) | (static_cast<int32_t>(s.denominator[1]) << 16);
        Handle kept = port->fontCache;
        port->fontCache = cache;
        SetTextStyleScaled(s.size, s.font, s.face, numerator, denominator);
        port->fontCache = kept;
        // The fresh selection cleared the spacings restored above, so they are set once more.
        for (int i = 0; i < 3; ++i)
            port->extraSpacing[i] = s.extraSpacing[i];
        return;
    }
    // The generation still matches, so the handle from GetTextState can go straight back into the
    // DC without a lookup.
    if (font && port->dc)
        SelectObject(port->dc, font);
}
