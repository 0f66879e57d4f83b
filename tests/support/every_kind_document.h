// The active document filled with an object of every kind the program builds,
// attributes of every registry, shapes, a view, a document record and a large
// object in a data block of its own; and its objects taken as plain images, to
// compare a document with itself after a round trip or a failed command.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/memory.h"
#include "core/record_store.h"
#include "document/document_state.h"
#include "document/font_table.h"
#include "document/native_format.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "shapes/kinds/object_arrows.h"
#include "shapes/kinds/style_registry.h"

namespace every_kind {

constexpr FourCharCode kRecordCreator = FourCharCodeOf("TEST");
constexpr FourCharCode kRecordType = FourCharCodeOf("DATA");

inline Handle FilledHandle(int32_t size, uint8_t seed)
{
    Handle handle = NewHandleMoveable(size);
    uint8_t* bytes = static_cast<uint8_t*>(HLock(handle));
    for (int32_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return handle;
}

// A new object of `kind` in the current layer with `bytes` of data, byte
// i = seed + i.
inline int16_t MakeObject(uint8_t kind, int32_t bytes = 0, uint8_t seed = 0)
{
    const int16_t id = NewObjectId();
    EXPECT_GT(id, 1);
    if (id < 2)
        return id;
    EXPECT_EQ(InitObjectRecord(kind, id), 0);
    if (bytes > 0) {
        std::vector<uint8_t> data(static_cast<size_t>(bytes));
        for (int32_t i = 0; i < bytes; ++i)
            data[static_cast<size_t>(i)] = static_cast<uint8_t>(seed + i);
        EXPECT_EQ(SetObjectData(id, data.data(), bytes), 1);
    }
    return id;
}

// A text object's data in the older layout: `text` in one run of one style
// of font `font`, whose runs and styles agree with its characters.
inline std::vector<uint8_t> PlainTextData(const char* text, int16_t font)
{
    const uint32_t length = static_cast<uint32_t>(std::strlen(text));
    constexpr uint32_t kHead = 38;
    constexpr uint32_t kStyleRecord = 20 + 2 * 4; // counts and handles, a run, the end run
    constexpr uint32_t kStyle = 18;
    std::vector<uint8_t> data(kHead + length + kStyleRecord + kStyle, 0);
    auto put16 = [&](size_t at, uint16_t v) { data[at] = uint8_t(v); data[at + 1] = uint8_t(v >> 8); };
    auto put32 = [&](size_t at, uint32_t v) { put16(at, uint16_t(v)); put16(at + 2, uint16_t(v >> 16)); };
    put32(18, length);
    put32(26, kStyleRecord);
    put32(34, kStyle);
    std::memcpy(data.data() + kHead, text, length);
    const size_t record = kHead + length;
    put16(record, 1);     // one run
    put16(record + 2, 1); // one style
    // The run {start 0, style 0} follows the record's 20 bytes, then the end.
    put16(record + 24, static_cast<uint16_t>(length + 1));
    put16(record + 26, 0xFFFF);
    const size_t style = record + kStyleRecord;
    put16(style, 1);      // used by the run
    put16(style + 2, 12); // line height
    put16(style + 4, 10); // ascent
    put16(style + 6, static_cast<uint16_t>(font));
    put16(style + 10, 12); // size
    return data;
}

// Where PlainTextData of a text of `length` characters keeps its font number.
constexpr size_t PlainTextFontAt(size_t length)
{
    return 38 + length + 28 + 6;
}

// A new text object in the current layer holding `text` (PlainTextData).
inline int16_t MakeTextObject(const char* text)
{
    const int16_t id = MakeObject(kKindText);
    if (id < 2)
        return id;
    std::vector<uint8_t> data = PlainTextData(text, 0);
    EXPECT_EQ(SetObjectData(id, data.data(), static_cast<int32_t>(data.size())), 1);
    return id;
}

// Fills the active document; `ids` receives the objects at the top level.
// `paintBytes` sizes the paint object, whose data get a block of their own.
inline void BuildDocumentOfEveryKind(std::vector<int16_t>* ids, int32_t paintBytes = 70000)
{
    DocumentState& doc = TheDocumentState();
    ids->push_back(MakeTextObject("every kind"));
    ids->push_back(MakeObject(kKindLine, 46, 2));
    ids->push_back(MakeObject(kKindRectangle));
    ids->push_back(MakeObject(kKindRoundRect));
    ids->push_back(MakeObject(kKindOval));
    ids->push_back(MakeObject(kKindArc, 48, 3));
    ids->push_back(MakeObject(kKindPolygon, 8 + 3 * 8, 4));
    ids->push_back(MakeObject(kKindBezier, 8 + 4 * 8, 5));
    ids->push_back(MakeObject(kKindPicture, 20, 6));
    ids->push_back(MakeObject(kKindMetafile, 120, 7));
    const int16_t external = MakeObject(kKindExternal, 24, 8);
    GetObjectRecord(external)->toolCode = 'A' | 'B' << 8 | 'C' << 16 | 'D' << 24;
    ids->push_back(external);
    ids->push_back(MakeObject(kKindPaint, paintBytes, 9));
    ids->push_back(MakeObject(kKindToolPrivate, 12, 10));
    ids->push_back(MakeObject(kKindEffectData, 96, 11));
    const int16_t group = MakeObject(kKindContainer);
    ASSERT_EQ(AllocObjectData(group, 10), 1);
    std::memset(GetObjectDataPtr(group), 0, 10);
    const int16_t first = MakeObject(kKindOval);
    const int16_t second = MakeObject(kKindLine, 46, 12);
    InsertObject(group, first, kInsertAppend);
    InsertObject(group, second, kInsertAppend);
    ids->push_back(group);

    char courier[] = "\x0b"
                     "Courier New";
    int16_t number = 0;
    ASSERT_EQ(GetFontNumber(courier, &number), 2);
    DashRecord dash{};
    dash.count = 2;
    dash.lengths[0] = 4 << 16;
    dash.lengths[1] = 2 << 16;
    ASSERT_GT(AddDashPattern(&dash), 0);
    uint8_t color[46] = {0};
    color[2] = 0x12;
    color[16] = 3;
    std::memcpy(color + 17, "Red", 3);
    ASSERT_GT(AddNamedColor(color), 0);
    uint8_t arrows[32] = {0};
    arrows[0] = 5;
    arrows[30] = 1;
    ASSERT_GE(FindOrAddArrow(arrows), 0);

    doc.brushShapes[0] = FilledHandle(40, 0x11);
    doc.brushShapes[20] = FilledHandle(36, 0x22);
    doc.sprayShapes[3] = FilledHandle(24, 0x33);
    doc.viewCount = 1;
    ASSERT_EQ(ResizeStateHandle(offsetof(DocumentState, viewTable), kViewRecordBytes), 0);
    std::memset(HLock(doc.viewTable), 0x5A, kViewRecordBytes);
    Handle record = FilledHandle(30, 0x44);
    ASSERT_EQ(AddDocRecord(kRecordCreator, kRecordType, record, 7, "seven"), 1);
    std::memset(HLock(doc.colorTable), 0x66, 12);
    std::memset(HLock(doc.documentBlock), 0x77, 8);
    doc.savedBlockWord = 3;
    doc.dashTable[5] = 0x42;
}

struct ObjectImage {
    ObjectRecord record;
    std::vector<uint8_t> data;
};

// Every object record of the active document with its data; where the data
// lie is the store's business and is left out.
inline std::vector<ObjectImage> Images()
{
    std::vector<ObjectImage> images;
    for (int16_t id = 0; id < TheDocumentState().objectCount; ++id) {
        ObjectImage image{*GetObjectRecord(id), {}};
        const uint8_t* data = static_cast<const uint8_t*>(GetObjectDataPtr(id));
        if (data != nullptr)
            image.data.assign(data, data + image.record.dataSize);
        image.record.dataOffset = 0;
        image.record.dataBlock = 0;
        images.push_back(image);
    }
    return images;
}

inline void ExpectSameObjects(const std::vector<ObjectImage>& before, const std::vector<ObjectImage>& after)
{
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::memcmp(&before[i].record, &after[i].record, sizeof(ObjectRecord)), 0);
        EXPECT_EQ(before[i].data, after[i].data);
    }
}

} // namespace every_kind
