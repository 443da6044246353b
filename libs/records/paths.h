// Path routines of the core. Paths are taken apart at '\', '/' and ':' (a
// drive prefix is kept, never produced); paths composed here use '/'. Every
// routine that writes a path is given the size of its buffer and fails
// instead of cutting: PATH_TOO_LONG leaves the buffer unchanged (or empty
// where it had no input of its own), PATH_NOT_FOUND says the path names
// nothing ('..' above the top, a file that does not exist). The template
// forms take the size from a char array.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

inline constexpr int PATH_OK = 0;
inline constexpr int PATH_NOT_FOUND = -1;
inline constexpr int PATH_TOO_LONG = -2;

// Trailing blanks and tabs are removed; an empty name stays empty. The
// extension of the file-name part (from its first '.') is replaced by at most
// the first four characters of ext (given with its dot, such as ".IPF"); a
// file name without '.' gets ext appended. A '.' in a directory name is
// never taken for the extension.
int path_set_ext(char* name, size_t size, const char* ext);
// As path_set_ext, but ext is appended only to a non-empty file name
// without '.'; a name with an extension keeps it.
int path_default_ext(char* name, size_t size, const char* ext);
// The part after the last '\', '/' or ':' (the whole path when there is none).
char* path_file_name(char* path);
const char* path_file_name(const char* path);
// dir_out = the directory part up to and including the last '\', '/' or ':'
// (empty when there is none). Returns the file-name part of path, or null
// (dir_out empty) when the directory does not fit.
const char* path_split_dir(char* dir_out, size_t size, const char* path);
// A name holding ':', '\' or '/' is copied as it stands; otherwise dst =
// dir, '/' unless dir is empty or ends in '\', '/' or ':', then name. size
// is that of dst; PATH_TOO_LONG leaves dst empty.
int path_resolve(char* dst, const char* name, const char* dir, size_t size);
// dst = dir joined with the relative path rel, whose "." components are
// dropped and whose ".." components each remove the last directory of the
// result; "." and ".." count only as whole components ("my.dir" is a name).
// Returns the terminating NUL of dst, or null (dst empty) when ".." would
// climb above a root (PATH_NOT_FOUND) or the result does not fit.
char* path_join_resolve(char* dst, size_t size, const char* dir, const char* rel);
// dst = dir and name joined with '/' (none when dir ends in '\' or '/'); name
// alone for a null or empty dir. The core's MakePath is the array form
// below: the shared library exports its own MakePath symbols, which the
// program links beside the core.
int path_make(char* dst, size_t size, const char* dir, const char* name);

// True when the file (or directory) exists, under its exact name or one that
// differs only in case.
bool file_exists(const char* path);
// 0 and the size in bytes, or -1 when the file does not exist.
int file_size(const char* path, int64_t* size_out);
// 0 and the modification time (nanoseconds of the file clock; only their
// order means anything), or -1 with nothing stored when the file is missing.
int file_mtime(const char* path, int64_t* time_out);

// Opens name as given; else in each directory of the PATH environment list
// (':' separated, entries trimmed, an empty entry meaning the bare name).
// directory_out (size bytes), when not null, receives the directory that
// served, empty when the name opened as given or nothing served. Null when
// the file is nowhere, or when the serving directory does not fit.
FILE* path_fopen(const char* name, const char* mode, char* directory_out, size_t size);
inline FILE* path_fopen(const char* name, const char* mode, std::nullptr_t) {
  return path_fopen(name, mode, nullptr, 0);
}

template <size_t N> int path_set_ext(char (&name)[N], const char* ext) { return path_set_ext(name, N, ext); }
template <size_t N> int path_default_ext(char (&name)[N], const char* ext) {
  return path_default_ext(name, N, ext);
}
template <size_t N> const char* path_split_dir(char (&dir_out)[N], const char* path) {
  return path_split_dir(dir_out, N, path);
}
template <size_t N> char* path_join_resolve(char (&dst)[N], const char* dir, const char* rel) {
  return path_join_resolve(dst, N, dir, rel);
}
template <size_t N> int MakePath(char (&dst)[N], const char* dir, const char* name) {
  return path_make(dst, N, dir, name);
}
template <size_t N> FILE* path_fopen(const char* name, const char* mode, char (&directory_out)[N]) {
  return path_fopen(name, mode, directory_out, N);
}
