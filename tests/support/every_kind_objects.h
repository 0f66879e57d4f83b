// Objects of every kind the program builds, added to the active document:
// shapes with and without data, a text naming a font, a picture, a metafile,
// a tool's object, a paint object and a group holding two children. Answers the top-level ids.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/byte_order.h"
#include "document/layer_lists.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "tests/support/every_kind_document.h"

namespace every_kind {

// A new object of `kind` at (left, top) with `bytes` of data, byte i = seed + i.
inline int16_t Add(uint8_t kind, int16_t left, int16_t top, int32_t bytes = 0, uint8_t seed = 0)
{
    const int16_t id = MakeObject(kind, bytes, seed);
    if (id < 2)
        return id;
    LongRect bounds{static_cast<Fixed>(top) << 16, static_cast<Fixed>(left) << 16,
                    static_cast<Fixed>(top + 20) << 16, static_cast<Fixed>(left + 30) << 16};
    SetObjectLongRect(&bounds, id);
    return id;
}

// A plain text object's data: "hi" in one style of font `font`.
inline std::vector<uint8_t> TextData(int16_t font)
{
    return PlainTextData("hi", font);
}

// `paintBytes` above 65,536 gives the paint object a block of its own; the
// flattened form of the clipboard and of Place holds less.
inline std::vector<int16_t> AddObjects(int32_t paintBytes = 70000)
{
    std::vector<int16_t> ids;
    const int16_t text = Add(kKindText, 0, 0);
    std::vector<uint8_t> data = TextData(0);
    EXPECT_EQ(SetObjectData(text, data.data(), static_cast<int32_t>(data.size())), 1);
    ids.push_back(text);
    ids.push_back(Add(kKindLine, 40, 0, 46, 2));
    ids.push_back(Add(kKindRectangle, 80, 0));
    ids.push_back(Add(kKindRoundRect, 120, 0));
    ids.push_back(Add(kKindOval, 160, 0));
    ids.push_back(Add(kKindArc, 200, 0, 48, 3));
    ids.push_back(Add(kKindPolygon, 0, 40, 8 + 3 * 8, 4));
    ids.push_back(Add(kKindBezier, 40, 40, 8 + 4 * 8, 5));
    ids.push_back(Add(kKindPicture, 80, 40, 20, 6));
    ids.push_back(Add(kKindMetafile, 120, 40, 120, 7));
    const int16_t external = Add(kKindExternal, 160, 40, 24, 8);
    GetObjectRecord(external)->toolCode = 'A' | 'B' << 8 | 'C' << 16 | 'D' << 24;
    ids.push_back(external);
    ids.push_back(Add(kKindPaint, 200, 40, paintBytes, 9));
    ids.push_back(Add(kKindToolPrivate, 0, 80, 12, 10));
    const int16_t group = Add(kKindContainer, 40, 80);
    EXPECT_EQ(AllocObjectData(group, 10), 1);
    std::memset(GetObjectDataPtr(group), 0, 10);
    for (int16_t child : {Add(kKindOval, 40, 80), Add(kKindLine, 60, 90, 46, 12)}) {
        RemoveObjectFromLayer(child);
        InsertObject(group, child, kInsertAppend);
    }
    ids.push_back(group);
    return ids;
}

} // namespace every_kind
