// Internal to USER: reading a Win16 dialog template (DLGTEMPLATE followed by
// its DLGITEMTEMPLATEs) out of untrusted bytes.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

// A name field of a template: absent, a number (0xFF then a WORD), or a string.
struct TemplateName {
    bool present = false;
    bool isNumber = false;
    WORD number = 0;
    std::string text;
};

struct DialogItemTemplate {
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    DWORD style = 0;
    std::string className;  // the predefined classes by name ("Button", ...)
    TemplateName text;
};

struct DialogTemplate {
    DWORD style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    TemplateName menu;
    std::string className;  // empty: the dialog class
    std::string caption;
    WORD pointSize = 0;     // with DS_SETFONT
    std::string faceName;
    std::vector<DialogItemTemplate> items;
};

// False when the bytes end early or a field is out of range.
bool ParseDialogTemplate(const BYTE* data, DWORD size, DialogTemplate* out);
