// The add-in's one creatable class: the host connects it, lets it register
// its command, menu entries or file type, and disconnects it.
#pragma once

#include "addins/framework/command_handler.h"
#include "platform/com/unknown.h"

class CAddInConnection : public ComObject<IHostAddIn> {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override;
  HRESULT ConnectAddIn(IDispatch* application, LONG cookie, LONG* out,
                       VARIANT_BOOL* ok) override;
  HRESULT RegisterCommands(VARIANT_BOOL first_time, VARIANT_BOOL* ok) override;
  HRESULT DisconnectAddIn(VARIANT_BOOL reserved) override;

  // Writes (or, with registering false, removes) the class keys of the
  // connection class in HKEY_CLASSES_ROOT. Returns an HRESULT.
  static HRESULT RegisterClassKeys(bool registering);

 private:
  ~CAddInConnection() override;
  bool register_file_type(IHostApplication* host, bool import);
  bool register_export_command(IHostApplication* host, VARIANT_BOOL first_time);
  bool register_simulator(IHostApplication* host, VARIANT_BOOL first_time);

  CCommandHandler* commands_ = nullptr;  // one counted reference while connected
  LONG cookie_ = 0;
};
