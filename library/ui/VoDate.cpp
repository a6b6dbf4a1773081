/*
 * Reads the time through a replaceable clock into a kept DateStamp and adds the weekday's name
 * from a fixed table. GetDate and GetTime each read the clock afresh and refresh only their half
 * of the kept stamp before copying it out. GetDateTime runs both in turn.
 */
#include "library/ui/VoDate.h"

#include <cstring>

namespace {

const char kWeekdayNames[7][8] = {"日曜日", "月曜日", "火曜日", "水曜日",
                                  "木曜日", "金曜日", "土曜日"};

} // namespace

// A null clock falls back to the local time. Construction fills the whole stamp, so stamp() holds
// a reading at once.
VoDate::VoDate(Clock clock) : clock_(clock ? clock : GetLocalTime), stamp_(), time_()
{
    memcpy(names_, kWeekdayNames, sizeof(names_));
    Read();
    GetDateTime(&stamp_);
}

void VoDate::Read()
{
    clock_(&time_);
}

void VoDate::GetDate(DateStamp* stamp)
{
    Read();
    stamp_.year = time_.wYear;
    stamp_.month = time_.wMonth;
    stamp_.day = time_.wDay;
    stamp_.weekday = time_.wDayOfWeek;
    // A clock never gives more than 6; an empty name beats reading past the table.
    if (time_.wDayOfWeek < 7)
        memcpy(stamp_.weekdayName, names_[time_.wDayOfWeek], sizeof(stamp_.weekdayName));
    else
        stamp_.weekdayName[0] = '\0';
    if (stamp) {
        stamp->year = stamp_.year;
        stamp->month = stamp_.month;
        stamp->day = stamp_.day;
        stamp->weekday = stamp_.weekday;
        memcpy(stamp->weekdayName, stamp_.weekdayName, sizeof(stamp->weekdayName));
    }
}

void VoDate::GetTime(uint16_t* timePart)
{
    Read();
    stamp_.hour = time_.wHour;
    stamp_.minute = time_.wMinute;
    stamp_.second = time_.wSecond;
    stamp_.millisecond = time_.wMilliseconds;
    if (timePart) {
        timePart[0] = stamp_.hour;
        timePart[1] = stamp_.minute;
        timePart[2] = stamp_.second;
        timePart[3] = stamp_.millisecond;
    }
}

void VoDate::GetDateTime(DateStamp* stamp)
{
    GetDate(stamp);
    // Hour through millisecond are four consecutive uint16 fields, so the address of the stamp's
    // hour serves as GetTime's four-element array.
    GetTime(stamp ? &stamp->hour : nullptr);
}
