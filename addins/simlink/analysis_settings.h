// The analysis texts that instrument symbols carry ("SIMLINKFREQUENCY",
// "SIMLINKTIME"): their units, the reading and writing of the texts, and
// the normalising of values to a mantissa from 0.001 to below 1000.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CUnitEntry {
  double factor;
  const char* name;    // shown in the unit boxes
  const char* suffix;  // written after a mantissa
};

// The frequency units aHz to PHz (base Hz at 6), the time units fs to Ps
// (base s at 5).
const std::vector<CUnitEntry>& frequency_units();
const std::vector<CUnitEntry>& time_units();

struct UnitValue {
  double mantissa = 0;
  int unit = 0;
  double base(const std::vector<CUnitEntry>& units) const {
    return mantissa * units[static_cast<size_t>(unit)].factor;
  }
};

// One value token: number text, then a unit text from the first letter
// other than E and e; the unit by its suffix, exactly, then without case,
// else the base unit.
UnitValue ParseValueToken(const std::string& token, const std::vector<CUnitEntry>& units,
                          int base_unit);
// The "%G" form of a mantissa in the C locale.
std::string FormatMantissa(double m);

// Frequency options in the text's order D, P, I, J, G, N, A, S, L.
struct FrequencyFields {
  UnitValue start{1, 7}, stop{1, 8}, spot{1.5, 7};
  int32_t steps = 100;
  bool options[9] = {};
  // The stored copies that tell a change: hertz, steps, options.
  double stored_start = 0, stored_stop = 0, stored_spot = 0;
  int32_t stored_steps = 0;
  bool stored_options[9] = {};

  void Parse(const std::string& text);
  void Normalize();
  std::string Text() const;
  bool IsChanged() const;
  void Store();
};

// Time options in the text's order P, E, O, A.
struct TimeFields {
  UnitValue start{0, 5}, stop{1, 5}, step{0.001, 5};
  bool options[4] = {};
  double stored_start = 0, stored_stop = 0, stored_step = 0;
  bool stored_options[4] = {};

  void Parse(const std::string& text);
  void Normalize();
  std::string Text() const;
  bool IsChanged() const;
  void Store();
};

// The engineering form of x: "%13.9G " of the scaled value and the prefix.
std::string EngineeringForm(double x);
