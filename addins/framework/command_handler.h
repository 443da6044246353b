// The command object the host runs the add-in's job through: dual ICommands
// (the command method at DISPID 1, the update method at DISPID 2, both
// taking one long*), the host application pointer and the hidden window.
#pragma once

#include "addins/framework/addin_app.h"
#include "addins/framework/addin_identity.h"
#include "platform/com/dispatch.h"
#include "platform/sys/message_box.h"

// Slots after IDispatch's seven.
class ICommands : public IDispatch {
 public:
  virtual HRESULT CommandMethod(LONG* data) = 0;        // 7
  virtual HRESULT UpdateCommandMethod(LONG* data) = 0;  // 8

 protected:
  ~ICommands() = default;
};

class CCommandHandler : public DispatchObject<ICommands> {
 public:
  // Creates the hidden window (where the add-in has one) and makes it the
  // application's main window.
  CCommandHandler();

  void SetHostApplication(IHostApplication* host);  // takes over one reference
  IHostApplication* host() const { return host_; }
  HiddenWindow* window() const { return window_; }
  void OnHostDisconnect() {}

  HRESULT QueryInterface(REFIID iid, void** out) override;
  HRESULT CommandMethod(LONG* data) override;
  HRESULT UpdateCommandMethod(LONG* data) override;

 protected:
  std::span<const DispMember> members() const override;
  HRESULT InvokeMember(DISPID id, uint16_t flags, DISPPARAMS* params, VARIANT* result) override;

 private:
  ~CCommandHandler() override;
  IHostApplication* host_ = nullptr;
  HiddenWindow* window_ = nullptr;
  sys::MessageBoxHandler previous_handler_ = nullptr;  // restored when the object goes
};

// The body every add-in uses until its job is built: tells the user
// through the host and answers failure.
void addin_not_built(LONG* data, LONG failure);
