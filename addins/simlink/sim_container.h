// The hidden window that holds the bridge control, the wrapper that calls
// the control's members by dispatch identifier, and the five events the
// container receives.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "addins/framework/addin_app.h"
#include "platform/com/control.h"
#include "platform/com/dispatch.h"

class CSimContainerWnd;

class CDdebridge {
 public:
  ~CDdebridge();
  // The control by its class id, then its window inside the container;
  // false (nothing kept) when either fails.
  bool Create(CSimContainerWnd* container, int id);

  void SetLogFileEnable(bool enable);
  BOOL FreqResp() { return Method(21); }
  BOOL NoiseResp() { return Method(23); }
  BOOL RefCoResp() { return Method(24); }
  BOOL TransResp() { return Method(26); }
  BOOL DCQuieV() { return Method(27); }
  BOOL Fourier() { return Method(29); }
  BOOL SpotPhasor() { return Method(30); }
  BOOL SpotImp() { return Method(32); }
  BOOL Wait() { return Method(43); }
  BOOL ClearEditor() { return Method(48); }
  BOOL ImportText(const std::string& file);

 private:
  BOOL Method(DISPID id, const std::string* text = nullptr);
  IDispatch* control_ = nullptr;
  IControlWindow* window_ = nullptr;
  IConnectionPoint* point_ = nullptr;
  DWORD cookie_ = 0;
  IDispatch* sink_ = nullptr;
};

class CSimContainerWnd {
 public:
  CSimContainerWnd();
  ~CSimContainerWnd() { OnDestroy(); }
  // The window's creation: finds, registers and creates the control. -1
  // when a control file is there but cannot be registered.
  int OnCreate();
  void OnDestroy();
  CDdebridge* GetControl() const { return control_.get(); }
  HiddenWindow* window() { return &window_; }

  // The events of the control (id 100).
  void OnRequestBackAnnotate();
  void OnRequestUpdate();
  void OnIncBusy();
  void OnDecBusy();
  void OnSimulatorFail();
  int16_t busy() const { return busy_; }

 private:
  std::unique_ptr<CDdebridge> control_;
  int16_t busy_ = 0;
  std::string list_file_;  // never recorded: nothing to remove
  HiddenWindow window_;
};

// Called by the connection once the host has connected the add-in: makes the
// container (with "The ddebridge ActiveX was not registerd" when it holds no
// control) and makes it the add-in's main window.
void CreateContainer();
void DestroyContainer();
CSimContainerWnd* sim_container();
