/*
 * Turns the frequency and time analysis texts into editable fields and back, and formats numbers
 * with engineering prefixes. Parse splits a text at white space, reads values as mantissa and unit
 * index, and ends with Store, which snapshots the fields in base units. Normalize corrects order
 * and range, Text writes the fields in the form Parse reads, and IsChanged compares them with the
 * snapshot. Normalize leaves the snapshot alone, so a correction to a value counts as a change.
 */
#include "addins/simlink/analysis_settings.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

std::vector<std::string> tokens_of(const std::string& text) {
  std::vector<std::string> out;
  std::string t;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!t.empty()) out.push_back(std::move(t));
      // A moved-from string has unspecified content, so it is cleared before the next token.
      t.clear();
    } else {
      t.push_back(c);
    }
  }
  if (!t.empty()) out.push_back(std::move(t));
  return out;
}

bool equal_nocase(const char* a, const std::string& b) {
  size_t n = std::strlen(a);
  if (n != b.size()) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Its longest valid beginning as a decimal number; 0 when none.
double number_of(const std::string& s) {
  const char* p = s.c_str();
  const char* end = p + s.size();
  bool negative = false;
  // from_chars takes no leading plus, so the sign is consumed by hand. It also ignores the locale:
  // the decimal separator is the point.
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  double v = 0;
  auto r = std::from_chars(p, end, v, std::chars_format::general);
  if (r.ec != std::errc()) v = 0;
  return negative ? -v : v;
}

int32_t leading_digits(const std::string& s) {
  int64_t v = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    // Capping at every digit keeps long input from overflowing. "12ab" gives 12, and "-5" gives 0
    // because it does not start with a digit.
    v = std::min<int64_t>(v * 10 + (c - '0'), 2147483647);
  }
  return static_cast<int32_t>(v);
}

// A tolerance for the inexact unit factors, so that 1 mHz is not 999.99 uHz.
constexpr double kEdge = 1 - 1e-12;

void normalise(UnitValue* v, const std::vector<CUnitEntry>& units, double lower, double limit) {
  double x = v->base(units);
  const int last = static_cast<int>(units.size()) - 1;
  // Zero keeps its unit; without this exit the next test would raise it to 1 of the smallest unit,
  // and a start time of 0 would be lost.
  if (x == 0) return;
  // Negative values end here too and become 1 of the smallest unit.
  if (x < lower * kEdge) {
    *v = {1, 0};
    return;
  }
  if (x > limit / kEdge) {
    *v = {1, last};
    return;
  }
  // Units ascend, so the first fit is the smallest unit with a mantissa below 1000: 1500 Hz is
  // 1500000 in mHz and 1500 in Hz, both too large, and becomes 1.5 kHz.
  for (int i = 0; i <= last; ++i) {
    double m = x / units[static_cast<size_t>(i)].factor;
    if (m >= 0.001 * kEdge && m < 1000 * kEdge) {
      // Held to the six digits that are shown, so that what the page writes
      // reads back as it was written; 999.9995 is shown as 1 in the next unit.
      char buf[32];
      auto r = std::to_chars(buf, buf + sizeof buf, m, std::chars_format::general, 6);
      m = number_of(std::string(buf, r.ptr));
      if (m < 1000) *v = {m, i};
      else *v = {i < last ? m / 1000 : 1, i < last ? i + 1 : last};  // no unit holds it: 1 in the largest
      return;
    }
  }
  *v = {1, last};
}

std::string value_text(const UnitValue& v, const std::vector<CUnitEntry>& units) {
  return FormatMantissa(v.mantissa) + units[static_cast<size_t>(v.unit)].suffix + " ";
}

// A letter's position is its index in the options array, for Parse and Text alike.
const char kFreqLetters[] = "DPIJGNASL";
const char kTimeLetters[] = "PEOA";

}  // namespace

// The order matters: normalise needs ascending factors, and the parsers and field defaults name
// units by index, so inserting an entry shifts them.
const std::vector<CUnitEntry>& frequency_units() {
  static const std::vector<CUnitEntry> units = {
      {1e-18, "aHz", "a"}, {1e-15, "fHz", "f"}, {1e-12, "pHz", "p"}, {1e-9, "nHz", "n"},
      {1e-6, "uHz", "u"},  {1e-3, "mHz", "m"},  {1, "Hz", ""},       {1e3, "kHz", "k"},
      {1e6, "MHz", "Meg"}, {1e9, "GHz", "G"},   {1e12, "THz", "T"},  {1e15, "PHz", "P"}};
  return units;
}

