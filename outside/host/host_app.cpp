/*
 * Plays the host side of an add-in session: calls from add-ins are logged, kept in public lists or
 * shown on an optional text stream. Registration fills the lists in order, and menu items and
 * buttons take their method from the newest command of the same cookie, so an add-in must add a
 * command before the item that runs it. The cookie also ties an add-in's dispatch object to later
 * run_method calls. Refusals set up through fail are reported in the ok argument while the HRESULT
 * stays S_OK. Design, sheet and symbol requests are answered from the current design and
 * selection.
 */
#include "outside/host/host_app.h"

#include <algorithm>
#include <cstdio>

#include "outside/host/host_objects.h"

namespace host {

// Quotes a string for a log line; quote marks inside the text are not escaped.
static std::string q(BSTR text) { return "\"" + utf8_from_bstr(text) + "\""; }
static std::string n(LONG v) { return std::to_string(v); }

// Menu names compare without '&' and without case.
static std::string menu_key(const std::string& name) {
  // Only ASCII letters are folded, and other bytes pass through unchanged. "Save A&ll" and "save
  // all" both give "save all".
  std::string k;
  for (char c : name)
    if (c != '&') k.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
  return k;
}

// Splits at backslashes and keeps empty parts: "File\Export" gives two parts, "File\" gives "File"
// and "", and "" gives one empty part. The result thus has at least one part, which lets callers
// use back() and size() - 1 without a check.
static std::vector<std::string> split_path(const std::string& path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    if (c == '\\') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  parts.push_back(cur);
  return parts;
}

static MenuItem item(const char* name, LONG kind = HOST_MENU_COMMAND) {
  MenuItem m;
  m.name = name;
  m.kind = kind;
  return m;
}

static MenuItem popup(const char* name, std::initializer_list<MenuItem> items) {
  MenuItem m = item(name, HOST_MENU_POPUP);
  m.items = items;
  return m;
}

std::vector<MenuItem> default_menu() {
  // Separators take up positions like other items: in File, the one after Close is 3, so Save is 4
  // and Save All is 6.
  MenuItem sep = item("", HOST_MENU_SEPARATOR);
  return {popup("&File", {item("&New"), item("&Open..."), item("&Close"), sep, item("&Save"),
                          item("Save &As..."), item("Save A&ll"), sep, item("&Print..."), sep,
                          item("E&xit")}),
          popup("&Edit", {item("&Undo"), sep, item("Cu&t"), item("&Copy"), item("&Paste")}),
          popup("&View", {item("&Zoom")}),
          popup("&Tools", {item("&Options...")}),
          popup("&Help", {item("&About...")})};
}

// The item list that holds the items of the pop-up named by parts[0..count).
static std::vector<MenuItem>* menu_list(std::vector<MenuItem>& bar,
                                        const std::vector<std::string>& parts, size_t count) {
  // With a count of 0 this is the bar itself, so a one-part path addresses the top level. The
  // result points into the given menu and holds only until a list on the way to it is changed. A
  // part that names no pop-up gives null; nothing is created.
  std::vector<MenuItem>* list = &bar;
  for (size_t i = 0; i < count; ++i) {
    auto it = std::find_if(list->begin(), list->end(), [&](const MenuItem& m) {
      return m.kind == HOST_MENU_POPUP && menu_key(m.name) == menu_key(parts[i]);
    });
    if (it == list->end()) return nullptr;
    list = &it->items;
  }
  return list;
}

HostApp* host_app_create() {
  auto* app = new HostApp();
  app->AddRef();
  return app;
}

HostApp::~HostApp() = default;

HRESULT HostApp::QueryInterface(REFIID iid, void** out) {
  // The three accepted ids all yield the same pointer, and out is cleared before the id check so
  // that a refused caller is left with null.
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IHostApplication)
    return E_NOINTERFACE;
  *out = static_cast<IHostApplication*>(this);
  AddRef();
  return S_OK;
}

// Sets only the call number. The count of calls made so far stays, so a second fail for the same
// method goes on counting from the first one.
void HostApp::fail(const std::string& method, int nth) { failing_[method].first = nth; }

// Says whether a registration call may succeed. Calls are counted only once fail has named the
// method: after fail("AddMenuItem", 2) the first call passes, the second is refused and the third
// passes again. With 0 the count never matters and each call is refused.
bool HostApp::answer(const std::string& method) {
  auto it = failing_.find(method);
  if (it == failing_.end()) return true;
  int call = ++it->second.second;
  return !(it->second.first == 0 || it->second.first == call);
}

// The pointer goes into the addins vector, so use it before another add-in is added.
AddInEntry* HostApp::entry(LONG cookie) {
  for (AddInEntry& e : addins)
    if (e.cookie == cookie) return &e;
  return nullptr;
}

