/*
 * Shows text in another letter case without touching the stored characters: a run is cut into
 * chunks, each converted in a scratch buffer and passed to the port's drawing or measuring
 * procedure. Both loops start the state with TEBeginCaseChunks, then follow each TENextCaseChunk
 * with a TEEndReducedChunk until nothing remains. Meanwhile the caller's TextStyle is changed in
 * place, its case bits for each call and its size for small capitals, so both must be put back
 * before the next chunk is cut.
 */
#include "text/case_styles.h"

#include <cstring>

#include "render/draw_port.h"
#include "render/port_procs.h"
#include "render/port_text_state.h"
#include "text/text_runs.h"

namespace {

bool IsSeparator(char c)
{
    return c == ' ' || c == '\r' || c == '\t';
}

bool InRange(char c, char low, char high)
{
    return c >= low && c <= high;
}

uint32_t CaseBits(const TextStyle* style)
{
    return style != nullptr ? style->caseFlags & kCaseStyleMask : 0;
}

// All capitals outranks small capitals: with both bits set, letters are raised at full size.
bool SmallCaps(uint32_t bits)
{
    return (bits & kCaseSmallCaps) != 0 && (bits & kCaseAllCaps) == 0;
}

// Conversion works byte by byte, and the second byte of a double-byte character can fall in A-Z or
// a-z, so runs in such a font are passed on unconverted.
bool DoubleBytePortFont()
{
    const DrawPort* port = CurrentPort();
    return port != nullptr && (port->textFlags & kFontDoubleByte) != 0;
}

int16_t PortTextSize()
{
    const DrawPort* port = CurrentPort();
    return port != nullptr ? port->textSize : 0;
}

void SelectStyleAt(CaseChunkState* state, int16_t size)
{
    SetTextStyleFromRecord(state->fontCache, reinterpret_cast<const uint8_t*>(state->style), size);
}

// Measures one chunk through the chosen slot with the case bits off.
Fixed MeasureChunk(const TextRangeRecord* record, const char* chars, int32_t count, bool scaled,
                   TextStyle* style)
{
    PortProcTable* procs = LivePortProcs();
    if (procs == nullptr)
        return 0;
    TextRangeRecord chunk = *record;
    chunk.text = chars;
    chunk.offset = 0;
    chunk.length = count;
    // The bits have to be back before the next chunk, because TENextCaseChunk reads them from this
    // same style to choose its conversion. A null style, passed for an unconverted run, leaves the
    // flags alone.
    uint32_t saved = style != nullptr ? style->caseFlags : 0;
    if (style != nullptr)
        style->caseFlags &= ~kCaseStyleMask;
    Fixed width = scaled ? procs->measureText2(&chunk) : procs->measureText(&chunk);
    if (style != nullptr)
        style->caseFlags = saved;
    return width;
}

Fixed MeasureCaseStyled(const TextRangeRecord* record, StyleRunWalker* walker, bool scaled)
{
    if (record == nullptr || record->text == nullptr || record->length <= 0)
        return 0;
    const char* chars = record->text + record->offset;
    TextStyle* style = walker != nullptr ? walker->style : nullptr;
    // A null walker gives a null style and so no case bits, which is why walker can be used
    // without a test below.
    if (CaseBits(style) == 0 || DoubleBytePortFont())
        return MeasureChunk(record, chars, record->length, scaled, nullptr);
    CaseChunkState chunks;
    TEBeginCaseChunks(&chunks, chars, record->length, style, walker->fontCache);
    Fixed width = 0;
    while (chunks.remaining > 0) {
        int32_t want = chunks.remaining < kCaseChunkSize ? chunks.remaining : kCaseChunkSize;
        int16_t used = TENextCaseChunk(&chunks, static_cast<int16_t>(want));
        if (used <= 0)
            break;
        width += MeasureChunk(record, chunks.buffer, used, scaled, style);
        TEEndReducedChunk(&chunks);
    }
    return width;
}

} // namespace

void TELowerCaseBytes(char* bytes, int32_t count)
{
    if (bytes == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i) {
        if (InRange(bytes[i], 'A', 'Z'))
            bytes[i] = static_cast<char>(bytes[i] + 32);
    }
}

void TETitleCaseBytes(char* bytes, int32_t count)
{
    if (bytes == nullptr)
        return;
    // The first character counts as inside a word, so a leading capital is lowered too: "THE END"
    // becomes "the End", and TENextCaseChunk raises the first letter when the character before the
    // chunk calls for it.
    char previous = 'x';
    for (int32_t i = 0; i < count; ++i) {
        if (InRange(bytes[i], 'A', 'Z') && previous != ' ')
            bytes[i] = static_cast<char>(bytes[i] + 32);
        previous = bytes[i];
    }
    // The first pass spares capitals only after a blank, so in A, tab, B the B was lowered; this
    // pass raises it again because a tab is a separator too.
    previous = 'x';
    for (int32_t i = 0; i < count; ++i) {
        if (InRange(bytes[i], 'a', 'z') && IsSeparator(previous))
            bytes[i] = static_cast<char>(bytes[i] - 32);
        previous = bytes[i];
    }
}

void TEBeginCaseChunks(CaseChunkState* state, const char* chars, int32_t count, TextStyle* style,
                       Handle fontCache)
{
    if (state == nullptr)
        return;
    state->text = chars;
    state->remaining = chars != nullptr && count > 0 ? count : 0;
    state->style = style;
    state->fontCache = fontCache;
    state->portSize = PortTextSize();
    state->styleSize = style != nullptr ? style->size : 0;
    state->reduced = false;
    state->converted = false;
    state->atTextStart = chars == nullptr || chars == TECurrentText();
    state->previous = state->atTextStart ? ' ' : chars[-1];
}

