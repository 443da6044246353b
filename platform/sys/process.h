// Starting programs: always from an argument vector through posix_spawn,
// never through a shell, so no argument or file name can change what runs.
// Every started process is reaped, by a wait of the caller or in the
// background.
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace sys {

// Splits a command line into arguments by the original platform's rules:
// blanks separate, double quotes group (a quote inside a quoted part is
// written as two, or as \"), a backslash is literal unless it precedes a
// quote (2n backslashes + quote: n backslashes and the quote groups; 2n+1:
// n backslashes and a literal quote). Nothing is expanded.
std::vector<std::string> split_command_line(std::string_view line);
// The argument as a command-line word that split_command_line gives back
// whole: blanks, quotes and backslashes included.
std::string quote_command_arg(std::string_view arg);

// The file a program name stands for: a name with a separator is resolved
// as a path (exact, then without case); a bare name is looked for in the
// program directory, then along $PATH. Empty when nothing executable is
// found.
std::string find_program(std::string_view name);

// Starts argv[0] (found by find_program) with argv, the caller's
// environment and current directory. The pid, or -1 with *error set to the
// errno (ENOENT when the program is not found).
pid_t spawn(const std::vector<std::string>& argv, int* error);
// As spawn, in the directory work_dir (the caller's when empty).
pid_t spawn_in(const std::vector<std::string>& argv, const std::string& work_dir, int* error);
// Waits for pid to end and reaps it: the exit status, 128 + the signal
// number when it was killed, -1 when pid is not a child of ours.
int wait_exit(pid_t pid);
// Reaps pid if it has ended: true with *status set (as wait_exit), false
// while it still runs.
bool poll_exit(pid_t pid, int* status);
// Leaves pid to a background waiter that reaps it when it ends.
void reap_in_background(pid_t pid);

}  // namespace sys