void HostApp::add_addin(IDispatch* cmds, LONG cookie, bool toolbar, LONG b1, LONG b2) {
  AddInEntry e;
  e.cookie = cookie;
  e.toolbar = toolbar;
  e.bitmap1 = b1;
  e.bitmap2 = b2;
  e.commands = ComPtr<IDispatch>(cmds);
  // Cookies stay unique: registering one again replaces the whole entry in place, including its
  // command object, and keeps its position in the list.
  if (AddInEntry* old = entry(cookie)) *old = std::move(e);
  else addins.push_back(std::move(e));
}

HRESULT HostApp::run_method(LONG cookie, const std::string& method, LONG* data) {
  AddInEntry* e = entry(cookie);
  // An unknown cookie and an add-in whose commands were released both end here.
  if (!e || !e->commands) return E_FAIL;
  return disp_call_long_ref(e->commands.get(), method.c_str(), data);
}

void HostApp::release_addins() {
  // The entries themselves stay, so cookies and bitmaps can still be inspected, but run_method
  // answers E_FAIL until the cookie is registered again.
  for (AddInEntry& e : addins) e.commands.reset();
}

static void list_menu(const std::vector<MenuItem>& items, const std::string& prefix,
                      std::vector<std::string>* out) {
  for (const MenuItem& m : items) {
    std::string path = prefix.empty() ? m.name : prefix + "\\" + m.name;
    // A pop-up gives no line of its own, only those of its contents, so an empty one does not
    // show. Names keep their '&', as in "&File\&New", and a command with a method ends in " -> "
    // and that method.
    if (m.kind == HOST_MENU_SEPARATOR) out->push_back(prefix + "\\-");
    else if (m.kind == HOST_MENU_POPUP) list_menu(m.items, path, out);
    else out->push_back(path + (m.method.empty() ? "" : " -> " + m.method));
  }
}

std::vector<std::string> HostApp::menu_lines() const {
  std::vector<std::string> out;
  list_menu(menu, "", &out);
  return out;
}

HRESULT HostApp::RegisterToolbarAddIn(void* instance, IDispatch* cmds, LONG bitmap1,
                                      LONG bitmap2, LONG cookie) {
  // Logged before the argument check, so a rejected call is on record too. Of the instance handle,
  // only whether it is null is used.
  log->add("RegisterToolbarAddIn(" + std::string(instance ? "instance" : "null") + ", " +
           (cmds ? "commands" : "null") + ", " + n(bitmap1) + ", " + n(bitmap2) + ", " +
           n(cookie) + ")");
  if (!cmds) return E_POINTER;
  add_addin(cmds, cookie, true, bitmap1, bitmap2);
  return S_OK;
}

HRESULT HostApp::RegisterAddIn(void* instance, IDispatch* cmds, LONG cookie, LONG reserved) {
  log->add("RegisterAddIn(" + std::string(instance ? "instance" : "null") + ", " +
           (cmds ? "commands" : "null") + ", " + n(cookie) + ", " + n(reserved) + ")");
  if (!cmds) return E_POINTER;
  add_addin(cmds, cookie, false, 0, 0);
  return S_OK;
}

