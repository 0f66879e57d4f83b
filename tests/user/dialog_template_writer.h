// Builds Win16 dialog templates in memory for the dialog tests.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

class TemplateWriter {
public:
    TemplateWriter(DWORD style, int x, int y, int cx, int cy, const char* className,
                   const char* caption, int pointSize = 0, const char* face = nullptr)
    {
        Dword(style);
        countAt_ = bytes_.size();
        bytes_.push_back(0);
        Word(x), Word(y), Word(cx), Word(cy);
        bytes_.push_back(0);  // no menu
        String(className);
        String(caption);
        if (style & 0x40L) {
            Word(pointSize);
            String(face);
        }
    }
    // classByte 0x80..0x85 for the predefined classes.
    TemplateWriter& Item(BYTE classByte, const char* text, WORD id, DWORD style, int x, int y,
                         int cx, int cy)
    {
        Word(x), Word(y), Word(cx), Word(cy), Word(id);
        Dword(style);
        bytes_.push_back(classByte);
        String(text);
        bytes_.push_back(0);
        bytes_[countAt_]++;
        return *this;
    }
    // An item whose text is a resource number (0xFF, then the number).
    TemplateWriter& NumberedItem(BYTE classByte, WORD number, WORD id, DWORD style, int x, int y,
                                 int cx, int cy)
    {
        Word(x), Word(y), Word(cx), Word(cy), Word(id);
        Dword(style);
        bytes_.push_back(classByte);
        bytes_.push_back(0xFF);
        Word(number);
        bytes_.push_back(0);
        bytes_[countAt_]++;
        return *this;
    }
    const std::vector<BYTE>& Bytes() const { return bytes_; }

private:
    void Word(int value)
    {
        bytes_.push_back(static_cast<BYTE>(value & 0xFF));
        bytes_.push_back(static_cast<BYTE>((value >> 8) & 0xFF));
    }
    void Dword(DWORD value)
    {
        Word(static_cast<int>(value & 0xFFFF));
        Word(static_cast<int>(value >> 16));
    }
    void String(const char* text)
    {
        for (const char* at = text ? text : ""; *at; at++)
            bytes_.push_back(static_cast<BYTE>(*at));
        bytes_.push_back(0);
    }
    std::vector<BYTE> bytes_;
    size_t countAt_ = 0;
};

constexpr BYTE kButton = 0x80;
constexpr BYTE kEdit = 0x81;
constexpr BYTE kStatic = 0x82;
