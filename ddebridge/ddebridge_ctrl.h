// The bridge control: each automation member is one request to the
// simulator; each call-back of the simulator becomes an event.
#pragma once
#include <QTimer>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/com/control.h"
#include "platform/com/dispatch.h"
#include "platform/dde/dde.h"

class CDdebridgeCtrl : public DispatchObject<IDispatch>,
                       public IConnectionPointContainer,
                       public IConnectionPoint,
                       public IControlWindow {
 public:
  CDdebridgeCtrl() = default;

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return DispatchObject<IDispatch>::AddRef(); }
  ULONG Release() override { return DispatchObject<IDispatch>::Release(); }

  HRESULT FindConnectionPoint(REFIID events, IConnectionPoint** out) override;
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT Unadvise(DWORD cookie) override;

  HRESULT CreateControlWindow() override;
  HRESULT DestroyControlWindow() override;
  HRESULT IsDirty() override { return modified_ ? S_OK : S_FALSE; }

  // The server side's execute handler: the event, then the acknowledgement.
  HDDEDATA OnExecute(HDDEDATA data);

 protected:
  ~CDdebridgeCtrl() override;
  std::span<const DispMember> members() const override;
  HRESULT InvokeMember(DISPID id, uint16_t flags, DISPPARAMS* params, VARIANT* result) override;

 private:
  // Methods with the common result rule: TRUE for an empty reply.
  bool Run(const std::string& command);
  bool Wait();
  bool UpdateNetlist(const std::string& file);
  bool ReadFlag(const char* section, const char* token);
  void Fire(DISPID event, const std::string* text = nullptr);
  void TearDownServer();

  struct Sink {
    DWORD cookie;
    IDispatch* sink;
  };
  std::vector<Sink> sinks_;
  DWORD next_cookie_ = 1;
  bool modified_ = false;
  bool windowed_ = false;
  int calls_ = 0;                 // member calls in progress
  bool destroy_pending_ = false;  // a window destruction that came during a call
  DWORD server_ = 0;
  HSZ service_ = nullptr, topic_ = nullptr;
  std::unique_ptr<QTimer> pump_;
  DdeIdleHook previous_idle_;
};

// The live control of the module, null when none.
CDdebridgeCtrl* ddebridge_live_control();
