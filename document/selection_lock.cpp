// The lock test and its warning.
#include "document/selection_lock.h"

#include "core/app_globals.h"
#include "core/input_state.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "shell/app/interface_drawing.h"
#include "shell/frame/frame_window.h"
#include "win/resource.h"
#include "win/system.h"
#include "win/user.h"

namespace {

constexpr int32_t kVarLockOverride = 221;
constexpr UINT kCaptionString = 12;
constexpr UINT kLockedString = 3549;
constexpr uint32_t kWarningInterval = 160;

uint32_t gLastWarning = 0;
bool gWarned = false;

void WarnLocked()
{
    uint32_t now = GetTickCount();
    if (gWarned && now - gLastWarning < kWarningInterval)
        return;
    gWarned = true;
    gLastWarning = now;
    char caption[64] = "";
    char text[128] = "";
    HINSTANCE resources = ProgramResourceInstance();
    LoadString(resources, kCaptionString, caption, sizeof caption);
    if (LoadString(resources, kLockedString, text, sizeof text) <= 0)
        return;
    // Owned by the frame, so that the program waits for the answer.
    MessageBox(FrameWindow(), text, caption, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

int16_t CheckObjectLocked(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    uint16_t flags = GetObjectRecord(object)->flags;
    if ((flags & kObjectLocked) && !TabKeyDown() && GetAppGlobalShort(kVarLockOverride) == 0) {
        WarnLocked();
        return kLockRefused;
    }
    return (flags & kObjectGuide) ? kLockGuide : 0;
}

int16_t CheckSelectionLocked(bool guidesRefused)
{
    int16_t count = CountSelected();
    for (int16_t i = 0; i < count; ++i) {
        int16_t answer = CheckObjectLocked(GetSelectedObject(i));
        if (answer == kLockRefused || (answer != 0 && guidesRefused))
            return answer;
    }
    return 0;
}

void ForgetLockWarning()
{
    gWarned = false;
    gLastWarning = 0;
}
