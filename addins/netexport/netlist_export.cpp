/*
 * Exports the active design's nets and parts as a .net and a .plc text file. The constructor takes
 * the design from the host; Run then copies its nets and parts into vectors, sorts the nets, opens
 * both files and writes them from those copies. It succeeds only when both files were written and
 * closed without loss. Progress runs over one scale of 1000, with 200 each for reading nets,
 * reading parts, sorting, and writing each file.
 */
#include "addins/netexport/netlist_export.h"

#include <cstring>
#include <utility>

#include "addins/framework/addin_app.h"
#include "addins/framework/design_name.h"
#include "addins/framework/file_dialog.h"
#include "platform/sys/files.h"
#include "platform/sys/registry.h"
#include "shared/paths.h"

namespace {

const char kDirectoriesKey[] = "Software\\Korvanti technology BV\\Directories";
const char kNetFilter[] = "Net Files (*.NET)|*.NET|All Files (*.*)|*.*||";
const char kPartFilter[] = "Component Files (*.PLC)|*.PLC|All Files (*.*)|*.*||";
const char kCrLf[] = "\r\n";
// Swap level handed to the layout program.
constexpr int kSwapLevel = 3;
// Registry texts are read into a buffer of this size.
constexpr uint32_t kValueBuffer = 260;

// The file dialog netexport shows when a backup or an output file fails.
bool save_files_as(const std::string& directory, const char* filter,
                   std::string* name) {
  return file_dialog(true, "Save files as", directory, filter,
                     OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, name);
}

bool is_sep(char c) { return c == '\\' || c == '/'; }

std::string text_of(BStr& b) { return b.ansi(); }

// Folds only ASCII letters, so the locale has no influence. The final test demands that both
// strings end together: "width" equals "WIDTH", but "WID" does not.
bool equal_nocase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return i == a.size() && !b[i];
}

// A string value of at most kValueBuffer bytes; "" when missing, of another
// type, or larger.
std::string read_text(HKEY key, const char* name) {
  char buffer[kValueBuffer] = {};
  uint32_t type = 0, size = sizeof buffer;
  if (sys::reg_query_value(key, name, &type, buffer, &size) != sys::REG_OK || type != REG_SZ)
    return "";
  // The length is bounded by size because a registry string may be stored without its terminator.
  return std::string(buffer, strnlen(buffer, size));
}

// The text the output directory is taken from: with the company's
// directory settings, the parent of the project (or sheet, or design)
// directory; without them, the design path.
std::string directory_source(const std::string& path) {
  sys::RegKey key;
  if (sys::reg_open_key(HKEY_CURRENT_USER, kDirectoriesKey, key.out()) != sys::REG_OK)
    return path;
  std::string text = read_text(key.get(), "Project Path");
  if (text.empty()) text = read_text(key.get(), "Sheet Path");
  if (text.empty()) text = GetDir(path.c_str());
  // The trailing separator must go first, or the cut below would remove only that. "C:\Work\Proj\"
  // becomes "C:\Work\Proj" and then "C:\Work".
  if (!text.empty() && is_sep(text.back())) text.pop_back();
  size_t sep = text.find_last_of("\\/");
  if (sep != std::string::npos) text.erase(sep);
  return text;
}

bool put(FILE* f, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), f) == text.size();
}

// Closes *f; false when anything written to it was lost.
bool close(FILE** f) {
  // A file that was never opened, or is already closed, counts as good. This lets the destructor
  // call close again after Run.
  if (!*f) return true;
  // The error flag has to be read before fclose ends the stream. fclose flushes what is still
  // buffered, so its own result counts as well.
  bool good = !std::ferror(*f);
  good = std::fclose(*f) == 0 && good;
  *f = nullptr;
  return good;
}

}  // namespace

CNetlistExport::CNetlistExport(IHostApplication* application) : host(application) {
  if (!host) return;
  // The object holds its own host reference, given back in the destructor. design likewise keeps
  // the reference from GetActiveDesign, and stays null when there is none.
  host->AddRef();
  if (FAILED(host->GetActiveDesign(&design))) design = nullptr;
  if (design) {
    LONG status = 0;
    design->SelectVariant(-1, &status);
  }
}

