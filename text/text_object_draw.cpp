/*
 * Draws a stored text object straight, turned, or flipped, and lends the shared pixel map that
 * flipped text is rendered into. DrawTextObject is the entry: text being edited is drawn from its
 * edit record, older data is converted first, and the stored transform then picks the path.
 * Flipped text sets rendering flags in a program variable, which TEBeginRenderPass reads to
 * redirect drawing into the map and TEEndRenderPass marks when the image is ready; DrawFlippedText
 * then flips, places and copies the map. The flags and the map are shared state, so the passes
 * cannot be nested, and the flags must be cleared once a flipped draw ends.
 */
#include "text/text_object_draw.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/fract.h"
#include "document/document_state.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "render/default_service_procs_answers.h"
#include "render/draw_port.h"
#include "render/drawing_session.h"
#include "render/interface_services_system.h"
#include "render/mac_primitives_inert.h"
#include "render/port_procs.h"
#include "render/port_rotation.h"
#include "render/port_text_state.h"
#include "render/view_mapping.h"
#include "shapes/geometry/area_length.h"
#include "shapes/geometry/point_block.h"
#include "shapes/geometry/point_rotation.h"
#include "text/text_draw.h"
#include "text/text_edit.h"
#include "text/text_layout.h"
#include "text/text_object_data.h"
#include "text/text_selection.h"
#include "win/gdi.h"
#include "win/gdi_font.h"

namespace {

constexpr Fixed kOne = 0x10000;
constexpr uint16_t kExtendedLayoutMark = 0x7071;
// Stored data must be at least this long before the fields at 14, 18, 22 and 24 are read; all of
// them lie inside it.
constexpr int32_t kTextHeadSize = 38;
constexpr int16_t kDrawModeMask = 0x07;
constexpr int32_t kAppGlobalPrinting = 317;
constexpr int32_t kDeviceBitmapFlags = static_cast<int32_t>(0x80000000u);

// Owned here and kept between draws for reuse. Null until a map has been prepared, and again after
// a failed preparation.
RotatingPixMap* gMap = nullptr;
// The font to put back into the map's context, held from BeginTextInPixMap to EndTextInPixMap; 0
// when there is nothing to restore.
HFONT gMapPreviousFont = 0;

int16_t RenderingFlags()
{
    return GetAppGlobalShort(kAppGlobalTextRendering);
}

void SetRenderingFlags(int16_t flags)
{
    SetAppGlobalShort(kAppGlobalTextRendering, flags);
}

int16_t EditedObject()
{
    return GetAppGlobalShort(kAppGlobalEditedText);
}

// The document's own port, as the identifier records and draw calls carry.
int32_t DocumentPortId()
{
    DocumentState* doc = GetDocGlobalsPtr();
    return doc != nullptr ? static_cast<int32_t>(doc->viewPortValue) : 0;
}

// The draw mode for the text-mode procedure.
int16_t TextDrawMode(int16_t object, int32_t portId)
{
    // The object's own mode counts only when drawing to the document's port; other ports get 1.
    // The text-in-mode-1 variable then forces 1 as well, except that mode 3 survives while the
    // colour option is set.
    int16_t mode = 1;
    if (portId == DocumentPortId() && IsObjectIdInUse(object))
        mode = GetObjectRecord(object)->drawMode & kDrawModeMask;
    if (GetAppGlobalShort(kAppGlobalTextInMode1) != 0
        && !(GetAppGlobalShort(kAppGlobalTextColorOption) != 0 && mode == 3))
        mode = 1;
    return mode;
}

bool HasExtendedMark(int16_t object)
{
    const ObjectRecord* record = GetObjectRecord(object);
    if (record == nullptr || record->dataSize < kTextHeadSize)
        return false;
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(object));
    if (data == nullptr)
        return false;
    uint16_t mark;
    std::memcpy(&mark, data + 14, sizeof mark);
    return mark == kExtendedLayoutMark;
}

int32_t StoredTextLength(int16_t object)
{
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(object));
    if (data == nullptr || GetObjectRecord(object)->dataSize < kTextHeadSize)
        return 0;
    int32_t length;
    std::memcpy(&length, data + 18, sizeof length);
    return length;
}

RECT WindowBoxOf(int16_t object)
{
    LongRect bounds = {};
    GetObjectLongRect(&bounds, object);
    RECT r;
    LongRectToRect(&bounds, &r);
    return r;
}

