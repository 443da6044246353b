/*
 * Checks the conversion between calendar dates and seconds since 1970, and the timers built on a
 * replaceable clock. Known pairs of date and seconds are tested in both directions, then a long
 * sweep tests that splitting and making undo each other. The timer test installs a fake clock,
 * moves it by hand, and puts the old source back before it looks at real time.
 */
#include <gtest/gtest.h>

#include <array>

#include "libs/base/calendar.h"
#include "libs/base/timers.h"
#include "libs/records/memory.h"

namespace {

struct Date {
  int32_t y, mo, d, h, mi, s;
};

TEST(Calendar, MakeAndSplit) {
  struct Case {
    Date date;
    int64_t seconds;
  } cases[] = {
      {{1970, 1, 1, 0, 0, 0}, 0},
      {{1969, 12, 31, 23, 59, 59}, -1},
      {{2000, 2, 29, 0, 0, 0}, 951782400},
      {{2000, 3, 1, 0, 0, 0}, 951868800},
      {{2038, 1, 19, 3, 14, 8}, 2147483648LL},  // one past the 32-bit limit
      {{2100, 3, 1, 0, 0, 0}, 4107542400LL},    // 2100 is no leap year
      {{2400, 2, 29, 0, 0, 0}, 13574563200LL},  // 2400 is one
      {{1902, 1, 1, 0, 0, 0}, -2145916800LL},
      {{9999, 12, 31, 23, 59, 59}, 253402300799LL},
  };
  for (const Case& k : cases) {
    const Date& t = k.date;
    EXPECT_EQ(time_make(t.y, t.mo, t.d, t.h, t.mi, t.s), k.seconds) << t.y << "-" << t.mo << "-" << t.d;
    Date got;
    time_split(k.seconds, &got.y, &got.mo, &got.d, &got.h, &got.mi, &got.s);
    // The extra parentheses keep the commas inside the braces from being taken as macro argument
    // separators.
    EXPECT_EQ((std::array{got.y, got.mo, got.d, got.h, got.mi, got.s}),
              (std::array{t.y, t.mo, t.d, t.h, t.mi, t.s}))
        << k.seconds;
  }
  time_split(951782400, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Years 98, 0 and 1 are read as 1998, 2000 and 2001, while 1500 is replaced by 1970 with month and
// day kept.
TEST(Calendar, ShortYearsAndUncheckedFields) {
  EXPECT_EQ(time_make(98, 3, 1, 0, 0, 0), time_make(1998, 3, 1, 0, 0, 0));
  EXPECT_EQ(time_make(0, 1, 1, 0, 0, 0), time_make(2000, 1, 1, 0, 0, 0));
  EXPECT_EQ(time_make(1, 1, 1, 0, 0, 0), 978307200);
  EXPECT_EQ(time_make(1500, 6, 1, 0, 0, 0), time_make(1970, 6, 1, 0, 0, 0));
  // Fields past their range carry over.
  EXPECT_EQ(time_make(1999, 13, 1, 0, 0, 0), time_make(2000, 1, 1, 0, 0, 0));
  EXPECT_EQ(time_make(2000, 3, 0, 0, 0, 0), time_make(2000, 2, 29, 0, 0, 0));
  EXPECT_EQ(time_make(2000, 2, 28, 24, 0, 0), time_make(2000, 2, 29, 0, 0, 0));
}

TEST(Calendar, SplitInvertsMakeOverCenturies) {
  // The odd step of 37 days, 1 hour, 1 minute and 11 seconds varies the date and time of day
  // together, giving about 5,900 samples.
  for (int64_t s = time_make(1902, 1, 1, 0, 0, 0); s < time_make(2500, 1, 1, 0, 0, 0); s += 86400 * 37 + 3671) {
    Date t;
    time_split(s, &t.y, &t.mo, &t.d, &t.h, &t.mi, &t.s);
    ASSERT_EQ(time_make(t.y, t.mo, t.d, t.h, t.mi, t.s), s);
    ASSERT_GE(t.d, 1);
    ASSERT_LE(t.d, time_month_days(t.mo, t.y));
  }
}

// The last column counts the days before the month: March 2000 has 31 + 29 = 60. Month 13 has no
// days itself but yields the whole leap year, 366.
TEST(Calendar, MonthsAndWeekdays) {
  struct Case {
    int32_t month, year, days, before;
  } cases[] = {
      {2, 2000, 29, 31}, {3, 2000, 31, 60}, {3, 1999, 31, 59}, {2, 1900, 28, 31},
      {2, 2100, 28, 31}, {12, 2024, 31, 335}, {13, 2024, 0, 366}, {0, 2024, 0, 0},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(time_month_days(k.month, k.year), k.days) << k.month << "/" << k.year;
    EXPECT_EQ(time_day_of_year(k.month, k.year), k.before) << k.month << "/" << k.year;
  }
  EXPECT_EQ(time_weekday(0), 4);   // Thursday
  // One second before the epoch belongs to the previous day, so the division into days must round
  // down, not towards zero.
  EXPECT_EQ(time_weekday(-1), 3);  // Wednesday before it
  EXPECT_EQ(time_weekday(2147483648LL), 2);
}

int64_t g_fake_now = 0;
int64_t fake_clock() { return g_fake_now; }

TEST(Timers, RunOnWholeSeconds) {
  TimeSource old = time_set_source(fake_clock);
  int64_t before = mem_total();
  g_fake_now = 1000;
  // Durations are in hundredths, but this clock counts whole seconds. One tick from 1000 to 1001
  // is 100 hundredths, so a timer of 80 ends 20 overdue.
  TmrTimer* t = tmr_create(80);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->tag, TMR_TAG);
  EXPECT_EQ(tmr_remaining(t), 80);
  EXPECT_EQ(tmr_overdue(t), -80);
  g_fake_now = 1001;  // the next whole second ends it
  EXPECT_EQ(tmr_remaining(t), 0);
  EXPECT_EQ(tmr_overdue(t), 20);

  tmr_start(t, 250);
  // 1001 seconds plus 250 hundredths is 1003.50, stored as two fields.
  EXPECT_EQ(t->end_seconds, 1003);
  EXPECT_EQ(t->end_hundredths, 50);
  g_fake_now = 1003;
  EXPECT_EQ(tmr_remaining(t), 50);
  // A clock far past the end saturates instead of wrapping to "running".
  g_fake_now = int64_t{1} << 40;
  EXPECT_EQ(tmr_overdue(t), INT32_MAX);
  EXPECT_EQ(tmr_remaining(t), 0);

  // 1.5 seconds back is stored as 2 whole seconds back plus 50 hundredths.
  tmr_start(t, -150);  // hundredths stay in 0..99
  EXPECT_EQ(t->end_seconds, g_fake_now - 2);
  EXPECT_EQ(t->end_hundredths, 50);
  tmr_free(t);
  tmr_free(nullptr);
  EXPECT_EQ(mem_total(), before);
  time_set_source(old);
  EXPECT_GT(time_now(), time_make(2020, 1, 1, 0, 0, 0));
  EXPECT_EQ(time_hundredths(), 0);
}

}  // namespace
