/*
 * Draws laid-out text into the current port, from whole edit records down to single pieces of a
 * style run. The edit record calls lock the record into a TextLayoutState and pass it to
 * TEDrawLines, which prepares port, clip and render pass and steps down the lines. Horizontal
 * lines go to TEDrawLine, which sets start and justification extras, then draws run by run and tab
 * by tab; vertical lines go to TEDrawLineVertical, character by character. Horizontal drawing
 * shares one pen, gPen, in line positions that are scaled but not yet placed in the document. Tab
 * placements are consumed through state->tabCursor, so tabs must be met in text order.
 */
#include "text/text_draw.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "render/draw_port.h"
#include "render/drawing_session.h"
#include "render/mac_primitives_inert.h"
#include "render/mac_primitives_pen.h"
#include "render/mac_primitives_rect.h"
#include "render/mac_primitives_text.h"
#include "render/port_procs.h"
#include "render/port_rotation.h"
#include "render/port_text_state.h"
#include "render/state_procs.h"
#include "render/view_mapping.h"
#include "shapes/kinds/style_registry.h"
#include "text/case_styles.h"
#include "text/text_measure.h"
#include "text/text_object_draw.h"
#include "text/text_selection.h"
#include "win/gdi.h"
#include "win/gdi_font.h"

namespace {

// 1.0 in 16.16 fixed point. It serves both as the neutral view scale and as a distance of one unit
// in line positions.
constexpr Fixed kOne = 0x10000;
constexpr int16_t kPenModeCopy = 8;
constexpr int16_t kJustRight = -1;
constexpr int16_t kJustCentre = 1;
constexpr int16_t kJustFull = 4;
// Leader strings shorter than this are built on the stack, longer ones in allocated memory.
constexpr int32_t kLeaderStackLimit = 256;
constexpr uint16_t kWhite = 65535;
constexpr int32_t kFrameLinesDrawn = 151;

// The pen of the line being drawn, line position (v, h).
LongPt gPen = {0, 0};

// A view scale of zero counts as 1.0, so a state that was merely zeroed draws unscaled and the
// division in TEMovePenTo has a nonzero divisor.
Fixed ViewScaleOf(const TextLayoutState* state)
{
    return state->viewScale != 0 ? state->viewScale : kOne;
}

// Brings a layout measure to view size: 12.0 at a scale of 1.5 becomes 18.0. At exactly 1.0 the
// value passes through without a multiplication, so no rounding creeps in.
Fixed Scaled(const TextLayoutState* state, Fixed value)
{
    Fixed scale = ViewScaleOf(state);
    return scale == kOne ? value : FixMul(value, scale);
}

LongRect DocumentBox(TextLayoutState* state)
{
    LongRect box;
    MakeLongRect(&box, &state->documentRect, &state->documentFraction);
    return box;
}

const ObjectRecord* DrawnObject(const TextLayoutState* state)
{
    // Text without an object, or whose object id is no longer in use, gives null. The callers
    // below take that as text with no fill behind it.
    if (state->objectId <= 0 || !IsObjectIdInUse(state->objectId))
        return nullptr;
    return GetObjectRecord(state->objectId);
}

bool ObjectHasFill(const TextLayoutState* state)
{
    const ObjectRecord* object = DrawnObject(state);
    return object != nullptr && object->fillPattern != 0;
}

bool IsWhite(const RGBColor& c)
{
    return c.red == kWhite && c.green == kWhite && c.blue == kWhite;
}

// All eight bytes must match, so a pattern with both set and clear bits is neither empty (0x00)
// nor solid (0xFF).
bool PatternIs(int16_t index, uint8_t value)
{
    uint8_t bits[8];
    GetPatternBits(bits, index);
    for (uint8_t b : bits) {
        if (b != value)
            return false;
    }
    return true;
}

// White text that would stand on white: no fill, an empty pattern over a
// white background, or a solid pattern in white.
bool WhiteStandsOnWhite(const TextLayoutState* state)
{
    const ObjectRecord* object = DrawnObject(state);
    if (object == nullptr || object->fillPattern == 0)
        return true;
    RGBColor back = {object->backColor[0], object->backColor[1], object->backColor[2]};
    RGBColor fore = {object->foreColor[0], object->foreColor[1], object->foreColor[2]};
    if (PatternIs(object->fillPattern, 0x00) && IsWhite(back))
        return true;
    // A mixed pattern falls through both tests and answers false, so white text over it keeps its
    // colour.
    return PatternIs(object->fillPattern, 0xFF) && IsWhite(fore);
}

// Tells the tool that owns a framed text's extension that its lines were
// drawn.
void NotifyFrameTool(TextLayoutState* state, int32_t message)
{
    if (state->extension == nullptr || state->extension->toolCode == 0)
        return;
    // A negative index means that no tool was found for the code, and the message is dropped.
    int16_t index = FindToolIndex(state->extension->toolCode);
    if (index >= 0)
        SendToolMessage(index, state, message, 0);
}

bool EraseOption(const TextLayoutState* state)
{
    // The option is the low byte alone. TEDrawLines clears just this byte once it has filled the
    // whole box, and the upper bits keep their value.
    return (state->drawingOptions & 0xFF) != 0;
}

// Draws text[from .. to) at the pen and moves the pen past it; characters
// up to the walker's extras limit get no justification extras.
void DrawPiece(TextLayoutState* state, StyleRunWalker* walker, int32_t from, int32_t to)
{
    if (to <= from)
        return;
    // A piece that straddles the limit is split just after it, because one draw can use only one
    // set of extras. With from 3, to 9 and limit 5, characters 3 to 5 are drawn plain and 6 to 8
    // with extras. Neither half straddles the limit again, so the recursion stops there.
    if (walker->extrasLimited && from <= walker->extrasLimit && to > walker->extrasLimit + 1) {
        DrawPiece(state, walker, from, walker->extrasLimit + 1);
        DrawPiece(state, walker, walker->extrasLimit + 1, to);
        return;
    }
    uint8_t limited = walker->extrasLimited;
    bool plain = limited && from <= walker->extrasLimit;
    // While this piece is drawn and measured the flag says whether this piece goes without extras,
    // not whether the line has a limit. The line's own value comes back before the pen moves.
    walker->extrasLimited = plain ? 1 : 0;
    Fixed charExtra = walker->charExtra, spaceExtra = walker->spaceExtra;
    // The extras are zeroed just long enough for the two apply calls to take them up. The walker
    // then gets the line's values back, since later pieces of the same line still need them.
    if (plain) {
        walker->charExtra = 0;
        walker->spaceExtra = 0;
    }
    TEApplyWalkerCharExtra(walker);
    TEApplyWalkerSpaceExtra(walker);
    walker->charExtra = charExtra;
    walker->spaceExtra = spaceExtra;
    const char* chars = state->text + from;
    int16_t count = static_cast<int16_t>(to - from);
    // The new pen position is this start plus the measured width, not wherever the draw call
    // leaves the port. Drawing and measuring must therefore use the same walker settings, or the
    // following piece will overlap or leave a gap.
    LongPt start = gPen;
    TEDrawTextCaseStyled(count, chars, walker, state);
    Fixed width = TEMeasureText(chars, count, walker);
    walker->extrasLimited = limited;
    TEMovePenTo(start.h + width, start.v, state);
}

} // namespace