int16_t TENextCaseChunk(CaseChunkState* state, int16_t count)
{
    if (state == nullptr || state->text == nullptr || count <= 0)
        return 0;
    if (count > kCaseChunkSize)
        count = kCaseChunkSize;
    // The cast loses nothing: it is reached only when remaining is below count, which is at most
    // 256 by now.
    if (count > state->remaining)
        count = static_cast<int16_t>(state->remaining);
    uint32_t bits = CaseBits(state->style);
    const char* source = state->text;
    char* out = state->buffer;
    std::memcpy(out, source, static_cast<size_t>(count));
    state->converted = false;
    state->reduced = false;

    int16_t used = count;
    bool title = (bits & kCaseTitle) != 0;
    if (title) {
        TETitleCaseBytes(out, count);
        // Later chunks rely on previous alone, so a word cut at the 256 limit continues in small
        // letters instead of gaining a capital in its middle.
        if ((state->atTextStart || IsSeparator(state->previous)) && InRange(out[0], 'a', 'z'))
            out[0] = static_cast<char>(out[0] - 32);
    }
    // Title case alone keeps one size, so the whole chunk goes out at once; the other styles are
    // split where converted and unconverted characters meet.
    if (title && (bits & kCaseSmallCaps) == 0) {
        state->converted = true;
    } else {
        bool small = SmallCaps(bits);
        char low = 'a', high = 'z';
        int change = -32;
        if (small) {
            if (bits & kCaseLower)
                TELowerCaseBytes(out, count);
        } else if (bits & kCaseLower) {
            // Lower case wins over all capitals when both bits are set.
            low = 'A';
            high = 'Z';
            change = 32;
        }
        // In plain small capitals blanks join the reduced letters: "Big end" is cut into "B" and
        // "IG END". With title case a blank stays at full size and ends the reduced chunk.
        bool blankJoins = small && !title;
        auto member = [&](char c) { return InRange(c, low, high) || (blankJoins && c == ' '); };
        bool first = member(out[0]);
        used = 0;
        // The first character matches its own class, so at least one is used and the callers'
        // loops advance. In all capitals "abC" gives "AB", then "C" unchanged.
        while (used < count && member(out[used]) == first) {
            if (first && InRange(out[used], low, high))
                out[used] = static_cast<char>(out[used] + change);
            ++used;
        }
        state->converted = first;
        if (first && small && state->style != nullptr) {
            // Only TEEndReducedChunk restores this size; a second reduction without it would save
            // the reduced size as the original. Size 12 becomes 9, and 10 becomes 7 because the
            // division truncates.
            state->styleSize = state->style->size;
            state->style->size = static_cast<int16_t>(state->style->size * 3 / 4);
            SelectStyleAt(state, static_cast<int16_t>(state->portSize * 3 / 4));
            state->reduced = true;
        }
    }
    state->previous = source[used - 1];
    state->atTextStart = false;
    state->text += used;
    state->remaining -= used;
    return used;
}

void TEEndReducedChunk(CaseChunkState* state)
{
    if (state == nullptr || !state->reduced)
        return;
    if (state->style != nullptr)
        state->style->size = state->styleSize;
    SelectStyleAt(state, state->portSize);
    state->reduced = false;
}

void TEDrawTextCaseStyled(int16_t count, const char* chars, StyleRunWalker* walker, TextLayoutState* state)
{
    PortProcTable* procs = LivePortProcs();
    if (procs == nullptr || chars == nullptr || count <= 0 || walker == nullptr)
        return;
    TextStyle* style = walker->style;
    if (CaseBits(style) == 0 || DoubleBytePortFont()) {
        procs->drawTextLine(count, chars, walker, state);
        return;
    }
    // The run-end flag is held back for the last chunk: 600 characters in title case go out as
    // 256, 256 and 88, with the flag on the 88 alone.
    uint8_t runEnds = state != nullptr ? state->stateFlags & kStateRunEndsInLine : 0;
    CaseChunkState chunks;
    TEBeginCaseChunks(&chunks, chars, count, style, walker->fontCache);
    while (chunks.remaining > 0) {
        int32_t want = chunks.remaining < kCaseChunkSize ? chunks.remaining : kCaseChunkSize;
        int16_t used = TENextCaseChunk(&chunks, static_cast<int16_t>(want));
        if (used <= 0)
            break;
        if (state != nullptr) {
            if (chunks.converted)
                state->drawingFlags |= (style->caseFlags & kCaseLower) ? kDrawConvertedLower : kDrawConvertedUpper;
            state->stateFlags = static_cast<uint8_t>((state->stateFlags & ~kStateRunEndsInLine)
                                                     | (chunks.remaining == 0 ? runEnds : 0));
        }
        uint32_t saved = style->caseFlags;
        style->caseFlags &= ~kCaseStyleMask;
        LivePortProcs()->drawTextLine(used, chunks.buffer, walker, state);
        style->caseFlags = saved;
        TEEndReducedChunk(&chunks);
    }
    // Gives the caller the flag back as it came, even if the loop stopped early.
    if (state != nullptr)
        state->stateFlags = static_cast<uint8_t>((state->stateFlags & ~kStateRunEndsInLine) | runEnds);
}

Fixed TEMeasureTextCaseStyled(const TextRangeRecord* record, StyleRunWalker* walker)
{
    return MeasureCaseStyled(record, walker, false);
}

Fixed TEMeasureTextCaseStyledScaled(const TextRangeRecord* record, StyleRunWalker* walker)
{
    return MeasureCaseStyled(record, walker, true);
}