// Turns the port about the centre of the object's rectangle and draws the
// body; nested code cannot switch the rotation meanwhile.
void DrawRotatedBody(RECT* rect, int16_t object, int16_t degrees)
{
    // The rotation is set on the port before the body is drawn and turned off after it, so the
    // body itself draws as if the text were upright.
    PortProcTable* procs = LivePortProcs();
    if (procs == nullptr)
        return;
    LongRect bounds = {};
    GetObjectLongRect(&bounds, object);
    // This centre is in document coordinates, unlike the window-pixel centre DrawFlippedText uses
    // for its map.
    LongPt centre;
    GetLongRectCenter(&centre, &bounds);
    SetPortRotation(Long2Fix(degrees), &centre);
    procs->setRotationOn(1);
    // The live table is saved and its rotation switch replaced by a procedure that does nothing.
    // This must follow the call that turns rotation on, or that call would be ignored too.
    PortProcTable* saved = SavePortProcs();
    if (saved != nullptr)
        saved->setRotationOn = reinterpret_cast<PortByteProc>(PortNoOp);
    DrawTextObjectBody(rect, object, static_cast<int16_t>(DocumentPortId()));
    if (saved != nullptr)
        RestorePortProcs();
    // Comes after the restore, so the real switch is back in place; the table is fetched again for
    // the same reason. With the replacement still there, the port would stay turned for later
    // drawing.
    LivePortProcs()->setRotationOn(0);
}

// Renders the text into the shared map, then flips it, puts it back over
// the text's box and copies it; a text that also turned with its owner (its
// stored rotation) has the map turned back by that angle first.
void DrawFlippedText(RECT* rect, int16_t object, int16_t kind, int16_t rotation)
{
    ObjectRecord* record = GetObjectRecord(object);
    // The whole byte is kept because the mode is only its low three bits. A stored 0x43 has mode 3
    // and is drawn as 0x41, then put back as 0x43.
    uint8_t savedMode = record->drawMode;
    int16_t mode = savedMode & kDrawModeMask;
    bool fill = record->fillPattern != 0;
    int16_t flags = kRenderIntoMap;
    if (mode == 1 || fill)
        flags |= kRenderCopyOrFill;
    SetRenderingFlags(flags);
    // The text goes into the map in mode 1; the object's own mode is applied later, when the
    // finished map is copied to the port.
    record->drawMode = static_cast<uint8_t>((savedMode & ~kDrawModeMask) | 1);
    DrawTextObjectOffscreen(rect, object);
    // Looked up again before the mode is put back, since a whole drawing has run since the first
    // lookup.
    record = GetObjectRecord(object);
    record->drawMode = savedMode;
    // Settles the mode for copying the map. Mode 0 becomes 1, other modes stay, and kRenderMode3
    // overrides them with 3. That flag can be tested only now, because DrawTextObjectBody raises
    // it while drawing.
    if ((mode & kDrawModeMask) == 0 && fill)
        mode |= 1;
    if (RenderingFlags() & kRenderMode3)
        mode = 3;
    if (mode == 0)
        mode = 1;
    RotatingPixMap* map = gMap;
    // Without kRenderImageReady the pass never completed, and the map may still hold an earlier
    // text's image, so nothing is copied.
    if (map != nullptr && (RenderingFlags() & kRenderImageReady) && kind != kTextTransformRawPostScript) {
        int32_t previous = map->GetCopyMode();
        map->SetCopyMode(mode);
        // Stored kinds 1, 2 and 3 become the map's 0, 1 and 2.
        map->FlipPixMap(static_cast<int16_t>(kind - 1));
        RECT mapBox;
        // Read after the flip, so the offset is worked out from where the flipped map now lies.
        map->GetFactoredBounds(&mapBox);
        POINT offset = OffsetForFlip(kind, &mapBox, rect);
        if (offset.x != 0 || offset.y != 0)
            map->OffsetFactoredBounds(offset.x, offset.y);
        if (rotation == 0) {
            map->DrawAll(1);
        } else {
            // The map's bounds are window pixels: so is the centre.
            LongPt centre = {static_cast<Fixed>((rect->top + rect->bottom) / 2) << 16,
                             static_cast<Fixed>((rect->left + rect->right) / 2) << 16};
            // The turning call gets a copy, so the caller's rectangle does not change.
            RECT scratch = *rect;
            int16_t printing = CurrentPort() != nullptr && CurrentPort()->deviceKind == 1 ? 1 : 0;
            // When even a 1-bit map will not turn, the text is drawn
            // unturned from the map.
            // When even a 1-bit map will not turn, the text is drawn
            // unturned from the map.
            map->RotateByDegreeAroundPt(&scratch, static_cast<int16_t>(-rotation), &centre, printing);
            map->DrawAll(1);
        }
        // The map outlives this draw, so its copy mode is put back for the next user.
        map->SetCopyMode(previous);
    }
    // Cleared even when nothing was copied; otherwise the next ordinary text would also be sent
    // into the map.
    SetRenderingFlags(0);
}

} // namespace