// Pen placement.

void TEMovePenTo(Fixed x, Fixed y, TextLayoutState* state)
{
    // The line position is recorded first, so measuring and tab logic keep working even when there
    // is no state or port to move.
    gPen = LongPt{y, x};
    PortProcTable* procs = LivePortProcs();
    DrawPort* port = CurrentPort();
    if (state == nullptr || procs == nullptr || port == nullptr)
        return;
    // Line positions are in view size while the port wants document positions, so the scale is
    // divided out again before the box origin is added. With scale 2.0, box.left 100 and x 30 the
    // port moves to 115.
    Fixed scale = ViewScaleOf(state);
    LongRect box = DocumentBox(state);
    LongPt at = {box.top + (scale == kOne ? y : FixDiv(y, scale)), box.left + (scale == kOne ? x : FixDiv(x, scale))};
    // Under rotation the point is mapped to the window, turned there and stored as the document
    // pen, followed by a move of no length. The ordinary moveTo is skipped, as it would be given
    // the unturned point.
    if (port->rotationOn) {
        LongPt window = {DocToWindowFixedV(at.v), DocToWindowFixedH(at.h)};
        RotatePoint(&window);
        DocumentPen() = window;
        RotatedMove(0, 0);
        return;
    }
    procs->moveTo(&at);
}

LongPt TEGetPenPoint(TextLayoutState*)
{
    // There is one pen for all states: the answer is the position set by the last TEMovePenTo,
    // whichever text made that call.
    return gPen;
}

// Colours.

void TEApplyRunColor(TextLayoutState* state, StyleRunWalker* walker)
{
    if (state == nullptr || walker == nullptr || walker->style == nullptr)
        return;
    // Colours change only while TEDrawLines has its line flag set. A walk over the runs outside
    // drawing leaves the port's colours alone.
    if ((state->drawingFlags & kDrawLineInProgress) == 0)
        return;
    // With the text colour option off, runs keep the port's colour unless the layout is marked as
    // having a white style.
    if (GetAppGlobalShort(kAppGlobalTextColorOption) == 0 && (state->layoutFlags & kLayoutWhiteStyle) == 0)
        return;
    PortProcTable* procs = LivePortProcs();
    DrawPort* port = CurrentPort();
    if (procs == nullptr || port == nullptr)
        return;
    RGBColor color = walker->style->color;
    // A named colour overrides the run's own RGB, but only if the lookup answers 1. Otherwise the
    // RGB stored in the style stays in force.
    if (walker->style->namedColor != 0) {
        ColorStruct named;
        if (GetNamedColorEntry(walker->style->namedColor, reinterpret_cast<uint8_t*>(&named)) == 1)
            color = named.rgb;
    }
    // With the low bit of the render target set, text whose object has no fill is drawn black
    // whatever its style says.
    if ((GetAppGlobalShort(kAppGlobalRenderTarget) & 1) && !ObjectHasFill(state))
        color = RGBColor{0, 0, 0};
    // White text turns black only when one of these modes is on and nothing behind it would set it
    // off. In other modes white stays white, even on white.
    bool whiteRule = EraseOption(state) || (GetAppGlobalShort(kAppGlobalTextRendering) & kRenderMode3)
                     || GetAppGlobalShort(kAppGlobalSpecialRendering) != 0
                     || (state->stateFlags & kStateIntoRotatingMap);
    if (whiteRule && IsWhite(color) && WhiteStandsOnWhite(state))
        color = RGBColor{0, 0, 0};
    ColorStruct fore;
    ColorSpecFromRGB(&color, &fore);
    // The background is read from the port and handed back unchanged, because the call sets
    // pattern and both colours together and only the foreground is meant to change.
    ColorStruct back = LoadPortField<ColorStruct>(&port->backColor);
    static const uint8_t kSolid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    procs->setPenPatternAndColors(kSolid, &fore, &back);
}

// Justification.

