// Rendering a generated PostScript page with Ghostscript and reading the
// pixels back, for the tests that check what the generator draws. The tests
// skip themselves where Ghostscript is not installed.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/draw_hooks.h"
#include "print/page_grid.h"
#include "tests/postscript_port/file_text.h"
#include "tests/support/temp_dir.h"

constexpr const char* kGhostscript = "/usr/bin/gs";

inline bool GhostscriptInstalled()
{
    return access(kGhostscript, X_OK) == 0;
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// A binary PPM (P6, 8-bit channels) read into rows of pixels.
class Pixmap {
public:
    bool Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::string magic;
        int maxValue = 0;
        in >> magic;
        SkipComments(in);
        in >> width_;
        SkipComments(in);
        in >> height_;
        SkipComments(in);
        in >> maxValue;
        in.get();
        if (!in || magic != "P6" || maxValue != 255 || width_ <= 0 || height_ <= 0)
            return false;
        bytes_.resize(static_cast<size_t>(width_) * height_ * 3);
        in.read(reinterpret_cast<char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
        return static_cast<size_t>(in.gcount()) == bytes_.size();
    }
    Rgb At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return {-1, -1, -1};
        const uint8_t* p = &bytes_[(static_cast<size_t>(y) * width_ + x) * 3];
        return {p[0], p[1], p[2]};
    }
    bool Dark(int x, int y) const
    {
        Rgb c = At(x, y);
        return c.r >= 0 && c.r + c.g + c.b < 3 * 100;
    }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    // Header lines may carry "#" comments between the numbers.
    static void SkipComments(std::istream& in)
    {
        while (in >> std::ws && in.peek() == '#') {
            std::string line;
            std::getline(in, line);
        }
    }

    int width_ = 0, height_ = 0;
    std::vector<uint8_t> bytes_;
};

// Page 0, 0 begun and ended through the live page hooks around `draw`.
template <typename Draw>
bool DrawOnePage(Draw draw)
{
    PageState counters{};
    LongRect tile;
    GetPageTileRect(&tile, 0, 0);
    if (!LiveDrawHooks()->beginPage(0, 0, &tile, &counters, 0)) {
        ADD_FAILURE() << "the page was not begun";
        return false;
    }
    draw();
    LiveDrawHooks()->endPage(0, 0, &counters, 0);
    return true;
}

// `postscript` rendered at 72 dots per inch (one pixel per point) on a page of
// width × height points, into *out; files go into `dir`.
inline bool RenderWithGhostscript(const std::string& postscript, int width, int height, const TempDir& dir,
                                  Pixmap* out)
{
    const std::string ps = dir.file("page.ps"), ppm = dir.file("page.ppm");
    std::ofstream(ps, std::ios::binary) << postscript;
    std::ostringstream command;
    command << kGhostscript << " -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 -dDEVICEWIDTHPOINTS=" << width
            << " -dDEVICEHEIGHTPOINTS=" << height << " -dFIXEDMEDIA -sOutputFile=" << ppm << " " << ps << " > "
            << dir.file("gs.log") << " 2>&1";
    if (std::system(command.str().c_str()) != 0) {
        ADD_FAILURE() << "Ghostscript failed: " << FileText(dir.file("gs.log"));
        return false;
    }
    if (!out->Read(ppm)) {
        ADD_FAILURE() << "no page came out of " << ps;
        return false;
    }
    return true;
}
