// The text model of the edit control: selection, limit, undo and line breaks.
#include "platform/user/edit_buffer.h"

#include <algorithm>

namespace {

WORD Clamp(const EditBuffer& buffer, WORD index)
{
    return std::min(index, buffer.Length());
}

}  // namespace

void EditSetText(EditBuffer& buffer, const char* text)
{
    buffer.text = text ? text : "";
    if (buffer.text.size() > 0xFFFE)
        buffer.text.resize(0xFFFE);
    buffer.anchor = buffer.caret = 0;
    buffer.modified = false;
    buffer.canUndo = false;
    buffer.undoText.clear();
}

void EditSelect(EditBuffer& buffer, WORD anchor, WORD caret)
{
    buffer.anchor = Clamp(buffer, anchor);
    buffer.caret = Clamp(buffer, caret);
}

void EditMoveCaret(EditBuffer& buffer, WORD caret, bool extend)
{
    buffer.caret = Clamp(buffer, caret);
    if (!extend)
        buffer.anchor = buffer.caret;
}

bool EditReplaceSelection(EditBuffer& buffer, const std::string& insert, bool limited)
{
    WORD start = buffer.SelStart(), end = buffer.SelEnd();
    size_t kept = buffer.text.size() - (end - start);
    size_t room = 0xFFFE - kept;
    if (limited)
        room = buffer.limit > kept ? buffer.limit - kept : 0;
    size_t count = std::min(insert.size(), room);
    // A line break is never split by the limit.
    if (count > 0 && count < insert.size() && insert[count - 1] == '\r' && insert[count] == '\n')
        count--;
    if (count == 0 && start == end)
        return insert.empty();
    buffer.undoText = buffer.text;
    buffer.undoAnchor = buffer.anchor;
    buffer.undoCaret = buffer.caret;
    buffer.canUndo = true;
    buffer.text.replace(start, end - start, insert, 0, count);
    buffer.anchor = buffer.caret = static_cast<WORD>(start + count);
    buffer.modified = true;
    return count == insert.size();
}

bool EditUndo(EditBuffer& buffer)
{
    if (!buffer.canUndo)
        return false;
    std::swap(buffer.text, buffer.undoText);
    std::swap(buffer.anchor, buffer.undoAnchor);
    std::swap(buffer.caret, buffer.undoCaret);
    buffer.anchor = Clamp(buffer, buffer.anchor);
    buffer.caret = Clamp(buffer, buffer.caret);
    buffer.modified = true;
    return true;
}

WORD EditLineCount(const EditBuffer& buffer)
{
    WORD count = 1;
    for (size_t at = buffer.text.find("\r\n"); at != std::string::npos;
         at = buffer.text.find("\r\n", at + 2))
        count++;
    return count;
}

WORD EditLineFromChar(const EditBuffer& buffer, WORD index)
{
    index = Clamp(buffer, index);
    WORD line = 0;
    for (size_t at = buffer.text.find("\r\n"); at != std::string::npos && at < index;
         at = buffer.text.find("\r\n", at + 2))
        line++;
    return line;
}

WORD EditLineIndex(const EditBuffer& buffer, WORD line)
{
    size_t start = 0;
    for (WORD i = 0; i < line; i++) {
        size_t at = buffer.text.find("\r\n", start);
        if (at == std::string::npos)
            return 0xFFFF;
        start = at + 2;
    }
    return static_cast<WORD>(start);
}

WORD EditLineLength(const EditBuffer& buffer, WORD line)
{
    WORD start = EditLineIndex(buffer, line);
    if (start == 0xFFFF)
        return 0;
    size_t end = buffer.text.find("\r\n", start);
    if (end == std::string::npos)
        end = buffer.text.size();
    return static_cast<WORD>(end - start);
}