bool TETextContinuesInLinkedFrame(const TextLayoutState* state)
{
    if (state == nullptr || state->extension == nullptr || (state->layoutFlags & kLayoutExtension) == 0)
        return false;
    const TextLayoutExtension* extension = state->extension;
    if ((extension->flags & kExtensionFrame) == 0 || extension->flags >= kExtensionToolOwned)
        return false;
    // The frame record follows the extension in memory, after the shape bands if there are any. It
    // is copied out with memcpy, since nothing guarantees its alignment at that place.
    const auto* after = reinterpret_cast<const uint8_t*>(extension + 1);
    if (extension->flags & kExtensionShape)
        after += static_cast<size_t>(extension->bandCount) * sizeof(TextShapeBand);
    TextFrameRecord frame;
    std::memcpy(&frame, after, sizeof frame);
    int16_t linked = frame.word[4];
    if ((frame.word[6] & 1) == 0 || linked <= 0 || !IsObjectIdInUse(linked))
        return false;
    // The linked object must hold at least 22 bytes, because the text length read below occupies
    // bytes 18 to 21 of its data.
    const ObjectRecord* object = GetObjectRecord(linked);
    if (object == nullptr || object->kind != 2 || object->dataSize < 22)
        return false;
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(linked));
    if (data == nullptr)
        return false;
    int32_t length;
    std::memcpy(&length, data + 18, sizeof length);
    // A linked frame that holds no characters does not count as a continuation, so the last line
    // here is then left unjustified.
    return length > 0;
}

// Returns the width that full justification has to spread over a line: a box of 200 with a natural
// width of 180 gives 20. A paragraph's last line gives 0, and so does the last line of the text
// unless it runs on into a linked frame. The result is negative when the line is wider than its
// box.
Fixed TEJustifySpace(const TextLayoutState* state, int16_t line, Fixed boxWidth)
{
    if (state == nullptr || state->justification != kJustFull)
        return 0;
    uint16_t flags = TELineFlagsOf(state, line);
    if (flags & kLineParagraphEnd)
        return 0;
    if (line == state->lineCount - 1 && !TETextContinuesInLinkedFrame(state))
        return 0;
    Fixed natural = Scaled(state, TELineNaturalWidth(state, line));
    return boxWidth - natural;
}

// Offset of the text from the left of its box: with a box of 300 and a natural width of 200, right
// gives 100 and centre 50. Full justification starts at 0, its space being spread by
// TEJustifyLine. A centred line with a tab also starts at 0, because its tab placements already
// fix where the text stands.
Fixed TEJustifyStart(const TextLayoutState* state, int16_t line, Fixed boxWidth, Fixed naturalWidth)
{
    int16_t just = state->justification;
    if (just == kJustCentre && (TELineFlagsOf(state, line) & kLineHasTab))
        just = 0;
    if (just == kJustRight)
        return boxWidth - naturalWidth;
    if (just == kJustCentre)
        return (boxWidth - naturalWidth) / 2;
    return 0;
}

// Counts characters rather than bytes, so that a double-byte character receives one extra and not
// two. A two-byte character followed by A and B gives 3; a lead byte with nothing after it counts
// as one.
int32_t TECountJustifiableChars(const char* chars, int32_t count)
{
    if (chars == nullptr)
        return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (IsSjisLeadByte(static_cast<uint8_t>(chars[i])) && i + 1 < count)
            ++i;
        ++n;
    }
    return n;
}

Fixed TEJustifyLine(TextLayoutState* state, int16_t line, Fixed space, StyleRunWalker* walker)
{
    if (state == nullptr || walker == nullptr)
        return 0;
    // The extras are cleared before the early return, so an empty line or one without space to
    // spare keeps none from an earlier call.
    walker->spaceExtra = 0;
    walker->charExtra = 0;
    walker->extrasLimited = 0;
    int32_t start = TELineStart(state, line);
    int32_t end = TETrimmedLineEnd(state, line);
    if (end <= start || space <= 0)
        return 0;
    const char* text = state->text;
    int32_t blanks;
    int32_t chars;
    const char* tab = TEFindPrecedingTab(text + start, text + end - 1);
    if ((TELineFlagsOf(state, line) & kLineHasTab) && tab != nullptr) {
        // Text up to the last tab must stay where the tabs put it, so the extras start behind that
        // tab and the whole space goes to the characters after it. DrawPiece honours the limit,
        // which is the tab's own offset in the text.
        walker->extrasLimited = 1;
        walker->extrasLimit = static_cast<int32_t>(tab - text);
        // These counters are given the end of the line and its length, not its start.
        blanks = TECountBlanksAfterLastTab(text + end, end - start);
        int32_t after = TECountCharsAfterLastTab(text + end, end - start);
        chars = TEJapaneseMode() ? TECountJustifiableChars(text + end - after, after) : after;
    } else {
        blanks = TELineFlagsOf(state, line) & kLineBlankCountMask;
        chars = TEJapaneseMode() ? TECountJustifiableChars(text + start, end - start) : end - start;
    }
    // Blanks take the space first, up to the word spacing limit; what is left goes between the
    // characters. With space 60, 5 blanks and a limit of 8, each blank would get 12 but is held to
    // 8, which leaves 60 - 40 = 20. A line without blanks gives all of its space to the
    // characters.
    Fixed perSpace = blanks > 0 ? space / blanks : 0;
    Fixed rest = blanks > 0 ? 0 : space;
    Fixed limit = Scaled(state, state->maxWordSpacing);
    if (blanks > 0 && perSpace > limit) {
        perSpace = limit;
        rest = space - limit * blanks;
    }
    walker->spaceExtra = perSpace;
    // There is one gap fewer than there are characters: a rest of 20 over 21 characters adds 1 to
    // each gap. A single character has no gap, which also avoids a division by zero.
    walker->charExtra = chars > 1 ? rest / (chars - 1) : 0;
    return walker->charExtra;
}

// Boxes.

