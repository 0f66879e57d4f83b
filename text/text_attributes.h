// Text attributes: the 38-byte attribute record (the current text attributes
// that new texts receive, program variable 8) and the 60-byte text
// spec record; reading back the attributes of what is selected with
// a flag per attribute saying whether it is uniform; the attribute commands of
// the Font, Size, Style, Justification, Leading and Kerning menus and of the
// type specs dialog, and how each reaches its targets (the edited
// text's selection, every text inside the selected objects, or the defaults);
// and the change-of-case commands.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/fixed.h"
#include "core/memory.h"
#include "text/text_record.h"

struct TextAttributes; // the head of text object data

#pragma pack(push, 1)

// The attribute record: the bytes of a text object's 38-byte head
// (TextAttributes) read as an attribute set, the head's reserved word and mark
// holding the line spacing and its text length the extra leading. In a query
// result font -1, face 0, size 0 and justification 3 mean mixed values.
struct TextAttributeSet {
    int16_t font;
    uint8_t face;
    uint8_t addFace;          // nonzero: a face change adds bits
    int16_t size;
    RGBColor color;
    Fixed lineSpacing;
    int16_t justification;    // -1 right, 0 left, 1 centre, 4 full, 10 raw PostScript
    Fixed extraLeading;
    Fixed tracking;
    Fixed scale;              // horizontal and vertical character scale
    Fixed baselineShift;
    uint32_t caseFlags;
};

// The text spec record: a style (its reference-count word carries
// the vertical-text flag in bit 0), the line spacing, justification and extra
// leading.
struct TextSpecRecord {
    TextStyle style;
    Fixed lineSpacing;
    int16_t justification;
    Fixed extraLeading;
};

#pragma pack(pop)

static_assert(sizeof(TextAttributeSet) == 38 && offsetof(TextAttributeSet, lineSpacing) == 12
                  && offsetof(TextAttributeSet, justification) == 16 && offsetof(TextAttributeSet, extraLeading) == 18
                  && offsetof(TextAttributeSet, tracking) == 22 && offsetof(TextAttributeSet, scale) == 26
                  && offsetof(TextAttributeSet, baselineShift) == 30 && offsetof(TextAttributeSet, caseFlags) == 34,
              "the attribute set is 38 bytes");
static_assert(sizeof(TextSpecRecord) == 60 && offsetof(TextSpecRecord, lineSpacing) == 50
                  && offsetof(TextSpecRecord, justification) == 54 && offsetof(TextSpecRecord, extraLeading) == 56,
              "the text spec record is 60 bytes");

// The style mode of every attribute: font, face, size and colour; baseline
// shift, tracking and scale; the set operation over the four flag fields.
constexpr uint32_t kModeAllAttributes = 0x000F | (0xF151u << 16);

// Edit command codes that are not attributes.
constexpr int16_t kEditCut = 1001;
constexpr int16_t kEditCopy = 1002;
constexpr int16_t kEditPaste = 1003;

// The current text attributes (program variable 8).
TextAttributeSet CurrentTextAttributes();
void SetCurrentTextAttributes(const TextAttributeSet& attributes);
// The pending change that menu handlers fill before a command with code 64:
// the mode (program variable 183) and the record (program variable 184).
uint32_t PendingStyleMode();
void SetPendingStyleMode(uint32_t mode);
TextSpecRecord* PendingTextSpec();
// The selection record a query fills (program variable 187) and its uniform
// flags (program variable 186).
TextSpecRecord* SelectionTextSpec();
uint32_t SelectionUniformFlags();

// The text an object shows: itself when it is a text, the text it carries
// (its attached text), else 0.
int16_t TextShownBy(int16_t object);

// Fills the attribute record, the selection record and the uniform flags for
// what is selected: the edited text's selection, one selected text (or the
// text attached to the one selected object), a tool object's answer, or
// mixed values for several objects. Nothing selected: the current attributes.
void GetTextSelectionAttributes(TextAttributes* out);
// The same for the selection of the global edit record.
void TEGetEditAttributes(TextAttributes* out);
// The common style of the record's selection; *uniform keeps the bits of the
// attributes that are the same over it. 1 when no bit was cleared.
int16_t TEGetSelectionStyle(uint32_t* uniform, TextStyle* out, Handle record);
// For the colour pop-ups: *mode (sign-extended) names the flags to test and
// keeps those that are uniform; the 12 bytes get font, face, add-face, size
// and colour of the common style. 1 when all the tested ones are uniform.
uint8_t TEGetSelectionColor(int16_t* mode, uint8_t* style12, Handle record);

// An attribute command (code, value): to the edited text, the selected
// objects or the defaults. Answers 0.
int16_t TextAttributeCommand(int16_t code, int16_t value);
// The edit-path part of a command, also Cut, Copy and Paste (1001-1003)
// inside the edited text.
void TextEditCommand(int16_t code, TextAttributes* attributes);
// Applies an attribute code to the record's selection.
void TEApplyAttributes(int16_t code, TextAttributes* attributes, int16_t redraw, Handle* record);
void TESetAlignment(int16_t justification, Handle record);
// Applies a tree code to the texts inside an object (groups, attached texts,
// measurement labels, tool objects).
void ApplyTextAttributeToTree(int16_t object, int16_t treeCode);
// Applies the current attributes (or the pending change, code with 0x40) to
// the whole text of one object.
void ApplyTextAttribute(int16_t editCode, int16_t text);
// One colour to the whole text; the current text colour is left as it was.
void SetTextObjectColor(int16_t text, const RGBColor* color);
// 12 lower case, 13 upper case, 14 title case of the edited selection.
void TEChangeCase(int16_t code);
// Relays out the framed texts of a group after its children changed.
void TERelayoutFramedTexts(int16_t object);
// The type specs dialog of the 'TexU' tool (message 66); 0 when it
// was cancelled or no such tool is loaded.
int32_t RequestTypeSpecs(TextSpecRecord* record);
