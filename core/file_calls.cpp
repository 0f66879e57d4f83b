#include "core/file_calls.h"

#include "core/cursors.h"
#include "win/dos.h"
#include "win/file.h"

namespace {

// _llseek answers -1 as a LONG on failure.
constexpr LONG kSeekFailed = -1;

HFILE ToHfile(int16_t file)
{
    return static_cast<HFILE>(static_cast<uint16_t>(file));
}

int16_t OpenWithMode(LPCSTR path, int mode, int16_t* file)
{
    if (!file)
        return 1;
    *file = -1;
    if (!path || !*path)
        return 1;
    HFILE opened = _lopen(path, mode);
    if (opened == HFILE_ERROR)
        return 1;
    *file = static_cast<int16_t>(opened);
    return 0;
}

// Moves `wanted` bytes through `move` (_lread or _lwrite) in pieces of at most
// kFilePieceSize; a short piece ends the transfer with `shortError`, a failed
// system call with 1. *count receives the bytes moved. With `spin` the busy
// cursor advances after every full piece of a transfer larger than one.
template <typename Byte, typename Move>
int16_t MoveInPieces(int16_t file, int32_t* count, Byte* at, int32_t wanted, Move move,
                     int16_t shortError, bool spin)
{
    int32_t total = 0;
    while (total < wanted) {
        int32_t piece = wanted - total < kFilePieceSize ? wanted - total : kFilePieceSize;
        UINT moved = move(ToHfile(file), at + total, static_cast<UINT>(piece));
        if (moved == HFILE_ERROR) {
            *count = 0;
            return 1;
        }
        total += moved;
        if (static_cast<int32_t>(moved) < piece) {
            *count = total;
            return shortError;
        }
        if (spin && wanted > kFilePieceSize && piece == kFilePieceSize)
            SpinBusyCursor();
    }
    *count = total;
    return 0;
}

} // namespace

int16_t FSCreate(LPCSTR path, int16_t, int16_t, int16_t, int16_t)
{
    if (!path || !*path)
        return 1;
    HFILE file = _lcreat(path, 0);
    if (file == HFILE_ERROR)
        return 1;
    return _lclose(file) == 0 ? 0 : 1;
}

int16_t FSOpen(LPCSTR path, int16_t, int16_t* file)
{
    return OpenWithMode(path, READ_WRITE, file);
}

int16_t FSOpenReadOnly(LPCSTR path, int16_t, int16_t* file)
{
    return OpenWithMode(path, READ, file);
}

int16_t FSRead(int16_t file, int32_t* count, void* buffer)
{
    if (!count)
        return 1;
    int32_t wanted = *count;
    *count = 0;
    if (wanted == 0)
        return 0;
    if (wanted < 0 || !buffer)
        return 1;

    return MoveInPieces(file, count, static_cast<uint8_t*>(buffer), wanted, _lread, eofErr, true);
}

int16_t FSWrite(int16_t file, int32_t* count, const void* buffer)
{
    if (!count)
        return 1;
    int32_t wanted = *count;
    *count = 0;
    if (wanted < 0 || (wanted > 0 && !buffer))
        return 1;
    if (wanted == 0)
        return _lwrite(ToHfile(file), buffer, 0) == HFILE_ERROR ? 1 : 0;

    return MoveInPieces(file, count, static_cast<const uint8_t*>(buffer), wanted, _lwrite,
                        dskFulErr, false);
}

int16_t GetFPos(int16_t file, int32_t* position)
{
    if (!position)
        return 1;
    LONG at = _llseek(ToHfile(file), 0, 1);
    if (at == kSeekFailed)
        return 1;
    *position = at;
    return 0;
}

int16_t SetFPos(int16_t file, int16_t mode, int32_t offset)
{
    LONG moved;
    switch (mode) {
    case fsAtMark:
        moved = _llseek(ToHfile(file), 0, 1);
        break;
    case fsFromStart:
        moved = _llseek(ToHfile(file), offset, 0);
        break;
    case fsFromLEOF:
        moved = _llseek(ToHfile(file), offset, 2);
        break;
    case fsFromMark:
        moved = _llseek(ToHfile(file), offset, 1);
        break;
    default:
        return 1;
    }
    return moved == kSeekFailed ? 1 : 0;
}

int16_t GetEOF(int16_t file, int32_t* length)
{
    if (!length)
        return 1;
    LONG at = _llseek(ToHfile(file), 0, 1);
    if (at == kSeekFailed)
        return 1;
    LONG end = _llseek(ToHfile(file), 0, 2);
    if (end == kSeekFailed)
        return 1;
    if (_llseek(ToHfile(file), at, 0) == kSeekFailed)
        return 1;
    *length = end;
    return 0;
}

int16_t FSClose(int16_t file)
{
    return _lclose(ToHfile(file)) == 0 ? 0 : -1;
}

int16_t FSDelete(LPCSTR path)
{
    if (!path || !*path)
        return 1;
    return _unlink(path) == 0 ? 0 : 1;
}
