#include "core/route/swap_data.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/design_file.h"
#include "core/board/shapes.h"
#include "core/copper/reports.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "libs/base/numbers.h"
#include "libs/base/strings.h"
#include "libs/records/file_open.h"
#include "libs/records/paths.h"

namespace {

constexpr const char* kHeadDelims = ",:;()\n";
constexpr const char* kDefDelims = ",:;()\n ";
constexpr const char* kErrLog = "SV_SWAP.ERR";
constexpr int kPiece = 135;  // characters read at a time
constexpr size_t kNameLine = 120;  // longest name line written

struct SwapDataState {
  SwapPackage* loading = nullptr;  // the list the readers attach to
  SwapPackage* mode = nullptr;     // the swap mode's list
  bool problems = false;           // the last load reported something
  FILE* compiled = nullptr;        // the compiled file being written
} g_sd;

// ---- lists ----

bool list_shared(const SwapPackage* list, const SwapEntry* entries, const SwapPackage* except) {
  for (const SwapPackage* p = list; p; p = p->next)
    if (p != except && p->entries == entries) return true;
  return false;
}

void entries_free(SwapEntry* e) {
  while (e) {
    SwapEntry* n = e->next;
    delete e;
    e = n;
  }
}

// Gives pkg new entries; the old list goes when no other package holds it.
void package_set_entries(SwapPackage* pkg, SwapEntry* entries) {
  SwapEntry* old = pkg->entries;
  pkg->entries = entries;
  if (old && old != entries && !list_shared(g_sd.loading, old, pkg)) entries_free(old);
}

// Unlinks and frees pkg, and its list when no other package shares it.
void package_drop(SwapPackage* pkg) {
  SwapPackage** link = &g_sd.loading;
  while (*link && *link != pkg) link = &(*link)->next;
  if (!*link) return;
  *link = pkg->next;
  if (pkg->entries && !list_shared(g_sd.loading, pkg->entries, nullptr)) entries_free(pkg->entries);
  delete pkg;
}

void marks_clear() {
  for (SwapPackage* p = g_sd.loading; p; p = p->next) p->flags &= static_cast<uint8_t>(~SWAP_MARKED);
}

bool any_marked() {
  for (SwapPackage* p = g_sd.loading; p; p = p->next)
    if (p->flags & SWAP_MARKED) return true;
  return false;
}

void mark_name(const char* name) {
  for (SwapPackage* p = g_sd.loading; p; p = p->next)
    if (strncasecmp(p->name, name, SWAP_NAME_LEN) == 0) p->flags |= SWAP_MARKED;
}

SwapEntry* entries_copy(const std::vector<SwapEntry>& v) {
  SwapEntry* head = nullptr;
  SwapEntry** tail = &head;
  for (const SwapEntry& e : v) {
    *tail = new SwapEntry(e);
    (*tail)->next = nullptr;
    tail = &(*tail)->next;
  }
  return head;
}

// ---- the token reader of both formats ----

class PkgReader {
 public:
  PkgReader(FILE* f, const char* path) : f_(f), path_(path) { buf_[0] = '\0'; }
  // The next token and its delimiter ('\n' also for the end of a piece);
  // false at the end of the file. Empty tokens that end a line are skipped.
  bool next(char* tok, int* delim, const char* delims) {
    for (;;) {
      if (string_next_token(tok, buf_, delims) < 0) {
        if (!read_piece()) return false;
        continue;
      }
      int d = string_token_delim();
      if (d == 0) d = '\n';
      if (tok[0] == '\0' && d == '\n') continue;
      *delim = d;
      return true;
    }
  }
  // Reads up to the delimiter stop; false at the end of the file.
  bool skip_to(int stop, const char* delims) {
    char tok[kPiece + 1];
    int d = 0;
    while (next(tok, &d, delims))
      if (d == stop) return true;
    return false;
  }
  void error(const char* text) const {
    std::string line;
    string_format(line, "file %s, line %d, %s", path_.c_str(), line_, text);
    err_report_text(line.c_str(), 0, 0, 1);
  }

