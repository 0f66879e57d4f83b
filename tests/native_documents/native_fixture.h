// A fresh active document for the native-document tests, objects of every
// kind in it, and writing and reading it through real files.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basalt/basalt.h"
#include "core/active_document.h"
#include "core/alerts.h"
#include "core/byte_order.h"
#include "core/file_calls.h"
#include "core/memory.h"
#include "core/record_store.h"
#include "core/services.h"
#include "document/document_state.h"
#include "document/document_windows.h"
#include "document/layer_lists.h"
#include "document/native_reader.h"
#include "document/native_writer.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "tests/support/every_kind_objects.h"
#include "tests/support/temp_dir.h"
#include "win/global_memory.h"
#include "win/testing/dialog.h"
#include "win/testing/display.h"
#include "win/testing/memory.h"
#include "win/toolhelp.h"
#include "win/user_dialog.h"
#include "win/user_input.h"

namespace native_test {

inline std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return bytes;
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

inline void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty()) {
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    }
    std::fclose(f);
}

// A plain text object whose one style names font `font`.
inline std::vector<uint8_t> TextWithFont(int16_t font)
{
    return every_kind::TextData(font);
}

inline int HeapBlocks()
{
    GLOBALINFO info{};
    info.dwSize = sizeof info;
    GlobalInfo(&info);
    return info.wcItems;
}

class NativeDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeServiceThunk();
        std::memset(static_cast<void*>(&ActiveDocument()), 0, sizeof(ActiveDocumentBlock));
        TheDocRecordStore() = DocRecordStore{};
        ResetDocumentList();
        ResetNativeCompression();
        ClearAlertShown();
        ASSERT_EQ(InitDocumentDefaults(kMakeNewStorage), 0);
    }

    void TearDown() override
    {
        WinplatTestKey(VK_MENU, FALSE, 0);
        WinplatTestKey(VK_CONTROL, FALSE, 0);
        WinplatResetMemoryTesting();
        WinplatTestResetUser();
        SetDocumentThumbnailProc(nullptr);
        DisposeDocumentData(0);
        InitBasalt(nullptr);
        FreeServiceThunk();
    }

    // A new object of `kind` with `bytes` of data, byte i = seed + i.
    int16_t MakeObject(uint8_t kind, int32_t bytes = 0, uint8_t seed = 0)
    {
        return every_kind::MakeObject(kind, bytes, seed);
    }

    // Writes the active document to a new file; the WriteDocument result.
    int16_t Save(const std::string& path)
    {
        EXPECT_EQ(FSCreate(path.c_str(), 0, 0, 0, 0), 0);
        int16_t file = -1;
        EXPECT_EQ(FSOpen(path.c_str(), 0, &file), 0);
        uint8_t scratch[80];
        const int16_t result = WriteDocument(file, scratch);
        FSClose(file);
        return result;
    }

    // Replaces the active document by a new one read from the file, as Open
    // does: a failed read disposes what was read. The ReadDocument result.
    int16_t Open(const std::string& path)
    {
        DisposeDocumentData(0);
        std::memset(static_cast<void*>(&ActiveDocument()), 0, sizeof(ActiveDocumentBlock));
        TheDocRecordStore() = DocRecordStore{};
        if (InitDocumentDefaults(kMakeNewStorage) != 0)
            return 99;
        int16_t file = -1;
        if (FSOpenReadOnly(path.c_str(), 0, &file) != 0)
            return 98;
        // Damage is reported in alerts: each is answered with OK.
        while (WinplatTestPendingDialogPresses() < 4)
            WinplatTestPressInNextDialog(IDOK);
        const int16_t result = ReadDocument(file);
        FSClose(file);
        if (result != 0) {
            DisposeDocumentData(0);
            std::memset(static_cast<void*>(&ActiveDocument()), 0, sizeof(ActiveDocumentBlock));
            TheDocRecordStore() = DocRecordStore{};
            InitDocumentDefaults(kMakeNewStorage);
        }
        return result;
    }

    // Reads bytes through a file.
    int16_t OpenBytes(const std::vector<uint8_t>& bytes)
    {
        const std::string path = dir_.file("bytes.mrs");
        WriteWholeFile(path, bytes);
        return Open(path);
    }

    TempDir dir_;
};

} // namespace native_test
