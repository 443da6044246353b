// Message texts by number from "sv_msg.msg" and "sv_err.msg" (message files
// of 60-byte records, loaded whole at open), and the error reports built on
// them.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/services.h"
#include "libs/base/format.h"
#include "libs/records/msgfile.h"

namespace {
struct MessageTexts {
  MsgFile* msg = nullptr;    // "sv_msg.msg", null while not loaded
  MsgFile* err = nullptr;    // "sv_err.msg", null while not loaded
  char text[MSG_RECORD_MAX]; // msg_get_text's result, overwritten by every call
  char errtext[MSG_RECORD_MAX];  // err_get_text's result
} g_msg;

int32_t load(MsgFile** slot, const char* path) {
  msg_close(*slot);
  *slot = msg_open(path, 0, 60);
  return *slot ? 0 : -1;
}

// "^^" gives '^'; '^' and the character after it are dropped, as is a final '^'.
void strip_codes(char* s) {
  char* out = s;
  for (const char* p = s; *p; ++p) {
    if (*p != '^') {
      *out++ = *p;
    } else if (p[1] == '^') {
      *out++ = '^';
      ++p;
    } else if (p[1]) {
      ++p;
    }
  }
  *out = '\0';
}

std::string trim_right(const char* s) {
  std::string t = s ? s : "";
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
  return t;
}

// Message 34 wraps every report, formatted by the core's formatter, which
// never reads an argument that was not passed, whatever the message holds.
// Without the message file the report is the text alone, not "MSG : 34".
std::string wrap(const char* text) {
  std::string out;
  string_format(out, g_msg.msg ? trim_right(msg_get_text(34)).c_str() : "%s", text);
  return out;
}
}  // namespace

int32_t msg_file_open(const char* path) { return load(&g_msg.msg, path); }

void msg_file_close() {
  msg_close(g_msg.msg);
  g_msg.msg = nullptr;
}

int32_t err_file_open(const char* path) { return load(&g_msg.err, path); }

void err_file_close() {
  msg_close(g_msg.err);
  g_msg.err = nullptr;
}

const char* msg_get_text(int32_t n) {
  n &= 0xFFFF;
  if (g_msg.msg) std::snprintf(g_msg.text, sizeof g_msg.text, "%s", msg_text(g_msg.msg, n));
  else std::snprintf(g_msg.text, sizeof g_msg.text, "MSG : %d", n);
  strip_codes(g_msg.text);
  return g_msg.text;
}

const char* err_get_text(int32_t n) {
  if (!g_msg.err) return nullptr;
  std::snprintf(g_msg.errtext, sizeof g_msg.errtext, "%s", msg_text(g_msg.err, n));
  return g_msg.errtext;
}

int32_t msg_report(const char* text, int32_t ask, int32_t hook, int32_t box) {
  std::string t = wrap(text ? text : "");
  if (ask) {
    char answer = 'Y';
    if (ask_yn(t.c_str(), &answer) == 0) return answer == 'Y' ? 1 : 0;
    mbox_message(t.c_str(), nullptr);
    return 0;
  }
  if (box) {
    mbox_message(t.c_str(), nullptr);
    return 0;
  }
  sys_beep();
  stat_print(0, t.c_str());
  (void)hook;  // the core's hook here is empty
  return 0;
}

int32_t err_report_text(const char* text, int32_t ask, int32_t hook, int32_t box) {
  return msg_report(text, ask, hook, box);
}

int32_t err_report(int32_t n, int32_t ask, int32_t hook, int32_t box) {
  const char* t = err_get_text(n);
  char num[16];
  if (!t) {
    std::snprintf(num, sizeof num, "%d", n);
    t = num;
  }
  return err_report_text(trim_right(t).c_str(), ask, hook, box);
}

int32_t err_box(int32_t n, int32_t ask, int32_t hook) { return err_report(n, ask, hook, 1); }
int32_t err_status(int32_t n, int32_t ask, int32_t hook) { return err_report(n, ask, hook, 0); }
