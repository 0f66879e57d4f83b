// DOS packed dates and times, in local time with two-second resolution. A time
// before 1980 is given as 1 January 1980, one after 2107 as the last moment DOS
// can write.
#pragma once

#include <ctime>

#include "win/types.h"

struct DosDateTime {
    UINT date; // (year - 1980) << 9 | month << 5 | day
    UINT time; // hours << 11 | minutes << 5 | seconds / 2
};

DosDateTime DosDateTimeFromHost(time_t when);
// false for fields out of range (month 13, minute 60 and the like).
bool HostTimeFromDos(DosDateTime packed, time_t* when);
