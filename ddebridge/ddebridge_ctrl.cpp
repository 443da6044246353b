/*
 * Presents the simulator as an automation control. InvokeMember turns a member id into a bracketed
 * command or a netlist request, sends it through the application object's Converse and puts the
 * outcome in a VARIANT. In the other direction, creating the control window starts a DDE server
 * whose callback finds the control through g_live and hands commands to OnExecute, which fires
 * events at the advised sinks. Events can run in the middle of a conversation, so both paths hold
 * a reference and count themselves in calls_, and window destruction waits until that count is
 * back at zero.
 */
#include "ddebridge/ddebridge_ctrl.h"

#include <QCoreApplication>
#include <algorithm>
#include <cctype>

#include "ddebridge/ddebridge_app.h"
#include "ddebridge/ddebridge_ids.h"
#include "platform/com/bstr.h"
#include "platform/sys/files.h"

using namespace ddebridge;

namespace {

// The DDE callback is a plain function without an object, so this is how it reaches the control.
// Set while a control has its window; not a counted reference.
CDdebridgeCtrl* g_live = nullptr;

const DispMember kMembers[] = {
    {"Logfile", kLogfile}, {"LogFileEnable", kLogFileEnable}, {"TraceIds", kTraceIds},
    {"LogFreqScale", kLogFreqScale}, {"dBMode", kdBMode}, {"PhasePlot", kPhasePlot},
    {"Cartesian", kCartesian}, {"GroupDelay", kGroupDelay}, {"NegativeFreqs", kNegativeFreqs},
    {"AutoDispersion", kAutoDispersion}, {"Precharge", kPrecharge},
    {"Optimisation", kOptimisation}, {"AutoTimeStep", kAutoTimeStep},
    {"CascadeFamilies", kCascadeFamilies}, {"Radians", kRadians}, {"LineSpectra", kLineSpectra},
    {"Grid", kGrid}, {"ThickTrace", kThickTrace}, {"Extendible", kExtendible},
    {"ComplexPlane", kComplexPlane}, {"FreqResp", kFreqResp}, {"ImpResp", kImpResp},
    {"NoiseResp", kNoiseResp}, {"RefCoResp", kRefCoResp}, {"RefCoSwp", kRefCoSwp},
    {"TransResp", kTransResp}, {"DCQuieV", kDCQuieV}, {"DCQuieVSwp", kDCQuieVSwp},
    {"Fourier", kFourier}, {"SpotPhasor", kSpotPhasor}, {"PhaSwp", kPhaSwp},
    {"SpotImp", kSpotImp}, {"ImpSwp", kImpSwp}, {"CloseGraphs", kCloseGraphs},
    {"IconiseGraphs", kIconiseGraphs}, {"RestoreGraphs", kRestoreGraphs},
    {"TileChildWindows", kTileChildWindows}, {"CascadeChildWindows", kCascadeChildWindows},
    {"ExplodeNetlist", kExplodeNetlist}, {"ImplodeNetlist", kImplodeNetlist},
    {"PrintNetlist", kPrintNetlist}, {"Type", kType}, {"Wait", kWait}, {"Load", kLoad},
    {"Save", kSave}, {"ExportNetlist", kExportNetlist}, {"TidyEditor", kTidyEditor},
    {"ClearEditor", kClearEditor}, {"ImportFFTData", kImportFFTData},
    {"ImportText", kImportText}, {"UpdateNetlist", kUpdateNetlist}, {"FileNew", kFileNew},
    {"BringToFront", kBringToFront}, {"GetNetlistAsText", kGetNetlistAsText},
    {"IsSimulatorActive", kIsSimulatorActive}, {"IsSimulatorBusy", kIsSimulatorBusy},
    {"SetSimulatorName", kSetSimulatorName}, {"SetSimulatorPath", kSetSimulatorPath},
};

// Properties 2 to 20: the Set and Clear commands, and what a read looks for
// (section word and token; none for 2 and 3, which read TRUE).
struct Flag {
  const char* set;
  const char* clear;
  // The section is needed because tokens repeat: P+ stands for phase under .FREQ and for precharge
  // under .TIME.
  const char* section;
  const char* token;
};
// Indexed by id minus kLogFileEnable, so the rows must stay in id order. Property 4, LogFreqScale,
// uses row 2.
const Flag kFlags[] = {
    {"[SetLogging]", "[ClearLogging]", nullptr, nullptr},
    {"[SetTraceIds]", "[ClearTraceIds]", nullptr, nullptr},
    {"[SetLogFreq]", "[ClearLogFreq]", ".FREQ", "L+"},
    {"[SetdBs]", "[CleardBs]", ".FREQ", "D+"},
    {"[SetPhase]", "[ClearPhase]", ".FREQ", "P+"},
    {"[SetRealImaginary]", "[ClearRealImaginary]", ".FREQ", "I+"},
    {"[SetGroupDelay]", "[ClearGroupDelay]", ".FREQ", "G+"},
    {"[SetNegativeFreq]", "[ClearNegativeFreq]", ".FREQ", "N+"},
    {"[SetAutoDispersion]", "[ClearAutoDispersion]", ".FREQ", "A+"},
    {"[SetPrecharge]", "[ClearPrecharge]", ".TIME", "P+"},
    {"[SetOptimising]", "[ClearOptimising]", ".TIME", "O+"},
    {"[SetAutostep]", "[ClearAutostep]", ".TIME", "A+"},
    {"[SetWaterfall]", "[ClearWaterfall]", ".TIME", "C+"},
    {"[SetRadians]", "[ClearRadians]", ".FREQ", "R+"},
    {"[SetLines]", "[ClearLines]", ".FREQ", "S+"},
    {"[SetGrid]", "[ClearGrid]", ".TIME", "G+"},
    {"[SetThick]", "[ClearThick]", ".TIME", "T+"},
    {"[SetExtendible]", "[ClearExtendible]", ".TIME", "E+"},
    {"[SetComplexPlane]", "[ClearComplexPlane]", ".FREQ", "J+"},
};

// The methods 21 to 53 that execute a fixed command; empty for those with
// an argument or a rule of their own.
const char* const kCommands[] = {
    "[FrequencyResponse]", "[ImpedanceResponse]", "[NoiseResponse]",
    "[ReflectionCoeffResponse]", "[ReflectionCoeffSweep]", "[TransientResponse]",
    "[DCQuiescent]", "[QuiescentSweep]", "[Fourier]", "[SpotPhasor]", "[PhasorSweep]",
    "[SpotImpedance]", "[ImpedanceSweep]", "[CloseAll]", "[IconiseAll]", "[RestoreAll]",
    "[Tile]", "[Cascade]", "[Explode]", "[Implode]", "[PrintNet]", "", "", "", "", "",
    "[TidyEditor]", "[ClearEditor]", "", "", "", "[New]", "[Wait]",
};

// The quoted-argument methods and the word before their argument.
const char* quoted_command(DISPID id) {
  // The caller adds the quotes and the closing part, so Load with a.net becomes [Load("a.net")].
  // Null tells InvokeMember to go on to its other cases.
  switch (id) {
    case kType: return "[Type(";
    case kLoad: return "[Load(";
    case kSave: return "[Save(";
    case kExportNetlist: return "[Export(";
    case kImportFFTData: return "[ImportFFT(";
    case kImportText: return "[Import(";
    default: return nullptr;
  }
}

std::string arg_text(const DISPPARAMS* p) {
  if (p->cArgs < 1) return {};
  // Automation passes arguments in reverse order, so the first one is the last element. Anything
  // but a BSTR counts as empty text.
  const VARIANT& v = p->rgvarg[p->cArgs - 1];
  return v.vt == VT_BSTR ? ansi_from_bstr(v.bstrVal) : std::string();
}

bool arg_bool(const DISPPARAMS* p) {
  if (p->cArgs < 1) return false;
  const VARIANT& v = p->rgvarg[p->cArgs - 1];
  if (v.vt == VT_BOOL) return v.boolVal != 0;
  if (v.vt == VT_I4) return v.lVal != 0;
  if (v.vt == VT_I2) return v.iVal != 0;
  return false;
}

void put_bool(VARIANT* out, bool value) {
  // A caller that does not want the result may pass null.
  if (!out) return;
  VariantInit(out);
  out->vt = VT_BOOL;
  out->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

std::string upper(std::string s) {
  // The cast to unsigned char is required: toupper is undefined for negative values, which plain
  // char can give for non-ASCII text.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

HDDEDATA server_callback(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA data, uintptr_t,
                         uintptr_t) {
  switch (type) {
    case XTYP_CONNECT:
      return DDE_FACK;  // whatever the topic
    case XTYP_EXECUTE:
      // With no live control the command is still acknowledged, and dropped.
      return g_live ? g_live->OnExecute(data) : DDE_FACK;
    default:
      return nullptr;
  }
}

}  // namespace

CDdebridgeCtrl* ddebridge_live_control() { return g_live; }

CDdebridgeCtrl::~CDdebridgeCtrl() {
  // The server goes first, which also clears g_live, so no callback can reach a control that is
  // being destroyed. Then the references taken in Advise are given back.
  TearDownServer();
  for (Sink& s : sinks_) s.sink->Release();
}

HRESULT CDdebridgeCtrl::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  static const IID dispatch = guid_literal(kDispatchIid);
  // Each cast matters: with several base classes, each interface has its own address within the
  // object.
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == dispatch)
    *out = static_cast<IDispatch*>(this);
  else if (iid == IID_IConnectionPointContainer)
    *out = static_cast<IConnectionPointContainer*>(this);
  else if (iid == IID_IConnectionPoint)
    *out = static_cast<IConnectionPoint*>(this);
  else if (iid == IID_IControlWindow)
    *out = static_cast<IControlWindow*>(this);
  else
    return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

HRESULT CDdebridgeCtrl::FindConnectionPoint(REFIID events, IConnectionPoint** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The control is its own connection point, so the reference added below is on the control
  // itself.
  static const IID events_iid = guid_literal(kEventsIid);
  if (events != events_iid && events != IID_IDispatch) return E_NOINTERFACE;  // CONNECT_E_NOCONNECTION
  *out = this;
  AddRef();
  return S_OK;
}

HRESULT CDdebridgeCtrl::Advise(IUnknown* sink, DWORD* cookie) {
  if (!sink || !cookie) return E_POINTER;
  // The reference that QueryInterface returns is kept in sinks_ until Unadvise or the destructor
  // releases it. Cookies count up from 1.
  IDispatch* disp = nullptr;
  if (FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp))))
    return E_NOINTERFACE;
  *cookie = next_cookie_++;
  sinks_.push_back({*cookie, disp});
  return S_OK;
}