CNetlistExport::~CNetlistExport() {
  close(&netFile);
  close(&partFile);
  if (design) design->Release();
  if (host) host->Release();
}

std::string CNetlistExport::GetDesignPath() const {
  if (!design) return "";
  BStr path;
  design->GetPath(path.out());
  return utf8_from_bstr(path.get());  // the file system's names are UTF-8
}

void CNetlistExport::Progress(LONG value) {
  if (host) host->ProgressSet(value);
}

bool CNetlistExport::Run() {
  if (!host) return false;
  host->ProgressStart(0, 1000);
  bool ok = false;
  try {
    Collect();
    SortNets();
    if (OpenFiles()) {
      bool written = WriteNetList();
      // The call stands left of && so that it runs even after an earlier failure. Both closes
      // below follow the same order, so neither file is left open, and so do the put calls in the
      // write functions.
      written = WritePartList() && written;
      written = close(&netFile) && written;
      ok = close(&partFile) && written;
    }
  } catch (const CFileException&) {
    ok = false;  // a path that does not fit
  }
  host->ProgressEnd();
  return ok;
}

void CNetlistExport::Collect() {
  if (!design) return;
  LONG count = 0, status = 0;
  design->GetNetCount(&count);
  for (LONG i = 0; i < count; ++i) {
    design->SelectNet(i, &status);
    ComPtr<IHostNet> net;
    design->GetNet(net.out());
    if (net) CollectNet(net.get());
    // count is above 0 inside the loop, so the division holds. Net 25 of 50 reports 100.
    Progress(200 * i / count);
  }
  count = 0;
  design->GetPartCount(&count);
  for (LONG i = 0; i < count; ++i) {
    design->SelectPart(i, &status);
    ComPtr<IHostPart> part;
    design->GetPart(part.out());
    if (part) CollectPart(part.get());
    Progress(200 + 200 * i / count);
  }
}

void CNetlistExport::CollectNet(IHostNet* net) {
  CExportNet record;
  BStr name;
  net->GetName(name.out());
  record.name = text_of(name);
  LONG count = 0, status = 0;
  net->GetAttributeCount(&count);
  for (LONG a = 0; a < count; ++a) {
    BStr key, value;
    net->GetAttribute(a, key.out(), value.out(), 1);
    // The first WIDTH attribute wins and ends the search. A value of 12 gives the options text
    // "WIDTH=12".
    if (equal_nocase(text_of(key), "WIDTH")) {
      record.options = "WIDTH=" + text_of(value);
      break;
    }
  }
  count = 0;
  net->GetPinCount(&count);
  for (LONG p = 0; p < count; ++p) {
    net->SelectPin(p, &status);
    ComPtr<IHostNetPin> pin;
    net->GetPin(pin.out());
    if (!pin) continue;
    ComPtr<IHostPart> part;
    pin->GetPart(part.out());
    if (!part) continue;
    BStr reference, pin_name;
    part->GetReference(reference.out());
    pin->GetName(pin_name.out());
    record.pins.push_back({text_of(reference), text_of(pin_name)});
  }
  // A net without pins is dropped, and that includes one whose pins all lacked a part.
  if (!record.pins.empty()) nets.push_back(std::move(record));
}

void CNetlistExport::CollectPart(IHostPart* part) {
  BStr reference, shape, value, device;
  part->GetReference(reference.out());
  part->GetShape(shape.out());
  part->GetValue(value.out());
  part->GetDevice(device.out());
  parts.push_back({text_of(reference), text_of(shape), text_of(value), text_of(device), 0});
}

// An exchange sort, most pins first: equal nets keep the order these
// exchanges leave them in, which the files show.
void CNetlistExport::SortNets() {
  if (nets.size() < 2) return;
  const LONG last = static_cast<LONG>(nets.size()) - 1;
  for (LONG k = 0; k < last; ++k) {
    // Do not replace this with a library sort, stable or not, as the order of equal nets would
    // change. Nets A, B, C with 2, 2 and 3 pins become C, B, A: C trades places with A, which
    // lands behind B.
    for (size_t j = static_cast<size_t>(k) + 1; j < nets.size(); ++j)
      if (nets[j].pins.size() > nets[static_cast<size_t>(k)].pins.size())
        std::swap(nets[static_cast<size_t>(k)], nets[j]);
    Progress(400 + 200 * k / last);
  }
}