// The pointer stays owned here: a later PrepareRotatingPixMap may dispose of the map, so callers
// should ask again and not keep it.
RotatingPixMap* SharedRotatingPixMap()
{
    return gMap;
}

void DisposeSharedRotatingPixMap()
{
    if (gMap != nullptr)
        gMap->Dispose();
    gMap = nullptr;
}

bool PrepareRotatingPixMap(RECT* rect, Fixed viewScale)
{
    if (rect == nullptr)
        return false;
    // Works on a copy and gives an empty or inverted box at least one pixel each way: left 10 with
    // right 10 or 5 both give right 11.
    RECT r = *rect;
    if (r.right <= r.left)
        r.right = static_cast<int16_t>(r.left + 1);
    if (r.bottom <= r.top)
        r.bottom = static_cast<int16_t>(r.top + 1);
    // The map is reused only at the same view scale and with offscreenState 0; otherwise it is
    // replaced by a new one.
    if (gMap != nullptr && gMap->viewScale == viewScale && gMap->offscreenState == 0) {
        gMap->ResetFactoredBounds(&r, 0);
        return true;
    }
    DisposeSharedRotatingPixMap();
    RotatingPixMap* map = NewRotatingPixMap(viewScale);
    if (map == nullptr)
        return false;
    LongRect bounds;
    RectToLongRect(&r, &bounds);
    if (map->IOffPixMap(&bounds, 4, static_cast<int16_t>(r.right - r.left), static_cast<int16_t>(r.bottom - r.top),
                        nullptr, kDeviceBitmapFlags)
        != 0) {
        // The earlier map is already gone and gMap is still null here, so a failure leaves no
        // half-made map for others to find.
        map->Dispose();
        return false;
    }
    gMap = map;
    return true;
}

void BeginTextInPixMap(RotatingPixMap* map, TextLayoutState* state, void* documentPort)
{
    if (map == nullptr || state == nullptr || map->offDC == 0)
        return;
    HDC dc = map->offDC;
    // Text is placed by its baseline, and GDI keeps the pen position: each text call starts there
    // and moves it on.
    SetTextAlign(dc, TA_BASELINE | TA_UPDATECP);
    SetBkMode(dc, TRANSPARENT);
    // Selecting a stock font serves only to learn which font was there, as SelectObject answers
    // the previous one; it is put straight back.
    gMapPreviousFont = static_cast<HFONT>(SelectObject(dc, GetStockObject(SYSTEM_FONT)));
    SelectObject(dc, gMapPreviousFont);
    const DrawPort* outer = static_cast<const DrawPort*>(documentPort);
    // The map's port is current by now, so the caller must pass the port that was current before
    // BeginOffscreen. Its font, rotation and spacing are copied over so that text in the map is
    // set as it would be outside.
    DrawPort* own = CurrentPort();
    if (outer == nullptr || own == nullptr || own == outer)
        return;
    own->textFont = outer->textFont;
    own->textSize = outer->textSize;
    own->textFace = outer->textFace;
    own->rotationOn = outer->rotationOn;
    std::memcpy(&own->rotation, &outer->rotation, sizeof own->rotation);
    std::memcpy(own->extraSpacing, outer->extraSpacing, sizeof own->extraSpacing);
}

void EndTextInPixMap(RotatingPixMap* map, TextLayoutState*)
{
    if (map == nullptr || map->offDC == 0 || gMapPreviousFont == 0)
        return;
    // GDI does not delete a font while it is selected into a context, so the original goes back
    // before the drawing fonts are released.
    SelectObject(map->offDC, gMapPreviousFont);
    gMapPreviousFont = 0;
}

POINT OffsetForFlip(int16_t kind, const RECT* r, const RECT* box)
{
    POINT offset = {0, 0};
    if (r == nullptr || box == nullptr)
        return offset;
    // Moving by the difference of the edge sums turns a mirroring about the rectangle's own centre
    // into one about the box's. With the box at 100..200 and the rectangle at 90..180, the offset
    // is 300 - 270 = 30 and gives 120..210, which is 90..180 mirrored about 150.
    if (kind == kTextTransformFlipH || kind == kTextTransformFlipBoth)
        offset.x = static_cast<int16_t>((box->left + box->right) - (r->left + r->right));
    if (kind == kTextTransformFlipV || kind == kTextTransformFlipBoth)
        offset.y = static_cast<int16_t>((box->top + box->bottom) - (r->top + r->bottom));
    return offset;
}

