// The minimal document of ObjectDocument, with its data scratch handle and a
// drawing port made current:
// over no device context (measuring only), or over a test's own surface. Shape
// and path objects are made with given bounds or points.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "document/document_state.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "tests/document/object_fixture.h"
#include "tests/shapes/blocks.h"

class PortDocument : public ObjectDocument {
protected:
    void SetUp() override
    {
        ObjectDocument::SetUp();
        InitPortProcs();
        previous_ = CurrentPort();
        OpenDrawPort(&port_, portDC_);
        port_.dcBorrowed = portDC_ ? 1 : 0;
        SetCurrentPort(&port_);
        LivePortProcs()->resetState();
        SetObjectDataScratchHandle(NewHandle(0, GMEM_MOVEABLE));
    }
    void TearDown() override
    {
        WinplatResetMemoryTesting();
        DisposeHandle(ObjectDataScratchHandle());
        SetObjectDataScratchHandle(0);
        CloseDrawPort(&port_);
        SetCurrentPort(previous_);
        DisposeHandle(TheDocumentState().arrowheadTable);
        ObjectDocument::TearDown();
    }

    // A shape with the bounds (left, top, right, bottom).
    int16_t MakeShape(uint8_t kind, double left, double top, double right, double bottom)
    {
        int16_t id = MakeObject(kind);
        LongRect r = {F(top), F(left), F(bottom), F(right)};
        SetObjectLongRect(&r, id);
        return id;
    }
    int16_t MakePath(uint8_t kind, const std::vector<LongPt>& points, uint16_t flags = 0)
    {
        int16_t id = MakeObject(kind);
        Handle block = MakeBlock(points);
        EXPECT_EQ(SetObjectData(id, HLock(block), GetHandleSize(block)), 1);
        DisposeHandle(block);
        GetObjectRecord(id)->flags |= flags;
        return id;
    }
    static LongRect BoundsOf(int16_t id)
    {
        LongRect r;
        GetObjectLongRect(&r, id);
        return r;
    }

    HDC portDC_ = 0;  // set before SetUp to draw into a surface
    DrawPort port_;

private:
    DrawPort* previous_ = nullptr;
};
