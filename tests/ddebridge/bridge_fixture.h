// The bridge control made through its registered module, an event sink that
// records what it receives, and the stand-in simulator started by the test.
#pragma once
#include <sys/types.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/control.h"
#include "platform/com/dispatch.h"
#include "tests/support/temp_home.h"

struct Event {
  DISPID id;
  std::string text;
  bool operator==(const Event&) const = default;
  friend void PrintTo(const Event& e, std::ostream* os) { *os << e.id << " \"" << e.text << "\""; }
};

class EventSink : public DispatchObject<IDispatch> {
 public:
  std::vector<Event> events;
  HRESULT QueryInterface(REFIID iid, void** out) override;

 protected:
  std::span<const DispMember> members() const override { return {}; }
  HRESULT InvokeMember(DISPID id, uint16_t flags, DISPPARAMS* params, VARIANT* result) override;
};

std::string bin_dir();

// The stand-in simulator as its own process; stopped when the object goes.
class Simulator {
 public:
  explicit Simulator(std::vector<std::string> args = {});
  ~Simulator();
  bool running() const { return pid_ > 0; }
  int wait();  // its exit status once it ends by itself
 private:
  pid_t pid_ = -1;
};

class Bridge {
 public:
  Bridge();  // registers the module, creates the control and its window
  ~Bridge();
  IDispatch* disp() const { return disp_; }
  IControlWindow* window() const { return window_; }
  EventSink* sink() const { return sink_; }
  VARIANT call(DISPID id, uint16_t flags = DISPATCH_METHOD, const VARIANT* arg = nullptr);
  bool method(DISPID id) { return call(id).boolVal != 0; }
  bool method(DISPID id, const std::string& text);
  bool get(DISPID id) { return call(id, DISPATCH_PROPERTYGET).boolVal != 0; }
  void put(DISPID id, bool value);
  std::string text(DISPID id);

 private:
  IDispatch* disp_ = nullptr;
  IControlWindow* window_ = nullptr;
  EventSink* sink_ = nullptr;
  DWORD cookie_ = 0;
};

// Runs a program to its end while this process's servers are served; its
// exit status.
int run_serving(const std::vector<std::string>& argv);

// The stand-in's transcript lines.
std::vector<std::string> transcript(const TempHome& home);
