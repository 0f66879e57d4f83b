// A document with a canvas, an empty point-edit list and no undo, and paths
// made straight into point editing: the fixture of the point-editing tests.
#pragma once

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "basalt/basalt.h"
#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/basalt_services.h"
#include "core/services.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/undo_record.h"
#include "render/port_procs.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/geometry/point_block.h"
#include "shapes/kinds/object_id_set.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/pointedit/point_edit_mode.h"
#include "tests/editing/editing_fixture.h"
#include "tests/undo/undo_reset.h"
#include "win/testing/gdi.h"

class PointEditTest : public EditingDocument {
protected:
    void SetUp() override
    {
        MakeServiceThunk();
        EditingDocument::SetUp();
        ActiveDocument().pointEditList = nullptr;
        ActiveDocument().undoPointSets = nullptr;
        CreatePointEditList();
        ASSERT_NE(ThePointEditList(), nullptr);
        StartWithoutUndo();
        SetAppGlobalShort(46, -1);
        SetAppGlobalByte(230, 0);
        LivePortProcs()->setDC(canvas().dc());
    }
    void TearDown() override
    {
        FreeUndoRecord();
        ClearPointEditList();
        ClusterDispose(ThePointEditList());
        ActiveDocument().pointEditList = nullptr;
        EditingDocument::TearDown();
        InitBasalt(nullptr);
        FreeServiceThunk();
    }

    static LongPt P(int h, int v) { return LongPt{Pts(v), Pts(h)}; }

    // A path of `kind` through the points, in point editing and selected.
    int16_t MakePath(uint8_t kind, const std::vector<LongPt>& points)
    {
        int16_t id = MakeObject(kind);
        int32_t count = static_cast<int32_t>(points.size());
        EXPECT_EQ(AllocObjectData(id, PointBlockSize(count)), 1);
        auto* data = static_cast<uint8_t*>(GetObjectDataPtr(id));
        PointBlock header{0, static_cast<uint32_t>(count)};
        std::memcpy(data, &header, sizeof header);
        std::memcpy(data + sizeof header, points.data(), points.size() * sizeof(LongPt));
        ObjectRecord* r = GetObjectRecord(id);
        r->penPattern = 0;
        r->fillPattern = 0;
        RecalcPolyOrBezierBounds(id);
        AddToSelection(id);
        EXPECT_EQ(EnterPointEdit(id), 1);
        return id;
    }

    // A curve of three segments from (10, 10) going right in steps of 30,
    // closed back to its start when asked.
    int16_t MakeCurve(bool closed)
    {
        std::vector<LongPt> p = {P(10, 10), P(15, 0),  P(35, 0),  P(40, 10), P(40, 10), P(45, 20),
                                 P(65, 20), P(70, 10), P(70, 10), P(75, 0),  P(85, 0),  P(100, 10)};
        if (closed) {
            p[10] = P(20, 30);
            p[11] = P(10, 10);
        }
        return MakePath(kKindBezier, p);
    }

    static std::vector<int16_t> SelectedPoints(int16_t object)
    {
        std::vector<int16_t> out;
        ObjectIdSet* set = GetSelectedPointSet(object);
        for (int32_t i = 1; set != nullptr && i <= set->GetNumItems(); ++i)
            out.push_back(set->IdAt(i));
        return out;
    }

    std::vector<COLORREF> Pixels()
    {
        std::vector<COLORREF> out;
        for (int y = 0; y < canvas().height(); ++y)
            for (int x = 0; x < canvas().width(); ++x)
                out.push_back(GetPixel(canvas().dc(), x, y));
        return out;
    }
};
