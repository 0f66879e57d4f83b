// Run-length code of the compressed block stream, and its byte checksum.
//
// The code is a sequence of controls. A control byte c, read signed: 0 to 127
// means c + 1 literal bytes follow; -1 to -128 means the next byte is repeated
// 1 - c times. The packer never makes a repeat of fewer than 3 bytes (a pair of
// equal bytes stays literal) nor one longer than 127.
#pragma once

#include <cstdint>

// The most bytes PackRun can write for `count` input bytes: every chunk of 127
// bytes costs at most half again its length.
constexpr int32_t PackRunBound(int32_t count)
{
    return count + (count + 1) / 2 + 1;
}

// Packs `count` bytes from *source into *destination, in chunks of 127 input
// bytes (then the rest), advancing both addresses. The destination must hold
// PackRunBound(count) bytes. Answers the number of bytes written.
int32_t PackRun(int32_t count, const uint8_t** source, uint8_t** destination);

// Decodes controls from *source until at least `count` bytes were produced,
// advancing both addresses. Bounded: no control reads at or past sourceEnd and
// none writes at or past destinationEnd. Answers the number of bytes produced,
// which may exceed count by what the last control gave, or -1 when the source
// ran out or a control would have written past destinationEnd (the addresses
// then stand where the bad control began).
int32_t UnpackRun(int32_t count, const uint8_t** source, const uint8_t* sourceEnd,
                  uint8_t** destination, const uint8_t* destinationEnd);

// The sum of `count` bytes modulo 256.
uint8_t ByteSum(const uint8_t* bytes, int32_t count);