HRESULT HostApp::AddCommand(BSTR method, BSTR update_method, BSTR text, BSTR tip, LONG cookie,
                            VARIANT_BOOL* ok, LONG reserved) {
  log->add("AddCommand(" + q(method) + ", " + q(update_method) + ", " + q(text) + ", " +
           q(tip) + ", " + n(cookie) + ", " + n(reserved) + ")");
  if (!ok) return E_POINTER;
  bool good = answer("AddCommand");
  // A refused command is not stored, so latest_method still finds the cookie's previous one.
  if (good)
    commands.push_back({utf8_from_bstr(method), utf8_from_bstr(update_method),
                        utf8_from_bstr(text), utf8_from_bstr(tip), cookie});
  *ok = good ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostApp::SetStatusText(BSTR text) {
  log->add("SetStatusText(" + q(text) + ")");
  if (out) *out << "status: " << utf8_from_bstr(text) << "\n";
  return S_OK;
}

HRESULT HostApp::EnableModeless(VARIANT_BOOL enable) {
  // VARIANT_TRUE is -1, so enabling is logged as EnableModeless(-1).
  log->add("EnableModeless(" + n(enable) + ")");
  return S_OK;
}

HRESULT HostApp::GetActiveDesign(IHostDesign** result) {
  log->add("GetActiveDesign()");
  if (!result) return E_POINTER;
  *result = design ? make_design(design, log) : nullptr;
  return S_OK;
}

// The command method that a new command item or button of `cookie` runs:
// that of the add-in's latest AddCommand.
static std::string latest_method(const std::vector<Command>& commands, LONG cookie) {
  // Searches from the end because commands are kept in the order they were added. A cookie without
  // commands gives "", and the item is still created, just without a method.
  for (auto it = commands.rbegin(); it != commands.rend(); ++it)
    if (it->cookie == cookie) return it->method;
  return "";
}

HRESULT HostApp::AddToolbarButton(BSTR bar, LONG position, LONG kind, LONG cookie,
                                  VARIANT_BOOL* ok, LONG reserved) {
  log->add("AddToolbarButton(" + q(bar) + ", " + n(position) + ", " + n(kind) + ", " +
           n(cookie) + ", " + n(reserved) + ")");
  if (!ok) return E_POINTER;
  bool good = answer("AddToolbarButton");
  // The method is fixed at this moment; commands added later do not change the button. The
  // position is stored as given, without a range check, and the kind appears only in the log.
  if (good) buttons.push_back({utf8_from_bstr(bar), position, cookie, latest_method(commands, cookie)});
  *ok = good ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostApp::AddMenuItem(BSTR path, LONG position, LONG kind, LONG cookie, VARIANT_BOOL* ok,
                             LONG reserved) {
  log->add("AddMenuItem(" + q(path) + ", " + n(position) + ", " + n(kind) + ", " + n(cookie) +
           ", " + n(reserved) + ")");
  if (!ok) return E_POINTER;
  *ok = VARIANT_FALSE;
  // Counted before the path is looked at, so a call with a bad path also uses up a number for
  // fail.
  if (!answer("AddMenuItem")) return S_OK;
  std::vector<std::string> parts = split_path(utf8_from_bstr(path));
  // A separator goes into the menu the path names; other kinds are named
  // by the path's last part.
  size_t depth = kind == HOST_MENU_SEPARATOR ? parts.size() : parts.size() - 1;
  // For a command "File\Export" the depth is 1 and the list is that of File; a separator reaches
  // the same list with the path "File".
  std::vector<MenuItem>* list = menu_list(menu, parts, depth);
  // An unknown pop-up or an empty name is a refusal: S_OK with ok still false.
  if (!list || (kind != HOST_MENU_SEPARATOR && parts.back().empty())) return S_OK;
  MenuItem m;
  m.kind = kind;
  m.cookie = cookie;
  if (kind != HOST_MENU_SEPARATOR) {
    m.name = parts.back();
    // Compares kind and name but not the cookie, so a second add-in asking for the same item is
    // told yes while the item keeps its first owner, method and position. Separators skip this
    // test and may repeat.
    auto same = std::find_if(list->begin(), list->end(), [&](const MenuItem& x) {
      return x.kind == kind && menu_key(x.name) == menu_key(m.name);
    });
    if (same != list->end()) {  // asked for again: it is there
      *ok = VARIANT_TRUE;
      return S_OK;
    }
    if (kind == HOST_MENU_COMMAND) m.method = latest_method(commands, cookie);
  }
  // A negative position or one past the end appends. Otherwise the new item goes in front of the
  // one now at that position, so the result of FindMenuItem can be passed on to insert before the
  // found item.
  size_t at = position < 0 || static_cast<size_t>(position) > list->size()
                  ? list->size()
                  : static_cast<size_t>(position);
  list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), std::move(m));
  *ok = VARIANT_TRUE;
  return S_OK;
}

HRESULT HostApp::FindMenuItem(BSTR path, LONG start, LONG kind, LONG* position) {
  log->add("FindMenuItem(" + q(path) + ", " + n(start) + ", " + n(kind) + ")");
  if (!position) return E_POINTER;
  *position = -1;
  std::vector<std::string> parts = split_path(utf8_from_bstr(path));
  std::vector<MenuItem>* list = menu_list(menu, parts, parts.size() - 1);
  if (!list) return S_OK;
  // The search starts at start itself, so pass the last hit plus one to find the next. Separators
  // have empty names, so "File\" with the separator kind finds them: 3 in the default File menu
  // when starting at 0.
  for (size_t i = start < 0 ? 0 : static_cast<size_t>(start); i < list->size(); ++i) {
    const MenuItem& m = (*list)[i];
    if (m.kind == kind && menu_key(m.name) == menu_key(parts.back())) {
      *position = static_cast<LONG>(i);
      break;
    }
  }
  return S_OK;
}

HRESULT HostApp::ProgressStart(LONG low, LONG high) {
  log->add("ProgressStart(" + n(low) + ", " + n(high) + ")");
  // Kept so that ProgressSet can turn values into percentages.
  progress_low_ = low;
  progress_high_ = high;
  if (out) *out << "progress: start " << low << ".." << high << "\n";
  return S_OK;
}

