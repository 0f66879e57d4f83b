// A full redraw of a generated 10,000-object document (rectangles, ovals,
// polygons, Bezier curves, lines with arrowheads and dashes) into a 1920x1080
// memory surface through the drawing driver, beside cairo drawing the same
// shapes without antialiasing into an image surface of the same size.
#include <cmath>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#include <cairo.h>

#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/memory.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_fields.h"
#include "document/object_table.h"
#include "render/document_draw.h"
#include "render/draw_hooks.h"
#include "render/object_draw_table.h"
#include "render/port_procs.h"
#include "shapes/geometry/point_block.h"
#include "shapes/kinds/arrowheads.h"
#include "shapes/kinds/line_objects.h"
#include "shapes/kinds/object_styles.h"
#include "shell/palettes/pattern_brushes.h"
#include "win/gdi.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kObjects = 10000;
constexpr uint8_t kSolid = 254;

Fixed Fx(int n)
{
    return static_cast<Fixed>(n) * 65536;
}

// The shapes both sides draw, generated once.
struct Shape {
    uint8_t kind;
    int left, top, right, bottom;
    std::vector<std::pair<int, int>> points; // polygons, curves, lines
    bool filled;
    int pen;
    bool dashed;
    bool arrows;
    uint8_t r, g, b;
};

std::vector<Shape> Generate()
{
    uint32_t seed = 12345;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    std::vector<Shape> shapes;
    for (int i = 0; i < kObjects; ++i) {
        Shape s = {};
        static const uint8_t kinds[] = {kKindRectangle, kKindOval, kKindPolygon, kKindBezier, kKindLine};
        s.kind = kinds[i % 5];
        int w = 10 + next(110), h = 10 + next(110);
        s.left = next(kWidth - w);
        s.top = next(kHeight - h);
        s.right = s.left + w;
        s.bottom = s.top + h;
        s.filled = s.kind != kKindLine && s.kind != kKindBezier && next(3) != 0;
        s.pen = 1 + next(3);
        s.dashed = s.kind == kKindLine && next(2) == 0;
        s.arrows = s.kind == kKindLine && next(2) == 0;
        s.r = static_cast<uint8_t>(next(256));
        s.g = static_cast<uint8_t>(next(256));
        s.b = static_cast<uint8_t>(next(256));
        if (s.kind == kKindPolygon)
            s.points = {{s.left, s.bottom}, {s.left + w / 2, s.top}, {s.right, s.bottom},
                        {s.left + w / 4, s.top + h / 2}, {s.left, s.bottom}};
        else if (s.kind == kKindBezier)
            s.points = {{s.left, s.bottom}, {s.left + w / 3, s.top}, {s.right - w / 3, s.top}, {s.right, s.bottom}};
        else if (s.kind == kKindLine)
            s.points = {{s.left, s.top}, {s.right, s.bottom}};
        shapes.push_back(s);
    }
    return shapes;
}

// A fresh document holding the shapes in one layer.
void BuildDocument(const std::vector<Shape>& shapes)
{
    std::memset(ActiveDocumentState(), 0, kDocumentStateSize);
    SetAppGlobalShort(37, 1);
    SetAppGlobalShort(36, 1);
    SetAppGlobalShort(3, 8);
    SetAppGlobalShort(97, -1);
    SetAppGlobalShort(75, -1);
    SetAppGlobalShort(46, -1);
    SetObjectTableHandle(NewHandle(2 * 86, GMEM_MOVEABLE | GMEM_ZEROINIT));
    SetObjectCapacity(2);
    SetObjectCount(2);
    SetDataBlockTableHandle(NewHandle(0, GMEM_MOVEABLE));
    Handle layers = NewHandle(sizeof(LayerRecord), GMEM_MOVEABLE | GMEM_ZEROINIT);
    SetLayerTableHandle(layers);
    SetLayerCount(1);
    auto* layer = static_cast<LayerRecord*>(HLock(layers));
    layer->objectList = NewHandle(0, GMEM_MOVEABLE);
    layer->entries = 1;
    layer->active = 1;
    layer->layerFlags = 1;
    SetCurrentLayer(-1);
    SelectLayer(0);
    MakeCurrentObjectTable();
    InitObjectRecord(kKindContainer, kSelectionObject);

    DashRecord dash = {};
    dash.count = 2;
    dash.lengths[0] = Fx(8);
    dash.lengths[1] = Fx(4);
    for (const Shape& s : shapes) {
        int16_t id = NewObjectId();
        InitObjectRecord(s.kind, id);
        int32_t size = 0;
        if (s.kind == kKindLine)
            size = kLineDashOffset;
        else if (!s.points.empty())
            size = PointBlockSize(static_cast<int32_t>(s.points.size()));
        if (size > 0)
            AllocObjectData(id, size);
        if (s.kind == kKindLine) {
            LineData line = {};
            line.h1 = static_cast<int16_t>(s.points[0].first);
            line.v1 = static_cast<int16_t>(s.points[0].second);
            line.h2 = static_cast<int16_t>(s.points[1].first);
            line.v2 = static_cast<int16_t>(s.points[1].second);
            line.arrows = kBuiltInArrowStyles[1];
            WriteLineData(&line, static_cast<uint8_t*>(GetObjectDataPtr(id)));
            if (s.dashed)
                SetLineDash(id, &dash);
        } else if (!s.points.empty()) {
            std::vector<uint8_t> bytes(static_cast<size_t>(size));
            PointBlock header = {0, static_cast<uint32_t>(s.points.size())};
            std::memcpy(bytes.data(), &header, sizeof header);
            size_t at = sizeof header;
            for (auto [h, v] : s.points) {
                LongPt p = {Fx(v), Fx(h)};
                std::memcpy(bytes.data() + at, &p, sizeof p);
                at += sizeof p;
            }
            std::memcpy(GetObjectDataPtr(id), bytes.data(), bytes.size());
        }
        LongRect b = {Fx(s.top), Fx(s.left), Fx(s.bottom), Fx(s.right)};
        SetObjectLongRect(&b, id);
        ObjectRecord* r = GetObjectRecord(id);
        r->fillPattern = s.filled ? kSolid : 0;
        r->penPattern = kSolid;
        r->penWidth = static_cast<int8_t>(s.pen);
        r->penHeight = static_cast<int8_t>(s.pen);
        r->penWidthFrac = 0;
        r->penHeightFrac = 0;
        r->drawMode = 8;
        r->flags = 0;
        r->colorPair = 0;
        if (s.kind == kKindLine)
            r->param2 = static_cast<int16_t>((s.dashed ? kLineDashed : 0) | (s.arrows ? kLineArrowAtSecond : 0));
        uint16_t fore[3] = {static_cast<uint16_t>(s.r * 257), static_cast<uint16_t>(s.g * 257),
                            static_cast<uint16_t>(s.b * 257)};
        uint16_t back[3] = {65535, 65535, 65535};
        SetObjectForeRGB(id, fore);
        SetObjectBackRGB(id, back);
    }
    SaveLayerObjectList(0);
}

