/*
 * Connects the add-in to the host, registers its command, menu entries or file type, and takes it
 * down again. ConnectAddIn must come first: it creates the command object and stores the cookie
 * that the registration calls pass on. RegisterCommands then picks a routine by the identity's
 * registration kind. The command object is shared with the application object, which holds an
 * uncounted pointer to it, so DisconnectAddIn has to clear that pointer before releasing the
 * object.
 */
#include "addins/framework/addin_connection.h"

#include <new>

#include "platform/sys/registry.h"

// Gives back the command object when the connection goes without a DisconnectAddIn.
CAddInConnection::~CAddInConnection() {
  if (commands_) commands_->Release();
}

HRESULT CAddInConnection::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_IHostAddIn) return E_NOINTERFACE;
  *out = static_cast<IHostAddIn*>(this);
  AddRef();
  return S_OK;
}

// Returns S_OK on every path; success is told through *ok alone, which turns true only after the
// last step, so an exception leaves it false.
HRESULT CAddInConnection::ConnectAddIn(IDispatch* application, LONG cookie, LONG* out,
                                       VARIANT_BOOL* ok) {
  if (out) *out = 1;
  if (ok) *ok = VARIANT_FALSE;
  try {
    IHostApplication* host = nullptr;
    if (!application ||
        FAILED(application->QueryInterface(IID_IHostApplication, reinterpret_cast<void**>(&host))) ||
        !host)
      return S_OK;
    CCommandHandler* commands = new (std::nothrow) CCommandHandler();
    if (!commands) {
      // Nothing has received the host yet, so the reference obtained by QueryInterface is given
      // back here.
      host->Release();
      return S_OK;
    }
    CAddInApp& app = addin_app();
    // From here on DllCanUnloadNow answers S_FALSE.
    app.disconnected = 0;
    cookie_ = cookie;
    // This reference belongs to commands_. A second connect without a disconnect releases the
    // earlier object before replacing it.
    commands->AddRef();
    if (commands_) commands_->Release();
    commands_ = commands;
    app.commands = commands;
    // The host must be set before the object is announced below, since commands work through it.
    commands->SetHostApplication(host);

    const AddInIdentity& id = addin_identity();
    IDispatch* dispatch = static_cast<ICommands*>(commands);
    if (id.announce == Announce::Toolbar)
      host->RegisterToolbarAddIn(addin_module_instance(), dispatch, id.bitmap1, id.bitmap2,
                                 cookie);
    else
      host->RegisterAddIn(addin_module_instance(), dispatch, cookie, 0);
    if (id.connected) id.connected(*commands);
    if (ok) *ok = VARIANT_TRUE;
  } catch (...) {
  }
  return S_OK;
}

// One host call's VARIANT_BOOL answer as a bool.
static bool good(VARIANT_BOOL r) { return r != 0; }

bool CAddInConnection::register_file_type(IHostApplication* host, bool import) {
  const AddInIdentity& id = addin_identity();
  BStr method(id.command_method), description(id.type_description), pattern(id.type_pattern);
  // Starts false, so a host call that leaves it unwritten counts as refused; the helpers below do
  // the same.
  VARIANT_BOOL r = VARIANT_FALSE;
  if (import)
    host->RegisterImportType(method.get(), description.get(), pattern.get(), cookie_, &r, 0);
  else
    host->RegisterExportType(method.get(), description.get(), pattern.get(), cookie_, &r, 0);
  return good(r);
}

// Adds the tool-bar button; the answer only counts toward the final result.
static bool add_button(IHostApplication* host, LONG cookie) {
  BStr bar("Standard");
  VARIANT_BOOL r = VARIANT_FALSE;
  host->AddToolbarButton(bar.get(), -1, 0, cookie, &r, 0);
  return good(r);
}

static bool add_menu(IHostApplication* host, const char* path, LONG position, LONG kind,
                     LONG cookie) {
  BStr text(path);
  VARIANT_BOOL r = VARIANT_FALSE;
  host->AddMenuItem(text.get(), position, kind, cookie, &r, 0);
  return good(r);
}

