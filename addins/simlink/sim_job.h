// The simulation job: the records collected from the schematic's simulator
// attributes (parts with their pins, instruments, free lines) and the list
// file written from them for the simulator.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "outside/host/host_interfaces.h"
#include "platform/com/unknown.h"
#include "platform/sys/object.h"
#include "platform/sys/win_types.h"

class CDdebridge;

struct CNameValue {
  std::string name, value;
};

struct CNumberedLine {
  int32_t number = 0;
  std::string text;
};

class CSimPin : public CObject {
 public:
  std::string name;  // the pin's "SIMLINKPIN"
  std::string net;
  std::vector<CNameValue> attributes;  // stays empty
  size_t order = 0;                    // position in collection order
};

class CSimPart {
 public:
  enum Kind : uint8_t { kNone = 0, kDevice = 1, kLibDevice = 2, kInstrument = 3 };

  Kind kind = kNone;
  std::string refdes, device, libdevice, params;
  std::vector<std::unique_ptr<CSimPin>> pins;
  std::vector<CNameValue> pairs;
  std::vector<std::string> extra_lines;

  // The part line (when its kind's text is there), then the extra lines.
  void WriteLine(std::string& out) const;
  bool FormatDeviceLine(std::string& out) const;
  bool FormatLibDeviceLine(std::string& out) const;
  void SortPins();
  // Pins named "p" and a number first, by number; the others after them;
  // ties in collected order. A total order, computed without subtraction.
  static int ComparePins(const CObject* first, const CObject* second);

 private:
  void AppendPins(std::string& out) const;
};

// The eight analyses in the settings' order.
enum Analysis {
  kFreqResp, kTransResp, kFourier, kNoise, kReflection, kDCV, kPhasor, kImpedance, kAnalyses
};

// The add-in's settings, kept in its profile between runs.
struct SimSettings {
  int32_t flags[kAnalyses] = {};
  uint8_t temp_file_remove = 1;
};
SimSettings& sim_settings();
void LoadSettings();
void SaveSettings();

// Keeps numbered lines in number order, equal numbers in arrival order.
void InsertNumberedLine(std::vector<CNumberedLine>& lines, CNumberedLine line);
// The number of a "SIMLINKLINE<n>" name: a signed decimal after the word
// (leading blanks and a sign allowed), 0 when there are no digits.
int32_t NumberedLineNumber(const std::string& name);

class CSimJob {
 public:
  explicit CSimJob(IHostApplication* host);
  ~CSimJob();
  CSimJob(const CSimJob&) = delete;
  CSimJob& operator=(const CSimJob&) = delete;

  BOOL Collect() { return CollectDesign(); }
  BOOL CollectDesign();
  BOOL CollectSheet(IHostSheet* sheet);
  BOOL CollectPart(IHostSymbol* symbol);
  void SeparateInstruments();
  void DeleteRecords();

  BOOL OpenListFile(const std::string& path);
  BOOL WriteListFile();
  BOOL WriteProbeLines(const CSimPart& instrument);
  void CloseListFile();

  BOOL RunSimulation(const std::string& list_path, CDdebridge* control);
  BOOL StartSimulator();

  IHostApplication* host = nullptr;
  std::string design_path;
  std::vector<std::unique_ptr<CSimPart>> parts;
  std::vector<std::unique_ptr<CSimPart>> instruments;
  std::vector<std::string> sheet_lines;
  int32_t flags[kAnalyses] = {};
  uint8_t temp_file_remove = 1;

 private:
  std::FILE* list_ = nullptr;
};

// Case-insensitive equality and prefix test of ASCII names.
bool same_name(const std::string& a, const char* b);
bool starts_name(const std::string& a, const char* prefix);
