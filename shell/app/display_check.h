// Whether the program can show windows, asked before Qt starts, since Qt
// ends the process when its platform cannot start.
#pragma once
#include <string>

// True when QT_QPA_PLATFORM names a platform other than xcb, or the X
// display named by DISPLAY answers; otherwise false with *why a one-line reason naming DISPLAY.
bool display_available(std::string* why);

// Whether an X server listens at display ("[host]:number[.screen]"): its
// local socket for an empty host or "unix", else TCP port 6000 + number.
bool x_display_reachable(const std::string& display);
