// A small document for the editing tests: the object fixture's document plus a
// drawing port over a white memory canvas at scale 1.0 and origin (0, 0), so
// document points are window pixels.
#pragma once

#include <memory>
#include <vector>

#include "document/selection.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/object_draw_table.h"
#include "render/port_procs.h"
#include "shell/palettes/pattern_brushes.h"
#include "tests/document/object_fixture.h"
#include "tests/gdi/gdi_canvas.h"
#include "win/testing/clock.h"
#include "win/testing/dialog.h"
#include "win/user.h"

inline Fixed Pts(int n)
{
    return static_cast<Fixed>(n) * 65536;
}

class EditingDocument : public ObjectDocument {
protected:
    void SetUp() override
    {
        ObjectDocument::SetUp();
        InitPortProcs();
        InitObjectDrawProcs();
        InitDrawHooks();
        CreateGrayPatternBitmap();
        canvas_ = std::make_unique<Canvas>(120, 120);
        previous_ = CurrentPort();
        OpenDrawPort(&port_, canvas_->dc());
        SetCurrentPort(&port_);
        // The canvas is lent to the port, so drawing sessions keep it.
        LivePortProcs()->setDC(canvas_->dc());
        LivePortProcs()->resetState();
        SetSelectionState(kSelectionNone);
        SetInteractiveEffectActive(false);
    }
    void TearDown() override
    {
        CloseDrawPort(&port_);
        SetCurrentPort(previous_);
        canvas_.reset();
        ObjectDocument::TearDown();
    }

    // A shape of `kind` with bounds (left, top, right, bottom) in points.
    int16_t MakeShape(uint8_t kind, int left, int top, int right, int bottom)
    {
        int16_t id = MakeObject(kind);
        LongRect r{Pts(top), Pts(left), Pts(bottom), Pts(right)};
        SetObjectLongRect(&r, id);
        return id;
    }

    static std::vector<int16_t> SelectedIds()
    {
        std::vector<int16_t> ids;
        for (int16_t i = 0; i < CountSelected(); ++i)
            ids.push_back(GetSelectedObject(i));
        return ids;
    }

    static LongRect BoundsOf(int16_t id)
    {
        LongRect r;
        GetObjectLongRect(&r, id);
        return r;
    }

    Canvas& canvas() { return *canvas_; }

    // The next lock warning is answered with OK; a second after the last one,
    // so that it is shown. The clock stays stopped, so warnings of earlier
    // tests always lie behind.
    static void ExpectLockWarning()
    {
        WinplatAdvanceTestClock(1000);
        WinplatTestPressInNextDialog(IDOK);
    }
    // The last message box said the selection is locked, and none is pending.
    static void CheckLockWarningShown()
    {
        char text[64] = "";
        char caption[64] = "";
        UINT type = 0;
        EXPECT_TRUE(WinplatTestLastMessageBox(text, sizeof text, caption, sizeof caption, &type));
        EXPECT_STREQ(text, "The selection is locked.");
        EXPECT_EQ(WinplatTestPendingDialogPresses(), 0);
    }

    DrawPort port_;

private:
    std::unique_ptr<Canvas> canvas_;
    DrawPort* previous_ = nullptr;
};
