#include "core/compressed_stream.h"

#include <cstring>

#include "core/file_calls.h"
#include "core/memory.h"
#include "core/nibble_code.h"
#include "core/run_pack.h"
#include "win/global_memory.h"

namespace {

// ---- The buffered stream ----

constexpr int32_t kStreamStartCapacity = 10240;

struct StreamState {
    Handle buffer = 0;
    uint8_t* bytes = nullptr;
    int32_t capacity = 0;
    int32_t fill = 0;     // bytes read into the buffer
    int32_t position = 0; // next byte to hand out or to fill
    bool lastFillFull = false;
};

StreamState gStream;

int16_t MakeStreamBuffer()
{
    int32_t capacity = kStreamStartCapacity;
    while (capacity > 1) {
        capacity /= 2;
        Handle buffer = NewHandle(capacity, GMEM_MOVEABLE);
        if (!buffer)
            continue;
        gStream.buffer = buffer;
        gStream.bytes = static_cast<uint8_t*>(HLock(buffer));
        gStream.capacity = capacity;
        gStream.fill = 0;
        gStream.position = 0;
        gStream.lastFillFull = false;
        return 0;
    }
    return memFullErr;
}

void FreeStreamBuffer()
{
    if (gStream.buffer)
        DisposeHandle(gStream.buffer);
    gStream = StreamState{};
}

// Reads up to a whole buffer; a short read is accepted when at least one byte
// came.
int16_t RefillStream(int16_t file)
{
    if (!gStream.buffer) {
        int16_t made = MakeStreamBuffer();
        if (made != 0)
            return made;
    }
    int32_t count = gStream.capacity;
    int16_t result = FSRead(file, &count, gStream.bytes);
    gStream.fill = 0;
    gStream.position = 0;
    gStream.lastFillFull = false;
    if (result != 0 && !(result == eofErr && count > 0))
        return result;
    gStream.fill = count;
    gStream.lastFillFull = count == gStream.capacity;
    return 0;
}

} // namespace