 private:
  bool read_piece() {
    if (!std::fgets(buf_, sizeof buf_, f_)) {
      buf_[0] = '\0';
      return false;
    }
    ++line_;
    size_t n = std::strlen(buf_);
    if (n >= 2 && buf_[n - 2] == '\r' && buf_[n - 1] == '\n') {
      buf_[n - 2] = '\n';
      buf_[n - 1] = '\0';
    }
    return true;
  }
  FILE* f_;
  std::string path_;
  char buf_[kPiece + 1];
  int32_t line_ = 0;
};

// Reads a statement's names up to ':' and marks the packages they name.
// 1 at ':', 0 at the end of the file, -1 after a syntax error (reported).
int read_names(PkgReader& r) {
  char tok[kPiece + 1];
  int d = 0;
  for (;;) {
    if (!r.next(tok, &d, kHeadDelims)) return 0;
    if (tok[0]) mark_name(tok);
    if (d == '(') {
      if (!r.skip_to(')', kHeadDelims)) return 0;
      if (!r.next(tok, &d, kHeadDelims)) return 0;
      if (tok[0]) d = 0;
    }
    if (d == ':') return 1;
    if (d != ',') {
      r.error(" : expected.");
      return -1;
    }
  }
}

// Writes the finished statement to the compiled file being built.
void write_compiled(const std::vector<SwapEntry>& entries) {
  if (!g_sd.compiled) return;
  // Names go on one line while it stays well inside a read piece; a line
  // end between two names reads the same.
  std::string s;
  size_t line_start = 0;
  for (SwapPackage* p = g_sd.loading; p; p = p->next) {
    if (!(p->flags & SWAP_MARKED)) continue;
    if (!s.empty()) s += s.size() - line_start + std::strlen(p->name) + 3 > kNameLine ? ",\n" : ", ";
    if (s.size() >= 2 && s.back() == '\n') line_start = s.size();
    s += p->name;
  }
  if (s.empty()) return;
  s += ":";
  for (const SwapEntry& e : entries) {
    char line[64];
    std::snprintf(line, sizeof line, "\n(%c,%u,%u,%u)", e.letter, static_cast<unsigned>(e.flags & SWAP_INTERNAL),
                  static_cast<unsigned>(static_cast<uint16_t>(e.swap_class)),
                  static_cast<unsigned>(static_cast<uint16_t>(e.pin)));
    s += line;
  }
  s += ";\n";
  report_puts(g_sd.compiled, s.c_str());
}

// Attaches the definition to every marked package, clears the marks.
void attach(const std::vector<SwapEntry>& entries, bool write) {
  if (write) write_compiled(entries);
  SwapEntry* list = entries_copy(entries);
  bool used = false;
  for (SwapPackage* p = g_sd.loading; p; p = p->next)
    if (p->flags & SWAP_MARKED) {
      package_set_entries(p, list);
      used = true;
    }
  if (!used) entries_free(list);
  marks_clear();
}

// Swap classes of an S group: the k-th value goes to the k-th pin of every
// gate (stepping k - 1 entries from each gate's first). Running off the end
// is the "Pinswap" error, which empties the definition.
bool apply_classes(std::vector<SwapEntry>& entries, const std::vector<int32_t>& values, const PkgReader& r) {
  for (size_t k = 1; k <= values.size(); ++k) {
    size_t at = 0;
    for (;;) {
      at += k - 1;
      if (at >= entries.size()) {
        r.error("Pinswap");
        entries.clear();
        return false;
      }
      entries[at].swap_class = static_cast<int16_t>(values[k - 1]);
      const char letter = entries[at].letter;
      while (at < entries.size() && entries[at].letter == letter) ++at;
      if (at >= entries.size()) break;
    }
  }
  return true;
}

// A package file definition up to ';'. false at the end of the file.
bool read_definition(PkgReader& r, std::vector<SwapEntry>& entries) {
  char tok[kPiece + 1];
  int d = 0;
  bool failed = false;  // a "Pinswap" error left the definition empty
  for (;;) {
    if (!r.next(tok, &d, kDefDelims)) return false;
    if (d == ';') return true;
    if (d != '(') continue;  // text outside a group
    if (!r.next(tok, &d, kDefDelims)) return false;
    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(tok[0])));
    if (kind != 'G' && kind != 'I' && kind != 'S') return true;  // the next statement follows
    char letter = 0;
    std::vector<int32_t> values;
    while (d != ')' && d != ';') {
      if (!r.next(tok, &d, kDefDelims)) return false;
      if (!tok[0]) continue;
      if (kind != 'S' && !letter) letter = static_cast<char>(std::toupper(static_cast<unsigned char>(tok[0])));
      else values.push_back(string_to_int(tok));
    }
    if (!failed) {
      if (kind == 'S') {
        failed = !apply_classes(entries, values, r);
      } else if (letter) {
        for (size_t i = 0; i < values.size(); ++i)
          entries.push_back(SwapEntry{nullptr, letter, static_cast<uint8_t>(kind == 'I' ? SWAP_INTERNAL : 0),
                                      static_cast<int16_t>(i), static_cast<int16_t>(values[i])});
      }
    }
    if (d == ';') return true;
  }
}

