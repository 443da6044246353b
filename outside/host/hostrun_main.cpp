// hostrun: runs add-ins inside the schematic host stand-in.
//
//   hostrun [--register MODULE]... [--schematic FILE] [--addin PROGID]...
//           [--list] [--run METHOD [--file NAME]] [--answer N]... [--dialog FILE]...
//           [--ui STEPS]... [--show] [--save FILE] [--log] [--data N] [--select REF]
//
// Registers the modules, opens the schematic, creates and connects each
// add-in by ProgID (cookies 1, 2, ...) and lets it register its commands,
// lists what they registered, runs one command or file-type method (the
// update method first, where there is one), answers the add-ins' message
// boxes in the order given (OK when none is left), answers the modal
// windows that open in the order of --dialog (a file dialog: FILE taken,
// "" cancels) and --ui (a dialog script), cancelling those left without an
// answer, prints boxes, dialogs and progress, saves the design, and
// disconnects. --data gives the command its input (default 0); --select
// makes the first symbol of part REF the selected one and its sheet the
// active sheet.
// Windows are off-screen unless --show is given. At start the host class is
// registered as the host's installation does (its LocalServer32 names this
// program). Exit status: 0, 1 when the command is unavailable or reports
// failure, 2 on a usage or setup error or a dialog step that names no
// control.
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "outside/host/host_app.h"
#include "platform/com/creation.h"
#include "platform/sys/registry.h"
#include "platform/ui/dialog_script.h"
#include "shared/registry.h"

namespace {

const char kCompanyKey[] = "Software\\Korvanti Technology BV\\";

struct Options {
  std::vector<std::string> modules;
  std::vector<std::string> prog_ids;
  std::string schematic;
  std::string run;
  std::string file;
  std::string save;
  std::vector<LONG> answers;
  // Answers of the modal windows in command-line order: a --dialog file
  // (true) or a --ui script (false).
  std::vector<std::pair<bool, std::string>> modals;
  LONG data = 0;
  std::string select;
  bool show = false;
  bool list = false;
  bool log = false;
};

const char kUsage[] =
    "usage: hostrun [--register MODULE]... [--schematic FILE] [--addin PROGID]...\n"
    "               [--list] [--run METHOD [--file NAME]] [--answer N]... [--dialog FILE]...\n"
    "               [--ui STEPS]... [--show] [--save FILE] [--log] [--data N] [--select REF]\n";

bool parse(int argc, char** argv, Options* o, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) {
        *error = a + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--list") o->list = true;
    else if (a == "--log") o->log = true;
    else if (a == "--show") o->show = true;
    else if (a == "--ui") {
      if (!value(&v)) return false;
      o->modals.emplace_back(false, v);
    }
    else if (a == "--register") {
      if (!value(&v)) return false;
      o->modules.push_back(v);
    } else if (a == "--addin") {
      if (!value(&v)) return false;
      o->prog_ids.push_back(v);
    } else if (a == "--answer" || a == "--data") {
      if (!value(&v)) return false;
      char* end = nullptr;
      long n = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end) {
        *error = a + " needs a number, not " + v;
        return false;
      }
      if (a == "--data") o->data = static_cast<LONG>(n);
      else o->answers.push_back(static_cast<LONG>(n));
    } else if (a == "--select") {
      if (!value(&o->select)) return false;
    } else if (a == "--dialog") {
      if (!value(&v)) return false;
      o->modals.emplace_back(true, v);
    } else if (a == "--schematic") {
      if (!value(&o->schematic)) return false;
    } else if (a == "--run") {
      if (!value(&o->run)) return false;
    } else if (a == "--file") {
      if (!value(&o->file)) return false;
    } else if (a == "--save") {
      if (!value(&o->save)) return false;
    } else {
      *error = "unknown argument " + a;
      return false;
    }
  }
  return true;
}

std::string hex(HRESULT hr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
  return buf;
}

void list(const host::HostApp& app) {
  for (const host::AddInEntry& e : app.addins)
    std::cout << "add-in " << e.cookie << (e.toolbar ? " (tool bar)" : "") << "\n";
  for (const host::Command& c : app.commands)
    std::cout << "command " << c.method << " update " << c.update_method << ": " << c.text
              << " | " << c.tip << "\n";
  for (const host::FileType& f : app.file_types)
    std::cout << (f.import ? "import type " : "export type ") << f.method << ": "
              << f.description << " " << f.pattern << "\n";
  for (const host::ToolbarButton& b : app.buttons)
    std::cout << "button " << b.bar << " " << b.position << " -> " << b.method << "\n";
  for (const std::string& m : app.menu_lines())
    if (m.find(" -> ") != std::string::npos) std::cout << "menu " << m << "\n";
}

// The cookie of the add-in that registered method; 0 when none did.
LONG owner(const host::HostApp& app, const std::string& method, std::string* update,
           bool* import) {
  for (const host::Command& c : app.commands)
    if (c.method == method) {
      *update = c.update_method;
      return c.cookie;
    }
  for (const host::FileType& f : app.file_types)
    if (f.method == method) {
      *import = f.import;
      return f.cookie;
    }
  return 0;
}

// The add-ins find the host's directory through the "Morvisk" value.
void store_own_path() {
  std::error_code ec;
  std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (!ec) CRegistry(kCompanyKey).GetStringFromReg("Directories", "Morvisk", self.c_str());
}

