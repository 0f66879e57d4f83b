// What the frame tests share: a clean window system and, on request, the frame
// made as start-up makes it (classes, frame, accelerators, start-up sequence).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/events.h"
#include "win/types.h"

class FrameTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Registers the classes and creates the frame, hidden; fails the test when
    // InitInstance refuses.
    void MakeFrame();
    HMENU Popup(int16_t menu) const;
    // The state bits of an item (by command id) of a cached pop-up.
    bool Enabled(int16_t menu, UINT id) const;
    bool Checked(int16_t menu, UINT id) const;
    std::string ItemText(int16_t menu, UINT id) const;
    // Runs a pop-up's state update with the given modifier bits.
    void Update(int16_t menu, uint16_t modifiers = 0) const;
    void OpenDocuments(int16_t count);

    HWND frame = 0;
};

HINSTANCE Program();
