/*
 * Keeps the feedback of a drag: two alignment lines, a special cursor, and the flags that say
 * whether feedback applies. A drag starts it with ResetTrackFeedback or EnsureTrackFeedback and
 * closes it with the matching end call, which restores the cursor and removes the lines. The state
 * lives in gFeedback, with the anchor kept in the shared track state. The lines are drawn so that
 * a second drawing removes them, so each stored line must match what is on screen.
 */
#include "shell/document/track_feedback.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/cursors.h"
#include "document/document_windows.h"
#include "document/drawing_area.h"
#include "document/guides_view.h"
#include "document/snapping.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shell/palettes/color_model.h"
#include "win/user_input.h"
#include "win/user_window.h"

namespace {

constexpr int32_t kVarCurrentTool = 6;
constexpr int32_t kVarMode = 29;
constexpr int32_t kVarTextEdited = 46;
constexpr int16_t kTextTool = 2;
constexpr int16_t kPaintMode = 30;
constexpr int16_t kNotXorMode = 10;
constexpr uint16_t kFeedbackGrey = 0x7F7F;

// While shown is true, from and to are the exact ends on screen and must not change without an
// erase first.
struct FeedbackLine {
    bool shown;
    LongPt from;
    LongPt to;
};

struct FeedbackState {
    bool on;
    // Tells feedback started by EnsureTrackFeedback from feedback started by an explicit reset;
    // EndAutoTrackFeedback ends only the former.
    bool startedByEnsure;
    int16_t extraFlag;
    int16_t object;
    bool suppressed;
    bool cursorShown;
    FeedbackLine lines[2];
};

FeedbackState gFeedback{};

// The point (-1, -1) stands for no point: as a reference it removes that line, as the pointer it
// removes both.
bool IsNoPoint(const LongPt& p)
{
    return p.h == -1 && p.v == -1;
}

bool SamePoint(const LongPt& a, const LongPt& b)
{
    return a.h == b.h && a.v == b.v;
}

// XOR drawing: the same call shows and removes a line.
void DrawFeedbackLine(const FeedbackLine& line)
{
    // A line without length is skipped when shown and again when erased, so the two drawings still
    // balance.
    if (SamePoint(line.from, line.to))
        return;
    PortProcTable* procs = LivePortProcs();
    DrawPort* port = CurrentPort();
    DrawHookTable* hooks = LiveDrawHooks();
    if (!procs || !port || !hooks)
        return;
    hooks->beginSession();
    procs->resetState();
    RGBColor grey{kFeedbackGrey, kFeedbackGrey, kFeedbackGrey};
    ColorStruct fore{};
    ColorSpecFromRGB(&grey, &fore);
    ColorStruct back = LoadPortField<ColorStruct>(&port->backColor);
    // The port's own pattern and background are kept and only the foreground becomes grey. This
    // changes the pen, which is why ShowAlignmentLines saves and restores it.
    PortPattern pen = LoadPortField<PortPattern>(&port->penPattern);
    procs->setPenPatternIndexAndColors(pen.index, &fore, &back);
    procs->setPenMode(kNotXorMode);
    procs->line(&line.from, &line.to);
    hooks->endSession();
}

void EraseLine(FeedbackLine& line)
{
    if (!line.shown)
        return;
    DrawFeedbackLine(line);
    line.shown = false;
}

// Moves line `index` to run from `reference` to `to`, drawing only when it
// changed.
void PlaceLine(int index, const LongPt& reference, const LongPt& to)
{
    FeedbackLine& line = gFeedback.lines[index];
    if (IsNoPoint(reference)) {
        EraseLine(line);
        return;
    }
    // An unchanged line is left alone, so small pointer moves do not make it flicker.
    if (line.shown && SamePoint(line.from, reference) && SamePoint(line.to, to))
        return;
    // The old line has to be erased while its stored ends are still the drawn ones; only then are
    // the new ends stored and drawn.
    EraseLine(line);
    line.from = reference;
    line.to = to;
    DrawFeedbackLine(line);
    line.shown = true;
}

bool InsideDrawingArea(const LongPt& p)
{
    RECT window;
    GetDrawingAreaRect(&window);
    LongRect area;
    RectToLongRect(&window, &area);
    // The right and bottom edges are outside, so a pointer exactly on area.right shows no lines.
    return p.h >= area.left && p.h < area.right && p.v >= area.top && p.v < area.bottom;
}

struct SavedPen {
    int16_t mode;
    PortPattern pattern;
    ColorStruct fore;
    ColorStruct back;
};

bool SavePen(SavedPen* saved)
{
    DrawPort* port = CurrentPort();
    // Without a port nothing is saved, and the caller must then skip RestorePen.
    if (!port)
        return false;
    saved->mode = LoadPortField<int16_t>(&port->penMode);
    saved->pattern = LoadPortField<PortPattern>(&port->penPattern);
    saved->fore = LoadPortField<ColorStruct>(&port->foreColor);
    saved->back = LoadPortField<ColorStruct>(&port->backColor);
    return true;
}

void RestorePen(const SavedPen& saved)
{
    PortProcTable* procs = LivePortProcs();
    if (!procs)
        return;
    procs->setPenPatternAndColors(saved.pattern.bits, &saved.fore, &saved.back);
    procs->setPenMode(saved.mode);
}

} // namespace