int run(const Options& o, host::HostApp& app) {
  std::string update;
  bool import = false;
  LONG cookie = owner(app, o.run, &update, &import);
  if (!cookie) {
    std::cerr << "hostrun: no add-in registered " << o.run << "\n";
    return 2;
  }
  // An import goes into the open design, else into a new empty one. Only an
  // import needs the host's own path: storing it makes the "Directories"
  // key, which moves the net list export's output to the parent directory.
  if (import) {
    store_own_path();
    if (!app.design) app.design = std::make_shared<host::Design>();
  }
  if (!update.empty()) {
    LONG state = 1;
    HRESULT hr = app.run_method(cookie, update, &state);
    if (FAILED(hr) || state != 0) {
      std::cout << o.run << " is not available\n";
      return 1;
    }
  }
  LONG data = o.data;
  HRESULT hr = app.run_method(cookie, o.run, &data);
  if (FAILED(hr)) {
    std::cerr << "hostrun: " << o.run << " failed: " << hex(hr) << "\n";
    return 2;
  }
  std::cout << "result " << data << "\n";
  return data == -1 ? 1 : 0;
}

// Registers the host class as the host's installation does.
void register_host_class() {
  std::error_code ec;
  std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  sys::reg_write_string(HKEY_CLASSES_ROOT,
                        std::string("CLSID\\") + kHostClassId + "\\LocalServer32", "", self);
}

int host_main(const Options& o) {
  register_host_class();
  for (const std::string& m : o.modules) {
    HRESULT hr = com_register_module(m);
    if (FAILED(hr)) {
      std::cerr << "hostrun: cannot register " << m << ": " << hex(hr) << "\n";
      return 2;
    }
  }
  ComPtr<host::HostApp> app = ComPtr<host::HostApp>::adopt(host::host_app_create());
  app->out = &std::cout;
  app->import_file = o.file;
  app->selected = o.select;
  app->box_answers.assign(o.answers.begin(), o.answers.end());
  if (!o.schematic.empty()) {
    auto d = std::make_shared<host::Design>();
    std::string error;
    if (!host::load_design(o.schematic, d.get(), &error)) {
      std::cerr << "hostrun: " << error << "\n";
      return 2;
    }
    if (d->path.empty()) d->path = o.schematic;
    app->design = d;
  }
  std::vector<ComPtr<IHostAddIn>> connections;
  int status = 0;
  for (const std::string& prog_id : o.prog_ids) {
    CLSID clsid{};
    ComPtr<IHostAddIn> conn;
    HRESULT hr = com_clsid_from_progid(prog_id, &clsid);
    if (SUCCEEDED(hr)) hr = com_create_instance(clsid, nullptr, IID_IHostAddIn, conn.out_void());
    if (FAILED(hr)) {
      std::cerr << "hostrun: cannot create " << prog_id << ": " << hex(hr) << "\n";
      status = 2;
      break;
    }
    LONG cookie = static_cast<LONG>(connections.size() + 1), out = 0;
    VARIANT_BOOL ok = 0, registered = 0;
    conn->ConnectAddIn(app.get(), cookie, &out, &ok);
    if (ok) conn->RegisterCommands(VARIANT_TRUE, &registered);
    connections.push_back(conn);
    if (!ok || !registered) {
      std::cerr << "hostrun: " << prog_id << (ok ? " did not register its commands\n"
                                                 : " did not connect\n");
      status = 2;
      break;
    }
  }
  if (status == 0 && o.list) list(*app.get());
  if (status == 0 && !o.run.empty()) {
    ui::ModalQueue modals;
    ui::DialogScript script(modals);
    for (const auto& [file, answer] : o.modals) {
      if (file) ui::answer_file(modals, answer, &std::cout);
      else script.add(answer);
    }
    status = run(o, *app.get());
    if (!script.failed_step().empty()) {
      std::cout << "no control for step " << script.failed_step() << "\n";
      status = 2;
    }
  }
  if (status != 2 && !o.save.empty()) {
    std::string error;
    if (!app->design) {
      std::cerr << "hostrun: no design to save\n";
      status = 2;
    } else if (!host::save_design(o.save, *app->design, &error)) {
      std::cerr << "hostrun: " << error << "\n";
      status = 2;
    }
  }
  for (auto& c : connections) c->DisconnectAddIn(0);
  if (o.log)
    for (const std::string& line : app->log->lines) std::cout << "call " << line << "\n";
  app->release_addins();
  connections.clear();
  app.reset();
  com_free_unused_libraries();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string error;
  if (!parse(argc, argv, &o, &error)) {
    std::cerr << "hostrun: " << error << "\n" << kUsage;
    return 2;
  }
  if (o.modules.empty() && o.prog_ids.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  if (o.show) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    bool own = platform && (!std::strcmp(platform, "offscreen") || !std::strcmp(platform, "minimal"));
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    if (!own && !(x && *x) && !(w && *w)) {
      std::cerr << "hostrun: --show needs a display, and none is reachable (DISPLAY is not set)\n";
      return 2;
    }
  } else {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QApplication qt(qt_argc, qt_argv);
  try {
    return host_main(o);
  } catch (const std::exception& e) {
    std::cerr << "hostrun: " << e.what() << "\n";
    return 2;
  }
}
