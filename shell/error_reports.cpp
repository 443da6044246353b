// Message texts and error reports. The message files are not loaded here
// yet, so every message is missing and reports go to the status line.
#include <cstdio>

#include "core/services.h"

const char* msg_get_text(int32_t n) {
  static char text[32];
  std::snprintf(text, sizeof text, "MSG : %d", static_cast<int>(n & 0xFFFF));
  return text;
}

const char* err_get_text(int32_t /*n*/) { return nullptr; }

int err_report_text(const char* text, int /*ask*/, int /*hook*/, int /*box*/) {
  stat_printf("%s", text ? text : "");
  return 0;
}

int err_box(int32_t n, int ask, int hook) {
  const char* text = err_get_text(n);
  char number[16];
  if (!text) {
    std::snprintf(number, sizeof number, "%d", static_cast<int>(n));
    text = number;
  }
  return err_report_text(text, ask, hook, 1);
}
