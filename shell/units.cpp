// Coordinate texts in the board unit (mil at start).
#include <cstdio>
#include <cstring>

#include "core/services.h"

namespace {

void format_mil(int32_t value, char* out, int signed_flag) {
  uint32_t v = static_cast<uint32_t>(value);
  const char* sign = "";
  if (signed_flag && value < 0) {
    sign = "-";
    v = 0u - v;
  }
  v += 127;
  std::sprintf(out, "%s%lu.%02lu", sign, static_cast<unsigned long>(v / 25400),
               static_cast<unsigned long>((v / 254) % 100));
}

}  // namespace

void coord_format(int32_t value, char* out, int signed_flag) {
  char number[32];
  format_mil(value, number, signed_flag);
  std::sprintf(out, "%s%s", number[0] == '-' ? "I" : "I ", number);
}
