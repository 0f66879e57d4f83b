// TrackSnappedPoint: snapping and the Shift constraint of drag points.
#include "document/snapping.h"

#include <cstdint>

#include "core/app_globals.h"
#include "core/input_state.h"
#include "core/tool_messages.h"
#include "document/guides.h"
#include "document/guides_view.h"
#include "render/document_draw_pages.h"
#include "render/view_mapping.h"
#include "shell/document/track_feedback.h"
#include "win/user_message.h"

namespace {

constexpr int32_t kVarDeadZoneWidening = 13;
constexpr int32_t kVarConstrainMode = 101;
constexpr int32_t kVarAnchorWindow = 102;
constexpr int32_t kVarConstrainOff = 212;
constexpr int32_t kVarConstrainForced = 254;
constexpr int32_t kVarFrameWindow = 257;
constexpr int16_t kDeadZone = 5;

TrackState gTrack{};

POINT AnchorWindowPoint()
{
    int16_t words[2] = {0, 0};
    AccessAppGlobal(kVarAnchorWindow, words, kAppGlobalGet);
    return POINT{words[0], words[1]};
}

// Steps 4-8: the point held to a line through the anchor or its diagonal.
void Constrain(LongPt* point, POINT window)
{
    MSG msg;
    PeekMessage(&msg, static_cast<HWND>(GetAppGlobalShort(kVarFrameWindow)), WM_KEYDOWN, WM_KEYUP,
                PM_REMOVE | PM_NOYIELD);
    gTrack.pointConstrained = 1;

    int16_t widening = GetAppGlobalShort(kVarDeadZoneWidening);
    int16_t k = widening < -4 ? static_cast<int16_t>(2 - widening) : kDeadZone;
    POINT a = AnchorWindowPoint();
    bool inDeadZone = window.x >= a.x - k && window.x < a.x + k && window.y >= a.y - k && window.y < a.y + k;

    const LongPt& anchor = gTrack.anchor;
    Fixed dh = LongAbs(point->h - anchor.h);
    Fixed dv = LongAbs(point->v - anchor.v);
    Fixed diff = LongAbs(dh - dv);
    Fixed m = dh > dv ? dh : dv;
    Fixed mh = m;
    Fixed mv = m;
    if (gTrack.aspectH != 0) {
        if (dh > dv)
            mv = FixMul(dh, FixRatio(gTrack.aspectV, gTrack.aspectH));
        else
            mh = FixMul(dv, FixRatio(gTrack.aspectH, gTrack.aspectV));
    }
    if (gTrack.directionPending) {
        gTrack.directionPending = false;
        gTrack.constrainDirection = dh >= dv ? kConstrainHorizontal : kConstrainVertical;
    }
    switch (GetAppGlobalShort(kVarConstrainMode)) {
    case 1:
        if (inDeadZone)
            gTrack.directionPending = true;
        break;
    case 2:
        gTrack.constrainDirection = kConstrainDiagonal;
        break;
    case 3:
        gTrack.directionPending = true;
        if (mh / 2 > diff)
            gTrack.constrainDirection = kConstrainDiagonal;
        break;
    default:
        break;
    }
    switch (gTrack.constrainDirection) {
    case kConstrainVertical:
        point->h = anchor.h;
        break;
    case kConstrainHorizontal:
        point->v = anchor.v;
        break;
    case kConstrainDiagonal: {
        int16_t q = PointQuadrant(window, a);
        point->h = (q & 1) != 0 ? anchor.h + mh : anchor.h - mh;
        point->v = (q & 2) != 0 ? anchor.v + mv : anchor.v - mv;
        break;
    }
    default:
        break;
    }
}

} // namespace

TrackState& GetTrackState()
{
    return gTrack;
}

void SetTrackAnchor(const LongPt* anchor, POINT window)
{
    if (anchor != nullptr)
        gTrack.anchor = *anchor;
    gTrack.anchorSet = true;
    int16_t words[2] = {window.x, window.y};
    AccessAppGlobal(kVarAnchorWindow, words, kAppGlobalSet);
}

void SetTrackAnchor(LongPt anchor)
{
    POINT window{DocToWindowH(anchor.h), DocToWindowV(anchor.v)};
    SetTrackAnchor(&anchor, window);
}

int32_t LongAbs(int32_t value)
{
    if (value == INT32_MIN)
        return INT32_MAX;
    return value < 0 ? -value : value;
}

int16_t PointQuadrant(POINT point, POINT anchor)
{
    int16_t q = 0;
    if (point.x >= anchor.x)
        q |= 1;
    if (point.y >= anchor.y)
        q |= 2;
    return q;
}

void TrackSnappedPoint(LongPt* point, int16_t mode)
{
    if (point == nullptr)
        return;
    POINT window;
    if (mode == kTrackGivenPoint) {
        uint32_t packed = LongPtToPoint(point);
        window = POINT{static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>(packed >> 16)};
        mode = 0;
    } else {
        GetViewMouse(&window);
        PointToLongPt(window.x, window.y, point);
        RemovePageGaps(point);
    }
    if (mode != kTrackNoSnap && IsSnapActive())
        SnapToGuidesAndGrid(point);
    gTrack.pointConstrained = 0;
    bool forced = GetAppGlobalByte(kVarConstrainForced) != 0;
    if ((forced || ConstrainKeyDown()) && GetAppGlobalByte(kVarConstrainOff) == 0)
        Constrain(point, window);
    // While the readout is brought up to date the tools see no points.
    if (!IsTrackFeedbackSuppressed())
        OfferPointToTools(point);
}

void GetSnappedPointer(POINT* point, int16_t mode)
{
    if (point == nullptr)
        return;
    LongPt at{0, 0};
    if (mode == kTrackGivenPoint)
        PointToLongPt(point->x, point->y, &at);
    TrackSnappedPoint(&at, mode);
    uint32_t packed = LongPtToPoint(&at);
    point->x = static_cast<int16_t>(packed & 0xFFFF);
    point->y = static_cast<int16_t>(packed >> 16);
}