int16_t StreamRead(int16_t file, int32_t* count, void* destination)
{
    if (!count || *count < 0 || (*count > 0 && !destination))
        return 1;
    int32_t wanted = *count;
    *count = 0;
    if (wanted == 0)
        return 0;
    if (!gStream.buffer || gStream.position >= gStream.fill) {
        int16_t result = RefillStream(file);
        if (result != 0)
            return result;
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (;;) {
        int32_t available = gStream.fill - gStream.position;
        int32_t take = wanted < available ? wanted : available;
        memcpy(out + *count, gStream.bytes + gStream.position, static_cast<size_t>(take));
        gStream.position += take;
        *count += take;
        wanted -= take;
        if (wanted == 0)
            return 0;
        if (!gStream.lastFillFull)
            return eofErr;
        int16_t result = RefillStream(file);
        if (result != 0)
            return result;
    }
}

int16_t StreamWrite(int16_t file, int32_t* count, const void* source)
{
    if (!count || *count < 0 || (*count > 0 && !source))
        return 1;
    if (!gStream.buffer) {
        int16_t made = MakeStreamBuffer();
        if (made != 0)
            return made;
    }
    const uint8_t* in = static_cast<const uint8_t*>(source);
    int32_t rest = *count;
    while (rest > gStream.capacity - gStream.position) {
        int32_t space = gStream.capacity - gStream.position;
        memcpy(gStream.bytes + gStream.position, in, static_cast<size_t>(space));
        in += space;
        rest -= space;
        int32_t written = gStream.capacity;
        gStream.position = 0;
        int16_t result = FSWrite(file, &written, gStream.bytes);
        if (result != 0)
            return result;
    }
    if (rest > 0)
        memcpy(gStream.bytes + gStream.position, in, static_cast<size_t>(rest));
    gStream.position += rest;
    return 0;
}

int16_t EndStreamRead(int16_t file)
{
    int16_t result = 0;
    if (gStream.buffer && gStream.position < gStream.fill)
        result = SetFPos(file, fsFromMark, -(gStream.fill - gStream.position));
    FreeStreamBuffer();
    return result;
}

int16_t EndStreamWrite(int16_t file)
{
    int16_t result = 0;
    // Nothing pending is not written: an empty write would end the file here.
    if (gStream.buffer && gStream.position > 0) {
        int32_t written = gStream.position;
        result = FSWrite(file, &written, gStream.bytes);
    }
    FreeStreamBuffer();
    return result;
}

namespace {

// ---- Pieces ----

// Room for every stage of one piece: 122 bytes of stage 2 data, packing that
// grows by half at worst, a run that overshoots by up to 129 bytes, and the
// nibble code's two bytes per byte.
constexpr int32_t kStageSize = 300;
static_assert(PackRunBound(kBlockPieceSize + 1) + 1 <= kStageSize);
static_assert(kBlockPieceSize + 1 + 129 <= kStageSize);
static_assert(2 * (kBlockPieceSize + 2) <= kStageSize);

NibbleCodeTables gNibbleCode;

bool IsNewestLayout(uint8_t version)
{
    return static_cast<int8_t>(version) >= 107;
}

bool IsOldestLayout(uint8_t version)
{
    return static_cast<int8_t>(version) <= 102;
}

int32_t PieceLength(int32_t length, int32_t done)
{
    return length - done < kBlockPieceSize ? length - done : kBlockPieceSize;
}

// Stage 1: the piece and its checksum, packed unless packing does not shrink
// it. Stage 2: stage 1 and its own checksum. Answers the stage 2 length.
int32_t MakeStage2(const uint8_t* piece, int32_t n, uint8_t* stage2)
{
    uint8_t input[kBlockPieceSize + 1];
    memcpy(input, piece, static_cast<size_t>(n));
    input[n] = ByteSum(piece, n);

    const uint8_t* from = input;
    uint8_t* to = stage2;
    int32_t packed = PackRun(n + 1, &from, &to);
    int32_t length = packed;
    if (packed >= n + 1) {
        memcpy(stage2, input, static_cast<size_t>(n + 1));
        length = n + 1;
    }
    stage2[length] = ByteSum(stage2, length);
    return length + 1;
}

int16_t WritePiece(int16_t file, const uint8_t* piece, int32_t n, bool coded)
{
    uint8_t stage2[kStageSize];
    int32_t stage2Length = MakeStage2(piece, n, stage2);

    uint8_t record[2 + kStageSize];
    int32_t recordLength;
    if (!coded) {
        record[0] = static_cast<uint8_t>(stage2Length);
        memcpy(record + 1, stage2, static_cast<size_t>(stage2Length));
        recordLength = 1 + stage2Length;
    } else {
        int32_t nibbles = NibbleEncode(gNibbleCode, stage2, stage2Length, record + 2);
        int32_t codedBytes = (nibbles + 1) / 2;
        record[1] = static_cast<uint8_t>(stage2Length);
        if (stage2Length > codedBytes) {
            record[0] = static_cast<uint8_t>(codedBytes + 1);
            recordLength = 2 + codedBytes;
        } else {
            record[0] = static_cast<uint8_t>(stage2Length + 1);
            memcpy(record + 2, stage2, static_cast<size_t>(stage2Length));
            recordLength = 2 + stage2Length;
        }
    }
    return StreamWrite(file, &recordLength, record);
}

int16_t WritePackedBlock(int16_t file, int32_t length, const uint8_t* data)
{
    if (length == 0)
        return 0;
    bool coded = length >= kNibbleCodedBlockSize;
    int16_t result = 0;
    if (coded) {
        ByteFrequencies frequencies = {};
        for (int32_t done = 0; done < length;) {
            int32_t n = PieceLength(length, done);
            uint8_t stage2[kStageSize];
            int32_t stage2Length = MakeStage2(data + done, n, stage2);
            for (int32_t i = 0; i < stage2Length; ++i)
                CountByte(&frequencies, stage2[i]);
            done += n;
        }
        BuildNibbleCode(&frequencies, &gNibbleCode);
        int32_t tableLength = kNibbleDecodeTableSize;
        result = StreamWrite(file, &tableLength, gNibbleCode.nibbleDecodeTable);
    }
    for (int32_t done = 0; result == 0 && done < length;) {
        int32_t n = PieceLength(length, done);
        result = WritePiece(file, data + done, n, coded);
        done += n;
    }
    int16_t ended = EndStreamWrite(file);
    return result != 0 ? result : ended;
}

// Reads one piece's record and recovers its stage 2 data.
int16_t ReadStage2(int16_t file, bool coded, uint8_t* stage2, int32_t* stage2Length)
{
    uint8_t recordLength;
    int32_t count = 1;
    int16_t result = StreamRead(file, &count, &recordLength);
    if (result != 0)
        return result;
    uint8_t record[256];
    count = recordLength;
    result = StreamRead(file, &count, record);
    if (result != 0)
        return result;

    if (!coded) {
        memcpy(stage2, record, recordLength);
        *stage2Length = recordLength;
        return 0;
    }
    if (recordLength == 0)
        return kBlockDamagedErr;
    int32_t declared = record[0];
    if (recordLength <= declared) {
        if (NibbleDecode(gNibbleCode.nibbleDecodeTable, record + 1, recordLength - 1, stage2, declared) < 0)
            return kBlockDamagedErr;
        *stage2Length = declared;
        return 0;
    }
    memcpy(stage2, record + 1, static_cast<size_t>(recordLength - 1));
    *stage2Length = recordLength - 1;
    return 0;
}

int16_t ReadPackedPiece(int16_t file, int32_t n, bool coded, uint8_t version, uint8_t* destination)
{
    uint8_t stage2[kStageSize];
    int32_t stage2Length = 0;
    int16_t result = ReadStage2(file, coded, stage2, &stage2Length);
    if (result != 0)
        return result;
    if (stage2Length < 1 || stage2[stage2Length - 1] != ByteSum(stage2, stage2Length - 1))
        return kBlockDamagedErr;
    int32_t stage1Length = stage2Length - 1;

    bool newest = IsNewestLayout(version);
    int32_t expected = newest ? n + 1 : n;
    uint8_t stage1[kStageSize];
    int32_t produced;
    if (newest && stage1Length == n + 1) {
        memcpy(stage1, stage2, static_cast<size_t>(stage1Length));
        produced = stage1Length;
    } else {
        const uint8_t* from = stage2;
        uint8_t* to = stage1;
        produced = UnpackRun(expected, &from, stage2 + stage1Length, &to, stage1 + kStageSize);
        if (produced < 0)
            return kBlockDamagedErr;
    }
    if (newest) {
        if (produced < n + 1)
            return kBlockDamagedErr;
        if (stage1[produced - 1] != ByteSum(stage1 + produced - 1 - n, n))
            return kBlockChecksumErr;
        --produced;
    }
    if (produced != n)
        return kBlockDamagedErr;
    memcpy(destination, stage1, static_cast<size_t>(n));
    return 0;
}

int16_t ReadPackedBlock(int16_t file, int32_t length, uint8_t* data, uint8_t version)
{
    bool coded = length >= kNibbleCodedBlockSize;
    int16_t result = 0;
    if (coded) {
        int32_t count = kNibbleDecodeTableSize;
        result = StreamRead(file, &count, gNibbleCode.nibbleDecodeTable);
    }
    for (int32_t done = 0; result == 0 && done < length;) {
        int32_t n = PieceLength(length, done);
        result = ReadPackedPiece(file, n, coded, version, data + done);
        done += n;
    }
    int16_t ended = EndStreamRead(file);
    return result != 0 ? result : ended;
}

} // namespace

int16_t TransferPackedBlock(int16_t file, int32_t length, void* data, int16_t, int16_t direction,
                            uint8_t version)
{
    if (direction == 2)
        return 2;
    if (direction != kTransferRead && direction != kTransferWrite)
        return 1;
    if (length < 0 || (length > 0 && !data))
        return 1;
    if (direction == kTransferWrite)
        return WritePackedBlock(file, length, static_cast<const uint8_t*>(data));
    return ReadPackedBlock(file, length, static_cast<uint8_t*>(data), version);
}

int16_t ReadOldCompressedBlock(int16_t file, int32_t length, void* destination)
{
    if (length < 0 || (length > 0 && !destination))
        return 1;
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (int32_t done = 0; done < length;) {
        int32_t n = PieceLength(length, done);
        uint8_t codeLength;
        int32_t count = 1;
        int16_t result = FSRead(file, &count, &codeLength);
        if (result != 0)
            return result;
        uint8_t code[256];
        count = codeLength;
        result = FSRead(file, &count, code);
        if (result != 0)
            return result;

        // Decoded apart from the caller's block: a piece must give exactly its
        // own bytes, from its own code.
        uint8_t piece[kStageSize];
        const uint8_t* from = code;
        uint8_t* to = piece;
        if (UnpackRun(n, &from, code + codeLength, &to, piece + kStageSize) != n)
            return kBlockDamagedErr;
        memcpy(out + done, piece, static_cast<size_t>(n));
        done += n;
    }
    return 0;
}

int16_t TransferCompressedBlock(int16_t file, int32_t length, void* data, int16_t unused,
                                int16_t direction, uint8_t version)
{
    if (direction == kTransferRead && IsOldestLayout(version))
        return ReadOldCompressedBlock(file, length, data);
    return TransferPackedBlock(file, length, data, unused, direction, version);
}
