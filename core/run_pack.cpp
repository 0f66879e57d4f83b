#include "core/run_pack.h"

#include <cstring>

namespace {

constexpr int32_t kChunk = 127;

uint8_t* PutLiterals(uint8_t* out, const uint8_t* from, int32_t count)
{
    *out++ = static_cast<uint8_t>(count - 1);
    memcpy(out, from, static_cast<size_t>(count));
    return out + count;
}

// A run of `pairs` + 1 copies of `value`; with no pairs, a single literal.
uint8_t* PutRun(uint8_t* out, int32_t pairs, uint8_t value)
{
    *out++ = static_cast<uint8_t>(-pairs);
    *out++ = value;
    return out;
}

// One chunk of 1 to 127 bytes. The scan counts equal neighbouring pairs (rep)
// and pending literals (lit, starting at `start`); a single pair falls back to
// literals, two or more pairs make a run. Existing documents hold exactly this
// output, so the order of the tests matters.
uint8_t* PackChunk(const uint8_t* b, int32_t m, uint8_t* out)
{
    if (m == 1)
        return PutLiterals(out, b, 1);

    int32_t i = 0, lit = 0, rep = 0, start = 0;
    while (i < m - 1) {
        if (b[i] == b[i + 1]) {
            if (lit > 0) {
                out = PutLiterals(out, b + start, lit);
                start += lit;
                lit = 0;
                rep = 0;
            } else {
                ++i;
                ++rep;
            }
            continue;
        }
        if (rep >= 2) {
            out = PutRun(out, rep, b[i]);
            ++i;
            start = i;
            rep = 0;
            lit = 0;
        } else if (rep == 1) {
            rep = 0;
            ++lit;
        } else {
            ++i;
            ++lit;
        }
    }
    if (rep == 1)
        lit = 1;
    if (lit > 0)
        return PutLiterals(out, b + start, lit + 1);
    return PutRun(out, rep, b[i]);
}

} // namespace

int32_t PackRun(int32_t count, const uint8_t** source, uint8_t** destination)
{
    if (count <= 0 || !source || !destination || !*source || !*destination)
        return 0;
    uint8_t* start = *destination;
    uint8_t* out = start;
    const uint8_t* in = *source;
    for (int32_t done = 0; done < count;) {
        int32_t m = count - done < kChunk ? count - done : kChunk;
        out = PackChunk(in + done, m, out);
        done += m;
    }
    *source = in + count;
    *destination = out;
    return static_cast<int32_t>(out - start);
}

int32_t UnpackRun(int32_t count, const uint8_t** source, const uint8_t* sourceEnd,
                  uint8_t** destination, const uint8_t* destinationEnd)
{
    if (!source || !destination || !*source || !*destination)
        return -1;
    const uint8_t* in = *source;
    uint8_t* out = *destination;
    int32_t produced = 0;
    while (produced < count) {
        if (in >= sourceEnd)
            return -1;
        int8_t control = static_cast<int8_t>(*in);
        if (control < 0) {
            int32_t times = 1 - control;
            if (sourceEnd - in < 2 || destinationEnd - out < times)
                return -1;
            memset(out, in[1], static_cast<size_t>(times));
            in += 2;
            out += times;
            produced += times;
        } else {
            int32_t length = control + 1;
            if (sourceEnd - in - 1 < length || destinationEnd - out < length)
                return -1;
            memcpy(out, in + 1, static_cast<size_t>(length));
            in += 1 + length;
            out += length;
            produced += length;
        }
        *source = in;
        *destination = out;
    }
    return produced;
}

uint8_t ByteSum(const uint8_t* bytes, int32_t count)
{
    uint32_t sum = 0;
    for (int32_t i = 0; i < count; ++i)
        sum += bytes[i];
    return static_cast<uint8_t>(sum);
}