bool CNetlistExport::OpenFiles() {
  if (!design) return false;
  std::string path = GetDesignPath();
  // design_base_name strips this extension again, so "plan" becomes "plan.ktsch" and the base name
  // is "plan".
  if (path.find('.') == std::string::npos) path += ".ktsch";  // the last part is a file name
  std::string directory = GetDir(ExpandPath(directory_source(path).c_str()).c_str());
  std::string base = design_base_name(path);

  std::string net_name = directory + base + ".net";
  netFile = OpenOutput(directory, kNetFilter, &net_name);
  if (!netFile) return false;
  // Built from net_name after OpenOutput, which may have changed it. When the user moved the .net
  // file elsewhere, the .plc file is proposed in that same directory.
  std::string part_name = GetDir(net_name.c_str()) + base + ".plc";
  partFile = OpenOutput(directory, kPartFilter, &part_name);
  if (!partFile) {
    // Either both files are open on return or neither is.
    close(&netFile);
    return false;
  }
  return true;
}

// Keeps a former *name as *name + ".bak" (replacing an older backup), then
// creates *name. Where either fails the user may choose another name, once;
// null when no file could be opened.
FILE* CNetlistExport::OpenOutput(const std::string& directory, const char* filter,
                                 std::string* name) {
  bool asked = false;
  if (FileExists(name->c_str())) {
    std::string backup = *name + ".bak";
    // The older backup is removed before the rename. If that removal fails, && stops there and the
    // existing output file keeps its name and content.
    bool kept = (!FileExists(backup.c_str()) || FileRemove(backup.c_str())) &&
                FileRename(name->c_str(), backup.c_str());
    if (!kept) {
      // A name picked here is opened without a backup step. asked then keeps the dialog from
      // appearing a second time if the open fails.
      if (!save_files_as(directory, filter, name)) return nullptr;
      asked = true;
    }
  }
  FILE* f = sys::open_stream(*name, "wb");
  if (!f && !asked && save_files_as(directory, filter, name))
    f = sys::open_stream(*name, "wb");
  return f;
}

bool CNetlistExport::WriteNetList() {
  bool good = put(netFile, std::string(kNetListHeader) + kCrLf);
  // Forms the line "=3".
  std::string level = "=";
  level += std::to_string(kSwapLevel);
  level += kCrLf;
  good = put(netFile, level) && good;
  bool flagged = false;
  const LONG count = static_cast<LONG>(nets.size());
  for (LONG i = 0; i < count; ++i) {
    CExportNet& net = nets[static_cast<size_t>(i)];
    // Must run before unsupported is read and before the lines are formed, since it takes the
    // record by reference.
    check_net(net);
    flagged = flagged || net.unsupported;
    good = put(netFile, kCrLf + net_lines(net)) && good;
    Progress(600 + 200 * i / count);
  }
  good = put(netFile, std::string(kCrLf) + kNetListEnd + kCrLf) && good;
  // Shown once after the loop, however many nets were flagged. A flagged net is still written and
  // does not make the result false.
  if (flagged) AfxMessageBox(kNetListWarning, MB_OK);
  return good;
}

bool CNetlistExport::WritePartList() {
  bool good = put(partFile, std::string("*VERSION 5 5") + kCrLf);
  bool flagged = false;
  const LONG count = static_cast<LONG>(parts.size());
  for (LONG i = 0; i < count; ++i) {
    CExportPart& part = parts[static_cast<size_t>(i)];
    // Same order as for the nets: check the record, read its flag, then write its line.
    check_part(part);
    flagged = flagged || part.unsupported;
    good = put(partFile, part_line(part)) && good;
    // Covers the last fifth of the scale. Part 30 of 40 reports 950.
    Progress(800 + 200 * i / count);
  }
  if (flagged) AfxMessageBox(kPartListWarning, MB_OK);
  return good;
}