// Returns -1 when the host writes no position.
static LONG find_menu(IHostApplication* host, const char* path, LONG start, LONG kind) {
  BStr text(path);
  LONG position = -1;
  host->FindMenuItem(text.get(), start, kind, &position);
  return position;
}

static bool add_command(IHostApplication* host, LONG cookie) {
  const AddInIdentity& id = addin_identity();
  BStr method(id.command_method), update(id.update_method ? id.update_method : "");
  BStr text(id.command_text), tip(id.command_tip);
  VARIANT_BOOL r = VARIANT_FALSE;
  host->AddCommand(method.get(), update.get(), text.get(), tip.get(), cookie, &r, 0);
  return good(r);
}

// A refused command or menu entry stops the sequence at once, while a refused button lets it go on
// but still makes the final answer false.
bool CAddInConnection::register_export_command(IHostApplication* host,
                                               VARIANT_BOOL first_time) {
  if (!add_command(host, cookie_)) return false;
  bool result = true;
  if (addin_identity().registration == Registration::NetExport && first_time)
    result = add_button(host, cookie_);
  if (!add_menu(host, "&File", 0, HOST_MENU_POPUP, cookie_)) return false;
  LONG p = find_menu(host, "File\\Save All", 6, HOST_MENU_COMMAND);
  // With Save All found at 4, the Export popup is requested at 5 and the search for it starts at
  // 5. With Save All missing, p is -1, so the popup is requested at -1 and the search starts at 0.
  if (!add_menu(host, "File\\Export", p == -1 ? -1 : p + 1, HOST_MENU_POPUP, cookie_))
    return false;
  LONG q = find_menu(host, "File\\Export", p + 1, HOST_MENU_POPUP);
  // The separator is requested at the position where the popup was just found, so the popup has to
  // be added first.
  if (!add_menu(host, "File", q, HOST_MENU_SEPARATOR, cookie_)) return false;
  if (!add_menu(host, addin_identity().menu_path, -1, HOST_MENU_COMMAND, cookie_)) return false;
  return result;
}

bool CAddInConnection::register_simulator(IHostApplication* host, VARIANT_BOOL first_time) {
  if (!add_command(host, cookie_)) return false;
  bool result = true;
  if (first_time) result = add_button(host, cookie_);
  const char* path = addin_identity().menu_path;
  if (!add_menu(host, path, -1, HOST_MENU_COMMAND, cookie_)) return false;
  // The entry's position is known only once it has been added, so the separator comes after it.
  LONG p = find_menu(host, path, 0, HOST_MENU_COMMAND);
  if (!add_menu(host, "Tools", p, HOST_MENU_SEPARATOR, cookie_)) return false;
  return result;
}

// Needs a connected command object with a host; without one *ok stays false, though the call
// itself still returns S_OK.
HRESULT CAddInConnection::RegisterCommands(VARIANT_BOOL first_time, VARIANT_BOOL* ok) {
  if (ok) *ok = VARIANT_FALSE;
  try {
    IHostApplication* host = commands_ ? commands_->host() : nullptr;
    if (!host) return S_OK;
    bool result = false;
    switch (addin_identity().registration) {
      case Registration::ImportType: result = register_file_type(host, true); break;
      case Registration::ExportType: result = register_file_type(host, false); break;
      case Registration::ExportCommand:
      case Registration::NetExport: result = register_export_command(host, first_time); break;
      case Registration::Simulator: result = register_simulator(host, first_time); break;
    }
    if (ok) *ok = result ? VARIANT_TRUE : VARIANT_FALSE;
  } catch (...) {
  }
  return S_OK;
}

HRESULT CAddInConnection::DisconnectAddIn(VARIANT_BOOL) {
  CAddInApp& app = addin_app();
  // Runs while app.commands is still set, so message boxes shown during the notice can still reach
  // the host.
  if (commands_ && addin_identity().notify_disconnect) commands_->OnHostDisconnect();
  app.commands = nullptr;
  // The member is emptied before Release, and a repeated disconnect finds null and skips this.
  if (commands_) std::exchange(commands_, nullptr)->Release();
  app.disconnected = 1;
  return S_OK;
}