int16_t RotateRectAboutCentre(int16_t degrees, RECT* r, const RECT* box)
{
    if (r == nullptr || box == nullptr)
        return 0;
    LongRect area = {Long2Fix(r->top), Long2Fix(r->left), Long2Fix(r->bottom), Long2Fix(r->right)};
    Handle points = RectToPointBlock(&area);
    if (points == 0)
        return 0;
    Fract cosine, sine;
    // Brings any angle into 0..359, negative ones included: -90 and -450 both give 270.
    DegreesToFracCosSin(&cosine, &sine, static_cast<int16_t>(((degrees % 360) + 360) % 360));
    LongPt centre = {Long2Fix((box->top + box->bottom) / 2), Long2Fix((box->left + box->right) / 2)};
    LongRect turned = area;
    RotatePointHandle(&turned, points, cosine, sine, &centre);
    DisposeHandle(points);
    *r = RECT{static_cast<int16_t>(turned.left >> 16), static_cast<int16_t>(turned.top >> 16),
              static_cast<int16_t>((turned.right + 0xFFFF) >> 16), static_cast<int16_t>((turned.bottom + 0xFFFF) >> 16)};
    return 1;
}

void ClipRectForTransformedText(RECT* clip, const RECT* box, const TextLayoutState* state)
{
    if (clip == nullptr || box == nullptr || state == nullptr)
        return;
    if (GetAppGlobalShort(kAppGlobalPrinting) != 0) {
        *clip = *box;
        return;
    }
    // A box wholly inside the clip needs no change, since nothing of the text is cut off.
    if (box->left >= clip->left && box->right <= clip->right && box->top >= clip->top && box->bottom <= clip->bottom)
        return;
    int16_t kind = 0, rotation = 0;
    // Otherwise the clip is carried back into the text's unturned space. It is first widened by
    // one pixel on each side, then turned, and for flipped text also moved by the flip offset.
    TextObjectTransform(state->objectId, &kind, &rotation);
    *clip = RECT{static_cast<int16_t>(clip->left - 1), static_cast<int16_t>(clip->top - 1),
                 static_cast<int16_t>(clip->right + 1), static_cast<int16_t>(clip->bottom + 1)};
    RotateRectAboutCentre(kind == 0 ? rotation : static_cast<int16_t>(-rotation), clip, box);
    if (kind != 0) {
        POINT offset = OffsetForFlip(kind, clip, box);
        *clip = RECT{static_cast<int16_t>(clip->left + offset.x), static_cast<int16_t>(clip->top + offset.y),
                     static_cast<int16_t>(clip->right + offset.x), static_cast<int16_t>(clip->bottom + offset.y)};
    }
}

bool TextObjectTransform(int16_t object, int16_t* kind, int16_t* rotation)
{
    // Zeroed before any test, so callers that ignore the result see plain, unturned text on
    // failure.
    if (kind != nullptr)
        *kind = 0;
    if (rotation != nullptr)
        *rotation = 0;
    if (object <= 0 || !IsObjectIdInUse(object) || GetObjectRecord(object)->dataSize < kTextHeadSize)
        return false;
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(object));
    if (data == nullptr)
        return false;
    if (kind != nullptr)
        std::memcpy(kind, data + 22, sizeof *kind);
    if (rotation != nullptr)
        std::memcpy(rotation, data + 24, sizeof *rotation);
    return true;
}

void TEBeginRenderPass(TextRenderPass* pass, TextLayoutState* state, bool)
{
    pass->active = false;
    pass->map = nullptr;
    if ((RenderingFlags() & kRenderIntoMap) == 0 || state->objectId <= 0)
        return;
    // Taken before BeginOffscreen, because BeginTextInPixMap compares it with the port that is
    // current afterwards.
    DrawPort* port = CurrentPort();
    RECT box = state->windowRect;
    if (!PrepareRotatingPixMap(&box, state->viewScale != 0 ? state->viewScale : kOne))
        return;
    RGBColor white = {65535, 65535, 65535};
    // The map may be reused, so the earlier image is painted over before any text goes in.
    gMap->FillWithPixel(&white);
    if (gMap->BeginOffscreen() != 0)
        return;
    // Set only once offscreen drawing has begun. After any earlier return TEEndRenderPass does
    // nothing, and the image is never marked ready.
    pass->active = true;
    pass->map = gMap;
    state->drawingOptions &= ~0xFF;
    state->stateFlags |= kStateIntoRotatingMap;
    BeginTextInPixMap(gMap, state, port);
}

