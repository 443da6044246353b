/*
 * Splits and quotes command lines, finds executables, and starts and reaps child processes.
 * split_command_line and quote_command_arg are a pair: what the second writes, the first reads
 * back. spawn_in turns argv[0] into a file through find_program and hands that file and the
 * argument vector to posix_spawn. The pid it returns must then go to wait_exit, to poll_exit until
 * that reports true, or to reap_in_background, or the ended child stays a zombie.
 */
#include "platform/sys/process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <thread>

#include "platform/sys/config.h"
#include "platform/sys/files.h"

extern char** environ;

namespace sys {

std::vector<std::string> split_command_line(std::string_view line) {
  std::vector<std::string> args;
  size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  for (;;) {
    while (i < line.size() && blank(line[i])) ++i;
    if (i >= line.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || !blank(line[i]))) {
      if (line[i] == '\\') {
        // The whole run is counted first, since its meaning depends on what follows it. Three
        // backslashes and a quote give one backslash and a literal quote; two and a quote give one
        // backslash, and the quote is left for the next pass to open or close a group.
        size_t n = 0;
        while (i < line.size() && line[i] == '\\') ++n, ++i;
        if (i < line.size() && line[i] == '"') {
          arg.append(n / 2, '\\');
          if (n % 2) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(n, '\\');
        }
        continue;
      }
      if (line[i] == '"') {
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      arg += line[i++];
    }
    // Pushed even when empty, so a pair of quotes with nothing inside still counts as an argument.
    args.push_back(std::move(arg));
  }
  return args;
}

std::string quote_command_arg(std::string_view arg) {
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and the quote escaped.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');  // before the closing quote
  return out + '"';
}

static bool executable_file(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0;
}

std::string find_program(std::string_view name) {
  if (name.empty()) return std::string();
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) {
    std::string p = resolve_path(name);
    return executable_file(p) ? p : std::string();
  }
  std::string own = resolve_path(program_dir() + "/" + std::string(name));
  if (executable_file(own)) return own;
  // Only an unset PATH gets the default list; one that is set but empty leaves no directories to
  // search.
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!dirs.empty()) {
    size_t colon = dirs.find(':');
    std::string_view d = dirs.substr(0, colon);
    dirs.remove_prefix(colon == std::string_view::npos ? dirs.size() : colon + 1);
    if (d.empty()) continue;  // an empty entry would mean the current directory
    std::string p = std::string(d) + "/" + std::string(name);
    if (executable_file(p)) return p;
  }
  return std::string();
}

pid_t spawn(const std::vector<std::string>& argv, int* error) { return spawn_in(argv, std::string(), error); }

pid_t spawn_in(const std::vector<std::string>& argv, const std::string& work_dir, int* error) {
  int dummy;
  if (!error) error = &dummy;
  *error = 0;
  if (argv.empty()) {
    *error = EINVAL;
    return -1;
  }
  std::string prog = find_program(argv[0]);
  if (prog.empty()) {
    *error = ENOENT;
    return -1;
  }
  std::vector<char*> args;
  // The pointers refer to the caller's strings, which outlive the posix_spawn call. The child sees
  // argv[0] as the caller spelled it, not the path that was found.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // a relative program name means the caller's directory, not work_dir
  if (!work_dir.empty() && prog[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) prog = std::string(cwd) + "/" + prog;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!work_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, work_dir.c_str());
  pid_t pid = -1;
  // posix_spawn returns the error number itself, so rc and not errno is what the caller gets.
  int rc = posix_spawn(&pid, prog.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    *error = rc;
    return -1;
  }
  return pid;
}

// An exit code of 3 gives 3; a child killed by signal 9 gives 137.
static int decode_status(int st) {
  if (WIFEXITED(st)) return WEXITSTATUS(st);
  if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
  return -1;
}

int wait_exit(pid_t pid) {
  int st = 0;
  pid_t r;
  do r = waitpid(pid, &st, 0);
  while (r < 0 && errno == EINTR);
  return r == pid ? decode_status(st) : -1;
}

bool poll_exit(pid_t pid, int* status) {
  int st = 0;
  // With WNOHANG a result of 0 means the child still runs, the one case reported as false.
  pid_t r = waitpid(pid, &st, WNOHANG);
  if (r == pid) {
    *status = decode_status(st);
    return true;
  }
  if (r < 0) {
    *status = -1;
    return true;  // not ours, or already reaped
  }
  return false;
}

void reap_in_background(pid_t pid) {
  // waitpid takes 0 and negative numbers as a process group or any child, so the -1 of a failed
  // spawn could otherwise reap a child that someone else waits for.
  if (pid <= 0) return;
  std::thread([pid] { wait_exit(pid); }).detach();
}

}  // namespace sys
