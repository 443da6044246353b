/*
 * Parses two text exports, a net list and a component list, into plain structures that a test can
 * compare. Both readers first strip the CR from each CR LF, then move one index through the text.
 * The first thing that does not read sets error and ends the reading; nets or parts completed
 * before it stay in the result, the one in progress does not. Names are upper-cased and cut to
 * fixed lengths before they are stored, so expected values need the same treatment. The helpers
 * keep no state between calls.
 */
#include "tests/addins/netexport_reader.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace netexport_test {

namespace {

// CR LF and LF both end a line.
std::string drop_cr(const std::string& in) {
  // A CR with no LF after it is kept, so "A\r\nB\r" becomes "A\nB\r".
  std::string out;
  for (size_t i = 0; i < in.size(); ++i)
    if (!(in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n')) out.push_back(in[i]);
  return out;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

std::string upper(std::string s) {
  // toupper is undefined for a negative char, hence the step through unsigned char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Trimmed, blanks to '_', commas to '.', upper case, at most max characters.
std::string normalise(const std::string& s, size_t max = std::string::npos) {
  // Trimming comes before the cut, so outer blanks do not use up max: " 4,7 k" gives "4.7_K".
  std::string t = trim(s);
  for (char& c : t) {
    if (c == ' ') c = '_';
    if (c == ',') c = '.';
  }
  return upper(t.substr(0, max));
}

bool whole_integer(const std::string& s, int64_t* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  // strtoll stops at the first character it cannot use, so "12a" and "-" leave text at end and
  // fail.
  if (*end || !(std::isdigit(static_cast<unsigned char>(s.back())))) return false;
  *out = v;
  return true;
}

// A length in mil with an optional '-' and at most two decimals, in nm.
bool mil_value(const std::string& s, int64_t* nm) {
  size_t i = 0;
  bool negative = i < s.size() && s[i] == '-';
  if (negative) ++i;
  int64_t whole = 0, hundredths = 0;
  size_t digits = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i, ++digits)
    whole = whole * 10 + (s[i] - '0');
  if (i < s.size() && s[i] == '.') {
    ++i;
    int places = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && places < 2;
         ++i, ++places, ++digits)
      hundredths = hundredths * 10 + (s[i] - '0');
    // One decimal is padded to two: "12.5" gives 12 and 50, so 1250 * 254 = 317,500 nm, all in
    // integers.
    for (; places < 2; ++places) hundredths *= 10;
  }
  // "5." and ".5" pass; "." has no digit, and "1.234" leaves its third decimal over. *nm is
  // untouched on failure.
  if (digits == 0 || i != s.size()) return false;
  int64_t v = (whole * 100 + hundredths) * 254;  // 1 mil = 25,400 nm
  *nm = negative ? -v : v;
  return true;
}

}  // namespace

ReadNetList read_net_list(const std::string& bytes) {
  ReadNetList r;
  const std::string t = drop_cr(bytes);
  size_t i = 0;
  // The header: skipped up to the first '*', but for "=number".
  while (i < t.size() && t[i] != '*') {
    if (t[i] == '=') {
      // The token ends at a blank or line end, so "= 4" gives an empty token and an error.
      size_t e = t.find_first_of(" \n", i + 1);
      std::string token = t.substr(i + 1, e == std::string::npos ? std::string::npos : e - i - 1);
      int64_t v = 0;
      if (!whole_integer(token, &v)) {
        r.error = "swap level not a number: " + token;
        return r;
      }
      r.swap_level = static_cast<int32_t>(v);
      i = e == std::string::npos ? t.size() : e;
    } else {
      ++i;
    }
  }
  while (i < t.size() && t[i] == '*') {
    ++i;
    size_t e = t.find_first_of("(\n", i);
    if (e == std::string::npos) e = t.size();
    ReadNet net;
    net.name = upper(trim(t.substr(i, e - i)).substr(0, 40));
    i = e;
    if (i < t.size() && t[i] == '(') {
      size_t close = t.find(')', i);
      if (close == std::string::npos) {
        r.error = "options of " + net.name + " not closed";
        return r;
      }
      std::string list = t.substr(i + 1, close - i - 1);
      i = close + 1;
      size_t p = 0;
      // With <=, an empty list or a trailing ';' gives one empty pair, which has no '=' and is
      // passed over.
      while (p <= list.size()) {
        size_t semi = list.find(';', p);
        std::string pair = list.substr(p, semi == std::string::npos ? std::string::npos : semi - p);
        size_t eq = pair.find('=');
        // "width = 8,5" counts: it normalises to "8.5", or 215,900 nm. A later WIDTH that does not
        // read clears width_set again.
        if (eq != std::string::npos && normalise(pair.substr(0, eq)) == "WIDTH")
          net.width_set = mil_value(normalise(pair.substr(eq + 1)), &net.width_nm);
        if (semi == std::string::npos) break;
        p = semi + 1;
      }
    }
    // Items up to the next net or the end.
    for (;;) {
      while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n')) ++i;
      if (i >= t.size() || t[i] == '*') break;
      // '+' ends the whole list: the current net is kept and what follows is neither read nor
      // reported.
      if (t[i] == '+') {
        r.nets.push_back(net);
        return r;
      }
      size_t end = t.find_first_of("*(-\n", i);
      if (end == std::string::npos) end = t.size();
      if (end >= t.size() || t[end] != '-') {  // not a reference: ignored
        // A '(' or line end is stepped over, but '*' stays for the outer loop, since it starts the
        // next net.
        i = end < t.size() && t[end] != '*' ? end + 1 : end;
        continue;
      }
      std::string ref = upper(t.substr(i, end - i).substr(0, 20));
      // The first '-' split off the reference, so a pin name may hold one itself: "U1-A-3 " is pin
      // A-3 of U1.
      size_t pin_end = t.find_first_of(" ,\n", end + 1);
      if (pin_end == std::string::npos || t[pin_end] == '\n') {
        r.error = "pin name of " + ref + " not ended on its line";
        return r;
      }
      net.pins.insert({ref, upper(t.substr(end + 1, pin_end - end - 1).substr(0, 19))});
      i = pin_end + 1;
    }
    r.nets.push_back(net);
  }
  if (i < t.size()) r.error = "text after the last net";
  return r;
}

ReadPartList read_part_list(const std::string& bytes) {
  ReadPartList r;
  const std::string t = drop_cr(bytes);
  size_t i = t.find('*');
  // Without a header the version stays 3.0, and the check on major below then refuses the first
  // component line.
  if (i == std::string::npos) {
    i = 0;
  } else {
    size_t e = t.find('\n', i);
    std::string head = t.substr(i + 1, e == std::string::npos ? std::string::npos : e - i - 1);
    char word[16] = {};
    int major = 0, minor = 0;
    // The numbers must stand apart: "VERSION 5 50" reads, while "VERSION 5.50" stops at the '.'
    // and is a bad header.
    if (std::sscanf(head.c_str(), "%15s %d %d", word, &major, &minor) != 3 ||
        upper(word) != "VERSION") {
      r.error = "bad header: " + head;
      return r;
    }
    r.major = major;
    r.minor = minor;
    i = e == std::string::npos ? t.size() : e + 1;
  }
  auto field = [&](size_t* at, const char* stops) {
    // Leaves *at just past the stop character, which nonempty looks back at to tell ',' from ';'.
    size_t e = t.find_first_of(stops, *at);
    if (e == std::string::npos) e = t.size();
    std::string f = t.substr(*at, e - *at);
    *at = e < t.size() ? e + 1 : e;
    return f;
  };
  // Empty reference, shape, x and y fields give way to the next field.
  auto nonempty = [&](size_t* at, const char* stops) {
    std::string f = trim(field(at, stops));
    while (f.empty() && *at < t.size() && t[*at - 1] == ',') f = trim(field(at, stops));
    return f;
  };
  for (;;) {
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
    if (i >= t.size()) break;
    size_t line_end = t.find(';', i);
    if (line_end == std::string::npos) {
      r.error = "component line without ';'";
      break;
    }
    ReadPart p;
    p.reference = normalise(nonempty(&i, ",;"), 20);
    // An empty value is kept as it is, unlike the fields around it.
    p.value = normalise(field(&i, ",;"), 20);
    p.shape = normalise(nonempty(&i, ",;"), 20);
    std::string x = nonempty(&i, ",;"), y = nonempty(&i, ",;"), rot = trim(field(&i, ",;"));
    char* end = nullptr;
    double degrees = std::strtod(rot.c_str(), &end);
    if (!whole_integer(x, &p.x) || !whole_integer(y, &p.y) || rot.empty() || *end ||
        r.major <= 3) {
      r.error = "fields of " + p.reference + " do not read";
      break;
    }
    while (degrees >= 360) degrees -= 360;
    while (degrees < -360) degrees += 360;
    // The angle now lies from -360 up to, but not including, 360: 450 became 90, or 5760 units.
    // The cast drops the fraction, so half a unit is added away from zero: -22.51 degrees is
    // -1440.64 units, stored as -1441.
    double units = degrees * 64;
    p.rotation = static_cast<int32_t>(units < 0 ? units - 0.5 : units + 0.5);
    r.parts.push_back(p);
    // Fields beyond the rotation are skipped up to the ';'.
    i = line_end + 1;
  }
  return r;
}

}  // namespace netexport_test
