// Profile (INI) files: "[section]" lines and "key=value" lines. A bare file
// name ("Korvanti.ini", "win.ini") lies in the stand-in Windows directory;
// a name with a directory is taken as it is. Section and key names are
// compared without case; lines the reader does not understand are kept.
// Writes replace the file atomically under a lock and use CR LF.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace sys {

// Where file lies (see above), as a native path.
std::string profile_path(std::string_view file);

// The value of key in section; def when the file, section or key is missing.
// Blanks around the value are dropped, and one pair of double quotes that
// encloses all of it.
std::string profile_get_string(std::string_view file, std::string_view section,
                               std::string_view key, std::string_view def);
// The value read as a decimal number (leading blanks and a sign allowed,
// reading stops at the first other character); def when missing or when no
// digit follows.
int32_t profile_get_int(std::string_view file, std::string_view section,
                        std::string_view key, int32_t def);
// Stores key=value in section, adding the section or key at its end when
// missing; false when the file cannot be written (it is then unchanged).
bool profile_write_string(std::string_view file, std::string_view section,
                          std::string_view key, std::string_view value);

}  // namespace sys
