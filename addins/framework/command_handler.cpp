/*
 * Implements the COM object through which the host runs an add-in, steered by what
 * addin_identity() returns. Construction redirects the shared library's message boxes and
 * publishes the hidden window as main_window; destruction undoes both. For calls by DISPID,
 * members() supplies the names and numbers, and InvokeMember unpacks the single long* and calls
 * the same two methods a vtable caller reaches directly. Outcomes travel back in *data; the
 * HRESULT reports only a malformed call.
 */
#include "addins/framework/command_handler.h"

#include <QApplication>
#include <QWidget>
#include <new>
#include <vector>

#include "platform/sys/message_box.h"

namespace {

// The shared library's boxes (such as its missing-profile message) go the
// way of the add-in's own: to the host.
int32_t library_box(const std::string& text, const std::string&, uint32_t style) {
  return AfxMessageBox(text, style);
}

}  // namespace

CCommandHandler::CCommandHandler() {
  previous_handler_ = sys::set_message_box_handler(library_box);
  const char* caption = addin_identity().window_caption;
  if (caption) {
    window_ = new HiddenWindow{caption, WS_EX_TRANSPARENT, 0};
    // A QWidget needs a running QApplication. Without one, the HiddenWindow record is still made
    // and published.
    if (qApp) {
      window_->widget = new QWidget;
      window_->widget->setWindowTitle(QString::fromUtf8(caption));
    }
    addin_app().main_window = window_;
  }
}

CCommandHandler::~CCommandHandler() {
  // The hook runs first because it receives this object and may still use host() and window().
  if (addin_identity().released) addin_identity().released(*this);
  sys::set_message_box_handler(previous_handler_);
  // Cleared only while it is still this object's window, so another one published since then
  // stays. This must come before the deletes, or addin_main_widget() would read freed memory.
  if (window_ && addin_app().main_window == window_) addin_app().main_window = nullptr;
  if (window_) delete window_->widget;
  delete window_;
  if (host_) host_->Release();
}

QWidget* addin_main_widget() {
  HiddenWindow* w = addin_app().main_window;
  return w ? w->widget : nullptr;
}

void CCommandHandler::SetHostApplication(IHostApplication* host) { host_ = host; }

HRESULT CCommandHandler::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  static const IID commands_iid = guid_literal(addin_identity().iid_commands);
  if (iid != IID_IUnknown && iid != IID_IDispatch && iid != commands_iid) return E_NOINTERFACE;
  *out = static_cast<ICommands*>(this);
  AddRef();
  return S_OK;
}

std::span<const DispMember> CCommandHandler::members() const {
  // Built once and kept static, because the returned span must point at storage that outlives the
  // call.
  static const std::vector<DispMember> table = [] {
    const AddInIdentity& id = addin_identity();
    std::vector<DispMember> t{{id.command_method, 1}};
    if (id.update_method) t.push_back({id.update_method, 2});
    return t;
  }();
  return table;
}

HRESULT CCommandHandler::InvokeMember(DISPID id, uint16_t, DISPPARAMS* params, VARIANT*) {
  // DISPID 2 exists only when the identity names an update method, which matches the table in
  // members().
  if (id != 1 && !(id == 2 && addin_identity().update_method)) return DISP_E_MEMBERNOTFOUND;
  if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
  LONG* data = disp_arg_long_ref(params, 0);
  if (!data) return DISP_E_TYPEMISMATCH;
  return id == 1 ? CommandMethod(data) : UpdateCommandMethod(data);
}

HRESULT CCommandHandler::CommandMethod(LONG* data) {
  if (!data) return E_POINTER;
  try {
    addin_command(*this, data);
  } catch (...) {
    *data = -1;  // a command never fails its HRESULT
  }
  return S_OK;
}

// Whether the active design has at least one part (parts) or net.
static bool design_has(IHostApplication* host, bool parts) {
  ComPtr<IHostDesign> design;
  if (FAILED(host->GetActiveDesign(design.out())) || !design) return false;
  LONG count = 0;
  HRESULT hr = parts ? design->GetPartCount(&count) : design->GetNetCount(&count);
  return SUCCEEDED(hr) && count > 0;
}

// Answers 0 in *data when the command is available and 1 when not. The 1 is written first, so a
// missing host, a failed host call or an Availability value without a branch here leaves the
// command unavailable.
HRESULT CCommandHandler::UpdateCommandMethod(LONG* data) {
  if (!data) return E_POINTER;
  *data = 1;
  try {
    Availability a = addin_identity().availability;
    bool available = false;
    if (host_) {
      if (a == Availability::DesignOpen) {
        ComPtr<IHostDesign> design;
        available = SUCCEEDED(host_->GetActiveDesign(design.out())) && design;
      } else if (a == Availability::HasParts || a == Availability::HasNets) {
        available = design_has(host_, a == Availability::HasParts);
      } else if (a == Availability::Simulator) {
        available = addin_identity().ready && addin_identity().ready(*this);
      }
    }
    if (available) *data = 0;
  } catch (...) {
    *data = 1;
  }
  return S_OK;
}

void addin_not_built(LONG* data, LONG failure) {
  const AddInIdentity& id = addin_identity();
  AfxMessageBox(std::string(id.word) + ": this command is not built yet.",
                MB_OK | MB_ICONINFORMATION);
  *data = failure;
}
