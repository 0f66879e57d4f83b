// Every field is read through a cursor that refuses to pass the end of the
// bytes, so a truncated template fails as a whole instead of reading beyond.
#include "platform/user/dialog_template.h"

#include <cstring>

namespace {

struct Cursor {
    const BYTE* data;
    DWORD size;
    DWORD at = 0;
    bool failed = false;

    bool Take(void* out, DWORD count)
    {
        if (failed || size - at < count) {
            failed = true;
            return false;
        }
        memcpy(out, data + at, count);
        at += count;
        return true;
    }
    BYTE Byte()
    {
        BYTE value = 0;
        Take(&value, 1);
        return value;
    }
    WORD Word()
    {
        BYTE bytes[2] = {0, 0};
        Take(bytes, 2);
        return static_cast<WORD>(bytes[0] | (bytes[1] << 8));
    }
    DWORD Dword()
    {
        DWORD low = Word();
        DWORD high = Word();
        return low | (high << 16);
    }
    // A NUL-terminated string; the NUL must be inside the bytes.
    std::string String()
    {
        if (failed)
            return {};
        const void* end = memchr(data + at, 0, size - at);
        if (!end) {
            failed = true;
            return {};
        }
        DWORD length = static_cast<DWORD>(static_cast<const BYTE*>(end) - (data + at));
        std::string text(reinterpret_cast<const char*>(data + at), length);
        at += length + 1;
        return text;
    }
};

TemplateName ReadName(Cursor& cursor)
{
    TemplateName name;
    if (cursor.failed || cursor.at >= cursor.size) {
        cursor.failed = true;
        return name;
    }
    if (cursor.data[cursor.at] == 0xFF) {
        cursor.at++;
        name.present = true;
        name.isNumber = true;
        name.number = cursor.Word();
        return name;
    }
    name.text = cursor.String();
    name.present = !name.text.empty();
    return name;
}

std::string ReadItemClass(Cursor& cursor)
{
    static const char* const kPredefined[] = {"Button",    "Edit",     "Static",
                                              "ListBox",   "ScrollBar", "ComboBox"};
    if (cursor.failed || cursor.at >= cursor.size) {
        cursor.failed = true;
        return {};
    }
    BYTE first = cursor.data[cursor.at];
    if (first & 0x80) {
        cursor.at++;
        if (first > 0x85) {
            cursor.failed = true;
            return {};
        }
        return kPredefined[first - 0x80];
    }
    std::string name = cursor.String();
    if (name.empty())
        cursor.failed = true;
    return name;
}

}  // namespace

bool ParseDialogTemplate(const BYTE* data, DWORD size, DialogTemplate* out)
{
    if (!data || !out)
        return false;
    Cursor cursor{data, size};
    DialogTemplate dialog;
    dialog.style = cursor.Dword();
    int count = cursor.Byte();
    dialog.x = static_cast<int16_t>(cursor.Word());
    dialog.y = static_cast<int16_t>(cursor.Word());
    dialog.cx = static_cast<int16_t>(cursor.Word());
    dialog.cy = static_cast<int16_t>(cursor.Word());
    dialog.menu = ReadName(cursor);
    dialog.className = cursor.String();
    dialog.caption = cursor.String();
    if (dialog.style & 0x40L) {  // DS_SETFONT
        dialog.pointSize = cursor.Word();
        dialog.faceName = cursor.String();
        if (dialog.pointSize == 0 || dialog.faceName.empty())
            return false;
    }
    for (int i = 0; i < count && !cursor.failed; i++) {
        DialogItemTemplate item;
        item.x = static_cast<int16_t>(cursor.Word());
        item.y = static_cast<int16_t>(cursor.Word());
        item.cx = static_cast<int16_t>(cursor.Word());
        item.cy = static_cast<int16_t>(cursor.Word());
        item.id = cursor.Word();
        item.style = cursor.Dword();
        item.className = ReadItemClass(cursor);
        item.text = ReadName(cursor);
        BYTE extraBytes = cursor.Byte();
        // Creation data is skipped, but it must be inside the template.
        if (!cursor.failed && cursor.size - cursor.at < extraBytes)
            cursor.failed = true;
        cursor.at += cursor.failed ? 0 : extraBytes;
        dialog.items.push_back(std::move(item));
    }
    if (cursor.failed || dialog.cx < 0 || dialog.cy < 0)
        return false;
    *out = std::move(dialog);
    return true;
}
