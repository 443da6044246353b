// The list file the simulator imports: header, part lines, sheet lines and
// the probe and analysis lines of one instrument. Lines end in CR LF.
#include <cstdio>

#include "addins/simlink/sim_job.h"
#include "platform/sys/files.h"
#include "shared/sorting.h"

namespace {

const char kEol[] = "\r\n";

// The number of a pin name "p<n>" as the pattern "p%d" reads it.
bool pin_number(const std::string& name, long long* n) {
  int value = 0;
  // The "p" must be lower case and text after the digits is ignored: "p3x" reads as 3, while "P3"
  // and "+" have no number.
  if (std::sscanf(name.c_str(), "p%d", &value) != 1) return false;
  *n = value;
  return true;
}

}  // namespace

// Numbers are compared as values, not text, so p10, +, p2 sorts to p2, p10, +.
int CSimPart::ComparePins(const CObject* first, const CObject* second) {
  const auto* a = static_cast<const CSimPin*>(first);
  const auto* b = static_cast<const CSimPin*>(second);
  long long na = 0, nb = 0;
  bool ha = pin_number(a->name, &na), hb = pin_number(b->name, &nb);
  if (ha != hb) return ha ? -1 : 1;
  if (ha && na != nb) return na < nb ? -1 : 1;
  // Collection order settles equal names, so the result does not depend on whether QSort is
  // stable.
  return a->order < b->order ? -1 : a->order > b->order ? 1 : 0;
}

// QSort works on raw pointers, so ownership leaves the unique_ptrs here and is taken back in the
// last loop. Leaving the function in between would leak the pins.
void CSimPart::SortPins() {
  std::vector<CObject*> list;
  for (auto& p : pins) list.push_back(p.release());
  QSort(list, 0, static_cast<int>(list.size()) - 1, &CSimPart::ComparePins);
  pins.clear();
  for (CObject* o : list) pins.emplace_back(static_cast<CSimPin*>(o));
}

// Each pin ends in a blank, which also separates the last one from the params: "p1:IN p2:OUT ".
void CSimPart::AppendPins(std::string& out) const {
  for (const auto& p : pins) out += p->name + ":" + p->net + " ";
}

// Device "R", refdes "R1", pins on A and B and params "10k" give "R R1 p1:A p2:B 10k".
bool CSimPart::FormatDeviceLine(std::string& out) const {
  if (device.empty()) return false;
  out += device + " " + refdes + " ";
  AppendPins(out);
  out += params + kEol;
  return true;
}

bool CSimPart::FormatLibDeviceLine(std::string& out) const {
  if (libdevice.empty()) return false;
  // The device slot must not be empty, so ">" fills it: "> U1 AMP p1:A ".
  out += (device.empty() ? std::string("> ") : device + " ") + refdes + " " + libdevice + " ";
  AppendPins(out);
  out += params + kEol;
  return true;
}

void CSimPart::WriteLine(std::string& out) const {
  if (kind == kInstrument) return;
  if (kind == kDevice) FormatDeviceLine(out);
  else if (kind == kLibDevice) FormatLibDeviceLine(out);
  for (const std::string& l : extra_lines) out += l + kEol;
}

// Closes a list that is still open, so the handle is not lost. Binary mode keeps the C runtime
// from turning the explicit CR LF into CR CR LF.
BOOL CSimJob::OpenListFile(const std::string& path) {
  CloseListFile();
  list_ = sys::open_stream(path, "wb");
  return list_ != nullptr;
}

void CSimJob::CloseListFile() {
  if (list_) std::fclose(list_);
  list_ = nullptr;
}

// Sorts the pins of each written part in place, so the records themselves change order. The text
// is built whole and then written in one go.
BOOL CSimJob::WriteListFile() {
  std::string out = std::string("* Morvisk generated list file") + kEol;
  out += "* File = " + design_path + kEol;
  for (auto& part : parts) {
    if (part->kind != CSimPart::kDevice && part->kind != CSimPart::kLibDevice) continue;
    part->SortPins();
    part->WriteLine(out);
  }
  for (const std::string& l : sheet_lines) out += l + kEol;
  if (list_) std::fwrite(out.data(), 1, out.size(), list_);
  return TRUE;
}

BOOL CSimJob::WriteProbeLines(const CSimPart& instrument) {
  bool multi = same_name(instrument.device, "MULTISCOPE");
  if (!multi && !same_name(instrument.device, "SCOPE")) return TRUE;
  std::string type, refdes, frequency, time;
  bool have_refdes = false, have_frequency = false, have_time = false;
  // The first refdes, frequency and time count, but the last probe type does. An invalid type
  // returns before any output, even if a valid one was read earlier.
  for (const CNameValue& p : instrument.pairs) {
    if (same_name(p.name, "SIMLINKPROBETYPE")) {
      if (same_name(p.value, "V")) type = "V";
      else if (same_name(p.value, "I")) type = "I";
      else if (same_name(p.value, "P")) type = "P";
      else return FALSE;  // nothing of this instrument is written
    } else if (same_name(p.name, "SIMLINKPROBEREFDES") && !have_refdes) {
      refdes = p.value;
      have_refdes = true;
    } else if (same_name(p.name, "SIMLINKFREQUENCY") && !have_frequency) {
      frequency = p.value;
      have_frequency = true;
    } else if (same_name(p.name, "SIMLINKTIME") && !have_time) {
      time = p.value;
      have_time = true;
    }
  }
  // Pin names are matched exactly, and null means that no such pin was collected.
  auto net_of = [&](const std::string& pin) -> const std::string* {
    for (const auto& p : instrument.pins)
      if (p->name == pin) return &p->net;
    return nullptr;
  };
  std::string probe = ".PROBE ";
  if (type == "V" && !multi) {
    const std::string *plus = net_of("+"), *minus = net_of("-");
    if (!plus || !minus) return FALSE;
    probe += "V(" + *plus + "," + *minus + ") ";
  } else if (type == "V") {
    // Each "+k" is measured against "-k" or, failing that, the lowest other "-j". With pins +1, -1
    // and +2, channel 2 uses -1 as well. Channels without a plus, or with no minus at all, are
    // skipped.
    for (int k = 1; k <= 4; ++k) {
      const std::string* plus = net_of("+" + std::to_string(k));
      if (!plus) continue;
      const std::string* minus = net_of("-" + std::to_string(k));
      for (int j = 1; j <= 4 && !minus; ++j)
        if (j != k) minus = net_of("-" + std::to_string(j));
      if (minus) probe += "V(" + *plus + "," + *minus + ") ";
    }
  } else if (!type.empty() && !refdes.empty()) {
    // With type "I" and the refdes "R R1", as the Power/Current page stores it, this gives "I(R
    // R1) ".
    probe += type + "(" + refdes + ") ";
  }
  std::string out = probe + kEol;
  if (!frequency.empty()) out += frequency + kEol;
  if (!time.empty()) out += time + kEol;
  if (list_) std::fwrite(out.data(), 1, out.size(), list_);
  return TRUE;
}
