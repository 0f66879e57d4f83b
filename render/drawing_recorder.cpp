// The drawing recorder: shape slots that make objects, the stack of recorded
// lists and the nesting of recorders.
#include "render/drawing_recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "basalt/dcluster.h"
#include "basalt/paint_object_data.h"
#include "core/app_globals.h"
#include "core/basalt_services.h"
#include "core/cursors.h"
#include "core/memory.h"
#include "document/fill_patterns.h"
#include "document/groups.h"
#include "document/object_data.h"
#include "document/object_disposal.h"
#include "document/object_helpers.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "render/arrowheads_draw.h"
#include "render/draw_port.h"
#include "render/view_mapping.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/kinds/arc_geometry.h"
#include "shapes/kinds/line_bounds.h"
#include "shapes/kinds/object_arrows.h"
#include "shapes/kinds/object_styles.h"
#include "render/draw_hooks.h"
#include "render/port_text_state.h"
#include "shapes/effects/flip.h"
#include "shapes/effects/rotation.h"
#include "shell/palettes/color_model.h"
#include "text/text_attributes.h"
#include "text/text_edit.h"
#include "text/text_insert.h"
#include "text/text_layout.h"
#include "text/text_record.h"
#include "text/text_selection.h"
#include "text/text_styles.h"
#include "win/gdi.h"
#include "win/global_memory.h"

