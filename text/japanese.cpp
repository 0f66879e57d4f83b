#include "text/japanese.h"

#include <cstring>

#include "core/app_globals.h"
#include "render/draw_port.h"
#include "render/drawing_session.h"
#include "render/port_text_state.h"
#include "shell/document/document_window.h"
#include "text/text_record.h"
#include "text/text_styles.h"
#include "win/ime.h"
#include "win/user_window.h"
#include "render/mac_primitives_text.h"
#include "shell/app/startup.h"
#include "win/gdi.h"
#include "win/global_memory.h"
#include "win/module.h"
#include "win/resource.h"

namespace {

typedef LRESULT (*SendImeMessageProc)(HWND window, HGLOBAL block);

int16_t gImeState = kImeUnknown;
FARPROC gImeEntry = nullptr;
HFONT gCompositionFont = 0;
// Where the composition window was last placed; x = 64300 forgets it.
constexpr int16_t kForgottenCaretX = 64300 - 65536;
POINT gImeCaret = {kForgottenCaretX, 0};

struct BreakTable {
    const char* name;
    HGLOBAL resource;
    const uint8_t* bytes;
};

BreakTable gBeginLine = {"JAPBEGINLINE", 0, nullptr};
BreakTable gEndLine = {"JAPENDLINE", 0, nullptr};
BreakTable gWordBreak = {"JAPWORDBREAK", 0, nullptr};

uint16_t ReadWord(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Loads and locks the table on first use; a missing or short resource is
// looked up again next time.
const uint8_t* LoadBreakTable(BreakTable* table)
{
    if (table->bytes != nullptr)
        return table->bytes;
    HINSTANCE instance = ProgramInstance();
    HRSRC found = FindResource(instance, table->name, "BRTAB");
    if (found == 0)
        return nullptr;
    DWORD size = SizeofResource(instance, found);
    HGLOBAL loaded = LoadResource(instance, found);
    const auto* bytes = loaded != 0 ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    if (bytes == nullptr || size < 2 || 2u + 2u * ReadWord(bytes) > size) {
        if (loaded != 0)
            FreeResource(loaded);
        return nullptr;
    }
    table->resource = loaded;
    table->bytes = bytes;
    return bytes;
}

void ReleaseBreakTable(BreakTable* table)
{
    if (table->resource != 0)
        FreeResource(table->resource);
    table->resource = 0;
    table->bytes = nullptr;
}

// The code of the character at text[i]: two bytes for a lead byte with its
// trail byte inside the text, else one.
uint16_t CharacterCodeAt(const char* text, int32_t i, int32_t length)
{
    auto lead = static_cast<uint8_t>(text[i]);
    if (IsSjisLeadByte(lead) && i + 1 < length)
        return static_cast<uint16_t>((lead << 8) | static_cast<uint8_t>(text[i + 1]));
    return lead;
}

// One character back from p: two bytes when the byte before p is the second
// byte of a double-byte character.
int16_t StepBack(const char* line, int16_t p)
{
    if (p >= 2 && CharByteType(line, static_cast<int16_t>(p - 1)) == 1)
        return static_cast<int16_t>(p - 2);
    return static_cast<int16_t>(p - 1);
}

HWND FrameWindowHandle()
{
    return static_cast<HWND>(GetAppGlobalShort(kAppGlobalFrameWindow));
}

// A message block with the function, its word and its long argument, sent
// to the frame window and freed. False when no block could be had.
bool ImeSendFunction(uint16_t function, uint16_t wordArgument, uint32_t longArgument)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, sizeof(IMESTRUCT));
    if (block == 0)
        return false;
    auto* message = static_cast<IMESTRUCT*>(GlobalLock(block));
    if (message == nullptr) {
        GlobalFree(block);
        return false;
    }
    message->fnc = function;
    message->wParam = wordArgument;
    message->lParam1 = longArgument;
    GlobalUnlock(block);
    ImeSend(FrameWindowHandle(), block);
    GlobalFree(block);
    return true;
}

// The font of the cache's last entry, taken out of the cache.
HFONT TakeLastCachedFont(Handle cache)
{
    if (GetHandleSize(cache) < static_cast<int32_t>(sizeof(FontCacheHeader)))
        return 0;
    auto* bytes = static_cast<uint8_t*>(HLock(cache));
    auto* header = reinterpret_cast<FontCacheHeader*>(bytes);
    if (bytes == nullptr || header->count == 0)
        return 0;
    size_t last = sizeof(FontCacheHeader) + (header->count - 1u) * sizeof(FontCacheEntry);
    if (last + sizeof(FontCacheEntry) > static_cast<size_t>(GetHandleSize(cache)))
        return 0;
    auto* entry = reinterpret_cast<FontCacheEntry*>(bytes + last);
    HFONT font = entry->handle;
    entry->handle = 0;
    header->count = static_cast<uint16_t>(header->count - 1);
    return font;
}

