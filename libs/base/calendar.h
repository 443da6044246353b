// The wall clock in whole seconds since 1 January 1970 00:00 UTC (64-bit),
// and the conversion between such seconds and dates of the Gregorian
// calendar (any year, dates past 2038 included).
#pragma once
#include <cstdint>

// The clock in seconds; clears the hundredths word.
int64_t time_now();
// The clock's hundredths word: always 0, so timers run on whole seconds.
int32_t time_hundredths();
// Where time_now reads the clock; null restores the system clock. Returns
// the previous source (tests install a virtual clock).
using TimeSource = int64_t (*)();
TimeSource time_set_source(TimeSource source);

// Seconds since 1970 of a calendar time. Year 1902 to 9999 as it is, 2 to
// 137 as years since 1900, 0 and 1 as 2000 and 2001, anything else as 1970.
// The other fields are not checked: day 0 is the last of the month before,
// month 13 is January of the next year, hour 24 the next day, and so on.
int64_t time_make(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                  int32_t second);
// The calendar fields of seconds; every output may be null.
void time_split(int64_t seconds, int32_t* year_out, int32_t* month_out, int32_t* day_out,
                int32_t* hour_out, int32_t* minute_out, int32_t* second_out);
// 0 (Sunday) to 6 of the day the seconds fall in.
int32_t time_weekday(int64_t seconds);
// Days of month 1..12 of year; 0 for another month.
int32_t time_month_days(int32_t month, int32_t year);
// Days of year before month 1..13 (13 gives the length of the year); 0 for
// another month.
int32_t time_day_of_year(int32_t month, int32_t year);
