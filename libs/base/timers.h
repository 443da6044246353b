// One-second timers on the wall clock (time_now); durations are in
// hundredths of a second.
#pragma once
#include <cstdint>

inline constexpr uint32_t TMR_TAG = 0x7A01;
inline constexpr uint32_t TMR_FREED = 0xFFFFADDE;

struct TmrTimer {
  uint32_t tag;            // TMR_TAG while in use, TMR_FREED once freed
  int64_t end_seconds;     // end time in whole seconds since 1970
  int32_t end_hundredths;  // 0..99
};

// A new timer ending duration hundredths from now (counted allocation; free
// with tmr_free). Never null: running out of memory is fatal.
TmrTimer* tmr_create(int32_t duration);
// Restarts the timer to end duration hundredths from now.
void tmr_start(TmrTimer* timer, int32_t duration);
// Hundredths since the end: negative while the timer runs. Saturates at the
// 32-bit limits.
int32_t tmr_overdue(const TmrTimer* timer);
// Hundredths left, 0 once the timer has ended.
int32_t tmr_remaining(const TmrTimer* timer);
// Marks the timer freed and frees it; null is allowed.
void tmr_free(TmrTimer* timer);
