// Internal to COMMDLG: writes a dialog template in the Win16 binary form
// CreateDialogIndirect reads, for the dialogs built in memory. The font is
// 8-point Helv; items are laid out in dialog units.
#pragma once

#include <utility>
#include <vector>

#include "win/types.h"
#include "win/user.h"

class TemplateWriter {
public:
    TemplateWriter(DWORD style, int width, int height, const char* caption)
    {
        Long(style);
        countAt_ = bytes_.size();
        bytes_.push_back(0);
        Word(36), Word(24), Word(width), Word(height);
        bytes_.push_back(0);  // no menu
        bytes_.push_back(0);  // the dialog class
        Text(caption);
        Word(8);
        Text("Helv");
    }
    TemplateWriter& Item(BYTE kind, const char* text, int id, DWORD style, int x, int y, int cx, int cy)
    {
        Word(x), Word(y), Word(cx), Word(cy), Word(id);
        Long(WS_CHILD | WS_VISIBLE | style);
        bytes_.push_back(kind);
        Text(text);
        bytes_.push_back(0);  // no creation data
        bytes_[countAt_]++;
        return *this;
    }
    std::vector<BYTE> Take() { return std::move(bytes_); }

private:
    void Word(int value)
    {
        bytes_.push_back(static_cast<BYTE>(value & 0xFF));
        bytes_.push_back(static_cast<BYTE>((value >> 8) & 0xFF));
    }
    void Long(DWORD value)
    {
        Word(static_cast<int>(value & 0xFFFF));
        Word(static_cast<int>(value >> 16));
    }
    void Text(const char* text)
    {
        for (; *text; text++)
            bytes_.push_back(static_cast<BYTE>(*text));
        bytes_.push_back(0);
    }
    std::vector<BYTE> bytes_;
    size_t countAt_ = 0;
};

inline constexpr BYTE kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kComboBox = 0x85;
