/*
 * Lets one process hold a file lock and listen on a local socket, while a later one connects to
 * that socket and gives up. Acquire decides which of the two this process is; as the holder it
 * hands connections to Accept through a notifier, so Qt's event loop must run before the window
 * can come forward. Release undoes whatever Acquire got, using the descriptors as the record of
 * it.
 */
#include "shell/app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cstring>

#include "platform/sys/config.h"

namespace {
bool socket_address(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  // The path needs room for its closing zero, which the memset has already supplied; a path as
  // long as the field is refused.
  if (path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size());
  return true;
}
}  // namespace

SingleInstance::SingleInstance() {
  const std::string dir = sys::config_dir();
  sys::ensure_dir(dir);
  lock_path_ = dir + "/VEXON32.lock";
  socket_path_ = dir + "/VEXON32";
}

SingleInstance::~SingleInstance() { Release(); }

bool SingleInstance::Acquire() {
  lock_fd_ = ::open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  sockaddr_un addr;
  if (!socket_address(socket_path_, &addr)) return true;  // no socket: run alone
  // The kernel drops the lock when its holder ends, so a lock file left by a crash does not block
  // the next start.
  if (lock_fd_ >= 0 && ::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(lock_fd_);
    // With no descriptor kept, Release in this process leaves the running instance's files alone.
    lock_fd_ = -1;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
      if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        const char raise = 'R';
        ssize_t n = ::write(fd, &raise, 1);
        (void)n;
      }
      ::close(fd);
    }
    return false;
  }
  ::unlink(socket_path_.c_str());
  listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  // From here on a socket failure only costs the raising; the program still starts.
  if (listen_fd_ < 0) return true;
  // Only the same user reaches the socket.
  fchmod(listen_fd_, 0600);
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 4) != 0) {
    ::close(listen_fd_);
    listen_fd_ = -1;
    return true;
  }
  ::chmod(socket_path_.c_str(), 0600);
  notifier_ = new QSocketNotifier(listen_fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { Accept(); });
  return true;
}

// The connection itself is the request, so the byte sent is not read. Without a window, before
// SetWindow or after its destruction, nothing is raised.
void SingleInstance::Accept() {
  int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  ::close(fd);
  if (!window_) return;
  if (window_->isMinimized()) window_->showNormal();
  window_->raise();
  window_->activateWindow();
}

void SingleInstance::Release() {
  // The notifier goes before the descriptor it watches is closed. Resetting each member makes a
  // second call harmless.
  delete notifier_;
  notifier_ = nullptr;
  if (listen_fd_ >= 0) {
    ::close(listen_fd_);
    listen_fd_ = -1;
    ::unlink(socket_path_.c_str());
  }
  if (lock_fd_ >= 0) {
    ::close(lock_fd_);
    lock_fd_ = -1;
    ::unlink(lock_path_.c_str());
  }
}
