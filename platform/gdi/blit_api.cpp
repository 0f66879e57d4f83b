// BitBlt, StretchBlt and PatBlt: logical rectangles through the DCs' mappings,
// the destination's clip and brush, then the transfer engine.
#include <cstdlib>

#include "platform/gdi/blit_dc.h"
#include "platform/gdi/rop3.h"
#include "win/gdi.h"

namespace {

BOOL TransferBetweenDCs(HDC dstHandle, int x, int y, int width, int height, HDC srcHandle, int srcX, int srcY,
                        int srcWidth, int srcHeight, DWORD rop)
{
    DCObject* dst = FindDrawableDC(dstHandle);
    if (!dst)
        return FALSE;
    uint8_t index = Rop3Index(rop);
    DCObject* src = nullptr;
    if (Rop3UsesSource(index)) {
        src = FindDrawableDC(srcHandle);
        if (!src)
            return FALSE;
    }
    if (width == 0 || height == 0 || (src && (srcWidth == 0 || srcHeight == 0)))
        return TRUE;

    TransferRequest request;
    request.dst = dst->surface;
    request.dstFormat = DeviceFormat(*dst->surface);
    DeviceExtent(*dst, x, y, width, height, request.dstX, request.dstY, request.dstWidth, request.dstHeight);
    if (src) {
        request.src = src->surface;
        request.srcFormat = DeviceFormat(*src->surface);
        DeviceExtent(*src, srcX, srcY, srcWidth, srcHeight, request.srcX, request.srcY, request.srcWidth,
                     request.srcHeight);
    }
    request.rop = index;
    request.stretchMode = dst->state.stretchBltMode;
    request.monoRules = true;
    request.colours = DeviceColours(*dst, src);

    BlitPattern pattern;
    PatternStorage storage;
    if (Rop3UsesPattern(index)) {
        if (!DevicePattern(*dst, pattern, storage))
            return TRUE;   // a null brush paints nothing
        request.pattern = &pattern;
    }
    std::vector<PixelRect> clip = DeviceClip(*dst);
    if (clip.empty())
        return TRUE;
    return Transfer(request, clip.data(), clip.size()) ? TRUE : FALSE;
}

} // namespace

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop)
{
    return TransferBetweenDCs(dst, x, y, width, height, src, srcX, srcY, width, height, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop)
{
    return TransferBetweenDCs(dst, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, rop);
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
    // Only operations on the pattern and the destination are allowed here.
    if (Rop3UsesSource(Rop3Index(rop)))
        return FALSE;
    return TransferBetweenDCs(dc, x, y, width, height, 0, 0, 0, 0, 0, rop);
}
