// How the core opens files on Linux. Names may use '\' or '/' as separator;
// '\' is turned into '/'. Reading tries the exact name first, then a
// case-insensitive match of the file name in its directory; writing over an
// existing file whose name differs only in case writes that file.
#pragma once
#include <cstdio>
#include <string>

// fopen of the resolved name; null when it cannot be opened.
FILE* file_open(const char* path, const char* mode);
// The name under which path exists (exact, else the case-insensitive match);
// false when there is none. out may be null.
bool file_resolve(const char* path, std::string* out);