HRESULT CDdebridgeCtrl::Unadvise(DWORD cookie) {
  auto it = std::find_if(sinks_.begin(), sinks_.end(),
                         [&](const Sink& s) { return s.cookie == cookie; });
  if (it == sinks_.end()) return E_INVALIDARG;
  IDispatch* sink = it->sink;
  // The entry is removed before the release, because releasing the sink can run foreign code that
  // calls back into this control and changes the list.
  sinks_.erase(it);
  sink->Release();
  return S_OK;
}

HRESULT CDdebridgeCtrl::CreateControlWindow() {
  // Asking again for an existing window succeeds and changes nothing.
  if (windowed_) return S_OK;
  if (g_live && g_live != this) return E_FAIL;  // one live control at a time
  g_live = this;
  windowed_ = true;
  // Without a server the control works, only without call-backs.
  if (DdeInitialize(&server_, server_callback, APPCLASS_STANDARD, 0) == DMLERR_NO_ERROR) {
    service_ = DdeCreateStringHandle(server_, "DDEPEER", CP_WINANSI);
    topic_ = DdeCreateStringHandle(server_, "EVENT", CP_WINANSI);
    // Registering the name is what lets the simulator connect to DDEPEER.
    DdeNameService(server_, service_, nullptr, DNS_REGISTER);
  } else {
    server_ = 0;
  }
  if (QCoreApplication::instance()) {
    // Call-backs between member calls arrive through the container's loop.
    pump_ = std::make_unique<QTimer>();
    QObject::connect(pump_.get(), &QTimer::timeout, [] { dde_serve(0); });
    pump_->start(20);
    // The hook runs the container's events while DDE is idle. The earlier hook is kept so that
    // TearDownServer can put it back.
    previous_idle_ = dde_set_idle_hook([] { QCoreApplication::processEvents(); });
  }
  return S_OK;
}

