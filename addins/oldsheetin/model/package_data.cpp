/*
 * Locates, loads and searches a text file of device records that supplies package types and pin
 * swap values. The constructor settles the path, Load fills content in upper case, and the lookups
 * scan that one string, so they return their defaults until Load has succeeded. Record finds where
 * a device's record lies; group_list and split_commas cut its groups into pieces. LoadRecord must
 * run for a device before GetSwapValue is asked about its pins, because items hold one record at a
 * time.
 */
#include "addins/oldsheetin/model/package_data.h"

#include <sstream>
#include <strings.h>

#include "addins/framework/addin_app.h"
#include "addins/framework/command_handler.h"
#include "addins/framework/file_dialog.h"
#include "addins/oldformat/field_scan.h"
#include "addins/oldsheetin/model/sch_object.h"
#include "platform/sys/files.h"
#include "shared/paths.h"
#include "shared/registry.h"

namespace {

const char kCompanyKey[] = "Software\\Korvanti Technology BV\\";
const char kDirectories[] = "Directories";
const char kPkgPath[] = "PkgPath";
// String 59174, with its blank at the end.
const char kNotFound[] =
    "The MKPKG.DAT file could not be opened, Press the \"OK\" button to find the file "
    "yourself or \"CANCEL\" to skip this file. ";

// A ':' is no boundary, so FindWord finds a device name only when white space, ',' or ';' parts it
// from the colon.
bool is_boundary(char c) { return is_blank(c) || c == ',' || c == ';'; }

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Empty pieces are kept, because names and numbers are matched by position: "A,,C" gives three
// pieces and "C" stays the third.
std::vector<std::string> split_commas(const std::string& s) {
  std::vector<std::string> pieces;
  size_t from = 0;
  for (size_t comma; (comma = s.find(',', from)) != std::string::npos; from = comma + 1)
    pieces.push_back(trim(s.substr(from, comma - from)));
  pieces.push_back(trim(s.substr(from)));
  return pieces;
}

// The list of a group at g: from its '(' past the group word to the first
// blank, then (with skip_token) past blanks and one more token, up to the
// next ')'. False when there is no ')' or the list is empty.
bool group_list(const std::string& text, size_t g, bool skip_token, std::string* list) {
  size_t i = text.find('(', g);
  if (i == std::string::npos) return false;
  while (i < text.size() && !is_blank(text[i])) ++i;
  // In "(G X A,B)" this steps over "X" and leaves i just before "A,B"; an "(S" group has no such
  // token.
  if (skip_token) {
    while (i < text.size() && is_blank(text[i])) ++i;
    while (i < text.size() && !is_blank(text[i])) ++i;
  }
  size_t close = text.find(')', i);
  if (close == std::string::npos) return false;
  *list = trim(text.substr(i, close - i));
  return !list->empty();
}

uint8_t swap_number(const std::string& piece) {
  int64_t value = 0;
  size_t used = 0;
  // A piece that is no number, or none that fits, counts as 0.
  if (!scan_integer(piece, INT32_MIN, UINT32_MAX, &value, &used)) return 0;
  // Only the low eight bits are kept, so 257 is stored as 1.
  return static_cast<uint8_t>(value);
}

std::string directory_of(const std::string& path) {
  try {
    return GetDir(path.c_str());
  } catch (const CFileException&) {
    return "";
  }
}

}  // namespace

CPackageData::CPackageData() {
  CRegistry registry(kCompanyKey);
  path = registry.GetStringFromReg(kDirectories, kPkgPath, "");
  if (path.empty()) {
    std::string host = registry.GetStringFromReg(kDirectories, "Morvisk", "");
    // When GetDir throws, directory_of gives an empty string and path is the bare file name.
    path = directory_of(host) + "mkpkg.dat";
  }
}

bool CPackageData::ReadFile() {
  std::string data;
  if (path.empty() || !sys::read_file(path, &data)) return false;
  std::istringstream in(data);
  std::string line;
  while (read_line(in, &line)) content += line + "\n";
  // FindWord upper-cases only the word it seeks, so content has to be upper-cased here for the two
  // to match.
  for (char& c : content) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return true;
}

