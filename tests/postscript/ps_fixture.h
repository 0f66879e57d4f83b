// A memory output stream around each test: Take() hands back the PostScript
// written since the stream was opened (or since the last Take) as text.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "core/memory.h"
#include "print/output_stream.h"
#include "tests/render_objects/render_fixture.h"

class PostScriptStream : public RenderDocument {
protected:
    void SetUp() override
    {
        RenderDocument::SetUp();
        ASSERT_EQ(OpenMemoryOutputStream(), 0);
    }
    void TearDown() override
    {
        if (OutputStreamIsOpen())
            DisposeHandle(CloseMemoryOutputStream());
        RenderDocument::TearDown();
    }
    // The text written so far; the stream starts again empty.
    static std::string Take()
    {
        Handle block = CloseMemoryOutputStream();
        std::string text;
        if (block) {
            const char* data = static_cast<const char*>(HLock(block));
            text.assign(data, static_cast<size_t>(GetHandleSize(block)));
            DisposeHandle(block);
        }
        EXPECT_EQ(OpenMemoryOutputStream(), 0);
        return text;
    }
};