// The font of the style at the caret as the view shows it, kept out of the
// font cache so that closing the cache leaves it alive; 0 for a font that
// is not double-byte.
HFONT CaretCompositionFont(const TextStyle* style)
{
    Handle cache = 0;
    BeginDrawingNewFontCache(&cache);
    if (cache == 0)
        return 0;
    HFONT kept = 0;
    const DrawPort* port = CurrentPort();
    Fixed scale = port != nullptr && port->viewScaleH != 0 ? static_cast<Fixed>(port->viewScaleH) : 0x10000;
    auto size = static_cast<int16_t>((static_cast<int64_t>(style->size) * scale + 20) >> 16);
    SetTextStyleFromRecord(cache, reinterpret_cast<const uint8_t*>(style), size);
    port = CurrentPort();
    if (port != nullptr && (port->textFlags & kFontDoubleByte) != 0)
        kept = TakeLastCachedFont(cache);
    EndDrawingFreeFontCache(cache);
    return kept;
}

} // namespace

void ImeFollowCaret(Handle record)
{
    if (gImeState != kImeAvailable)
        return;
    TextEditRecord* edit = TERecordPtr(record);
    if (edit == nullptr)
        return;
    if (edit->caretRect.left == gImeCaret.x && edit->caretRect.top == gImeCaret.y)
        return;
    TextStyle style = {};
    TEGetStyleAt(edit->selStart, &style, record);
    HFONT setAside = gCompositionFont;
    gCompositionFont = 0;
    HFONT fresh = CaretCompositionFont(&style);
    if (!ImeSendFunction(kImeSetCompositionFont, static_cast<uint16_t>(fresh), 0)) {
        if (fresh != 0)
            DeleteObject(fresh);
        gCompositionFont = setAside;
        return;
    }
    gCompositionFont = fresh;
    if (setAside != 0) {
        if (fresh != 0)
            DeleteObject(setAside);
        else
            gCompositionFont = setAside;
    }
    edit = TERecordPtr(record);
    POINT at = {edit->caretRect.left, edit->caretRect.top};
    gImeCaret = at;
    uint16_t placement = kImeCompositionAtPoint;
    if (style.scratch & 1) {
        at.x = edit->caretRect.right;
        placement |= kImeCompositionVertical;
    }
    HWND view = GetActiveView();
    if (view != 0)
        ClientToScreen(view, &at);
    ScreenToClient(FrameWindowHandle(), &at);
    ImeSendFunction(kImeMoveCompositionWindow, placement,
                    static_cast<uint16_t>(at.x) | (static_cast<uint32_t>(static_cast<uint16_t>(at.y)) << 16));
}

FARPROC LoadImeEntry()
{
    gImeEntry = nullptr;
    HMODULE module = GetModuleHandle("WINNLS");
    if (module != 0)
        gImeEntry = GetProcAddress(module, "SENDIMEMESSAGE");
    gImeState = gImeEntry != nullptr ? kImeAvailable : kImeMissing;
    return gImeEntry;
}

int16_t ImeLinkState()
{
    return gImeState;
}

int16_t ImeSend(HWND window, HGLOBAL block)
{
    if (gImeState == kImeUnknown)
        LoadImeEntry();
    if (gImeState < 0 || gImeEntry == nullptr)
        return 0;
    WinplatProcCast<SendImeMessageProc>(gImeEntry)(window, block);
    return 0;
}

void ResetImeCaretCache()
{
    gImeCaret.x = kForgottenCaretX;
}

void ReleaseJapaneseResources()
{
    ReleaseBreakTable(&gBeginLine);
    ReleaseBreakTable(&gEndLine);
    ReleaseBreakTable(&gWordBreak);
    if (gCompositionFont == 0 || gImeState != kImeAvailable)
        return;
    ImeSendFunction(kImeSetCompositionFont, 0, 0);
    DeleteObject(gCompositionFont);
    gCompositionFont = 0;
}

bool TEIsInBreakTable(const uint8_t* table, uint16_t code)
{
    if (table == nullptr)
        return false;
    uint16_t count = ReadWord(table);
    for (uint16_t i = 0; i < count; ++i) {
        if (ReadWord(table + 2 + 2 * i) == code)
            return true;
    }
    return false;
}

void ApplyLineBreakRules(const char* line, int32_t length, int16_t position, int16_t, int16_t, int16_t,
                         int16_t out[2])
{
    if (out == nullptr)
        return;
    int16_t p = position;
    out[0] = out[1] = p;
    if (line == nullptr || p <= 0 || p >= length)
        return;
    const uint8_t* beginLine = LoadBreakTable(&gBeginLine);
    if (beginLine == nullptr)
        return;
    if (TEIsInBreakTable(beginLine, CharacterCodeAt(line, p, length))) {
        p = StepBack(line, p);
        out[0] = out[1] = p;
        return;
    }
    const uint8_t* endLine = LoadBreakTable(&gEndLine);
    if (endLine == nullptr)
        return;
    p = StepBack(line, p);
    if (p >= 0 && TEIsInBreakTable(endLine, CharacterCodeAt(line, p, length)))
        out[0] = out[1] = p;
}

const uint8_t* GetWordBreakTable()
{
    return LoadBreakTable(&gWordBreak);
}