int CPackageData::Load() {
  content.clear();
  while (!ReadFile()) {
    if (AfxMessageBox(kNotFound, MB_OKCANCEL) != IDOK) return 0;
    std::string filter = std::string("Package files (.Dat)|*.Dat|") + kAllFilesFilter + "|*.*||";
    std::string chosen;
    if (!file_dialog(false, "", directory_of(path), filter.c_str(),
                     OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST, &chosen))
      return 0;
    // The new path is stored before it has been tried; if it does not open either, the loop asks
    // again, starting from its directory.
    path = chosen;
    CRegistry(kCompanyKey).SetStringInReg(kDirectories, kPkgPath, path.c_str());
  }
  return 1;
}

int CPackageData::FindWord(const std::string& text, const std::string& word, size_t start,
                           size_t* pos) {
  if (text.empty() || word.empty()) return 0;
  std::string upper = word;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (size_t hit = text.find(upper, start); hit != std::string::npos;
       hit = text.find(upper, hit + 1)) {
    size_t end = hit + upper.size();
    // Both neighbours must be boundaries, else the search goes on one character later. For "7400"
    // in "17400 : A; 7400 : B" the hit at 1 is refused because of the '1' before it, and the one
    // at 11 is taken.
    if ((hit == 0 || is_boundary(text[hit - 1])) && (end == text.size() || is_boundary(text[end]))) {
      *pos = hit;
      return 1;
    }
  }
  return 0;
}

int CPackageData::FindChar(const std::string& text, char c, size_t start, size_t* pos) {
  if (text.empty()) return 0;
  size_t hit = text.find(c, start);
  if (hit == std::string::npos) return 0;
  *pos = hit;
  return 1;
}

std::string CPackageData::GetToken(const std::string& text, size_t start) {
  size_t b = start;
  while (b < text.size() && is_blank(text[b])) ++b;
  size_t e = b;
  while (e < text.size() && !is_blank(text[e]) && text[e] != ';') ++e;
  return b < text.size() ? text.substr(b, e - b) : "";
}

std::string CPackageData::GetValue(const std::string& device) const {
  size_t p, q;
  if (!FindWord(content, device, 0, &p) || !FindChar(content, ':', p, &q)) return "-";
  return GetToken(content, q + 1);
}

// Leaves q on the ':' and r on the ';'. Callers must still test g < r, since FindWord searches to
// the end of the text and may land in a later record.
bool CPackageData::Record(const std::string& device, size_t* q, size_t* r) const {
  size_t p;
  return FindWord(content, device, 0, &p) && FindChar(content, ':', p, q) &&
         FindChar(content, ';', *q + 1, r);
}

int CPackageData::GetGateFlag(const std::string& device) const {
  size_t q, r, g;
  if (!Record(device, &q, &r)) return 1;
  return FindWord(content, "(I", q, &g) && g < r ? 0 : 1;
}

void CPackageData::LoadRecord(const std::string& device) {
  ClearItems();
  size_t q, r, g;
  if (!Record(device, &q, &r)) return;
  // The "(I" test comes first and stops the evaluation when it succeeds, so g is left at the group
  // that was chosen.
  if (!(FindWord(content, "(I", q, &g) && g < r) && !(FindWord(content, "(G", q, &g) && g < r))
    return;
  std::string list;
  if (!group_list(content, g, true, &list)) return;
  for (std::string& name : split_commas(list)) {
    items.push_back(std::make_unique<CPackageItem>());
    items.back()->name = std::move(name);
  }
  size_t s;
  if (!FindWord(content, "(S", q, &s) || s >= r || !group_list(content, s, false, &list)) return;
  std::vector<std::string> numbers = split_commas(list);
  // Names beyond the last number keep 0 and surplus numbers are dropped: A,B,C,D with 1,1,2 leaves
  // D at 0.
  for (size_t n = 0; n < numbers.size() && n < items.size(); ++n)
    items[n]->value = swap_number(numbers[n]);
}

uint8_t CPackageData::GetSwapValue(const std::string& number) const {
  for (const auto& item : items)
    if (strcasecmp(item->name.c_str(), number.c_str()) == 0) return item->value;
  return 0;
}

uint8_t CPackageData::GetSwapValue(const CSchText& number) const {
  return GetSwapValue(number.GetString());
}
