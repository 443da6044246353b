/*
 * Turns SIGTERM into a byte on a pipe that a Qt socket notifier reads in the event loop, because a
 * signal handler may call only async-signal-safe functions such as write.
 */
#include "shell/app/close_on_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QPointer>
#include <QSocketNotifier>
#include <csignal>

namespace {
int g_pipe[2] = {-1, -1};

void on_sigterm(int) {
  char c = 1;
  ssize_t n = write(g_pipe[1], &c, 1);
  (void)n;
}
}  // namespace

void catch_sigterm() {
  // Non-blocking at both ends: a full pipe cannot stall the handler, and the read loop ends once
  // it is empty.
  if (g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction sa {};
  sa.sa_handler = on_sigterm;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
}

void close_on_sigterm(QWidget* window) {
  catch_sigterm();
  if (g_pipe[0] < 0) return;
  auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, window);
  QPointer<QWidget> target(window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [target] {
    char buf[16];
    while (read(g_pipe[0], buf, sizeof buf) > 0) {
    }
    if (target) target->close();
  });
}
