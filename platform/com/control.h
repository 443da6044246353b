// What a container needs of a windowless control beyond IDispatch: its
// outgoing events (a connection point per event interface; Advise and
// Unadvise only) and the step that creates the control's window.
#pragma once
#include "platform/com/unknown.h"
#include "platform/sys/win_types.h"

class IConnectionPoint : public IUnknown {
 public:
  // Connects sink (an IDispatch of the event interface); *cookie names it.
  virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
  virtual HRESULT Unadvise(DWORD cookie) = 0;

 protected:
  ~IConnectionPoint() = default;
};

class IConnectionPointContainer : public IUnknown {
 public:
  virtual HRESULT FindConnectionPoint(REFIID events, IConnectionPoint** out) = 0;

 protected:
  ~IConnectionPointContainer() = default;
};

class IControlWindow : public IUnknown {
 public:
  // The window-creation step of the control inside its container.
  virtual HRESULT CreateControlWindow() = 0;
  virtual HRESULT DestroyControlWindow() = 0;
  // S_OK when the control holds changes not yet saved, else S_FALSE.
  virtual HRESULT IsDirty() = 0;

 protected:
  ~IControlWindow() = default;
};

extern const IID IID_IConnectionPoint;
extern const IID IID_IConnectionPointContainer;
extern const IID IID_IControlWindow;
