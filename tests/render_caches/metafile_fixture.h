// Metafiles for the player's tests: GDI calls recorded on a metafile DC and
// handed back as bytes, optionally behind a placeable header.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "render/metafile_player.h"
#include "win/gdi.h"
#include "win/global_memory.h"

inline std::vector<uint8_t> RecordMetafile(const std::function<void(HDC)>& draw)
{
    HDC dc = CreateMetaFile(nullptr);
    draw(dc);
    HMETAFILE metafile = CloseMetaFile(dc);
    HGLOBAL bits = GetMetaFileBits(metafile);
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(bits));
    METAHEADER header;
    std::memcpy(&header, bytes, sizeof header);
    std::vector<uint8_t> out(bytes, bytes + header.mtSize * 2);
    GlobalUnlock(bits);
    GlobalFree(bits);
    return out;
}

// The 22-byte placeable header (bounds in metafile units) before the bytes.
inline std::vector<uint8_t> WithPlaceableHeader(const std::vector<uint8_t>& metafile, int16_t right,
                                                int16_t bottom)
{
    uint16_t words[11] = {};
    words[0] = static_cast<uint16_t>(kPlaceableMetafileKey & 0xFFFF);
    words[1] = static_cast<uint16_t>(kPlaceableMetafileKey >> 16);
    words[5] = static_cast<uint16_t>(right);
    words[6] = static_cast<uint16_t>(bottom);
    words[7] = 1440;
    for (int i = 0; i < 10; ++i)
        words[10] ^= words[i];
    std::vector<uint8_t> out(22);
    std::memcpy(out.data(), words, 22);
    out.insert(out.end(), metafile.begin(), metafile.end());
    return out;
}

// A 100 x 100 picture: a red square with a black frame over its left half.
inline std::vector<uint8_t> SquareMetafile()
{
    return RecordMetafile([](HDC dc) {
        SetWindowOrg(dc, 0, 0);
        SetWindowExt(dc, 100, 100);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        HGDIOBJ old = SelectObject(dc, red);
        SelectObject(dc, GetStockObject(NULL_PEN));
        Rectangle(dc, 0, 0, 51, 101);
        SelectObject(dc, old);
        DeleteObject(red);
    });
}

// A metafile written record by record, for records GDI would not record as
// the test needs them.
class MetafileBuilder {
public:
    MetafileBuilder& Add(uint16_t function, const std::vector<uint16_t>& words,
                         const std::vector<uint8_t>& tail = {})
    {
        uint32_t size = static_cast<uint32_t>(3 + words.size() + (tail.size() + 1) / 2);
        Put16(static_cast<uint16_t>(size));
        Put16(static_cast<uint16_t>(size >> 16));
        Put16(function);
        for (uint16_t w : words)
            Put16(w);
        records_.insert(records_.end(), tail.begin(), tail.end());
        if (tail.size() % 2)
            records_.push_back(0);
        if (size > largest_)
            largest_ = size;
        return *this;
    }
    std::vector<uint8_t> Bytes(uint16_t objects)
    {
        std::vector<uint8_t> end = records_;
        MetafileBuilder eof;
        eof.Add(META_EOF, {});
        end.insert(end.end(), eof.records_.begin(), eof.records_.end());
        METAHEADER header = {};
        header.mtType = MEMORYMETAFILE;
        header.mtHeaderSize = 9;
        header.mtVersion = 0x0300;
        header.mtSize = static_cast<DWORD>(9 + end.size() / 2);
        header.mtNoObjects = objects;
        header.mtMaxRecord = largest_ > 3 ? largest_ : 3;
        std::vector<uint8_t> out(sizeof header);
        std::memcpy(out.data(), &header, sizeof header);
        out.insert(out.end(), end.begin(), end.end());
        return out;
    }

private:
    void Put16(uint16_t w)
    {
        records_.push_back(static_cast<uint8_t>(w));
        records_.push_back(static_cast<uint8_t>(w >> 8));
    }
    std::vector<uint8_t> records_;
    uint32_t largest_ = 0;
};
