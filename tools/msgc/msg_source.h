// The readable source of a message file: one message a line,
//   <number> <kinds> "<text>"
// kinds names the caller's arguments in order (d integer, c character,
// s text) or is "-" for none. Blank lines and lines starting with '#' are
// skipped. Shared by the message compiler and the tests of the texts.
#pragma once
#include <cstdint>
#include <istream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

struct MsgSourceLine {
  int32_t number;     // message number, 0 to MSG_SOURCE_MAX_NUMBER
  std::string kinds;  // argument kinds, empty for none
  std::string text;   // the text as stored (escapes unresolved)
  int32_t line;       // line in the source
};

inline constexpr int32_t MSG_SOURCE_MAX_NUMBER = 9999;

// Reads every message; false with "line N: reason" in error at the first
// bad line (bad number, duplicate number, unknown kind, missing quotes, a
// text longer than max_text characters).
inline bool msg_source_parse(std::istream& in, size_t max_text, std::vector<MsgSourceLine>& out,
                             std::string& error) {
  std::set<int32_t> seen;
  std::string raw;
  for (int32_t line = 1; std::getline(in, raw); ++line) {
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    size_t first = raw.find_first_not_of(" \t");
    if (first == std::string::npos || raw[first] == '#') continue;
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(line) + ": " + why;
      return false;
    };
    size_t open = raw.find('"');
    size_t close = raw.rfind('"');
    if (open == std::string::npos || close == open) return fail("text must be in double quotes");
    if (raw.find_first_not_of(" \t", close + 1) != std::string::npos)
      return fail("nothing may follow the text");
    std::istringstream head(raw.substr(0, open));
    std::string number, kinds, extra;
    if (!(head >> number >> kinds) || (head >> extra)) return fail("expected: number kinds \"text\"");
    if (number.empty() || number.size() > 4 || number.find_first_not_of("0123456789") != std::string::npos)
      return fail("bad message number '" + number + "'");
    MsgSourceLine m{std::stoi(number), kinds == "-" ? "" : kinds, raw.substr(open + 1, close - open - 1),
                    line};
    if (m.kinds.find_first_not_of("dcs") != std::string::npos)
      return fail("argument kinds are d, c, s or -");
    if (!seen.insert(m.number).second) return fail("message " + number + " listed twice");
    if (m.text.size() > max_text)
      return fail("text of message " + number + " is longer than " + std::to_string(max_text) +
                  " characters");
    out.push_back(m);
  }
  return true;
}