int16_t TEFillTextBox(int16_t objectId, int16_t fill, const RECT* box)
{
    // The result tells the caller whether the box was painted; 0 means that nothing was drawn, as
    // for an object with no fill pattern.
    if (objectId <= 0 || fill == 0 || box == nullptr || !IsObjectIdInUse(objectId))
        return 0;
    const ObjectRecord* object = GetObjectRecord(objectId);
    PortProcTable* procs = LivePortProcs();
    if (object == nullptr || object->fillPattern == 0 || procs == nullptr)
        return 0;
    RGBColor foreRgb = {object->foreColor[0], object->foreColor[1], object->foreColor[2]};
    RGBColor backRgb = {object->backColor[0], object->backColor[1], object->backColor[2]};
    ColorStruct fore, back;
    ColorSpecFromRGB(&foreRgb, &fore);
    ColorSpecFromRGB(&backRgb, &back);
    DrawPort* port = CurrentPort();
    ColorStruct savedFore = LoadPortField<ColorStruct>(&port->foreColor);
    ColorStruct savedBack = LoadPortField<ColorStruct>(&port->backColor);
    // Only the two colours are put back afterwards. The copy mode and the fill pattern stay set in
    // the port, so a caller that depends on them must set them again.
    procs->setPenMode(kPenModeCopy);
    procs->setColors(&fore, &back);
    procs->setFillPatternIndex(object->fillPattern);
    LongRect r;
    RectToLongRect(box, &r);
    procs->rect(2, &r);
    procs->setColors(&savedFore, &savedBack);
    return 1;
}

void TEEraseLineBox(const TextLineBox* box, TextLayoutState* state)
{
    if (box == nullptr || state == nullptr)
        return;
    // The box is relative to the window rectangle, whose whole pixels are shifted up to Fixed
    // before the offsets are added. A negative left is allowed and reaches out beyond the text's
    // own edge.
    LongRect r = {(static_cast<Fixed>(state->windowRect.top) << 16) + box->top,
                  (static_cast<Fixed>(state->windowRect.left) << 16) + box->left,
                  (static_cast<Fixed>(state->windowRect.top) << 16) + box->bottom,
                  (static_cast<Fixed>(state->windowRect.left) << 16) + box->left + box->width};
    EraseFixedRect(&r);
}

// Tabs.

void TEDrawTabLeader(char leader, StyleRunWalker* walker, TextLayoutState* state, Fixed from, Fixed to)
{
    if (walker == nullptr || state == nullptr || to <= from)
        return;
    Fixed charExtra = walker->charExtra, spaceExtra = walker->spaceExtra;
    // Leaders are set at their natural width, free of the line's justification. The extras and the
    // limit flag are restored on the way out for the text after the tab.
    walker->charExtra = 0;
    walker->spaceExtra = 0;
    uint8_t limited = walker->extrasLimited;
    walker->extrasLimited = 0;
    state->drawingFlags |= kDrawTabLeader;
    Fixed width = TEMeasureText(&leader, 1, walker);
    // A leader that measures nothing is counted as one scaled unit wide, so that the division
    // below has a divisor.
    if (width <= 0)
        width = Scaled(state, kOne);
    // Only whole leaders are drawn: a gap of 100 with a leader of 7 takes 14 of them, and the last
    // 2 stay blank.
    int32_t count = (to - from) / width;
    if (count > 0) {
        char stack[kLeaderStackLimit];
        char* buffer = count < kLeaderStackLimit ? stack : static_cast<char*>(NewPtr(count));
        // If the memory is refused the gap simply stays empty. The pen still moves to its end
        // below, so the rest of the line keeps its place.
        if (buffer != nullptr) {
            std::memset(buffer, leader, static_cast<size_t>(count));
            TEApplyWalkerCharExtra(walker);
            TEApplyWalkerSpaceExtra(walker);
            TEMovePenTo(from, gPen.v, state);
            for (int32_t done = 0; done < count;) {
                // The draw call takes a 16-bit count, so a long string goes out in parts: 70000
                // leaders become 32000, 32000 and 6000.
                int32_t piece = count - done < 32000 ? count - done : 32000;
                LivePortProcs()->drawTextLine(static_cast<int16_t>(piece), buffer + done, walker, state);
                done += piece;
            }
            if (buffer != stack)
                DisposePtr(buffer);
        }
    }
    state->drawingFlags &= ~kDrawTabLeader;
    walker->charExtra = charExtra;
    walker->spaceExtra = spaceExtra;
    walker->extrasLimited = limited;
    // The pen is set to the exact end of the gap, not to the end of the leaders, so that the next
    // text begins at the tab's position.
    TEMovePenTo(to, gPen.v, state);
}

int32_t TEDrawRunWithTabs(const char* chars, int32_t count, StyleRunWalker* walker, TextLayoutState* state,
                          const TextLineBox* box, int32_t offset)
{
    if (chars == nullptr || walker == nullptr || state == nullptr || count <= 0)
        return 0;
    int32_t from = offset;
    int32_t end = offset + count;
    for (int32_t i = offset; i < end; ++i) {
        if (state->text[i] != '\t')
            continue;
        DrawPiece(state, walker, from, i);
        from = i + 1;
        // A tab beyond the last computed placement has no width and no leader; the text after it
        // joins on directly.
        Fixed advance = 0;
        uint16_t kind = kTabNoLeader << 8;
        if (state->tabCursor != nullptr && state->tabCursor - state->tabStart < state->tabCount) {
            advance = Scaled(state, state->tabCursor->advance);
            kind = state->tabCursor->kind;
            // Each tab uses up one placement. The cursor lives in the state, so the count carries
            // over from one style run to the next within a line.
            ++state->tabCursor;
        }
        // The gap begins where the preceding piece ended, so it can be read only after DrawPiece
        // has moved the pen.
        Fixed gapStart = gPen.h;
        Fixed gapEnd = gapStart + advance;
        char leader = static_cast<char>(kind >> 8);
        bool leaderDrawn = leader != kTabNoLeader && leader != 0;
        // The gap needs its own erasing in two cases: before a leader is drawn, and when an
        // erasing draw goes through the offscreen. It takes its height from the line's box and its
        // width from the tab.
        if (box != nullptr && (leaderDrawn || ((state->drawingFlags & kDrawThroughOffscreen) && EraseOption(state)))) {
            TextLineBox gap = *box;
            gap.left = gapStart;
            gap.width = advance;
            TEEraseLineBox(&gap, state);
        }
        if (leaderDrawn)
            TEDrawTabLeader(leader, walker, state, gapStart, gapEnd);
        else
            TEMovePenTo(gapEnd, gPen.v, state);
    }
    // Draws what follows the last tab. When the run ends with a tab this piece is empty and
    // DrawPiece returns at once.
    DrawPiece(state, walker, from, end);
    return count;
}

