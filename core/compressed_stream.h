// Compressed block streams: how the native document stores its larger sections.
//
// A block of S bytes is cut into pieces of 120 bytes (the last holds the rest).
// Each piece gets a checksum byte, is run-length packed (or kept raw when that
// does not shrink it), gets a second checksum, and in blocks of 200 bytes or
// more is nibble-coded with a code built from the byte frequencies of the whole
// block, whose 30-byte decode table leads the block. Three layouts are read,
// chosen by the document's version byte compared as a signed 8-bit number:
//   107 to 127     newest (the only one written)
//   103 to 106     middle: no stage-1 checksum, always packed
//   102 and below  oldest (128 to 255 included): a length byte and run-length
//                  data per piece, no table, no checksums
// Reads and writes go through one program-wide buffered stream; when a read
// ends, the bytes read ahead are given back by seeking backwards, so the file
// position always ends exactly behind the block.
#pragma once

#include <cstdint>

#include "win/types.h"

// A stage-2 checksum mismatch, or a piece that decodes to the wrong length.
constexpr int16_t kBlockDamagedErr = -11164;
// A stage-1 checksum mismatch (newest layout only).
constexpr int16_t kBlockChecksumErr = -12263;

constexpr int32_t kBlockPieceSize = 120;
// Blocks of at least this many bytes are nibble-coded.
constexpr int32_t kNibbleCodedBlockSize = 200;

// Transfer directions.
constexpr int16_t kTransferRead = 0;
constexpr int16_t kTransferWrite = 1;

// Reads or writes one block of `length` bytes at `data`. Reading with a version
// byte of 102 or less uses the oldest layout; everything else goes through
// TransferPackedBlock, which always writes the newest layout. `unused` is kept
// for the callers' sake (they pass 1 when writing, 0 when reading). Answers 0 or
// an error: -108 no memory for the stream buffer, a file-call error, or one of
// the two damage codes above.
int16_t TransferCompressedBlock(int16_t file, int32_t length, void* data, int16_t unused,
                                int16_t direction, uint8_t version);

// The newest or middle layout. Direction 2 answers 2 and any other direction
// but 0 and 1 answers 1, both without touching the file.
int16_t TransferPackedBlock(int16_t file, int32_t length, void* data, int16_t unused,
                            int16_t direction, uint8_t version);

// The oldest layout, read straight with the file calls. A piece that does not
// decode to its length within its own bytes is kBlockDamagedErr.
int16_t ReadOldCompressedBlock(int16_t file, int32_t length, void* destination);

// The buffered stream. The buffer is made on first use; its capacity is halved
// before each allocation attempt from 10,240 (so 5,120 first, then 2,560, down
// to 1 byte), and when even that fails the call answers -108.
int16_t StreamRead(int16_t file, int32_t* count, void* destination);
int16_t StreamWrite(int16_t file, int32_t* count, const void* source);
// Frees the buffer and seeks back over the bytes read ahead but not used;
// answers the seek's result.
int16_t EndStreamRead(int16_t file);
// Writes what the buffer holds and frees it; answers 0 or the write's error.
int16_t EndStreamWrite(int16_t file);
