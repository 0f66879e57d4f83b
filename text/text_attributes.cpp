#include "text/text_attributes.h"

#include <algorithm>
#include <cstring>

#include "core/app_globals.h"
#include "core/four_char_code.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "text/text_edit.h"

namespace {

constexpr int32_t kVarPendingMode = 183;
constexpr int32_t kVarPendingSpec = 184;
constexpr int32_t kVarUniformFlags = 186;
constexpr int32_t kVarSelectionSpec = 187;

constexpr int32_t kMsgTypeSpecs = 66;
constexpr FourCharCode kTypeSpecTool = FourCharCodeOf("TexU");

uint8_t ToLower(uint8_t c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c;
}

uint8_t ToUpper(uint8_t c)
{
    return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c;
}

// Title case: a capital after anything but a space is lowered, then a small
// letter after a space, return or tab is raised; the previous byte is the
// byte as changed, and starts as one that separates nothing.
void TitleCase(uint8_t* bytes, int32_t count)
{
    uint8_t previous = 1;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t c = bytes[i];
        if (previous != ' ')
            c = ToLower(c);
        if (previous == ' ' || previous == 13 || previous == 9)
            c = ToUpper(c);
        bytes[i] = c;
        previous = c;
    }
}

} // namespace

TextAttributeSet CurrentTextAttributes()
{
    TextAttributeSet a;
    std::memcpy(&a, AppGlobalAddress(kAppGlobalTextAttributes), sizeof a);
    return a;
}

void SetCurrentTextAttributes(const TextAttributeSet& attributes)
{
    std::memcpy(AppGlobalAddress(kAppGlobalTextAttributes), &attributes, sizeof attributes);
}

uint32_t PendingStyleMode()
{
    uint32_t mode = 0;
    std::memcpy(&mode, AppGlobalAddress(kVarPendingMode), sizeof mode);
    return mode;
}

void SetPendingStyleMode(uint32_t mode)
{
    std::memcpy(AppGlobalAddress(kVarPendingMode), &mode, sizeof mode);
}

TextSpecRecord* PendingTextSpec()
{
    return reinterpret_cast<TextSpecRecord*>(AppGlobalAddress(kVarPendingSpec));
}

TextSpecRecord* SelectionTextSpec()
{
    return reinterpret_cast<TextSpecRecord*>(AppGlobalAddress(kVarSelectionSpec));
}

uint32_t SelectionUniformFlags()
{
    uint32_t flags = 0;
    std::memcpy(&flags, AppGlobalAddress(kVarUniformFlags), sizeof flags);
    return flags;
}

void TEChangeCase(int16_t code)
{
    if (TEEditedObject() == -1)
        return;
    TextEditRecord* r = TERecordPtr(TEGlobalRecord());
    if (!r)
        return;
    int32_t length = r->textLength;
    int32_t start = std::clamp<int32_t>(r->selStart, 0, length);
    int32_t end = std::clamp<int32_t>(r->selEnd, start, length);
    auto* bytes = static_cast<uint8_t*>(HLock(r->text));
    if (!bytes || GetHandleSize(r->text) < end)
        return;
    uint8_t* selection = bytes + start;
    int32_t count = end - start;
    switch (code) {
    case 12:
        for (int32_t i = 0; i < count; ++i)
            selection[i] = ToLower(selection[i]);
        break;
    case 13:
        for (int32_t i = 0; i < count; ++i)
            selection[i] = ToUpper(selection[i]);
        break;
    case 14:
        TitleCase(selection, count);
        break;
    default:
        break;
    }
}

void TESetAlignment(int16_t justification, Handle record)
{
    if (TextEditRecord* r = TERecordPtr(record))
        r->justification = justification;
}

int32_t RequestTypeSpecs(TextSpecRecord* record)
{
    int16_t tool = FindToolIndex(kTypeSpecTool);
    if (!record || tool < 0)
        return 0;
    return SendToolMessage(tool, record, kMsgTypeSpecs, 0);
}
