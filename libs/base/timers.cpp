/*
 * Keeps a timer as an absolute end time, so that nothing runs in between and each query compares
 * the end with the clock.
 */
#include "libs/base/timers.h"

#include "libs/base/calendar.h"
#include "libs/records/memory.h"

TmrTimer* tmr_create(int32_t duration) {
  auto* timer = static_cast<TmrTimer*>(MEM_ALLOC(sizeof(TmrTimer)));
  if (!timer) mem_fatal("timer");
  timer->tag = TMR_TAG;
  tmr_start(timer, duration);
  return timer;
}

void tmr_start(TmrTimer* timer, int32_t duration) {
  int64_t now = time_now();
  int64_t total = static_cast<int64_t>(duration) + time_hundredths();
  // Rounds down, keeping hundredths in 0..99 for negative totals too: -130 gives whole -2 and
  // hundredths 70.
  int64_t whole = total / 100 - (total % 100 < 0);
  timer->end_seconds = now + whole;
  timer->end_hundredths = static_cast<int32_t>(total - whole * 100);
}

int32_t tmr_overdue(const TmrTimer* timer) {
  int64_t now = time_now();
  int64_t over = (now - timer->end_seconds) * 100 + time_hundredths() - timer->end_hundredths;
  if (over > INT32_MAX) return INT32_MAX;
  if (over < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(over);
}

int32_t tmr_remaining(const TmrTimer* timer) {
  int32_t over = tmr_overdue(timer);
  if (over >= 0) return 0;
  // The saturated lowest value cannot be negated in 32 bits.
  return over == INT32_MIN ? INT32_MAX : -over;
}

void tmr_free(TmrTimer* timer) {
  if (!timer) return;
  timer->tag = TMR_FREED;
  mem_free(timer);
}
