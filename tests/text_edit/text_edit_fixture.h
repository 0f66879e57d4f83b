// A document with a global edit record, and text objects made from stored
// bytes, for the editing session tests.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "text/text_edit.h"
#include "text/text_edit_internal.h"
#include "text/text_object_data.h"
#include "text/text_record.h"
#include "tests/editing/editing_fixture.h"

// A test makes an object with MakeText or MakeHeadOnlyText, opens it into the one global record
// with BeginTextEdit, changes it through Record or SetRecordText, and reads it after the commit
// with HeadOf.
class TextEditDocument : public EditingDocument {
protected:
    void SetUp() override
    {
        EditingDocument::SetUp();
        RECT r{0, 0, 200, 100};
        RECT f{0, 0, 0, 0};
        TESetGlobalRecord(TEStyleNew(&r, &f));
        ASSERT_NE(TEGlobalRecord(), 0u);
        // Both values are set anew for each test, so that nothing an earlier one left behind
        // carries over.
        SetAppGlobalShort(46, -1);
        SetAppGlobalByte(20, 0);
    }
    void TearDown() override
    {
        // The record is disposed without a commit, so a text still open at the end of a test is
        // not written back.
        TEDispose(TEGlobalRecord());
        TESetGlobalRecord(0);
        EditingDocument::TearDown();
    }

    static TextAttributes Head(int16_t font, int16_t size, uint32_t length)
    {
        // Fields not set here stay zero, among them the layout mark and the block sizes.
        TextAttributes h{};
        h.font = font;
        h.size = size;
        h.textLength = length;
        return h;
    }

    // A text object whose data are the given bytes, with bounds in points.
    int16_t MakeText(const std::vector<uint8_t>& data, int left = 10, int top = 10, int right = 110, int bottom = 40)
    {
        int16_t id = MakeShape(kKindText, left, top, right, bottom);
        GetObjectRecord(id)->kind = kKindText;
        EXPECT_EQ(AllocObjectData(id, static_cast<int32_t>(data.size())), 1);
        std::memcpy(GetObjectDataPtr(id), data.data(), data.size());
        return id;
    }

    static std::vector<uint8_t> Bytes(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        return std::vector<uint8_t>(b, b + n);
    }
    // The source must not lie inside the vector, since growing it may move its bytes.
    static void Append(std::vector<uint8_t>& to, const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        to.insert(to.end(), b, b + n);
    }

    // A text object with a head only: it opens by simple loading.
    int16_t MakeHeadOnlyText(int16_t size = 12)
    {
        TextAttributes h = Head(0, size, 0);
        return MakeText(Bytes(&h, sizeof h));
    }

    // Fetch the pointer again after anything that may resize a block.
    static TextEditRecord* Record() { return TERecordPtr(TEGlobalRecord()); }

    // Puts the characters into the open record as one run of style 0.
    static void SetRecordText(const std::string& text)
    {
        TextEditRecord* r = Record();
        Handle chars = r->text;
        ASSERT_EQ(SetHandleSize(&chars, static_cast<int32_t>(text.size())), 0);
        r = Record();
        // An empty text skips the copy, since locking a block of no bytes may give no usable
        // pointer.
        if (!text.empty())
            std::memcpy(HLock(r->text), text.data(), text.size());
        r->textLength = static_cast<int32_t>(text.size());
        auto* styles = static_cast<TextStyleRecord*>(HLock(r->styleRecord));
        // The sentinel after the last run moves to the length plus one: 6 for "Hello", 1 for an
        // empty text. Line starts are left alone, so a test that needs them sets them itself.
        TEStyleRuns(styles)[styles->runCount].start = static_cast<uint32_t>(text.size() + 1);
    }

    static std::string RecordText()
    {
        TextEditRecord* r = Record();
        // The stored length bounds the text; there is no terminating zero.
        return std::string(static_cast<const char*>(HLock(r->text)), static_cast<size_t>(r->textLength));
    }

    static TextAttributes HeadOf(int16_t id)
    {
        TextAttributes h;
        std::memcpy(&h, GetObjectDataPtr(id), sizeof h);
        return h;
    }
};
