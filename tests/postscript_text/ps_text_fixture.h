// The PostScript stream fixture with fonts: the system font list, the
// document's font table, a font cache on the port, and Ghostscript to render
// what was written when it is installed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/services.h"
#include "document/font_table.h"
#include "document/system_font_list.h"
#include "print/font_scan.h"
#include "print/ps_fonts.h"
#include "print/ps_graphics_state.h"
#include "print/ps_port.h"
#include "render/draw_hooks.h"
#include "render/port_text_state.h"
#include "tests/postscript/ps_fixture.h"
#include "tests/support/temp_dir.h"
#include "win/gdi.h"

class PostScriptFonts : public PostScriptStream {
protected:
    void SetUp() override
    {
        PostScriptStream::SetUp();
        MakeServiceThunk();
        BuildSystemFontList();
        ASSERT_EQ(CreateDocFontTable(), 0);
        memoryDC_ = CreateCompatibleDC(0);
        bitmap_ = CreateBitmap(16, 16, 1, 24, nullptr);
        oldBitmap_ = SelectObject(memoryDC_, bitmap_);
        LendCanvas();
    }
    void TearDown() override
    {
        FreeFontScanLists();
        if (OutputStreamIsOpen())
            DisposePortFontCache();
        DisposeDocFontTable();
        PostScriptStream::TearDown();
        SelectObject(memoryDC_, oldBitmap_);
        DeleteObject(bitmap_);
        DeleteDC(memoryDC_);
        FreeServiceThunk();
    }
    // The stream's port measures and reads glyphs on the canvas, as a job's
    // port does on its memory DC.
    void LendCanvas()
    {
        LivePortProcs()->setDC(memoryDC_);
        NewPortFontCache();
    }
    // The text written so far; the stream starts again empty.
    std::string Take()
    {
        DisposePortFontCache();
        std::string text = PostScriptStream::Take();
        LendCanvas();
        return text;
    }
    HDC memoryDC_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ oldBitmap_ = 0;
    static int16_t FontNumber(const char* name)
    {
        char counted[64] = {};
        counted[0] = static_cast<char>(std::strlen(name));
        std::memcpy(counted + 1, name, std::strlen(name));
        int16_t number = 0;
        GetFontNumber(counted, &number);
        return number;
    }
    // Empty font lists to which the test notes the characters it uses.
    static void BeginFontLists()
    {
        FreeFontScanLists();
        ScanDocumentFonts(nullptr);
    }
};

// A grey page rendered by Ghostscript at 72 dots per inch, y down.
struct RenderedPage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> grey;
    bool Dark(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && grey[y * width + x] < 128; }
    // The bounding box of dark pixels: left, top, right, bottom (exclusive);
    // all 0 when none.
    std::vector<int> Ink() const
    {
        int l = width, t = height, r = 0, b = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (Dark(x, y)) {
                    l = std::min(l, x);
                    t = std::min(t, y);
                    r = std::max(r, x + 1);
                    b = std::max(b, y + 1);
                }
        if (r == 0)
            return {0, 0, 0, 0};
        return {l, t, r, b};
    }
};

inline bool HaveGhostscript()
{
    return std::system("gs --version > /dev/null 2>&1") == 0;
}

// Renders the PostScript text (which must end with showpage) on a page of
// width x height points; false when Ghostscript failed.
inline bool RenderPostScript(const std::string& text, int width, int height, RenderedPage* page,
                             std::string* errors = nullptr)
{
    TempDir dir;
    std::string in = dir.file("page.ps"), out = dir.file("page.pgm"), log = dir.file("log.txt");
    {
        std::ofstream file(in, std::ios::binary);
        file << text;
    }
    std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r72 -g" + std::to_string(width) + "x"
                          + std::to_string(height) + " -sOutputFile=" + out + " " + in + " > " + log + " 2>&1";
    int status = std::system(command.c_str());
    std::ifstream logFile(log, std::ios::binary);
    std::string logText((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    if (errors)
        *errors = logText;
    if (status != 0) {
        if (errors)
            *errors += "status " + std::to_string(status) + " of " + command;
        return false;
    }
    std::ifstream file(out, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    file >> magic;
    // Ghostscript names itself in a comment line after the magic number.
    while (file >> std::ws && file.peek() == '#')
        file.ignore(1 << 16, '\n');
    file >> page->width >> page->height >> maxValue;
    file.get();
    if (magic != "P5" || page->width <= 0 || page->height <= 0) {
        if (errors)
            *errors += "not a grey page: " + magic;
        return false;
    }
    page->grey.resize(static_cast<size_t>(page->width) * page->height);
    file.read(reinterpret_cast<char*>(page->grey.data()), static_cast<std::streamsize>(page->grey.size()));
    return static_cast<bool>(file);
}

// Collects the bytes of draw hook 9.
inline std::string& CollectedPostScript()
{
    static std::string text;
    return text;
}
inline void CollectPostScript(const void* bytes, int32_t count)
{
    if (bytes && count > 0)
        CollectedPostScript().append(static_cast<const char*>(bytes), static_cast<size_t>(count));
}

// The PostScript procedures installed over the render fixture's port, which
// draws into its canvas, with the document's font table and draw hook 9
// collecting what they write.
class PostScriptTextPort : public RenderDocument {
protected:
    int Width() const override { return 300; }
    int Height() const override { return 100; }
    void SetUp() override
    {
        RenderDocument::SetUp();
        MakeServiceThunk();
        BuildSystemFontList();
        ASSERT_EQ(CreateDocFontTable(), 0);
        NewPortFontCache();
        CollectedPostScript().clear();
        LiveDrawHooks()->writeBytes = CollectPostScript;
        ASSERT_EQ(InstallPostScriptProcs(1), 0);
        PSInitGraphicsState();
        Take();
    }
    void TearDown() override
    {
        RemovePostScriptProcs();
        DisposePortFontCache();
        DisposeDocFontTable();
        RenderDocument::TearDown();
        FreeServiceThunk();
    }
    static std::string Take()
    {
        std::string text;
        text.swap(CollectedPostScript());
        return text;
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
    static std::string Program(int16_t font, int16_t face)
    {
        char name[kPSFontNameSize];
        PSFontName(font, face, name);
        return name;
    }
};
