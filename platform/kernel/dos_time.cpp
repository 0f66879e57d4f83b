#include "platform/kernel/dos_time.h"

DosDateTime DosDateTimeFromHost(time_t when)
{
    tm local;
    if (!localtime_r(&when, &local) || local.tm_year < 80)
        return DosDateTime{(0 << 9) | (1 << 5) | 1, 0};
    if (local.tm_year > 207)
        return DosDateTime{(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29};
    DosDateTime packed;
    packed.date = UINT(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    packed.time = UINT((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    return packed;
}

bool HostTimeFromDos(DosDateTime packed, time_t* when)
{
    int day = packed.date & 0x1F;
    int month = (packed.date >> 5) & 0x0F;
    int year = (packed.date >> 9) + 1980;
    int seconds = (packed.time & 0x1F) * 2;
    int minutes = (packed.time >> 5) & 0x3F;
    int hours = packed.time >> 11;
    if (day < 1 || month < 1 || month > 12 || seconds > 58 || minutes > 59 || hours > 23)
        return false;
    tm local = {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hours;
    local.tm_min = minutes;
    local.tm_sec = seconds;
    local.tm_isdst = -1;
    time_t result = mktime(&local);
    // mktime carries 31 February into March; DOS would not have written it.
    if (result == time_t(-1) || local.tm_mday != day || local.tm_mon != month - 1)
        return false;
    *when = result;
    return true;
}