// A compiled definition: "(letter,internal,class,pin)" entries up to ';'.
// 1 at ';', 0 at the end of the file, -1 for a malformed entry (reported).
int read_compiled_entries(PkgReader& r, std::vector<SwapEntry>& entries) {
  char tok[kPiece + 1];
  int d = 0;
  for (;;) {
    if (!r.next(tok, &d, kHeadDelims)) return 0;
    if (d == ';') return 1;
    if (d != '(') continue;
    char field[4][kPiece + 1];
    int n = 0;
    do {
      if (!r.next(tok, &d, kHeadDelims)) return 0;
      if (n < 4) std::memcpy(field[n], tok, sizeof tok);
      ++n;
    } while (d == ',');
    if (n != 4 || d != ')' || !field[0][0]) {
      r.error("(letter,internal,class,pin) expected.");
      return -1;
    }
    entries.push_back(SwapEntry{nullptr, static_cast<char>(std::toupper(static_cast<unsigned char>(field[0][0]))),
                                static_cast<uint8_t>(string_to_uint(field[1]) & SWAP_INTERNAL),
                                static_cast<int16_t>(string_to_uint(field[2])),
                                static_cast<int16_t>(string_to_uint(field[3]))});
  }
}

// Both formats: 1 at the end of the file, 0 after a syntax error.
int32_t parse(const char* path, bool compiled_form) {
  FILE* f = path_fopen(path, "rb", nullptr);
  if (!f) return 0;
  PkgReader r(f, path);
  int32_t result = 1;
  marks_clear();
  for (;;) {
    int names = read_names(r);
    if (names <= 0) {
      result = names == 0 ? 1 : 0;
      break;
    }
    std::vector<SwapEntry> entries;
    if (compiled_form) {
      if (!any_marked()) {
        if (!r.skip_to(';', kHeadDelims)) break;
        continue;
      }
      int got = read_compiled_entries(r, entries);
      if (got < 0) {
        result = 0;
        break;
      }
      attach(entries, false);
      if (got == 0) break;
      continue;
    }
    char tok[kPiece + 1];
    int d = 0;
    if (!r.next(tok, &d, kHeadDelims)) break;  // the unused field after ':'
    if (!any_marked() || d == ';') {
      marks_clear();
      if (d != ';' && !r.skip_to(';', kHeadDelims)) break;
      continue;
    }
    bool more = read_definition(r, entries);
    attach(entries, true);
    if (!more) break;
  }
  marks_clear();
  std::fclose(f);
  return result;
}

bool remove_file(const char* path) {
  std::string actual;
  if (!file_resolve(path, &actual)) return false;
  return std::remove(actual.c_str()) == 0;
}

// Writes "\n<text><name>" for every marked package and drops it.
void report_marked(FILE* log, int32_t msg) {
  for (SwapPackage* p = g_sd.loading; p;) {
    SwapPackage* next = p->next;
    if (p->flags & SWAP_MARKED) {
      g_sd.problems = true;
      if (log) {
        std::string line = std::string("\n") + msg_get_text(msg) + p->name;
        report_puts(log, line.c_str());
      }
      package_drop(p);
    }
    p = next;
  }
}

struct PinCheck {
  SwapPackage* pkg;
} g_check;

int check_pins(CompRec* c) {
  SwapPackage* pkg = g_check.pkg;
  char value[CMP_NAME_LEN + 1];
  string_copy(value, c->value, sizeof value);
  string_normalize_name(value);
  if (std::strcmp(value, pkg->name) != 0 || !c->shape) return 0;
  for (const SwapEntry* e = pkg->entries; e; e = e->next) {
    char name[16];
    std::snprintf(name, sizeof name, "%d", e->pin);
    if (shp_pin_index(c->shape, name) < 0) {
      pkg->flags |= SWAP_MARKED;
      break;
    }
  }
  return 0;
}

int collect_package(CompRec* c) {
  char value[CMP_NAME_LEN + 1];
  string_copy(value, c->value, sizeof value);
  string_normalize_name(value);
  if (!value[0]) return 0;
  const int32_t pins = c->shape ? c->shape->pad_count : 0;
  if (SwapPackage* p = swap_package_find(g_sd.loading, value)) {
    if (p->pad_count != pins) p->flags |= SWAP_MARKED;
    return 0;
  }
  SwapPackage** tail = &g_sd.loading;
  while (*tail) tail = &(*tail)->next;
  *tail = swap_package_new(value, pins);
  return 0;
}

}  // namespace

SwapPackage* swap_package_new(const char* name, int32_t pad_count) {
  auto* p = new SwapPackage{};
  string_copy(p->name, name, sizeof p->name);
  p->pad_count = pad_count;
  return p;
}

