// COffscrnPixMap: the operations that need the map's own device context and
// drawing port. The port, its sessions and the DIB device context come with
// the drawing-port work; until then no device context or port can be had, and
// the operations answer as the class does when one cannot be had. What needs
// no port is built here: the transfer mode, the bit-modification bracket over
// a map without a device context, and the do-nothing port hooks.
#include "basalt/offscreen_pixmap.h"

#include "basalt/basalt.h"

namespace {

constexpr size_t kRecordDrawMode = 13;
constexpr int16_t kNoPort = -1;

} // namespace

int16_t COffscrnPixMap::MakeOffDC()
{
    return offDC != 0 ? 0 : kNoPort;
}

int16_t COffscrnPixMap::DeleteOffDC()
{
    if (offscreenState == 1)
        return -1;
    if (offDC == 0)
        return 0;
    // A device context exists only with a port session, which this library
    // cannot end yet.
    return -1;
}

int16_t COffscrnPixMap::BeginBitModify()
{
    if (offscreenState >= 2) {
        ++offscreenState;
        return 0;
    }
    if (offscreenState == 1) {
        EndOffscreen();
        offscreenState = 2;
    }
    return DeleteOffDC() != 0 ? -1 : 0;
}

int16_t COffscrnPixMap::EndBitModify()
{
    if (offscreenState > 2) {
        --offscreenState;
        return 0;
    }
    if (offscreenState == 2) {
        offscreenState = 0;
        return BeginOffscreen() != 0 ? -1 : 0;
    }
    return 0;
}

int16_t COffscrnPixMap::BeginOffscreen()
{
    if (offscreenState != 0)
        return -1;
    return kNoPort;
}

int16_t COffscrnPixMap::EndOffscreen()
{
    return -1;
}

int16_t COffscrnPixMap::PointFromPortSpace(Point*)
{
    return kNoPort;
}

int16_t COffscrnPixMap::PointToPortSpace(Point*)
{
    return kNoPort;
}

int16_t COffscrnPixMap::RectFromMardelSpace(RECT*, LongRect*)
{
    return kNoPort;
}

int16_t COffscrnPixMap::RectToMardelSpace(RECT*, LongRect*)
{
    return kNoPort;
}

int32_t COffscrnPixMap::GetCopyMode()
{
    return copyMode;
}

int32_t COffscrnPixMap::SetCopyMode(int32_t mode)
{
    int32_t old = copyMode;
    copyMode = mode;
    if (objectId != 0 && (mode & 0xFF) == 0) {
        uint8_t* record = reinterpret_cast<uint8_t*>(BasaltServices().GetObjectRecord(objectId));
        if (record != nullptr)
            record[kRecordDrawMode] = static_cast<uint8_t>((mode & 7) + 8);
    }
    return old;
}

void COffscrnPixMap::Draw(LongRect*, int16_t) {}

void COffscrnPixMap::DrawAll(int16_t) {}

void COffscrnPixMap::ReleasePort() {}

int16_t COffscrnPixMap::CreatePort()
{
    return 0;
}

void COffscrnPixMap::InitNewPort(GrafPort*) {}

int32_t COffscrnPixMap::PreparePort()
{
    return 0;
}

void COffscrnPixMap::DrawPartial(RECT*, int32_t) {}

void COffscrnPixMap::DumpToScreen(LongRect*) {}

int16_t COffscrnPixMap::GetBitsFromScreen(HDC, RECT*)
{
    return -108;
}

int16_t COffscrnPixMap::ConvertDevToDib()
{
    return -1;
}

void COffscrnPixMap::DrawDev(RECT*, int32_t) {}