// Lines.

void TEDrawLine(TextLayoutState* state, StyleRunWalker* walker, const TextLineBox* box,
                const TextLineBox* eraseBox)
{
    if (state == nullptr || walker == nullptr || box == nullptr || state->text == nullptr)
        return;
    PortProcTable* procs = LivePortProcs();
    if (procs == nullptr)
        return;
    int16_t line = static_cast<int16_t>(walker->lineIndex);
    Fixed natural = Scaled(state, TELineNaturalWidth(state, line));
    walker->charExtra = 0;
    walker->spaceExtra = 0;
    Fixed start = TEJustifyStart(state, line, box->width, natural);
    Fixed space = TEJustifySpace(state, line, box->width);
    // Widths measured beforehand are stored from firstLine on. The difference from the scaled
    // natural width joins the space to spread: natural 200 and measured 194 add 6, even to a line
    // that is not fully justified.
    if (state->preMeasuredWidths != nullptr && line >= state->firstLine) {
        Fixed measured = state->preMeasuredWidths[line - state->firstLine];
        space += natural - measured;
        if (state->justification == kJustRight)
            start = box->width - natural;
    }
    // A negative space is passed on as well; TEJustifyLine then leaves both extras at zero instead
    // of squeezing the line.
    if (space != 0)
        TEJustifyLine(state, line, space, walker);
    TEMovePenTo(box->left + start + kOne, box->baseline, state);
    if (eraseBox == nullptr)
        eraseBox = box;
    // Erasing must come before the first glyph is drawn, and it covers the wider erase box when
    // the caller supplies one.
    if (EraseOption(state))
        TEEraseLineBox(eraseBox, state);

    int32_t from = TELineStart(state, line);
    int32_t end = TETrimmedLineEnd(state, line);
    if (end > state->textLength)
        end = state->textLength;
    bool tabbed = (TELineFlagsOf(state, line) & kLineHasTab) != 0;
    procs->resetTextExtra();
    while (from < end) {
        TEWalkToOffset(state, walker, from);
        // A run end is used only if it lies beyond the current offset and inside the line;
        // otherwise the piece goes to the line's end. The loop therefore advances on every pass.
        int32_t to = walker->runEnd > from && walker->runEnd < end ? walker->runEnd : end;
        // Tells the drawing below that another run follows on the same line; the bit is cleared
        // for the line's last run.
        state->stateFlags = static_cast<uint8_t>((state->stateFlags & ~kStateRunEndsInLine)
                                                 | (walker->runEnd < end ? kStateRunEndsInLine : 0));
        Fixed shift = walker->baselineShift;
        if (shift != 0)
            TEMovePenTo(gPen.h, gPen.v + shift, state);
        if (tabbed)
            TEDrawRunWithTabs(state->text + from, to - from, walker, state, eraseBox, from);
        else
            DrawPiece(state, walker, from, to);
        // The shift is undone from the pen as it now stands, since the horizontal position has
        // moved on with the text. Without this the next run would inherit the shifted baseline.
        if (shift != 0)
            TEMovePenTo(gPen.h, gPen.v - shift, state);
        from = to;
    }
    state->penAdvance = gPen.h;
    LivePortProcs()->noOp55();
}

namespace {

bool IsVerticalText(const TextLayoutState* state)
{
    return (state->layoutFlags & kLayoutVertical) != 0;
}

// A box of vertical text erased: along the line down from the text's top,
// across it leftwards from the right edge.
void EraseVerticalBox(const TextLineBox* box, TextLayoutState* state)
{
    // Positions along the line run down from the top, and positions across it run left from the
    // right edge. With right at 300, box.top 0 and box.bottom 20, the erased strip spans 279 to
    // 301, including the extra pixel on either side.
    Fixed top = static_cast<Fixed>(state->windowRect.top) << 16;
    Fixed right = static_cast<Fixed>(state->windowRect.right) << 16;
    // A pixel more on either side across the line: the glyphs are placed
    // by whole pixels and may stand one past the line's band.
    LongRect r = {top + box->left, right - box->bottom - kOne, top + box->left + box->width, right - box->top + kOne};
    EraseFixedRect(&r);
}

// A window pixel position (Fixed) to a document point of the port.
LongPt DocumentPointOfPixels(Fixed x, Fixed y)
{
    // Rounding happens in window pixels, before the conversion to document units. The arguments
    // come as x, y while the point is stored as v, h.
    return LongPt{WindowToDocV(static_cast<int16_t>(RoundFixedToPixel(y))),
                  WindowToDocH(static_cast<int16_t>(RoundFixedToPixel(x)))};
}

} // namespace

