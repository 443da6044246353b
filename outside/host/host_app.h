// The host application object that add-ins talk to: it keeps what they
// register (add-ins, commands, menu entries, tool-bar buttons, file types),
// shows their message boxes and progress on a text stream, answers boxes
// from a queue, and records every call an add-in makes.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "outside/host/host_interfaces.h"
#include "outside/host/host_model.h"
#include "platform/com/dispatch.h"

namespace host {

// Every call an add-in makes into the host, one line each, such as
// `AddMenuItem("File\Export", 7, 1, 3)`.
struct CallLog {
  std::vector<std::string> lines;
  bool enabled = true;
  void add(std::string line) {
    if (enabled) lines.push_back(std::move(line));
  }
};

struct MenuItem {
  std::string name;  // as given, with its '&'
  LONG kind = HOST_MENU_COMMAND;
  LONG cookie = 0;
  std::string method;  // command items: the command method they run
  std::vector<MenuItem> items;
};

struct Command {
  std::string method;
  std::string update_method;
  std::string text;
  std::string tip;
  LONG cookie = 0;
};

struct FileType {
  bool import = false;
  std::string method;
  std::string description;
  std::string pattern;
  LONG cookie = 0;
};

struct ToolbarButton {
  std::string bar;
  LONG position = 0;
  LONG cookie = 0;
  std::string method;
};

struct AddInEntry {
  LONG cookie = 0;
  bool toolbar = false;
  LONG bitmap1 = 0;
  LONG bitmap2 = 0;
  ComPtr<IDispatch> commands;
};

class HostApp;

// The menu bar a fresh host starts with; File\Save All stands at
// position 6 of File.
std::vector<MenuItem> default_menu();

// Creates the application object; the caller owns the one reference.
HostApp* host_app_create();

class HostApp : public DispatchObject<IHostApplication> {
 public:
  // --- state the runner and tests set up and inspect ---
  std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
  std::shared_ptr<Design> design;     // the active design; null when none is open
  std::string import_file;            // answer of GetImportFileName
  std::string selected;               // reference of the selected symbol's part; "" none
  std::deque<LONG> box_answers;       // answers of message boxes; IDOK when empty
  std::ostream* out = nullptr;        // message boxes and progress are shown here
  std::vector<MenuItem> menu = default_menu();
  std::vector<Command> commands;
  std::vector<FileType> file_types;
  std::vector<ToolbarButton> buttons;
  std::vector<AddInEntry> addins;

  // Makes the nth call (1-based; 0 = every call) of a registration method
  // answer failure.
  void fail(const std::string& method, int nth = 0);
  // Runs a registered command or update method through the add-in's
  // dispatch interface. Returns the HRESULT; *data is in and out.
  HRESULT run_method(LONG cookie, const std::string& method, LONG* data);
  // Drops every reference to the add-ins' command objects.
  void release_addins();
  // Menu lines "File\Export\&DXF Format (command)" in menu order.
  std::vector<std::string> menu_lines() const;

  // --- IHostApplication (and IUnknown for both interfaces) ---
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return DispatchObject::AddRef(); }
  ULONG Release() override { return DispatchObject::Release(); }
  HRESULT RegisterToolbarAddIn(void* instance, IDispatch* commands, LONG bitmap1, LONG bitmap2,
                               LONG cookie) override;
  HRESULT AddCommand(BSTR method, BSTR update_method, BSTR text, BSTR tip, LONG cookie,
                     VARIANT_BOOL* ok, LONG reserved) override;
  HRESULT SetStatusText(BSTR text) override;
  HRESULT EnableModeless(VARIANT_BOOL enable) override;
  HRESULT GetActiveDesign(IHostDesign** design) override;
  HRESULT AddToolbarButton(BSTR bar, LONG position, LONG kind, LONG cookie, VARIANT_BOOL* ok,
                           LONG reserved) override;
  HRESULT AddMenuItem(BSTR path, LONG position, LONG kind, LONG cookie, VARIANT_BOOL* ok,
                      LONG reserved) override;
  HRESULT FindMenuItem(BSTR path, LONG start, LONG kind, LONG* position) override;
  HRESULT ProgressStart(LONG low, LONG high) override;
  HRESULT ProgressSet(LONG value) override;
  HRESULT ProgressEnd() override;
  HRESULT RegisterExportType(BSTR method, BSTR description, BSTR pattern, LONG cookie,
                             VARIANT_BOOL* ok, LONG reserved) override;
  HRESULT RegisterAddIn(void* instance, IDispatch* commands, LONG cookie,
                        LONG reserved) override;
  HRESULT RegisterImportType(BSTR method, BSTR description, BSTR pattern, LONG cookie,
                             VARIANT_BOOL* ok, LONG reserved) override;
  HRESULT GetImportFileName(BSTR* name) override;
  HRESULT GetSelectedSymbol(IHostSymbol** symbol) override;
  HRESULT GetActiveSheet(IHostSheet** sheet) override;
  HRESULT HostMessageBox(BSTR text, LONG flags, LONG* result) override;

 protected:
  std::span<const DispMember> members() const override { return {}; }
  HRESULT InvokeMember(DISPID, uint16_t, DISPPARAMS*, VARIANT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  friend HostApp* host_app_create();
  HostApp() = default;
  ~HostApp() override;
  bool answer(const std::string& method);
  void add_addin(IDispatch* commands, LONG cookie, bool toolbar, LONG b1, LONG b2);
  AddInEntry* entry(LONG cookie);

  std::map<std::string, std::pair<int, int>> failing_;  // method -> (nth, calls so far)
  LONG progress_low_ = 0;
  LONG progress_high_ = 0;
};

}  // namespace host
