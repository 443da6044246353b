// The stand-in simulator's reading of a list file: the text it keeps as its
// net list, and the commands it knows.
#pragma once
#include <string>
#include <string_view>

namespace simulator {

// The file's bytes as net-list text: lines joined by line feeds (a CR before
// LF dropped), the section words ".FREQ" and ".TIME" at a line's start
// upper-cased, NUL bytes dropped.
std::string import_list_text(std::string_view bytes);

// True for a bracketed command the simulator accepts: "[Name]" or
// "[Name(...)]" with a known name (compared without case).
bool known_command(std::string_view command);

}  // namespace simulator