const std::vector<CUnitEntry>& time_units() {
  static const std::vector<CUnitEntry> units = {
      {1e-15, "fs", "f"}, {1e-12, "ps", "p"}, {1e-9, "ns", "n"}, {1e-6, "us", "u"},
      {1e-3, "ms", "m"},  {1, "s", ""},       {1e3, "ks", "k"},  {1e6, "Ms", "Meg"},
      {1e9, "Gs", "G"},   {1e12, "Ts", "T"},  {1e15, "Ps", "P"}};
  return units;
}

UnitValue ParseValueToken(const std::string& token, const std::vector<CUnitEntry>& units,
                          int base_unit) {
  std::string number, unit;
  for (char c : token) {
    bool letter = std::isalpha(static_cast<unsigned char>(c)) != 0;
    if (!unit.empty()) {
      if (!letter) break;
      unit.push_back(c);
    } else if (letter && c != 'E' && c != 'e') {
      unit.push_back(c);
    } else {
      number.push_back(c);
    }
  }
  UnitValue v{number_of(number), base_unit};
  if (unit.empty()) return v;
  // The exact pass must come first, since case separates "p" (1e-12) from "P" (1e15). Only then
  // does "K" match "k"; "M" has no exact match and is read as "m", while mega needs "Meg" in any
  // case.
  for (size_t i = 0; i < units.size(); ++i)
    if (*units[i].suffix && unit == units[i].suffix) return {v.mantissa, static_cast<int>(i)};
  for (size_t i = 0; i < units.size(); ++i)
    if (*units[i].suffix && equal_nocase(units[i].suffix, unit)) return {v.mantissa, static_cast<int>(i)};
  return v;
}

std::string FormatMantissa(double m) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, m, std::chars_format::general, 6);
  std::string s(buf, r.ptr);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

void FrequencyFields::Parse(const std::string& text) {
  std::vector<std::string> t = tokens_of(text);
  // The accepted range is the leading keyword and four values, plus up to nine options. Other
  // lengths leave the fields and the snapshot as they were. The keyword itself is not checked.
  if (t.size() < 5 || t.size() > 14) return;
  const auto& u = frequency_units();
  start = ParseValueToken(t[1], u, 6);
  stop = ParseValueToken(t[2], u, 6);
  spot = ParseValueToken(t[3], u, 6);
  steps = leading_digits(t[4]);
  for (size_t i = 5; i < t.size(); ++i) {
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(t[i][0])));
    // strchr also finds the terminating zero, hence the test of letter, which keeps the index
    // inside options. Only a "+" right after the letter switches an option on; options not named
    // keep their state.
    const char* at = std::strchr(kFreqLetters, letter);
    if (at && letter) options[at - kFreqLetters] = t[i].size() > 1 && t[i][1] == '+';
  }
  Store();
}

void FrequencyFields::Store() {
  const auto& u = frequency_units();
  // Comparing in base units means that 1 kHz rewritten as 1000 Hz is no change.
  stored_start = start.base(u);
  stored_stop = stop.base(u);
  stored_spot = spot.base(u);
  stored_steps = steps;
  for (int i = 0; i < 9; ++i) stored_options[i] = options[i];
}

void FrequencyFields::Normalize() {
  const auto& u = frequency_units();
  // Ordering comes before the range limits; a stop below the start is set equal to it.
  if (stop.base(u) < start.base(u)) stop = start;
  normalise(&start, u, 1e-18, 1e15);
  normalise(&stop, u, 1e-18, 1e18);
  normalise(&spot, u, 1e-18, 1e18);
  // A start below the range is raised to 1 aHz: the stop follows it.
  if (stop.base(u) < start.base(u)) stop = start;
  // Steps are held to 1 through 2048: 0 becomes 1 and 5000 becomes 2048.
  steps = std::min<int32_t>(std::max<int32_t>(steps, 1), 2048);
}

