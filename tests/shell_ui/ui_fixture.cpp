// The interaction fixture, built into this program too, and the ruler window
// set-up.
#include "tests/shell_interaction/interaction_fixture.cpp"
#include "tests/shell_interaction/shell_document_fixture.cpp"

#include "tests/shell_ui/ui_fixture.h"

#include "render/view_mapping.h"
#include "shell/document/info_bar.h"
#include "shell/document/rulers.h"

void RulerWindowTest::SetUp()
{
    ShellDocumentTest::SetUp();
    ASSERT_NE(RegisterInfoClass(kInstance), 0);
    ASSERT_NE(RegisterRulerClass(kInstance), 0);
    InitMeasurementUnits();
    WinplatUseRealClock();
    window = NewDocument();
    ASSERT_NE(window, 0);
    ShowRulers(window, 1);
    SetClientSize(window, 500, 400);
    view = GetDlgItem(window, kViewId);
    ASSERT_NE(view, 0);
    gView = view;
    SetAppGlobalShort(6, 1);  // the selection tool
    WinplatTestRunUntilIdle();
}

COLORREF RulerWindowTest::ChildPixel(int id, int x, int y)
{
    POINT p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    ClientToScreen(GetDlgItem(window, id), &p);
    return WinplatTestScreenPixel(p.x, p.y);
}

int RulerWindowTest::RulerX(double points)
{
    return DocToWindowH(static_cast<Fixed>(points * 65536.0)) + 16;
}
