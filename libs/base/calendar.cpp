/*
 * Converts between seconds and calendar fields by way of a day number counted from 1970. Years are
 * reckoned from March, which puts the leap day last and lets plain arithmetic replace month tables
 * in these conversions. Days and eras are divided rounding down, so times before 1970 work too.
 * The only state is the replaceable clock source and the hundredths word.
 */
#include "libs/base/calendar.h"

#include <ctime>

namespace {

struct CalendarState {
  int32_t hundredths = 0;        // the clock's hundredths word (always 0)
  TimeSource source = nullptr;   // replaces the system clock when set
} g_cal;

// Entry 13 is the year's length, so time_month_days gets December as 365 - 334 = 31.
constexpr int32_t kDaysBefore[14] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

bool is_leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Rounds down where / rounds towards zero: -1 by 86400 gives -1, the day before 1970, not 0.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days from 1970-01-01 to the first of month m (1..12) of year y, by
// 400-year eras of 146,097 days starting in March.
int64_t days_from_civil(int64_t y, int64_t m) {
  y -= m <= 2;
  int64_t era = floor_div(y, 400);
  int64_t yoe = y - era * 400;
  int64_t mp = (m + 9) % 12;
  // Days from 1 March to the month's first: mp 1 (April) gives 155 / 5 = 31, mp 2 gives 61.
  int64_t doy = (153 * mp + 2) / 5;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civil_from_days(int64_t z, int64_t* y, int32_t* m, int32_t* d) {
  z += 719468;
  int64_t era = floor_div(z, 146097);
  int64_t doe = z - era * 146097;
  // The corrections take out leap days before dividing by 365; on an era's last day, 146096, they
  // give 145999 / 365 = 399, not 400.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  *d = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  *y = yoe + era * 400 + (*m <= 2);
}

int32_t full_year(int32_t year) {
  if (year >= 1902 && year <= 9999) return year;
  if (year >= 2 && year <= 137) return year + 1900;
  if (year == 0 || year == 1) return year + 2000;
  return 1970;
}

}  // namespace

int64_t time_now() {
  g_cal.hundredths = 0;
  if (g_cal.source) return g_cal.source();
  return static_cast<int64_t>(std::time(nullptr));
}

int32_t time_hundredths() { return g_cal.hundredths; }

TimeSource time_set_source(TimeSource source) {
  TimeSource old = g_cal.source;
  g_cal.source = source;
  return old;
}

int64_t time_make(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                  int32_t second) {
  int64_t y = full_year(year);
  // Months outside 1..12 carry into the year, so month 13 is next January.
  int64_t m0 = static_cast<int64_t>(month) - 1;
  // Month 0 has m0 = -1, which rounds down to one year back and leaves m = 12.
  y += floor_div(m0, 12);
  int64_t m = m0 - floor_div(m0, 12) * 12 + 1;
  int64_t days = days_from_civil(y, m) + day - 1;
  return ((days * 24 + hour) * 60 + minute) * 60 + second;
}

void time_split(int64_t seconds, int32_t* year_out, int32_t* month_out, int32_t* day_out,
                int32_t* hour_out, int32_t* minute_out, int32_t* second_out) {
  int64_t days = floor_div(seconds, 86400);
  int64_t s = seconds - days * 86400;
  int64_t y;
  int32_t m, d;
  civil_from_days(days, &y, &m, &d);
  if (year_out) *year_out = static_cast<int32_t>(y);
  if (month_out) *month_out = m;
  if (day_out) *day_out = d;
  if (hour_out) *hour_out = static_cast<int32_t>(s / 3600);
  if (minute_out) *minute_out = static_cast<int32_t>(s / 60 % 60);
  if (second_out) *second_out = static_cast<int32_t>(s % 60);
}

int32_t time_weekday(int64_t seconds) {
  // Day 0 was a Thursday, hence + 4; % keeps the sign, so days before 1970 may need 7 added.
  int64_t w = (floor_div(seconds, 86400) + 4) % 7;
  return static_cast<int32_t>(w < 0 ? w + 7 : w);
}

int32_t time_day_of_year(int32_t month, int32_t year) {
  if (month < 1 || month > 13) return 0;
  return kDaysBefore[month] + (month > 2 && is_leap(year) ? 1 : 0);
}

int32_t time_month_days(int32_t month, int32_t year) {
  if (month < 1 || month > 12) return 0;
  return time_day_of_year(month + 1, year) - time_day_of_year(month, year);
}