std::string FrequencyFields::Text() const {
  const auto& u = frequency_units();
  // The default fields give ".Freq 1k 1Meg 1.5k 100 D- P- " and so on. Hertz has an empty suffix,
  // which Parse reads back as the base unit.
  std::string s = ".Freq " + value_text(start, u) + value_text(stop, u) + value_text(spot, u) +
                  std::to_string(steps) + " ";
  for (int i = 0; i < 9; ++i) s += std::string(1, kFreqLetters[i]) + (options[i] ? "+ " : "- ");
  return s;
}

bool FrequencyFields::IsChanged() const {
  const auto& u = frequency_units();
  if (start.base(u) != stored_start || stop.base(u) != stored_stop ||
      spot.base(u) != stored_spot || steps != stored_steps)
    return true;
  for (int i = 0; i < 9; ++i)
    if (options[i] != stored_options[i]) return true;
  return false;
}

void TimeFields::Parse(const std::string& text) {
  std::vector<std::string> t = tokens_of(text);
  // Keyword and three values, plus up to four options; other lengths change nothing.
  if (t.size() < 4 || t.size() > 8) return;
  const auto& u = time_units();
  start = ParseValueToken(t[1], u, 5);
  stop = ParseValueToken(t[2], u, 5);
  step = ParseValueToken(t[3], u, 5);
  for (size_t i = 4; i < t.size(); ++i) {
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(t[i][0])));
    const char* at = std::strchr(kTimeLetters, letter);
    if (at && letter) options[at - kTimeLetters] = t[i].size() > 1 && t[i][1] == '+';
  }
  Store();
}

void TimeFields::Store() {
  const auto& u = time_units();
  stored_start = start.base(u);
  stored_stop = stop.base(u);
  stored_step = step.base(u);
  for (int i = 0; i < 4; ++i) stored_options[i] = options[i];
}

void TimeFields::Normalize() {
  const auto& u = time_units();
  if (stop.base(u) < start.base(u)) stop = start;
  double span = stop.base(u) - start.base(u);
  // A step longer than the span is cut to it in the step's own unit: from 0 to 1 s, a step of 5000
  // ms becomes 1000 ms, which normalise then turns into 1 s. Equal start and stop cut a positive
  // step to 0.
  if (step.base(u) > span) step = {span / u[static_cast<size_t>(step.unit)].factor, step.unit};
  normalise(&start, u, 1e-15, 1e15);
  normalise(&stop, u, 1e-15, 1e15);
  normalise(&step, u, 1e-15, 1e15);
}

std::string TimeFields::Text() const {
  const auto& u = time_units();
  // The additional space before the options is harmless to Parse, which skips runs of white space.
  std::string s = ".TIME " + value_text(start, u) + value_text(stop, u) + value_text(step, u) + " ";
  for (int i = 0; i < 4; ++i) s += std::string(1, kTimeLetters[i]) + (options[i] ? "+ " : "- ");
  return s;
}

bool TimeFields::IsChanged() const {
  const auto& u = time_units();
  if (start.base(u) != stored_start || stop.base(u) != stored_stop || step.base(u) != stored_step)
    return true;
  for (int i = 0; i < 4; ++i)
    if (options[i] != stored_options[i]) return true;
  return false;
}

std::string EngineeringForm(double x) {
  static const char* const prefixes[] = {"a", "f", "p", "n", "u", "m", "", "k", "M", "G", "T", "P"};
  int e = -18;
  // Zero and magnitudes up to 1e-18 stay at "a"; without this test zero would climb to "P", being
  // below 1 at every scale.
  if (std::fabs(x) / 1e-18 > 1) {
    // Climbs in steps of 1000 until the scaled value lies from 1 to below 1000: 4700 stops at
    // exponent 3, prefix index 7, and reads 4.7 k. Beyond 1e18 it stays at "P" with a larger
    // number.
    while (e < 15 && (std::fabs(x) / std::pow(10.0, e) < 1 || std::fabs(x) / std::pow(10.0, e) >= 1000))
      e += 3;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%13.9G ", x / std::pow(10.0, e));
  return buf + std::string(prefixes[(e + 18) / 3]);
}
