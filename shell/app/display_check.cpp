/*
 * Decides whether a window could be opened by trying to connect to the X server, without using Qt
 * or an X library. display_available reads the environment, x_display_reachable splits the display
 * name into host and number, and a connect helper makes a trial connection that is closed at once.
 * No X data is exchanged, so success means only that something accepts connections there.
 */
#include "shell/app/display_check.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {
bool connect_unix(const std::string& path, bool abstract) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  size_t offset = abstract ? 1 : 0;  // abstract names start with a zero byte
  if (path.size() + offset >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path + offset, path.data(), path.size());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The length counts just the bytes used: in an abstract name trailing zeros would be part of the
  // name.
  socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0;
  close(fd);
  return ok;
}

bool connect_tcp(const std::string& host, int port) {
  addrinfo hints{}, *found = nullptr;
  hints.ai_socktype = SOCK_STREAM;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool ok = false;
  // Tries each address in turn until one accepts; the time limit applies per address, so a host
  // with two silent ones can take about six seconds.
  for (addrinfo* a = found; a && !ok; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    timeval limit{3, 0};  // a display that does not answer in time is not there
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    ok = connect(fd, a->ai_addr, a->ai_addrlen) == 0;
    close(fd);
  }
  freeaddrinfo(found);
  return ok;
}
}  // namespace

bool x_display_reachable(const std::string& display) {
  size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  std::string host = display.substr(0, colon);
  std::string rest = display.substr(colon + 1);
  // For "localhost:10.0" the number is "10" and the port 6010; for ":0" nothing follows the
  // digits, so npos takes the whole rest.
  size_t digits = rest.find_first_not_of("0123456789");
  std::string number = rest.substr(0, digits);
  if (number.empty() || number.size() > 5) return false;
  if (host.find('/') != std::string::npos) return connect_unix(display.substr(0, colon), false);
  if (host.empty() || host == "unix") {
    std::string path = "/tmp/.X11-unix/X" + number;
    return connect_unix(path, true) || connect_unix(path, false);
  }
  return connect_tcp(host, 6000 + std::atoi(number.c_str()));
}

bool display_available(std::string* why) {
  // Another platform named explicitly is Qt's to start; the X one needs a display.
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  // Only the first three characters count, so a value such as "xcb:opts" is still checked; unset
  // or empty falls through to DISPLAY.
  if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0) return true;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    *why = "cannot show windows: DISPLAY is not set";
    return false;
  }
  if (!x_display_reachable(display)) {
    *why = std::string("cannot show windows: the display DISPLAY=") + display + " does not answer";
    return false;
  }
  return true;
}