void ResetTrackFeedback()
{
    // The lines and the cursor flag are left untouched, because they record what is still on
    // screen and are needed to take it away.
    gFeedback.on = true;
    gFeedback.startedByEnsure = false;
    gFeedback.extraFlag = 0;
    gFeedback.suppressed = false;
    gFeedback.object = 0;
    GetTrackState().anchorSet = false;
}

int16_t EnsureTrackFeedback()
{
    // Returns 1 when feedback was already running, which leaves its owner in charge, and 0 when it
    // was started here.
    if (gFeedback.on)
        return 1;
    ResetTrackFeedback();
    gFeedback.startedByEnsure = true;
    return 0;
}

void SetTrackObject(int16_t object)
{
    gFeedback.object = object;
}

int16_t GetTrackObject()
{
    return gFeedback.object;
}

int16_t GetTrackFeedbackFlag()
{
    return gFeedback.extraFlag;
}

int16_t GetTrackAnchor(LongPt* out)
{
    const TrackState& track = GetTrackState();
    // The anchor is copied even when it is not set, so callers must check the result before using
    // it.
    if (out)
        *out = track.anchor;
    return track.anchorSet ? 1 : 0;
}

int16_t TrackFeedbackApplies()
{
    // Feedback needs to be on and not suppressed, with a tool other than text, no paint mode, the
    // edited-text global at -1 and an open document. One failing condition is enough for 0.
    if (!gFeedback.on || gFeedback.suppressed)
        return 0;
    if (GetAppGlobalShort(kVarCurrentTool) == kTextTool || GetAppGlobalShort(kVarMode) == kPaintMode)
        return 0;
    if (GetAppGlobalShort(kVarTextEdited) != -1 || OpenDocumentCount() == 0)
        return 0;
    return 1;
}

void SetTrackFeedbackCursor(HCURSOR cursor)
{
    if (!TrackFeedbackApplies())
        return;
    // The spin is suspended only on the first change of a drag, so the single resume in
    // RestoreTrackCursor balances it however often the shape changes.
    if (!gFeedback.cursorShown) {
        SuspendCursorSpin();
        gFeedback.cursorShown = true;
    }
    SetCursorShape(cursor);
}

void RestoreTrackCursor()
{
    if (!gFeedback.cursorShown)
        return;
    gFeedback.cursorShown = false;
    ResumeCursorSpin();
    HWND view = GetActiveViewWindow();
    POINT p{0, 0};
    // The pointer is read in screen coordinates and converted to the view's, then packed with x in
    // the low word and y in the high word.
    GetCursorPos(&p);
    if (view)
        ScreenToClient(view, &p);
    SetToolCursor(static_cast<int32_t>(MAKELONG(p.x, p.y)));
}

int16_t IsTrackCursorShown()
{
    return gFeedback.cursorShown ? 1 : 0;
}

void ShowAlignmentLines(LongPt pointer, LongPt a, LongPt b)
{
    SavedPen saved{};
    bool havePen = SavePen(&saved);
    DrawHookTable* hooks = LiveDrawHooks();
    if (hooks)
        hooks->beginSession();
    if (!IsNoPoint(pointer) && InsideDrawingArea(pointer)) {
        PlaceLine(0, a, LongPt{pointer.v, a.h});
        PlaceLine(1, b, LongPt{b.v, pointer.h});
    } else {
        EraseAlignmentLines();
    }
    if (hooks)
        hooks->endSession();
    // The pen goes back after the session has ended, so the caller continues with the mode,
    // pattern and colours it had.
    if (havePen)
        RestorePen(saved);
}

void EraseAlignmentLines()
{
    EraseLine(gFeedback.lines[0]);
    EraseLine(gFeedback.lines[1]);
}

void EndTrackFeedback()
{
    // Cursor and lines are undone from their own shown flags, so calling this when nothing is
    // shown draws nothing.
    RestoreTrackCursor();
    EraseAlignmentLines();
    gFeedback.on = false;
    gFeedback.startedByEnsure = false;
    gFeedback.extraFlag = 0;
    gFeedback.suppressed = false;
    gFeedback.object = 0;
    GetTrackState().anchorSet = false;
}

void EndAutoTrackFeedback()
{
    if (gFeedback.on && gFeedback.startedByEnsure)
        EndTrackFeedback();
}

void SuppressTrackFeedback()
{
    // Only the answer of TrackFeedbackApplies changes; lines or a cursor already showing stay
    // until they are erased or restored.
    gFeedback.suppressed = true;
}

void ResumeTrackFeedback()
{
    gFeedback.suppressed = false;
}

int16_t IsTrackFeedbackSuppressed()
{
    return gFeedback.suppressed ? 1 : 0;
}
