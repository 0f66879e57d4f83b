// Shared pieces of the text engine tests: a drawing port over a memory DC at
// 100% (document points are pixels) with the default procedures, a document
// font table whose fonts are known, and a builder that fills a record with
// text, runs, styles and lines.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "basalt/basalt.h"
#include "core/app_globals.h"
#include "core/services.h"
#include "document/font_table.h"
#include "document/system_font_list.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/drawing_session.h"
#include "render/port_procs.h"
#include "text/text_record.h"
#include "win/gdi.h"
#include "win/global_memory.h"
#include "tests/document/object_fixture.h"

// The port, document and font table every text test runs on.
class TextPortTest : public ObjectDocument {
protected:
    void SetUp() override
    {
        ObjectDocument::SetUp();
        MakeServiceThunk();
        BuildSystemFontList();
        previousPort_ = CurrentPort();
        InitPortProcs();
        InitDrawHooks();
        dc_ = CreateCompatibleDC(0);
        bitmap_ = CreateBitmap(400, 200, 1, 24, nullptr);
        oldBitmap_ = SelectObject(dc_, bitmap_);
        OpenDrawPort(&port_, dc_);
        SetCurrentPort(&port_);
        // Lent, so that drawing sessions measure on it instead of a window's.
        LivePortProcs()->setDC(dc_);
        ASSERT_EQ(CreateDocFontTable(), 0);
        mono_ = FontNumber("Courier New");
        sans_ = FontNumber("Arial");
    }
    void TearDown() override
    {
        CloseDrawPort(&port_);
        SetCurrentPort(previousPort_);
        SelectObject(dc_, oldBitmap_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
        DisposeDocFontTable();
        ObjectDocument::TearDown();
        InitBasalt(nullptr);
        FreeServiceThunk();
    }

    static int16_t FontNumber(const char* name)
    {
        char counted[64] = {};
        counted[0] = static_cast<char>(std::strlen(name));
        std::memcpy(counted + 1, name, std::strlen(name));
        int16_t number = 0;
        GetFontNumber(counted, &number);
        return number;
    }

    // The advance of a character of the fixed-pitch font at a size, in
    // points, as the platform measures it.
    int MonoAdvance(int size)
    {
        HFONT font = CreateFont(-size, 0, 0, 0, 400, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Courier New");
        HGDIOBJ old = SelectObject(dc_, font);
        int w = LOWORD(GetTextExtent(dc_, "M", 1));
        SelectObject(dc_, old);
        DeleteObject(font);
        return w;
    }

    DrawPort port_{};
    HDC dc_ = 0;
    int16_t mono_ = 0;
    int16_t sans_ = 0;

private:
    HBITMAP bitmap_ = 0;
    HGDIOBJ oldBitmap_ = 0;
    DrawPort* previousPort_ = nullptr;
};

// A record filled by hand. Styles, runs and lines are replaced whole.
class RecordBuilder {
public:
    explicit RecordBuilder(const std::string& text, RECT box = RECT{0, 0, 200, 100})
    {
        handle_ = TEStyleNew(&box, nullptr);
        if (!handle_)
            return;
        Text(text);
    }
    ~RecordBuilder() { TEDispose(handle_); }
    RecordBuilder(const RecordBuilder&) = delete;
    RecordBuilder& operator=(const RecordBuilder&) = delete;

    Handle handle() const { return handle_; }
    Handle* handleRef() { return &handle_; }
    TextEditRecord* record() const { return TERecordPtr(handle_); }

    void Text(const std::string& text)
    {
        TextEditRecord* r = record();
        SetHandleSize(r->text, static_cast<int32_t>(text.size()));
        std::memcpy(HLock(r->text), text.data(), text.size());
        r->textLength = static_cast<int32_t>(text.size());
        Runs({{0, 0}});
    }

    // Runs as {start, style}; the sentinel is added.
    void Runs(std::initializer_list<StyleRun> runs)
    {
        TextEditRecord* r = record();
        int32_t n = static_cast<int32_t>(runs.size());
        SetHandleSize(r->styleRecord, static_cast<int32_t>(sizeof(TextStyleRecord) + 6 * (n + 1)));
        auto* sr = static_cast<TextStyleRecord*>(HLock(r->styleRecord));
        sr->runCount = static_cast<uint16_t>(n);
        StyleRun* out = TEStyleRuns(sr);
        int i = 0;
        for (const StyleRun& run : runs)
            out[i++] = run;
        out[n] = StyleRun{static_cast<uint32_t>(r->textLength + 1), kStyleRunSentinel};
    }

    void Styles(const std::vector<TextStyle>& styles)
    {
        TextEditRecord* r = record();
        SetHandleSize(r->styleTable, static_cast<int32_t>(sizeof(TextStyle) * styles.size()));
        std::memcpy(HLock(r->styleTable), styles.data(), sizeof(TextStyle) * styles.size());
        static_cast<TextStyleRecord*>(HLock(r->styleRecord))->styleCount = static_cast<uint16_t>(styles.size());
    }

    // Line starts, the last being the end of the last line.
    void Lines(std::initializer_list<int32_t> starts)
    {
        int32_t n = static_cast<int32_t>(starts.size()) - 1;
        SetHandleSize(handle_, kTextEditRecordSize + 4 * (n + 1));
        TextEditRecord* r = record();
        r->lineCount = static_cast<int16_t>(n);
        int i = 0;
        for (int32_t s : starts)
            TELineStarts(r)[i++] = s;
        SetHandleSize(r->lineMetrics, 8 * (n + 1));
        SetHandleSize(r->lineFlags, 2 * (n + 1));
        SetHandleSize(r->lineWidths, 4 * (n + 1));
    }

    void Metrics(std::initializer_list<LineMetrics> lines)
    {
        TextEditRecord* r = record();
        auto* out = static_cast<LineMetrics*>(HLock(r->lineMetrics));
        int i = 0;
        for (const LineMetrics& m : lines)
            out[i++] = m;
    }

    std::string TextNow() const
    {
        TextEditRecord* r = record();
        return std::string(static_cast<const char*>(HLock(r->text)), static_cast<size_t>(r->textLength));
    }
    std::vector<int32_t> LineStartsNow() const
    {
        TextEditRecord* r = record();
        std::vector<int32_t> out;
        for (int i = 0; i <= r->lineCount; ++i)
            out.push_back(TELineStarts(r)[i]);
        return out;
    }
    std::vector<StyleRun> RunsNow() const
    {
        auto* sr = static_cast<TextStyleRecord*>(HLock(record()->styleRecord));
        std::vector<StyleRun> out;
        for (int i = 0; i <= sr->runCount; ++i)
            out.push_back(TEStyleRuns(sr)[i]);
        return out;
    }

private:
    Handle handle_ = 0;
};

// A plain style of a font at a size.
inline TextStyle PlainStyle(int16_t font, int16_t size)
{
    TextStyle s{};
    s.font = font;
    s.size = size;
    s.scaleNumeratorH = s.scaleNumeratorV = s.scaleDenominatorH = s.scaleDenominatorV = 1;
    return s;
}

inline bool SameRuns(const std::vector<StyleRun>& a, std::initializer_list<StyleRun> b)
{
    if (a.size() != b.size())
        return false;
    size_t i = 0;
    for (const StyleRun& run : b) {
        if (a[i].start != run.start || a[i].styleIndex != run.styleIndex)
            return false;
        ++i;
    }
    return true;
}
