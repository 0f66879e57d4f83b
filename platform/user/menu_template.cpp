// LoadMenu and LoadMenuIndirect: menus from Win16 menu templates. Templates
// are outside bytes: every read is checked against the end.
#include "platform/kernel/resource_bytes.h"
#include "platform/user/menu_record.h"
#include "win/resource.h"

static constexpr int kMaxNesting = 8;
// The template flags a menu item may carry; any other bit is not a template's.
static constexpr WORD kTemplateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP |
                                       MF_MENUBARBREAK | MF_MENUBREAK | MF_END | MF_HELP |
                                       MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR;

struct TemplateReader {
    const BYTE* data;
    DWORD size;
    DWORD at = 0;

    bool Word(WORD* value)
    {
        if (size - at < 2)
            return false;
        *value = static_cast<WORD>(data[at] | (data[at + 1] << 8));
        at += 2;
        return true;
    }
    bool Text(std::string* text)
    {
        for (DWORD end = at; end < size; ++end) {
            if (data[end] == 0) {
                text->assign(reinterpret_cast<const char*>(data + at), end - at);
                at = end + 1;
                return true;
            }
        }
        return false;
    }
};

// Reads the items of one level up to its MF_END item into `menu`.
static bool ReadItems(TemplateReader& reader, HMENU menu, int depth)
{
    if (depth > kMaxNesting)
        return false;
    for (;;) {
        WORD flags = 0;
        if (!reader.Word(&flags) || (flags & ~kTemplateFlags))
            return false;
        WORD id = 0;
        if (!(flags & MF_POPUP) && !reader.Word(&id))
            return false;
        std::string text;
        if (!reader.Text(&text))
            return false;
        UINT itemFlags = flags & ~MF_END;
        if (flags & MF_POPUP) {
            HMENU popup = CreatePopupMenu();
            if (!popup)
                return false;
            if (!ReadItems(reader, popup, depth + 1) ||
                !AppendMenu(menu, itemFlags, popup, text.c_str())) {
                DestroyMenu(popup);
                return false;
            }
        } else {
            // A separator is an item with no id and no text.
            if ((flags & ~MF_END) == 0 && id == 0 && text.empty())
                itemFlags = MF_SEPARATOR;
            if (itemFlags & (MF_BITMAP | MF_OWNERDRAW))
                return false;  // a template cannot give a bitmap or item data
            if (!AppendMenu(menu, itemFlags, id, text.c_str()))
                return false;
        }
        if (flags & MF_END)
            return true;
    }
}

HMENU WinplatLoadMenuBytes(const BYTE* bytes, DWORD size)
{
    if (!bytes)
        return 0;
    TemplateReader reader{bytes, size};
    WORD version = 0;
    WORD headerSize = 0;
    if (!reader.Word(&version) || !reader.Word(&headerSize) || version != 0)
        return 0;
    if (headerSize > reader.size - reader.at)
        return 0;
    reader.at += headerSize;
    HMENU menu = CreateMenu();
    if (!menu)
        return 0;
    if (!ReadItems(reader, menu, 0)) {
        DestroyMenu(menu);
        return 0;
    }
    return menu;
}

HMENU LoadMenuIndirect(const void* menuTemplate)
{
    // The template is the program's own; a Win16 template cannot pass the end
    // of its 64K segment.
    return WinplatLoadMenuBytes(static_cast<const BYTE*>(menuTemplate), 0xFFFF);
}

HMENU LoadMenu(HINSTANCE instance, LPCSTR name)
{
    if (!name)
        return 0;
    WinplatResourceBytes bytes{};
    if (!WinplatFindResourceBytes(instance, RT_MENU, name, &bytes))
        return 0;
    return WinplatLoadMenuBytes(bytes.data, bytes.size);
}
