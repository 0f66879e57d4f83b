// DrawText: formatted text in a rectangle, as USER draws it for programs.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "win/gdi.h"
#include "win/gdi_font.h"
#include "win/user.h"

namespace {

struct TextLine {
    std::string text;
    int underline = -1;  // index of the mnemonic character, -1 none
};

int ExtentOf(HDC dc, const std::string& text)
{
    return text.empty() ? 0 : LOWORD(GetTextExtent(dc, text.c_str(), static_cast<int>(text.size())));
}

// '&' marks the following character (underlined); "&&" is an ampersand.
TextLine StripPrefix(const std::string& text, bool prefix)
{
    TextLine line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (prefix && text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                line.text += '&';
                ++i;
            } else if (i + 1 < text.size() && line.underline < 0) {
                line.underline = static_cast<int>(line.text.size());
            }
            continue;
        }
        line.text += text[i];
    }
    return line;
}

// Tabs become blanks up to the next stop, every `stop` characters.
std::string ExpandTabs(const std::string& text, int stop)
{
    std::string out;
    for (char c : text) {
        if (c != '\t') {
            out += c;
            continue;
        }
        do
            out += ' ';
        while (out.size() % static_cast<size_t>(stop) != 0);
    }
    return out;
}

// The source split at CR, LF or CR LF (or kept whole for a single line), and
// with word breaks the lines that fit the width, broken after blanks.
std::vector<std::string> BreakIntoLines(HDC dc, const std::string& text, UINT format, int width)
{
    std::vector<std::string> paragraphs;
    if (format & DT_SINGLELINE) {
        paragraphs.push_back(text);
    } else {
        std::string current;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' || text[i] == '\n') {
                paragraphs.push_back(current);
                current.clear();
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
                continue;
            }
            current += text[i];
        }
        paragraphs.push_back(current);
    }
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE))
        return paragraphs;
    std::vector<std::string> lines;
    for (const std::string& paragraph : paragraphs) {
        size_t start = 0;
        do {
            size_t end = paragraph.size();
            while (end > start && ExtentOf(dc, paragraph.substr(start, end - start)) > width) {
                size_t blank = paragraph.rfind(' ', end - 1);
                if (blank == std::string::npos || blank < start + 1)
                    break;
                end = blank;
            }
            lines.push_back(paragraph.substr(start, end - start));
            start = end;
            while (start < paragraph.size() && paragraph[start] == ' ')
                ++start;
        } while (start < paragraph.size());
    }
    return lines;
}

} // namespace

int DrawText(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format)
{
    if (dc == 0 || text == nullptr || rect == nullptr)
        return 0;
    size_t length = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
    std::string source(text, strnlen(text, length));
    if (format & DT_EXPANDTABS) {
        int stop = (format & DT_TABSTOP) ? (format >> 8) & 0xFF : 8;
        source = ExpandTabs(source, stop > 0 ? stop : 8);
    }
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    int lineHeight = metrics.tmHeight + ((format & DT_EXTERNALLEADING) ? metrics.tmExternalLeading : 0);
    int width = rect->right - rect->left;
    std::vector<std::string> lines = BreakIntoLines(dc, source, format, width);
    int height = lineHeight * static_cast<int>(lines.size());

    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const std::string& line : lines)
            widest = std::max(widest, ExtentOf(dc, StripPrefix(line, !(format & DT_NOPREFIX)).text));
        rect->right = static_cast<int16_t>(rect->left + widest);
        rect->bottom = static_cast<int16_t>(rect->top + height);
        return height;
    }
    int saved = 0;
    if (!(format & DT_NOCLIP)) {
        saved = SaveDC(dc);
        IntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    }
    int y = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lineHeight;
    }
    for (const std::string& raw : lines) {
        TextLine line = StripPrefix(raw, !(format & DT_NOPREFIX));
        int lineWidth = ExtentOf(dc, line.text);
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (width - lineWidth) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - lineWidth;
        TextOut(dc, x, y, line.text.c_str(), static_cast<int>(line.text.size()));
        if (line.underline >= 0) {
            int left = x + ExtentOf(dc, line.text.substr(0, static_cast<size_t>(line.underline)));
            int right = left + ExtentOf(dc, line.text.substr(static_cast<size_t>(line.underline), 1));
            HPEN pen = CreatePen(PS_SOLID, 1, GetTextColor(dc));
            HGDIOBJ old = SelectObject(dc, pen);
            MoveTo(dc, left, y + metrics.tmAscent + 1);
            LineTo(dc, right, y + metrics.tmAscent + 1);
            SelectObject(dc, old);
            DeleteObject(pen);
        }
        y += lineHeight;
    }
    if (saved != 0)
        RestoreDC(dc, saved);
    return height;
}
