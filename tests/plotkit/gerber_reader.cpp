/*
 * Reads Gerber text back into a list of readable items in whole micrometres, so that files with
 * different units and formats can be compared as text. read_gerber cuts the input into statements
 * between percent signs and plain blocks ending in a star, and passes them to one Reader. The
 * Reader keeps the state that carries over between blocks, such as unit, aperture, mode and
 * current point. Problems are collected as messages in the result, and reading goes on where it
 * can.
 */
#include "tests/plotkit/gerber_reader.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace {

struct Reader {
  GerberPlot plot;
  // Stays -1 until a format statement arrives, which is how data() notices coordinates that come
  // too early.
  int decimals = -1;   // from the format statement
  bool inch = false;   // unit
  bool unit_set = false;
  int aperture = 0;    // selected D code
  int interpolation = 1;
  bool in_area = false;
  std::string area;    // points of the area being read
  int64_t x = 0, y = 0;  // current point, um

  // Converts a coordinate without its point to micrometres, rounding to the nearest and halves
  // away from zero. With inches and four decimals, 1 is 25400 / 10000 = 2.54 and gives 3; -1 gives
  // -3.
  int64_t um(int64_t v) const {
    int64_t num = v * (inch ? 25400 : 1000), den = 1;
    for (int k = 0; k < decimals; ++k) den *= 10;
    return (num + (num < 0 ? -den / 2 : den / 2)) / den;
  }
  static std::string point(int64_t px, int64_t py) {
    return std::to_string(px) + "," + std::to_string(py);
  }
  void error(const std::string& what) { plot.errors.push_back(what); }

  void extended(const std::string& s) {
    if (s.rfind("FS", 0) == 0) {
      // Accepts the shape FSLAX33Y33, ten characters. Index 6 is the second digit after X, the
      // number of decimals.
      if (s.size() != 10 || s.compare(2, 3, "LAX") != 0 || s[7] != 'Y')
        return error("format " + s);
      decimals = s[6] - '0';
    } else if (s == "MOMM" || s == "MOIN") {
      inch = s == "MOIN";
      unit_set = true;
    } else if (s.rfind("ADD", 0) == 0) {
      char* end = nullptr;
      long code = std::strtol(s.c_str() + 3, &end, 10);
      // Only circles are read, and the unit must be known first because the size is converted to
      // millimetres. For ADD10C,0.250 the number ends at the C, and the size starts two characters
      // later.
      if (!unit_set || end[0] != 'C' || end[1] != ',') return error("aperture " + s);
      plot.apertures_mm[static_cast<int>(code)] = std::strtod(end + 2, nullptr) * (inch ? 25.4 : 1);
    }  // image polarity, layer names and the like change nothing drawn here
  }

  void data(const std::string& s) {
    if (s.rfind("G04", 0) == 0) return;  // comment
    // Words are gathered first and the operation runs after the loop, so its coordinates may stand
    // in any order within the block.
    std::map<char, int64_t> words;
    int op = 0;
    for (size_t i = 0; i < s.size();) {
      char letter = s[i++];
      size_t start = i;
      if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
      // A letter without digits makes the whole block unreadable, and its operation is not carried
      // out.
      if (i == start) return error("block " + s);
      int64_t v = std::strtoll(s.substr(start, i - start).c_str(), nullptr, 10);
      if (letter == 'G') {
        if (v >= 1 && v <= 3) {
          interpolation = static_cast<int>(v);
        } else if (v == 36) {
          in_area = true;
          area.clear();
        } else if (v == 37) {
          in_area = false;
          plot.items.push_back("area" + area);
        } else if (v != 54 && v != 74 && v != 75) {  // aperture prefix, quadrant modes
          return error("block " + s);
        }
      } else if (letter == 'D') {
        // Codes from 10 up select an aperture; the lower ones are operations.
        if (v >= 10) aperture = static_cast<int>(v);
        else op = static_cast<int>(v);
      } else if (letter == 'M' && v == 2) {
        plot.ended = true;
      } else if (letter == 'X' || letter == 'Y' || letter == 'I' || letter == 'J') {
        if (decimals < 0 || !unit_set) return error("coordinate before format and unit " + s);
        words[letter] = um(v);
      } else {
        return error("block " + s);
      }
    }
    if (op) operation(op, words);
  }

  void operation(int op, std::map<char, int64_t>& w) {
    // An axis that is left out keeps its current value.
    int64_t nx = w.count('X') ? w['X'] : x, ny = w.count('Y') ? w['Y'] : y;
    std::string from = point(x, y), to = point(nx, ny);
    std::string d = " D" + std::to_string(aperture) + " ";
    // A move draws nothing. Inside an area that already has points it adds a bar, which separates
    // one contour from the next.
    if (op == 2) {
      // A move to where the pen already is changes nothing.
      if (in_area && !area.empty() && to != from) area += " |";
    } else if (op == 1 && in_area) {
      // The start point is written only at the beginning of a contour; later draws add just their
      // end, so shared corners are not listed twice.
      if (area.empty() || area.back() == '|') area += " " + from;
      area += " " + to;
    } else if (op == 1 && interpolation == 1) {
      plot.items.push_back("line" + d + from + " " + to);
    } else if (op == 1) {
      plot.items.push_back("arc" + d + (interpolation == 2 ? "cw " : "ccw ") + from + " " + to +
                           " centre " + point(x + w['I'], y + w['J']));
    } else if (op == 3) {
      plot.items.push_back("flash" + d + to);
    } else {
      error("operation D0" + std::to_string(op));
    }
    x = nx;
    y = ny;
  }
};

// The text without line breaks and blanks.
std::string squeezed(const std::string& s) {
  std::string out;
  for (char c : s)
    if (!std::isspace(static_cast<unsigned char>(c))) out += c;
  return out;
}

}  // namespace

GerberPlot read_gerber(const std::string& text) {
  Reader r;
  for (size_t i = 0; i < text.size();) {
    if (std::isspace(static_cast<unsigned char>(text[i]))) {
      ++i;
    } else if (text[i] == '%') {
      size_t end = text.find('%', i + 1);
      // Without an end mark there is no place to resume, so reading stops and what was read so far
      // is returned with the error.
      if (end == std::string::npos) {
        r.error("unterminated %");
        break;
      }
      std::string body = text.substr(i + 1, end - i - 1);
      // One pair of percent signs may hold several statements, each ended by its own star; empty
      // ones are skipped.
      for (size_t p = 0, star; (star = body.find('*', p)) != std::string::npos; p = star + 1)
        if (std::string s = squeezed(body.substr(p, star - p)); !s.empty()) r.extended(s);
      i = end + 1;
    } else {
      size_t end = text.find('*', i);
      if (end == std::string::npos) {
        r.error("unterminated block");
        break;
      }
      std::string block = text.substr(i, end - i);
      // A comment keeps its blanks; other blocks have none that matter.
      r.data(block.rfind("G04", 0) == 0 ? block : squeezed(block));
      i = end + 1;
    }
  }
  // An area becomes an item only at G37, so one left open would otherwise go missing without a
  // message.
  if (r.in_area) r.error("area not closed");
  return r.plot;
}
