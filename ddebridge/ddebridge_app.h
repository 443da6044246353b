// The bridge module's state and its client conversation with the
// simulator: one DDE conversation per request, starting the simulator when
// it is not running.
#pragma once
#include <string>

#include "platform/dde/dde.h"

class CDdebridgeApp {
 public:
  enum Kind { kExecute, kRequest, kPoke };

  std::string simulatorName;  // service, window class, win.ini section, program name
  std::string simulatorPath;  // directory of the simulator's program

  void InitInstance();
  // One whole conversation: empty for a successful execute or poke, the data
  // for a request, else a failure word ("NOSIMULATOR", "NOINIT", "NOCONNECT",
  // "TIMEOUT", "NOSERVER", "NACK", "BUSY").
  std::string Converse(Kind kind, UINT format, const std::string& text);
  bool IsSimulatorRunning() const;

 private:
  bool StartSimulator();
};

CDdebridgeApp& ddebridge_app();

// A client transaction that is run again about every second (retry_ms) while
// the server answers busy, processing events meanwhile; no overall limit.
HDDEDATA DdeTransactWithRetry(DWORD inst, const BYTE* data, DWORD size, HCONV conv, HSZ item,
                              UINT format, UINT kind, DWORD timeout, DWORD* result, UINT* error);

// The module's string table as far as the conversation uses it.
const char* ddebridge_string(int id);