void BM_RedrawDocument(benchmark::State& state)
{
    static std::vector<Shape> shapes = Generate();
    InitPortProcs();
    InitObjectDrawProcs();
    InitDrawHooks();
    CreateGrayPatternBitmap();
    BuildDocument(shapes);
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(kWidth, kHeight, 1, 24, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    DrawPort port;
    DrawPort* previous = CurrentPort();
    OpenDrawPort(&port, dc);
    SetCurrentPort(&port);
    LivePortProcs()->setDC(dc);
    RECT all = {0, 0, kWidth, kHeight};
    for (auto _ : state) {
        DrawDocumentLayers(&all, 1);
        benchmark::ClobberMemory();
    }
    state.counters["objects"] = kObjects;
    CloseDrawPort(&port);
    SetCurrentPort(previous);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}
BENCHMARK(BM_RedrawDocument)->Unit(benchmark::kMillisecond);

void CairoArrowhead(cairo_t* cr, double x1, double y1, double x2, double y2, double size)
{
    double a = std::atan2(y2 - y1, x2 - x1);
    cairo_move_to(cr, x2, y2);
    cairo_line_to(cr, x2 - size * std::cos(a - 0.4), y2 - size * std::sin(a - 0.4));
    cairo_line_to(cr, x2 - size * std::cos(a + 0.4), y2 - size * std::sin(a + 0.4));
    cairo_close_path(cr);
    cairo_fill(cr);
}

void BM_CairoSameShapes(benchmark::State& state)
{
    static std::vector<Shape> shapes = Generate();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    const double dash[2] = {8, 4};
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (const Shape& s : shapes) {
            cairo_set_source_rgb(cr, s.r / 255.0, s.g / 255.0, s.b / 255.0);
            cairo_set_line_width(cr, s.pen);
            double w = s.right - s.left, h = s.bottom - s.top;
            switch (s.kind) {
            case kKindRectangle:
                cairo_rectangle(cr, s.left, s.top, w, h);
                break;
            case kKindOval:
                cairo_save(cr);
                cairo_translate(cr, s.left + w / 2, s.top + h / 2);
                cairo_scale(cr, w / 2, h / 2);
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                cairo_restore(cr);
                break;
            case kKindPolygon:
                cairo_move_to(cr, s.points[0].first, s.points[0].second);
                for (size_t i = 1; i < s.points.size(); ++i)
                    cairo_line_to(cr, s.points[i].first, s.points[i].second);
                cairo_close_path(cr);
                break;
            case kKindBezier:
                cairo_move_to(cr, s.points[0].first, s.points[0].second);
                cairo_curve_to(cr, s.points[1].first, s.points[1].second, s.points[2].first, s.points[2].second,
                               s.points[3].first, s.points[3].second);
                break;
            default:
                cairo_move_to(cr, s.points[0].first, s.points[0].second);
                cairo_line_to(cr, s.points[1].first, s.points[1].second);
                break;
            }
            if (s.filled)
                cairo_fill_preserve(cr);
            if (s.dashed)
                cairo_set_dash(cr, dash, 2, 0);
            cairo_stroke(cr);
            if (s.dashed)
                cairo_set_dash(cr, nullptr, 0, 0);
            if (s.arrows)
                CairoArrowhead(cr, s.points[0].first, s.points[0].second, s.points[1].first, s.points[1].second,
                               8 + 2 * s.pen);
        }
        cairo_surface_flush(surface);
        benchmark::ClobberMemory();
    }
    state.counters["objects"] = kObjects;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoSameShapes)->Unit(benchmark::kMillisecond);

} // namespace