void CDdebridgeCtrl::TearDownServer() {
  // Both the destructor and a destroyed window lead here; the flag makes a second call do nothing.
  if (!windowed_) return;
  windowed_ = false;
  if (pump_) {
    // The timer stops before the server is taken down, so no tick serves DDE halfway through.
    pump_.reset();
    dde_set_idle_hook(std::move(previous_idle_));
  }
  if (server_) {
    DdeFreeStringHandle(server_, service_);
    DdeFreeStringHandle(server_, topic_);
    // A null service name unregisters all names of the instance, so the handle freed above is not
    // needed any more.
    DdeNameService(server_, nullptr, nullptr, DNS_UNREGISTER);
    DdeUninitialize(server_);
    server_ = 0;
  }
  service_ = topic_ = nullptr;
  // From here on another control may create its window.
  if (g_live == this) g_live = nullptr;
}

HRESULT CDdebridgeCtrl::DestroyControlWindow() {
  // A destruction asked for from inside a call waits until the call returns.
  if (calls_ > 0) {
    // The outermost call in progress carries this out when calls_ drops to zero.
    destroy_pending_ = true;
    return S_OK;
  }
  TearDownServer();
  return S_OK;
}

HDDEDATA CDdebridgeCtrl::OnExecute(HDDEDATA data) {
  // A sink may drop the last outside reference to the control during an event; this one keeps it
  // alive until the end.
  AddRef();
  ++calls_;
  char buffer[261] = {};
  // Reading at most 260 bytes into the zeroed 261 leaves a final NUL in place.
  DdeGetData(data, reinterpret_cast<BYTE*>(buffer), 260, 0);
  std::string text(buffer);  // up to the first NUL, at most 260 bytes
  // Only the command word is matched in upper case. The argument is cut from the original text, so
  // [Forward("Hello")] reports Hello. Without a pair of quotes the argument stays empty.
  std::string command = upper(text);
  std::string argument;
  size_t a = text.find('"');
  size_t b = a == std::string::npos ? a : text.find('"', a + 1);
  if (b != std::string::npos) argument = text.substr(a + 1, b - a - 1);
  if (command == "[INCBUSY]") {
    Fire(kIncBusy);
  } else if (command == "[DECBUSY]") {
    Fire(kDecBusy);
  } else if (command.rfind("[BACKANN(", 0) == 0) {
    Fire(kRequestBackAnnotate, &argument);
  } else if (command.rfind("[UPDATE(", 0) == 0) {
    Fire(kRequestUpdate, &argument);
  } else if (command.rfind("[FORWARD(", 0) == 0) {
    Fire(kSimulatorMessage, &argument);
  } else {
    // An unknown command is shown to the user of the control instead of being refused: [Foo] is
    // reported as "[Foo] ?".
    std::string message = text + " ?";
    Fire(kSimulatorMessage, &message);
  }
  // When this ran inside a member call, calls_ goes from 2 to 1 and the teardown is left to that
  // call.
  if (--calls_ == 0 && destroy_pending_) {
    destroy_pending_ = false;
    TearDownServer();
  }
  // This may delete the control, so no member is touched after it.
  Release();
  return DDE_FACK;
}

