/*
 * Turns the raw bytes of a list file into net-list text and decides whether a bracketed command is
 * one the simulator accepts. The two public functions share no state and keep nothing between
 * calls. The import works line by line, cleaning each line into the output before looking there
 * for a section word. The command check strips brackets and arguments, then looks the bare name up
 * in a fixed table.
 */
#include "outside/simulator/list_import.h"

#include <cctype>

namespace simulator {
namespace {

// Only the line is folded to upper case, so word must be passed in upper case. A blank, tab or
// line end must follow: ".freq 10" matches ".FREQ", ".frequency" does not.
bool starts_word(std::string_view line, std::string_view word) {
  if (line.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(line[i])) != word[i]) return false;
  return line.size() == word.size() || line[word.size()] == ' ' || line[word.size()] == '\t';
}

bool equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

constexpr std::string_view kCommands[] = {
    "SetLogging", "ClearLogging", "SetTraceIds", "ClearTraceIds", "SetLogFreq", "ClearLogFreq",
    "SetdBs", "CleardBs", "SetPhase", "ClearPhase", "SetRealImaginary", "ClearRealImaginary",
    "SetGroupDelay", "ClearGroupDelay", "SetNegativeFreq", "ClearNegativeFreq",
    "SetAutoDispersion", "ClearAutoDispersion", "SetPrecharge", "ClearPrecharge",
    "SetOptimising", "ClearOptimising", "SetAutostep", "ClearAutostep", "SetWaterfall",
    "ClearWaterfall", "SetRadians", "ClearRadians", "SetLines", "ClearLines", "SetGrid",
    "ClearGrid", "SetThick", "ClearThick", "SetExtendible", "ClearExtendible", "SetComplexPlane",
    "ClearComplexPlane", "FrequencyResponse", "ImpedanceResponse", "NoiseResponse",
    "ReflectionCoeffResponse", "ReflectionCoeffSweep", "TransientResponse", "DCQuiescent",
    "QuiescentSweep", "Fourier", "SpotPhasor", "PhasorSweep", "SpotImpedance", "ImpedanceSweep",
    "CloseAll", "IconiseAll", "RestoreAll", "Tile", "Cascade", "Explode", "Implode", "PrintNet",
    "Type", "Wait", "Load", "Save", "Export", "TidyEditor", "ClearEditor", "ImportFFT", "Import",
    "Update", "New"};

}  // namespace

std::string import_list_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find('\n', pos);
    std::string_view line = bytes.substr(pos, end == std::string_view::npos ? end : end - pos);
    // A last line without a line feed ends the loop here, yet still gets one below: "a\r\nb"
    // becomes "a\nb\n", while empty input stays empty.
    pos = end == std::string_view::npos ? bytes.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t start = out.size();
    for (char c : line)
      if (c != '\0') out.push_back(c);
    // This view points into out, so nothing may be appended while it is in use; the upper-casing
    // below overwrites in place.
    std::string_view kept(out.data() + start, out.size() - start);
    for (std::string_view word : {std::string_view(".FREQ"), std::string_view(".TIME")})
      if (starts_word(kept, word))
        for (size_t i = 0; i < word.size(); ++i) out[start + i] = word[i];
    out.push_back('\n');
  }
  return out;
}

bool known_command(std::string_view command) {
  if (command.size() < 3 || command.front() != '[' || command.back() != ']') return false;
  std::string_view inner = command.substr(1, command.size() - 2);
  size_t paren = inner.find('(');
  // Without a parenthesis, substr takes the whole inner text. [Import("f")] gives "Import"; the
  // arguments themselves are not checked.
  std::string_view name = inner.substr(0, paren);
  if (paren != std::string_view::npos && inner.back() != ')') return false;
  if (name.empty()) return false;
  for (std::string_view known : kCommands)
    if (equal_nocase(name, known)) return true;
  return false;
}

}  // namespace simulator