// Vertical text shows its character extra as blanks appended to the character, as many whole ones
// as fit: an extra of 10 with blanks of 4 adds two and drops the remaining 2. Returns the bytes
// written to out, or 0 when the character itself does not fit.
int16_t TEAppendJustifyBlanks(const char* chars, int16_t bytes, char* out, int16_t room, StyleRunWalker* walker)
{
    if (chars == nullptr || out == nullptr || bytes <= 0 || room < bytes)
        return 0;
    std::memcpy(out, chars, static_cast<size_t>(bytes));
    int16_t n = bytes;
    if (walker == nullptr || walker->charExtra <= 0)
        return n;
    static const char kBlankChar = ' ';
    // The extra is taken off the measured width to get the blank's own width. If nothing is left
    // there is no step to count with, and the character goes out alone.
    Fixed blank = TEMeasureText(&kBlankChar, 1, walker) - walker->charExtra;
    if (blank <= 0)
        return n;
    for (Fixed left = walker->charExtra; left >= blank && n < room; left -= blank)
        out[n++] = kBlankChar;
    return n;
}

void TEDrawVerticalChar(TextLayoutState* state, StyleRunWalker* walker, const char* chars, int16_t bytes,
                        Fixed along, Fixed columnTop, Fixed columnBottom)
{
    PortProcTable* procs = LivePortProcs();
    DrawPort* port = CurrentPort();
    if (state == nullptr || procs == nullptr || port == nullptr || chars == nullptr || bytes <= 0)
        return;
    char cell[64];
    int16_t count = TEAppendJustifyBlanks(chars, bytes, cell, sizeof cell, walker);
    Fixed y = (static_cast<Fixed>(state->windowRect.top) << 16) + along;
    Fixed right = static_cast<Fixed>(state->windowRect.right) << 16;
    bool uprightFont = (port->textFlags & kFontDoubleByte) && (port->textFlags & kFontVertical);
    if (uprightFont) {
        // The vertical twin of a double-byte font stands its characters up
        // in cells that run down the column from the pen, at the column's
        // left side.
        int16_t align = port->textAlign;
        // The alignment is changed for this one draw and put back afterwards through a fresh
        // CurrentPort call.
        port->textAlign = 9;
        LongPt at = DocumentPointOfPixels(right - columnBottom, y);
        procs->drawText(0, nullptr, &at, count, cell);
        CurrentPort()->textAlign = align;
        return;
    }
    // Other characters lie on their side: the port turns by a further
    // quarter about the character's place, the style is selected again for
    // turned glyphs, and the baseline runs down the column with the glyphs'
    // tops towards its right.
    Fixed baseline = right - columnTop - walker->ascent;
    // A tall ascent could push the baseline out of the column, so it stops at the column's left
    // edge. With right 300 and a column from 0 to 20, an ascent of 12 gives 288, while 25 would
    // give 275 and is held at 280.
    if (baseline < right - columnBottom)
        baseline = right - columnBottom;
    LongPt at = DocumentPointOfPixels(baseline, y);
    bool wasTurned = port->rotationOn != 0;
    TransformMatrix kept = port->rotation;
    // The port's current angle is read in tenths of a degree and 270 is added, then brought back
    // below 360. Text already turned by 90 gives 90 + 270 = 360, so its characters are drawn at 0.
    int32_t degrees = (wasTurned ? port->rotation.m02 / 10 : 0) + 270;
    int16_t size = port->textSize;
    SetPortRotation(Long2Fix(degrees % 360), &at);
    procs->setRotationOn(1);
    // The style is selected only after the rotation is on, and at the size the port had before, so
    // the glyphs are made for the new angle.
    if (walker->style != nullptr)
        SetTextStyleFromRecord(walker->fontCache, reinterpret_cast<const uint8_t*>(walker->style), size);
    LivePortProcs()->drawText(0, nullptr, &at, count, cell);
    LivePortProcs()->setRotationOn(wasTurned ? 1 : 0);
    port = CurrentPort();
    // The old matrix and rotation flag must be back before the style is selected again. Otherwise
    // the port would go on with a font made for the sideways glyphs.
    port->rotation = kept;
    if (walker->style != nullptr)
        SetTextStyleFromRecord(walker->fontCache, reinterpret_cast<const uint8_t*>(walker->style), size);
}

void TEDrawLineVertical(TextLayoutState* state, StyleRunWalker* walker, const TextLineBox* box,
                        const TextLineBox* eraseBox)
{
    if (state == nullptr || walker == nullptr || box == nullptr || state->text == nullptr)
        return;
    PortProcTable* procs = LivePortProcs();
    if (procs == nullptr)
        return;
    int16_t line = static_cast<int16_t>(walker->lineIndex);
    Fixed natural = Scaled(state, TELineNaturalWidth(state, line));
    walker->charExtra = 0;
    walker->spaceExtra = 0;
    // Vertical lines keep their own running position down the column and leave gPen alone.
    Fixed along = box->left + TEJustifyStart(state, line, box->width, natural);
    Fixed space = TEJustifySpace(state, line, box->width);
    if (space != 0)
        TEJustifyLine(state, line, space, walker);
    if (EraseOption(state))
        EraseVerticalBox(eraseBox != nullptr ? eraseBox : box, state);
    int32_t from = TELineStart(state, line);
    int32_t end = TETrimmedLineEnd(state, line);
    if (end > state->textLength)
        end = state->textLength;
    procs->resetTextExtra();
    for (int32_t i = from; i < end;) {
        TEWalkToOffset(state, walker, i);
        auto lead = static_cast<uint8_t>(state->text[i]);
        // Two bytes are taken together only if both lie before the line's end. A lead byte in the
        // last place is drawn as a single byte.
        int16_t bytes = IsSjisLeadByte(lead) && i + 1 < end ? 2 : 1;
        if (state->text[i] == '\t') {
            // A tab advances by its computed placement.
            if (state->tabCursor != nullptr && state->tabCursor - state->tabStart < state->tabCount) {
                along += Scaled(state, state->tabCursor->advance);
                ++state->tabCursor;
            }
            ++i;
            continue;
        }
        Fixed shift = walker->baselineShift;
        TEDrawVerticalChar(state, walker, state->text + i, bytes, along, box->top - shift, box->bottom - shift);
        along += TEMeasureText(state->text + i, bytes, walker);
        i += bytes;
    }
    state->penAdvance = along;
    LivePortProcs()->noOp55();
}

