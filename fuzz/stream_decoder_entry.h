// Fuzz entry of the compressed block readers. The input is a version byte, a
// 16-bit block length (kept below 8,192) and the bytes of the file. The block
// goes into memory of exactly its length, so any write past it is caught; a
// block that decodes is written again and must read back the same.
#pragma once

#include <vector>

#include "core/compressed_stream.h"
#include "fuzz/fuzz_support.h"

namespace fuzz {

inline int RunStreamDecoder(const uint8_t* data, size_t size)
{
    NoLeakedBlocks noLeaks;
    if (size < 3)
        return 0;
    uint8_t version = data[0];
    int32_t length = (data[1] | data[2] << 8) % 8192;
    std::string path = WriteScratch("FUZZBLK.BIN", data + 3, size - 3);

    int16_t file = -1;
    Check(FSOpen(path.c_str(), 0, &file) == 0, "scratch open");
    std::vector<uint8_t> block(static_cast<size_t>(length));
    int16_t result = TransferCompressedBlock(file, length, block.data(), 0, kTransferRead, version);
    if (result == 0 && static_cast<int8_t>(version) > 102) {
        // The packed readers leave the file exactly behind what they used.
        int32_t position = -1, end = -1;
        Check(GetFPos(file, &position) == 0 && GetEOF(file, &end) == 0 && position <= end, "position past the end");
    }
    FSClose(file);
    if (result != 0)
        return 0;

    Check(FSCreate(path.c_str(), 0, 0, 0, 0) == 0 && FSOpen(path.c_str(), 0, &file) == 0, "scratch create");
    Check(TransferCompressedBlock(file, length, block.data(), 1, kTransferWrite, 107) == 0, "write failed");
    Check(SetFPos(file, fsFromStart, 0) == 0, "seek failed");
    std::vector<uint8_t> again(static_cast<size_t>(length));
    Check(TransferCompressedBlock(file, length, again.data(), 0, kTransferRead, 107) == 0, "read back failed");
    Check(again == block, "round trip changed the block");
    FSClose(file);
    return 0;
}

} // namespace fuzz
