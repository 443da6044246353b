/*
 * Hosts the ddebridge ActiveX control in a hidden window and passes calls and events between it
 * and the add-in. CreateContainer builds the single global container, whose OnCreate looks for the
 * control file, registers it if needed and has CDdebridge create the control and subscribe an
 * event sink. Calls go out through IDispatch by numeric identifier, and events return through the
 * sink to the container's handlers. Teardown runs the other way: the main window pointer is
 * cleared before the container goes, and the sink is detached before the wrapper is gone.
 */
#include "addins/simlink/sim_container.h"

#include <QApplication>
#include <QWidget>

#include "addins/framework/addin_app.h"
#include "ddebridge/ddebridge_ids.h"
#include "platform/com/bstr.h"
#include "platform/com/creation.h"
#include "platform/sys/files.h"
#include "platform/sys/registry.h"
#include "shared/paths.h"
#include "shared/registry.h"

namespace {

// Null before CreateContainer, after a failed OnCreate and after DestroyContainer, so users of
// sim_container() must test it.
std::unique_ptr<CSimContainerWnd> g_container;

// The container's event sink: the control's event identifiers, dispatched to
// the container's handlers; SimulatorMessage is not received.
class EventSink : public DispatchObject<IDispatch> {
 public:
  explicit EventSink(CSimContainerWnd* c) : container_(c) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  // The control may still hold a reference to the sink after the wrapper is gone; from here on its
  // events are accepted and ignored.
  void Detach() { container_ = nullptr; }

 protected:
  std::span<const DispMember> members() const override { return {}; }
  HRESULT InvokeMember(DISPID id, uint16_t, DISPPARAMS*, VARIANT*) override {
    if (!container_) return S_OK;
    switch (id) {
      case ddebridge::kRequestBackAnnotate: container_->OnRequestBackAnnotate(); break;
      case ddebridge::kRequestUpdate: container_->OnRequestUpdate(); break;
      case ddebridge::kIncBusy: container_->OnIncBusy(); break;
      case ddebridge::kDecBusy: container_->OnDecBusy(); break;
      case ddebridge::kSimulatorFail: container_->OnSimulatorFail(); break;
      default: break;
    }
    return S_OK;
  }

 private:
  CSimContainerWnd* container_;
};

}  // namespace

// Unsubscribes first, so that no event is delivered while the rest is taken down. The control's
// window is destroyed before the last reference to the control is given up.
CDdebridge::~CDdebridge() {
  if (point_) {
    point_->Unadvise(cookie_);
    point_->Release();
  }
  if (sink_) {
    static_cast<EventSink*>(sink_)->Detach();
    sink_->Release();
  }
  if (window_) {
    window_->DestroyControlWindow();
    window_->Release();
  }
  if (control_) control_->Release();
}

bool CDdebridge::Create(CSimContainerWnd* container, int) {
  static const CLSID clsid = guid_literal(ddebridge::kControlClsid);
  if (FAILED(com_create_instance(clsid, nullptr, IID_IDispatch,
                                 reinterpret_cast<void**>(&control_))) ||
      !control_)
    return false;
  if (FAILED(control_->QueryInterface(IID_IControlWindow, reinterpret_cast<void**>(&window_))) ||
      FAILED(window_->CreateControlWindow())) {
    // Both pointers are released and nulled here, since the destructor would otherwise release
    // them a second time.
    if (window_) window_->Release();
    window_ = nullptr;
    control_->Release();
    control_ = nullptr;
    return false;
  }
  IConnectionPointContainer* cpc = nullptr;
  // Events are optional: when the control offers no matching connection point, creation still
  // succeeds and calls work, but no handler is run.
  if (SUCCEEDED(control_->QueryInterface(IID_IConnectionPointContainer,
                                         reinterpret_cast<void**>(&cpc)))) {
    if (SUCCEEDED(cpc->FindConnectionPoint(guid_literal(ddebridge::kEventsIid), &point_))) {
      sink_ = new EventSink(container);
      sink_->AddRef();
      point_->Advise(sink_, &cookie_);
    }
    cpc->Release();
  }
  return true;
}