void CDdebridgeCtrl::Fire(DISPID event, const std::string* text) {
  // A sink may unadvise while it is called: call a held copy of the list.
  std::vector<IDispatch*> sinks;
  for (Sink& s : sinks_) {
    // The added reference keeps a sink valid even if an earlier one unadvises it; it still
    // receives this event.
    s.sink->AddRef();
    sinks.push_back(s.sink);
  }
  VARIANT arg;
  VariantInit(&arg);
  if (text) {
    arg.vt = VT_BSTR;
    arg.bstrVal = bstr_from_ansi(*text);
  }
  // Without text the event has no arguments. The sinks share one VARIANT, which stays owned here
  // and is cleared after the last call.
  DISPPARAMS params{text ? &arg : nullptr, nullptr, text ? 1u : 0u, 0};
  for (IDispatch* sink : sinks) {
    // The return value is ignored, so a failing sink does not keep the event from the others.
    sink->Invoke(event, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    sink->Release();
  }
  VariantClear(&arg);
}

bool CDdebridgeCtrl::Run(const std::string& command) {
  std::string reply = ddebridge_app().Converse(CDdebridgeApp::kExecute, 0, command);
  if (reply.empty()) return true;
  // A plain refusal only shows in the false result; the other failure words are also sent out as a
  // message event.
  if (reply != "NACK") Fire(kSimulatorMessage, &reply);
  return false;
}

bool CDdebridgeCtrl::Wait() {
  std::string reply = ddebridge_app().Converse(CDdebridgeApp::kExecute, 0, "[Wait]");
  if (reply.empty()) return true;
  // Unlike Run, this reports a NACK as a message too.
  Fire(kSimulatorMessage, &reply);
  return false;
}

bool CDdebridgeCtrl::UpdateNetlist(const std::string& file) {
  // A file that does not exist gives an empty path, and the command becomes [Update()].
  std::string path = sys::file_exists(file) ? file.substr(0, 256) : std::string();
  Fire(kIncBusy);
  std::string reply =
      ddebridge_app().Converse(CDdebridgeApp::kExecute, 0, "[Update(" + path + ")]");
  // Fired before the reply is looked at, so each kIncBusy gets its kDecBusy on failure as well.
  Fire(kDecBusy);
  if (reply.empty()) return true;
  if (reply != "NACK") Fire(kSimulatorMessage, &reply);
  // Follows every failure, NACK included, after any message.
  Fire(kSimulatorFail);
  return false;
}

bool CDdebridgeCtrl::ReadFlag(const char* section, const char* token) {
  // Fetches the whole netlist for one flag. A failure word contains no section name, so it reads
  // as false.
  std::string text = ddebridge_app().Converse(CDdebridgeApp::kRequest, CF_TEXT, "");
  size_t at = text.find(section);
  if (at == std::string::npos) return false;
  size_t from = at + std::char_traits<char>::length(section);
  size_t end = text.find('\n', from);
  if (end == std::string::npos) return false;
  // Only the rest of the section's line is searched. In ".FREQ D+ P+" plus newline, from is 5 and
  // end is 11, so " D+ P+" is searched and P+ is found.
  return text.substr(from, end - from).find(token) != std::string::npos;
}

std::span<const DispMember> CDdebridgeCtrl::members() const { return kMembers; }

HRESULT CDdebridgeCtrl::InvokeMember(DISPID id, uint16_t flags, DISPPARAMS* params,
                                     VARIANT* result) {
  // The table lookups below rely on this range check for their indices.
  if (id < kLogfile || id > kSetSimulatorPath) return DISP_E_MEMBERNOTFOUND;
  // The control stays alive, and its window, until the call returns, whatever
  // the events that run meanwhile do.
  AddRef();
  ++calls_;
  HRESULT hr = S_OK;
  CDdebridgeApp& app = ddebridge_app();
  if (id <= kComplexPlane) {
    // The reply to a property put is not looked at: the call returns S_OK even when the simulator
    // could not be reached.
    if (flags & DISPATCH_PROPERTYPUT) {
      if (id == kLogfile) {
        app.Converse(CDdebridgeApp::kExecute, 0, "[SetLogging(\"" + arg_text(params) + "\")]");
      } else {
        const Flag& f = kFlags[id - kLogFileEnable];
        app.Converse(CDdebridgeApp::kExecute, 0, arg_bool(params) ? f.set : f.clear);
      }
      // Only these three properties make IsDirty answer S_OK.
      if (id == kLogfile || id == kLogFileEnable || id == kPhasePlot) modified_ = true;
    } else if (id == kLogfile) {
      // The log file name is not read back from the simulator; a read gives an empty string
      // without a conversation.
      if (result) {
        VariantInit(result);
        result->vt = VT_BSTR;
        result->bstrVal = bstr_from_ansi("");
      }
    } else {
      const Flag& f = kFlags[id - kLogFileEnable];
      put_bool(result, f.section ? ReadFlag(f.section, f.token) : true);
    }
  } else if (const char* word = quoted_command(id)) {
    put_bool(result, Run(word + ("\"" + arg_text(params) + "\")]")));
  } else if (id == kWait) {
    put_bool(result, Wait());
  } else if (id == kUpdateNetlist) {
    put_bool(result, UpdateNetlist(arg_text(params)));
  } else if (id == kGetNetlistAsText) {
    // The reply is passed on as it is, so a failure word such as NOCONNECT arrives as the text.
    std::string text = app.Converse(CDdebridgeApp::kRequest, CF_TEXT, "");
    if (result) {
      VariantInit(result);
      result->vt = VT_BSTR;
      result->bstrVal = bstr_from_ansi(text);
    }
  } else if (id == kIsSimulatorActive) {
    put_bool(result, app.IsSimulatorRunning());
  } else if (id == kIsSimulatorBusy) {
    // The running test comes first because Converse would start a missing simulator just to ask
    // whether it is busy. Any nonempty reply to the probe counts as busy.
    put_bool(result, app.IsSimulatorRunning() &&
                         !app.Converse(CDdebridgeApp::kPoke, CF_TEXT, "").empty());
  } else if (id == kSetSimulatorName) {
    std::string name = arg_text(params);
    // An empty name goes back to SIMLINK. The name is held by the application object, so it
    // applies to every later conversation in the module.
    app.simulatorName = name.empty() ? ddebridge_string(204) : name;
    put_bool(result, true);
  } else if (id == kSetSimulatorPath) {
    // An empty path makes the next start search win.ini again.
    app.simulatorPath = arg_text(params);
    put_bool(result, true);
  } else {
    // The table starts at kFreqResp, id 21, so TidyEditor, id 47, takes entry 26. The empty
    // entries belong to ids handled above and keep the positions aligned.
    put_bool(result, Run(kCommands[id - kFreqResp]));
  }
  if (--calls_ == 0 && destroy_pending_) {
    destroy_pending_ = false;
    TearDownServer();
  }
  // Last for the same reason as in OnExecute; hr is a local and outlives the control.
  Release();
  return hr;
}
