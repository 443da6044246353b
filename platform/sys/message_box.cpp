/*
 * Sends message boxes through one replaceable function pointer, which starts out as a handler that
 * prints caption and text to standard error.
 */
#include "platform/sys/message_box.h"

#include <cstdio>

namespace sys {

static int32_t to_stderr(const std::string& text, const std::string& caption, uint32_t) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  return IDOK;
}

// The installed handler.
static struct {
  MessageBoxHandler handler = to_stderr;  // shows one box
} boxes;

MessageBoxHandler set_message_box_handler(MessageBoxHandler fn) {
  MessageBoxHandler old = boxes.handler;
  // The pointer is never null, so message_box() calls it unchecked.
  boxes.handler = fn ? fn : to_stderr;
  return old;
}

int32_t message_box(const std::string& text, const std::string& caption, uint32_t style) {
  return boxes.handler(text, caption, style);
}

}  // namespace sys
