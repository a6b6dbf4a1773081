#pragma once

#include <windows.h>
#include <cstdint>

// Local date and time with the Japanese weekday name (Shift-JIS).
struct DateStamp
{
    uint16_t year;
    uint16_t month;
    uint16_t day;
    uint16_t weekday; // 0 = Sunday
    char weekdayName[8];
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t millisecond;
};

static_assert(sizeof(DateStamp) == 24, "DateStamp layout");

class VoDate
{
public:
    typedef void(WINAPI* Clock)(LPSYSTEMTIME);

    // The clock is the local time unless a test gives another.
    explicit VoDate(Clock clock = GetLocalTime);

    // Year, month, day, weekday and the weekday's name.
    void GetDate(DateStamp* stamp);
    // Hour, minute, second and millisecond into four consecutive uint16.
    void GetTime(uint16_t* timePart);
    void GetDateTime(DateStamp* stamp);

    const DateStamp& stamp() const { return stamp_; }

private:
    void Read();

    Clock clock_;
    DateStamp stamp_;
    SYSTEMTIME time_;
    char names_[7][8];
};