void TEEndRenderPass(TextRenderPass* pass, TextLayoutState* state)
{
    if (!pass->active || pass->map == nullptr)
        return;
    // The font is put back before the offscreen drawing ends, the reverse of the order in which
    // the pass began.
    EndTextInPixMap(pass->map, state);
    pass->map->EndOffscreen();
    state->stateFlags &= ~kStateIntoRotatingMap;
    // Added to the flags already there, because DrawFlippedText still has to read kRenderMode3
    // after the pass.
    SetRenderingFlags(static_cast<int16_t>(RenderingFlags() | kRenderImageReady));
    pass->active = false;
}

void DrawTextObjectBody(RECT* rect, int16_t object, int16_t portId)
{
    if (object <= 0 || !IsObjectIdInUse(object))
        return;
    (void)rect;
    int16_t mode = TextDrawMode(object, portId);
    TextModeStub(mode);
    TextLayoutState state = {};
    Handle buffer = LoadTextObjectState(object, &state);
    // Damaged or older data leaves these null; the drawing is skipped, but the clean-up below
    // still runs.
    if (state.text != nullptr && state.styleRecord != nullptr) {
        state.drawingOptions = 0;
        state.firstLine = 0;
        // An inclusive index, so text without lines gives -1 and an empty range.
        state.lastLine = static_cast<int16_t>(state.lineCount - 1);
        if ((RenderingFlags() & kRenderIntoMap) && (RenderingFlags() & kRenderCopyOrFill)
            && (state.layoutFlags & kLayoutWhiteStyle))
            SetRenderingFlags(static_cast<int16_t>(RenderingFlags() | kRenderMode3));
        TEDrawLines(&state);
    }
    if (buffer != 0)
        DisposeHandle(buffer);
    // 0 when the object could not be loaded and no session was opened.
    if (state.fontCache != 0)
        EndDrawingFreeFontCache(state.fontCache);
    TextModeStub(1);
}

void DrawTextObjectOffscreen(RECT* rect, int16_t object)
{
    RECT pixel = {1, 1, 1, 1};
    ClipRectStub(&pixel);
    // The same body as for direct drawing: whether it goes into the map depends on the rendering
    // flags, which the caller must set first.
    DrawTextObjectBody(rect, object, static_cast<int16_t>(DocumentPortId()));
}

void DrawTextObject(RECT* rect, int16_t object)
{
    Handle record = TEGlobalRecord();
    // The edited text is drawn from its open record and not from the stored data, using the
    // record's own port to choose the mode.
    if (object > 0 && object == EditedObject() && record != 0) {
        const TextEditRecord* edit = TERecordPtr(record);
        TextModeStub(TextDrawMode(object, edit != nullptr ? edit->drawingPort : 0));
        TEDrawText(nullptr, record, 0);
        return;
    }
    if (object <= 0 || !IsObjectIdInUse(object) || GetObjectRecord(object)->kind != 2)
        return;
    if (!HasExtendedMark(object) && ConvertOldTextObject(object) != 0)
        return;
    // The mark is tested again after a conversion, because everything below reads the data as
    // extended.
    if (!HasExtendedMark(object))
        return;
    if (StoredTextLength(object) <= 0)
        return;
    // Read once, so the closing call is made exactly when the opening one was. The returns above
    // all come before the opening call.
    bool hooked = GetAppGlobalShort(kAppGlobalTextDrawHook) != 0;
    if (hooked)
        TextDrawHookStub(0, object);
    int16_t kind = 0, rotation = 0;
    TextObjectTransform(object, &kind, &rotation);
    RECT box = rect != nullptr ? *rect : WindowBoxOf(object);
    // Raw PostScript text is drawn straight even when a rotation is stored. Kind 0 with 30 degrees
    // turns the port, and kind 1 with 30 degrees goes through the map, which is flipped and then
    // turned by -30.
    if ((kind == kTextTransformNone && rotation == 0) || kind == kTextTransformRawPostScript)
        DrawTextObjectBody(&box, object, static_cast<int16_t>(DocumentPortId()));
    else if (kind == kTextTransformNone)
        DrawRotatedBody(&box, object, rotation);
    else
        DrawFlippedText(&box, object, kind, rotation);
    if (hooked)
        TextDrawHookStub(1, object);
}
