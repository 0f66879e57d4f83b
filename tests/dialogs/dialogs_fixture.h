// What the dialog tests share: a clean window system with the custom dialog
// class registered, dialogs built from templates in memory, and pictures kept
// for looking at (MARDEL_DIALOGS_PNG_DIR names the folder).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "shell/app/interface_drawing.h"
#include "shell/dialogs/fancy_dialog.h"
#include "tests/user/dialog_template_writer.h"
#include "win/testing/clock.h"
#include "win/testing/display.h"
#include "win/testing/gdi.h"
#include "win/user.h"

constexpr BYTE kListBoxClass = 0x83;
constexpr BYTE kComboBoxClass = 0x85;

class DialogsTest : public testing::Test {
protected:
    void SetUp() override
    {
        WinplatTestResetUser();
        WinplatSetTestClock(1000);
        WinplatTestTakeBeeps(nullptr, 0);
        ASSERT_TRUE(RegisterFancyDialogClass(kInstance));
    }
    void TearDown() override
    {
        WinplatTestResetUser();
        WinplatUseRealClock();
    }
    // A modeless dialog of the custom class from the template's items.
    HWND MakeDialog(TemplateWriter& writer, DLGPROC proc, LPARAM param = 0)
    {
        const std::vector<BYTE>& bytes = writer.Bytes();
        HWND dialog = CreateDialogIndirectParam(kInstance, bytes.data(), static_cast<DWORD>(bytes.size()), 0,
                                                proc, param);
        if (dialog != 0) {
            ShowWindow(dialog, SW_SHOWNORMAL);
            WinplatTestRunUntilIdle();
        }
        return dialog;
    }
    static TemplateWriter Writer(int cx = 200, int cy = 120)
    {
        return TemplateWriter(WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT, 10, 10, cx, cy, kFancyDialogClass,
                              "Fancy", 8, "Helv");
    }
    static int Beeps() { return WinplatTestTakeBeeps(nullptr, 0); }
    static void KeepPng(HDC dc, const char* name)
    {
        if (const char* dir = std::getenv("MARDEL_DIALOGS_PNG_DIR"))
            WinplatSaveDCPng(dc, nullptr, (std::string(dir) + "/" + name + ".png").c_str());
    }
    static void KeepScreen(const char* name)
    {
        if (const char* dir = std::getenv("MARDEL_DIALOGS_PNG_DIR"))
            WinplatTestSaveScreen((std::string(dir) + "/" + name + ".png").c_str());
    }
    // The program's own module, which holds the resources.
    const HINSTANCE kInstance = ProgramResourceInstance();
};
