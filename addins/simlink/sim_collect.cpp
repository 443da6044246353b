// Collection of the schematic for a simulation: the walk over sheets,
// symbols and pins, and the records made from the simulator attributes.
#include <cctype>
#include <cstdlib>

#include "addins/framework/host_walk.h"
#include "addins/simlink/sim_job.h"
#include "platform/com/bstr.h"

namespace {

// Strips leading blanks and tabs only; a string made up wholly of them comes back empty.
std::string ltrim(std::string s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

}  // namespace

// Lengths are compared first, so the loop stays inside both strings. The casts are needed because
// toupper is undefined for negative char values.
bool same_name(const std::string& a, const char* b) {
  size_t n = std::char_traits<char>::length(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool starts_name(const std::string& a, const char* prefix) {
  size_t n = std::char_traits<char>::length(prefix);
  // The length test comes first, so a name shorter than the prefix is simply no match.
  return a.size() >= n && same_name(a.substr(0, n), prefix);
}

// Expects a name that has already passed starts_name, because the word's length is skipped
// unchecked. Reading stops at the first non-digit: "SIMLINKLINE -12" gives -12 and "SIMLINKLINE7b"
// gives 7.
int32_t NumberedLineNumber(const std::string& name) {
  const char* p = name.c_str() + std::char_traits<char>::length("SIMLINKLINE");
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int64_t v = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
    v = v * 10 + (*p - '0');
    // Capping at every digit keeps the next v * 10 within 64 bits. The cap is one above the
    // positive limit so that -2147483648 stays reachable; 9999999999 ends as 2147483647.
    if (v > 2147483648LL) v = 2147483648LL;  // held at the 32-bit range
  }
  if (negative) v = -v;
  if (v > 2147483647LL) v = 2147483647LL;
  return static_cast<int32_t>(v);
}

void InsertNumberedLine(std::vector<CNumberedLine>& lines, CNumberedLine line) {
  // Passing equal numbers is what keeps arrival order: a second 10 put into 5, 10, 20 lands just
  // before 20.
  auto at = lines.begin();
  while (at != lines.end() && at->number <= line.number) ++at;
  lines.insert(at, std::move(line));
}

// Holds a reference on the host for the job's lifetime. The flags are copied, so a caller can
// change them for one job without altering the stored settings. Without an active design,
// design_path stays empty.
CSimJob::CSimJob(IHostApplication* app) : host(app) {
  if (host) host->AddRef();
  const SimSettings& s = sim_settings();
  for (int i = 0; i < kAnalyses; ++i) flags[i] = s.flags[i];
  temp_file_remove = s.temp_file_remove;
  if (!host) return;
  ComPtr<IHostDesign> design;
  if (FAILED(host->GetActiveDesign(design.out())) || !design) return;
  LONG status = 0;
  design->SelectVariant(-2, &status);
  design_path = HostText(design.get(), &IHostDesign::GetPath);
}

CSimJob::~CSimJob() {
  CloseListFile();
  DeleteRecords();
  if (host) host->Release();
}

void CSimJob::DeleteRecords() {
  parts.clear();
  instruments.clear();
  sheet_lines.clear();
}

BOOL CSimJob::CollectDesign() {
  if (!host) return FALSE;
  ComPtr<IHostDesign> design;
  if (FAILED(host->GetActiveDesign(design.out())) || !design) return FALSE;
  // Tells a design where no top sheet was visited from a successful walk; the former returns
  // FALSE.
  bool walked = false;
  bool ok = ForEachTopSheet(design.get(), [&](IHostSheet* sheet) {
    walked = true;
    return CollectSheet(sheet) != FALSE;
  });
  return ok && walked;
}

// Goes depth first: a sheet's parts, then its own lines, then its subsheets. Line numbers
// therefore order lines within one sheet only, and a parent's lines precede those of its
// subsheets.
BOOL CSimJob::CollectSheet(IHostSheet* sheet) {
  if (!ForEachSymbol(sheet, [&](IHostSymbol* s) { return CollectPart(s) != FALSE; }))
    return FALSE;
  std::vector<CNumberedLine> lines;
  ForEachAttribute(sheet, [&](IHostAttribute* a) {
    std::string name = HostText(a, &IHostAttribute::GetName);
    if (starts_name(name, "SIMLINKLINE"))
      InsertNumberedLine(lines, {NumberedLineNumber(name), HostText(a, &IHostAttribute::GetValue)});
  });
  for (CNumberedLine& l : lines) sheet_lines.push_back(std::move(l.text));
  return ForEachSubSheet(sheet, [&](IHostSheet* sub) { return CollectSheet(sub) != FALSE; });
}

// A symbol without a part or section gives FALSE, which fails the collection. One that merely has
// no simulator attributes gives TRUE and leaves no record.
BOOL CSimJob::CollectPart(IHostSymbol* symbol) {
  ComPtr<IHostPart> part;
  if (FAILED(symbol->GetPart(part.out())) || !part) return FALSE;
  auto rec = std::make_unique<CSimPart>();
  rec->refdes = HostText(part.get(), &IHostPart::GetReference);
  ComPtr<IHostAttribute> section;
  if (FAILED(symbol->GetSection(section.out())) || !section) return FALSE;
  LONG sections = 0;
  part->GetSectionCount(&sections);
  // Sections of a multi-section part need distinct names: reference "U1" with section value "A"
  // becomes "U1A".
  if (sections > 1) rec->refdes += HostText(section.get(), &IHostAttribute::GetValue);

  std::vector<CNumberedLine> lines;
  ForEachAttribute(symbol, [&](IHostAttribute* a) {
    std::string name = HostText(a, &IHostAttribute::GetName);
    std::string value = HostText(a, &IHostAttribute::GetSecondValue);
    // Each field takes the first non-empty value, since the test is on the field and not on having
    // seen the name. The kind follows the attribute accepted last.
    if (same_name(name, "SIMLINKPARAMS") && rec->params.empty()) {
      rec->params = value;
    } else if (same_name(name, "SIMLINKDEVICE") && rec->device.empty()) {
      rec->device = value;
      rec->kind = CSimPart::kDevice;
    } else if (same_name(name, "SIMLINKLIBDEVICE") && rec->libdevice.empty()) {
      std::string v = ltrim(value);
      // The leading ">" is dropped because FormatLibDeviceLine writes its own when there is no
      // device: "> AMP" is kept as "AMP".
      if (!v.empty() && v[0] == '>') v = ltrim(v.substr(1));
      rec->libdevice = v;
      rec->kind = CSimPart::kLibDevice;
    } else if (same_name(name, "SIMLINKINSTRUMENT")) {
      if (rec->device.empty()) {
        rec->device = value;
        rec->kind = CSimPart::kInstrument;
      }
    }
    // Stands apart from the chain above, so attributes used there are stored as pairs too.
    // WriteProbeLines later reads the probe settings from these pairs.
    if (starts_name(name, "SIMLINKLINE"))
      InsertNumberedLine(lines, {NumberedLineNumber(name), value});
    else if (!name.empty() && !value.empty())
      rec->pairs.push_back({name, value});
  });
  // Only the two scopes stay instruments; another instrument becomes a device, so
  // SeparateInstruments leaves it among the parts.
  if (rec->kind == CSimPart::kInstrument && !same_name(rec->device, "SCOPE") &&
      !same_name(rec->device, "MULTISCOPE"))
    rec->kind = CSimPart::kDevice;

  ForEachPin(symbol, [&](IHostPin* pin) {
    ComPtr<IHostNet> net;
    // Returning true skips just this pin and lets the walk go on.
    if (FAILED(pin->GetNet(net.out())) || !net) return true;
    std::string net_name = HostText(net.get(), &IHostNet::GetName);
    if (same_name(net_name, "NONET") || same_name(net_name, "BUSNET")) return true;
    auto p = std::make_unique<CSimPin>();
    p->net = net_name;
    ForEachAttribute(pin, [&](IHostAttribute* a) {
      std::string name = HostText(a, &IHostAttribute::GetName);
      std::string value = HostText(a, &IHostAttribute::GetSecondValue);
      if (same_name(name, "SIMLINKPIN")) p->name = value;
      else if (!name.empty() && !value.empty()) rec->pairs.push_back({name, value});
    });
    // Pins without a simulator name are left out, though their other attributes are already in the
    // part's pairs. The order then counts kept pins only and breaks ties in ComparePins.
    if (p->name.empty()) return true;
    p->order = rec->pins.size();
    rec->pins.push_back(std::move(p));
    return true;
  });
  for (CNumberedLine& l : lines) rec->extra_lines.push_back(std::move(l.text));
  if (rec->kind != CSimPart::kNone) parts.push_back(std::move(rec));
  return TRUE;
}

void CSimJob::SeparateInstruments() {
  // Running backwards keeps the indexes still to be visited valid after an erase. Instruments come
  // out reversed: those at 1 and 3 are stored as 3, then 1.
  for (size_t i = parts.size(); i-- > 0;) {
    if (parts[i]->kind != CSimPart::kInstrument) continue;
    instruments.push_back(std::move(parts[i]));
    parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i));
  }
}
