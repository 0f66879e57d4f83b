// A laid-out record for the measuring, drawing and caret tests: lines given
// by hand, their metrics, flags and natural widths taken from the port the
// way the layout stores them, tab placements given by hand.
#pragma once

#include <string>
#include <vector>

#include "render/drawing_session.h"
#include "tests/text_core/text_fixture.h"
#include "text/text_measure.h"
#include "text/text_runs.h"
#include "win/testing/gdi.h"

class TextDrawTest : public TextPortTest {
protected:
    void SetUp() override
    {
        TextPortTest::SetUp();
        // The DC is lent to the port, so drawing sessions keep it.
        LivePortProcs()->setDC(dc_);
        ClearSurface();
    }

    // Fills metrics, flags and widths of the record's lines from the port.
    static void LayOut(RecordBuilder& b)
    {
        TextEditRecord* r = b.record();
        TextLayoutState state{};
        Handle buffer = TELockState(b.handle(), &state);
        r = b.record();
        auto* metrics = static_cast<LineMetrics*>(HLock(r->lineMetrics));
        auto* flags = static_cast<PackedWord*>(HLock(r->lineFlags));
        auto* widths = static_cast<PackedLong*>(HLock(r->lineWidths));
        for (int16_t line = 0; line < r->lineCount; ++line) {
            StyleRunWalker walker;
            TEBeginLineWalk(line, &walker, &state);
            metrics[line] = LineMetrics{walker.lineHeight, walker.ascent};
            int32_t start = TELineStarts(r)[line], end = TELineStarts(r)[line + 1];
            uint16_t f = 0;
            const char* text = state.text;
            if (end > start && text[end - 1] == '\r')
                f |= kLineParagraphEnd;
            int32_t trimmed = TETrimmedLineEnd(&state, line);
            for (int32_t i = start; i < end; ++i) {
                if (text[i] == '\t')
                    f |= kLineHasTab;
                if (text[i] == ' ' && i < trimmed)
                    ++f;
            }
            flags[line] = f;
            state.lineFlags = flags;
        }
        for (int16_t line = 0; line < r->lineCount; ++line) {
            StyleRunWalker walker;
            TEBeginLineWalk(line, &walker, &state);
            widths[line] = TEMeasureLine(&state, line, &walker);
        }
        TEReleaseState(b.handle(), &state, buffer);
        EndDrawingFreeFontCache(state.fontCache);
    }

    // Tab placements {advance, kind}.
    static void Tabs(RecordBuilder& b, const std::vector<TabPlacement>& tabs)
    {
        TextEditRecord* r = b.record();
        SetHandleSize(r->computedTabs, static_cast<int32_t>(tabs.size() * sizeof(TabPlacement)));
        r = b.record();
        std::memcpy(HLock(r->computedTabs), tabs.data(), tabs.size() * sizeof(TabPlacement));
        r->tabCount = static_cast<int32_t>(tabs.size());
    }

    void ClearSurface()
    {
        RECT all = {0, 0, 400, 200};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }

    // Dark pixels (every channel below 128) inside a rectangle.
    int DarkPixels(RECT r)
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                COLORREF c = GetPixel(dc_, x, y);
                if (GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128)
                    ++n;
            }
        }
        return n;
    }

    // The columns that hold a dark pixel between two rows.
    std::vector<bool> InkColumns(int top, int bottom)
    {
        std::vector<bool> ink(400, false);
        for (int x = 0; x < 400; ++x) {
            for (int y = top; y < bottom && !ink[x]; ++y) {
                COLORREF c = GetPixel(dc_, x, y);
                ink[x] = GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128;
            }
        }
        return ink;
    }

    // The first and one past the last inked column, -1 when none.
    std::pair<int, int> InkSpan(int top, int bottom)
    {
        std::vector<bool> ink = InkColumns(top, bottom);
        int first = -1, last = -1;
        for (int x = 0; x < 400; ++x) {
            if (ink[x]) {
                if (first < 0)
                    first = x;
                last = x + 1;
            }
        }
        return {first, last};
    }

    void SavePng(const char* name)
    {
        std::string path = std::string(::testing::TempDir()) + name;
        RECT all = {0, 0, 400, 200};
        WinplatSaveDCPng(dc_, &all, path.c_str());
        if (const char* keep = std::getenv("MARDEL_TEXT_PNG_DIR")) {
            std::string kept = std::string(keep) + "/" + name;
            WinplatSaveDCPng(dc_, &all, kept.c_str());
        }
    }
};