void TEDrawLines(TextLayoutState* state)
{
    PortProcTable* procs = LivePortProcs();
    DrawPort* port = CurrentPort();
    if (state == nullptr || procs == nullptr || port == nullptr || state->text == nullptr
        || state->lineMetrics == nullptr || state->styleRecord == nullptr)
        return;
    procs->setPenMode(kPenModeCopy);
    HDC dc = port->dc;
    // The text calls rely on GDI drawing from its current position on the baseline with a
    // transparent background. The former settings are kept so they can be restored at the end.
    UINT oldAlign = dc != 0 ? SetTextAlign(dc, TA_BASELINE | TA_UPDATECP) : 0;
    int oldMode = dc != 0 ? SetBkMode(dc, TRANSPARENT) : 0;
    ResetCharExtra();
    ResetSpaceExtra();
    state->drawingFlags |= kDrawLineInProgress;
    // Run colours overwrite the port's colours while the lines are drawn, so both are saved here
    // and set again after the render pass has ended.
    ColorStruct savedFore = LoadPortField<ColorStruct>(&port->foreColor);
    ColorStruct savedBack = LoadPortField<ColorStruct>(&port->backColor);
    bool fill = ObjectHasFill(state);
    TabPlacement* savedTabs = state->tabCursor;

    // The clip is read before the render pass begins, because the pass may switch the port. For
    // the same reason port and procs are fetched again right after it.
    RECT outerClip = {0, 0, 0, 0};
    bool outerClipped = port->dc != 0 && GetClipBox(port->dc, &outerClip) != NULLREGION;
    TextRenderPass pass;
    TEBeginRenderPass(&pass, state, fill);
    port = CurrentPort();
    procs = LivePortProcs();

    Fixed scale = ViewScaleOf(state);
    PackedLong* ownWidths = nullptr;
    // Lines are measured beforehand only for scaled text with a missing font, and only if the
    // caller brought no widths. The array has one entry per line of the range; if it cannot be
    // allocated, drawing goes on without it.
    if (scale != kOne && (state->layoutFlags & kLayoutFontMissing) && state->preMeasuredWidths == nullptr
        && GetAppGlobalShort(kAppGlobalSkipPremeasure) == 0 && state->lastLine >= state->firstLine) {
        ownWidths = static_cast<PackedLong*>(NewPtr((state->lastLine - state->firstLine + 1) * 4));
        if (ownWidths != nullptr) {
            state->preMeasuredWidths = ownWidths;
            TEPremeasureLines(state);
        }
    }

    LongRect docBox = DocumentBox(state);
    bool vertical = IsVerticalText(state);
    // Vertical text runs down the box and stacks its lines leftwards.
    Fixed boxWidth = Scaled(state, vertical ? docBox.bottom - docBox.top : docBox.right - docBox.left);
    Fixed boxHeight = Scaled(state, vertical ? docBox.right - docBox.left : docBox.bottom - docBox.top);
    // Horizontal erase bands are widened on both sides by half the largest scaled ascent plus one:
    // an ascent of 12 gives 7. Vertical bands need none here, since EraseVerticalBox adds its own
    // margin.
    Fixed widen = vertical ? 0 : FixMul(state->largestAscent, scale) / 2 + kOne;
    // Without a usable clip the height of the text box itself decides where drawing stops.
    Fixed clipBottom = boxHeight;
    if (pass.active && outerClipped) {
        // A transformed text is drawn untransformed into the map: the clip
        // is turned back with it, so that every line the view shows after
        // the transform is drawn.
        RECT clip = outerClip;
        ClipRectForTransformedText(&clip, &state->windowRect, state);
        clipBottom = vertical ? (static_cast<Fixed>(state->windowRect.right - clip.left)) << 16
                              : (static_cast<Fixed>(clip.bottom - state->windowRect.top)) << 16;
    } else if (port->dc != 0 && !pass.active) {
        RECT clip;
        if (GetClipBox(port->dc, &clip) != NULLREGION)
            clipBottom = vertical ? (static_cast<Fixed>(state->windowRect.right - clip.left)) << 16
                                  : (static_cast<Fixed>(clip.bottom - state->windowRect.top)) << 16;
    }
    // The object's fill replaces erasing. Once the box has been filled the erase option is
    // switched off, or each line would wipe out the fill behind it.
    if (EraseOption(state) && fill && state->objectId > 0) {
        RECT whole = state->windowRect;
        if (TEFillTextBox(state->objectId, 1, &whole))
            state->drawingOptions &= ~0xFF;
        procs->setPenMode(kPenModeCopy);
    }

    // The heights of the lines before the range are added up, so a partial redraw starts exactly
    // where a full one would have put its first line.
    Fixed top = Scaled(state, TESumLineHeights(state->lineMetrics, state->firstLine));
    int16_t lastDrawn = -1;
    for (int16_t line = state->firstLine; line <= state->lastLine && line < state->lineCount; ++line) {
        if (line < 0)
            continue;
        Fixed height = Scaled(state, state->lineMetrics[line].height);
        Fixed ascent = Scaled(state, state->lineMetrics[line].ascent);
        // Stops at the first line that begins below the clip. lastDrawn then falls short of the
        // final line, which also keeps the space after the text from being erased.
        if (top > clipBottom)
            break;
        TextLineBox box = {-widen, boxWidth + 2 * widen, top, top + height, top + ascent};
        StyleRunWalker walker;
        TEBeginLineWalk(line, &walker, state);
        // Two boxes go to the line: the wide one for erasing and this one for placing the text.
        // They share top, bottom and baseline, but this one takes the line's own inset and width.
        TextLineBox textBox = box;
        Fixed inset = 0, change = 0;
        Fixed width = TELineWidth(&inset, &change, line, state);
        textBox.left = Scaled(state, inset);
        textBox.width = Scaled(state, width + change);
        // The text keeps its place whether or not the line is erased first.
        if (vertical)
            TEDrawLineVertical(state, &walker, &textBox, &box);
        else
            TEDrawLine(state, &walker, &textBox, &box);
        lastDrawn = line;
        top += height;
    }
    // Clears the space under the text, where longer text may have stood before. It happens only if
    // the final line was drawn; a text with no lines passes too, as lastDrawn is still -1, and has
    // its whole box cleared.
    if (EraseOption(state) && lastDrawn == state->lineCount - 1 && top < boxHeight) {
        TextLineBox rest = {-widen, boxWidth + 2 * widen, top, boxHeight, top};
        if (vertical)
            EraseVerticalBox(&rest, state);
        else
            TEEraseLineBox(&rest, state);
    }
    // Only widths allocated here are freed and detached; an array supplied by the caller stays in
    // the state.
    if (ownWidths != nullptr) {
        DisposePtr(ownWidths);
        state->preMeasuredWidths = nullptr;
    }

    TEEndRenderPass(&pass, state);
    port = CurrentPort();
    procs = LivePortProcs();
    procs->setColors(&savedFore, &savedBack);
    ResetCharExtra();
    ResetSpaceExtra();
    // Drawing the lines has used up tab placements, so the cursor returns to where the caller had
    // it.
    state->tabCursor = savedTabs;
    state->drawingFlags &= ~kDrawLineInProgress;
    if ((state->layoutFlags & kLayoutExtension) && state->extension != nullptr
        && (state->extension->flags & kExtensionFrame))
        NotifyFrameTool(state, kFrameLinesDrawn);
    if (port->dc != 0) {
        SetBkMode(port->dc, oldMode);
        SetTextAlign(port->dc, oldAlign);
    }
}

