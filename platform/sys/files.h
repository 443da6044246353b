// Files and directories with the path rules of the original platform:
// '\' and '/' both separate, a leading drive "X:" is dropped, and a name
// that does not exist exactly is matched without case in its directory.
// Everything in the system that opens, creates, renames or removes a file
// comes through here.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

// '\' turned into '/'; a leading drive letter with its colon is removed
// ("C:\work\a.ddf" -> "/work/a.ddf"). Nothing is shortened otherwise.
std::string native_path(std::string_view path);

// native_path(path) with each component that does not exist by its exact
// name replaced by the entry of its directory that matches it without case
// (the first such entry in byte order). Components after the first one that
// matches nothing are kept as given, so a new file keeps its own name while
// an existing file of another case is written over, not doubled.
std::string resolve_path(std::string_view path);

// ASCII comparison without case: <0, 0, >0.
int compare_nocase(std::string_view a, std::string_view b);
bool equal_nocase(std::string_view a, std::string_view b);

// stat() of the resolved path; false when it cannot be read.
bool file_status(std::string_view path, struct stat* st);
bool file_exists(std::string_view path);
bool is_directory(std::string_view path);

// open(2) of the resolved path (O_CLOEXEC added); -1 with errno on failure.
int open_file(std::string_view path, int flags, mode_t mode = 0666);
// fopen(3) of the resolved path; null on failure.
FILE* open_stream(std::string_view path, const char* mode);

bool remove_file(std::string_view path);
bool rename_file(std::string_view from, std::string_view to);
// Gives the owner write permission (the read-only attribute cleared).
bool make_writable(std::string_view path);
// Access and modification time set to seconds since 1970 UTC.
bool set_file_times(std::string_view path, int64_t seconds);
// access(2): 0 when allowed, -1 otherwise. mode is 0 existence, 2 write,
// 4 read, 6 both.
int check_access(std::string_view path, int mode);
// Creates the directory and its missing parents (mode 0755).
bool make_dirs(std::string_view path);

// Whole file into out (out unchanged on failure).
bool read_file(std::string_view path, std::string* out);
// Replaces the file's contents all at once: a temporary file beside it is
// written and synced, then renamed over it. On failure the old contents are
// untouched and the temporary file is gone.
bool write_file_atomic(std::string_view path, std::string_view data, mode_t mode = 0644);

// Entry names of a directory (without "." and ".."), sorted by bytes; false
// when it cannot be read.
bool list_dir(std::string_view dir, std::vector<std::string>* names);
// '*' and '?' wildcards, without case; "*.*" matches every name.
bool wildcard_match(std::string_view pattern, std::string_view name);

std::string current_dir();
bool change_dir(std::string_view path);

// An advisory lock (flock) on a lock file, held for the object's life.
class FileLock {
 public:
  FileLock(const std::string& lock_path, bool exclusive);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool locked() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Test hook for the atomic write: the n-th step from now (1-based; open,
// write, sync and rename each count) fails as if the disk refused it; 0
// switches it off. io_fault_fired() tells whether it has struck.
void io_fault_set(int n);
bool io_fault_fired();

}  // namespace sys
