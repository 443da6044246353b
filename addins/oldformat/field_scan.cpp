/*
 * Reads typed fields from a line of text under a scanf-like format. scan_fields walks format and
 * text side by side and passes numbers to store_number, which picks the range from the target's
 * kind and leaves the digits to scan_integer. Fields stored before a mismatch stay stored, so a
 * caller must compare the returned count with the number of fields it asked for.
 */
#include "addins/oldformat/field_scan.h"

#include <cassert>

namespace {

size_t skip_blanks(std::string_view text, size_t pos) {
  while (pos < text.size() && is_blank(text[pos])) ++pos;
  return pos;
}

// Stores one number field; false when it is not a number or does not fit.
bool store_number(std::string_view text, size_t* pos, const ScanOut& out) {
  int64_t min = INT32_MIN, max = INT32_MAX;
  // Only the upper bound moves: the lower one stays negative so that -1 is accepted and stored as
  // 4294967295.
  if (out.kind == ScanOut::UInt32) max = UINT32_MAX;
  int64_t value = 0;
  size_t used = 0;
  if (!scan_integer(text.substr(*pos), min, max, &value, &used)) return false;
  *pos += used;
  switch (out.kind) {
    case ScanOut::Int32: *static_cast<int32_t*>(out.target) = static_cast<int32_t>(value); break;
    case ScanOut::Int16:
      *static_cast<int16_t*>(out.target) = static_cast<int16_t>(static_cast<uint16_t>(value));
      break;
    case ScanOut::UInt32:
      *static_cast<uint32_t*>(out.target) = static_cast<uint32_t>(value);
      break;
    case ScanOut::String: return false;
  }
  return true;
}

}  // namespace

bool scan_integer(std::string_view text, int64_t min, int64_t max, int64_t* value,
                  size_t* used) {
  size_t pos = skip_blanks(text, 0);
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  size_t digits = pos;
  int64_t magnitude = 0;
  bool too_big = false;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    magnitude = magnitude * 10 + (text[pos++] - '0');
    // Holding the value at 2^33, beyond both 32-bit ranges, keeps a long run of digits from
    // overflowing.
    if (magnitude > (int64_t{1} << 33)) too_big = true, magnitude = int64_t{1} << 33;
  }
  // A sign without digits fails too; the outputs are written only on success.
  if (pos == digits || too_big) return false;
  int64_t v = negative ? -magnitude : magnitude;
  if (v < min || v > max) return false;
  *value = v;
  *used = pos;
  return true;
}

ScanResult scan_fields(std::string_view text, std::string_view format, const ScanOut* outs,
                       size_t count) {
  size_t pos = 0, next = 0;
  int fields = 0;
  for (size_t f = 0; f < format.size(); ++f) {
    char c = format[f];
    if (is_blank(c)) {
      pos = skip_blanks(text, pos);
      continue;
    }
    if (c != '%') {
      // No blanks are skipped before a literal: "%d,%d" reads both numbers of "1, 2" but only the
      // first of "1 ,2".
      if (pos >= text.size() || text[pos] != c) break;
      ++pos;
      continue;
    }
    while (f + 1 < format.size() && (format[f + 1] == 'l' || format[f + 1] == 'h')) ++f;
    // The l and h passed over above have no effect, as the target's kind sets the width.
    ++f;
    assert(next < count);
    if (next >= count) break;
    pos = skip_blanks(text, pos);
    if (pos >= text.size()) {
      if (fields == 0) fields = -1;
      break;
    }
    const ScanOut& out = outs[next++];
    if (format[f] == 's') {
      assert(out.kind == ScanOut::String);
      size_t start = pos;
      while (pos < text.size() && !is_blank(text[pos])) ++pos;
      static_cast<std::string*>(out.target)->assign(text.substr(start, pos - start));
    } else {
      assert(out.kind != ScanOut::String);
      if (!store_number(text, &pos, out)) break;
    }
    ++fields;
  }
  return {fields, pos};
}

bool read_line(std::istream& in, std::string* line) {
  if (!std::getline(in, *line)) return false;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}
