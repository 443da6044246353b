// The one way code outside the window layer shows a message box. The window
// layer (or a test) installs the handler that really shows it; until then
// the text goes to standard error and the answer is IDOK.
#pragma once
#include <cstdint>
#include <string>

namespace sys {

inline constexpr uint32_t MB_OK = 0x0;
inline constexpr uint32_t MB_ICONERROR = 0x10;
inline constexpr int32_t IDOK = 1;

using MessageBoxHandler = int32_t (*)(const std::string& text, const std::string& caption,
                                      uint32_t style);
// Installs fn (null restores the default); returns the previous handler.
MessageBoxHandler set_message_box_handler(MessageBoxHandler fn);
// Shows the box through the handler; returns the button pressed. An empty
// caption stands for the application's title.
int32_t message_box(const std::string& text, const std::string& caption, uint32_t style);

}  // namespace sys
