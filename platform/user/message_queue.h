// Internal to USER: housekeeping of the message queue.
#pragma once

#include "win/user.h"

void UserRemovePostedMessages(HWND hwnd);
void UserResetQueue();