// The edit record.

namespace {

// Locks the record, draws lines first..last (all for -1) with the selection
// hidden, and shows the selection again when it was on screen.
void DrawRecordLines(Handle record, int16_t first, int16_t last, int16_t mode, int16_t erase, bool rangeFlags)
{
    TextEditRecord* edit = TERecordPtr(record);
    if (edit == nullptr)
        return;
    // The flag is read before the selection is hidden, as it decides whether the highlight is
    // drawn again afterwards.
    bool shown = edit->highlightShown != 0;
    TEHideSelection(record);
    TextLayoutState state{};
    Handle buffer = TELockState(record, &state);
    state.drawingFlags |= kDrawFillUnderText;
    if (rangeFlags) {
        state.layoutFlags |= kLayoutExtensionDraws;
        state.layoutFlags &= ~kLayoutNegativeTracking;
    }
    state.drawingOptions = erase;
    // A negative first or last opens that end of the range, so -1 and -1 draw the whole text.
    state.firstLine = first < 0 ? 0 : first;
    state.lastLine = last < 0 ? static_cast<int16_t>(state.lineCount - 1) : last;
    TextModeStub(mode);
    TEDrawLines(&state);
    // The record pointer is fetched again after drawing and again after highlighting, because the
    // record is reached through a handle whose block may have moved. The highlight returns only if
    // the edit is still active.
    edit = TERecordPtr(record);
    if (shown && edit->active) {
        TEHiliteRange(record, edit->selStart, edit->selEnd, 1);
        edit = TERecordPtr(record);
        edit->highlightShown = 1;
    }
    // The release takes the buffer that TELockState returned, so the two calls must stay paired.
    // The font cache is read from the state afterwards and freed last.
    TEReleaseState(record, &state, buffer);
    if (state.fontCache != 0)
        EndDrawingFreeFontCache(state.fontCache);
}

} // namespace

void TEDrawText(void*, Handle record, int16_t useObjectMode)
{
    TextEditRecord* edit = TERecordPtr(record);
    if (edit == nullptr)
        return;
    int16_t mode = edit->textMode;
    int16_t object = GetAppGlobalShort(kAppGlobalEditedText);
    // When the object's mode is asked for, text without an object in use or without a fill is
    // drawn in mode 1 instead of the record's own mode.
    if (useObjectMode && (object <= 0 || !IsObjectIdInUse(object) || GetObjectRecord(object)->fillPattern == 0))
        mode = 1;
    DrawRecordLines(record, -1, -1, mode, 0, false);
}

void TEUpdate(RECT*, Handle record)
{
    TEDrawText(nullptr, record, 1);
    TextEditRecord* edit = TERecordPtr(record);
    if (edit == nullptr)
        return;
    // The caret's time is zeroed before the idle call, so that TEIdle does not go by the time left
    // from before the redraw.
    edit->caretTime = 0;
    TEIdle(&record);
}

void TEDrawLineRange(Handle record, int16_t first, int16_t last, int16_t erase)
{
    TextEditRecord* edit = TERecordPtr(record);
    if (edit == nullptr)
        return;
    // The erase argument does two jobs: it becomes the drawing option that clears the lines, and
    // when nonzero it also replaces the record's text mode by 1.
    DrawRecordLines(record, first, last, erase ? 1 : edit->textMode, erase, true);
}
