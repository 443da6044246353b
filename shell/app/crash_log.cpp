/*
 * Reports a fatal signal to a log file and then lets it end the process. crash_log_install does
 * the work that needs the heap beforehand and leaves the log path, the thread and its stack bounds
 * in globals. The handler reads those, has crash_log_format fill a static buffer, and appends the
 * buffer with plain open and write.
 */
#include "shell/app/crash_log.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstring>

namespace {

// A tiny writer for the handler: no allocation, no locale, no stdio.
struct Out {
  char* p;
  char* end;
  void str(const char* s) {
    while (*s && p < end) *p++ = *s++;
  }
  // Digits are collected lowest first and then written in reverse. hex(10, 2) collects A, pads to
  // A0 and prints 0A; zero still prints one digit because the loop body runs before its test.
  void hex(unsigned long v, int min_digits = 1) {
    char t[20];
    int n = 0;
    do {
      t[n++] = "0123456789ABCDEF"[v & 15];
      v >>= 4;
    } while (v && n < 20);
    while (n < min_digits) t[n++] = '0';
    while (n > 0 && p < end) *p++ = t[--n];
  }
};

const char* signal_name(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "Unknown Exception";
  }
}

}  // namespace

int crash_log_format(char* out, int size, int sig, unsigned long addr, unsigned long ss,
                     unsigned long bp, unsigned long stack_lo, unsigned long stack_hi) {
  // One byte is held back for the terminator, so size must be at least 1; text that does not fit
  // is cut off.
  Out o{out, out + size - 1};
  o.str("An Error Occured!\r\nException nr: 0x");
  o.hex(static_cast<unsigned long>(sig));
  o.str(", ");
  o.str(signal_name(sig));
  o.str("\r\nAddress: 0x");
  o.hex(addr);
  o.str("\r\n");
  o.str("ss= 0x");
  o.hex(ss);
  o.str("  bp= 0x");
  o.hex(bp);
  o.str("  p= 0x");
  o.hex(bp - 1);
  o.str("\r\nStack=\r\n");
  for (int i = 0; i < 64; ++i) {
    // Walks down from the byte just below bp: for bp 0x1000 the first byte read is 0xFFF and the
    // 64th 0xFC0. The bounds are tested before the read, so a wild bp ends the dump; a range of 0
    // to 0 prints no bytes.
    const unsigned long at = bp - 1 - static_cast<unsigned long>(i);
    if (bp == 0 || at < stack_lo || at >= stack_hi) break;
    o.hex(*reinterpret_cast<const unsigned char*>(at), 2);
    o.str(" ");
    if (i % 16 == 15) o.str("\r\n");
  }
  o.str("\r\n");
  *o.p = '\0';
  return static_cast<int>(o.p - out);
}

#if !defined(__SANITIZE_ADDRESS__)
namespace {
char g_path[512];
char g_out[4096];
alignas(16) char g_alt_stack[64 * 1024];
pthread_t g_thread;                     // the thread that installed the handlers
unsigned long g_stack_lo = 0, g_stack_hi = 0;  // its stack

void handler(int sig, siginfo_t* info, void* context) {
  unsigned long addr = reinterpret_cast<unsigned long>(info ? info->si_addr : nullptr);
  unsigned long bp = 0, ss = 0;
#if defined(__x86_64__)
  auto* uc = static_cast<ucontext_t*>(context);
  if (uc) {
    bp = static_cast<unsigned long>(uc->uc_mcontext.gregs[REG_RBP]);
    // REG_CSGSFS packs four 16-bit selectors into one slot; ss is the top one.
    ss = static_cast<unsigned long>((uc->uc_mcontext.gregs[REG_CSGSFS] >> 48) & 0xFFFF);
    // For those two signals si_addr is the address accessed; the others report the instruction
    // pointer.
    if (sig != SIGSEGV && sig != SIGBUS) addr = static_cast<unsigned long>(uc->uc_mcontext.gregs[REG_RIP]);
  }
#else
  (void)context;
#endif
  // Only bytes inside the interface thread's stack are read; another
  // thread's fault shows no stack bytes.
  const bool own = pthread_equal(pthread_self(), g_thread) != 0;
  int n = crash_log_format(g_out, sizeof g_out, sig, addr, ss, bp, own ? g_stack_lo : 0,
                           own ? g_stack_hi : 0);
  int fd = ::open(g_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd >= 0) {
    ssize_t w = ::write(fd, g_out, static_cast<size_t>(n));
    (void)w;
    ::close(fd);
  }
  // The signal is blocked while its handler runs, so the raise stays pending and takes its default
  // effect on return.
  signal(sig, SIG_DFL);
  raise(sig);
}
}  // namespace
#endif

void crash_log_install(const std::string& program_dir) {
#if defined(__SANITIZE_ADDRESS__)
  (void)program_dir;
#else
  std::string path = program_dir;
  if (!path.empty() && path.back() != '/') path += '/';
  path += "SvError.log";
  std::strncpy(g_path, path.c_str(), sizeof g_path - 1);
  g_thread = pthread_self();
  pthread_attr_t attr;
  if (pthread_getattr_np(g_thread, &attr) == 0) {
    void* base = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &base, &size) == 0) {
      g_stack_lo = reinterpret_cast<unsigned long>(base);
      g_stack_hi = g_stack_lo + size;
    }
    pthread_attr_destroy(&attr);
  }
  // A stack overflow leaves no room on the normal stack, so the handler needs one of its own.
  stack_t st{};
  st.ss_sp = g_alt_stack;
  st.ss_size = sizeof g_alt_stack;
  sigaltstack(&st, nullptr);
  struct sigaction sa {};
  sa.sa_sigaction = handler;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &sa, nullptr);
#endif
}