HRESULT HostApp::ProgressSet(LONG value) {
  log->add("ProgressSet(" + n(value) + ")");
  if (out) {
    // Worked out in 64 bits because both the difference of two LONGs and the product with 100 can
    // exceed 32 bits. With a range of 10 to 20, the value 15 gives 5 * 100 / 10 = 50. An empty or
    // reversed range shows 0, and values outside the range are not clamped.
    int64_t span = static_cast<int64_t>(progress_high_) - progress_low_;
    int64_t pct = span > 0 ? (static_cast<int64_t>(value) - progress_low_) * 100 / span : 0;
    *out << "progress: " << value << " (" << pct << "%)\n";
  }
  return S_OK;
}

HRESULT HostApp::ProgressEnd() {
  log->add("ProgressEnd()");
  if (out) *out << "progress: end\n";
  return S_OK;
}

HRESULT HostApp::RegisterExportType(BSTR method, BSTR description, BSTR pattern, LONG cookie,
                                    VARIANT_BOOL* ok, LONG reserved) {
  log->add("RegisterExportType(" + q(method) + ", " + q(description) + ", " + q(pattern) +
           ", " + n(cookie) + ", " + n(reserved) + ")");
  if (!ok) return E_POINTER;
  bool good = answer("RegisterExportType");
  // Export and import types share one list in order of registration; the leading flag, false here,
  // tells them apart.
  if (good)
    file_types.push_back({false, utf8_from_bstr(method), utf8_from_bstr(description),
                          utf8_from_bstr(pattern), cookie});
  *ok = good ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostApp::RegisterImportType(BSTR method, BSTR description, BSTR pattern, LONG cookie,
                                    VARIANT_BOOL* ok, LONG reserved) {
  log->add("RegisterImportType(" + q(method) + ", " + q(description) + ", " + q(pattern) +
           ", " + n(cookie) + ", " + n(reserved) + ")");
  if (!ok) return E_POINTER;
  bool good = answer("RegisterImportType");
  if (good)
    file_types.push_back({true, utf8_from_bstr(method), utf8_from_bstr(description),
                          utf8_from_bstr(pattern), cookie});
  *ok = good ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT HostApp::GetImportFileName(BSTR* name) {
  log->add("GetImportFileName()");
  if (!name) return E_POINTER;
  *name = bstr_from_utf8(import_file);
  return S_OK;
}

namespace {

// The first symbol of the part reference, depth first, with its sheet.
bool find_selected(std::deque<Sheet>& sheets, const std::string& ref, Sheet** sheet,
                   Symbol** symbol) {
  // A sheet's own symbols come before its subsheets, and those before the next sheet. The
  // reference must match exactly, case included. The results point into the design, and both stay
  // untouched when nothing is found.
  for (Sheet& s : sheets) {
    for (Symbol& sym : s.symbols)
      if (sym.part == ref) {
        *sheet = &s;
        *symbol = &sym;
        return true;
      }
    if (find_selected(s.subsheets, ref, sheet, symbol)) return true;
  }
  return false;
}

}  // namespace

HRESULT HostApp::GetSelectedSymbol(IHostSymbol** symbol) {
  log->add("GetSelectedSymbol()");
  if (!symbol) return E_POINTER;
  *symbol = nullptr;
  Sheet* sh = nullptr;
  Symbol* sym = nullptr;
  if (design && !selected.empty() && find_selected(design->sheets, selected, &sh, &sym))
    *symbol = make_symbol(design, sym, log);
  return S_OK;
}

// The sheet of the selection, else the first top sheet.
HRESULT HostApp::GetActiveSheet(IHostSheet** sheet) {
  log->add("GetActiveSheet()");
  if (!sheet) return E_POINTER;
  *sheet = nullptr;
  if (!design) return S_OK;
  Sheet* sh = nullptr;
  Symbol* sym = nullptr;
  // A selection that names no symbol in the design falls through to the first top sheet, and a
  // design without sheets answers null with S_OK.
  if (!selected.empty() && find_selected(design->sheets, selected, &sh, &sym))
    *sheet = make_sheet(design, sh, log);
  else if (!design->sheets.empty())
    *sheet = make_sheet(design, &design->sheets[0], log);
  return S_OK;
}

HRESULT HostApp::HostMessageBox(BSTR text, LONG flags, LONG* result) {
  LONG answer_value = 1;  // IDOK
  // Each box uses up one queued answer, even when the caller passes no result pointer.
  if (!box_answers.empty()) {
    answer_value = box_answers.front();
    box_answers.pop_front();
  }
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(flags));
  log->add("HostMessageBox(" + q(text) + ", " + hex + ")");
  if (out) *out << "message box [" << hex << "]: " << utf8_from_bstr(text) << " -> "
                << answer_value << "\n";
  if (result) *result = answer_value;
  return S_OK;
}

}  // namespace host