SwapPackage* swap_package_find(SwapPackage* list, const char* name) {
  for (SwapPackage* p = list; p; p = p->next)
    if (std::strcmp(p->name, name) == 0) return p;
  return nullptr;
}

void swap_load_list_set(SwapPackage* list) { g_sd.loading = list; }
SwapPackage* swap_load_list() { return g_sd.loading; }

int32_t pkg_parse_file(const char* path) { return parse(path, false); }

int32_t dvc_read_file(const char* path) {
  FILE* probe = path_fopen(path, "rb", nullptr);
  if (!probe) return 0;
  std::fclose(probe);
  std::string text;
  string_format(text, msg_get_text(214), path);
  stat_print(2, text.c_str());
  scr_update();
  return parse(path, true);
}

void pkg_compile(const char* compiled_path, const char* pkg_path) {
  int64_t dvc_time = 0, pkg_time = 0;
  if (file_mtime(compiled_path, &dvc_time) == 0 && file_mtime(pkg_path, &pkg_time) == 0 && pkg_time > dvc_time)
    remove_file(compiled_path);
  if (!dvc_read_file(compiled_path)) {
    std::string text;
    string_format(text, msg_get_text(214), "PKG.DAT");
    stat_print(0, text.c_str());
    scr_update();
    // Definitions a broken compiled file attached are read again.
    for (SwapPackage* p = g_sd.loading; p; p = p->next) package_set_entries(p, nullptr);
    g_sd.compiled = file_open(compiled_path, "wb");
    pkg_parse_file(pkg_path);
    char user[1024];
    path_split_dir(user, pkg_path);
    std::string user_path = std::string(user) + "$PKG.DAT";
    pkg_parse_file(user_path.c_str());
    if (g_sd.compiled) std::fclose(g_sd.compiled);
    g_sd.compiled = nullptr;
  }
  stat_clear_line();
}

void swap_dvc_path(char* out, int32_t size) {
  path_resolve(out, dsg_path(), dsg_project_dir(), static_cast<size_t>(size));
  path_set_ext(out, static_cast<size_t>(size), ".dvc");
}

void swap_dvc_delete() {
  char path[260];
  swap_dvc_path(path, sizeof path);
  if (path[0]) remove_file(path);
}

SwapPackage* swap_data_load() {
  g_sd.problems = false;
  g_sd.loading = nullptr;
  cmp_walk(collect_package);
  char compiled[260];
  swap_dvc_path(compiled, sizeof compiled);
  FILE* log = log_fopen(kErrLog, "wb", nullptr);
  if (!log) err_box(29, 0, 0);
  report_marked(log, 617);
  const std::string pkg = core_data_file("PKG.DAT");
  pkg_compile(compiled, pkg.c_str());
  for (SwapPackage* p = g_sd.loading; p;) {
    SwapPackage* next = p->next;
    if (!p->entries) package_drop(p);
    p = next;
  }
  for (SwapPackage* p = g_sd.loading; p; p = p->next) {
    g_check.pkg = p;
    cmp_walk(check_pins);
  }
  report_marked(log, 618);
  if (log) log_fclose(log, kErrLog, msg_get_text(616));
  if (g_sd.problems) {
    stat_clear_line();
    std::string question;
    string_format(question, "%s\n\nDo you want to view the error logfile ?", err_get_text(117));
    if (mbox_yes_no(question.c_str(), nullptr) == 6) {
      std::error_code ec;
      std::string full = (std::filesystem::current_path(ec) / kErrLog).string();
      proc_launch("Notepad", nullptr, nullptr, ("\"" + full + "\"").c_str());
    }
  } else {
    remove_file(kErrLog);
  }
  SwapPackage* list = g_sd.loading;
  g_sd.loading = nullptr;
  return list;
}

int32_t swap_ask_continue() {
  if (!g_sd.problems) return 1;
  return mbox_yes_no_def_no(msg_get_text(619), nullptr) == 6 ? 1 : 0;
}

void swap_data_free(SwapPackage* list) {
  std::vector<SwapEntry*> lists;
  for (SwapPackage* p = list; p; p = p->next)
    if (p->entries && std::find(lists.begin(), lists.end(), p->entries) == lists.end()) lists.push_back(p->entries);
  for (SwapEntry* e : lists) entries_free(e);
  while (list) {
    SwapPackage* n = list->next;
    delete list;
    list = n;
  }
}

SwapPackage* swap_mode_data() { return g_sd.mode; }
void swap_mode_data_set(SwapPackage* list) { g_sd.mode = list; }
