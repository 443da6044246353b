/*
 * Drives the control the way a container would: it registers the built module, creates the control
 * through COM, opens its window, subscribes a recording sink and then calls members through
 * IDispatch::Invoke. The simulator runs as a separate process found under the DDE name SIMLINK, so
 * it is normally started first. The other helpers read back the simulator's transcript and keep
 * this process answering DDE while a child program calls in.
 */
#include "tests/ddebridge/bridge_fixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "ddebridge/ddebridge_ids.h"
#include "gtest/gtest.h"
#include "platform/com/bstr.h"
#include "platform/com/creation.h"
#include "platform/dde/dde.h"
#include "platform/sys/process.h"

HRESULT EventSink::QueryInterface(REFIID iid, void** out) {
  if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
  *out = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

HRESULT EventSink::InvokeMember(DISPID id, uint16_t, DISPPARAMS* params, VARIANT*) {
  std::string text;
  // An event without a string as its first argument is recorded with empty text.
  if (params->cArgs > 0 && params->rgvarg[0].vt == VT_BSTR)
    text = ansi_from_bstr(params->rgvarg[0].bstrVal);
  events.push_back({id, text});
  return S_OK;
}

std::string bin_dir() { return SV_BIN_DIR; }

Simulator::Simulator(std::vector<std::string> args) {
  args.insert(args.begin(), bin_dir() + "/simlink.exe");
  int error = 0;
  pid_ = sys::spawn(args, &error);
  // Gives the server name up to 500 x 10 ms, about 5 s, to appear; a failed spawn skips the wait.
  for (int i = 0; i < 500 && pid_ > 0 && !dde_server_running("SIMLINK"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

Simulator::~Simulator() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  sys::wait_exit(pid_);
}

int Simulator::wait() {
  int status = sys::wait_exit(pid_);
  // Marks the process as reaped, so the destructor neither signals nor waits for it again.
  pid_ = -1;
  return status;
}

Bridge::Bridge() {
  EXPECT_EQ(com_register_module(bin_dir() + "/ddebridge.OCX"), S_OK);
  EXPECT_EQ(com_create_instance(guid_literal(ddebridge::kControlClsid), nullptr, IID_IDispatch,
                                reinterpret_cast<void**>(&disp_)),
            S_OK);
  // EXPECT_EQ only records a failure, and every step below needs the control.
  if (!disp_) std::abort();
  disp_->QueryInterface(IID_IControlWindow, reinterpret_cast<void**>(&window_));
  EXPECT_EQ(window_->CreateControlWindow(), S_OK);
  sink_ = new EventSink;
  sink_->AddRef();
  IConnectionPointContainer* cpc = nullptr;
  disp_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc));
  IConnectionPoint* cp = nullptr;
  cpc->FindConnectionPoint(guid_literal(ddebridge::kEventsIid), &cp);
  cp->Advise(sink_, &cookie_);
  cp->Release();
  cpc->Release();
  method(ddebridge::kSetSimulatorName, "");
  method(ddebridge::kSetSimulatorPath, "");
}

Bridge::~Bridge() {
  if (!disp_) return;
  // A test may already have destroyed the window through window(), so this can be the second call.
  window_->DestroyControlWindow();
  window_->Release();
  disp_->Release();
  sink_->Release();
}

VARIANT Bridge::call(DISPID id, uint16_t flags, const VARIANT* arg) {
  VARIANT args[1];
  // Copies only the structure: a BSTR in it still belongs to the caller, which clears it after the
  // call.
  if (arg) args[0] = *arg;
  DISPPARAMS params{arg ? args : nullptr, nullptr, arg ? 1u : 0u, 0};
  VARIANT result;
  VariantInit(&result);
  EXPECT_EQ(disp_->Invoke(id, GUID_NULL, 0, flags, &params, &result, nullptr, nullptr), S_OK);
  return result;
}

bool Bridge::method(DISPID id, const std::string& text) {
  VARIANT arg;
  VariantInit(&arg);
  arg.vt = VT_BSTR;
  arg.bstrVal = bstr_from_ansi(text);
  VARIANT r = call(id, DISPATCH_METHOD, &arg);
  VariantClear(&arg);
  return r.boolVal != 0;
}

void Bridge::put(DISPID id, bool value) {
  VARIANT arg;
  VariantInit(&arg);
  arg.vt = VT_BOOL;
  arg.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  call(id, DISPATCH_PROPERTYPUT, &arg);
}

std::string Bridge::text(DISPID id) {
  VARIANT r = call(id);
  std::string s = r.vt == VT_BSTR ? ansi_from_bstr(r.bstrVal) : std::string();
  VariantClear(&r);
  return s;
}

std::vector<std::string> transcript(const TempHome& home) {
  std::istringstream in(home.read("simulator.transcript"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int run_serving(const std::vector<std::string>& argv) {
  int error = 0;
  pid_t pid = sys::spawn(argv, &error);
  // Without a blocking wait, the child can call this process's DDE server and get its answer
  // before it exits.
  if (pid < 0) return -1;
  int status = 0;
  while (!sys::poll_exit(pid, &status)) dde_serve(10);
  return status;
}