// TRUE needs both a successful call and a non-zero VT_BOOL result; a member that returns nothing
// therefore gives FALSE.
BOOL CDdebridge::Method(DISPID id, const std::string* text) {
  if (!control_) return FALSE;
  // The call may run events that delete this wrapper: hold the control.
  ComPtr<IDispatch> keep(control_);
  VARIANT arg;
  VariantInit(&arg);
  if (text) {
    arg.vt = VT_BSTR;
    arg.bstrVal = bstr_from_ansi(*text);
  }
  DISPPARAMS params{text ? &arg : nullptr, nullptr, text ? 1u : 0u, 0};
  VARIANT result;
  VariantInit(&result);
  HRESULT hr = keep->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
  // The caller owns the argument, so the string allocated above is freed here, once Invoke is done
  // with it.
  VariantClear(&arg);
  BOOL ok = SUCCEEDED(hr) && result.vt == VT_BOOL && result.boolVal != 0;
  VariantClear(&result);
  return ok;
}

BOOL CDdebridge::ImportText(const std::string& file) { return Method(ddebridge::kImportText, &file); }

void CDdebridge::SetLogFileEnable(bool enable) {
  if (!control_) return;
  ComPtr<IDispatch> keep(control_);
  VARIANT arg;
  VariantInit(&arg);
  arg.vt = VT_BOOL;
  arg.boolVal = enable ? VARIANT_TRUE : VARIANT_FALSE;
  DISPPARAMS params{&arg, nullptr, 1, 0};
  keep->Invoke(ddebridge::kLogFileEnable, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr,
               nullptr, nullptr);
}

CSimContainerWnd::CSimContainerWnd() {
  window_.caption = "OcxContainer";
  window_.ex_style = WS_EX_TRANSPARENT;
  window_.style = 0;
}

// Returning 0 does not promise a control: when Create fails the container stays, with GetControl()
// null. Without a Qt application no widget is made.
int CSimContainerWnd::OnCreate() {
  if (qApp) {
    window_.widget = new QWidget;
    window_.widget->setWindowTitle("OcxContainer");
    window_.widget->setGeometry(0, 0, 100, 100);
  }
  control_ = std::make_unique<CDdebridge>();
  std::string dir =
      GetKeyValue(HKEY_CURRENT_USER, "Software\\Korvanti Technology BV\\Directories", "AddIns");
  std::vector<std::string> files;
  std::string pattern = "ddebridge.OCX";
  if (!dir.empty()) GetFileList(files, dir, pattern, FALSE);
  if (!files.empty()) {
    // Files still listed after the lookup count as unregistered. They are registered and looked up
    // again, and any left after that make creation fail. With no directory or no file found,
    // creation is tried directly.
    std::vector<std::string> prog_ids;
    FindProgIDsInRegistry(files, prog_ids);
    if (!files.empty()) {
      RegisterFiles(files);
      FindProgIDsInRegistry(files, prog_ids);
    }
    if (!files.empty()) {
      control_.reset();
      return -1;
    }
  }
  if (!control_->Create(this, 100)) control_.reset();
  return 0;
}

// Can run more than once, as each step leaves its member empty.
void CSimContainerWnd::OnDestroy() {
  control_.reset();
  if (!list_file_.empty()) sys::remove_file(list_file_);
  list_file_.clear();
  delete window_.widget;
  window_.widget = nullptr;
}

void CSimContainerWnd::OnRequestBackAnnotate() { AfxMessageBox("Back annotation requested"); }
void CSimContainerWnd::OnRequestUpdate() { AfxMessageBox("Request update"); }
// The counter stops at the 16-bit maximum, and an unmatched OnDecBusy leaves it at zero instead of
// going negative.
void CSimContainerWnd::OnIncBusy() {
  if (busy_ < 32767) ++busy_;
}
void CSimContainerWnd::OnDecBusy() {
  if (busy_ > 0) --busy_;
}
void CSimContainerWnd::OnSimulatorFail() { AfxMessageBox("Simulator failed"); }

CSimContainerWnd* sim_container() { return g_container.get(); }

void CreateContainer() {
  g_container = std::make_unique<CSimContainerWnd>();
  if (g_container->OnCreate() < 0) {
    g_container.reset();
  }
  if (!g_container || !g_container->GetControl())
    AfxMessageBox("The ddebridge ActiveX was not registerd");
  if (g_container) addin_app().main_window = g_container->window();
}

// The main window points into the container, so it is cleared before the reset, and only if it is
// still this container's window.
void DestroyContainer() {
  if (g_container && addin_app().main_window == g_container->window())
    addin_app().main_window = nullptr;
  g_container.reset();
}