namespace {

// Turns drawing calls into document objects by putting a substitute procedure table in front of
// the port. BeginDrawingRecorder copies the live table and replaces its shape and text slots, and
// ToggleDrawingRecorder swaps that copy with the live one. A shape slot then creates an object,
// gives it geometry and the port's stroke and colours, and appends its id to the innermost open
// list. EndRecordedObjectList closes that list into one object or disposes of its contents. The
// shared state is gRecorder, whose `last` id links the steps of one slot; nested recorders save
// theirs on a stack and must end innermost first.
constexpr int32_t kVarDrawMode = 3;
constexpr int32_t kVarPenPattern = 4;
constexpr int32_t kVarPenHeight = 36;
constexpr int32_t kVarPenWidth = 37;
constexpr int32_t kVarBackColor = 41;
constexpr int32_t kVarForeColor = 42;
constexpr int32_t kVarArrowEnds = 106;
constexpr int32_t kVarPenWidthFrac = 121;
constexpr int32_t kVarPenHeightFrac = 122;
constexpr int32_t kVarDashIndex = 123;
constexpr int32_t kVarFillPattern = 153;

// Verbs are bit sets, so the attribute code tests them with & and one call can both frame and
// fill. Where the fill bit and the pen-as-fill bit are both set, the fill bit wins.
constexpr int16_t kVerbFrame = 1;
constexpr int16_t kVerbFill = 2;
constexpr int16_t kVerbPenAsFill = 8;
constexpr uint16_t kColorDefinedByRGB = 0x8000;
constexpr int32_t kLineDataBytes = 46;
constexpr int16_t kShrinkToArc = 1; // any direction but 0 shrinks

// The variables UsePortAttributes sets for one InitObjectRecord, in the order
// they are saved.
constexpr int32_t kAttributeVariables[] = {kVarFillPattern, kVarPenWidth, kVarPenHeight, kVarPenPattern,
                                           kVarPenHeightFrac, kVarPenWidthFrac, kVarDrawMode, kVarDashIndex,
                                           kVarArrowEnds, kVarForeColor, kVarBackColor};
// Sizes the save area in Recorder as well, so a variable added to the list above gets its own slot
// there without further change.
constexpr int kAttributeCount = sizeof kAttributeVariables / sizeof kAttributeVariables[0];
// Upper limit on the bytes kept per variable. A variable wider than this would be saved and
// restored only in its first 8 bytes.
constexpr int kMaxVariableBytes = 8;

// What a nested recorder must put aside of the outer one. The attribute save area is not part of
// it, because that holds data only between a save and the restore that follows it.
struct RecorderState {
    PortProcTable* table;
    DCluster* lists;
    int16_t toggles;
    int16_t collect;
    int16_t last;
};

// State of the innermost recorder. `table` is whichever table is not live at the moment: the
// recorder's own while `toggles` is even, the displaced one while it is odd. `lists` is a stack of
// handles to arrays of 16-bit ids, `states` a stack of outer recorders, and `last` the id most
// recently made, 0 or less after a failure.
struct Recorder {
    PortProcTable* table = nullptr;
    int16_t toggles = 0;
    int16_t collect = 0;
    int16_t last = 0;
    DCluster* lists = nullptr;
    DCluster* states = nullptr;
    uint8_t saved[kAttributeCount][kMaxVariableBytes] = {};
};

Recorder gRecorder;

// Stores the low bytes of the value, lowest first, in as many bytes as the variable has, up to 4.
// A one-byte variable given 0x0180 therefore holds 0x80. A variable without an address is left out
// silently.
void SetVariable(int32_t index, int32_t value)
{
    uint8_t* bytes = AppGlobalAddress(index);
    uint16_t size = AppGlobalSize(index);
    for (uint16_t i = 0; bytes && i < size && i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// A variable's value, sign-extended from its width.
int32_t GetVariable(int32_t index)
{
    const uint8_t* bytes = AppGlobalAddress(index);
    uint16_t size = AppGlobalSize(index);
    if (!bytes || size == 0)
        return 0;
    // A byte comes back signed, so 0x80 reads as -128. Callers that keep a fraction in a byte have
    // to mask the result with 0xFF to get 128.
    if (size == 1)
        return static_cast<int8_t>(bytes[0]);
    // Wider variables are read from their first two bytes, so a value beyond the 16-bit range does
    // not survive a SetVariable and GetVariable round trip.
    int16_t value;
    std::memcpy(&value, bytes, 2);
    return value;
}

void SetColorVariable(int32_t index, const RGBColor& color)
{
    uint8_t* bytes = AppGlobalAddress(index);
    // The colour is written whole or not at all; a variable too small for an RGBColor keeps its
    // old content.
    if (bytes && AppGlobalSize(index) >= sizeof color)
        std::memcpy(bytes, &color, sizeof color);
}

// A pattern's document index, its bits registered when it has none.
int16_t PatternIndex(const PortPattern& pattern)
{
    if (pattern.index == kPatternGivenBits)
        return FindOrAddPattern(pattern.bits);
    return pattern.index;
}

int16_t SolidPatternIndex()
{
    static const uint8_t solid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    return FindOrAddPattern(solid);
}

// Step 1 and 2 of the common frame: a new object of `kind` with the port's
// attributes; 0 when no id could be had.
int16_t NewRecordedObject(int16_t kind, int16_t verb)
{
    int16_t object = NewObjectId();
    // Stored before the test, so a failed allocation also replaces the previous id and
    // GetLastRecordedObject does not report an older shape as this one.
    gRecorder.last = object;
    if (object <= 0)
        return 0;
    // The application's own attribute variables are borrowed for the length of InitObjectRecord
    // and put back straight after. The two calls must stay paired around it, since there is a
    // single save area.
    UsePortAttributes(verb, 1);
    InitObjectRecord(kind, object);
    UsePortAttributes(verb, 0);
    return object;
}

// Last step of a slot, run when the object is complete. With collecting switched off the object
// still exists and can be had through GetLastRecordedObject, but no list owns it.
void Collect(int16_t object)
{
    if (gRecorder.collect)
        AddRecordedObject(object);
}

// For slots that fail after the id was made. They call it before Collect, so no recorded list is
// left holding the id of a disposed object.
void DiscardRecordedObject(int16_t object)
{
    DisposeObject(object);
    gRecorder.last = 0;
}

void SetBounds(int16_t object, const LongRect* rect)
{
    LongRect bounds;
    LongRectToFixedRect(rect, &bounds);
    SetObjectLongRect(&bounds, object);
}

// Degrees of the arc slots' radians: 0 radians at 3 o'clock counter-clockwise
// becomes 90 degrees measured clockwise from 12 o'clock; truncated. A negative
// extent is turned round (true when it was).
bool ArcDegrees(Fixed start, Fixed extent, int16_t* startDegrees, int16_t* extentDegrees)
{
    // Worked example: start 0 and extent 102944 (a quarter turn as Fixed) give 90 and -90 degrees.
    // The negative extent moves the start to 90 - 90 = 0 and becomes 90, so the same arc now runs
    // clockwise from 12 to 3 o'clock, and the result is true. The start is not brought into 0 to
    // 359, so it can come out negative.
    const long double perRadian = 180.0L / 3.14159265358979323846264338327950288L;
    long double s = 90.0L - static_cast<long double>(start) / 65536.0L * perRadian;
    long double e = -static_cast<long double>(extent) / 65536.0L * perRadian;
    *startDegrees = static_cast<int16_t>(std::trunc(s));
    *extentDegrees = static_cast<int16_t>(std::trunc(e));
    // In the turn below the start has to move first, while the extent is still negative; negating
    // the extent first would shift the start the wrong way.
    if (*extentDegrees >= 0)
        return false;
    *startDegrees = static_cast<int16_t>(*startDegrees + *extentDegrees);
    *extentDegrees = static_cast<int16_t>(-*extentDegrees);
    return true;
}

// The points of a path slot copied into the new object's data as a block.
bool StoreRecordedPoints(int16_t object, const PointBlock* points)
{
    int32_t n = BlockCount(points);
    // One 8-byte slot more than there are points: slot 0 holds the block header with the count,
    // and the points follow from slot 1. Three points take 32 bytes.
    if (AllocObjectData(object, (n + 1) * 8) <= 0)
        return false;
    auto* data = static_cast<uint8_t*>(GetObjectDataPtr(object));
    if (!data)
        return false;
    PointBlock header = {0, static_cast<uint32_t>(n)};
    std::memcpy(data, &header, sizeof header);
    const LongPt* source = BlockPoints(points);
    // Indexing starts at 1 on both sides, so point i of the source lands at byte 8 * i of the
    // data, just behind the header.
    for (int32_t i = 1; i <= n; ++i) {
        LongPt point = source[i];
        LongPt mapped;
        LongPtToFixedPoint(&mapped, &point);
        std::memcpy(data + 8 * i, &mapped, sizeof mapped);
    }
    return true;
}

enum class PathKind { Polygon, Smooth, Bezier };

// Shared body of the polygon, smooth polygon and Bezier slots. A smooth polygon is an ordinary
// polygon object with the smoothed flag set; a Bezier path has a kind of its own and its own
// bounds calculation.
void RecordPath(int16_t verb, const PointBlock* points, PathKind kind)
{
    // The ceiling on the count keeps the byte size (n + 1) * 8 well inside an int32_t: 0x00FFFFFF
    // points need 0x08000000 bytes. A call refused here leaves `last` as it was.
    if (!points || points->count > 0x00FFFFFF)
        return;
    // A single cubic segment needs four points. Clearing `last` tells a caller who asks for the id
    // that this call made nothing.
    if (kind == PathKind::Bezier && BlockCount(points) < 4) {
        gRecorder.last = 0;
        return;
    }
    int16_t object = NewRecordedObject(kind == PathKind::Bezier ? kKindBezier : kKindPolygon, verb);
    if (!object)
        return;
    if (!StoreRecordedPoints(object, points)) {
        DiscardRecordedObject(object);
        return;
    }
    DrawPort* port = CurrentPort();
    ObjectRecord* record = GetObjectRecord(object);
    if (port->fillRule == 1)
        record->flags |= kObjectWindingFill;
    if (kind == PathKind::Smooth)
        record->flags |= kObjectSmoothed;
    ApplyRecordedStrokeAndColors(verb, port->dashOn, port->arrowsOn);
    // Bounds come after the points, flags, dash and arrows are in place, so they are worked out
    // from the finished object.
    if (kind == PathKind::Bezier)
        RecalcBezierBounds(object);
    else
        RecalcPathBounds(object);
    Collect(object);
}

// Rectangles and ovals differ only in their kind. Arrows are passed as 0 because a closed outline
// has no ends to carry them, whatever the port says.
void RecordBoxShape(uint8_t kind, int16_t verb, const LongRect* rect)
{
    if (!rect)
        return;
    int16_t object = NewRecordedObject(kind, verb);
    if (!object)
        return;
    SetBounds(object, rect);
    ApplyRecordedStrokeAndColors(verb, CurrentPort()->dashOn, 0);
    Collect(object);
}

// Add answers the new count; the cluster did not grow when the count stayed.
template <typename T>
bool AppendToCluster(DCluster* cluster, T* item)
{
    // The count is taken before and after because the cluster copies raw bytes and is asked here
    // only whether it grew by exactly one item.
    int32_t before = ClusterGetNumItems(cluster);
    ClusterAdd(cluster, reinterpret_cast<signed char*>(item));
    return ClusterGetNumItems(cluster) == before + 1;
}

// The handle of list n (1-based) of the list stack.
Handle ListAt(int32_t n)
{
    // Preset to 0, which the callers test for, so an entry that can't be fetched shows up as no
    // list.
    Handle list = 0;
    ClusterGetObject(gRecorder.lists, n, reinterpret_cast<signed char*>(&list));
    return list;
}

} // namespace

// Recorder ------------------------------------------------------------------

PortProcTable* BeginDrawingRecorder(int16_t reset)
{
    PortProcTable* live = LivePortProcs();
    if (!live)
        return nullptr;
    bool madeStates = false;
    // A table here means a recorder is already open. Its state is pushed before anything is
    // overwritten, and `madeStates` remembers whether the stack was created in this call, so that
    // a failure can undo exactly that much.
    if (gRecorder.table) {
        if (!gRecorder.states) {
            gRecorder.states = NewCluster(static_cast<int16_t>(sizeof(RecorderState)), 1);
            if (!gRecorder.states)
                return nullptr;
            madeStates = true;
        }
        RecorderState state = {gRecorder.table, gRecorder.lists, gRecorder.toggles, gRecorder.collect,
                               gRecorder.last};
        if (!AppendToCluster(gRecorder.states, &state)) {
            if (madeStates) {
                ClusterDispose(gRecorder.states);
                gRecorder.states = nullptr;
            }
            return nullptr;
        }
    }
    auto* table = static_cast<PortProcTable*>(NewPtr(sizeof(PortProcTable)));
    if (!table) {
        // The recorder globals stay as they were: the state pushed comes off.
        if (gRecorder.table && gRecorder.states)
            ClusterRemove(gRecorder.states, ClusterGetNumItems(gRecorder.states));
        if (madeStates) {
            ClusterDispose(gRecorder.states);
            gRecorder.states = nullptr;
        }
        return nullptr;
    }
    // A new recorder starts switched off and with no lists. The outer recorder's lists are out of
    // reach until EndDrawingRecorder brings them back.
    gRecorder.toggles = 0;
    gRecorder.lists = nullptr;
    // Starting from a copy keeps slots that aren't replaced below working as before. When an outer
    // recorder is switched on, the live table copied here is that recorder's own.
    std::memcpy(static_cast<void*>(table), live, sizeof *table);
    gRecorder.table = table;
    table->line = RecordLine;
    table->rect = RecordRect;
    table->roundRect = RecordRoundRect;
    table->oval = RecordOval;
    table->arc = RecordArcOfOval;
    table->arcNormalized = RecordArc;
    table->polygon = RecordPolygon;
    table->smoothPolygon = RecordSmoothPolygon;
    table->bezierPath = RecordBezierPath;
    table->drawText = RecordText;
    table->drawTextAtPen = RecordTextAtPen;
    table->drawPixMap = RecordPixMap;
    table->drawArrowhead = RecorderDrawArrowhead;
    // The wedge slot shares the arc procedure: both arrive with the box of the full oval and need
    // it cut down to the arc.
    table->wedge = RecordArcOfOval;
    if (reset)
        table->resetState = RecorderResetState;
    // Runs while the new table is not yet live. RecorderResetState therefore sets arrows, dash and
    // fill rule through the table live at this moment. With `reset` 0 the procedure copied from
    // the live table runs instead.
    table->resetState();
    gRecorder.collect = 1;
    return table;
}

// An odd number of swaps means the recorder's table is the live one.
bool DrawingRecorderIsOn()
{
    return gRecorder.table && (gRecorder.toggles & 1);
}

// Swaps the live table with the stored one, so a second call restores the first state exactly.
// Routines that need the recorder briefly look at the parity first and toggle back only if they
// did the switching.
void ToggleDrawingRecorder()
{
    if (!gRecorder.table)
        return;
    ++gRecorder.toggles;
    PortProcTable* live = LivePortProcs();
    SetLivePortProcs(gRecorder.table);
    gRecorder.table = live;
}

void EndDrawingRecorder()
{
    if (!gRecorder.table)
        return;
    // Must come before the disposal. While the recorder is on, `table` is the displaced table and
    // the recorder's own is live; freeing it in that state would destroy the wrong one and leave
    // the port drawing through the recorder.
    if (gRecorder.toggles & 1)
        ToggleDrawingRecorder();
    DisposePtr(gRecorder.table);
    gRecorder.table = nullptr;
    gRecorder.toggles = 0;
    // Lists still open are dropped as id arrays only. The objects they name stay in the document.
    if (gRecorder.lists) {
        int32_t n = ClusterGetNumItems(gRecorder.lists);
        for (int32_t i = 1; i <= n; ++i)
            if (Handle list = ListAt(i))
                DisposeHandle(list);
        ClusterDispose(gRecorder.lists);
        gRecorder.lists = nullptr;
    }
    if (!gRecorder.states)
        return;
    // An outer recorder comes back with its own table, lists, parity and last id. The emptied
    // stack is kept after the last pop and goes when the outermost recorder ends and finds no
    // entries.
    int32_t n = ClusterGetNumItems(gRecorder.states);
    if (n > 0) {
        RecorderState state = {};
        ClusterGetObject(gRecorder.states, n, reinterpret_cast<signed char*>(&state));
        gRecorder.table = state.table;
        gRecorder.lists = state.lists;
        gRecorder.toggles = state.toggles;
        gRecorder.collect = state.collect;
        gRecorder.last = state.last;
        ClusterRemove(gRecorder.states, n);
        return;
    }
    ClusterDispose(gRecorder.states);
    gRecorder.states = nullptr;
}

int16_t GetLastRecordedObject()
{
    return gRecorder.last;
}

// Takes effect for the objects that follow. BeginDrawingRecorder sets it to 1, and ending a nested
// recorder brings back the outer value.
void SetRecorderCollects(int16_t on)
{
    gRecorder.collect = on;
}

// Recorded lists -------------------------------------------------------------

void BeginRecordedObjectList()
{
    if (!gRecorder.lists) {
        // Entries are 4 bytes, the size of one Handle, which is also what ListAt and
        // ClusterSetObject move in and out.
        gRecorder.lists = NewCluster(4, 1);
        if (!gRecorder.lists)
            return;
    }
    // The list starts with no bytes; its length in ids is always half the size of the handle, so
    // no separate count is kept.
    Handle list = NewHandle(0, GMEM_MOVEABLE);
    if (!list)
        return;
    if (!AppendToCluster(gRecorder.lists, &list))
        DisposeHandle(list);
}

// Appends the id to the innermost list. The answer is 0 both on success and when no list is open;
// anything else is the error of resizing the handle, and then the id was not added.
int16_t AddRecordedObject(int16_t id)
{
    if (!gRecorder.lists)
        return 0;
    int32_t n = ClusterGetNumItems(gRecorder.lists);
    if (n < 1)
        return 0;
    Handle list = ListAt(n);
    if (!list)
        return 0;
    int32_t size = GetHandleSize(list);
    // SetHandleSize gets the address of the handle and may change it, which is why the entry in
    // the stack is written back at the end.
    int16_t error = SetHandleSize(&list, size + 2);
    if (error != 0)
        return error;
    auto* ids = static_cast<uint8_t*>(HLock(list));
    std::memcpy(ids + size, &id, 2);
    GlobalUnlock(static_cast<HGLOBAL>(list));
    ClusterSetObject(gRecorder.lists, n, reinterpret_cast<signed char*>(&list));
    return 0;
}

int16_t CountRecordedObjectLists()
{
    return gRecorder.lists ? static_cast<int16_t>(ClusterGetNumItems(gRecorder.lists)) : 0;
}

// With `group` set, two or more objects become a container, a single one is returned as it is, and
// an empty list gives 0. With `group` 0 the recording is thrown away with its objects.
int16_t EndRecordedObjectList(int16_t group)
{
    if (!gRecorder.lists)
        return 0;
    int32_t n = ClusterGetNumItems(gRecorder.lists);
    // No list is open but the empty stack is still there, since closing the last list leaves it in
    // place. It is released here; otherwise EndDrawingRecorder does it.
    if (n < 1) {
        ClusterDispose(gRecorder.lists);
        gRecorder.lists = nullptr;
        return 0;
    }
    Handle list = ListAt(n);
    int32_t m = list ? GetHandleSize(list) / 2 : 0;
    auto IdAt = [list](int32_t i) {
        int16_t id = 0;
        std::memcpy(&id, static_cast<uint8_t*>(HLock(list)) + 2 * i, 2);
        GlobalUnlock(static_cast<HGLOBAL>(list));
        return id;
    };
    int16_t result = 0;
    // A container for a single object would add nothing, so grouping starts at two. Bounds are
    // recalculated once, after the last insertion, not for each child.
    if (m > 0 && group && m >= 2) {
        int16_t c = NewObjectId();
        if (c > 0 && InitObjectRecord(kKindContainer, c) == 0) {
            for (int32_t i = 0; i < m; ++i) {
                InsertObject(c, IdAt(i), 1);
                SpinBusyCursor();
            }
            RecalcGroupBounds(c);
            result = c;
        } else {
            // A failed recording leaves nothing behind.
            for (int32_t i = 0; i < m; ++i)
                DisposeObject(IdAt(i));
            if (c > 0)
                DisposeObject(c);
        }
    } else if (m == 1 && group) {
        result = IdAt(0);
    } else if (m > 0) {
        for (int32_t i = 0; i < m; ++i)
            DisposeObject(IdAt(i));
    }
    // The closing list has to leave the stack before the result is added, because
    // AddRecordedObject writes to the top entry. With two lists open and three ids in the inner
    // one, the outer list gains one entry, the container, and not the three.
    ClusterRemove(gRecorder.lists, n);
    if (result != 0 && group && n >= 2)
        AddRecordedObject(result);
    if (list)
        DisposeHandle(list);
    return result;
}

// Attributes -------------------------------------------------------------------

void UsePortAttributes(int16_t verb, int16_t save)
{
    if (!save) {
        for (int i = 0; i < kAttributeCount; ++i)
            if (uint8_t* bytes = AppGlobalAddress(kAttributeVariables[i]))
                std::memcpy(bytes, gRecorder.saved[i],
                            std::min<uint16_t>(AppGlobalSize(kAttributeVariables[i]), kMaxVariableBytes));
        return;
    }
    for (int i = 0; i < kAttributeCount; ++i)
        if (const uint8_t* bytes = AppGlobalAddress(kAttributeVariables[i]))
            std::memcpy(gRecorder.saved[i], bytes,
                        std::min<uint16_t>(AppGlobalSize(kAttributeVariables[i]), kMaxVariableBytes));
    // Saving is done before the port is looked at, so the matching restore is valid even when
    // there is no port.
    DrawPort* port = CurrentPort();
    if (!port)
        return;
    SetVariable(kVarDrawMode, port->penMode);
    Fixed width = ScaleDocH(port->penWidth);
    Fixed height = ScaleDocV(port->penHeight);
    // A Fixed width is split into whole points and 256ths. A width of 1.5 is 0x00018000 and gives
    // 1 and 0x80; RecorderResetState joins them again as 1 * 65536 + 128 * 256.
    SetVariable(kVarPenWidth, width >> 16);
    SetVariable(kVarPenWidthFrac, (width >> 8) & 0xFF);
    SetVariable(kVarPenHeight, height >> 16);
    SetVariable(kVarPenHeightFrac, (height >> 8) & 0xFF);
    // Dash and arrows start at 0 here because ApplyRecordedStrokeAndColors puts the port's own on
    // the finished object.
    SetVariable(kVarDashIndex, 0);
    SetVariable(kVarArrowEnds, 0);
    SetColorVariable(kVarForeColor, LoadPortField<ColorStruct>(&port->foreColor).rgb);
    SetColorVariable(kVarBackColor, LoadPortField<ColorStruct>(&port->backColor).rgb);
    PortPattern fill = LoadPortField<PortPattern>(&port->fillPattern);
    PortPattern pen = LoadPortField<PortPattern>(&port->penPattern);
    if (verb & kVerbFill)
        SetVariable(kVarFillPattern, PatternIndex(fill));
    else if (verb & kVerbPenAsFill)
        SetVariable(kVarFillPattern, PatternIndex(pen));
    else
        SetVariable(kVarFillPattern, 0);
    if (verb & kVerbFrame) {
        SetVariable(kVarPenPattern, PatternIndex(pen));
        return;
    }
    // Without the frame bit the object gets no outline: the four size variables are cleared again,
    // overriding what was set from the port above.
    SetVariable(kVarPenWidth, 0);
    SetVariable(kVarPenHeight, 0);
    SetVariable(kVarPenWidthFrac, 0);
    SetVariable(kVarPenHeightFrac, 0);
    SetVariable(kVarPenPattern, SolidPatternIndex());
}

// Works on gRecorder.last and not on an id passed in, so it has to follow NewRecordedObject with
// no other object made in between. Dash and arrows need both the frame bit and their argument;
// colours are set in either case.
void ApplyRecordedStrokeAndColors(int16_t verb, int16_t dash, int16_t arrows)
{
    int16_t object = gRecorder.last;
    DrawPort* port = CurrentPort();
    if (object <= 0 || !port || !IsObjectIdInUse(object))
        return;
    if (verb & kVerbFrame) {
        if (dash) {
            DashRecord record = LoadPortField<DashRecord>(&port->dash);
            SetObjectDash(object, &record);
        }
        if (arrows) {
            ArcArrowSetting setting = {LoadPortField<ArrowRecord>(&port->arrows), port->arrowEnds};
            SetObjectArrows(object, &setting);
        }
    }
    ColorStruct fore = LoadPortField<ColorStruct>(&port->foreColor);
    ColorStruct back = LoadPortField<ColorStruct>(&port->backColor);
    // When both colours are given by RGB their values go straight into the record. If either
    // isn't, both are handed over as whole structures, flags included.
    if ((fore.flags & kColorDefinedByRGB) && (back.flags & kColorDefinedByRGB)) {
        ObjectRecord* record = GetObjectRecord(object);
        std::memcpy(record->foreColor, &fore.rgb, sizeof fore.rgb);
        std::memcpy(record->backColor, &back.rgb, sizeof back.rgb);
        return;
    }
    SetObjectColors(object, reinterpret_cast<const uint8_t*>(&fore), reinterpret_cast<const uint8_t*>(&back));
}

// Recorder procedures ----------------------------------------------------------

void RecorderResetState()
{
    DrawPort* port = CurrentPort();
    PortProcTable* procs = LivePortProcs();
    if (!port || !procs)
        return;
    PortPattern fill = LoadPortField<PortPattern>(&port->fillPattern);
    PortPattern pen = LoadPortField<PortPattern>(&port->penPattern);
    fill.index = static_cast<int16_t>(GetVariable(kVarFillPattern));
    pen.index = static_cast<int16_t>(GetVariable(kVarPenPattern));
    StorePortField(&port->fillPattern, fill);
    StorePortField(&port->penPattern, pen);
    // The mask undoes the sign extension of GetVariable. Without it a stored fraction of 0x80
    // would take half a point off instead of adding it.
    port->penHeight = GetVariable(kVarPenHeight) * 65536 + (GetVariable(kVarPenHeightFrac) & 0xFF) * 256;
    port->penWidth = GetVariable(kVarPenWidth) * 65536 + (GetVariable(kVarPenWidthFrac) & 0xFF) * 256;
    port->penMode = static_cast<int16_t>(GetVariable(kVarDrawMode));
    RGBColor fore = {}, back = {};
    if (const uint8_t* f = AppGlobalAddress(kVarForeColor))
        std::memcpy(&fore, f, sizeof fore);
    if (const uint8_t* b = AppGlobalAddress(kVarBackColor))
        std::memcpy(&back, b, sizeof back);
    ColorStruct foreColor = {}, backColor = {};
    ColorSpecFromRGB(&fore, &foreColor);
    ColorSpecFromRGB(&back, &backColor);
    StorePortField(&port->foreColor, foreColor);
    StorePortField(&port->backColor, backColor);
    // Switched through the table and not written into the port, so the live procedures get to act
    // on the change.
    procs->setArrowsOn(0);
    procs->setDashOn(0);
    procs->setFillRule(0);
}

void RecordLine(const LongPt* a, const LongPt* b)
{
    if (!a || !b)
        return;
    int16_t object = NewRecordedObject(kKindLine, kVerbFrame);
    if (!object)
        return;
    if (AllocObjectData(object, kLineDataBytes) <= 0 || !GetObjectDataPtr(object)) {
        DiscardRecordedObject(object);
        return;
    }
    auto* data = static_cast<uint8_t*>(GetObjectDataPtr(object));
    // The data is cleared because the slot writes only the end points; the remaining bytes must
    // not hold leftovers.
    std::memset(data, 0, kLineDataBytes);
    LongPt first = *a, second = *b, p, q;
    LongPtToFixedPoint(&p, &first);
    LongPtToFixedPoint(&q, &second);
    // The first point goes in as top and left, the second as bottom and right, without sorting.
    // The rectangle may be upside down, and that is what keeps the direction of the line, which
    // one-sided arrows depend on.
    LongRect ends = {p.v, p.h, q.v, q.h};
    RECT whole, fraction;
    SplitLongRect(&ends, &whole, &fraction);
    std::memcpy(data, &whole, sizeof whole);
    std::memcpy(data + 8, &fraction, sizeof fraction);
    DrawPort* port = CurrentPort();
    ApplyRecordedStrokeAndColors(kVerbFrame, port->dashOn, port->arrowsOn);
    RecalcLineBounds(object);
    Collect(object);
}

void RecordRect(int16_t verb, const LongRect* rect)
{
    RecordBoxShape(kKindRectangle, verb, rect);
}

void RecordOval(int16_t verb, const LongRect* rect)
{
    RecordBoxShape(kKindOval, verb, rect);
}

void RecordRoundRect(int16_t verb, const LongRect* rect, Fixed ovalWidth, Fixed ovalHeight)
{
    if (!rect)
        return;
    int16_t object = NewRecordedObject(kKindRoundRect, verb);
    if (!object)
        return;
    SetBounds(object, rect);
    // The sign is dropped before the shift, since a mirrored scale can make the size negative. In
    // this order -2.5 gives 2; shifting first would give -3. The height is the first argument to
    // SetObjectRadius.
    int16_t h = static_cast<int16_t>(std::abs(ScaleDocV(ovalHeight)) >> 16);
    int16_t v = static_cast<int16_t>(std::abs(ScaleDocH(ovalWidth)) >> 16);
    SetObjectRadius(h, v, object);
    ApplyRecordedStrokeAndColors(verb, CurrentPort()->dashOn, 0);
    Collect(object);
}

// Takes a box that already fits the arc. RecordArcOfOval is the entry for the box of the whole
// oval and ends up here.
void RecordArc(int16_t verb, const LongRect* rect, Fixed start, Fixed extent)
{
    if (!rect)
        return;
    int16_t object = NewRecordedObject(kKindArc, verb);
    if (!object)
        return;
    int16_t s, e;
    DrawPort* port = CurrentPort();
    if (ArcDegrees(start, extent, &s, &e)) {
        // A turned arc has its arrow at the other end. The exclusive-or swaps 1 and 2 and leaves
        // the higher bits alone; 0 and 3 are the same from both sides. This must precede
        // ApplyRecordedStrokeAndColors, which reads the ends from the port.
        int16_t ends = port->arrowEnds;
        // Start and end change places.
        if (port->arrowsOn && ((ends & 3) == 1 || (ends & 3) == 2))
            port->arrowEnds = static_cast<int16_t>(ends ^ 3);
    }
    SetBounds(object, rect);
    // For an arc the two radius values carry the start angle and the extent, in whole degrees.
    SetObjectRadius(s, e, object);
    ApplyRecordedStrokeAndColors(verb, port->dashOn, port->arrowsOn);
    Collect(object);
}

void RecordArcOfOval(int16_t verb, const LongRect* oval, Fixed start, Fixed extent)
{
    if (!oval)
        return;
    int16_t s, e;
    // The degrees are needed here only to shrink the box; RecordArc gets the original radians and
    // converts them again, so the exchange of arrow ends happens once.
    ArcDegrees(start, extent, &s, &e);
    LongRect copy = *oval;
    ArcBounds(s, e, &copy, kShrinkToArc);
    RecordArc(verb, &copy, start, extent);
}

void RecordPolygon(int16_t verb, const PointBlock* points)
{
    RecordPath(verb, points, PathKind::Polygon);
}

void RecordSmoothPolygon(int16_t verb, const PointBlock* points)
{
    RecordPath(verb, points, PathKind::Smooth);
}

void RecordBezierPath(int16_t verb, const PointBlock* points)
{
    RecordPath(verb, points, PathKind::Bezier);
}

// Stores the image block as the object's data and then corrects three header fields in the stored
// copy. The image must be one contiguous block of header, colour table and pixels, because `size`
// bytes from its start are handed over.
void RecordPixMap(int16_t verb, const LongRect* rect, const PaintObjectData* image)
{
    if (!rect || !image)
        return;
    int16_t object = NewObjectId();
    gRecorder.last = object;
    if (object <= 0)
        return;
    // The header as the image is stored: its colour count, row bytes and the
    // offset of its pixels, from its BITMAPINFOHEADER.
    PaintObjectData header = *image;
    const BITMAPINFOHEADER& info = header.info;
    // An explicit colour count is used as given. Otherwise it follows from the depth: 8 bits give
    // 256 entries, and 24 bits have no table. The mask keeps the shift below 16.
    if (info.biClrUsed != 0)
        header.colorCount = static_cast<uint16_t>(info.biClrUsed & 0xFFFF);
    else
        header.colorCount = info.biBitCount == 24 ? 0 : static_cast<uint16_t>(1u << (info.biBitCount & 15));
    // Rows are padded to 4 bytes. A 24-bit image 10 pixels wide needs 240 bits, and (240 + 31) /
    // 32 * 4 gives 32 bytes.
    int64_t rowBytes = (static_cast<int64_t>(info.biWidth) * info.biBitCount + 31) / 32 * 4;
    header.rowBytes = static_cast<uint16_t>(rowBytes);
    header.bitsOffset = 4u * header.colorCount + kPaintHeaderSize;
    // Computed in 64 bits so that large dimensions can't wrap before the range test below. The row
    // size is cut to 16 bits as in the stored header, so both describe the same layout.
    int64_t size = static_cast<int64_t>(info.biHeight) * static_cast<uint16_t>(rowBytes) + header.bitsOffset;
    UsePortAttributes(verb, 1);
    InitObjectRecord(kKindPaint, object);
    UsePortAttributes(verb, 0);
    SetBounds(object, rect);
    if (size <= 0 || size > 0x7FFFFFFF
        || SetObjectData(object, const_cast<PaintObjectData*>(image), static_cast<int32_t>(size)) < 0) {
        DiscardRecordedObject(object);
        return;
    }
    // Object data is only 2-byte aligned: the fields are written by copy.
    if (auto* stored = static_cast<uint8_t*>(GetObjectDataPtr(object))) {
        std::memcpy(stored + offsetof(PaintObjectData, bitsOffset), &header.bitsOffset, 4);
        std::memcpy(stored + offsetof(PaintObjectData, rowBytes), &header.rowBytes, 2);
        std::memcpy(stored + offsetof(PaintObjectData, colorCount), &header.colorCount, 2);
    }
    Collect(object);
}

Fixed RecorderDrawArrowhead(const LongPt* from, const LongPt* tip, LongRect* bounds)
{
    return PortDrawArrowhead(from, tip, bounds);
}

// Recorded text: drawn text becomes text objects through the text engine.

namespace {

constexpr int32_t kVarSkipInteractiveSteps = 20;
// Equal to the frame and fill bits together, so the text object takes the port's fill pattern and
// keeps the pen's size and pattern.
constexpr int16_t kVerbTextAttributes = 3;        // UsePortAttributes: as for text
constexpr int32_t kStyleModeWhole = 0x0050000F;   // font, face, size, colour; set whole
constexpr int32_t kStyleModeInsert = 0x0010000F;  // the same for inserted characters
// The text object being built between BeginRecordedText and EndRecordedText, 0 when there is none.
// Its edit session stays open all that time.
int16_t gOpenText = 0;

// The port's text attributes as a style of the text engine.
TextStyle PortTextStyle(bool fixScale)
{
    DrawPort* port = CurrentPort();
    TextStyle style{};
    style.font = port->textFont;
    style.face = static_cast<uint8_t>(port->textFace & 0xFF);
    style.size = port->textSize;
    style.color = RGBColor{port->foreColor.rgb.red, port->foreColor.rgb.green, port->foreColor.rgb.blue};
    int16_t numer[2] = {port->textScaleNumer[0], port->textScaleNumer[1]};
    int16_t denom[2] = {port->textScaleDenom[0], port->textScaleDenom[1]};
    // Applies where both parts of a pair are 0, which stands for a scale that was never set; it
    // becomes 1, giving no scaling. A pair with one zero is passed on unchanged.
    if (fixScale) {
        if (numer[0] == 0 && numer[1] == 0)
            numer[0] = numer[1] = 1;
        if (denom[0] == 0 && denom[1] == 0)
            denom[0] = denom[1] = 1;
    }
    style.scaleNumeratorH = numer[0];
    style.scaleNumeratorV = numer[1];
    style.scaleDenominatorH = denom[0];
    style.scaleDenominatorV = denom[1];
    return style;
}

// The engine's justification for the port's alignment code (9, 10 and 11
// become -1, 0 and 1).
int16_t EngineAlignment(int16_t textAlign)
{
    return static_cast<int16_t>(textAlign >= 9 ? textAlign - 10 : textAlign);
}

// Width and height of the edited text's box, whole points.
void EditedBoxSize(Fixed* width, Fixed* height)
{
    *width = *height = 0;
    // Reads the record of the running edit, so it has to be called after TECalText and before
    // EndTextEdit.
    const TextEditRecord* r = TERecordPtr(TEGlobalRecord());
    if (!r)
        return;
    *width = static_cast<Fixed>(r->destination.right - r->destination.left) << 16;
    *height = static_cast<Fixed>(r->destination.bottom - r->destination.top) << 16;
}

// The port's mirror, when its matrix has one, as a flip of the text.
void MirrorLikePort(int16_t object)
{
    DrawPort* port = CurrentPort();
    if (!port->rotationOn)
        return;
    TransformMatrix m;
    std::memcpy(&m, &port->rotation, sizeof m);
    Fixed det = FixMul(m.m00, m.m11) - FixMul(m.m01, m.m10);
    // A negative determinant is what tells a mirror from a rotation: a half turn has both diagonal
    // terms negative but a positive determinant. The test also protects the square roots below, as
    // a column of zeros would make the determinant 0.
    if (det >= 0)
        return;
    double m00 = m.m00, m10 = m.m10, m11 = m.m11, m01 = m.m01;
    // Only the signs of the two quotients count. With m00 = -1 and m11 = 1 the determinant is -1,
    // `a` is negative and `d` positive, so flip code 0 is used.
    double a = m00 / std::sqrt(m00 * m00 + m10 * m10);
    double d = m11 / std::sqrt(m11 * m11 + m01 * m01);
    if (a < 0)
        FlipTextObject(object, d < 0 ? 2 : 0);
    else if (d < 0)
        FlipTextObject(object, 1);
}

} // namespace

void RecordText(Fixed angle, const LongPt*, const LongPt* position, int16_t count, const char* text)
{
    if (!position || !text)
        return;
    // The recorder has to be on so that the live drawTextAtPen is the recorder's. While a recorded
    // text is open that slot is AppendRecordedText, and the string joins the open text.
    bool toggled = (gRecorder.toggles & 1) == 0;
    if (toggled)
        ToggleDrawingRecorder();
    LongPt mapped;
    LongPtToFixedPoint(&mapped, position);
    CurrentPort()->penLocation = mapped;
    LivePortProcs()->drawTextAtPen(count, text);
    if (angle != 0 && gRecorder.last > 0) {
        // The text turns about its own position.
        LongRect frame{mapped.v - (10 << 16), mapped.h - (10 << 16), mapped.v + (10 << 16), mapped.h + (10 << 16)};
        // The frame is a square of 20 points centred on the position, which makes the position its
        // centre. The angle loses its fraction.
        RotateObjectBy(gRecorder.last, static_cast<int16_t>(angle >> 16), &frame);
    }
    if (toggled)
        ToggleDrawingRecorder();
}

// Makes a finished text object from one string: the string runs through a complete edit session,
// the resulting box is measured, and the object is then placed relative to the pen by the
// alignment code.
void RecordTextAtPen(int16_t count, const char* text)
{
    int16_t object = NewRecordedObject(kKindText, kVerbTextAttributes);
    if (!object || !text || count < 0)
        return;
    GetObjectRecord(object)->param2 = 1;
    bool toggled = (gRecorder.toggles & 1) == 0;
    if (toggled)
        ToggleDrawingRecorder();
    DrawPort* port = CurrentPort();
    TextStyle style = PortTextStyle(true);
    LiveDrawHooks()->beginSession();
    // Horizontal scale in the high word, vertical in the low word, so 1 and 1 give 0x00010001. The
    // cast stops a negative vertical value from spreading into the high word.
    int32_t numerator = (style.scaleNumeratorH << 16) | static_cast<uint16_t>(style.scaleNumeratorV);
    int32_t denominator = (style.scaleDenominatorH << 16) | static_cast<uint16_t>(style.scaleDenominatorV);
    SetTextStyleScaled(port->textSize, port->textFont, port->textFace, numerator, denominator);
    Fixed width = 0, height = 0;
    if (BeginTextEdit(object) > 0) {
        int16_t kept = GetAppGlobalShort(kAppGlobalLayoutSuppressed);
        // Layout is held back while text, style and alignment are set, then done once by TECalText
        // after the old setting is back.
        SetAppGlobalShort(kAppGlobalLayoutSuppressed, 1);
        SetAppGlobalShort(kVarSkipInteractiveSteps, 1);
        // The TE calls take the address of the handle, so they can replace it; the local copy is
        // passed along from call to call.
        Handle record = TEGlobalRecord();
        TESetText(text, count, &record);
        TESetSelection(0, count + 1, &record);
        TESetStyle(kStyleModeWhole, &style, 0, &record);
        TESetAlignment(EngineAlignment(port->textAlign), record);
        SetAppGlobalShort(kAppGlobalLayoutSuppressed, kept);
        TECalText(&record);
        EditedBoxSize(&width, &height);
        EndTextEdit();
        SetTextStyleScaled(port->textSize, port->textFont, port->textFace, numerator, denominator);
        SetAppGlobalShort(kVarSkipInteractiveSteps, 0);
    }
    port = CurrentPort();
    TEXTMETRIC metrics{};
    HDC dc = LoadPortField<HDC>(&port->dc);
    if (dc)
        GetTextMetrics(dc, &metrics);
    Fixed ascent = static_cast<Fixed>(metrics.tmAscent) << 16;
    LongPt pen = port->penLocation;
    Fixed penTop = pen.v - ascent;
    Fixed left, top;
    // Codes -1, 0 and 1 take the pen as the baseline, so the top lies one ascent higher; 9, 10 and
    // 11 take it as the top itself. With the pen at h 200 and v 100, an ascent of 12 and a width
    // of 60, code 1 gives left 170 and top 88, and code 11 gives left 170 and top 100.
    switch (port->textAlign) {
    case 0: left = pen.h; top = penTop; break;
    case 1: left = pen.h - width / 2; top = penTop; break;
    case -1: left = pen.h - width; top = penTop; break;
    case 10: left = pen.h; top = pen.v; break;
    case 11: left = pen.h - width / 2; top = pen.v; break;
    case 9: left = pen.h - width; top = pen.v; break;
    default: {
        LongRect bounds;
        GetObjectLongRect(&bounds, object);
        left = bounds.left;
        top = bounds.top;
        break;
    }
    }
    LiveDrawHooks()->endSession();
    // The id is tested again because the object may be gone once the edit has ended. Bounds are
    // set before the flip, so the mirror acts on the text in its final place.
    if (IsObjectIdInUse(object)) {
        LongRect bounds{top, left, top + height, left + width};
        SetObjectLongRect(&bounds, object);
        MirrorLikePort(object);
    }
    if (toggled)
        ToggleDrawingRecorder();
    if (IsObjectIdInUse(object))
        Collect(object);
}

// Opens one text object that collects several strings. It must be called with the recorder
// switched off, since only then is gRecorder.table the recorder's own table, whose slot is
// redirected below; EndRecordedText needs the same. A second call while a text is open does
// nothing.
void BeginRecordedText(int16_t flag)
{
    if (gOpenText != 0 || !gRecorder.table)
        return;
    int16_t object = NewObjectId();
    if (object <= 0)
        return;
    UsePortAttributes(kVerbTextAttributes, 1);
    InitObjectRecord(kKindText, object);
    UsePortAttributes(kVerbTextAttributes, 0);
    if (flag)
        GetObjectRecord(object)->param2 = 1;
    if (BeginTextEdit(object) <= 0) {
        DisposeObject(object);
        return;
    }
    // Set only after the edit has started, so a failed start leaves no open text and the normal
    // text slot in place.
    gOpenText = object;
    gRecorder.table->drawTextAtPen = AppendRecordedText;
}

// Adds a string to the open text in the port's current style, so font, size or colour can change
// between calls. The style goes in before the insertion because it is meant for the characters
// that come next.
void AppendRecordedText(int16_t count, const char* text)
{
    if (gOpenText == 0 || !text || count < 0)
        return;
    TextStyle style = PortTextStyle(false);
    int16_t kept = GetAppGlobalShort(kAppGlobalLayoutSuppressed);
    SetAppGlobalShort(kAppGlobalLayoutSuppressed, 1);
    Handle record = TEGlobalRecord();
    TESetStyle(kStyleModeInsert, &style, 0, &record);
    TEInsert(text, count, &record);
    SetAppGlobalShort(kAppGlobalLayoutSuppressed, kept);
    TECalText(&record);
}

// Ends the edit, places the text against the anchor's top left corner and collects it. The id is
// the return value; it is not stored in gRecorder.last. Answers 0 when no text was open or the
// object didn't outlive the edit.
int16_t EndRecordedText(const LongRect* anchor)
{
    int16_t object = gOpenText;
    if (object == 0)
        return 0;
    DrawPort* port = CurrentPort();
    Handle record = TEGlobalRecord();
    TESetAlignment(port->textAlign, record);
    SetAppGlobalShort(kVarSkipInteractiveSteps, 1);
    TECalText(&record);
    Fixed width = 0, height = 0;
    EditedBoxSize(&width, &height);
    EndTextEdit();
    SetAppGlobalShort(kVarSkipInteractiveSteps, 0);
    // Without an anchor the text is placed relative to the origin.
    LongRect a{};
    if (anchor)
        LongRectToFixedRect(anchor, &a);
    // The anchor's left edge is the reference for the alignment. For an edge at 100 and a width of
    // 40, the box starts at 100, at 80 when centred (1) and at 60 when it ends there (-1).
    Fixed left = a.left;
    if (port->textAlign == -1)
        left = a.left - width;
    else if (port->textAlign == 1)
        left = a.left - width / 2;
    // Cleared and the slot restored before the test below, so that even a text that vanished
    // leaves the recorder ready for the next one.
    gOpenText = 0;
    if (gRecorder.table)
        gRecorder.table->drawTextAtPen = RecordTextAtPen;
    if (!IsObjectIdInUse(object))
        return 0;
    LongRect bounds{a.top, left, a.top + height, left + width};
    SetObjectLongRect(&bounds, object);
    Collect(object);
    return object;
}
